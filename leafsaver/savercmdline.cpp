/*
 * Sorts the program's arguments into a mode number, a host window and the window that was in
 * front, and leaves them in globals for the rest of the program. A host switch in first place, or
 * no arguments with the host variable set, leads to the strict host parser, which refuses words it
 * does not know. Other command lines are matched by a one-letter key, where an unknown key means
 * the normal run. The parse can be repeated: main calls it before a window backend exists and
 * again afterwards.
 */
#include "leafsaver/savercmdline.h"

#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

int32_t SaverMode = 0;
HWND ParentWindow = 0;
HWND PreviousForeground = 0;
std::string SaverArgumentError;
std::function<HWND()> GetForegroundWindowHook;

namespace {

HWND CurrentForeground()
{
    if (GetForegroundWindowHook)
        return GetForegroundWindowHook();
    // Main's first parse runs before a backend is installed, so it gets 0 here; the second gets
    // the real window.
    return HasWindowBackend() ? GetForegroundWindow() : 0;
}

// The key: upper case of a–z, first character removed.
std::string KeyOf(const std::string& argument)
{
    // substr(1) throws on an empty string, hence the test. The dropped character can be anything:
    // "/s" and "-s" both give "S".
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
    // Going through uint32_t stops sign extension on a 64-bit HWND: "-1" becomes 0xFFFFFFFF, not a
    // value with all 64 bits set.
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

bool IsHostSwitch(const std::string& argument)
{
    return argument == "--root" || argument == "-root" || argument == "--window-id" || argument == "-window-id";
}

void HostError(const std::string& text)
{
    SaverMode = smArgumentError;
    SaverArgumentError = text;
}

// The host's switches, once the first argument is one of them.
void ParseHostSwitches(const std::vector<std::string>& arguments, const char* hostVariable)
{
    std::optional<HWND> window;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only skipped: it does not cancel a window id given before or after it.
        if (argument == "--root" || argument == "-root")
            continue;
        if (argument == "--window-id" || argument == "-window-id") {
            if (i + 1 == arguments.size())
                return HostError(argument + " needs a window id");
            HWND id = 0;
            if (!TryParseWindowId(arguments[++i], id))
                return HostError(argument + ": \"" + arguments[i] + "\" is not a window id");
            // When the switch is repeated, the last id wins.
            window = id;
            continue;
        }
        return HostError("unknown argument \"" + argument + "\"");
    }
    // The variable is not even parsed when an explicit id was given, so a bad value matters only
    // without one. Set but empty counts as bad.
    if (!window && hostVariable) {
        HWND id = 0;
        if (!TryParseWindowId(hostVariable, id))
            return HostError(std::string("XSCREENSAVER_WINDOW: \"") + hostVariable + "\" is not a window id");
        window = id;
    }
    SaverMode = smHostWindow;
    ParentWindow = window.value_or(0);
}

} // namespace

bool TryParseWindowId(std::string_view text, HWND& window)
{
    // "0x" with nothing after it is too short to be hexadecimal and then fails as decimal at the
    // "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex)
        text.remove_prefix(2);
    // The length cap, leading zeros included, keeps the sum far below 64 bits (at most
    // 9999999999), so one range test after the loop is enough.
    if (text.empty() || text.size() > (hex ? 8u : 10u))
        return false;
    uint64_t value = 0;
    for (char c : text) {
        const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    window = HWND(value);
    return true;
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
    // Minus allows one more than plus: "-2147483648" fits, "2147483648" does not.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Tested at each digit, so magnitude cannot overflow 64 bits however long the text is.
        if (magnitude > limit)
            return false;
    }
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negated as unsigned because the lowest value has no positive signed counterpart: 0x80000000
    // maps to itself, and "-$1" gives −1.
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

void ParseSaverCommandLine(const std::vector<std::string>& arguments, const char* hostVariable)
{
    PreviousForeground = 0;
    SaverArgumentError.clear();
    // With another first argument, such as "/s", the host variable is ignored.
    if ((arguments.empty() && hostVariable) || (!arguments.empty() && IsHostSwitch(arguments[0]))) {
        ParseHostSwitches(arguments, hostVariable);
        return;
    }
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
        // Also reached by "A" or "P" without a window argument.
        SaverMode = smRun;
        PreviousForeground = CurrentForeground();
    }
}

void ParseSaverCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    ParseSaverCommandLine(arguments, std::getenv("XSCREENSAVER_WINDOW"));
}
