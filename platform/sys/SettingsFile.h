// Reading a settings file (win.ini, system.ini, registry.reg) without ever waiting on it and
// without ever taking in more than a settings file can sensibly hold. The file is opened
// without blocking, so a FIFO or a device in its place cannot hold the program in open();
// anything that is not a regular file, and any file larger than SettingsFileLimit, "cannot be
// read", with the cause given as an error code whose message a person can read. A missing file
// reads as an empty one. A UTF-8 byte-order mark is not part of the text: the readers skip it
// (SkipByteOrderMark) and the writers put it back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

// The largest settings file that is read: 1 MiB.
inline constexpr size_t SettingsFileLimit = size_t(1) << 20;

// The UTF-8 byte-order mark.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads the whole file into text. An empty error code when it was read or does not exist (text
// is then empty); otherwise the cause (std::errc values, or SettingsFileError below) and text
// empty. limit: the largest size accepted.
std::error_code ReadSettingsFile(const std::string& path, std::string& text, size_t limit = SettingsFileLimit);

// The causes of ReadSettingsFile that are no system error.
enum class SettingsFileError { NotARegularFile = 1, TooLarge };
const std::error_category& SettingsFileCategory();
std::error_code make_error_code(SettingsFileError error);

// Removes a leading byte-order mark from text; true when there was one.
bool SkipByteOrderMark(std::string_view& text);

template <> struct std::is_error_code_enum<SettingsFileError> : std::true_type {
};
