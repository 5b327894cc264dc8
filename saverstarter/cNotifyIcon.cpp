// TNotifyIcon on Shell_NotifyIconA and a hidden utility window.
#include "saverstarter/cNotifyIcon.h"

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <cstring>

namespace {

// UpdateIcon copies up to this many bytes into szTip and adds a terminating zero, so the field
// must hold at least 64.
constexpr size_t MaxTip = 63;
const char* const UtilWindowClass = "TPUtilWindow";

// The window class is registered when missing and shared by further icons. Its own procedure is
// plain DefWindowProc; the constructor sets a procedure for the single window.
HWND AllocateWindow()
{
    WNDCLASS wc;
    if (!GetClassInfo(UtilWindowClass, wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = UtilWindowClass;
        RegisterClass(wc);
    }
    HWND window = CreateWindowEx(WS_EX_TOOLWINDOW, UtilWindowClass, "", WS_POPUP, 0, 0, 0, 0, 0);
    if (!window)
        throw EOutOfResources("Error creating window");
    return window;
}

} // namespace

TNotifyIcon::TNotifyIcon(TComponent* owner)
    : TComponent(owner)
    , FIcon(std::make_unique<TIcon>())
{
    SetClassName("TNotifyIcon");
    FCallbackMessage = RegisterWindowMessage("TNotifyIcon");
    FWindowHandle = AllocateWindow();
    // The procedure holds a bare this, so the window must not outlive the component; the
    // destructor destroys it.
    SetWindowProc(FWindowHandle, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return WndProc(window, message, wParam, lParam);
    });
}

TNotifyIcon::~TNotifyIcon()
{
    // The entry goes before the window, because the delete request names the window by its handle.
    // Without a window backend both steps are skipped.
    if (HasWindowBackend()) {
        if (FAdded)
            RemoveIcon();
        if (IsWindow(FWindowHandle))
            DestroyWindow(FWindowHandle);
    }
    DestroyIcon(FIconHandle);
}

void TNotifyIcon::TakeIcon(const TIcon& icon)
{
    *FIcon = icon;
    // The old handle is destroyed only after the new one is stored, so FIconHandle still names a
    // live icon if creating the new one throws.
    HICON old = FIconHandle;
    FIconHandle = CreateIconHandle(*FIcon);
    DestroyIcon(old);
}

void TNotifyIcon::SetIcon(const TIcon& icon)
{
    TakeIcon(icon);
    UpdateIcon();
}

void TNotifyIcon::ReadIcon(const TIcon& icon)
{
    TakeIcon(icon);
}

void TNotifyIcon::SetTip(const std::string& tip)
{
    FTip = tip.substr(0, MaxTip);
    UpdateIcon();
}

void TNotifyIcon::UpdateIcon()
{
    NOTIFYICONDATAA data;
    data.cbSize = sizeof(data);
    // Our window handles are counted up from a small number and fit the record's 32 bits.
    data.hWnd = DWORD(FWindowHandle);
    // The shell knows the entry by window and uID, so RemoveIcon has to name the same pair.
    data.uID = 0;
    data.uFlags = NIF_MESSAGE;
    if (FIconHandle)
        data.uFlags |= NIF_ICON;
    if (!FTip.empty())
        data.uFlags |= NIF_TIP;
    data.uCallbackMessage = FCallbackMessage;
    data.hIcon = FIconHandle;
    std::memcpy(data.szTip, FTip.data(), FTip.size());
    data.szTip[FTip.size()] = '\0';
    Shell_NotifyIconA(FAdded ? NIM_MODIFY : NIM_ADD, &data);
    FAdded = true;
}

void TNotifyIcon::RemoveIcon()
{
    NOTIFYICONDATAA data;
    data.cbSize = sizeof(data);
    data.hWnd = DWORD(FWindowHandle);
    data.uID = 0;
    Shell_NotifyIconA(NIM_DELETE, &data);
    FAdded = false;
}

// Null means a mouse message without an event. A non-null result may still point at an unset
// handler, so Dispatch tests both.
const TIconEvent* TNotifyIcon::MouseEvent(LPARAM mouseMessage) const
{
    switch (mouseMessage) {
    case WM_MOUSEMOVE:
        return &OnMouseMove;
    case WM_LBUTTONDOWN:
        return &OnLMouseDown;
    case WM_LBUTTONUP:
        return &OnLMouseUp;
    case WM_LBUTTONDBLCLK:
        return &OnLMouseDblClk;
    case WM_RBUTTONDOWN:
        return &OnRMouseDown;
    case WM_RBUTTONUP:
        return &OnRMouseUp;
    case WM_RBUTTONDBLCLK:
        return &OnRMouseDblClk;
    default:
        return nullptr;
    }
}

void TNotifyIcon::Dispatch(TMessage& m)
{
    // The shell puts the mouse message in lParam. A menu command, measuring or drawing request
    // without a handler falls through to DefWindowProc.
    if (m.Msg == FCallbackMessage) {
        const TIconEvent* event = MouseEvent(m.LParam);
        if (event && *event)
            (*event)(this);
    } else if (m.Msg == WM_COMMAND && HIWORD(m.WParam) == 0 && OnMenuClick)
        OnMenuClick(this, LOWORD(m.WParam), int32_t(m.Result));
    else if (m.Msg == WM_MEASUREITEM && OnMeasureItem) {
        OnMeasureItem(this, *reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam));
        m.Result = 1;
    } else if (m.Msg == WM_DRAWITEM && OnDrawItem) {
        OnDrawItem(this, *reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam));
        m.Result = 1;
    } else
        m.Result = DefWindowProc(FWindowHandle, m.Msg, m.WParam, m.LParam);
}

LRESULT TNotifyIcon::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    TMessage m { message, wParam, lParam, 0 };
    // Dispatch writes its answer into m through the reference. When a handler throws, Result keeps
    // the 0 it started with.
    CallEventHandler([this, &m] { Dispatch(m); });
    return m.Result;
}
