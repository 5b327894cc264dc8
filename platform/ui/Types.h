// The window system's plain types: handles, message parameters and the message record.
// HWND is an integer wide enough for a foreign native window id (an X window id), so a window
// given on a command line fits; 0 is "no window".
#pragma once

#include "platform/gdi/Types.h"

#include <cstdint>
#include <functional>

using HWND = uintptr_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using BOOL = int;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ATOM = uint16_t;
using HCURSOR = intptr_t; // a cursor identifier (IDC_*), 0 = the none cursor
using HMENU = uintptr_t; // a popup menu (platform/ui/Menus.h), 0 = none

class TCanvas;
using HDC = TCanvas*;

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// One queued or sent message. Char carries the character a key-down produces, so that
// TranslateMessage can post WM_CHAR without asking the keyboard layout again.
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    uint32_t Char = 0;
};

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

constexpr WORD LOWORD(uintptr_t v)
{
    return WORD(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v)
{
    return WORD((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return LPARAM(uint32_t((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM l)
{
    return int16_t(l & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM l)
{
    return int16_t((l >> 16) & 0xFFFF);
}

// An icon as the shell takes it: a handle to a copy of a picture (platform/ui/WindowSystem.h,
// CreateIconHandle), 0 for none. 32 bits wide, as in the shell's request record.
using HICON = uint32_t;

// The shell's tray request record in its 88-byte form. Handles travel in it as 32-bit values:
// our window handles and X window ids fit.
struct NOTIFYICONDATAA {
    DWORD cbSize = 0;
    DWORD hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = 0;
    char szTip[64] = {};
};
static_assert(sizeof(NOTIFYICONDATAA) == 88, "the shell's 88-byte record");

// What WM_MEASUREITEM asks of an owner-drawn item's owner (lParam points to it).
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    uintptr_t itemData = 0;
};

// What WM_DRAWITEM asks an owner-drawn item's owner to draw (lParam points to it).
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = 0;
    HDC hDC = nullptr;
    TRect rcItem;
    uintptr_t itemData = 0;
};
