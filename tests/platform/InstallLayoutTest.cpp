#include "platform/InstallLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace qv::platform {
namespace {

// The build folder is laid out as an installation, so that the programs find their files the
// same way built and installed: the catalogue in the data folder, the manual in the docs
// folder, both reached from the programs' folder (where this test runs too).
TEST(InstallLayout, TheBuildIsLaidOutAsAnInstallation) {
    const InstallLayout& layout = installLayout();
    EXPECT_TRUE(std::filesystem::equivalent(layout.programs, QV_BIN_DIR));
    EXPECT_EQ(findData("boardwright.mdb"), layout.data + "boardwright.mdb");
    EXPECT_TRUE(std::filesystem::equivalent(findData("boardwright.mdb"), QV_BOARDWRIGHT_MDB));
    EXPECT_TRUE(fileExists(layout.docs + "manual.md"));
    EXPECT_EQ(findData("no-such-file"), "");
    // A helper beside the program is taken first (the build keeps them there): this test's
    // own program stands in for one.
    const std::string self = fileNamePart(executablePath());
    EXPECT_EQ(findHelper(self), layout.programs + self);
    EXPECT_EQ(findHelper("no-such-program"), "");
}

}  // namespace
}  // namespace qv::platform
