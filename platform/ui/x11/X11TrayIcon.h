// TX11TrayIcon: one entry of the freedesktop system tray. A small window of ours asks the
// tray host that owns _NET_SYSTEM_TRAY_S<screen> to embed it (XEmbed), shows the icon centred
// on a grey face, carries the tip as its window name, and turns the pointer on it into the
// mouse messages a notification area reports (a second press of a button within the
// double-click time is a double click).
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"
#include "platform/ui/Types.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>

class TX11Display;
class TX11ImagePusher;

class TX11TrayIcon {
public:
    explicit TX11TrayIcon(TX11Display& display);
    ~TX11TrayIcon();
    TX11TrayIcon(const TX11TrayIcon&) = delete;
    TX11TrayIcon& operator=(const TX11TrayIcon&) = delete;

    Window Id() const { return FWindow; }
    // Asks the tray host to embed the window; false when no host owns the tray selection.
    bool Dock();

    void SetIcon(const TIcon* icon); // null: no picture
    void SetTip(const std::string& tip);

    // Handles an event of the icon window: draws on Expose and resizing, and returns the
    // mouse message a pointer event stands for (0 for none).
    UINT HandleEvent(const XEvent& event);

private:
    void Paint();
    UINT ButtonMessage(const XButtonEvent& event, bool down);

    TX11Display& FDisplay;
    Window FWindow = 0;
    std::unique_ptr<TX11ImagePusher> FPusher;
    TIcon FIcon;
    TBitmap FFace;
    unsigned FLastButton = 0;
    Time FLastPress = 0;
    bool FLastWasDouble = false;
};
