// The pictures stored in the forms and the icon files: the three logo masks (format, colours,
// exact black extents, and that each encloses its logo where the scene places both), the
// texture with its specks, the about picture, and the six icons.
#include "tests/resources/ResourceFiles.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/Icon.h"
#include "resources/Resources.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Picture.Data: the class name "TBitmap" as a short string, a 32-bit size, then the BMP file.
TBitmap PictureOf(const TFormObject& form, const std::string& component, std::vector<uint8_t>* bmpBytes = nullptr)
{
    const auto& data = BinaryProperty(*form.FindChild(component), "Picture.Data");
    EXPECT_EQ(data.at(0), 7);
    EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 8), "TBitmap");
    const uint32_t size = U32(data, 8);
    EXPECT_EQ(size, data.size() - 12);
    if (bmpBytes)
        bmpBytes->assign(data.begin() + 12, data.end());
    TMemoryStream stream(std::vector<uint8_t>(data.begin() + 12, data.end()));
    TBitmap bitmap;
    ReadBmp(stream, bitmap, size);
    return bitmap;
}

struct TMaskCase {
    const char* Component;
    int Left, Top, Right, Bottom; // black extents, inclusive
    int LogoIndex, LogoWidth, LogoHeight, LogoLeft; // the logo frame in the logos strip
};
const TMaskCase MaskCases[] = {
    { "imgMaskStar", 85, 0, 503, 392, 0, 357, 350, 0 },
    { "imgMaskEtiket", 142, 7, 455, 387, 1, 269, 335, 357 },
    { "imgMaskBar", 20, 73, 577, 326, 2, 496, 186, 626 },
};

void PrintTo(const TMaskCase& c, std::ostream* os)
{
    *os << c.Component;
}

class MaskTest : public ::testing::TestWithParam<TMaskCase> { };

} // namespace

TEST_P(MaskTest, OneBitWhiteAndBlackWithTheStatedExtents)
{
    const TMaskCase& c = GetParam();
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    std::vector<uint8_t> bmp;
    TBitmap mask = PictureOf(form, c.Component, &bmp);
    ASSERT_EQ(mask.Width(), 600);
    ASSERT_EQ(mask.Height(), 400);
    EXPECT_EQ(mask.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(U16(bmp, 28), 1); // bits per pixel in the file
    // Palette index 0 white, index 1 black (colour table entries B, G, R, 0).
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 62),
        (std::vector<uint8_t> { 255, 255, 255, 0, 0, 0, 0, 0 }));
    int left = 600, top = 400, right = -1, bottom = -1;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            COLORREF p = mask.GetPixel(x, y);
            ASSERT_TRUE(p == clBlack || p == clWhite) << x << "," << y;
            if (p == clBlack) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(top, c.Top);
    EXPECT_EQ(right, c.Right);
    EXPECT_EQ(bottom, c.Bottom);
}

// The scene centres the logo on the window and the mask on the screen (integer halving toward
// zero); every drawn logo pixel (not the green surround) must then lie on black, with a margin
// of black around it, on screens of either parity.
TEST_P(MaskTest, EnclosesItsLogoWithAMarginOnEveryScreen)
{
    const TMaskCase& c = GetParam();
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    TBitmap mask = PictureOf(form, c.Component);
    const auto& block = BinaryProperty(*form.FindChild("spriteLogos"), "FrameList.Data");
    TMemoryStream stream(std::vector<uint8_t>(block.begin() + 2 + 3 * 90 + 4, block.end()));
    TBitmap strip;
    ReadBmp(stream, strip, stream.Size());
    const int margin = 8;
    int drawn = 0;
    for (auto [w, h] : { std::pair { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 1024 }, { 1366, 768 },
             { 1365, 767 }, { 1920, 1080 } }) {
        const int logoX = (w - c.LogoWidth) / 2, logoY = (h - c.LogoHeight) / 2;
        const int maskX = w / 2 - 300, maskY = h / 2 - 200;
        for (int y = 0; y < c.LogoHeight; ++y)
            for (int x = 0; x < c.LogoWidth; ++x) {
                if (strip.GetPixel(c.LogoLeft + x, y) == RGB(0, 127, 0))
                    continue;
                ++drawn;
                const int mx = logoX + x - maskX, my = logoY + y - maskY;
                for (int dy = -margin; dy <= margin; dy += margin)
                    for (int dx = -margin; dx <= margin; dx += margin)
                        ASSERT_EQ(mask.GetPixel(mx + dx, my + dy), clBlack)
                            << "screen " << w << "x" << h << " logo pixel " << x << "," << y;
            }
    }
    EXPECT_GT(drawn, 7 * c.LogoWidth * c.LogoHeight / 3); // a real logo, not just surround
}

INSTANTIATE_TEST_SUITE_P(Logos, MaskTest, ::testing::ValuesIn(MaskCases),
    [](const auto& testInfo) { return std::string(testInfo.param.Component); });

TEST(StoredPictures, TextureIsGreenWithFiveSpecks)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    std::vector<uint8_t> bmp;
    TBitmap texture = PictureOf(form, "bmpBack", &bmp);
    ASSERT_EQ(texture.Width(), 100);
    ASSERT_EQ(texture.Height(), 100);
    EXPECT_EQ(texture.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(U16(bmp, 28), 8);
    std::map<COLORREF, int> counts;
    std::vector<std::pair<int, int>> specks;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            COLORREF p = texture.GetPixel(x, y);
            ++counts[p];
            if (p != RGB(0, 127, 0))
                specks.push_back({ x, y });
        }
    EXPECT_EQ(counts,
        (std::map<COLORREF, int> { { RGB(0, 127, 0), 9995 }, { RGB(128, 128, 128), 3 }, { RGB(85, 95, 85), 2 } }));
    // Scattered: no two specks touch, also across the tile's edges.
    for (size_t i = 0; i < specks.size(); ++i)
        for (size_t j = i + 1; j < specks.size(); ++j) {
            int dx = std::abs(specks[i].first - specks[j].first), dy = std::abs(specks[i].second - specks[j].second);
            EXPECT_GT(std::max(std::min(dx, 100 - dx), std::min(dy, 100 - dy)), 10);
        }
}

