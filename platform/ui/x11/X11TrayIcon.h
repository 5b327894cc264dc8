// TX11TrayIcon: one entry of the freedesktop system tray. An entry lives from its add to its
// delete whether a tray host runs or not; Dock asks the host that owns
// _NET_SYSTEM_TRAY_S<screen> to embed a small window of ours (XEmbed), made anew for each host
// in the visual the host asks for (_NET_SYSTEM_TRAY_VISUAL, an ARGB visual where it offers
// one). When the host goes, the window is hidden (or has gone with it) and the entry waits for
// the next host. The window shows the icon's image that best fits the size the host gives,
// centred, with the tray's own background around it; it carries the tip as its window name and
// shows it as a tooltip when the pointer rests on it (X11Tooltip.h), and turns the pointer on it
// into the mouse messages a notification area reports (a second press of a button within the
// double-click time is a double click).
#pragma once

#include "platform/gdi/Icon.h"
#include "platform/ui/Types.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TX11Display;
class TX11Tooltip;

class TX11TrayIcon {
public:
    explicit TX11TrayIcon(TX11Display& display);
    ~TX11TrayIcon();
    TX11TrayIcon(const TX11TrayIcon&) = delete;
    TX11TrayIcon& operator=(const TX11TrayIcon&) = delete;

    // The icon window, 0 while no host has been asked to embed it.
    Window Id() const { return FWindow; }
    // Asks the tray host to embed the icon, unless this host already was; false when no host
    // owns the tray selection.
    bool Dock();

    void SetIcon(const TIcon* icon); // null: no picture
    void SetTip(const std::string& tip);

    // Handles an event of the icon window (or its tooltip): draws on Expose and resizing,
    // notices the host letting go, and returns the mouse message a pointer event stands for
    // (0 for none). `now` is the tick count in milliseconds.
    bool Owns(Window window) const;
    UINT HandleEvent(const XEvent& event, uint32_t now);
    // When the tooltip is due to show; ShowDueTip shows it once that time has come.
    std::optional<uint32_t> TipDue() const { return FTipDue; }
    void ShowDueTip(uint32_t now);
    // The tooltip window while it shows, else 0.
    Window TipWindow() const;

private:
    void MakeWindow(Window host);
    void DestroyWindow();
    void Paint();
    UINT ButtonMessage(const XButtonEvent& event, bool down);

    TX11Display& FDisplay;
    Window FWindow = 0;
    Window FHost = 0;
    Colormap FColormap = 0;
    bool FArgb = false;
    int FWidth = 0;
    int FHeight = 0;
    TIcon FIcon;
    std::string FTip;
    std::unique_ptr<TX11Tooltip> FTooltip;
    std::optional<uint32_t> FTipDue;
    int FPointerX = 0;
    int FPointerY = 0;
    unsigned FLastButton = 0;
    Time FLastPress = 0;
    bool FLastWasDouble = false;
};
