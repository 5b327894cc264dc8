// The bitmap viewer on the headless screen: its stored form, the paint box that follows the
// dialog's size, the picture drawn unscaled with its size in the label, Escape and OK.
#include "sprite/Dshowbit.h"

#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace {

// Runs the bitmap viewer dialog on a headless 1280 x 800 screen and checks it from creation to its
// modal result. Each test gets a fresh backend, application and form. The first two examine the
// form without showing it; the last two hand it a bitmap and queue key presses through the backend
// before ShowModal, which gives control back only once the dialog ends.
class ShowBitmap : public testing::Test {
protected:
    void SetUp() override
    {
        Backend = &UseHeadlessBackend(1280, 800);
        ResetApplication();
        Form = CreateForm<TformShowBitmap>(Application);
    }
    void TearDown() override
    {
        // The tests never delete Form; the application it was created with is reset while the
        // window system still stands.
        ResetApplication();
        ShutdownWindowSystem();
    }
    THeadlessBackend* Backend = nullptr;
    TformShowBitmap* Form = nullptr;
};

TEST_F(ShowBitmap, CreatedHiddenFromItsStoredForm)
{
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->HandleAllocated()) << "no window until it is shown";
    EXPECT_EQ(Form->Caption(), "ShowBitmap");
    EXPECT_EQ(Form->Width(), 417);
    EXPECT_EQ(Form->Height(), 332);
    EXPECT_EQ(Form->BorderIcons, biMaximize);
    EXPECT_EQ(Form->ActiveControl(), Form->OKBtn);
    EXPECT_EQ(Form->OKBtn->Kind(), TBitBtnKind::bkOK);
    EXPECT_EQ(Form->OKBtn->ModalResult, mrOk);
    EXPECT_EQ(Form->OKBtn->Spacing, -1);
    EXPECT_EQ(Form->PaintBox1->BoundsRect(), Bounds(8, 56, 393, 241));
    EXPECT_EQ(Form->Label1->Caption(), "Width and Height");
    EXPECT_EQ(Form->Label1->Font.Style, 0) << "the label has its own, regular font";
    EXPECT_EQ(Form->Font.Style, uint8_t(TFontStyle::fsBold));
}

TEST_F(ShowBitmap, PaintBoxFollowsTheDialogSizeAboveItsLimits)
{
    struct Case {
        int Width, Height, BoxWidth, BoxHeight;
    };
    // One form goes through the rows in order. The box is the dialog less 24 in width and less 91
    // in height, each taken only when above 25: 49 gives 25, so 576 remains from the row before,
    // while 50 gives 26 and is accepted.
    const Case cases[] = {
        { 417, 332, 393, 241 }, { 600, 500, 576, 409 }, { 49, 332, 576, 241 }, // too narrow: the width stays as it was
        { 50, 116, 26, 25 + 0 }, // 116 - 91 = 25 is not above 25: the height stays
    };
    int lastHeight = 0;
    for (const Case& c : cases) {
        Form->SetBounds(Form->Left(), Form->Top(), c.Width, c.Height);
        EXPECT_EQ(Form->PaintBox1->Width(), c.BoxWidth) << c.Width << "x" << c.Height;
        // For the 116 row the BoxHeight column is not used: the 241 left by the row before is
        // expected.
        int expectHeight = c.Height - 91 > 25 ? c.BoxHeight : lastHeight;
        EXPECT_EQ(Form->PaintBox1->Height(), expectHeight) << c.Width << "x" << c.Height;
        lastHeight = Form->PaintBox1->Height();
    }
    Form->SetBounds(Form->Left(), Form->Top(), 300, 117);
    EXPECT_EQ(Form->PaintBox1->Height(), 26);
}

TEST_F(ShowBitmap, DrawsThePictureUnscaledClippedAndNamesItsSize)
{
    TBitmap picture(1122, 350);
    picture.Canvas().BrushColor = 0x0000FF;
    picture.Canvas().FillRect({ 0, 0, 1122, 350 });
    picture.SetPixel(0, 0, 0x00FF00);
    Form->ShownBitmap = &picture;
    TBitmap shot;
    // Queued first because ShowModal blocks: the screenshot has to be taken while the dialog is
    // up, and Escape then lets the call return.
    Backend->Then([&] {
        shot = Backend->Screenshot();
        Backend->Key(VK_ESCAPE, 27);
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_EQ(Form->Label1->Caption(), "Width: 1122 Height: 350");

    TPoint origin { 8, 56 };
    ClientToScreen(Form->Handle(), origin);
    EXPECT_EQ(shot.GetPixel(origin.X, origin.Y) & 0xFFFFFF, 0x00FF00u) << "top-left corner at (0, 0)";
    EXPECT_EQ(shot.GetPixel(origin.X + 1, origin.Y) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shot.GetPixel(origin.X + 392, origin.Y + 240) & 0xFFFFFF, 0x0000FFu);
    // Column 395 lies outside the box's 393 columns, but the 1122-wide picture would cover it if
    // it were not clipped.
    EXPECT_NE(shot.GetPixel(origin.X + 393 + 2, origin.Y + 100) & 0xFFFFFF, 0x0000FFu) << "clipped by the paint box";
}

TEST_F(ShowBitmap, OKEndsTheModalDialogWithOK)
{
    TBitmap picture(10, 10);
    Form->ShownBitmap = &picture;
    Backend->Then([&] { Backend->Key(VK_RETURN, 13); });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_FALSE(Form->Visible());
}

} // namespace
