// The screen lock on XCB: a connection is allowed to die here (XCB reports it; Xlib would end
// the process), which is what lets a cover or the grab connection be killed by another client
// and be made anew while the rest of the lock stays.
#include "platform/ui/x11/X11ScreenLock.h"

#include "platform/ui/x11/X11Keys.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Locks an X display by holding the keyboard and pointer on one connection and covering each
// screen with two windows, each window on a connection of its own. Lock makes the covers unmapped,
// takes the grabs, and only then maps them. From then on Dispatch drives it: grab events become
// calls to the caller's input functions, and cover events lead to putting a window back or making
// it anew. A new cover takes its desktop picture from its partner, since the root by then shows
// the covers. TState keeps the panel's rectangle, title and pixels for redrawing.
constexpr const char* ScreenshotAtomName = "_SCREENSAVER_SCREENSHOT";
// The cursor font's arrow (left_ptr), shown over the panel.
constexpr uint16_t ArrowGlyph = 68;

// Null when index is past the last screen. The result points into the connection's set-up data, so
// it must not be used after that connection is closed.
xcb_screen_t* NthScreen(xcb_connection_t* c, int index)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i)
        if (i == index)
            return it.data;
    return nullptr;
}

int RootCount(xcb_connection_t* c)
{
    return xcb_setup_roots_length(xcb_get_setup(c));
}

xcb_connection_t* Connect(const std::string& name)
{
    // A null name makes XCB read DISPLAY. xcb_connect gives back an object even on failure, which
    // still has to be disconnected to free it.
    xcb_connection_t* c = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply is
    // a round trip, which MakeCover relies on.
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The root's size now (the set-up's figures are those of the moment of connecting).
TSize RootSize(xcb_connection_t* c, xcb_window_t root)
{
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    // Stays 0 x 0 without a reply. X refuses to create a window of that size.
    TSize size { 0, 0 };
    if (reply) {
        size = { reply->width, reply->height };
        std::free(reply);
    }
    return size;
}

// Waits until the server has dealt with the request. The cookie must come from a _checked call;
// the errors of other requests arrive in the event queue instead.
bool Checked(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

// One cover window with its own connection.
struct TCover {
    // Owned, but there is no destructor: copies of a TCover share this pointer, so Drop must be
    // called on one copy only.
    xcb_connection_t* C = nullptr;
    int Screen = 0;
    bool Upper = false;
    xcb_window_t Root = 0;
    xcb_window_t Window = 0;
    xcb_window_t Panel = 0;
    // 0 when the cover was made without a source to copy from.
    xcb_pixmap_t Shot = 0;
    xcb_gcontext_t Gc = 0;
    // The size the window ought to have. ConfigureNotify is compared with it, and a RandR change
    // must update it before PutBack.
    TSize Size { 0, 0 };
    bool PanelShown = false;

    // An XCB connection that has failed stays failed, so a dead cover can only be replaced, not
    // revived.
    bool Alive() const { return C && !xcb_connection_has_error(C); }
    // Screen, Upper, Root and Size survive, so Remake still knows which cover to build and
    // ScreenSize still has an answer. A second call does nothing more.
    void Drop()
    {
        if (C)
            xcb_disconnect(C); // the server takes the windows and the picture away with it
        C = nullptr;
        Window = Panel = Shot = Gc = 0;
        PanelShown = false;
    }
};

xcb_cursor_t InvisibleCursor(xcb_connection_t* c, xcb_window_t root)
{
    xcb_pixmap_t blank = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, blank, root, 1, 1);
    xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
    // The cursor does not need its pixmap once created, so the id can be freed at once. The cursor
    // itself goes with the connection.
    xcb_free_pixmap(c, blank);
    return cursor;
}

