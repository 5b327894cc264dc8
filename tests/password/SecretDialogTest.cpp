#include "provider/dialogs/SecretDialog.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A plain top-level window standing in for the scene: it records the keys it is sent.
class SecretDialogTest : public ::testing::Test {
protected:
    THeadlessBackend* Backend = nullptr;
    HWND Owner = 0;
    std::vector<UINT> OwnerKeys;

    void SetUp() override
    {
        Backend = &UseHeadlessBackend(640, 480);
        WNDCLASS wc;
        wc.lpszClassName = "TTestScene";
        wc.lpfnWndProc = [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP)
                OwnerKeys.push_back(message);
            return DefWindowProc(window, message, wParam, lParam);
        };
        wc.hbrBackground = RGB(200, 120, 40);
        RegisterClass(wc);
        Owner = CreateWindowEx(WS_EX_TOPMOST, "TTestScene", "Scene", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0);
        ASSERT_NE(Owner, 0u);
        SetFocus(Owner);
        Backend->Pump();
    }

    TPoint ScreenPoint(HWND window, TPoint client)
    {
        ClientToScreen(window, client);
        return client;
    }
};

TEST_F(SecretDialogTest, TypedPasswordGoesIntoTheSecretAndEnterConfirms)
{
    TSecretText password;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "Password:", &password } });
    bool ownerEnabledMeanwhile = true;
    Backend->Then([&] {
        ownerEnabledMeanwhile = IsWindowEnabled(Owner);
        Backend->Type("Autumn Leaves!");
        Backend->Key(VK_RETURN);
    });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    EXPECT_EQ(std::string(password.Data(), password.Size()), "Autumn Leaves!");
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_TRUE(OwnerKeys.empty()) << "a key reached the owner while the dialog was up";
    dialog.Close();
    EXPECT_TRUE(IsWindowEnabled(Owner));
    EXPECT_EQ(dialog.Handle(), 0u);
    EXPECT_EQ(GetFocus(), Owner);
}

// A user types the password right after the key that brought the dialog up: the keys that
// came before the dialog had the focus were queued for the owner, and go into the dialog. The
// character of the owner's own key, made before the dialog existed, stays the owner's.
TEST_F(SecretDialogTest, KeysQueuedForTheOwnerBeforeTheDialogShowedGoIntoIt)
{
    Backend->Key('X', 'x');
    Backend->Type("autumn-1");
    Backend->Key(VK_RETURN);
    MSG wake;
    ASSERT_TRUE(PeekMessage(wake, 0, 0, 0, PM_REMOVE));
    ASSERT_EQ(wake.message, UINT(WM_KEYDOWN));
    ASSERT_EQ(wake.hwnd, Owner);
    TranslateMessage(wake);

    TSecretText password;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "Password:", &password } });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    EXPECT_EQ(std::string(password.Data(), password.Size()), "autumn-1");
    EXPECT_EQ(std::count(OwnerKeys.begin(), OwnerKeys.end(), UINT(WM_KEYDOWN)), 0);
    EXPECT_EQ(std::count(OwnerKeys.begin(), OwnerKeys.end(), UINT(WM_CHAR)), 1) << "the owner's own character";
}

// The box holds 511 bytes of UTF-8. A character that does not fit whole is refused with a beep,
// also when a shorter one typed after it still fits, and nothing of it is kept.
TEST_F(SecretDialogTest, CharactersPastTheLimitAreRefusedWithABeep)
{
    TSecretText password;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "Password:", &password } });
    const std::string start(TSecretText::Capacity - 2, 'a');
    Backend->Then([&] {
        Backend->Type(start);
        Backend->Key(0, 0x20AC); // three bytes where two are left
        Backend->Key('B', 'b');
        Backend->Key(0, 0x436); // two bytes where one is left
        Backend->Key('C', 'c');
        Backend->Key('D', 'd');
        Backend->Key(VK_RETURN);
    });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    EXPECT_EQ(std::string(password.Data(), password.Size()), start + "bc");
    EXPECT_EQ(Backend->Beeps().size(), 3u) << "euro sign, zhe and d";
}

TEST_F(SecretDialogTest, EscapeCancels)
{
    TSecretText password;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "Password:", &password } });
    Backend->Then([&] {
        Backend->Type("abc");
        Backend->Key(VK_ESCAPE);
    });
    EXPECT_FALSE(dialog.ShowModal(Owner));
}

// Between tries the same window stays up and the owner stays disabled; the note changes.
TEST_F(SecretDialogTest, OneWindowServesEveryTry)
{
    TSecretText password;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "Password:", &password } });
    Backend->Then([&] {
        Backend->Type("first");
        Backend->Key(VK_RETURN);
    });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    HWND first = dialog.Handle();
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsWindowEnabled(Owner));
    password.Clear();
    dialog.SetNote("The password is incorrect.");
    Backend->Then([&] {
        Backend->Type("second");
        Backend->Key(VK_RETURN);
    });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    EXPECT_EQ(dialog.Handle(), first);
    EXPECT_STREQ(password.Data(), "second");
    dialog.Close();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindowEnabled(Owner));
}

