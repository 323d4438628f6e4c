#include "platform/Registry.h"

#include <gtest/gtest.h>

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
