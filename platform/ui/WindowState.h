// The window system's own records, shared by the units of the core (not for callers): window
// records, classes, the posted queue, timers, focus and input state.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TWindowRecord {
    HWND Handle = 0;
    std::string ClassName;
    WNDPROC Proc;
    UINT ClassStyle = 0;
    std::optional<COLORREF> Background;
    HCURSOR Cursor = IDC_ARROW;
    std::string Text;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = 0; // children only
    HWND Owner = 0; // top-level windows only
    HWND ForeignParent = 0; // top-level windows living in another program's window
    TRect Rect; // child: client rectangle in the parent's client coordinates; top-level: frame on screen
    std::vector<HWND> Children; // bottom to top
    LONG_PTR UserData = 0;
    // The object behind the window and its kind (WindowObject.h).
    const void* ObjectKind = nullptr;
    void* Object = nullptr;
    TRect Update; // needs painting, client coordinates
    bool EraseNeeded = false;
    bool Destroying = false;
    std::unique_ptr<TBitmap> Backing; // top-level only, client size

    bool IsChild() const { return (Style & WS_CHILD) != 0 && Parent != 0; }
    bool Visible() const { return (Style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (Style & WS_DISABLED) == 0; }
};

struct TTimerRecord {
    HWND Window = 0;
    UINT_PTR Id = 0;
    UINT Period = 0;
    uint32_t Due = 0;
    uint64_t Order = 0;
    TIMERPROC Callback;
};

// A popup menu's items (platform/ui/Menus.h).
struct TMenuItemRecord {
    UINT Flags = 0;
    UINT_PTR Id = 0;
    std::string Text;
};
struct TMenuRecord {
    std::vector<TMenuItemRecord> Items;
    int Default = -1; // item index
};

// A handed-out DC: its canvas and, for the screen, the captured picture it draws on.
struct TDeviceContext {
    std::unique_ptr<TCanvas> Canvas;
    std::unique_ptr<TBitmap> Picture;
};

struct TWindowSystemState {
    std::unique_ptr<TWindowBackend> Backend;
    std::map<std::string, WNDCLASS> Classes; // key: lower-case name
    std::map<HWND, std::unique_ptr<TWindowRecord>> Windows;
    std::vector<HWND> TopLevels; // z-order, bottom to top
    HWND NextHandle = 0x10000;
    std::deque<MSG> Posted;
    bool QuitPending = false;
    int QuitCode = 0;
    std::vector<TTimerRecord> Timers;
    uint64_t NextTimerOrder = 1;
    UINT_PTR NextThreadTimerId = 1;
    std::map<std::string, UINT> Registered; // key: lower-case name
    UINT NextRegistered = 0xC000;
    HWND Focus = 0;
    HWND Active = 0;
    HWND Capture = 0;
    // An open popup menu's window: it takes every key and mouse message, before capture and
    // focus.
    HWND InputGrab = 0;
    int CursorCount = 0;
    HCURSOR Cursor = IDC_ARROW;
    std::array<bool, 256> Keys {}; // as of the message being handled (GetKeyState)
    std::array<bool, 256> AsyncKeys {}; // as of the last input
    DWORD LastMessageTime = 0;
    std::vector<TDeviceContext> DCs;
    // Double-click detection
    DWORD LastDownTime = 0;
    TPoint LastDownPos;
    UINT LastDownMessage = 0;
    HWND LastDownWindow = 0;
    std::map<HMENU, TMenuRecord> Menus;
    HMENU NextMenu = 0x40000000;
};

constexpr HWND DesktopHandle = 1;

TWindowSystemState& WS();
TWindowRecord* FindRecord(HWND window);
std::string LowerName(const std::string& name);
// The record's client origin within its top-level's backing bitmap, and the top-level.
TPoint OriginInTopLevel(const TWindowRecord& rec, TWindowRecord** topLevel);
// The part of the top-level's backing bitmap the window's client area may draw in.
TRect VisibleBoundsInTopLevel(const TWindowRecord& rec);
// Screen position of the client origin.
TPoint ClientOriginOnScreen(const TWindowRecord& rec);
TFrameInsets InsetsOf(const TWindowRecord& rec);
void InvalidateTree(TWindowRecord& rec, const TRect& rect, bool erase);
// Dispatches everything pending without waiting (used by backends that advance time).
void RemoveTimersOf(HWND window);
bool NextPaintMessage(MSG& msg, HWND filter);
bool NextTimerMessage(MSG& msg, HWND filter, bool remove);
std::optional<uint32_t> EarliestTimerDue();
void ForgetWindowInInput(HWND window);
void ResetWindowSystemState();
// Dismisses the open popup menu if it shows this (destroyed) menu.
void EndMenuIfOpen(HMENU menu);
