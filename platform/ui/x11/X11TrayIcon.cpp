// The system tray entry: docking with each host that comes, drawing at the host's size, the
// tooltip and pointer reports.
#include "platform/ui/x11/X11TrayIcon.h"

#include "platform/gdi/PixelAccess.h"
#include "platform/ui/Messages.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11Tooltip.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int IconSize = 16;
// Milliseconds of X server time, compared with event timestamps; TipDelay is added to the caller's
// tick count instead.
constexpr Time DoubleClickTime = 500;
constexpr uint32_t TipDelay = 500;
constexpr long SystemTrayRequestDock = 0;
// The flag in _XEMBED_INFO that asks the embedder to map the window.
constexpr long XEmbedMapped = 1;

// The ARGB visual the host asks its icons to use, or null.
Visual* HostArgbVisual(TX11Display& display, Window host)
{
    Display* dpy = display.Handle();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The host belongs to another client and can vanish at any moment, so errors from asking it
    // are trapped.
    TX11ErrorTrap trap(dpy);
    if (XGetWindowProperty(dpy, host, display.Intern("_NET_SYSTEM_TRAY_VISUAL"), 0, 1, False, XA_VISUALID, &type,
            &format, &count, &after, &data)
            != Success
        || trap.Failed())
        return nullptr;
    VisualID id = 0;
    if (data && type == XA_VISUALID && format == 32 && count == 1)
        id = VisualID(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    if (!id)
        return nullptr;
    XVisualInfo wanted {};
    wanted.visualid = id;
    wanted.screen = display.Screen();
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &wanted, &found);
    Visual* visual = nullptr;
    // Paint writes 32-bit words with alpha in the top byte, so a visual of another depth or class
    // is refused and the caller falls back to the screen's own.
    if (info && found > 0 && info->depth == 32 && info->c_class == TrueColor)
        visual = info->visual;
    if (info)
        XFree(info);
    return visual;
}

// A 32-bit client-side image over pixels the caller keeps.
XImage* WrapPixels(Display* dpy, Visual* visual, int depth, std::vector<uint32_t>& pixels, int w, int h)
{
    return XCreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), unsigned(w),
        unsigned(h), 32, w * 4);
}

// Frees the image header alone. XDestroyImage would also free the pixel buffer, which belongs to
// the caller's vector.
void FreeWrapped(XImage* image)
{
    image->data = nullptr;
    XDestroyImage(image);
}

} // namespace

TX11TrayIcon::TX11TrayIcon(TX11Display& display)
    : FDisplay(display)
{
}

TX11TrayIcon::~TX11TrayIcon()
{
    FTooltip.reset();
    DestroyWindow();
}

// Gives up the window and its colormap and clears the ids, so a second call does nothing and the
// next Dock starts afresh.
void TX11TrayIcon::DestroyWindow()
{
    if (!FWindow)
        return;
    // The host may have taken the window down with its own before we heard of it; the trap absorbs
    // the resulting errors.
    TX11ErrorTrap trap(FDisplay.Handle());
    XDestroyWindow(FDisplay.Handle(), FWindow);
    XFreeColormap(FDisplay.Handle(), FColormap);
    FColormap = 0;
    FWindow = 0;
    FHost = 0;
}

