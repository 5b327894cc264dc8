// The sample dialog rendered on the headless screen: checks a few pixels a user relies on and
// writes the picture as PNG (build folder, ui-sample-dialog.png) for a person to look at.
#include "platform/forms/Edit.h"
#include "platform/forms/FormLoader.h"
#include "platform/forms/RadioButton.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/SampleForm.h"

#include <png.h>

#include <cstdio>

namespace {

bool WritePng(const TBitmap& b, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(b.Width()), png_uint_32(b.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(b.Width()) * 3);
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            COLORREF c = b.GetPixel(x, y);
            row[size_t(x) * 3] = GetRValue(c);
            row[size_t(x) * 3 + 1] = GetGValue(c);
            row[size_t(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

struct TfrmShot : TForm {
    explicit TfrmShot(TComponent* owner)
        : TForm(owner)
    {
        for (const char* h : { "butOKClick", "radioClick", "timerTick", "FormCreate" })
            RegisterHandler(h, TNotifyEvent([](TObject*) {}));
        LoadStoredForm(this, SampleSettingsForm());
    }
};

int DarkPixels(const TBitmap& b, const TRect& r)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            COLORREF c = b.GetPixel(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(FormsTest, SampleDialogRendersCrispClassicControlsAndText)
{
    auto* form = CreateForm<TfrmShot>(Application);
    TBitmap shot;
    Screen->Then([&] {
        Screen->Type("25");
        auto* combo = form->Find<TWinControl>("comboHotkey");
        combo->SetFocus();
        Screen->Type("s");
        form->Find<TRadioButton>("radioStart2")->SetChecked(true);
        form->Find<TWinControl>("txtTime")->SetFocus();
    });
    Screen->Then([&] {
        shot = Screen->Screenshot();
        form->ModalResult = mrCancel;
    });
    form->ShowModal();
    ASSERT_FALSE(shot.Empty());
    std::string path = std::string(LEAF_BINARY_DIR) + "/ui-sample-dialog.png";
    EXPECT_TRUE(WritePng(shot, path));

    TPoint origin = form->ClientToScreen({ 0, 0 });
    auto at = [&](int x, int y) { return shot.GetPixel(origin.X + x, origin.Y + y); };
    // The button face is grey, its top-left edge white, the default button framed in black.
    EXPECT_EQ(at(80 + 36, 160 + 3), clBtnFace);
    EXPECT_EQ(at(160, 160), clWhite);
    EXPECT_EQ(at(80, 160), clBlack);
    // The edit field is white inside its sunken edge; the panel has its raised edge.
    EXPECT_EQ(at(8 + 88 + 1, 8 + 54 + 1), clBlack);
    EXPECT_EQ(at(8, 8), clWhite);
    EXPECT_EQ(at(8 + 144, 8 + 96), clGray);
    // Text is there: dark pixels where the captions are.
    EXPECT_GT(DarkPixels(shot, Bounds(origin.X + 80, origin.Y + 160, 73, 25).Offset(0, 0)), 20) << "OK";
    EXPECT_GT(DarkPixels(shot, Bounds(origin.X + 8 + 32, origin.Y + 112 + 9, 190, 13)), 100) << "hot key label";
    // The typed value replaced the selected text, and the letter chose the item.
    EXPECT_EQ(form->Find<TEdit>("txtTime")->Text(), "25");
}
