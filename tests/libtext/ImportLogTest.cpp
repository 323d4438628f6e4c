/*
 * Drives the import log through its open, count, write, show and close calls against real files in
 * a temporary folder. The host in force and the file viewer are shared state: a test installs its
 * own, keeps the pointer that came back and puts it back at the end, because its host and viewer
 * live on the test's stack. PrintLogHost shows the log by copying it to a stream, while
 * EditorLogHost goes through the viewer, which starts a program. A small shell script plays the
 * editor and writes down its arguments, and a fake desktop collects the message boxes of the
 * failing cases.
 */
#include "libtext/ImportLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "shell/FileViewer.h"
#include "shell/StdDialog.h"
#include "support/FakeDesktop.h"

namespace qv::libtext {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Waits for a file written by a program started in the background.
std::string waitForFile(const std::string& path) {
    // Up to 100 rounds of 50 ms, so about five seconds before giving up.
    for (int i = 0; i < 100; ++i) {
        std::string text = readFile(path);
        // The shell creates the output empty before the script prints, so an empty read means the
        // program is still at work. Text that ends in a newline ends with a finished argument.
        if (!text.empty() && text.back() == '\n') {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After the time is up the caller gets whatever is there, so its comparison fails and shows
    // the partial text instead of hanging.
    return readFile(path);
}

// A stand-in editor: writes each argument it got on a line of its own.
void writeFakeEditor(const std::string& path, const std::string& out) {
    writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n");
    // The execute bits let the script be started as a program. A failed ASSERT here leaves this
    // helper, not the test that called it.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(ImportLog, OpensEmptyInTheProjectDirectory) {
    TempDir dir;
    const std::string project = dir.path() + "/proj/";
    ASSERT_EQ(::mkdir(project.c_str(), 0755), 0);
    // Old content is put in place first, so the empty read after opening proves that the file was
    // cut to nothing and not just created.
    writeFile(project + "rizoriz.err", "old content");
    PrintLogHost host(project);
    ImportLogHost* previous = setImportLogHost(&host);

    EXPECT_EQ(importLogPath(), project + "rizoriz.err");
    ASSERT_EQ(OpenImportLog(), 0);
    EXPECT_TRUE(importLogIsOpen());
    EXPECT_EQ(importLogProblems(), 0);
    EXPECT_EQ(readFile(project + "rizoriz.err"), "");
    EXPECT_TRUE(writeImportLog("abc"));
    EXPECT_EQ(readFile(project + "rizoriz.err"), "abc") << "every write is flushed";
    CloseImportLog();
    EXPECT_FALSE(importLogIsOpen());
    // Writing to a closed log is refused with false, not treated as an error that stops the
    // program.
    EXPECT_FALSE(writeImportLog("x"));
    setImportLogHost(previous);
}

TEST(ImportLog, ShowStartsTheDefaultEditorWithThePathAsOneArgument) {
    TempDir dir;
    const std::string project = dir.path() + "/my project/";  // a blank in the path
    ASSERT_EQ(::mkdir(project.c_str(), 0755), 0);
    const std::string bin = dir.path() + "/bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    writeFakeEditor(bin + "/notepad", dir.file("args"));
    // The fake folder goes in front, so it wins over an installed program of the same name. The
    // rest of PATH stays because the script still needs its shell tools.
    test::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));

    // No command is configured here, so the viewer falls back on notepad, which PATH now resolves
    // to the script.
    shell::EditorFileViewer viewer([] { return std::string(); });
    shell::FileViewer* previousViewer = shell::setFileViewer(&viewer);
    EditorLogHost host([&] { return project; });
    ImportLogHost* previous = setImportLogHost(&host);
    ASSERT_EQ(OpenImportLog(), 0);
    // Raises the count to 1, so the zero checked after showing proves a reset.
    countImportLogProblem();
    writeImportLog("\nproblem");
    ShowImportLog();

    // The script prints one line per argument: a path split at the blank would come out as two
    // lines.
    EXPECT_EQ(waitForFile(dir.file("args")), project + "rizoriz.err\n");
    EXPECT_TRUE(importLogIsOpen()) << "opened again for the next problems";
    EXPECT_EQ(importLogProblems(), 0);
    // The written problem is gone, since opening the log again empties the file.
    EXPECT_EQ(readFile(project + "rizoriz.err"), "");
    CloseImportLog();
    setImportLogHost(previous);
    shell::setFileViewer(previousViewer);
}

TEST(ImportLog, ConfiguredEditorCommandKeepsItsOwnArguments) {
    TempDir dir;
    writeFakeEditor(dir.file("ed"), dir.file("args"));
    // The quotes enclose just the program path; -n stands outside them and must arrive as an
    // argument of its own.
    shell::EditorFileViewer viewer([&] { return "\"" + dir.file("ed") + "\" -n"; });
    shell::FileViewer* previousViewer = shell::setFileViewer(&viewer);
    EditorLogHost host([&] { return dir.path() + "/"; });
    ImportLogHost* previous = setImportLogHost(&host);
    ASSERT_EQ(OpenImportLog(), 0);
    ShowImportLog();
    // The log path is added after the configured arguments, so -n comes first.
    EXPECT_EQ(waitForFile(dir.file("args")), "-n\n" + dir.file("rizoriz.err") + "\n");
    CloseImportLog();
    setImportLogHost(previous);
    shell::setFileViewer(previousViewer);
}

TEST(ImportLog, EditorThatCannotStartIsReported) {
    TempDir dir;
    test::FakeDesktop desktop;
    shell::EditorFileViewer viewer([&] { return dir.file("no-such-editor"); });
    shell::FileViewer* previousViewer = shell::setFileViewer(&viewer);
    EditorLogHost host([&] { return dir.path() + "/"; });
    ImportLogHost* previous = setImportLogHost(&host);
    ASSERT_EQ(OpenImportLog(), 0);
    ShowImportLog();
    // An ASSERT, because the lines below index the first box and must not run on an empty list.
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_NE(desktop.boxes[0].text.find("no-such-editor"), std::string::npos);
    EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Exclamation);
    CloseImportLog();
    setImportLogHost(previous);
    shell::setFileViewer(previousViewer);
}

