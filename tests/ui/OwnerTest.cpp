// Owners of top-level windows as the backend sees them: given at creation (a window of ours,
// a child of ours, another program's window), changed later, refused when they name no window
// or would make a window own itself; and what can and cannot be done to another program's
// window that owns one of ours.
#include "UiFixture.h"

#include <ostream>
#include <string>

namespace {

// Checks who owns a top-level window, comparing the window record with what the headless backend
// was told. The first part is parameterised: each OwnerCase makes a parent handle and names the
// owner expected from it, and one test body creates a window with that parent and reads the owner
// back. The later tests change owners through GWLP_HWNDPARENT, try changes that must be refused,
// and use a window of another program as owner. A handle of a child resolves to its top-level
// window throughout.
struct OwnerCase {
    const char* Name;
    // Makes the parent handle given to CreateWindowEx; returns the owner expected.
    std::function<std::pair<HWND, HWND>(UiTest&, THeadlessBackend&)> Make;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OwnerCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Popup and Child are protected in UiTest, so the case lambdas, which are no members, reach them
// through the public wrappers here.
class OwnerAtCreation : public UiTest, public testing::WithParamInterface<OwnerCase> {
public:
    HWND MakePopup(int x) { return Popup(x, 0, 50, 50); }
    HWND MakeChild(HWND parent) { return Child(parent, 0, 0, 10, 10); }
};

TEST_P(OwnerAtCreation, ReachesTheBackend)
{
    // Make runs first because it may create the parent window itself; the handle must exist before
    // the owned window is created.
    auto [parent, expected] = GetParam().Make(*this, *Screen);
    HWND owned = Popup(100, 100, 80, 60, WS_POPUP | WS_CAPTION | WS_VISIBLE, parent);
    ASSERT_NE(owned, 0u);
    // The same owner is read three ways: from the backend, through GW_OWNER and through
    // GWLP_HWNDPARENT. A change that updates only one of them fails here.
    EXPECT_EQ(Screen->NativeOwner(owned), expected);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), expected);
    EXPECT_EQ(GetWindowLongPtr(owned, GWLP_HWNDPARENT), LONG_PTR(expected));
}