xcb_cursor_t ArrowCursor(xcb_connection_t* c)
{
    xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    xcb_cursor_t cursor = xcb_generate_id(c);
    // In the cursor font the glyph after a shape is its mask, hence 68 and 69. The colours are a
    // black foreground on a white background.
    xcb_create_glyph_cursor(c, cursor, font, font, ArrowGlyph, ArrowGlyph + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    xcb_close_font(c, font);
    return cursor;
}

// Input that reaches one of our windows (only between a lost grab and the next) goes no further.
constexpr uint32_t KeptInput = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
    | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

// The panel: a child of the upper cover, unmapped until there is something to show.
void MakePanel(TCover& cover)
{
    xcb_connection_t* c = cover.C;
    xcb_screen_t* screen = NthScreen(c, cover.Screen);
    cover.Panel = xcb_generate_id(c);
    cover.PanelShown = false;
    const uint32_t values[] = { XCB_EVENT_MASK_EXPOSURE, KeptInput, ArrowCursor(c) };
    // Created at 1 x 1 because X allows no window without area; PlacePanel gives it its real place
    // and maps it. The values must stand in the order of the mask's bits, lowest first.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover.Panel, cover.Window, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_EVENT_MASK | XCB_CW_DONT_PROPAGATE | XCB_CW_CURSOR, values);
}

// Makes cover (screen and role set) on a new connection: its window, unmapped, and its copy of
// the desktop, read from source (a picture of the server: the root before anything is covered,
// or another cover's copy). False when the connection or the window cannot be had.
void Name(xcb_connection_t* c, xcb_window_t window, const std::string& title)
{
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()), title.data());
}

// A failure leaves the cover dropped with its Screen and Upper intact, so the same object can be
// passed in again, as Remake does. With source 0 the cover gets no picture and no property.
bool MakeCover(const std::string& display, TCover& cover, xcb_drawable_t source, const std::string& title)
{
    cover.C = Connect(display);
    if (!cover.C)
        return false;
    xcb_connection_t* c = cover.C;
    xcb_screen_t* screen = NthScreen(c, cover.Screen);
    if (!screen) {
        cover.Drop();
        return false;
    }
    cover.Root = screen->root;
    cover.Size = RootSize(c, screen->root);
    const xcb_cursor_t invisible = InvisibleCursor(c, screen->root);

    cover.Window = xcb_generate_id(c);
    const uint32_t mask
        = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_DONT_PROPAGATE | XCB_CW_CURSOR;
    // Structure events tell of harm to the cover itself, visibility events of windows above it.
    // The upper cover also hears of its children, which are the panel and whatever the scene puts
    // there.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE
        | (cover.Upper ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0);
    // Override-redirect (the 1) keeps a window manager from placing or framing the cover.
    // KeptInput is the do-not-propagate mask: those events stop here instead of rising to the
    // root.
    const uint32_t values[] = { screen->black_pixel, 1, events, KeptInput, invisible };
    if (!Checked(c,
            xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, cover.Window, screen->root, 0, 0,
                uint16_t(cover.Size.cx), uint16_t(cover.Size.cy), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                mask, values))) {
        cover.Drop();
        return false;
    }
    // Structure events do not include changes of shape, so these are asked for separately; they
    // arrive in the default branch of HandleCoverEvent.
    xcb_shape_select_input(c, cover.Window, 1);
    Name(c, cover.Window, title);

    cover.Gc = xcb_generate_id(c);
    // Including inferiors makes a copy from the root contain the windows on it, not just the
    // root's own background. Graphics exposures are off so that copies send no events back.
    const uint32_t gcValues[] = { XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0 };
    xcb_create_gc(c, cover.Gc, cover.Window, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    if (source) {
        cover.Shot = xcb_generate_id(c);
        xcb_create_pixmap(
            c, screen->root_depth, cover.Shot, screen->root, uint16_t(cover.Size.cx), uint16_t(cover.Size.cy));
        xcb_copy_area(c, source, cover.Shot, cover.Gc, 0, 0, 0, 0, uint16_t(cover.Size.cx), uint16_t(cover.Size.cy));
        // Intern's round trip comes after the copy request on the same connection, so the picture
        // is complete when MakeCover returns. That lets the partner's connection copy from it
        // straight away.
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, cover.Window, Intern(c, ScreenshotAtomName), XCB_ATOM_PIXMAP, 32, 1, &cover.Shot);
    }
    if (cover.Upper)
        MakePanel(cover);
    xcb_flush(c);
    return true;
}

