// Sets up a leafsaver run with the screensaver password in force: the Windows directory (and
// with it the registry file) is the test's own, the provider modules are the built ones, the
// failure delay is off, and "ScreenSaveUsePassword" is 1.
#pragma once

#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline void TurnOnSaverPassword(const std::filesystem::path& windowsDirectory)
{
    setenv("LEAFSAVER_WINDIR", windowsDirectory.c_str(), 1);
    setenv("LEAFSAVER_SYSDIR", (std::string(LEAF_BINARY_DIR) + "/lib/leafsaver").c_str(), 1);
    setenv("LEAFSAVER_PASSWORD_DELAY_MS", "0", 1);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", true));
    registry.WriteInteger("ScreenSaveUsePassword", 1);
    registry.CloseKey();
}
