// The committed pictures are what the drawing code makes now: masks, texture and logos drawn
// afresh equal, pixel for pixel, those stored in the main form. A change to the drawing code
// that was not followed by regenerating resources/ shows here.
#include "tests/resources/ResourceFiles.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/Logos.h"
#include "tools/pictures/Masks.h"
#include "tools/pictures/Texture.h"

#include <gtest/gtest.h>

namespace {

TBitmap ReadBmpBytes(const std::vector<uint8_t>& bytes, size_t offset)
{
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin() + long(offset), bytes.end()));
    TBitmap bitmap;
    ReadBmp(stream, bitmap, stream.Size());
    return bitmap;
}

// Number of pixels whose colours differ.
int Differences(const TBitmap& stored, const TIndexedImage& drawn)
{
    EXPECT_EQ(stored.Width(), drawn.Width);
    EXPECT_EQ(stored.Height(), drawn.Height);
    int differ = 0;
    for (int y = 0; y < drawn.Height; ++y)
        for (int x = 0; x < drawn.Width; ++x)
            differ += stored.GetPixel(x, y) != drawn.ColorAt(x, y);
    return differ;
}

class DrawingsMatch : public ::testing::Test {
protected:
    static void TearDownTestSuite() { ReleaseDrawingCaches(); }
};

} // namespace

TEST_F(DrawingsMatch, MasksAndTexture)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const char* masks[] = { "imgMaskStar", "imgMaskEtiket", "imgMaskBar" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            Differences(ReadBmpBytes(BinaryProperty(*form.FindChild(masks[i]), "Picture.Data"), 12), DrawLogoMask(i)),
            0)
            << masks[i];
    EXPECT_EQ(
        Differences(ReadBmpBytes(BinaryProperty(*form.FindChild("bmpBack"), "Picture.Data"), 12), DrawTexture()), 0);
}

TEST_F(DrawingsMatch, LogoStrip)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto& block = BinaryProperty(*form.FindChild("spriteLogos"), "FrameList.Data");
    EXPECT_EQ(Differences(ReadBmpBytes(block, 2 + 3 * 90 + 4), BuildLogoStrip().Strip), 0);
}
