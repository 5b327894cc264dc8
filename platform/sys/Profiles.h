// The window system's private-profile functions over ini files. A file name without a '/' is
// a file in the windows directory (SystemDirectories.h); any other name is used as given.
// A missing file reads like an empty one, and so, for reading, does one that cannot be read
// (SettingsFile.h: a folder, a FIFO, a file too large); writing creates it (and its folder) but
// never replaces a file it could not read. Writing one key rewrites only that line, through a
// temporary file renamed over the old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

std::string ProfilePath(std::string_view fileName);

// The value of key in section, else defaultValue with its trailing blanks removed.
std::string GetPrivateProfileString(
    std::string_view section, std::string_view key, std::string_view defaultValue, std::string_view fileName);

// The leading decimal number of the value (blanks and a sign allowed), 0 when the value does
// not start with one, defaultValue when the key is missing or empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName);

// Sets key to value. No key: the whole section is removed; no value: the key is removed.
// False when the file cannot be read or written, or the names or value cannot be stored.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, std::string_view fileName);
// The same, with the system's reason for a failure in cause (left empty when the names or the
// value cannot be stored).
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, std::string_view fileName, std::error_code& cause);
