/*
 * Renders a line of text into a bitmap and copies that to a child X window. Draw changes only the
 * bitmap and Show only pushes it, so new text needs both in that order, while an exposed strip
 * needs Show alone.
 */
#include "platform/ui/x11/X11GrabNotice.h"

#include "platform/gdi/Canvas.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ImagePusher.h"

#include <algorithm>

namespace {

constexpr COLORREF StripColor = 0x0000B0; // dark red (0x00BBGGRR)
constexpr COLORREF TextColor = 0xFFFFFF;

} // namespace

TX11GrabNotice::TX11GrabNotice(TX11Display& display, Window parent, int width, const std::string& text)
    : FDisplay(display)
    , FParent(parent)
    , FText(text)
    , FPixels(std::max(1, width), Height)
{
    Display* dpy = display.Handle();
    XSetWindowAttributes attrs {};
    // With no background the server does not clear the strip before the pixels arrive, which
    // avoids a flash.
    attrs.background_pixmap = None;
    // Only what must be drawn again; input goes on to the covering window below.
    attrs.event_mask = ExposureMask;
    // FPixels raised a width below 1 to 1, as X refuses a window of zero width.
    FWindow = XCreateWindow(dpy, parent, 0, 0, unsigned(FPixels.Width()), Height, 0, display.Depth(), InputOutput,
        display.ScreenVisual(), CWBackPixmap | CWEventMask, &attrs);
    FPusher = std::make_unique<TX11ImagePusher>(display, FWindow);
    Draw();
    // Mapped before Show, because what is put into an unmapped window is lost.
    XMapRaised(dpy, FWindow);
    Show();
}

TX11GrabNotice::~TX11GrabNotice()
{
    // The pusher targets FWindow, so it goes while the window still exists.
    FPusher.reset();
    XDestroyWindow(FDisplay.Handle(), FWindow);
    FDisplay.Flush();
}

void TX11GrabNotice::SetText(const std::string& text)
{
    if (text == FText)
        return;
    FText = text;
    Draw();
    Show();
}

void TX11GrabNotice::Draw()
{
    TCanvas& canvas = FPixels.Canvas();
    canvas.BrushColor = StripColor;
    canvas.FillRect({ 0, 0, FPixels.Width(), FPixels.Height() });
    canvas.Font = TFont {};
    canvas.Font.Height = -14;
    canvas.Font.Style = static_cast<uint8_t>(TFontStyle::fsBold);
    canvas.Font.Color = TextColor;
    canvas.TextColor = TextColor;
    // Centred vertically: a text height of 16 gives y = (28 - 16) / 2 = 6.
    canvas.TextOut(10, (Height - canvas.TextHeight(FText)) / 2, FText);
}

void TX11GrabNotice::Show()
{
    TX11Pixels pixels { FPixels.ScanLine(0), FPixels.Width(), FPixels.Height(), FPixels.Stride() };
    FPusher->Push(pixels, { 0, 0, FPixels.Width(), FPixels.Height() });
    FDisplay.Flush();
}
