// The leafsaver program with a password in force on a private Xvfb: the set-up the lock and
// password tests share. PAM is wrapped (see PamFixture), so no real account is touched; the
// test starts the program itself and keeps its process in Saver, which is ended if still
// running.
#pragma once

#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest (through the fixture) before Xlib, whose None and Bool macros would break it.
#include "tests/password/PamFixture.h"
#include "tests/password/SaverPasswordOn.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class SaverOnXvfbFixture : public PamFixture {
protected:
    SaverOnXvfbFixture(int width, int height)
        : ScreenWidth(width)
        , ScreenHeight(height)
    {
    }

    void SetUp() override
    {
        PamFixture::SetUp();
        if (HasFatalFailure())
            return;
        TurnOnSaverPassword(Directory);
        if (HasFatalFailure())
            return;
        Server = std::make_unique<TXvfbServer>(ScreenWidth, ScreenHeight);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        // The program's windows come and go while the test looks at them: a request about a
        // window that has just gone fails harmlessly, and the test simply does not find it.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (Saver > 0)
            EndProcess(Saver);
        if (Dpy)
            XCloseDisplay(Dpy);
        Server.reset();
        unsetenv("LEAFSAVER_WINDIR");
        unsetenv("LEAFSAVER_SYSDIR");
        unsetenv("LEAFSAVER_PASSWORD_DELAY_MS");
        PamFixture::TearDown();
    }

    Window Root() const { return DefaultRootWindow(Dpy); }
    std::string Name(Window w) const { return WindowName(Dpy, w); }
    // Gives the keyboard focus to the test's own window, as a user clicking into it would.
    void FocusOther()
    {
        XSetInputFocus(Dpy, Other, RevertToParent, CurrentTime);
        XSync(Dpy, False);
    }

    // Waits up to the timeout (20 s: the program starts slowly under the sanitizers).
    static bool WaitFor(
        const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return WaitUntil(condition, timeout);
    }

    const int ScreenWidth;
    const int ScreenHeight;
    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    // A window of the test's own, as an editor on the desktop; 0 until a test makes one.
    Window Other = 0;
    pid_t Saver = -1;
};
