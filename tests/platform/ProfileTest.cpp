/*
 * Checks reading and rewriting of initialization files by preparing a file, running Profile on it
 * and comparing the values or the exact bytes that result. Reads ignore case and fall back to a
 * default. Writes replace the file as a whole, so many tests look at what must outlive that: other
 * lines, line endings, permissions, symbolic links and, after a failure, the old text. Refused
 * means that the format cannot hold an entry, Failed that the file could not be written. One test
 * runs Registry over the same format.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "platform/Registry.h"

namespace qv::platform {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(Profile, ReadsIgnoringCaseFirstMatchWinsAndDefaults) {
    TempDir dir;
    writeFile(dir.file("a.ini"),
              "; comment\n"
              "[General]\n"
              "Editor = vi -n \n"
              "editor=second\n"
              "Count=42abc\n"
              "Neg=-7\n"
              "Text=\"quoted\"\n"
              "Junk line without equals\n"
              "[general]\n"
              "Other=later section ignored\n"
              "[Empty]\n"
              "Blank=\n");
    Profile p(dir.file("a.ini"));
    // Blanks around the equals sign and at the end of the line are trimmed, and the first of the
    // two Editor lines wins.
    EXPECT_EQ(p.getString("GENERAL", "EDITOR", "x"), "vi -n");
    // [general] is the same section name as [General], and only the first section of a name is
    // searched.
    EXPECT_EQ(p.getString("General", "Other", "dflt"), "dflt");
    EXPECT_EQ(p.getString("General", "Text", ""), "\"quoted\"");  // raw, quotes kept
    // The leading digits count and the rest is ignored, so "42abc" reads as 42.
    EXPECT_EQ(p.getInt("General", "Count", 5), 42);
    EXPECT_EQ(p.getInt("General", "Neg", 5), -7);
    EXPECT_EQ(p.getInt("General", "Text", 5), 0);  // present but not a number
    EXPECT_EQ(p.getInt("General", "Missing", 5), 5);
    // read keeps apart a key with an empty value and a key that is not there, which getString with
    // an empty default could not.
    EXPECT_EQ(p.read("Empty", "Blank"), std::optional<std::string>(""));
    EXPECT_EQ(p.read("Nope", "Blank"), std::nullopt);
    // A file that does not exist reads like an empty one.
    EXPECT_EQ(Profile(dir.file("missing.ini")).getString("a", "b", "d"), "d");
}

TEST(Profile, WritingKeepsOtherLinesAndCreatesWhatIsMissing) {
    TempDir dir;
    std::string path = dir.file("b.ini");
    writeFile(path, "; keep me\n[One]\nA=1\n\n[Two]\nB=2\n");
    Profile p(path);
    ASSERT_TRUE(p.write("one", "a", "10"));        // replace in place, case-insensitive
    ASSERT_TRUE(p.write("One", "C", "3"));         // new key at the end of its section
    ASSERT_TRUE(p.write("Three", "D", "4"));       // new section appended
    ASSERT_TRUE(p.write("Two", "B", std::nullopt));  // deletion
    ASSERT_TRUE(p.write("Two", "Gone", std::nullopt));  // deleting nothing is fine
    // C goes in before the blank line that ends [One], and the replaced key takes the caller's
    // spelling, "a". [Two] keeps its header without any key, and the appended section is set off
    // by a blank line.
    EXPECT_EQ(readFile(path), "; keep me\n[One]\na=10\nC=3\n\n[Two]\n\n[Three]\nD=4\n");

    std::string fresh = dir.file("new.ini");
    ASSERT_TRUE(Profile(fresh).writeInt("S", "K", -12));
    // In a new file the first section gets no blank line before it.
    EXPECT_EQ(readFile(fresh), "[S]\nK=-12\n");
    EXPECT_EQ((Profile(path).keys("ONE")), (std::vector<std::string>{"a", "C"}));
}

TEST(Profile, KeepsWindowsLineEndings) {
    TempDir dir;
    std::string path = dir.file("c.ini");
    writeFile(path, "[S]\r\nK=1\r\n");
    ASSERT_TRUE(Profile(path).write("S", "L", "2"));
    // The added line takes the ending that the file already uses.
    EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\nL=2\r\n");
    // The carriage return belongs to the line ending and must not show up in the value.
    EXPECT_EQ(Profile(path).getString("S", "K", ""), "1");
}

TEST(Profile, ArbitraryBytesNeverCrash) {
    TempDir dir;
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the remainders run through all 256 byte values before they repeat, 16
        // times over in 4096 steps.
        junk += static_cast<char>((i * 7919 + 13) % 256);
    }
    // Broken headers and a line without a key come before a good section, whose last line has no
    // newline. That section must still be found and rewritten.
    junk += "\n[\n]\n=\n[x\n=y\n[S]\nK=v";
    writeFile(dir.file("j.ini"), junk);
    Profile p(dir.file("j.ini"));
    EXPECT_EQ(p.getString("S", "K", ""), "v");
    EXPECT_TRUE(p.write("S", "K", "w"));
    EXPECT_EQ(p.getString("S", "K", ""), "w");
}

TEST(Profile, UnwritableFileReportsFailure) {
    TempDir dir;
    // The parent folders do not exist, and write does not create them.
    WriteResult r = Profile(dir.file("no/such/folder/x.ini")).write("S", "K", "v");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.status, WriteStatus::Failed);
}

TEST(Profile, RefusesWhatTheFileCannotHoldAndWritesNothing) {
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"Extentions", "pcb", "/home/u/new\nfolder/"},  // would cut the value, add a line
        {"Extentions", "pcb", "/a/\n[Injected]\nKey=1"},
        {"Extentions", "pcb", "C:\\dir\r"},
        {"Extentions", "p\ncb", "/d/"},
        {"Extentions", "a=b", "/d/"},  // reads back as key "a"
        {"Extentions", "[x", "/d/"},   // reads back as no key at all
        {"Extentions", " ;x", "/d/"},  // a comment
        {"Ext]x", "pcb", "/d/"},
        {"Ext\nx", "pcb", "/d/"},
    };
    TempDir dir;
    const std::string path = dir.file("s.ini");
    const std::string before = "[Extentions]\npcb=/old/\n";
    for (const Case& c : cases) {
        // The file is put back for each case, so that a wrong write in one cannot hide or cause a
        // failure in the next.
        writeFile(path, before);
        Profile p(path);
        // canHold gives, without touching a file, the same verdict that write reports as Refused.
        EXPECT_FALSE(Profile::canHold(c.section, c.key, c.value)) << c.key << "=" << c.value;
        EXPECT_EQ(p.write(c.section, c.key, c.value).status, WriteStatus::Refused) << c.value;
        // In a batch, one refused entry keeps the others out too.
        EXPECT_EQ(p.writeAll({{"A", "k", "1"}, {c.section, c.key, c.value}}).status,
                  WriteStatus::Refused);
        EXPECT_EQ(readFile(path), before) << c.key << "=" << c.value;
    }
    // What it can hold is written as it stands.
    for (const char* value : {"", " ", "a=b", "[x]", ";x", "C:\\dir\\", "tab\there"}) {
        // Brackets, semicolons and further equals signs have a meaning only before the first
        // equals sign of a line, so a value may contain them. Line breaks are what it may not.
        EXPECT_TRUE(Profile::canHold("S", "K", value)) << value;
    }
    EXPECT_TRUE(Profile::canHold("S", "***", std::nullopt));
}

// Deleting a key that stands twice in its section (names compare ignoring case) removes both
// copies, through the initialization file and through the registry kept in one.
TEST(Profile, DeletingAKeyRemovesEveryCopyInItsSection) {
    TempDir dir;
    const std::string path = dir.file("d.ini");
    struct Case {
        const char* what;
        std::function<bool()> remove;
        std::function<std::optional<std::string>()> read;
    };
    const Case cases[] = {
        {"profile",
         [&] { return static_cast<bool>(Profile(path).write("S", "PATH", std::nullopt)); },
         [&] { return Profile(path).read("s", "Path"); }},
        {"registry", [&] { return Registry(path).remove("S", "PATH"); },
         [&] { return Registry(path).read("s", "Path"); }},
    };
    for (const Case& c : cases) {
        // The Path in [T] must survive, as the deletion is bound to its section.
        writeFile(path, "[S]\nPath=/a\nOther=1\npath=/b\n[T]\nPath=/c\n");
        EXPECT_TRUE(c.remove()) << c.what;
        // Had only the first copy gone, this read would find "/b" from the second.
        EXPECT_EQ(c.read(), std::nullopt) << c.what;
        EXPECT_EQ(readFile(path), "[S]\nOther=1\n[T]\nPath=/c\n") << c.what;
    }
}

TEST(Profile, WriteAllIsOneRewriteOfEveryEntry) {
    TempDir dir;
    const std::string start = "; top\n[One]\nA=1\n\n[Two]\nB=2\nb=3\n";
    // The entries depend on their order: the second one for [Three] must find the section that the
    // first has just added. Deleting B takes "b=3" along with it.
    const std::vector<ProfileEntry> entries = {
        {"one", "a", "10"}, {"Three", "D", "4"}, {"Two", "B", std::nullopt}, {"Three", "E", "5"}};
    writeFile(dir.file("batch.ini"), start);
    writeFile(dir.file("single.ini"), start);
    ASSERT_TRUE(Profile(dir.file("batch.ini")).writeAll(entries));
    for (const ProfileEntry& e : entries) {
        ASSERT_TRUE(Profile(dir.file("single.ini")).write(e.section, e.key, e.value));
    }
    // A batch must leave the same bytes as its entries written one by one in the same order.
    EXPECT_EQ(readFile(dir.file("batch.ini")), readFile(dir.file("single.ini")));
    EXPECT_EQ(readFile(dir.file("batch.ini")),
              "; top\n[One]\na=10\n\n[Two]\n\n[Three]\nD=4\nE=5\n");
}

// A rewrite that cannot be finished (here a file size limit, as on a full disk) leaves the old
// file whole.
TEST(Profile, FailedRewriteLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.file("full.ini");
    const std::string before = "[S]\nK=" + std::string(100, 'v') + "\n";
    writeFile(path, before);
    {
        // The old text has 107 bytes and the new line would add 103, so the 210 bytes needed go
        // past the limit of 150.
        test::ScopedFileSizeLimit limit(150);
        WriteResult result = Profile(path).write("S", "L", std::string(100, 'w'));
        EXPECT_EQ(result.status, WriteStatus::Failed);
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    }
    EXPECT_EQ(readFile(path), before);
    // The rewrite's temporary file stands beside the target, under its name with .qvtmp and the
    // process id added. It must not remain after a failure.
    EXPECT_FALSE(std::filesystem::exists(path + ".qvtmp" + std::to_string(::getpid())));
}

TEST(Profile, RewriteKeepsSymbolicLinksAndPermissions) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* linkTo;  // nullptr: the settings path is the file itself
        mode_t mode;
    };
    const Case cases[] = {
        {"plain 0600", nullptr, 0600},
        {"plain 0644", nullptr, 0644},
        {"plain 0604", nullptr, 0604},
        {"absolute link", "ABS", 0640},
        {"relative link", "../real/s.ini", 0600},
        {"link to a link", "hop.ini", 0620},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir.file("real"));
        fs::create_directories(dir.file("conf"));
        const std::string real = dir.file("real/s.ini");
        writeFile(real, "[S]\nK=1\n");
        // chmod sets the mode exactly, whereas the mode of a newly created file is also cut by the
        // umask.
        ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        std::string path = real;
        std::string linkText;
        if (c.linkTo) {
            path = dir.file("conf/s.ini");
            // "ABS" stands for the full path of the real file, which is known only once this
            // round's folder exists.
            linkText = std::string(c.linkTo) == "ABS" ? real : c.linkTo;
            if (linkText == "hop.ini") {
                fs::create_symlink(real, dir.file("conf/hop.ini"));
            }
            // A relative link is followed from the folder it lies in, so "../real/s.ini" leads
            // from conf to real, and "hop.ini" to the second link in conf.
            fs::create_symlink(linkText, path);
        }
        ASSERT_TRUE(Profile(path).write("S", "K", "2")) << c.name;
        // Both ways of writing must reach the real file through the link, so each gets a turn.
        ASSERT_TRUE(Profile(path).writeAll({{"S", "L", "3"}})) << c.name;
        EXPECT_EQ(readFile(real), "[S]\nK=2\nL=3\n") << c.name;
        struct stat st {};
        // lstat does not follow links, so it shows whether the real file has itself been turned
        // into one.
        ASSERT_EQ(::lstat(real.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        // The mask takes off the file type bits, which the table's modes do not contain.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        if (c.linkTo) {
            EXPECT_TRUE(fs::is_symlink(path)) << c.name;
            EXPECT_EQ(fs::read_symlink(path).string(), linkText) << c.name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), fs::directory_iterator()),
                  1)
            << c.name;  // no sibling left behind
    }
}

TEST(Profile, DanglingLinkCreatesTheFileItNames) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_symlink(dir.file("target.ini"), dir.file("link.ini"));
    // The target does not exist yet. The write has to follow the link and create it there, not put
    // a plain file in the link's place.
    ASSERT_TRUE(Profile(dir.file("link.ini")).write("S", "K", "v"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(readFile(dir.file("target.ini")), "[S]\nK=v\n");
}

}  // namespace
}  // namespace qv::platform
