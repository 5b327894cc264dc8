// The preview window on the headless screen: the drift of the five icons, the test window,
// the child inside a host, and how each ends.
#include "leafsaver/savercmdline.h"
#include "leafsaver/saverpreview.h"

#include "platform/gdi/Canvas.h"
#include "platform/sys/Random.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Drives the preview in two ways against a 400 × 300 headless screen. Some tests set the shared
// PreviewPos array and call PaintPreview on a bitmap, reading back pixels and positions. The
// others call RunPreviewWindow, which blocks in its message loop, so what has to happen meanwhile
// is queued on Backend beforehand with Then and ThenWait and runs inside that call. ParentWindow
// must be set before RunPreviewWindow(false); SetUp resets it to 0 so that no host leaks from one
// test into the next.
class Preview : public testing::Test {
protected:
    void SetUp() override
    {
        Backend = &UseHeadlessBackend(400, 300);
        ParentWindow = 0;
    }
    void TearDown() override { ShutdownWindowSystem(); }

    HWND PreviewWindow() { return FindWindow(PreviewClassName, PreviewWindowName); }

    THeadlessBackend* Backend = nullptr;
};

// Clips r to the bitmap first, so a rectangle partly or wholly outside is allowed and an empty
// overlap gives false. Right and Bottom are exclusive, and the mask ignores the top byte of the
// pixel.
bool AnyNonBlack(const TBitmap& bitmap, const TRect& r)
{
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, bitmap.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, bitmap.Width()); ++x)
            if ((bitmap.GetPixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

TEST_F(Preview, IconsMoveByTheirOwnStepAndReenterAtTheRightEdge)
{
    struct Case {
        int Start;
        int Icon;
        int After;
    };
    // icon index 0 moves 5, index 4 moves 13; x = 4 with step 5 goes below 0 and comes back at
    // 152; x = 5 reaches exactly 0 and stays.
    const Case cases[] = { { 100, 0, 95 }, { 100, 1, 93 }, { 100, 2, 91 }, { 100, 3, 89 }, { 100, 4, 87 },
        { 4, 0, 152 }, { 5, 0, 0 }, { 12, 4, 152 }, { 13, 4, 0 }, { 0, 2, 152 } };
    TBitmap target(200, 150);
    TCanvas canvas(&target);
    for (const Case& c : cases) {
        // Parks the other icons far enough from the left edge that none re-enters: the largest
        // step is 13, which leaves x at 47.
        for (auto& p : PreviewPos)
            p = { 60, 20 };
        PreviewPos[c.Icon] = { c.Start, 40 };
        // Re-entry picks a new height at random; a fixed seed makes every run repeat the same one.
        RandSeed = 1;
        PaintPreview(&canvas);
        EXPECT_EQ(PreviewPos[c.Icon].X, c.After) << "icon " << c.Icon << " from " << c.Start;
        // No plain move in the table ends at the area's width, so this value marks a re-entry.
        // Otherwise the height must still be the 40 set above.
        if (c.After == PreviewAreaWidth) {
            EXPECT_GE(PreviewPos[c.Icon].Y, 0);
            EXPECT_LT(PreviewPos[c.Icon].Y, PreviewAreaHeight);
        } else
            EXPECT_EQ(PreviewPos[c.Icon].Y, 40);
    }
}

TEST_F(Preview, IconIsDrawnWhereItWasBeforeTheMove)
{
    ASSERT_EQ(IconCount(), 6) << "the program's icon and the five leaf icons";
    // Index 0 is the program's own icon, hence i + 1 for the leaves.
    for (int i = 0; i < 5; ++i)
        PreviewIcons[i] = TIcon::FromIcoBytes(FindIconByIndex(i + 1));
    TBitmap target(200, 150);
    target.Canvas().BrushColor = 0;
    target.Canvas().FillRect({ 0, 0, 200, 150 });
    // Icons 32 wide at a spacing of 34 start at 10, 44, 78, 112 and 146, so they don't overlap and
    // the last ends at 178, inside the bitmap.
    for (int i = 0; i < 5; ++i)
        PreviewPos[i] = { 10 + 34 * i, 60 };
    PaintPreview(&target.Canvas());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(AnyNonBlack(target, Bounds(10 + 34 * i, 60, 32, 32))) << "icon " << i;
        EXPECT_EQ(PreviewPos[i].X, 10 + 34 * i - PreviewStep(i));
    }
    // The icons cover rows 60 to 91 (60 + 32 = 92, exclusive), so the bands above and below must
    // stay black.
    EXPECT_FALSE(AnyNonBlack(target, { 0, 0, 200, 60 }));
    EXPECT_FALSE(AnyNonBlack(target, { 0, 92, 200, 150 }));
}

TEST_F(Preview, TestWindowIsABorderlessPopupAtTheTopLeftThatEndsOnClose)
{
    std::optional<TBitmap> first, second;
    HWND window = 0;
    // A failing ASSERT in here leaves just the lambda; the later steps still run.
    Backend->Then([&] {
        window = PreviewWindow();
        ASSERT_NE(window, 0u);
        TRect r;
        GetWindowRect(window, r);
        EXPECT_EQ(r, (TRect { 0, 0, 152, 112 }));
        // Masking the three bits and comparing for equality also proves that WS_CHILD and
        // WS_CAPTION are absent.
        EXPECT_EQ(GetWindowLongPtr(window, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_CAPTION), LONG_PTR(WS_POPUP));
        EXPECT_TRUE(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "an application window without frame";
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetParent(window), 0u);
    });
    Backend->ThenWait(100);
    Backend->Then([&] { first = Backend->Screenshot(); });
    Backend->ThenWait(100);
    Backend->Then([&] {
        second = Backend->Screenshot();
        // Without this message the loop would go on and RunPreviewWindow would not return.
        PostMessage(window, WM_CLOSE, 0, 0);
    });
    RunPreviewWindow(true);

    // Both shots must exist before they are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(AnyNonBlack(*first, { 0, 0, 152, 112 }));
    bool moved = false;
    for (int y = 0; y < 112 && !moved; ++y)
        for (int x = 0; x < 152 && !moved; ++x)
            moved = first->GetPixel(x, y) != second->GetPixel(x, y);
    EXPECT_TRUE(moved) << "the icons drift between two ticks";
    EXPECT_TRUE(IsWindow(window)) << "WM_CLOSE ends the loop without destroying the window";
    EXPECT_FALSE(Backend->HasQueuedActions());
}

struct TTestWindowInput {
    const char* Name;
    std::function<void(THeadlessBackend&)> Give;
    // Whether the input alone is expected to end RunPreviewWindow.
    bool Closes;
};

class TestWindowInput : public Preview, public testing::WithParamInterface<TTestWindowInput> { };

TEST_P(TestWindowInput, EscapeAndClicksCloseTheTestWindowOtherKeysDoNot)
{
    // Becomes true only if the loop outlives the input by 300 ms. An input that closes the window
    // makes RunPreviewWindow return first, and the step that sets the flag never runs.
    bool stillRunning = false;
    HWND window = 0;
    Backend->Then([&] {
        window = PreviewWindow();
        ASSERT_NE(window, 0u);
        GetParam().Give(*Backend);
    });
    Backend->ThenWait(300);
    Backend->Then([&] {
        stillRunning = true;
        PostMessage(window, WM_CLOSE, 0, 0);
    });
    RunPreviewWindow(true);
    EXPECT_EQ(stillRunning, !GetParam().Closes);
}

// The click and move points lie inside the 152 × 112 window at the top left of the screen.
INSTANTIATE_TEST_SUITE_P(Inputs, TestWindowInput,
    testing::Values(TTestWindowInput { "Escape", [](THeadlessBackend& b) { b.Key(VK_ESCAPE, 27); }, true },
        TTestWindowInput { "LeftClick", [](THeadlessBackend& b) { b.Click(70, 50); }, true },
        TTestWindowInput { "RightClick", [](THeadlessBackend& b) { b.Click(10, 100, TMouseKey::Right); }, true },
        TTestWindowInput { "Space", [](THeadlessBackend& b) { b.Key(VK_SPACE, ' '); }, false },
        TTestWindowInput { "Enter", [](THeadlessBackend& b) { b.Key(VK_RETURN, 13); }, false },
        TTestWindowInput { "MoveOnly", [](THeadlessBackend& b) { b.MouseMove(80, 60); }, false }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(Preview, ChildFillsTheHostTakesNoInputAndEndsWhenTheHostDestroysIt)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Host";
    RegisterClass(wc);
    HWND host = CreateWindowEx(0, "Host", "Display properties", WS_POPUP | WS_VISIBLE, 40, 30, 240, 180, 0);
    ASSERT_NE(host, 0u);
    ParentWindow = host;
    HWND child = 0;
    Backend->Then([&] {
        // Taken from the global handle, as FindWindow in PreviewWindow() looks at top-level
        // windows and this one is a child.
        child = PreviewWindowHandle;
        ASSERT_NE(child, 0u);
        EXPECT_EQ(GetClassName(child), PreviewClassName);
        EXPECT_EQ(GetWindowText(child), PreviewWindowName);
        EXPECT_EQ(GetParent(child), host);
        EXPECT_TRUE(IsChild(host, child));
        TRect r;
        GetWindowRect(child, r);
        // 40 + 240 = 280 and 30 + 180 = 210.
        EXPECT_EQ(r, (TRect { 40, 30, 280, 210 })) << "at the host's client origin, the host's size";
        EXPECT_FALSE(IsWindowEnabled(child));
        EXPECT_TRUE(IsWindowVisible(child));
        // Hits the child's area. Were it to end the loop, the DestroyWindow step would stay queued
        // and the last check would fail.
        Backend->Click(60, 50);
    });
    Backend->ThenWait(300);
    Backend->Then([&] { DestroyWindow(child); });
    RunPreviewWindow(false);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(IsWindow(host));
    EXPECT_FALSE(Backend->HasQueuedActions()) << "the loop ended when the child went";
}

TEST_F(Preview, NothingIsShownForAHostThatIsNoWindow)
{
    // Nonzero, but no window has this handle. Nothing is queued either, so RunPreviewWindow has to
    // return by itself.
    ParentWindow = 4660;
    RunPreviewWindow(false);
    EXPECT_EQ(PreviewWindow(), 0u);
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(Preview, NothingIsShownWhenTheClassIsTaken)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = PreviewClassName;
    // Claims the name first, so that the preview's own registration fails; the assertion makes
    // sure the name was still free.
    ASSERT_NE(RegisterClass(wc), 0);
    RunPreviewWindow(true);
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

} // namespace
