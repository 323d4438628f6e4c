/*
 * Runs tables of sample paths through splitting, composing and the two conversions of stored
 * paths, comparing the results as text. resolveStoredPath turns what a file holds into a usable
 * path, and storedPath goes the other way when a path is kept. The last test asks for the running
 * program's own path.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

TEST(Paths, SplitAcceptsBothSeparatorsAndADrive) {
    struct Case {
        const char* path;
        PathParts want;
    };
    // A drive is a letter and a colon, so "1:odd" is all base name. The folder keeps its last
    // separator, and the extension starts at the last dot of the name: "name.tar.gz" gives
    // "name.tar" and ".gz", while the dot in "dir.d/noext" does not count.
    const Case cases[] = {
        {"C:\\tools\\bw\\bw.exe", {"C:", "\\tools\\bw\\", "bw", ".exe"}},
        {"/opt/bw/bin/bw", {"", "/opt/bw/bin/", "bw", ""}},
        {"D:files/x.asc", {"D:", "files/", "x", ".asc"}},
        {"mixed/dir\\name.tar.gz", {"", "mixed/dir\\", "name.tar", ".gz"}},
        {"dir.d/noext", {"", "dir.d/", "noext", ""}},
        {"", {"", "", "", ""}},
        {"1:odd", {"", "", "1:odd", ""}},
    };
    for (const Case& c : cases) {
        PathParts p = splitPath(c.path);
        EXPECT_EQ(p.drive, c.want.drive) << c.path;
        EXPECT_EQ(p.dir, c.want.dir) << c.path;
        EXPECT_EQ(p.base, c.want.base) << c.path;
        EXPECT_EQ(p.ext, c.want.ext) << c.path;
    }
}

TEST(Paths, ComposeUsesSlash) {
    EXPECT_EQ(makePath("C:", "\\tools\\", "bw", ".ini"), "C:\\tools\\bw.ini");
    // The slash after the folder and the dot before the extension are added just where they are
    // lacking; the line above passes both and gets neither twice.
    EXPECT_EQ(makePath("", "/opt/bw", "bw", "ini"), "/opt/bw/bw.ini");
    EXPECT_EQ(makePath("", "", "bw", ""), "bw");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
    EXPECT_EQ(fileNamePart("x\\y/z.txt"), "z.txt");
}

// Paths kept in a file are read from the file's folder when relative, and kept relative when
// they lie inside it, so that a folder holding the file and what it names can be moved whole.
TEST(Paths, StoredPathsAreRelativeToTheFolderOfTheFile) {
    struct Case {
        const char* folder;
        const char* stored;
        const char* resolved;
    };
    // Steps of "." and ".." are folded away: "../boards/" read from "/ws/boardwright" gives
    // "/ws/boards/". A leading slash or a drive makes the stored path absolute, and the folder is
    // then left out.
    const Case read[] = {
        {"/ws/boardwright/", "lib/", "/ws/boardwright/lib/"},
        {"/ws/boardwright", "../boards/", "/ws/boards/"},
        {"/ws/", "boardwright/lib/logic", "/ws/boardwright/lib/logic"},
        {"/ws/", "./project/./forward.cfg", "/ws/project/forward.cfg"},
        {"/ws/", "/elsewhere/lib/", "/elsewhere/lib/"},
        {"/ws/", "D:\\libs\\", "D:\\libs\\"},
        {"/ws/", "", ""},
        {"", "lib/", "lib/"},  // no folder known: as it stands
    };
    for (const Case& c : read) {
        EXPECT_EQ(resolveStoredPath(c.folder, c.stored), c.resolved) << c.folder << " " << c.stored;
    }
    // Here the fields swap roles: stored is the full path handed in, and resolved is the text to
    // keep. The path is folded before it is compared, so "/ws/x/../project/forward.cfg" counts as
    // inside "/ws/". The folder itself stays absolute, as its relative form would be empty.
    const Case kept[] = {
        {"/ws/boardwright/", "/ws/boardwright/lib/", "lib/"},
        {"/ws", "/ws/boardwright/lib/logic", "boardwright/lib/logic"},
        {"/ws/", "/ws/x/../project/forward.cfg", "project/forward.cfg"},
        {"/ws/", "/ws2/project/forward.cfg", "/ws2/project/forward.cfg"},  // a sibling is outside
        {"/ws/boardwright/", "/ws/boards/", "/ws/boards/"},
        {"/ws/", "/ws/", "/ws/"},
        {"/ws/", "relative/already", "relative/already"},
    };
    for (const Case& c : kept) {
        EXPECT_EQ(storedPath(c.folder, c.stored), c.resolved) << c.folder << " " << c.stored;
    }
}

TEST(Paths, ExecutableIsKnown) {
    EXPECT_FALSE(executablePath().empty());
    EXPECT_EQ(executableDirectory().back(), '/');
}

}  // namespace
}  // namespace qv::platform
