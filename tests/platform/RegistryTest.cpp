#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"

namespace qv::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(Registry, DefaultValueAndNamedValues) {
    TempDir dir;
    Registry reg(dir.file("sub/registry.ini"));
    const char* key = "HKEY_CLASSES_ROOT\\CLSID\\{1234}\\LocalServer32";
    EXPECT_EQ(reg.read(key), std::nullopt);
    ASSERT_TRUE(reg.write(key, "", "/opt/bw/bw /Automation"));
    ASSERT_TRUE(reg.write(key, "Other", "x"));
    EXPECT_EQ(reg.read(key), std::optional<std::string>("/opt/bw/bw /Automation"));
    EXPECT_EQ(reg.read("hkey_classes_root\\clsid\\{1234}\\localserver32", "OTHER"),
              std::optional<std::string>("x"));
    ASSERT_TRUE(reg.remove(key, "Other"));
    EXPECT_EQ(reg.read(key, "Other"), std::nullopt);
}

// The registry file is replaced whole or not at all: where no new file can be made beside it
// (a folder its writer may not add files to), the write fails and the file stays as it was,
// rather than being rewritten in place, where a crash or a full disk would leave half of it.
TEST(Registry, AFileThatCannotBeReplacedWholeIsNotWritten) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string folder = dir.file("closed");
    fs::create_directories(folder);
    const std::string path = folder + "/registry.ini";
    const std::string before = "[Key]\n@=old\n";
    test::writeFile(path, before);
    // Anyone may write the file, nobody but its owner (root) add files to the folder. Every
    // mode lets root through, so the writer gives root up first.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        if (::access(path.c_str(), R_OK | W_OK) != 0) {
            ::_exit(4);  // the file itself must be writable for the test to mean anything
        }
        ::_exit(Registry(path).write("Key", "", "new") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: written in place; 3, 4: the test could not be set up";
    EXPECT_EQ(test::readFile(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

TEST(Registry, LocationsFollowTheEnvironment) {
    ScopedEnv reg("QUORVANE_REGISTRY", "/x/reg.ini");
    ScopedEnv win("QUORVANE_WINDIR", std::nullopt);
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Registry::defaultPath(), "/x/reg.ini");
    EXPECT_EQ(windowsDirectory(), "/cfg/quorvane");
    {
        ScopedEnv unset("QUORVANE_REGISTRY", std::nullopt);
        EXPECT_EQ(Registry::defaultPath(), "/cfg/quorvane/registry.ini");
        ScopedEnv home("HOME", "/home/u");
        ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(Registry::defaultPath(), "/home/u/.config/quorvane/registry.ini");
    }
    ScopedEnv win2("QUORVANE_WINDIR", "/win");
    EXPECT_EQ(windowsDirectory(), "/win");
}

}  // namespace
}  // namespace qv::platform
