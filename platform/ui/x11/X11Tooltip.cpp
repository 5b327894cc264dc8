/*
 * Shows text in an override-redirect window drawn from a prepared bitmap. SetText has Render lay
 * the text out in FPicture, ShowAt fits the window to that picture and maps it, and Paint copies
 * the picture to the window, so an exposure needs no new layout.
 */
#include "platform/ui/x11/X11Tooltip.h"

#include "platform/gdi/Canvas.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// COLORREF keeps red in the low byte: red 0xFF, green 0xFF, blue 0xE1.
constexpr COLORREF TipBackground = 0x00E1FFFF;
constexpr int PaddingX = 3;
constexpr int PaddingY = 2;
// Below the pointer's hot spot, clear of the arrow.
constexpr int BelowPointer = 20;

} // namespace

TX11Tooltip::TX11Tooltip(TX11Display& display)
    : FDisplay(display)
{
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = ExposureMask;
    FWindow = XCreateWindow(display.Handle(), display.Root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
    XClassHint hint { const_cast<char*>("tooltip"), const_cast<char*>("tooltips_class32") };
    XSetClassHint(display.Handle(), FWindow, &hint);
    Atom type = display.Intern("_NET_WM_WINDOW_TYPE");
    Atom tooltip = display.Intern("_NET_WM_WINDOW_TYPE_TOOLTIP");
    XChangeProperty(
        display.Handle(), FWindow, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&tooltip), 1);
}

TX11Tooltip::~TX11Tooltip()
{
    XDestroyWindow(FDisplay.Handle(), FWindow);
    FDisplay.Flush();
}

void TX11Tooltip::SetText(const std::string& text)
{
    if (text == FText && !FPicture.Empty())
        return;
    FText = text;
    XStoreName(FDisplay.Handle(), FWindow, FText.c_str());
    Render();
    if (FShown)
        Paint();
}

void TX11Tooltip::Render()
{
    // The picture's size depends on the text, so a throwaway 1x1 bitmap supplies the canvas to
    // measure with.
    TBitmap measure(1, 1);
    TCanvas probe(&measure);
    // The last 2 is the frame, one pixel a side: text 50 wide gives 50 + 6 + 2 = 58. Empty text
    // takes the height of "X".
    const int w = probe.TextWidth(FText) + 2 * PaddingX + 2;
    const int h = probe.TextHeight(FText.empty() ? std::string("X") : FText) + 2 * PaddingY + 2;
    FPicture = TBitmap(w, h);
    TCanvas canvas(&FPicture);
    canvas.BrushColor = TipBackground;
    canvas.PenColor = clBlack;
    canvas.Rectangle({ 0, 0, w, h });
    canvas.TextOut(1 + PaddingX, 1 + PaddingY, FText);
}

void TX11Tooltip::ShowAt(int x, int y, int above)
{
    if (FPicture.Empty())
        Render();
    const int w = FPicture.Width(), h = FPicture.Height();
    const int screenW = FDisplay.ScreenWidth(), screenH = FDisplay.ScreenHeight();
    // The upper bound is held at 0, as std::clamp needs ordered bounds; a tip wider than the
    // screen starts at its left edge.
    int left = std::clamp(x, 0, std::max(0, screenW - w));
    int top = y + BelowPointer;
    // With a screen 1080 high, h 20, y 1070 and above 1056, top would be 1090 and end at 1110, so
    // it becomes 1056 - 20 - 2 = 1034.
    if (top + h > screenH)
        top = std::max(0, std::min(y, above) - h - 2);
    XMoveResizeWindow(FDisplay.Handle(), FWindow, left, top, unsigned(w), unsigned(h));
    XMapRaised(FDisplay.Handle(), FWindow);
    // Set before Paint, which draws nothing while this is false.
    FShown = true;
    Paint();
}

void TX11Tooltip::Hide()
{
    if (!FShown)
        return;
    XUnmapWindow(FDisplay.Handle(), FWindow);
    FShown = false;
    FDisplay.Flush();
}

void TX11Tooltip::Paint()
{
    if (!FShown || FPicture.Empty())
        return;
    Display* dpy = FDisplay.Handle();
    const int w = FPicture.Width(), h = FPicture.Height();
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[size_t(y) * w], FPicture.ScanLine(y), size_t(w) * 4);
    XImage* image = XCreateImage(dpy, FDisplay.ScreenVisual(), unsigned(FDisplay.Depth()), ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), unsigned(w), unsigned(h), 32, w * 4);
    XPutImage(dpy, FWindow, DefaultGC(dpy, FDisplay.Screen()), image, 0, 0, 0, 0, unsigned(w), unsigned(h));
    // The vector owns the pixels; XDestroyImage would free them if the pointer stayed.
    image->data = nullptr;
    XDestroyImage(image);
    FDisplay.Flush();
}
