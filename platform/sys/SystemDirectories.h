// Where the system keeps its files on Linux. The windows directory holds "win.ini",
// "system.ini" and the registry file: $LEAFSAVER_WINDIR, else $XDG_CONFIG_HOME/leafsaver, else
// ~/.config/leafsaver. The system directory holds the password provider modules:
// $LEAFSAVER_SYSDIR, else <prefix>/lib/leafsaver for programs installed in <prefix>/bin.
// Paths come without a trailing separator, except the root "/" itself.
#pragma once

#include <cstdint>
#include <string>

std::string WindowsDirectory();
std::string SystemDirectoryPath();

// The window system's buffer forms: copy the path and a terminating zero into buffer and
// return its length; when size is too small, copy nothing and return the size needed
// including the terminating zero.
uint32_t GetWindowsDirectory(char* buffer, uint32_t size);
uint32_t GetSystemDirectory(char* buffer, uint32_t size);
