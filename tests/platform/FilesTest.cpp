/*
 * Checks the search order for files and the copy, move, delete and folder helpers in temporary
 * folders. The search test plants one name in places of rising rank, so that each new file must
 * displace the answer of the search before it.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Paths.h"

namespace qv::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

TEST(Files, SearchOrderIsProgramFolderThenCurrentThenWindowsDirectoryThenPath) {
    TempDir cwd, win, onPath;
    writeFile(joinPath(onPath.path(), "cfg.ini"), "p");
    ScopedEnv path("PATH", "/nonexistent:" + onPath.path());
    ScopedEnv windir("QUORVANE_WINDIR", win.path());
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    std::string old = currentDirectory();
    ASSERT_TRUE(setCurrentDirectory(cwd.path()));
    EXPECT_EQ(searchFile("cfg.ini"), joinPath(onPath.path(), "cfg.ini"));
    writeFile(joinPath(win.path(), "cfg.ini"), "w");
    EXPECT_EQ(searchFile("cfg.ini"), joinPath(win.path(), "cfg.ini"));
    writeFile(joinPath(cwd.path(), "cfg.ini"), "c");
    EXPECT_EQ(searchFile("cfg.ini"), joinPath(cwd.path() + "/", "cfg.ini"));
    EXPECT_EQ(searchFile("absent.ini"), "");
    // A name with a folder part is taken as it stands.
    EXPECT_EQ(searchFile("sub/cfg.ini"), "");
    // The program's own folder comes first.
    std::string self = fileNamePart(executablePath());
    // PATH and the folders used above do not hold the test program, so only the search of its own
    // folder can find it.
    EXPECT_EQ(searchFile(self), executablePath());
    ASSERT_TRUE(setCurrentDirectory(old));
}

TEST(Files, CopyMoveDelete) {
    TempDir dir;
    std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    writeFile(a, "x");
    EXPECT_TRUE(copyFile(a, b, false));
    // With false an existing target makes the copy fail; with true it is overwritten.
    EXPECT_FALSE(copyFile(a, b, false));
    EXPECT_TRUE(copyFile(a, b, true));
    EXPECT_TRUE(moveFile(b, c));
    EXPECT_FALSE(fileExists(b));
    EXPECT_TRUE(fileExists(c));
    EXPECT_TRUE(deleteFile(c));
    EXPECT_FALSE(deleteFile(c));
    EXPECT_TRUE(ensureDirectory(dir.file("x/y")));
    EXPECT_TRUE(isWritableDirectory(dir.file("x/y")));
    EXPECT_EQ(temporaryDirectory().back(), '/');
}

}  // namespace
}  // namespace qv::platform