// Puts the cover directly below a living upperSibling, or on top of everything without one.
// Mapping a window that is already mapped changes nothing, so this also serves to restack a
// visible cover.
void PlaceCover(TCover& cover, const TCover* upperSibling)
{
    xcb_connection_t* c = cover.C;
    xcb_map_window(c, cover.Window);
    if (upperSibling && upperSibling->Alive()) {
        const uint32_t values[] = { upperSibling->Window, XCB_STACK_MODE_BELOW };
        xcb_configure_window(c, cover.Window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t values[] = { XCB_STACK_MODE_ABOVE };
        xcb_configure_window(c, cover.Window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // The focus too: should the grabs be lost for a moment, keys land here and go no further.
    if (cover.Upper && cover.Screen == 0)
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, cover.Window, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// Only queues the request. The ConfigureNotify it causes matches Size again, so the event handler
// does not answer it with another PutBack.
void PutBack(TCover& cover)
{
    const uint32_t values[] = { 0, 0, uint32_t(cover.Size.cx), uint32_t(cover.Size.cy), 0 };
    xcb_configure_window(cover.C, cover.Window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
            | XCB_CONFIG_WINDOW_BORDER_WIDTH,
        values);
}

void Raise(xcb_connection_t* c, xcb_window_t window)
{
    const uint32_t values[] = { XCB_STACK_MODE_ABOVE };
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
}

// The keyboard and pointer grabs, and the translation of the keys they bring.
struct TGrabber {
    xcb_connection_t* C = nullptr;
    xcb_window_t Root = 0;
    // Kept across Drop and reused by the next LoadKeymap; the lock's destructor releases it.
    xkb_context* Context = nullptr;
    xkb_keymap* Keymap = nullptr;
    xkb_state* State = nullptr;
    uint8_t RandrEvent = 0;
    uint8_t XkbEvent = 0; // 0: the extension is missing

    bool Alive() const { return C && !xcb_connection_has_error(C); }
    // Closing the connection is also what releases the grabs, as the server ends those of a client
    // that has gone.
    void Drop()
    {
        if (State)
            xkb_state_unref(State);
        if (Keymap)
            xkb_keymap_unref(Keymap);
        State = nullptr;
        Keymap = nullptr;
        if (C)
            xcb_disconnect(C);
        C = nullptr;
    }
};

// Both grabs are asked for on each call. One that is already held is simply granted again to the
// same client, so a retry after half a success works.
bool TryGrabs(TGrabber& g)
{
    xcb_connection_t* c = g.C;
    // The first 0 (owner events) reports every key relative to the root, even if the pointer is
    // over one of this client's windows.
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, g.Root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool haveKeyboard = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    // With no cursor given, the pointer shows that of the window beneath it: the invisible one
    // over a cover, the arrow over the panel. It is not confined to a window either.
    xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(c,
        xcb_grab_pointer(
            c, 0, g.Root, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool havePointer = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    return haveKeyboard && havePointer;
}

// The keyboard's map and state as the server has them now (at start, and after a change of the
// mapping).
void LoadKeymap(TGrabber& g)
{
    // The old state goes first. If a later step fails, State stays null and Translate returns an
    // empty result rather than using an outdated map.
    if (g.State)
        xkb_state_unref(g.State);
    if (g.Keymap)
        xkb_keymap_unref(g.Keymap);
    g.State = nullptr;
    g.Keymap = nullptr;
    if (!g.Context)
        g.Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // This set-up has to succeed on the connection before the other xkb_x11 calls may be used on
    // it.
    if (g.Context
        && xkb_x11_setup_xkb_extension(g.C, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(g.C);
        g.Keymap = xkb_x11_keymap_new_from_device(g.Context, g.C, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (g.Keymap)
            g.State = xkb_x11_state_new_from_device(g.Keymap, g.C, device);
        // A client that uses XKB hears of a new map (xmodmap, another layout) only through
        // XKB's own notifications, not the core MappingNotify.
        if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(g.C, &xcb_xkb_id); xkb && xkb->present) {
            g.XkbEvent = xkb->first_event;
            const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
            const uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
                | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
                | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
            // Selects both event types in full and clears none. It runs again with every reload,
            // which merely selects the same events once more.
            xcb_xkb_select_events(g.C, xcb_xkb_device_spec_t(device), events, 0, events, parts, parts, nullptr);
        }
    }
}

// Opens the grab connection and takes both grabs, retrying until deadline. False, with the
// reason in error, when the connection or the grabs cannot be had.
bool OpenGrabber(
    const std::string& display, TGrabber& g, std::chrono::steady_clock::time_point deadline, std::string& error)
{
    g.C = Connect(display);
    if (!g.C) {
        error = "cannot open another connection to the display";
        return false;
    }
    xcb_screen_t* screen = NthScreen(g.C, 0);
    g.Root = screen->root;
    // Tries at least once even if the deadline has already passed. With 100 ms to go there are
    // about six tries at most: at 0, 20, 40, 60, 80 and 100 ms.
    for (;;) {
        if (TryGrabs(g))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Also gives up a keyboard grab that succeeded while the pointer was refused.
            g.Drop();
            error = "another program holds the keyboard or the mouse";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(g.C, &xcb_randr_id);
    if (randr && randr->present) {
        g.RandrEvent = randr->first_event;
        // The grabs are on the first root only, but size changes are wanted for every screen
        // because each has its covers.
        for (int i = 0; i < RootCount(g.C); ++i)
            xcb_randr_select_input(g.C, NthScreen(g.C, i)->root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
    // Read once here; afterwards the state moves on with the grabbed key events until another
    // LoadKeymap.
    LoadKeymap(g);
    xcb_flush(g.C);
    return true;
}

// Gives TranslateKey both the key's symbol without modifiers and the one typed now. On a US layout
// with Shift held, the 1 key yields plain "1", translated "exclam" and text "!". If the key has no
// symbol at the first level, translated stands in for plain. It does not change the state;
// HandleGrabEvent does that.
TX11KeyTranslation Translate(TGrabber& g, xcb_keycode_t code)
{
    if (!g.State)
        return {};
    const xkb_keysym_t translated = xkb_state_key_get_one_sym(g.State, code);
    const xkb_keysym_t* plain = nullptr;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(g.State, code);
    const int count = xkb_keymap_key_get_syms_by_level(g.Keymap, code, layout, 0, &plain);
    char text[16] = {};
    xkb_state_key_get_utf8(g.State, code, text, sizeof text);
    return TranslateKey(count > 0 ? plain[0] : translated, translated, text);
}

// X numbers the buttons 1 left, 2 middle, 3 right. Numbers other than 2 and 3 come out as Left, so
// the wheel's 4 to 7 must be filtered out before.
TMouseKey MouseKeyOf(uint8_t button)
{
    return button == 3 ? TMouseKey::Right : button == 2 ? TMouseKey::Middle : TMouseKey::Left;
}

} // namespace

struct TX11ScreenLock::TState {
    // Used for each later reconnection, so covers and grabs return to the same display.
    std::string DisplayName;
    std::string Title;
    std::string PanelTitle;
    TGrabber Grabber;
    // Filled in Lock and not resized afterwards, so references and the pointers from Partner stay
    // valid while a cover is remade in place.
    std::vector<TCover> Covers; // per screen: the lower cover, then the upper one
    uint64_t SceneGeneration = 0;
    int CoversRemade = 0;
    int GrabsRetaken = 0;
    // Set exactly while the panel is meant to be shown. The event handlers look at it to decide
    // whether a lost panel has to come back.
    std::optional<TRect> PanelRect;
    // A copy, so that an Expose event or a remade cover can be drawn without asking the caller.
    std::vector<uint32_t> PanelPixels;

    TCover* Partner(const TCover& cover)
    {
        for (TCover& other : Covers)
            if (&other != &cover && other.Screen == cover.Screen)
                return &other;
        return nullptr;
    }

    void Remake(TCover& cover);
    void RemakePanel(TCover& cover);
    void HandleCoverEvent(TCover& cover, xcb_generic_event_t* event);
    void DrawPanel(TCover& cover);
    void PlacePanel(TCover& cover);
    void HandleGrabEvent(xcb_generic_event_t* event, const TScreenLockInput& input);
};

// Replaces a lost cover by a fresh one in the same slot, restacks the pair and restores the panel.
// All of it blocks: 50 attempts with 10 ms between them take at least half a second before it
// gives up.
void TX11ScreenLock::TState::Remake(TCover& cover)
{
    TCover* partner = Partner(cover);
    // The root can no longer serve as source, as it would show the covers. Without a living
    // partner there is no picture to hand on, and the new cover is plain black.
    const xcb_drawable_t source = partner && partner->Alive() ? partner->Shot : 0;
    TCover fresh;
    fresh.Screen = cover.Screen;
    fresh.Upper = cover.Upper;
    // Dropped before connecting anew, which gives a server at its client limit one place back. The
    // partner, if alive, keeps the screen covered meanwhile.
    cover.Drop();
    // Keep trying: a server that refuses a new connection for a moment (too many clients) must
    // not leave the screen with one cover.
    for (int attempt = 0; attempt < 50 && !MakeCover(DisplayName, fresh, source, Title); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The slot stays dropped, is not counted, and is tried again by the next Dispatch.
    if (!fresh.C)
        return;
    cover = fresh;
    PlaceCover(cover, cover.Upper ? nullptr : (partner && partner->Alive() ? partner : nullptr));
    if (cover.Upper && partner && partner->Alive()) {
        // The lower one stays right below.
        PlaceCover(*partner, &cover);
    }
    // Tells the scene's owner that SceneWindow now returns another id.
    if (cover.Upper && cover.Screen == 0)
        ++SceneGeneration;
    // Placing must come first: DrawPanel does nothing until PlacePanel has set PanelShown.
    if (cover.Upper && PanelRect) {
        PlacePanel(cover);
        DrawPanel(cover);
    }
    ++CoversRemade;
}

// For when only the child window is lost and the cover itself is still good; the connection, Gc
// and Shot are kept.
void TX11ScreenLock::TState::RemakePanel(TCover& cover)
{
    MakePanel(cover);
    if (PanelRect) {
        PlacePanel(cover);
        DrawPanel(cover);
    }
}

// Also maps the panel, so it serves for showing, moving and bringing back. Only the first screen's
// panel is ever mapped. The requests are left queued for the caller to flush.
void TX11ScreenLock::TState::PlacePanel(TCover& cover)
{
    if (!cover.Panel || !PanelRect || cover.Screen != 0)
        return;
    const TRect& r = *PanelRect;
    const uint32_t values[]
        = { uint32_t(r.Left), uint32_t(r.Top), uint32_t(r.Width()), uint32_t(r.Height()), XCB_STACK_MODE_ABOVE };
    xcb_configure_window(cover.C, cover.Panel,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
            | XCB_CONFIG_WINDOW_STACK_MODE,
        values);
    Name(cover.C, cover.Panel, PanelTitle);
    xcb_map_window(cover.C, cover.Panel);
    cover.PanelShown = true;
}

void TX11ScreenLock::TState::DrawPanel(TCover& cover)
{
    if (!cover.PanelShown || !PanelRect)
        return;
    const int width = PanelRect->Width();
    const int height = PanelRect->Height();
    // Too few pixels for the rectangle means nothing is drawn, since the bands below would read
    // past the end of the vector.
    if (width <= 0 || height <= 0 || PanelPixels.size() < size_t(width) * size_t(height))
        return;
    xcb_screen_t* screen = NthScreen(cover.C, cover.Screen);
    // Bands that each fit one request.
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(cover.C)) * 4 - 64;
    // The limit is counted in units of 4 bytes, and 64 bytes are left for the request's header.
    // With 65535 units there are 262076 bytes; at width 400 a row takes 1600, so a band has 163
    // rows, and a panel 300 high goes out as 163 and 137. The minimum of 1 keeps the loop moving.
    const int rowsPerBand = std::max(1, int(maxBytes / (size_t(width) * 4)));
    for (int y = 0; y < height; y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - y);
        xcb_put_image(cover.C, XCB_IMAGE_FORMAT_Z_PIXMAP, cover.Panel, cover.Gc, uint16_t(width), uint16_t(rows), 0,
            int16_t(y), 0, screen->root_depth, uint32_t(size_t(width) * size_t(rows) * 4),
            reinterpret_cast<const uint8_t*>(PanelPixels.data() + size_t(y) * size_t(width)));
    }
    xcb_flush(cover.C);
}

void TX11ScreenLock::TState::HandleCoverEvent(TCover& cover, xcb_generic_event_t* event)
{
    // The top bit only marks events sent by another client with SendEvent. Errors of unchecked
    // requests come through the same queue as type 0 and match nothing below.
    switch (event->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        // X destroys children before their parent, so the panel's notice can come first.
        // RemakePanel's requests then just fail, and the cover's own notice brings a full Remake.
        if (e->window == cover.Window)
            Remake(cover);
        else if (e->window == cover.Panel)
            RemakePanel(cover);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (e->window == cover.Window) {
            xcb_map_window(cover.C, cover.Window);
            // This may lift a lower cover above the upper one; the visibility events that follow
            // put the pair back in order.
            Raise(cover.C, cover.Window);
        } else if (e->window == cover.Panel && PanelRect)
            PlacePanel(cover);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (e->window == cover.Window && e->parent != cover.Root)
            Remake(cover);
        else if (e->window == cover.Panel && e->parent != cover.Window) {
            // The id is given up before a new panel is made, so a late event for the old window
            // matches neither the cover nor the panel.
            xcb_destroy_window(cover.C, cover.Panel);
            RemakePanel(cover);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (e->window == cover.Window) {
            // Acts only on a real difference. A change of stacking also sends ConfigureNotify, and
            // so does PutBack itself; answering those would go on without end.
            if (e->x != 0 || e->y != 0 || e->width != cover.Size.cx || e->height != cover.Size.cy
                || e->border_width != 0)
                PutBack(cover);
        } else if (e->window == cover.Panel) {
            if (PanelRect
                && (e->x != PanelRect->Left || e->y != PanelRect->Top || e->width != PanelRect->Width()
                    || e->height != PanelRect->Height()))
                PlacePanel(cover);
        } else if (cover.PanelShown) {
            Raise(cover.C, cover.Panel); // a child of the cover (the scene) moved in its stack
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // A newly mapped child lands above the panel if it is higher in the stack, so the panel is
        // raised over it.
        if (e->window != cover.Panel && e->window != cover.Window && cover.PanelShown)
            Raise(cover.C, cover.Panel);
        break;
    }
    case XCB_VISIBILITY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
        if (e->window != cover.Window)
            break;
        TCover* partner = Partner(cover);
        // A window's own children do not count in its visibility, so the scene and the panel do
        // not set this off. The lower cover is placed again as well, to leave nothing between the
        // two.
        if (cover.Upper && e->state != XCB_VISIBILITY_UNOBSCURED) {
            Raise(cover.C, cover.Window);
            if (partner && partner->Alive())
                PlaceCover(*partner, &cover);
        } else if (!cover.Upper && e->state != XCB_VISIBILITY_FULLY_OBSCURED && partner && partner->Alive()) {
            // The lower cover is seen: something raised it above the upper one, which holds the
            // scene and the dialog. Back below.
            PlaceCover(cover, partner);
        }
        break;
    }
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        // A count above 0 means more exposed parts follow; the whole panel is drawn once, at the
        // last one.
        if (e->window == cover.Panel && e->count == 0)
            DrawPanel(cover);
        break;
    }
    default: {
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(cover.C, &xcb_shape_id);
        if (shape && shape->present && (event->response_type & 0x7F) == shape->first_event + XCB_SHAPE_NOTIFY) {
            // Whatever shape another client gave the cover, it is a whole rectangle again.
            xcb_shape_mask(cover.C, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, cover.Window, 0, 0, XCB_NONE);
            xcb_shape_mask(cover.C, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, cover.Window, 0, 0, XCB_NONE);
            xcb_shape_mask(cover.C, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_CLIP, cover.Window, 0, 0, XCB_NONE);
        }
        break;
    }
    }
}

// Turns events of the grab connection into calls on input, and also keeps the keymap and the
// covers' sizes up to date. Either function in input may be empty.
void TX11ScreenLock::TState::HandleGrabEvent(xcb_generic_event_t* event, const TScreenLockInput& input)
{
    const uint8_t type = event->response_type & 0x7F;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        const bool down = type == XCB_KEY_PRESS;
        // A release updates the state before translation, a press after it. A modifier is thus
        // translated without its own effect both times, while keys pressed after it see it: Shift,
        // then 1, gives "!".
        if (!down && Grabber.State)
            xkb_state_update_key(Grabber.State, e->detail, XKB_KEY_UP);
        const TX11KeyTranslation key = Translate(Grabber, e->detail);
        if (down && Grabber.State)
            xkb_state_update_key(Grabber.State, e->detail, XKB_KEY_DOWN);
        // Keys with neither a code nor a character are not reported. A release carries character
        // 0, so text is entered once per press.
        if (input.Key && (key.VirtualKey != 0 || key.Char >= 0))
            input.Key(key.VirtualKey, down, down && key.Char > 0 ? uint32_t(key.Char) : 0);
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (e->detail >= 4 && e->detail <= 7)
            break; // the wheel
        if (input.Mouse)
            input.Mouse(type == XCB_BUTTON_PRESS ? TMouseAction::Down : TMouseAction::Up, MouseKeyOf(e->detail),
                { e->root_x, e->root_y });
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        // A move has no button of its own; Left merely fills the parameter.
        if (input.Mouse)
            input.Mouse(TMouseAction::Move, TMouseKey::Left, { e->root_x, e->root_y });
        break;
    }
    case XCB_MAPPING_NOTIFY:
        LoadKeymap(Grabber);
        break;
    default:
        if (Grabber.XkbEvent && type == Grabber.XkbEvent) {
            // Byte 1 of an XKB event says which; a new keyboard or a new map both mean: read again.
            const uint8_t kind = reinterpret_cast<const uint8_t*>(event)[1];
            if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
                LoadKeymap(Grabber);
            break;
        }
        if (Grabber.RandrEvent && type == Grabber.RandrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_randr_screen_change_notify_event_t*>(event);
            for (TCover& cover : Covers) {
                if (cover.Root != e->root || !cover.Alive())
                    continue;
                // Asks the server for the present size, so after several quick changes the last
                // one wins. Size has to be set first because PutBack sends it and later
                // ConfigureNotify events are checked against it.
                cover.Size = RootSize(cover.C, cover.Root);
                PutBack(cover);
                xcb_flush(cover.C);
            }
        }
        break;
    }
}

TX11ScreenLock::TX11ScreenLock(std::unique_ptr<TState> state)
    : FState(std::move(state))
{
}

// Disconnecting is the whole of unlocking: the server ends the grabs and removes the windows. The
// connections must be dropped by hand, as neither TGrabber nor TCover has a destructor.
TX11ScreenLock::~TX11ScreenLock()
{
    FState->Grabber.Drop();
    if (FState->Grabber.Context)
        xkb_context_unref(FState->Grabber.Context);
    for (TCover& cover : FState->Covers)
        cover.Drop();
}

// The covers stay unmapped until both grabs are held, so a lock that fails has shown nothing on
// the screen. Each null return has set error and closed what was opened.
std::unique_ptr<TX11ScreenLock> TX11ScreenLock::Lock(
    const std::string& displayName, const std::string& title, int grabTimeoutMs, std::string& error)
{
    auto state = std::make_unique<TState>();
    state->DisplayName = displayName;
    state->Title = title;
    // Serves only to count the screens and learn their roots. Root ids belong to the server and
    // stay good after this connection closes.
    xcb_connection_t* probe = Connect(displayName);
    if (!probe) {
        error = "cannot open display \"" + displayName + "\"";
        return nullptr;
    }
    std::vector<xcb_window_t> roots;
    for (int i = 0; i < RootCount(probe); ++i)
        roots.push_back(NthScreen(probe, i)->root);
    xcb_disconnect(probe);

    // The desktop is read (by the upper covers) before anything covers it.
    for (int s = 0; s < int(roots.size()); ++s) {
        TCover upper;
        upper.Screen = s;
        upper.Upper = true;
        TCover lower;
        lower.Screen = s;
        // The order matters: upper copies the root, then lower copies upper's picture. A failed
        // MakeCover has already dropped its own cover, and dropping upper again does no harm.
        if (!MakeCover(displayName, upper, roots[size_t(s)], title)
            || !MakeCover(displayName, lower, upper.Shot, title)) {
            upper.Drop();
            for (TCover& cover : state->Covers)
                cover.Drop();
            error = "cannot make the windows that cover the screen";
            return nullptr;
        }
        // The vector takes over the connections. Lower before upper is the order in which the loop
        // at the end raises them.
        state->Covers.push_back(lower);
        state->Covers.push_back(upper);
    }
    // The time allowed starts here, so making the covers does not use it up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grabTimeoutMs);
    if (!OpenGrabber(displayName, state->Grabber, deadline, error)) {
        for (TCover& cover : state->Covers)
            cover.Drop();
        return nullptr;
    }
    // The lower cover first, each raised over what is there and on the screen before the next
    // (a round trip: the connections' requests are not ordered among each other), so that once
    // the upper one shows, both do.
    for (TCover& cover : state->Covers) {
        PlaceCover(cover, nullptr);
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(cover.C, xcb_get_input_focus(cover.C), nullptr);
        std::free(reply);
    }
    return std::unique_ptr<TX11ScreenLock>(new TX11ScreenLock(std::move(state)));
}

// Dead connections are left out, and Dispatch may replace others, so fetch the list again before
// each wait.
std::vector<int> TX11ScreenLock::Descriptors() const
{
    std::vector<int> fds;
    if (FState->Grabber.Alive())
        fds.push_back(xcb_get_file_descriptor(FState->Grabber.C));
    for (const TCover& cover : FState->Covers)
        if (cover.Alive())
            fds.push_back(xcb_get_file_descriptor(cover.C));
    return fds;
}

void TX11ScreenLock::Dispatch(const TScreenLockInput& input)
{
    TState& s = *FState;
    if (!s.Grabber.Alive()) {
        // Needed even for a dead connection: it frees the keymap and the connection object before
        // OpenGrabber overwrites the pointer.
        s.Grabber.Drop();
        std::string ignored;
        // While another client holds the grabs, Dispatch can block here for about a second. If it
        // fails, the next Dispatch tries again.
        if (OpenGrabber(s.DisplayName, s.Grabber, std::chrono::steady_clock::now() + std::chrono::seconds(1), ignored))
            ++s.GrabsRetaken;
    }
    if (s.Grabber.Alive()) {
        // Null means the queue is empty or the connection has failed; the latter is noticed at the
        // next Dispatch. Each event is allocated by XCB and freed here.
        while (xcb_generic_event_t* event = xcb_poll_for_event(s.Grabber.C)) {
            s.HandleGrabEvent(event, input);
            std::free(event);
        }
    }
    for (TCover& cover : s.Covers) {
        if (!cover.Alive()) {
            s.Remake(cover);
            continue;
        }
        // Tested on each round because HandleCoverEvent may call Remake, which puts a new
        // connection here or, failing that, null. With a new one the loop goes on to read its
        // events.
        while (cover.C) {
            xcb_generic_event_t* event = xcb_poll_for_event(cover.C);
            if (!event)
                break;
            s.HandleCoverEvent(cover, event);
            std::free(event);
        }
        // Catches a connection that died while its queue was being read.
        if (cover.C && !cover.Alive())
            s.Remake(cover);
        // Sends what the handlers only queued, such as Raise and PutBack.
        if (cover.C)
            xcb_flush(cover.C);
    }
}

// Follows RandR changes, since it reads the covers' Size; 0 x 0 if there is no cover of the first
// screen.
TSize TX11ScreenLock::ScreenSize() const
{
    for (const TCover& cover : FState->Covers)
        if (cover.Screen == 0)
            return cover.Size;
    return { 0, 0 };
}

// Returns 0 while the upper cover is lost and could not be made anew yet. The id is only good
// until the next change of SceneWindowGeneration.
uint32_t TX11ScreenLock::SceneWindow() const
{
    for (const TCover& cover : FState->Covers)
        if (cover.Screen == 0 && cover.Upper)
            return cover.Window;
    return 0;
}

uint64_t TX11ScreenLock::SceneWindowGeneration() const
{
    return FState->SceneGeneration;
}

void TX11ScreenLock::ShowPanel(const TRect& rect, const std::vector<uint32_t>& pixels, const std::string& title)
{
    // Worked out before the old values are overwritten. A new title counts as a move because
    // PlacePanel is what sets the window's name; new pixels alone only need drawing.
    const bool moved = !FState->PanelRect || !(*FState->PanelRect == rect) || title != FState->PanelTitle;
    FState->PanelRect = rect;
    FState->PanelTitle = title;
    FState->PanelPixels = pixels;
    for (TCover& cover : FState->Covers) {
        // A dead cover is passed over here; the values stored above reach it when Remake rebuilds
        // it.
        if (!cover.Upper || cover.Screen != 0 || !cover.Alive())
            continue;
        if (moved || !cover.PanelShown)
            FState->PlacePanel(cover);
        FState->DrawPanel(cover);
    }
}

void TX11ScreenLock::HidePanel()
{
    // Cleared before the unmap request, or the UnmapNotify it causes would make HandleCoverEvent
    // bring the panel straight back.
    FState->PanelRect.reset();
    FState->PanelPixels.clear();
    for (TCover& cover : FState->Covers) {
        if (!cover.Panel || !cover.Alive())
            continue;
        xcb_unmap_window(cover.C, cover.Panel);
        cover.PanelShown = false;
        xcb_flush(cover.C);
    }
}

void TX11ScreenLock::Bell()
{
    if (FState->Grabber.Alive()) {
        // The 0 is a percentage relative to the base volume, so the bell rings as the user has set
        // it.
        xcb_bell(FState->Grabber.C, 0);
        xcb_flush(FState->Grabber.C);
    }
}

// Counts successes only; a cover that could not be rebuilt is not in it.
int TX11ScreenLock::CoversRemade() const
{
    return FState->CoversRemade;
}

int TX11ScreenLock::GrabsRetaken() const
{
    return FState->GrabsRetaken;
}

// Looks at the environment only and does not contact a display. A variable that is set but empty
// counts as not set.
bool RunningUnderWayland()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}
