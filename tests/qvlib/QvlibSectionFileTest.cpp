// The qvlib tool, run as a program.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sectionfile/SectionFileBuilder.h"
#include "support/CommandLineChecks.h"

namespace qv::sectionfile::test {
namespace {

using qv::test::readFile;
using qv::test::TempDir;
using qv::test::writeFile;

using qv::test::ToolRun;

// Gives each test its own temporary folder and a path in it, so files written by one test cannot
// reach another.
class QvlibSectionFile : public ::testing::Test {
  protected:
    ToolRun run(const std::vector<std::string>& args) {
        return qv::test::runTool(qv::test::builtProgram("qvlib"), args);
    }

    TempDir dir;
    // Must stay declared after dir, since members are initialised in declaration order and this
    // path is built from it. It is a path only; no file exists until a test writes one.
    std::string file = dir.file("lib.pt3");
};

TEST_F(QvlibSectionFile, HeaderAndList) {
    writeFile(file, SectionFileBuilder()
                        .capacity(300)
                        .generation(9)
                        .deadBytes(5)
                        .add({"ALPHA", "body", 0x40, 0})
                        .add({"BETA", "", 0x80, 4})
                        .bytes());
    // The five numbers are version, capacity, entry count, dead bytes and generation. The builder
    // was given no version, so 3 is its default.
    ToolRun h = run({"header", file});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_EQ(h.out, "3 300 2 5 9\n");
    // Flags print in decimal, 0x40 as 64 and 0x80 as 128. The last column is the body's length: 4
    // for "body", 0 for the empty one.
    ToolRun l = run({"list", file});
    EXPECT_EQ(l.exitCode, 0);
    EXPECT_EQ(l.out, "0\tALPHA\t64\t0\t4\n1\tBETA\t128\t4\t0\n");
}

TEST_F(QvlibSectionFile, CheckFindsTheFirstProblem) {
    // Returns a fresh valid file with two of four slots used. A's body takes data bytes 0 and 1,
    // B's the three from offset 2; the damaged copies below each change one thing in it.
    auto twoEntries = [] {
        return SectionFileBuilder().capacity(4).add({"A", "xx"}).add({"B", "yyy"});
    };
    std::string notPadded = twoEntries().bytes();
    // Slot 1 starts at 24 + 64 = 88 and its key 20 bytes later, at 108. B fills one byte and its
    // terminator the next, so 113 lies in the padding, and the report counts it from the slot's
    // start: 20 + 5 = 25.
    notPadded[24 + 64 + 20 + 5] = 'z';  // after B's terminator
    std::string noTerminator = twoEntries().bytes();
    // The key field is 41 bytes, 40 characters and a terminator. Filling it completely leaves no
    // zero to end the key.
    noTerminator.replace(24 + 64 + 20, 41, std::string(41, 'K'));
    std::string bodyOutside = twoEntries().bytes();
    // B's body is last in the file, so losing one byte leaves only two of its three.
    bodyOutside.pop_back();
    std::string negativeBody = twoEntries().bytes();
    // The body offset is the four bytes at position 4 of a slot. It is read as signed, so
    // 0xfffffff0 becomes -16 and not a huge positive offset.
    putLe(negativeBody, 24 + 4, 0xfffffff0u, 4);
    // Each case holds the exact output expected. The capacity case overwrites the little-endian
    // field at byte 4 with 40 9c 00 00, which is 0x9c40 or 40000; its length is passed explicitly
    // because the literal contains zero bytes. Ten slots would end at 24 + 10 x 64 = 664, beyond
    // the 100 bytes kept. Keys must strictly ascend, so a duplicate gets the same message as a
    // wrong order.
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"version", SectionFileBuilder().version(2).bytes(), "version is 2, expected 3\n"},
        {"capacity", SectionFileBuilder().capacity(4).bytes().replace(4, 4, "\x40\x9c\0\0", 4),
         "capacity 40000 is outside 0..32767\n"},
        {"count", SectionFileBuilder().capacity(2).claimCount(3).bytes(),
         "count 3 is outside 0..capacity (2)\n"},
        {"index past the end", SectionFileBuilder().capacity(10).bytes().substr(0, 100),
         "the index of 10 slots ends at 664, past the end of the file (100 bytes)\n"},
        {"empty key", SectionFileBuilder().capacity(2).add({"", ""}).bytes(),
         "slot 0: empty key\n"},
        {"long key", noTerminator, "slot 1: key longer than 40 bytes\n"},
        {"padding", notPadded, "slot 1: key \"B\" is not zero-padded (byte 25 of the entry)\n"},
        {"order", SectionFileBuilder().capacity(2).add({"B", ""}).add({"A", ""}).bytes(),
         "slot 1: key \"A\" does not follow \"B\"\n"},
        {"duplicate", SectionFileBuilder().capacity(2).add({"A", ""}).add({"A", ""}).bytes(),
         "slot 1: key \"A\" does not follow \"A\"\n"},
        {"body outside", bodyOutside,
         "slot 1: body of \"B\" (3 bytes at data offset 2) is not inside the file\n"},
        {"negative offset", negativeBody,
         "slot 0: body of \"A\" (2 bytes at data offset -16) is not inside the file\n"},
    };
    for (const Case& c : cases) {
        writeFile(file, c.bytes);
        ToolRun r = run({"check", file});
        // A problem found is status 1 and is reported on standard output, as the command's result
        // and not as a failure to run.
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.out, c.problem) << c.name;
    }
    // The undamaged file passes, so the failures above come from the damage and not from the
    // builder.
    writeFile(file, twoEntries().bytes());
    ToolRun ok = run({"check", file});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, "ok\n");
}