TEST(StoredPictures, AboutPictureIs224By242With256Colours)
{
    TFormObject form = LoadStoredForm("TfrmAbout.dfm");
    std::vector<uint8_t> bmp;
    TBitmap about = PictureOf(form, "Image1", &bmp);
    EXPECT_EQ(about.Width(), 224);
    EXPECT_EQ(about.Height(), 242);
    EXPECT_EQ(U16(bmp, 28), 8);
    EXPECT_EQ(U32(bmp, 10), 1078u);
    std::map<COLORREF, int> colours;
    for (int y = 0; y < 242; ++y)
        for (int x = 0; x < 224; ++x)
            ++colours[about.GetPixel(x, y)];
    EXPECT_GT(colours.size(), 100u); // a real picture, not a flat fill
}

TEST(StoredIcons, SixIconsEachIn16And256Colours)
{
    ASSERT_EQ(IconCount(), 6);
    for (int index = 0; index < 6; ++index) {
        auto bytes = FindIconByIndex(index);
        ASSERT_FALSE(bytes.empty()) << index;
        std::vector<uint8_t> ico(bytes.begin(), bytes.end());
        EXPECT_EQ(U16(ico, 0), 0);
        EXPECT_EQ(U16(ico, 2), 1);
        ASSERT_EQ(U16(ico, 4), 2);
        std::vector<int> depths;
        for (int e = 0; e < 2; ++e) {
            const size_t entry = 6 + 16 * size_t(e);
            EXPECT_EQ(ico[entry], 32);
            EXPECT_EQ(ico[entry + 1], 32);
            const size_t image = U32(ico, entry + 12);
            EXPECT_EQ(I32(ico, image + 4), 32);
            EXPECT_EQ(I32(ico, image + 8), 64); // colour rows and AND mask
            depths.push_back(U16(ico, image + 14));
            EXPECT_EQ(U32(ico, entry + 8), 40u + (4u << depths.back()) + 32u * 32u * depths.back() / 8 + 128u);
        }
        EXPECT_EQ(depths, (std::vector<int> { 4, 8 }));
        // The reader takes the 256-colour image; the leaf shows, the corners are transparent.
        TIcon icon = TIcon::FromIcoBytes(bytes);
        EXPECT_EQ(icon.Width(), 32);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += icon.Mask().GetPixel(x, y) == clBlack;
        EXPECT_GT(opaque, 150) << index;
        EXPECT_LT(opaque, 32 * 32) << index;
    }
    EXPECT_EQ(FindIconById(101).data(), FindIconByIndex(1).data());
    EXPECT_EQ(FindIconById(105).data(), FindIconByIndex(5).data());
    EXPECT_TRUE(FindIconById(106).empty());
    EXPECT_TRUE(FindIconByIndex(6).empty());
}

TEST(StoredIcons, CompiledInResourcesEqualTheFiles)
{
    for (const char* name : { "TfrmMain.dfm", "TfrmAbout.dfm", "TformShowBitmap.dfm", "leafsaver.ico", "103.ico" }) {
        auto embedded = FindResource(name);
        std::vector<uint8_t> file = LoadResourceFile(name);
        EXPECT_EQ(std::vector<uint8_t>(embedded.begin(), embedded.end()), file) << name;
    }
    EXPECT_EQ(FindFormResource("TfrmMain").size(), LoadResourceFile("TfrmMain.dfm").size());
    EXPECT_EQ(FindFormResource("tfrmmain").data(), FindFormResource("TfrmMain").data());
    EXPECT_TRUE(FindFormResource("TfrmNothing").empty());
}

namespace {

// Resident kB of the mapping of this process that holds address.
long ResidentKbOfMappingAt(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        // A mapping's header line starts with its address range in lower-case hex; its
        // fields ("Rss:") start with a capital.
        unsigned long begin = 0, end = 0;
        if (!line.empty() && !std::isupper(static_cast<unsigned char>(line[0]))
            && std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) == 2) {
            inside = uintptr_t(address) >= begin && uintptr_t(address) < end;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

} // namespace

// Released pages leave the process's resident memory, and the bytes read the same afterwards.
TEST(StoredForms, ReleasedResourcePagesReadTheSameAgain)
{
    const auto form = FindFormResource("TfrmMain");
    ASSERT_GT(form.size(), 1000000u);
    unsigned sum = 0;
    for (uint8_t b : form)
        sum += b;
    const long before = ResidentKbOfMappingAt(form.data());
    ASSERT_GT(before, 0);
    ReleaseResourcePages(form);
    const long after = ResidentKbOfMappingAt(form.data());
    EXPECT_LE(after, before - long(form.size() / 1024) / 2) << sum;

    const std::vector<uint8_t> file = LoadResourceFile("TfrmMain.dfm");
    EXPECT_EQ(std::vector<uint8_t>(form.begin(), form.end()), file);
    // A view smaller than a page holds no whole page: nothing to release, nothing changes.
    ReleaseResourcePages(form.subspan(10, 100));
    EXPECT_EQ(std::vector<uint8_t>(form.begin(), form.end()), file);
}
