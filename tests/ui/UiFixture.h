// A fresh headless window system per test, and a window class whose procedure records the
// messages it gets and lets a test answer some of them.
#pragma once

#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// Gives each test a new headless screen and a window class whose procedure writes every message
// into Seen before anything else happens. A test creates windows with Popup and Child, puts
// replies into Answers, moves messages along through the backend or RunLoop, and then reads Seen,
// directly or through SeenOf and MessagesOf. Messages without an entry in Answers go to
// DefWindowProc.
struct TSeen {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    DWORD Time;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend must be in place before the class is registered below. Screen only points to
        // it and is null until this line has run.
        Screen = &UseHeadlessBackend(640, 480);
        WNDCLASS wc;
        wc.lpszClassName = "RecordingClass";
        wc.style = CS_DBLCLKS;
        wc.hbrBackground = clSilver;
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Recorded before the answer runs, so a message sent from inside a handler is listed
            // after the one that caused it.
            Seen.push_back({ h, m, w, l, GetTickCount() });
            // The lookup is by message number alone, so an answer serves every window of the
            // class; one that must differ by window tests the handle it is given.
            if (auto it = Answers.find(m); it != Answers.end())
                return it->second(h, w, l);
            return DefWindowProc(h, m, w, l);
        };
        ASSERT_NE(RegisterClass(wc), 0);
    }
    void TearDown() override { ShutdownWindowSystem(); }

    HWND Popup(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, HWND owner = 0)
    {
        return CreateWindowEx(0, "RecordingClass", "popup", style, x, y, w, h, owner);
    }
    // The parent goes into the same argument that Popup uses for the owner; WS_CHILD in the style
    // makes it a parent. A style passed by a test must therefore keep that flag.
    HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        return CreateWindowEx(0, "RecordingClass", "child", style, x, y, w, h, parent);
    }
    std::vector<TSeen> SeenOf(UINT message) const
    {
        std::vector<TSeen> r;
        for (auto& s : Seen)
            if (s.Message == message)
                r.push_back(s);
        return r;
    }
    std::vector<UINT> MessagesOf(HWND window) const
    {
        std::vector<UINT> r;
        for (auto& s : Seen)
            if (s.Window == window)
                r.push_back(s.Message);
        return r;
    }
    // Runs a message loop until WM_QUIT and returns its exit code.
    int RunLoop()
    {
        MSG msg;
        // GetMessage returns false on WM_QUIT and leaves that message in msg, so its wParam is the
        // code given to PostQuitMessage.
        while (GetMessage(msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        return int(msg.wParam);
    }

    THeadlessBackend* Screen = nullptr;
    std::vector<TSeen> Seen;
    std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> Answers;
};
