// qvlib import and qvlib export end to end, as a user runs them: the example library imported,
// exported, imported again into another library with the same stored bytes; the messages,
// the log and the exit status of each way an import can go.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libimport/ImportFixture.h"
#include "platform/Files.h"
#include "support/CommandLineChecks.h"

namespace qv::libimport {
namespace {

using test::ToolRun;

class QvlibImport : public test::ImportFixture {
  protected:
    // Runs qvlib with args in the scratch folder, input on its standard input.
    ToolRun qvlib(const std::vector<std::string>& args, const std::string& input = {}) {
        return test::runTool(test::builtProgram("qvlib"), args, input, dir.path());
    }
    ToolRun import(const std::string& file, const std::string& mode = "overwrite",
                   const std::string& input = {}, const std::string& library = {}) {
        return qvlib({"import", "--config", config, "--library",
                      library.empty() ? libraryName() : library, "--mode", mode, file},
                     input);
    }
    std::string example() const { return std::string(QV_SOURCE_DIR) + "/examples/demo-parts.txt"; }
};

TEST_F(QvlibImport, ExampleRoundTripsThroughExportIntoTheSameBytes) {
    ToolRun in = import(example());
    ASSERT_EQ(in.exitCode, 0) << in.err;
    EXPECT_EQ(in.out, "stored 6\n");
    EXPECT_EQ(in.err, "");
    EXPECT_TRUE(platform::fileExists(dir.file("rizoriz.err")));

    ToolRun out = qvlib({"export", pt3()});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_TRUE(out.out.starts_with("*TROX-LIBRARY-PART-TYPES-V3\n\n")) << out.out;
    EXPECT_NE(out.out.find("\n\\00 DIP14:SO14 I TTL 4 4 2 0 0 0\n@?4LS 74F 74HC\n"),
              std::string::npos)
        << out.out;
    test::writeFile(dir.file("exported.txt"), out.out);

    {
        libdb::LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.CreateLibrary("copy", libFolder), 0);
    }
    ToolRun again = import(dir.file("exported.txt"), "overwrite", {}, libFolder + "copy");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "stored 6\n");

    for (const char* key :
         {"\\00", "LM358", "RES0805", "CAP-ELKO-100U", "CONN-2X5", "XC9536-PC44"}) {
        std::string original = storedBody(key);
        ASSERT_FALSE(original.empty()) << key;
        std::string copyPath = libFolder + "copy.pt3";
        int readOnly = 1, handle = -1;
        ASSERT_EQ(sectionfile::LibFileOpen(copyPath, 1, 0, nullptr, readOnly, handle),
                  sectionfile::LF_OK);
        sectionfile::LibFileEntry e;
        e.setKey(key);
        ASSERT_EQ(sectionfile::LibFileFind(handle, e), sectionfile::LF_OK) << key;
        std::string copy(static_cast<std::size_t>(e.dataLength), '\0');
        ASSERT_EQ(sectionfile::LibFileReadData(handle, e, 0, e.dataLength, copy.data()),
                  sectionfile::LF_OK);
        sectionfile::LibFileClose(handle);
        EXPECT_EQ(copy, original) << key;
    }
    // Exported again from the copy, the text is the same.
    EXPECT_EQ(qvlib({"export", libFolder + "copy.pt3"}).out, out.out);
}

TEST_F(QvlibImport, ExportOfNamedKeysAndAliases) {
    ASSERT_EQ(import(example()).exitCode, 0);
    // 74LS00 is an alias of \00; the unknown key is reported and the rest still written.
    ToolRun out = qvlib({"export", pt3(), "74LS00", "NOPE", "LM358"});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_NE(out.err.find("no part type NOPE"), std::string::npos) << out.err;
    EXPECT_NE(out.out.find("\n\\00 DIP14"), std::string::npos);
    EXPECT_NE(out.out.find("\nLM358 DIP8"), std::string::npos);
    EXPECT_EQ(out.out.find("RES0805"), std::string::npos);

    EXPECT_EQ(qvlib({"export", dir.file("none.pt3")}).exitCode, 2);
}

