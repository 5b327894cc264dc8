/*
 * Finds a window by walking the tree down from the root and comparing the properties read from
 * each candidate. FindX11Window sets one error trap and hands its arguments to TWalk, whose Search
 * lists children and whose Matches reads class and title. The two public readers use the same
 * helpers under their own traps, so a title they return is one the search would match.
 */
#include "platform/ui/x11/X11FindWindow.h"

#include "platform/ui/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

// The length 4096 counts 32-bit units, so text beyond 16384 bytes is cut. A missing property
// succeeds with null data, hence the second test; items that are not 8 bits wide give nullopt.
std::optional<std::string> ReadTextProperty(TX11Display& display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display.Handle(), window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after, &data)
            != Success
        || !data)
        return std::nullopt;
    std::optional<std::string> text;
    if (format == 8)
        text = std::string(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
}

// UTF-8 to the 8-bit text our captions are, for the Latin-1 range; other characters become '?'.
std::string Utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Bytes C3 A9 give 0xC0 | 0x29 = 0xE9, which fits; C4 80 gives 0x100 and becomes '?'.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code < 0x100 ? char(code) : '?';
            ++i;
        } else if ((c & 0xC0) != 0x80) {
            // A longer sequence yields one '?' from its lead byte; its continuation bytes match no
            // branch and vanish.
            out += '?';
        }
    }
    return out;
}

std::optional<std::string> ReadClass(TX11Display& display, Window window)
{
    XClassHint hint {};
    if (!XGetClassHint(display.Handle(), window, &hint))
        return std::nullopt;
    std::optional<std::string> result;
    if (hint.res_class)
        result = std::string(hint.res_class);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

std::optional<std::string> ReadTitle(TX11Display& display, Window window)
{
    // WM_NAME is taken byte for byte, whatever its type; only the fallback is converted from
    // UTF-8.
    if (auto name = ReadTextProperty(display, window, XA_WM_NAME))
        return name;
    if (auto name = ReadTextProperty(display, window, display.Intern("_NET_WM_NAME")))
        return Utf8ToLatin1(*name);
    return std::nullopt;
}

struct TWalk {
    TX11Display& Display;
    const std::optional<std::string>& ClassName;
    const std::optional<std::string>& Title;

    bool Matches(Window window) const
    {
        // Comparison is exact, case included. With both filters absent the first child of the root
        // matches.
        if (ClassName) {
            std::optional<std::string> found = ReadClass(Display, window);
            if (!found || *found != *ClassName)
                return false;
        }
        if (Title) {
            std::optional<std::string> found = ReadTitle(Display, window);
            if (!found || *found != *Title)
                return false;
        }
        return true;
    }

    Window Search(Window parent) const
    {
        Window root = 0, parentOut = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Display.Handle(), parent, &root, &parentOut, &children, &count))
            return 0;
        // Copied so that Xlib's list is freed before the early returns and the recursion.
        std::vector<Window> list(children, children + count);
        if (children)
            XFree(children);
        for (Window child : list)
            if (Matches(child))
                return child;
        // Breadth first holds only per parent: everything below the first child is searched before
        // the children of the second.
        for (Window child : list)
            if (Window found = Search(child))
                return found;
        return 0;
    }
};

} // namespace

Window FindX11Window(
    TX11Display& display, const std::optional<std::string>& className, const std::optional<std::string>& title)
{
    TX11ErrorTrap trap(display.Handle());
    // One trap for the whole walk: a window that vanishes only makes its reads fail.
    return TWalk { display, className, title }.Search(display.Root());
}

std::optional<std::string> X11WindowClass(TX11Display& display, Window window)
{
    // Keeps the error of a vanished window out of stderr; the failed read itself becomes nullopt.
    TX11ErrorTrap trap(display.Handle());
    return ReadClass(display, window);
}

std::optional<std::string> X11WindowTitle(TX11Display& display, Window window)
{
    TX11ErrorTrap trap(display.Handle());
    return ReadTitle(display, window);
}
