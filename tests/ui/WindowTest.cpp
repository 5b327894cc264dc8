// Window records: classes, parents and owners, geometry, visibility, enabled state, finding.
#include "tests/ui/UiFixture.h"

// Checks the records kept for windows, mostly by creating a few with the fixture's class and
// querying them straight away, without running a message loop. Where the order or number of
// notifications matters, Seen supplies it; the stacking test also pumps the screen and compares
// pixels. Some tests create windows directly instead of through Popup, to choose the class
// spelling, the title or the extended style.
TEST_F(UiTest, ClassNamesAreUniqueAndCaseInsensitive)
{
    WNDCLASS wc;
    wc.lpszClassName = "recordingCLASS";
    wc.lpfnWndProc = DefWindowProc;
    EXPECT_EQ(RegisterClass(wc), 0);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0), 0u);
    HWND w = CreateWindowEx(0, "RECORDINGclass", "t", WS_POPUP, 0, 0, 10, 10, 0);
    ASSERT_NE(w, 0u);
    // The name comes back in the spelling used at registration, not the one passed to
    // CreateWindowEx.
    EXPECT_EQ(GetClassName(w), "RecordingClass");
    EXPECT_FALSE(UnregisterClass("RecordingClass")) << "a class with windows stays";
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("RecordingClass"));
}

TEST_F(UiTest, CreationSendsCreateMoveAndSizeAndCreateCanRefuse)
{
    HWND w = Popup(10, 20, 100, 50);
    auto m = MessagesOf(w);
    // A visible popup may receive more than these three, so only the beginning of the list is
    // fixed.
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0], UINT(WM_CREATE));
    EXPECT_EQ(m[1], UINT(WM_MOVE));
    EXPECT_EQ(m[2], UINT(WM_SIZE));
    // A result of -1 from WM_CREATE refuses the window, and CreateWindowEx then returns 0.
    Answers[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    EXPECT_EQ(Popup(0, 0, 10, 10), 0u);
}

TEST_F(UiTest, ChildGeometryIsRelativeToTheParentClientArea)
{
    HWND dialog = Popup(100, 50, 200, 150, WS_POPUP | WS_CAPTION | WS_DLGFRAME | WS_VISIBLE);
    HWND child = Child(dialog, 10, 20, 30, 40);
    TRect client, frame, childOnScreen;
    GetClientRect(dialog, client);
    GetWindowRect(dialog, frame);
    // The expected values are built from the insets for the dialog's style, so the test does not
    // depend on how thick the frame is.
    auto in = FrameInsets(WS_POPUP | WS_CAPTION | WS_DLGFRAME, 0);
    EXPECT_EQ(frame, Rect(100, 50, 300, 200));
    EXPECT_EQ(client, Rect(0, 0, 200 - in.Left - in.Right, 150 - in.Top - in.Bottom));
    GetWindowRect(child, childOnScreen);
    // The child's position counts from the dialog's client area: across, 100 for the window, then
    // the left inset, then 10.
    EXPECT_EQ(childOnScreen, Bounds(100 + in.Left + 10, 50 + in.Top + 20, 30, 40));
    TPoint p { 5, 6 };
    ClientToScreen(child, p);
    ScreenToClient(dialog, p);
    // Going to the screen and back into the dialog's client area cancels the insets and leaves the
    // child's offset: 5 + 10 and 6 + 20.
    EXPECT_EQ(p, (TPoint { 15, 26 }));
    EXPECT_EQ(GetParent(child), dialog);
    EXPECT_TRUE(IsChild(dialog, child));
    EXPECT_EQ(GetAncestorTopLevel(child), dialog);
}