TEST_F(QvlibImport, ProblemsGoToTheLogPrintedOnStandardError) {
    ToolRun r = import(asciiFile("A D I\n\nB D I T 0 1\nG0 1\n0\n\nC D I\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "stored 2\n");
    EXPECT_EQ(r.err, "qvlib import: problems, as the import log " + dir.file("rizoriz.err") +
                         " has them:\n\n Pin number must be between 1 and 2048 0 <B> \n0\n\n");
}

// A file that is no part types file (empty, binary, another first line) is refused whole with
// exit status 1; one that cannot be read with 2. Either way nothing is stored, "stored N" is
// not printed and the message names the file.
TEST_F(QvlibImport, RefusedFileStoresNothingAndSaysWhy) {
    ASSERT_EQ(import(example()).exitCode, 0);
    const std::string library = test::readFile(pt3());
    const std::string closed = asciiFile("A D I\n", "closed.txt");
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::remove);
    struct Case {
        std::string file;
        int exitCode;
        std::string told;
    };
    const std::string binary = dir.file("binary.txt");
    std::filesystem::copy_file(pt3(), binary);
    const Case cases[] = {
        {asciiFile("", "empty.txt"), 1,
         "qvlib import: " + dir.file("empty.txt") +
             " is no part types file: it is empty: there are no part types to import\n"},
        {asciiFile("\n  \r\n\t\n", "blank.txt"), 1, "is no part types file: it is empty"},
        {binary, 1,
         "qvlib import: " + binary +
             " is no part types file: it holds binary data, not the "
             "text of a TROX ASCII part types file"},
        {asciiFile("*TROX-LIBRARY-PART-TYPES-V2\nA D I\n", "v2.txt"), 1,
         "qvlib import: " + dir.file("v2.txt") +
             ": Unsupported version of library file: *TROX-LIBRARY-PART-TYPES-V2\n"},
        {dir.file("missing.txt"), 2,
         "qvlib import: " + dir.file("missing.txt") + ": no such file or directory\n"},
        {closed, 2, "qvlib import: " + closed + ": permission denied\n"},
        {dir.path(), 2, "qvlib import: " + dir.path() + ": not a file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ToolRun r = import(c.file);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_TRUE(test::everyLineNamed(r.err, "qvlib")) << r.err;
        EXPECT_EQ(test::readFile(pt3()), library);
    }
}

TEST_F(QvlibImport, StepMessagesAndUsageErrors) {
    ToolRun notListed = import(asciiFile("A D I\n"), "keep", {}, "/elsewhere/lib");
    EXPECT_EQ(notListed.exitCode, 1);
    EXPECT_NE(notListed.err.find("qvlib import: Quorvane - Warning: Library /elsewhere/lib absents "
                                 "in Boardwright Library libList"),
              std::string::npos)
        << notListed.err;
    EXPECT_TRUE(test::everyLineNamed(notListed.err, "qvlib")) << notListed.err;
    EXPECT_EQ(notListed.out, "");

    EXPECT_EQ(import(asciiFile("A D I\n"), "sometimes").exitCode, 2);
    EXPECT_EQ(qvlib({"import", "--config", dir.file("nothing.ini"), "--library", libraryName(),
                     asciiFile("A D I\n")})
                  .exitCode,
              2);
    EXPECT_EQ(qvlib({"import", asciiFile("A D I\n")}).exitCode, 2);
}

// A library cut short (its index runs past the end of the file) or whose part types file
// its owner protected takes nothing, under either rule for existing part types: the import
// fails naming the library and the reason, and the file stays byte for byte.
TEST_F(QvlibImport, ADamagedOrReadOnlyLibraryIsRefusedAndLeftAsItWas) {
    namespace fs = std::filesystem;
    ASSERT_EQ(import(example()).exitCode, 0);
    const std::string whole = test::readFile(pt3());
    const std::string file = asciiFile("NEWPART D I\n\nRES0805 D I\n", "new.txt");
    struct Case {
        const char* what;
        std::string mode;
        bool truncated;  // else read-only
        std::string reason;
    };
    const std::string truncatedReason =
        "Could not open library section file < " + pt3() + " >: the index of ";
    const std::string readOnlyReason = "Library is read-only: " + pt3() + " cannot be written";
    const Case cases[] = {
        {"truncated, keep", "keep", true, truncatedReason},
        {"truncated, overwrite", "overwrite", true, truncatedReason},
        {"read-only, keep", "keep", false, readOnlyReason},
        {"read-only, overwrite", "overwrite", false, readOnlyReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = c.truncated ? whole.substr(0, whole.size() / 2) : whole;
        fs::permissions(pt3(), fs::perms::owner_write, fs::perm_options::add);
        test::writeFile(pt3(), before);
        if (!c.truncated) {
            fs::permissions(pt3(), fs::perms::owner_write, fs::perm_options::remove);
        }
        ToolRun r = import(file, c.mode);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.out, "");  // no "stored N": nothing was tried
        EXPECT_NE(r.err.find((c.truncated ? "Could not open PCB Library "
                                          : "Could not store part types into PCB Library ") +
                             libraryName()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(test::readFile(pt3()), before);
    }
    fs::permissions(pt3(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(QvlibImport, AskModeQuestionsAreAnsweredOnTheTerminal) {
    ASSERT_EQ(import(asciiFile("P OLD I\n")).exitCode, 0);
    std::string before = storedBody("P");
    const std::string file = asciiFile("P NEW I\n\nQ D I\n", "new.txt");

    ToolRun no = import(file, "ask", "n\n");
    EXPECT_EQ(no.exitCode, 0);
    EXPECT_EQ(no.out, "stored 1\n");
    EXPECT_NE(no.err.find("Part type P already exists. Replace it? [y/n/c]"), std::string::npos)
        << no.err;
    EXPECT_EQ(storedBody("P"), before);

    // No answer left: cancelled, so nothing is replaced and nothing after it is read.
    ToolRun none = import(asciiFile("Q NEW I\n\nR D I\n", "other.txt"), "ask", "");
    EXPECT_EQ(none.out, "stored 0\n");
    EXPECT_TRUE(storedBody("R").empty());

    ToolRun yes = import(file, "ask", "maybe\ny\nc\n");  // an unclear answer is asked again
    EXPECT_EQ(yes.out, "stored 1\n");                    // P replaced, then Q cancelled
    EXPECT_NE(storedBody("P"), before);
}

}  // namespace
}  // namespace qv::libimport