TEST_F(SecretDialogTest, TabMovesBetweenBoxesAndBackspaceEditsTheFocusedOne)
{
    TSecretText a, b, c;
    TSecretDialog dialog("Caption", "Prompt", "A note\non two lines",
        { TSecretField { "Old:", &a }, TSecretField { "New:", &b }, TSecretField { "Again:", &c } });
    Backend->Then([&] {
        Backend->Type("old1");
        Backend->Key(VK_TAB);
        Backend->Type("new22");
        Backend->Key(VK_BACK);
        Backend->Key(VK_TAB);
        Backend->Type("new2");
        Backend->Key(VK_RETURN);
    });
    EXPECT_TRUE(dialog.ShowModal(Owner));
    EXPECT_STREQ(a.Data(), "old1");
    EXPECT_STREQ(b.Data(), "new2");
    EXPECT_STREQ(c.Data(), "new2");
}

TEST_F(SecretDialogTest, ClickingTheBoxesAndTheButtons)
{
    TSecretText a, b;
    TSecretDialog dialog("Caption", "Prompt", "", { TSecretField { "First:", &a }, TSecretField { "Second:", &b } });
    // Layout: a 3-pixel frame and an 18-pixel caption bar; boxes start at x 145, the first at
    // y 57, the second 29 below; the buttons sit at the bottom right inside the frame.
    Backend->Then([&] {
        HWND window = dialog.Handle();
        TPoint second = ScreenPoint(window, { 200, 57 + 29 + 10 });
        Backend->Click(second.X, second.Y);
        Backend->Type("two");
        TRect client;
        GetClientRect(window, client);
        TPoint cancel = ScreenPoint(window, { client.Right - 3 - 12 - 30, client.Bottom - 3 - 12 - 10 });
        Backend->Click(cancel.X, cancel.Y);
    });
    EXPECT_FALSE(dialog.ShowModal(Owner));
    EXPECT_TRUE(a.Empty());
    EXPECT_STREQ(b.Data(), "two");
}

// The boxes show neither the characters nor their number: the dialog looks the same before and
// after typing.
// Black runs exactly `width` pixels wide, in the row that has the most of them: the masks.
int MaskRuns(const TBitmap& shot, int width)
{
    int best = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        int runs = 0;
        int length = 0;
        for (int x = 0; x <= shot.Width(); ++x) {
            const bool black = x < shot.Width() && (shot.GetPixel(x, y) & 0xFFFFFF) == 0;
            if (black) {
                ++length;
                continue;
            }
            runs += length == width;
            length = 0;
        }
        best = std::max(best, runs);
    }
    return best;
}

TEST_F(SecretDialogTest, TypedCharactersShowAsOneMaskEachAndNothingElse)
{
    TSecretText password;
    TSecretDialog dialog("Screensaver Password", "Type the password to end the screensaver.", "",
        { TSecretField { "Password:", &password } });
    TBitmap empty, secret, other, erased, wide;
    TPoint corner;
    Backend->Then([&] {
        corner = ScreenPoint(dialog.Handle(), { 6, 30 });
        Backend->Pump();
        empty = Backend->Screenshot();
        Backend->Type("secret");
        Backend->Pump();
        secret = Backend->Screenshot();
        for (int i = 0; i < 6; ++i)
            Backend->Key(VK_BACK);
        Backend->Type("zq-x7Y");
        Backend->Pump();
        other = Backend->Screenshot();
        Backend->Key(VK_BACK);
        Backend->Key(VK_BACK);
        Backend->Pump();
        erased = Backend->Screenshot();
        Backend->Key('E', 0x20AC); // a character of three bytes counts once
        Backend->Pump();
        wide = Backend->Screenshot();
        Backend->Key(VK_ESCAPE);
    });
    dialog.ShowModal(Owner);
    EXPECT_EQ(MaskRuns(empty, 5), 0);
    EXPECT_EQ(MaskRuns(secret, 5), 6);
    EXPECT_EQ(MaskRuns(erased, 5), 4);
    EXPECT_EQ(MaskRuns(wide, 5), 5);
    // Two texts of one length show the same picture.
    ASSERT_EQ(secret.Width(), other.Width());
    int differences = 0;
    for (int y = 0; y < secret.Height(); ++y)
        for (int x = 0; x < secret.Width(); ++x)
            differences += (secret.GetPixel(x, y) & 0xFFFFFF) != (other.GetPixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differences, 0) << "the box shows something of the characters";
    // The dialog is on the screen at all, in its grey face colour.
    EXPECT_EQ(secret.GetPixel(corner.X, corner.Y) & 0xFFFFFF, 0xC0C0C0u);
    if (const char* path = std::getenv("LEAF_PASSWORD_SCREENSHOT")) {
        TMemoryStream file;
        WriteBmp(file, secret);
        file.SaveToFile(path);
    }
}

} // namespace
