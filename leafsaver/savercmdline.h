// savercmdline: the leafsaver's command line, read once at start-up into the saver mode, the
// host window and the window that had the foreground.
//
// The key is the first argument upper-cased (a–z only) with its first character dropped,
// compared with "C", "A", "P" and "Q"; the second argument, where a mode needs one, is a window
// handle converted as a 32-bit integer (decimal or "$" hexadecimal, optional sign; anything else
// gives 0). Nothing here shows a message.
//
// Beside them, the switches of a screensaver host (XScreenSaver): "--root" / "-root",
// "--window-id ID" / "-window-id ID" (decimal or "0x" hexadecimal) and the environment
// variable XSCREENSAVER_WINDOW, which give the mode smHostWindow with ParentWindow the host's
// window (0: the whole screen). An explicit window id comes first, then the variable (read with
// "--root" or with no arguments at all), then the whole screen. A value that names no window
// gives smArgumentError and SaverArgumentError says why, in one line.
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
constexpr int32_t smHostWindow = 16;
constexpr int32_t smArgumentError = 17;

// Written by ParseSaverCommandLine only.
extern int32_t SaverMode;
extern HWND ParentWindow;
extern HWND PreviousForeground;
extern std::string SaverArgumentError;

// Where the foreground window comes from. Unset, it is the window system's GetForegroundWindow
// (0 while no window backend is installed).
extern std::function<HWND()> GetForegroundWindowHook;

// Reads the arguments after the program name; hostVariable is the value of
// XSCREENSAVER_WINDOW (null when unset). The argc/argv form reads the environment itself.
void ParseSaverCommandLine(const std::vector<std::string>& arguments, const char* hostVariable = nullptr);
void ParseSaverCommandLine(int argc, const char* const* argv);

// An X window id as a screensaver host writes it: decimal or "0x" hexadecimal digits, at most
// 32 bits, nothing else; 0 is no window.
bool TryParseWindowId(std::string_view text, HWND& window);

// A 32-bit signed integer: leading blanks, an optional "+" or "-", then decimal digits or "$"
// and hexadecimal digits, and nothing after them. Decimal values must lie in the 32-bit signed
// range; hexadecimal ones may use all 32 bits (read as two's complement, so "$FFFFFFFF" is −1).
bool TryStrToInt(std::string_view text, int32_t& value);