TEST(ImportLog, MissingFileGoesToStandardOutputAndCannotBeShown) {
    TempDir dir;
    test::FakeDesktop desktop;
    std::ostringstream printed;
    // The folder is not created, so the log file cannot be opened.
    PrintLogHost host(dir.path() + "/missing-folder/", printed);
    ImportLogHost* previous = setImportLogHost(&host);
    // The -1 tells the caller that there is no file, yet the log still counts as open and later
    // writes are accepted.
    EXPECT_EQ(OpenImportLog(), -1);
    EXPECT_TRUE(importLogIsOpen());
    ShowImportLog();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text,
              "Could not show file " + dir.path() + "/missing-folder/rizoriz.err. File not found.");
    // The host's stream stays empty: with no file to copy, showing ends in the message box.
    EXPECT_EQ(printed.str(), "");
    CloseImportLog();
    setImportLogHost(previous);
}

TEST(ImportLog, CommandLineHostPrintsTheLog) {
    TempDir dir;
    std::ostringstream printed;
    PrintLogHost host(dir.path() + "/", printed);
    ImportLogHost* previous = setImportLogHost(&host);
    ASSERT_EQ(OpenImportLog(), 0);
    writeImportLog("\nproblem one\n");
    ShowImportLog();
    // Showing adds one newline after the log's own text, hence two at the end.
    EXPECT_EQ(printed.str(), "\nproblem one\n\n");
    CloseImportLog();
    setImportLogHost(previous);
}

}  // namespace
}  // namespace qv::libtext
