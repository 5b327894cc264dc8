// The system tray entry: docking request, drawing and pointer reports.
#include "platform/ui/x11/X11TrayIcon.h"

#include "platform/ui/Messages.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ImagePusher.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

constexpr int IconSize = 16;
constexpr uint32_t FacePixel = 0x00C0C0C0;
constexpr Time DoubleClickTime = 500;
constexpr long SystemTrayRequestDock = 0;
constexpr long XEmbedMapped = 1;

} // namespace

TX11TrayIcon::TX11TrayIcon(TX11Display& display)
    : FDisplay(display)
{
    Display* dpy = FDisplay.Handle();
    XSetWindowAttributes attributes {};
    attributes.background_pixel = FacePixel;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(dpy, FDisplay.Root(), FDisplay.ScreenVisual(), AllocNone);
    attributes.event_mask
        = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    FWindow = XCreateWindow(dpy, FDisplay.Root(), 0, 0, IconSize, IconSize, 0, FDisplay.Depth(), InputOutput,
        FDisplay.ScreenVisual(), CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XFreeColormap(dpy, attributes.colormap);
    long info[2] = { 0, XEmbedMapped };
    Atom xembedInfo = FDisplay.Intern("_XEMBED_INFO");
    XChangeProperty(
        dpy, FWindow, xembedInfo, xembedInfo, 32, PropModeReplace, reinterpret_cast<unsigned char*>(info), 2);
    XSizeHints hints {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.base_width = IconSize;
    hints.min_height = hints.base_height = IconSize;
    XSetWMNormalHints(dpy, FWindow, &hints);
    FPusher = std::make_unique<TX11ImagePusher>(FDisplay, FWindow);
    FFace = TBitmap(IconSize, IconSize);
}

TX11TrayIcon::~TX11TrayIcon()
{
    FPusher.reset();
    TX11ErrorTrap trap(FDisplay.Handle());
    XDestroyWindow(FDisplay.Handle(), FWindow);
}

bool TX11TrayIcon::Dock()
{
    Display* dpy = FDisplay.Handle();
    Atom selection = FDisplay.Intern("_NET_SYSTEM_TRAY_S" + std::to_string(FDisplay.Screen()));
    Window host = XGetSelectionOwner(dpy, selection);
    if (host == 0)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = host;
    event.xclient.message_type = FDisplay.Intern("_NET_SYSTEM_TRAY_OPCODE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = SystemTrayRequestDock;
    event.xclient.data.l[2] = long(FWindow);
    TX11ErrorTrap trap(dpy);
    XSendEvent(dpy, host, False, NoEventMask, &event);
    return !trap.Failed();
}

void TX11TrayIcon::SetIcon(const TIcon* icon)
{
    FIcon = icon ? *icon : TIcon();
    Paint();
}

void TX11TrayIcon::SetTip(const std::string& tip)
{
    XStoreName(FDisplay.Handle(), FWindow, tip.c_str());
    FDisplay.Flush();
}

// The icon scaled to the largest square that fits, centred on the face; transparent mask
// pixels show the face.
void TX11TrayIcon::Paint()
{
    const int w = FFace.Width(), h = FFace.Height();
    const int side = std::min(w, h);
    const int left = (w - side) / 2, top = (h - side) / 2;
    const bool picture = !FIcon.Empty() && side > 0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FFace.ScanLine(y));
        std::fill(row, row + w, FacePixel);
        if (!picture || y < top || y >= top + side)
            continue;
        const int sy = (y - top) * FIcon.Height() / side;
        const auto* src = reinterpret_cast<const uint32_t*>(FIcon.Image().ScanLine(sy));
        for (int x = left; x < left + side; ++x) {
            const int sx = (x - left) * FIcon.Width() / side;
            if (FIcon.Mask().GetPixel(sx, sy) == 0)
                row[x] = src[sx] & 0x00FFFFFF;
        }
    }
    FPusher->Push({ FFace.ScanLine(0), w, h, FFace.Stride() }, { 0, 0, w, h });
    FDisplay.Flush();
}

UINT TX11TrayIcon::ButtonMessage(const XButtonEvent& event, bool down)
{
    const bool left = event.button == Button1;
    if (!left && event.button != Button3)
        return 0;
    if (!down)
        return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    const bool twice = event.button == FLastButton && !FLastWasDouble && event.time - FLastPress <= DoubleClickTime;
    FLastButton = event.button;
    FLastPress = event.time;
    FLastWasDouble = twice;
    if (twice)
        return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
}

UINT TX11TrayIcon::HandleEvent(const XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            Paint();
        return 0;
    case ConfigureNotify:
        if (event.xconfigure.width != FFace.Width() || event.xconfigure.height != FFace.Height()) {
            FFace = TBitmap(std::max(1, event.xconfigure.width), std::max(1, event.xconfigure.height));
            Paint();
        }
        return 0;
    case ButtonPress:
    case ButtonRelease:
        return ButtonMessage(event.xbutton, event.type == ButtonPress);
    case MotionNotify:
        return WM_MOUSEMOVE;
    default:
        return 0;
    }
}
