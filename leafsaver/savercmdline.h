// savercmdline: the leafsaver's command line, read once at start-up into the saver mode, the
// host window and the window that had the foreground.
//
// The key is the first argument upper-cased (a–z only) with its first character dropped,
// compared with "C", "A", "P" and "Q"; the second argument, where a mode needs one, is a window
// handle converted as a 32-bit integer (decimal or "$" hexadecimal, optional sign; anything else
// gives 0). Nothing here shows a message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using HWND = uintptr_t; // as the window layer defines it

constexpr int32_t smNoArgs = 1;
constexpr int32_t smConfigure = 2;
constexpr int32_t smRun = 3;
constexpr int32_t smPreview = 4;
constexpr int32_t smTestWindow = 5;
constexpr int32_t smChangePassword = 6;

// Written by ParseSaverCommandLine only.
extern int32_t SaverMode;
extern HWND ParentWindow;
extern HWND PreviousForeground;

// Where the foreground window comes from. Unset, it is the window system's GetForegroundWindow
// (0 while no window backend is installed).
extern std::function<HWND()> GetForegroundWindowHook;

// Reads the arguments after the program name.
void ParseSaverCommandLine(const std::vector<std::string>& arguments);
void ParseSaverCommandLine(int argc, const char* const* argv);

// A 32-bit signed integer: leading blanks, an optional "+" or "-", then decimal digits or "$"
// and hexadecimal digits, and nothing after them. Decimal values must lie in the 32-bit signed
// range; hexadecimal ones may use all 32 bits (read as two's complement, so "$FFFFFFFF" is −1).
bool TryStrToInt(std::string_view text, int32_t& value);
