/*
 * Runs the text file functions against real files, each test in a temporary folder of its own.
 * Loading has to hand back the exact bytes or an error that starts with the path; saving has to
 * replace a file whole and keep its permissions. A missing write bit on file or folder has to stop
 * a direct save and a staged one with the same message. The last test moves up to the ECO and
 * ASCII design readers, whose errors must carry path and line number.
 */
#include "designdata/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoFile.h"

namespace qv::designdata {
namespace {

TEST(TextFile, LoadsOnlyRegularFiles) {
    test::TempDir dir;
    // The explicit length keeps the zero byte: built from the bare literal, the string would end
    // after "x" and the test would no longer show that such a byte survives loading.
    test::writeFile(dir.file("a.txt"), std::string("x\0y\n", 4));
    Result<std::string> text = loadTextFile(dir.file("a.txt"));
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), std::string("x\0y\n", 4));

    struct Case {
        std::string path;
        const char* fault;
    };
    // Nothing opens the pipe's write end, so a plain blocking open for reading would hang the test
    // here instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const Case cases[] = {
        {dir.file("missing"), ": cannot be opened"},
        {dir.path(), ": is not a regular file"},
        {dir.file("pipe"), ": is not a regular file"},  // refused, not waited on
    };
    for (const Case& c : cases) {
        Result<std::string> r = loadTextFile(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // must begin with path and fault and may go on with more detail.
        EXPECT_EQ(r.error().rfind(c.path + c.fault, 0), 0u) << r.error();
    }
}

TEST(TextFile, SaveReplacesWholeAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string path = dir.file("top.eco");
    ASSERT_TRUE(saveTextFile(path, "one\n").ok());
    EXPECT_EQ(test::readFile(path), "one\n");
    // Narrowed to owner read and write, so that a replacement file left with the usual default
    // mode, which lets others read, would show up in the permission check below.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(saveTextFile(path, "two\n").ok());
    EXPECT_EQ(test::readFile(path), "two\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The parent folders do not exist. The save must report that and not create them, or the entry
    // count below would be 2.
    Result<void> nowhere = saveTextFile(dir.file("no/such/folder/x"), "x");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().find("cannot be written"), std::string::npos);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left
}

// A file or folder without its owner's write bit is never replaced or written into, whoever
// runs the save (as the superuser a rename would go through); the message names the file.
TEST(TextFile, ProtectedFilesAndFoldersAreNotWritten) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    test::writeFile(dir.file("kept.pcb"), "the user's\n");
    fs::permissions(dir.file("kept.pcb"), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(dir.file("locked"));
    // Written before the folder loses its write bit; afterwards an ordinary user could not create
    // it.
    test::writeFile(dir.file("locked/old.pcb"), "old\n");
    fs::permissions(dir.file("locked"), fs::perms::owner_write, fs::perm_options::remove);
    struct Case {
        std::string path;
        std::string error;
    };
    // A read-only file is named itself, while a read-only folder is named as the cause whether the
    // target exists (old.pcb) or not (new.pcb).
    const Case cases[] = {
        {dir.file("kept.pcb"),
         dir.file("kept.pcb") + ": cannot be written (the file is read-only)"},
        {dir.file("locked/new.pcb"), dir.file("locked/new.pcb") +
                                         ": cannot be written (the folder " + dir.file("locked") +
                                         " is read-only)"},
        {dir.file("locked/old.pcb"), dir.file("locked/old.pcb") +
                                         ": cannot be written (the folder " + dir.file("locked") +
                                         " is read-only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result<void> saved = saveTextFile(c.path, "new\n");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.error);
        // The batch takes a writable file first and is never committed, so free.txt must vanish
        // with it at the end of the pass. The final count of 2 is kept.pcb and the folder; a
        // free.txt left behind would make it 3.
        StagedFiles batch;
        ASSERT_TRUE(batch.stage(dir.file("free.txt"), "free\n").ok());
        Result<void> staged = batch.stage(c.path, "new\n");
        ASSERT_FALSE(staged.ok());
        EXPECT_EQ(staged.error(), c.error);
    }
    EXPECT_EQ(test::readFile(dir.file("kept.pcb")), "the user's\n");
    EXPECT_EQ(test::readFile(dir.file("locked/old.pcb")), "old\n");
    EXPECT_FALSE(fs::exists(dir.file("locked/new.pcb")));
    EXPECT_EQ(fs::status(dir.file("kept.pcb")).permissions() & fs::perms::owner_write,
              fs::perms::none);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2u);  // no temporary file left beside them, nothing staged committed
}

TEST(TextFile, ReadersOfFilesNameThePath) {
    test::TempDir dir;
    test::writeFile(dir.file("top.eco"), "*QVECO* V1\nADDNET\n*END*\n");
    Result<Eco> eco = readEco(dir.file("top.eco"));
    ASSERT_FALSE(eco.ok());
    EXPECT_EQ(eco.error(), dir.file("top.eco") + ":2: expected \"ADDNET <net>\"");
    EXPECT_FALSE(readEco(dir.file("none.eco")).ok());

    test::writeFile(dir.file("top.asc"), "!QVDES x\n*UNITS* MM\n*NETS*\nNET A\n");
    Result<AsciiDesign> ascii = readAsciiDesign(dir.file("top.asc"), "!QVDES x");
    ASSERT_TRUE(ascii.ok()) << ascii.error();
    EXPECT_EQ(ascii.value().nets[0].name, "A");
    EXPECT_EQ(
        readAsciiDesign(dir.file("top.asc"), "!QVDES y").error(),
        dir.file("top.asc") + ":1: the first line is neither \"!QVDES y\" nor \"*QVBOARD* V1\"");
}

}  // namespace
}  // namespace qv::designdata