TEST_F(UiTest, OwnerIsTheTopLevelAndOwnedWindowsDieWithIt)
{
    HWND owner = Popup(0, 0, 100, 100);
    HWND child = Child(owner, 0, 0, 10, 10);
    HWND owned = Popup(10, 10, 50, 50, WS_POPUP | WS_VISIBLE, child);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    // WM_DESTROY reached all three, the child after its parent.
    auto destroys = SeenOf(WM_DESTROY);
    ASSERT_EQ(destroys.size(), 3u);
    // Owned windows are destroyed before their owner, and the owner hears WM_DESTROY before its
    // children do.
    EXPECT_EQ(destroys[0].Window, owned);
    EXPECT_EQ(destroys[1].Window, owner);
    EXPECT_EQ(destroys[2].Window, child);
}

TEST_F(UiTest, VisibilityFollowsParentsAndEnabledStateIsReported)
{
    HWND top = Popup(0, 0, 100, 100, WS_POPUP);
    HWND child = Child(top, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(child)) << "a visible child of a hidden parent is not visible";
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(Screen->NativeVisible(top));
    // The result tells whether the window was disabled before the call, not whether the call
    // succeeded; the child was enabled, hence false.
    EXPECT_FALSE(EnableWindow(child, false));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, true)) << "returns whether it was disabled";
    auto enables = SeenOf(WM_ENABLE);
    // One WM_ENABLE for each of the two changes, with the new state in WParam.
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].WParam, 0u);
    EXPECT_EQ(enables[1].WParam, 1u);
    HWND disabledChild = Child(top, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(disabledChild));
    // WS_CHILD 0x40000000, WS_VISIBLE 0x10000000 and WS_DISABLED 0x08000000 add up to 0x58000000,
    // so the stored style keeps the disabled bit it was created with.
    EXPECT_EQ(GetWindowLongPtr(disabledChild, GWL_STYLE), LONG_PTR(0x58000000));
}

TEST_F(UiTest, FindWindowMatchesClassCaseInsensitiveAndTitleExactly)
{
    HWND a = CreateWindowEx(0, "RecordingClass", "StartScreensaver", WS_POPUP, 0, 0, 1, 1, 0);
    HWND b = CreateWindowEx(0, "RecordingClass", "Tarnwick Autumn", WS_POPUP, 0, 0, 1, 1, 0);
    Child(b, 0, 0, 1, 1); // children are never found
    EXPECT_EQ(FindWindow("recordingclass", "StartScreensaver"), a);
    std::string autumn = "Tarnwick Autumn";
    // A null class name matches windows of any class, which leaves the title alone to decide.
    EXPECT_EQ(FindWindow(nullptr, &autumn), b);
    std::string title = "tarnwick autumn";
    EXPECT_EQ(FindWindow(nullptr, &title), 0u);
    std::string child = "child";
    EXPECT_EQ(FindWindow(nullptr, &child), 0u);
    SetWindowText(a, "Other");
    // The search goes by the current title, so the old one no longer finds the window.
    EXPECT_EQ(FindWindow("RecordingClass", "StartScreensaver"), 0u);
}

TEST_F(UiTest, TopmostWindowsStayAboveOthersOnScreen)
{
    HWND topmost = CreateWindowEx(WS_EX_TOPMOST, "RecordingClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0);
    HWND normal = Popup(50, 50, 100, 100);
    Answers[WM_ERASEBKGND] = [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        // WM_ERASEBKGND carries the canvas to draw on in its WPARAM.
        auto* c = reinterpret_cast<TCanvas*>(w);
        c->BrushColor = h == topmost ? clRed : clBlue;
        c->FillRect(Rect(0, 0, 100, 100));
        return 1;
    };
    // Activating the normal window would bring it to the front among its equals, which makes the
    // stacking check below a real one.
    SetActiveWindow(normal);
    Screen->Pump();
    TBitmap shot = Screen->Screenshot();
    // The windows cover 0 to 100 and 50 to 150, so (75, 75) lies in both while (125, 125) lies
    // only in the normal one.
    EXPECT_EQ(shot.GetPixel(75, 75), clRed) << "the topmost window covers the active normal one";
    EXPECT_EQ(shot.GetPixel(125, 125), clBlue);
    EXPECT_EQ(WindowFromPoint({ 75, 75 }), topmost);
}