// Each says why in words, naming the file; a word that is no command is named back. Every line
// of it is qvlib's own.
TEST_F(QvlibSectionFile, FilesThatCannotBeReadExitWithTwo) {
    // Three bytes are too few for the 24-byte header, so even check refuses the file with 2
    // instead of listing a problem.
    writeFile(dir.file("short.pt3"), "abc");
    // Three entries claimed in two slots: check calls this a problem and gives 1, but list cannot
    // go on and gives 2.
    writeFile(dir.file("overfull.pt3"), SectionFileBuilder().capacity(2).claimCount(3).bytes());
    // Its owner may not read it: refused also for the superuser, who could.
    writeFile(dir.file("closed.pt3"), SectionFileBuilder().add({"ALPHA", "body"}).bytes());
    std::filesystem::permissions(dir.file("closed.pt3"), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::remove);
    // The message is a part that standard error must contain, so some cases give a few words and
    // others nearly the whole line.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"header", dir.file("missing.pt3")}, "cannot open"},
        {{"check", dir.path()}, "not a regular file"},
        {{"list", dir.file("short.pt3")}, "is not a section file: 3 bytes"},
        {{"check", dir.file("short.pt3")}, "is not a section file"},
        {{"list", dir.file("overfull.pt3")}, "does not fit"},
        {{"list", dir.file("closed.pt3")},
         "qvlib: cannot open " + dir.file("closed.pt3") + ": permission denied"},
        {{"show", dir.file("closed.pt3"), "ALPHA"},
         "qvlib: " + dir.file("closed.pt3") + ": permission denied"},
        {{"create", dir.file("nofolder/x")},
         "qvlib: cannot create " + dir.file("nofolder/x") + ".pt3: the folder " +
             dir.file("nofolder/") + ": no such file or directory"},
        {{"nonsense"}, "unknown command \"nonsense\""},
        {{"chek", file}, "qvlib: unknown command \"chek\": did you mean \"check\"?"},
        {{"check"}, "required"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(qv::test::everyLineNamed(r.err, "qvlib")) << r.err;
    }
}

// The first group of command lines asks for help, for the tool and for single commands. The second
// is wrong in four ways: no command, an unknown one, a missing file argument and an unknown
// option.
TEST(QvlibCommandLine, AnswersHelpAndGivesTwoForAUsageError) {
    qv::test::expectHelpAndUsageErrors("qvlib",
                                       {{"--help"}, {"list", "--help"}, {"import", "--help"}},
                                       {{}, {"nonsense"}, {"check"}, {"list", "a.pt3", "--bogus"}});
}

TEST_F(QvlibSectionFile, CreateMakesFourEmptySectionFiles) {
    std::string base = dir.file("parts");
    ToolRun r = run({"create", base});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* ext : {".pt3", ".pd3", ".ld3", ".ln3"}) {
        std::string bytes = readFile(base + ext);
        ASSERT_EQ(bytes.size(), 16408u) << ext;
        ParsedFile f = parseSectionFile(bytes);
        EXPECT_EQ(f.version, 3);
        EXPECT_EQ(f.capacity, 256);
        EXPECT_EQ(f.count, 0);
        EXPECT_EQ(run({"check", base + ext}).out, "ok\n");
    }
    // An existing library is not emptied by mistake.
    writeFile(base + ".pd3", SectionFileBuilder().add({"KEEP", "me"}).bytes());
    ToolRun again = run({"create", base});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("--force"), std::string::npos);
    EXPECT_EQ(parseSectionFile(readFile(base + ".pd3")).count, 1);
    EXPECT_EQ(run({"create", "--force", base}).exitCode, 0);
    EXPECT_EQ(parseSectionFile(readFile(base + ".pd3")).count, 0);

    // Missing parent folders are reported, not created.
    ToolRun nowhere = run({"create", dir.file("no/such/folder/lib")});
    EXPECT_EQ(nowhere.exitCode, 2);
    EXPECT_NE(nowhere.err.find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace qv::sectionfile::test
