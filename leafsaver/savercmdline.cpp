#include "leafsaver/savercmdline.h"

#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <cstdint>

int32_t SaverMode = 0;
HWND ParentWindow = 0;
HWND PreviousForeground = 0;
std::function<HWND()> GetForegroundWindowHook;

namespace {

HWND CurrentForeground()
{
    if (GetForegroundWindowHook)
        return GetForegroundWindowHook();
    return HasWindowBackend() ? GetForegroundWindow() : 0;
}

// The key: upper case of a–z, first character removed.
std::string KeyOf(const std::string& argument)
{
    std::string key = argument.empty() ? std::string() : argument.substr(1);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// A handle is 32 bits wide; the converted value keeps its bit pattern.
HWND HandleOf(const std::string& argument)
{
    int32_t value = 0;
    if (!TryStrToInt(argument, value))
        return 0;
    return static_cast<HWND>(static_cast<uint32_t>(value));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

bool TryStrToInt(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    if (i == text.size())
        return false;
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        if (magnitude > limit)
            return false;
    }
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

void ParseSaverCommandLine(const std::vector<std::string>& arguments)
{
    PreviousForeground = 0;
    if (arguments.empty()) {
        SaverMode = smNoArgs;
        return;
    }
    const std::string key = KeyOf(arguments[0]);
    if (key == "C") {
        SaverMode = smConfigure;
        PreviousForeground = CurrentForeground();
    } else if (key == "A" && arguments.size() >= 2) {
        SaverMode = smChangePassword;
        ParentWindow = HandleOf(arguments[1]);
    } else if (key == "P" && arguments.size() >= 2) {
        SaverMode = smPreview;
        ParentWindow = HandleOf(arguments[1]);
    } else if (key == "Q") {
        SaverMode = smTestWindow;
        ParentWindow = 0;
    } else {
        SaverMode = smRun;
        PreviousForeground = CurrentForeground();
    }
}

void ParseSaverCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    ParseSaverCommandLine(arguments);
}