// Creates the window for host and records its id, colormap, size and visual kind. It overwrites
// those fields, so an earlier window must be released first, as Dock does. The window starts as a
// child of the root; the host reparents it after the dock request.
void TX11TrayIcon::MakeWindow(Window host)
{
    Display* dpy = FDisplay.Handle();
    Visual* visual = HostArgbVisual(FDisplay, host);
    FArgb = visual != nullptr;
    const int depth = FArgb ? 32 : FDisplay.Depth();
    if (!visual)
        visual = FDisplay.ScreenVisual();
    XSetWindowAttributes attributes {};
    // Border pixel and colormap are set explicitly because the defaults are copied from the
    // parent, which fails with BadMatch when the window's depth or visual differs from the root's.
    unsigned long mask = CWBorderPixel | CWColormap | CWEventMask;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(dpy, FDisplay.Root(), visual, AllocNone);
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
        | EnterWindowMask | LeaveWindowMask;
    if (FArgb) {
        // Fully transparent: the host composes the icon over its own background.
        attributes.background_pixel = 0;
        mask |= CWBackPixel;
    } else {
        // The host's window shows through wherever the icon does not paint.
        attributes.background_pixmap = ParentRelative;
        mask |= CWBackPixmap;
    }
    FWindow = XCreateWindow(
        dpy, FDisplay.Root(), 0, 0, IconSize, IconSize, 0, depth, InputOutput, visual, mask, &attributes);
    // Kept while the window lives: a host such as tint2 makes the window it embeds ours in
    // with our colormap, which must not read None.
    FColormap = attributes.colormap;
    FWidth = FHeight = IconSize;
    // Protocol version 0, then the flags. Format 32 data is handed to Xlib as long, even where
    // long has 64 bits.
    long info[2] = { 0, XEmbedMapped };
    Atom xembedInfo = FDisplay.Intern("_XEMBED_INFO");
    XChangeProperty(
        dpy, FWindow, xembedInfo, xembedInfo, 32, PropModeReplace, reinterpret_cast<unsigned char*>(info), 2);
    XSizeHints hints {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.base_width = IconSize;
    hints.min_height = hints.base_height = IconSize;
    XSetWMNormalHints(dpy, FWindow, &hints);
    XStoreName(dpy, FWindow, FTip.c_str());
    FHost = host;
}

// Finds the current tray host and asks it to embed the icon. True means that the request went out
// or that this host was asked before, not that the window is already embedded. Without a host an
// existing window is left as it is.
bool TX11TrayIcon::Dock()
{
    Display* dpy = FDisplay.Handle();
    Atom selection = FDisplay.Intern("_NET_SYSTEM_TRAY_S" + std::to_string(FDisplay.Screen()));
    Window host = XGetSelectionOwner(dpy, selection);
    if (host == 0)
        return false;
    if (FWindow && host == FHost)
        return true;
    // A window another host had is not handed on: the new host may want another visual.
    DestroyWindow();
    MakeWindow(host);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = host;
    event.xclient.message_type = FDisplay.Intern("_NET_SYSTEM_TRAY_OPCODE");
    event.xclient.format = 32;
    // The opcode message carries a timestamp, the opcode and the window to embed, in that order.
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = SystemTrayRequestDock;
    event.xclient.data.l[2] = long(FWindow);
    TX11ErrorTrap trap(dpy);
    XSendEvent(dpy, host, False, NoEventMask, &event);
    // The host can disappear between the owner query and the send. Dropping the window lets a
    // later Dock try again from the start.
    if (trap.Failed()) {
        DestroyWindow();
        return false;
    }
    return true;
}

// Null is stored as an empty TIcon, with which Paint clears the old picture.
void TX11TrayIcon::SetIcon(const TIcon* icon)
{
    FIcon = icon ? *icon : TIcon();
    Paint();
}

// Works in any state: MakeWindow and ShowDueTip read FTip later if there is no window or tooltip
// yet.
void TX11TrayIcon::SetTip(const std::string& tip)
{
    FTip = tip;
    if (FWindow)
        XStoreName(FDisplay.Handle(), FWindow, tip.c_str());
    if (FTooltip)
        FTooltip->SetText(tip);
    FDisplay.Flush();
}

// The image that fits the window best, centred at its own size (scaled down only when even the
// smallest is too big). With an ARGB visual the rest is transparent; otherwise the window's
// background, the host's, is cleared in and the picture put through its mask.
void TX11TrayIcon::Paint()
{
    if (!FWindow)
        return;
    Display* dpy = FDisplay.Handle();
    const int w = FWidth, h = FHeight;
    const TIconImage* image = FIcon.ImageFor(std::min(w, h));
    int side = 0, left = 0, top = 0;
    if (image) {
        // The picture is drawn as a square. An image 32 wide in a 24x40 window gives side 24, left
        // 0 and top 8.
        side = std::min({ image->Image.Width(), w, h });
        left = (w - side) / 2;
        top = (h - side) / 2;
    }
    TX11ErrorTrap trap(dpy);
    XWindowAttributes attributes {};
    // Fails when the window has gone with its host and DestroyNotify is still to be handled. On
    // success it supplies the visual and depth the XImage must match.
    if (!XGetWindowAttributes(dpy, FWindow, &attributes)) {
        trap.Failed();
        return;
    }
    // With ARGB the whole window is sent, so transparent pixels overwrite the old icon. Otherwise
    // XClearWindow removes it and just the square is sent.
    const int drawnW = FArgb ? w : side, drawnH = FArgb ? h : side;
    if (!FArgb)
        XClearWindow(dpy, FWindow);
    if (drawnW > 0 && drawnH > 0) {
        const int originX = FArgb ? left : 0, originY = FArgb ? top : 0;
        std::vector<uint32_t> pixels(size_t(drawnW) * drawnH, 0);
        // Bitmap rows fill whole bytes, lowest bit leftmost: side 22 takes 3 bytes, and x = 10 is
        // bit 2 of byte 1.
        const int bitmapStride = (side + 7) / 8;
        std::vector<char> opaque(size_t(bitmapStride) * std::max(side, 1), 0);
        for (int y = 0; y < side; ++y) {
            // Nearest-pixel scaling: from 32 rows to side 24, row 23 reads 23 * 32 / 24 = 30.
            const int sy = y * image->Image.Height() / side;
            const auto* src = reinterpret_cast<const uint32_t*>(image->Image.ScanLine(sy));
            for (int x = 0; x < side; ++x) {
                const int sx = x * image->Image.Width() / side;
                // A nonzero mask pixel is transparent: its colour stays 0 and its clip bit unset.
                if (ReadRaw(image->Mask, sx, sy) != 0)
                    continue;
                // The source's top byte is replaced by full alpha, so a pixel is either opaque or
                // absent.
                pixels[size_t(originY + y) * drawnW + originX + x] = (src[sx] & 0x00FFFFFF) | 0xFF000000;
                opaque[size_t(y) * bitmapStride + x / 8] |= char(1 << (x % 8));
            }
        }
        XImage* ximage = WrapPixels(dpy, attributes.visual, attributes.depth, pixels, drawnW, drawnH);
        GC gc = XCreateGC(dpy, FWindow, 0, nullptr);
        Pixmap clip = 0;
        if (!FArgb) {
            clip = XCreateBitmapFromData(dpy, FWindow, opaque.data(), unsigned(side), unsigned(side));
            XSetClipMask(dpy, gc, clip);
            // The clip origin is in window coordinates and must match where XPutImage places the
            // square.
            XSetClipOrigin(dpy, gc, left, top);
        }
        XPutImage(
            dpy, FWindow, gc, ximage, 0, 0, FArgb ? 0 : left, FArgb ? 0 : top, unsigned(drawnW), unsigned(drawnH));
        if (clip)
            XFreePixmap(dpy, clip);
        XFreeGC(dpy, gc);
        FreeWrapped(ximage);
    }
    trap.Failed();
}

// Turns a left or right button event into its mouse message. Other buttons return 0 before the
// press state is touched, so they do not break up a double click.
UINT TX11TrayIcon::ButtonMessage(const XButtonEvent& event, bool down)
{
    const bool left = event.button == Button1;
    if (!left && event.button != Button3)
        return 0;
    if (!down)
        return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    // A double click cannot begin another: left presses at 1000, 1300 and 1500 give down, double
    // click, down.
    const bool twice = event.button == FLastButton && !FLastWasDouble && event.time - FLastPress <= DoubleClickTime;
    FLastButton = event.button;
    FLastPress = event.time;
    FLastWasDouble = twice;
    if (twice)
        return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
}

bool TX11TrayIcon::Owns(Window window) const
{
    // Zero is excluded because FWindow and TipWindow() are 0 when there is no window, and would
    // match it.
    return window && (window == FWindow || window == TipWindow());
}

// The tooltip is kept once made, so its id is reported while it is hidden too.
Window TX11TrayIcon::TipWindow() const
{
    return FTooltip ? FTooltip->Id() : 0;
}

void TX11TrayIcon::ShowDueTip(uint32_t now)
{
    // The signed difference keeps the comparison right when the tick counter wraps.
    if (!FTipDue || int32_t(now - *FTipDue) < 0)
        return;
    // Cleared first, so one due time leads to one attempt, even with an empty tip.
    FTipDue.reset();
    if (FTip.empty())
        return;
    if (!FTooltip)
        FTooltip = std::make_unique<TX11Tooltip>(FDisplay);
    FTooltip->SetText(FTip);
    // Becomes the icon's top edge on the screen, which a tip that does not fit below is put above.
    // Without a window the pointer's height serves.
    int x = 0, top = FPointerY;
    Window child = 0;
    if (FWindow)
        XTranslateCoordinates(FDisplay.Handle(), FWindow, FDisplay.Root(), 0, 0, &x, &top, &child);
    FTooltip->ShowAt(FPointerX, FPointerY, top);
}

// The window is compared first because events of the tooltip come here too. Only pointer motion
// and the left and right buttons yield a message; the rest return 0.
UINT TX11TrayIcon::HandleEvent(const XEvent& event, uint32_t now)
{
    if (event.xany.window != FWindow) {
        // The tooltip's own window: only its pictures matter.
        if (FTooltip && event.type == Expose)
            FTooltip->Paint();
        return 0;
    }
    // Cancels a tip still waiting as well as one on the screen.
    auto hideTip = [this] {
        FTipDue.reset();
        if (FTooltip)
            FTooltip->Hide();
    };
    switch (event.type) {
    case Expose:
        // Paint redraws the whole icon, so it waits for the last Expose of a series.
        if (event.xexpose.count == 0)
            Paint();
        return 0;
    case ConfigureNotify:
        // Moves also arrive as ConfigureNotify; they need no repaint.
        if (event.xconfigure.width != FWidth || event.xconfigure.height != FHeight) {
            FWidth = std::max(1, event.xconfigure.width);
            FHeight = std::max(1, event.xconfigure.height);
            Paint();
        }
        return 0;
    case ReparentNotify:
        // Back on the root: the host has gone and its save-set handed the window back, shown.
        // It stays hidden until the next host takes it.
        if (event.xreparent.parent == FDisplay.Root()) {
            hideTip();
            XUnmapWindow(FDisplay.Handle(), FWindow);
            // FWindow is kept, but with no host recorded the next Dock replaces it, even if the
            // same host returns.
            FHost = 0;
        }
        return 0;
    case DestroyNotify:
        // Destroyed with a host that did not keep it.
        hideTip();
        // The window no longer exists, so DestroyWindow is not used; the colormap is a separate
        // resource and still has to be freed.
        XFreeColormap(FDisplay.Handle(), FColormap);
        FColormap = 0;
        FWindow = 0;
        FHost = 0;
        return 0;
    case EnterNotify:
    case MotionNotify:
        FPointerX = event.type == EnterNotify ? event.xcrossing.x_root : event.xmotion.x_root;
        FPointerY = event.type == EnterNotify ? event.xcrossing.y_root : event.xmotion.y_root;
        // Each movement pushes the time back, so the tip comes 500 ms after the pointer rests:
        // moves at ticks 1000 and 1200 make it due at 1700. A tip already showing is not scheduled
        // again.
        if (!FTooltip || !FTooltip->Shown())
            FTipDue = now + TipDelay;
        return event.type == MotionNotify ? WM_MOUSEMOVE : 0;
    case LeaveNotify:
        hideTip();
        return 0;
    case ButtonPress:
        // A press removes the tip; moving the pointer afterwards schedules it anew.
        hideTip();
        return ButtonMessage(event.xbutton, true);
    case ButtonRelease:
        return ButtonMessage(event.xbutton, false);
    default:
        return 0;
    }
}
