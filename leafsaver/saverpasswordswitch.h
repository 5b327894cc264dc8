// saverpasswordswitch: "leafsaver --password on|off|status", the screensaver password flag from
// the command line. "on" and "off" write "ScreenSaveUsePassword" under "Control Panel\desktop"
// as a 32-bit integer (1 or 0) into the registry file of the windows directory, through the
// registry writer, which replaces the file in one step and keeps every other key and value;
// the key is created when it is missing. "status" prints "on" or "off" by the rule the
// screensaver itself applies (SaverPasswordInForce). Needs no display.
#pragma once

#include <cstdio>
#include <string>

inline constexpr const char* PasswordSwitch = "--password";
inline constexpr const char* PasswordFlagKey = "Control Panel\\desktop";
inline constexpr const char* PasswordFlagValue = "ScreenSaveUsePassword";

// The exit code: 0 when done, 1 when the file could not be written or the word is unknown
// (one line on err, beginning with "leafsaver: "). The state goes to out.
int RunPasswordSwitch(const std::string& word, std::FILE* out = stdout, std::FILE* err = stderr);
