#include "platform/Profile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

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
    EXPECT_EQ(p.getString("GENERAL", "EDITOR", "x"), "vi -n");
    EXPECT_EQ(p.getString("General", "Other", "dflt"), "dflt");
    EXPECT_EQ(p.getString("General", "Text", ""), "\"quoted\"");  // raw, quotes kept
    EXPECT_EQ(p.getInt("General", "Count", 5), 42);
    EXPECT_EQ(p.getInt("General", "Neg", 5), -7);
    EXPECT_EQ(p.getInt("General", "Text", 5), 0);  // present but not a number
    EXPECT_EQ(p.getInt("General", "Missing", 5), 5);
    EXPECT_EQ(p.read("Empty", "Blank"), std::optional<std::string>(""));
    EXPECT_EQ(p.read("Nope", "Blank"), std::nullopt);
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
    EXPECT_EQ(readFile(path), "; keep me\n[One]\na=10\nC=3\n\n[Two]\n\n[Three]\nD=4\n");

    std::string fresh = dir.file("new.ini");
    ASSERT_TRUE(Profile(fresh).writeInt("S", "K", -12));
    EXPECT_EQ(readFile(fresh), "[S]\nK=-12\n");
    EXPECT_EQ((Profile(path).keys("ONE")), (std::vector<std::string>{"a", "C"}));
}

TEST(Profile, KeepsWindowsLineEndings) {
    TempDir dir;
    std::string path = dir.file("c.ini");
    writeFile(path, "[S]\r\nK=1\r\n");
    ASSERT_TRUE(Profile(path).write("S", "L", "2"));
    EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\nL=2\r\n");
    EXPECT_EQ(Profile(path).getString("S", "K", ""), "1");
}

TEST(Profile, ArbitraryBytesNeverCrash) {
    TempDir dir;
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        junk += static_cast<char>((i * 7919 + 13) % 256);
    }
    junk += "\n[\n]\n=\n[x\n=y\n[S]\nK=v";
    writeFile(dir.file("j.ini"), junk);
    Profile p(dir.file("j.ini"));
    EXPECT_EQ(p.getString("S", "K", ""), "v");
    EXPECT_TRUE(p.write("S", "K", "w"));
    EXPECT_EQ(p.getString("S", "K", ""), "w");
}

TEST(Profile, UnwritableFileReportsFailure) {
    TempDir dir;
    EXPECT_FALSE(Profile(dir.file("no/such/folder/x.ini")).write("S", "K", "v"));
}

}  // namespace
}  // namespace qv::platform
