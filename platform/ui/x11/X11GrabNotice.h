// TX11GrabNotice: a strip across the top of the window that covers the screen, saying in one
// line of text that the screen is not locked, shown while another program holds the keyboard
// or the pointer and our grabs are still being retried. It is a child X window of the covering
// window, so the pixels that window's owner pushes never paint over it, and input over it
// reaches the covering window as if the strip were not there. The text is drawn with the
// window layer's canvas into a bitmap of the strip's size.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>

class TX11Display;
class TX11ImagePusher;

class TX11GrabNotice {
public:
    static constexpr int Height = 28;

    // Maps the strip at the top of parent, width pixels wide, showing text.
    TX11GrabNotice(TX11Display& display, Window parent, int width, const std::string& text);
    ~TX11GrabNotice();
    TX11GrabNotice(const TX11GrabNotice&) = delete;
    TX11GrabNotice& operator=(const TX11GrabNotice&) = delete;

    Window Id() const { return FWindow; }
    Window Parent() const { return FParent; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);
    // Puts the whole strip on the screen again (after an Expose).
    void Show();

private:
    void Draw();

    TX11Display& FDisplay;
    Window FParent;
    Window FWindow = 0;
    std::string FText;
    TBitmap FPixels;
    std::unique_ptr<TX11ImagePusher> FPusher;
};
