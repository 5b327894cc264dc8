// The leafsaver program in run mode with a password in force, on a private Xvfb, as an
// attacker meets it: helpers to start it, to see whether some client holds the keyboard and
// pointer, to type with XTest, to count the keys a window of the test's own receives, and to
// find the lock's covers and the password dialog inside them. PAM is wrapped (pam_matrix
// with the fixture's password file, password "autumn-1"), so no real account is touched.
#pragma once

// GoogleTest (through the fixture) before Xlib, whose None and Bool macros would break it.
#include "tests/password/SaverOnXvfbFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The children of a process, as /proc lists them (the lock's scene).
inline std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child)
        children.push_back(child);
    return children;
}

class LockScreenFixture : public SaverOnXvfbFixture {
protected:
    static constexpr int W = 640;
    static constexpr int H = 480;
    static constexpr const char* SceneTitle = "Tarnwick Autumn";

    LockScreenFixture()
        : SaverOnXvfbFixture(W, H)
    {
    }

    // The desktop has a window of the test's own, "Notes", with the keyboard focus.
    void SetUp() override
    {
        SaverOnXvfbFixture::SetUp();
        if (HasFatalFailure())
            return;
        Other = XCreateSimpleWindow(Dpy, Root(), 40, 40, 240, 120, 0, 0, 0xF0F0E0);
        XStoreName(Dpy, Other, "Notes");
        XSelectInput(Dpy, Other, KeyPressMask | StructureNotifyMask);
        XMapWindow(Dpy, Other);
        XSync(Dpy, False);
        ASSERT_TRUE(WaitFor([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(Dpy, Other, &a) && a.map_state == IsViewable;
        }));
        FocusOther();
    }

    // The viewable window with the given title among the root's children and theirs (the
    // lock's panel lives inside its cover), the topmost one; 0 when there is none.
    Window FindMapped(const std::string& title)
    {
        Window found = 0;
        for (Window top : ViewableChildren(Root())) {
            if (Name(top) == title)
                found = top;
            for (Window inner : ViewableChildren(top))
                if (Name(inner) == title)
                    found = inner;
        }
        return found;
    }

    // The viewable children of a window, bottom to top.
    std::vector<Window> ViewableChildren(Window w)
    {
        std::vector<Window> viewable;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, w, &root, &parent, &children, &count))
            return viewable;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(Dpy, children[i], &a) && a.map_state == IsViewable)
                viewable.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return viewable;
    }

    // Whether the window lies over the whole screen.
    bool CoversTheScreen(Window w)
    {
        XWindowAttributes a {};
        Window child = 0;
        int x = 0, y = 0;
        return w != 0 && XGetWindowAttributes(Dpy, w, &a) && XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child)
            && x <= 0 && y <= 0 && x + a.width >= W && y + a.height >= H;
    }

    // Whether another client holds the keyboard and the pointer: a grab of our own is refused.
    // A grab that succeeds is given back at once.
    bool InputHeldElsewhere()
    {
        int keyboard = XGrabKeyboard(Dpy, Other, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (keyboard == GrabSuccess)
            XUngrabKeyboard(Dpy, CurrentTime);
        int pointer
            = XGrabPointer(Dpy, Other, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (pointer == GrabSuccess)
            XUngrabPointer(Dpy, CurrentTime);
        XSync(Dpy, False);
        return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
    }

    void Tap(KeySym sym)
    {
        KeyCode code = XKeysymToKeycode(Dpy, sym);
        ASSERT_NE(code, 0) << sym;
        XTestFakeKeyEvent(Dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(Dpy, code, False, CurrentTime);
        XSync(Dpy, False);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Tap(c == '-' ? XK_minus : KeySym(static_cast<unsigned char>(c)));
    }

    // The key presses the test's own window has received since the last call.
    int OtherKeyPresses()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XSync(Dpy, False);
        int count = 0;
        XEvent event;
        while (XCheckTypedWindowEvent(Dpy, Other, KeyPress, &event))
            ++count;
        return count;
    }

    // Starts "leafsaver /s" and waits until its scene covers the screen and holds the input.
    bool StartSaver()
    {
        Saver = Server->Spawn({ LEAF_LEAFSAVER, "/s" });
        return WaitFor([&] { return CoversTheScreen(FindMapped(SceneTitle)) && InputHeldElsewhere(); });
    }
};
