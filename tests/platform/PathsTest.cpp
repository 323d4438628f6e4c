#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

TEST(Paths, SplitAcceptsBothSeparatorsAndADrive) {
    struct Case {
        const char* path;
        PathParts want;
    };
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
    EXPECT_EQ(makePath("", "/opt/bw", "bw", "ini"), "/opt/bw/bw.ini");
    EXPECT_EQ(makePath("", "", "bw", ""), "bw");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
    EXPECT_EQ(fileNamePart("x\\y/z.txt"), "z.txt");
}

TEST(Paths, ExecutableIsKnown) {
    EXPECT_FALSE(executablePath().empty());
    EXPECT_EQ(executableDirectory().back(), '/');
}

}  // namespace
}  // namespace qv::platform
