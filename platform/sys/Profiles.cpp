/*
 * Reads and writes single ini values by parsing the whole file into a TIniText on each call, so
 * nothing is cached between calls. Both getters fall back to the caller's default when the file or
 * the key gives nothing. The writer edits the parsed text in memory and hands the result to
 * ReplaceFileText.
 */
#include "platform/sys/Profiles.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniText.h"
#include "platform/sys/SystemDirectories.h"

#include <climits>

std::string ProfilePath(std::string_view fileName)
{
    if (fileName.find('/') != std::string_view::npos)
        return std::string(fileName);
    return WindowsDirectory() + "/" + std::string(fileName);
}

std::string GetPrivateProfileString(
    std::string_view section, std::string_view key, std::string_view defaultValue, std::string_view fileName)
{
    std::string text;
    if (ReadFileText(ProfilePath(fileName), text)) {
        if (auto value = TIniText(text).Read(section, key))
            return *value;
    }
    while (!defaultValue.empty() && (defaultValue.back() == ' ' || defaultValue.back() == '\t'))
        defaultValue.remove_suffix(1);
    return std::string(defaultValue);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName)
{
    std::string text;
    if (!ReadFileText(ProfilePath(fileName), text))
        return defaultValue;
    const auto value = TIniText(text).Read(section, key);
    if (!value || value->empty())
        return defaultValue;
    // Read strips enclosing quotes, so blanks that stood inside them can still be here. "42abc"
    // gives 42, while "abc" or a lone sign gives 0 and not the default.
    std::string_view digits = TrimBlanks(*value);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    long long number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        // Clamping after each digit keeps the next product well inside long long: "99999999999"
        // passes INT_MAX at the tenth digit, is cut back, and is cut back again at the eleventh.
        number = number * 10 + (c - '0');
        if (number > INT_MAX)
            number = INT_MAX; // the window system clamps; keep reading the digits
    }
    return static_cast<int>(negative ? -number : number);
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, std::string_view fileName)
{
    std::error_code cause;
    return WritePrivateProfileString(section, key, value, fileName, cause);
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, std::string_view fileName, std::error_code& cause)
{
    cause.clear();
    const std::string path = ProfilePath(fileName);
    std::string text;
    if (!ReadFileText(path, text, cause))
        return false;
    TIniText ini(text);
    if (!key)
        ini.DeleteSection(section);
    else if (!value)
        ini.DeleteKey(section, *key);
    else if (!ini.Write(section, *key, *value))
        return false;
    const std::string written = ini.Text();
    // Deleting a key that is not there leaves the text equal, so the call succeeds without
    // replacing the file or creating a missing one.
    if (written == text)
        return true;
    return ReplaceFileText(path, written, cause);
}