INSTANTIATE_TEST_SUITE_P(Owners, OwnerAtCreation,
    testing::Values(OwnerCase { "None", [](UiTest&, THeadlessBackend&) { return std::pair<HWND, HWND>(0, 0); } },
        OwnerCase {
            "Desktop", [](UiTest&, THeadlessBackend&) { return std::pair<HWND, HWND>(GetDesktopWindow(), 0); } },
        OwnerCase { "OurTopLevel",
            [](UiTest& fixture, THeadlessBackend&) {
                // The downcast holds because ReachesTheBackend passes its own fixture, which is an
                // OwnerAtCreation. Calling Make with another UiTest would break it.
                HWND top = static_cast<OwnerAtCreation&>(fixture).MakePopup(0);
                return std::pair(top, top);
            } },
        OwnerCase { "ChildOfOurs",
            [](UiTest& fixture, THeadlessBackend&) {
                auto& f = static_cast<OwnerAtCreation&>(fixture);
                HWND top = f.MakePopup(0);
                // The parent is a child of a child, so finding the owner takes more than one step
                // up: inner child, outer child, top.
                return std::pair(f.MakeChild(f.MakeChild(top)), top);
            } },
        OwnerCase { "ForeignWindow",
            [](UiTest&, THeadlessBackend& screen) {
                HWND foreign = screen.AddForeignWindow("TDisplayDialog", "Display", Bounds(10, 10, 300, 200));
                return std::pair(foreign, foreign);
            } }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(UiTest, ParentThatNamesNoWindowRefusesCreation)
{
    HWND gone = Screen->AddForeignWindow("TDisplayDialog", "Display", Bounds(0, 0, 10, 10));
    Screen->RemoveForeignWindow(gone);
    // One handle was never given out, the other named a window that has since gone. Both must be
    // refused, and the empty list shows that no half-made window stays behind.
    for (HWND parent : { HWND(0x12345), gone }) {
        EXPECT_EQ(Popup(0, 0, 10, 10, WS_POPUP, parent), 0u) << parent;
        EXPECT_TRUE(GetTopLevelWindows().empty());
    }
}

TEST_F(UiTest, OwnerChangedLaterReachesTheBackend)
{
    HWND first = Popup(0, 0, 50, 50);
    HWND owned = Popup(10, 10, 50, 50, WS_POPUP | WS_VISIBLE, first);
    HWND foreign = Screen->AddForeignWindow("TDisplayDialog", "Display", Bounds(10, 10, 300, 200));

    // SetWindowLongPtr returns the previous value, so each expected result in this test is the
    // owner set by the step before: first, then foreign, then first again.
    EXPECT_EQ(SetWindowLongPtr(owned, GWLP_HWNDPARENT, LONG_PTR(foreign)), LONG_PTR(first));
    EXPECT_EQ(Screen->NativeOwner(owned), foreign);
    EXPECT_EQ(GetParent(owned), foreign);

    HWND child = Child(first, 0, 0, 5, 5);
    EXPECT_EQ(SetWindowLongPtr(owned, GWLP_HWNDPARENT, LONG_PTR(child)), LONG_PTR(foreign));
    EXPECT_EQ(Screen->NativeOwner(owned), first) << "a child passes ownership to its top-level";

    EXPECT_EQ(SetWindowLongPtr(owned, GWLP_HWNDPARENT, 0), LONG_PTR(first));
    EXPECT_EQ(Screen->NativeOwner(owned), 0u);

    // The owner is gone: destroying it no longer takes the window along.
    DestroyWindow(first);
    EXPECT_TRUE(IsWindow(owned));
}

TEST_F(UiTest, OwnerChangesThatCannotBeAreRefused)
{
    HWND top = Popup(0, 0, 50, 50);
    HWND owned = Popup(10, 10, 50, 50, WS_POPUP | WS_VISIBLE, top);
    // Builds the chain top, owned, ownedByOwned. Giving top the last one as owner would close it
    // into a ring.
    HWND ownedByOwned = Popup(20, 20, 50, 50, WS_POPUP | WS_VISIBLE, owned);
    HWND child = Child(top, 0, 0, 5, 5);
    struct Case {
        HWND Window;
        HWND NewOwner;
        const char* Why;
    };
    for (const Case& c : { Case { owned, owned, "itself" }, Case { top, ownedByOwned, "a window it owns, in a ring" },
             Case { owned, HWND(0x12345), "no window" }, Case { child, top, "a child has a parent, no owner" } }) {
        HWND before = GetWindow(c.Window, GW_OWNER);
        // A return of 0 alone does not prove a refusal: top has no owner, so a successful change
        // would return 0 as well. The two checks that follow compare the owner with the one read
        // before the attempt.
        EXPECT_EQ(SetWindowLongPtr(c.Window, GWLP_HWNDPARENT, LONG_PTR(c.NewOwner)), 0) << c.Why;
        EXPECT_EQ(GetWindow(c.Window, GW_OWNER), before) << c.Why;
        EXPECT_EQ(Screen->NativeOwner(c.Window), before) << c.Why;
    }
    EXPECT_EQ(GetParent(child), top);
    // Only top is destroyed here; ownedByOwned goes too because destruction follows the whole
    // chain of owners.
    DestroyWindow(top);
    EXPECT_TRUE(GetTopLevelWindows().empty()) << "the owned windows went with their owner";
}

TEST_F(UiTest, ForeignOwnerCannotBeDisabledAndNothingBreaks)
{
    HWND foreign = Screen->AddForeignWindow("TDisplayDialog", "Display properties", Bounds(10, 10, 300, 200));
    EXPECT_EQ(FindWindow("tdisplaydialog", "Display properties"), foreign);
    // Created before the owned window, so that a window of ours is there to take the activation
    // when that one is hidden.
    HWND other = Popup(0, 0, 50, 50);
    HWND owned = Popup(100, 100, 80, 60, WS_POPUP | WS_CAPTION | WS_VISIBLE, foreign);
    // The later check on activation means something only if the owned window was the active one to
    // begin with.
    ASSERT_EQ(GetActiveWindow(), owned);

    EXPECT_FALSE(EnableWindow(foreign, false)) << "fails as for a window that is not ours";
    EXPECT_TRUE(IsWindowEnabled(foreign)) << "another program's window stays enabled";
    EXPECT_FALSE(EnableWindow(foreign, true));
    EXPECT_TRUE(IsWindowEnabled(foreign));
    SetForegroundWindow(foreign);
    EXPECT_EQ(GetForegroundWindow(), foreign);

    // Hiding the owned window activates a window of ours, not the foreign owner.
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);

    // The owner's program ends first; the owned window still ends cleanly.
    Screen->RemoveForeignWindow(foreign);
    // The handle names no window any more, so the answer is false although the window was never
    // disabled.
    EXPECT_FALSE(IsWindowEnabled(foreign));
    EXPECT_TRUE(DestroyWindow(owned));
    EXPECT_EQ(GetTopLevelWindows(), std::vector<HWND> { other });
}

} // namespace
