// The sprite data stored in the main form, byte for byte: the logos and leaves frame lists
// (records, strip size and BMP format, palette) and the two sequence lists (names with their
// leftovers, steps, moves, times).
#include "tests/resources/ResourceFiles.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

// One 90-byte record taken apart: the test byte at 0, the name's length at 1, an 80-byte name
// field at 2 to 81, then four signed 16-bit numbers at 82, 84, 86 and 88.
struct TRecord {
    uint8_t TestByte;
    std::string Name;
    std::vector<uint8_t> Leftover; // name field bytes behind the name
    int Left, Top, Width, Height;
};

// The block opens with a 16-bit count and the records follow without gaps, so record 1 starts at 2
// + 90 = 92.
std::vector<TRecord> FrameRecords(const std::vector<uint8_t>& block)
{
    std::vector<TRecord> out;
    int count = I16(block, 0);
    for (int i = 0; i < count; ++i) {
        size_t at = 2 + 90 * size_t(i);
        // at() throws when the block ends before this byte, which also covers the unchecked read
        // of block[at] below. The length may be at most 80, the size of the name field, for the
        // leftover range to be valid.
        uint8_t length = block.at(at + 1);
        TRecord r;
        r.TestByte = block[at];
        r.Name.assign(reinterpret_cast<const char*>(&block[at + 2]), length);
        // For "ster" the length is 4, so the leftover is the 76 bytes from at + 6 to at + 81.
        r.Leftover.assign(block.begin() + long(at + 2 + length), block.begin() + long(at + 82));
        r.Left = I16(block, at + 82);
        r.Top = I16(block, at + 84);
        r.Width = I16(block, at + 86);
        r.Height = I16(block, at + 88);
        out.push_back(r);
    }
    return out;
}

// The name must be that of a component in the form, since the pointer is dereferenced without a
// test.
const TFormObject& Sprite(const TFormObject& form, const char* name)
{
    return *form.FindChild(name);
}

// BlockSize counts the whole property, StripSize only the BMP inside it. For the logos 2 + 3 * 90
// + 4 + 394478 = 394754.
struct TStripFacts {
    size_t BlockSize;
    int Frames;
    uint32_t StripSize;
    int Width, Height;
};

// The strip BMP that follows the records: header fields the stored lists fix.
void ExpectStrip(const std::vector<uint8_t>& block, const TStripFacts& f)
{
    // A failed ASSERT leaves only this helper, not the test that called it. It keeps the unchecked
    // block[] reads below from running on a block of another size.
    ASSERT_EQ(block.size(), f.BlockSize);
    ASSERT_EQ(I16(block, 0), f.Frames);
    const size_t strip = 2 + 90 * size_t(f.Frames);
    EXPECT_EQ(U32(block, strip), f.StripSize);
    // A 4-byte size stands between the records and the BMP, so the same number is stored twice:
    // there and in the BMP's own file header.
    const size_t bmp = strip + 4;
    EXPECT_EQ(block[bmp], 'B');
    EXPECT_EQ(block[bmp + 1], 'M');
    EXPECT_EQ(U32(block, bmp + 2), f.StripSize); // file size
    // 14 bytes of file header, 40 of information header and 256 palette entries of 4 bytes make
    // 1078.
    EXPECT_EQ(U32(block, bmp + 10), 1078u); // pixel rows
    EXPECT_EQ(U32(block, bmp + 14), 40u); // information header
    EXPECT_EQ(I32(block, bmp + 18), f.Width);
    EXPECT_EQ(I32(block, bmp + 22), f.Height); // positive: bottom-up
    EXPECT_EQ(U16(block, bmp + 28), 8); // bits per pixel
    EXPECT_EQ(U32(block, bmp + 30), 0u); // no compression
    // At 8 bits per pixel a count of zero means the full palette, so both values describe the same
    // 256-entry table.
    uint32_t used = U32(block, bmp + 46);
    EXPECT_TRUE(used == 0 || used == 256) << used;
    // Rows padded to 4 bytes, bottom-up, right behind the 256-entry table.
    EXPECT_EQ(f.StripSize, 1078u + uint32_t((f.Width + 3) / 4 * 4) * uint32_t(f.Height));
}

// Colour (0x00BBGGRR) of the strip pixel (x, y), y from the top.
uint32_t StripPixel(const std::vector<uint8_t>& block, int frames, int width, int height, int x, int y)
{
    // Rows are stored from the bottom up, so y = 0 in a strip 350 high reads stored row 349. The
    // byte found there is a palette index, not a colour.
    const size_t bmp = 2 + 90 * size_t(frames) + 4;
    const size_t stride = size_t((width + 3) / 4 * 4);
    uint8_t index = block.at(bmp + 1078 + stride * size_t(height - 1 - y) + size_t(x));
    const size_t entry = bmp + 54 + 4 * size_t(index);
    // A palette entry holds blue, green, red and a spare byte, while the result has red lowest.
    // The bytes 0, 127, 0 give 0x007F00, and 255, 0, 0 give 0xFF0000.
    return uint32_t(block[entry + 2]) | (uint32_t(block[entry + 1]) << 8) | (uint32_t(block[entry]) << 16);
}

// The stored order of the leaf frames: for each of the five leaves number 30 comes first, then 02
// to 28, then the name without a number. That makes 16 names a leaf and 80 in all.
std::vector<std::string> LeafNames()
{
    std::vector<std::string> names;
    for (int k = 1; k <= 5; ++k) {
        std::string prefix = "blad" + std::to_string(k) + "_";
        names.push_back(prefix + "30");
        for (int n = 2; n <= 28; n += 2) {
            int shown = n;
            // Three names break the even numbering: 19 for 18 in leaf 2, 11 for 12 and 15 for 16
            // in leaf 4. Only the shown number changes, so the loop keeps its even steps. The
            // sequence test's frameOf has the same exceptions and must agree.
            if (k == 2 && n == 18)
                shown = 19;
            if (k == 4 && n == 12)
                shown = 11;
            if (k == 4 && n == 16)
                shown = 15;
            char digits[16];
            std::snprintf(digits, sizeof digits, "%02d", shown);
            names.push_back(prefix + digits);
        }
        names.push_back(prefix);
    }
    return names;
}

} // namespace

TEST(StoredSpriteData, LogosFrameList)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto& block = BinaryProperty(Sprite(form, "spriteLogos"), "FrameList.Data");
    ExpectStrip(block, { 394754, 3, 394478, 1122, 350 });
    auto records = FrameRecords(block);
    ASSERT_EQ(records.size(), 3u);
    // The frames lie side by side: 0 + 357 = 357, 357 + 269 = 626, and 626 + 496 = 1122, the
    // strip's width.
    const TRecord expected[] = { { 0, "ster", {}, 0, 0, 357, 350 }, { 0, "etiket", {}, 357, 0, 269, 335 },
        { 0, "bar", {}, 626, 0, 496, 186 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].TestByte, 0);
        EXPECT_EQ(records[i].Name, expected[i].Name);
        EXPECT_EQ(records[i].Leftover, std::vector<uint8_t>(80 - expected[i].Name.size(), 0));
        EXPECT_EQ(records[i].Left, expected[i].Left);
        EXPECT_EQ(records[i].Top, 0);
        EXPECT_EQ(records[i].Width, expected[i].Width);
        EXPECT_EQ(records[i].Height, expected[i].Height);
    }
    // Logo pixels are never the transparent black; the surround is green at every frame's
    // corners; strip pixels below the shorter frames are white.
    for (const auto& r : records) {
        // The colour is compared and not the index, so any palette entry holding black would be
        // caught. ASSERT stops at the first bad pixel and spares a message for each of the others.
        for (int y = 0; y < r.Height; ++y)
            for (int x = 0; x < r.Width; ++x)
                ASSERT_NE(StripPixel(block, 3, 1122, 350, r.Left + x, y), 0u) << r.Name << " " << x << "," << y;
        for (auto [x, y] :
            { std::pair { 0, 0 }, { r.Width - 1, 0 }, { 0, r.Height - 1 }, { r.Width - 1, r.Height - 1 } })
            EXPECT_EQ(StripPixel(block, 3, 1122, 350, r.Left + x, y), 0x007F00u) << r.Name;
        // "ster" fills the full 350 rows and skips this loop; "etiket" has 15 rows below it and
        // "bar" 164.
        for (int y = r.Height; y < 350; ++y)
            for (int x = 0; x < r.Width; ++x)
                ASSERT_EQ(StripPixel(block, 3, 1122, 350, r.Left + x, y), 0xFFFFFFu) << r.Name;
    }
    // A sequence count of zero and nothing behind it: the logos have no sequences.
    EXPECT_EQ(BinaryProperty(Sprite(form, "spriteLogos"), "SequenceList.Data"), (std::vector<uint8_t> { 0, 0 }));
}

TEST(StoredSpriteData, LeavesFrameList)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto& block = BinaryProperty(Sprite(form, "spriteBladeren"), "FrameList.Data");
    ExpectStrip(block, { 2197380, 80, 2190174, 10085, 217 });
    // Palette entry 252 is pure blue.
    const size_t entry252 = 2 + 90 * 80 + 4 + 54 + 4 * 252;
    // The entry starts at 2 + 7200 + 4 + 54 + 1008 = 8268, with its blue byte first.
    EXPECT_EQ(block[entry252], 255); // blue
    EXPECT_EQ(block[entry252 + 1], 0);
    EXPECT_EQ(block[entry252 + 2], 0);
    // With blue in no other entry, a pixel is blue exactly when its index is 252.
    for (int i = 0; i < 256; ++i)
        if (i != 252) {
            const size_t e = 2 + 90 * 80 + 4 + 54 + 4 * size_t(i);
            EXPECT_FALSE(block[e] == 255 && block[e + 1] == 0 && block[e + 2] == 0) << "blue also at entry " << i;
        }

    auto records = FrameRecords(block);
    auto names = LeafNames();
    // Must stop the test on a mismatch, because the loop below indexes both lists up to 79.
    ASSERT_EQ(records.size(), 80u);
    std::map<std::string, std::pair<int, int>> sizes;
    int left = 0, maxW = 0, maxH = 0, minW = 1 << 30;
    std::string widest, narrowest;
    for (int i = 0; i < 80; ++i) {
        const TRecord& r = records[i];
        EXPECT_EQ(r.TestByte, 0);
        EXPECT_EQ(r.Name, names[i]) << i;
        EXPECT_EQ(r.Leftover, std::vector<uint8_t>(80 - r.Name.size(), 0)) << r.Name;
        // Each frame must begin where the one before it ended, so after the loop left is the sum
        // of all widths and has to equal the strip's width.
        EXPECT_EQ(r.Left, left) << r.Name;
        EXPECT_EQ(r.Top, 0) << r.Name;
        left += r.Width;
        sizes[r.Name] = { r.Width, r.Height };
        // The strict comparison keeps the first of several equally wide frames; the narrowest is
        // chosen the same way.
        if (r.Width > maxW) {
            maxW = r.Width;
            widest = r.Name;
        }
        if (r.Width < minW) {
            minW = r.Width;
            narrowest = r.Name;
        }
        maxH = std::max(maxH, r.Height);
    }
    EXPECT_EQ(left, 10085);
    for (const TRecord& r : records)
        for (int y = r.Height; y < 217; ++y)
            for (int x = 0; x < r.Width; ++x)
                ASSERT_EQ(StripPixel(block, 80, 10085, 217, r.Left + x, y), 0xFFFFFFu) << r.Name;
    EXPECT_EQ(maxH, 217);
    EXPECT_EQ(widest, "blad5_06");
    EXPECT_EQ(narrowest, "blad2_22");
    const std::pair<const char*, std::pair<int, int>> fixed[] = { { "blad1_", { 140, 98 } }, { "blad2_", { 86, 138 } },
        { "blad3_", { 144, 167 } }, { "blad4_", { 113, 145 } }, { "blad5_", { 216, 211 } },
        { "blad5_02", { 220, 211 } }, { "blad5_06", { 224, 217 } }, { "blad2_22", { 42, 98 } } };
    // An absent name would be added by the map with size 0 by 0, so it fails the comparison
    // instead of ending the test.
    for (const auto& [name, size] : fixed)
        EXPECT_EQ(sizes[name], size) << name;
}

TEST(StoredSpriteData, LeavesSequenceList)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto& block = BinaryProperty(Sprite(form, "spriteBladeren"), "SequenceList.Data");
    // Five sequences, each an 83-byte head and 16 steps of 93 bytes: 2 + 5 * (83 + 1488) = 7857.
    // The unchecked reads below rely on this size.
    ASSERT_EQ(block.size(), 7857u);
    ASSERT_EQ(I16(block, 0), 5);
    // Leaf numbers as stored: the first sequence is WAAI4, and the first row of moves belongs to
    // it.
    const int order[] = { 4, 1, 2, 3, 5 };
    // Moves of steps 0 … 15, per sequence in stored order.
    const int moves[5][16][2] = {
        { { 1, 1 }, { -9, -25 }, { -11, -22 }, { -16, -21 }, { -18, -21 }, { -17, -31 }, { 11, -24 }, { -59, 0 },
            { -49, -16 }, { -50, -31 }, { -62, -22 }, { -36, -10 }, { -17, -6 }, { -27, -7 }, { -37, -8 },
            { -31, -8 } },
        { { -1, 0 }, { 76, -39 }, { 88, -35 }, { 80, -20 }, { 52, 13 }, { 7, 25 }, { -39, 25 }, { -72, 14 },
            { -33, -4 }, { 1, -29 }, { 37, -39 }, { 47, -21 }, { 19, -15 }, { 35, -6 }, { 47, -1 }, { 53, 1 } },
        { { -1, 1 }, { 39, -15 }, { 41, -17 }, { 40, -24 }, { 32, -28 }, { 19, -39 }, { -42, -40 }, { -61, -25 },
            { 14, -48 }, { 93, -12 }, { 81, 17 }, { 58, 14 }, { 6, 30 }, { 20, 27 }, { 33, 11 }, { 34, 23 } },
        { { 2, 1 }, { 48, 23 }, { 66, 44 }, { 69, 47 }, { 49, 35 }, { 10, 32 }, { -51, 55 }, { -63, -11 }, { 2, -37 },
            { 0, -50 }, { 17, -45 }, { 67, -2 }, { 82, 24 }, { 76, 22 }, { 36, 55 }, { 26, 73 } },
        { { -1, 0 }, { 20, -13 }, { 23, -13 }, { 26, -10 }, { 27, -9 }, { 27, -15 }, { 30, -27 }, { 11, -18 },
            { 85, -11 }, { 50, 9 }, { 9, -9 }, { 12, -16 }, { 14, -20 }, { 6, -23 }, { 6, -24 }, { 11, -24 } },
    };
    // Ends every step at bytes 87 to 92. Compared as raw bytes, so no number conversion can blur a
    // difference.
    const uint8_t tenth[6] = { 0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C };
    // Frames per step: the resting frame, then the numbers 02 … 30, with the group's exceptions.
    auto frameOf = [](int k, int step) {
        std::string prefix = "blad" + std::to_string(k) + "_";
        if (step == 0)
            return prefix;
        // Step 1 gives 02 and step 15 gives 30. In leaf 2, step 9 gives 18 and is turned into 19.
        int n = 2 * step;
        if (k == 2 && n == 18)
            n = 19;
        if (k == 4 && n == 12)
            n = 11;
        if (k == 4 && n == 16)
            n = 15;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", n);
        return prefix + digits;
    };

    size_t at = 2;
    for (int s = 0; s < 5; ++s) {
        const std::string name = "WAAI" + std::to_string(order[s]);
        ASSERT_EQ(block[at], name.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[at + 1]), name.size()), name);
        // The leftover of "New Sequence" behind the name, then zeros.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[at + 6]), 7), "equence");
        // The five letters of the name cover "New S" at 1 to 5 and the leftover fills 6 to 12, so
        // the zeros run from 13 to the end of the field at 80.
        for (size_t i = at + 13; i < at + 81; ++i)
            ASSERT_EQ(block[i], 0) << name;
        ASSERT_EQ(I16(block, at + 81), 16);
        // One length byte, the 80-byte name field and the 16-bit step count make 83.
        at += 83;
        for (int step = 0; step < 16; ++step) {
            // The frame depends on the leaf number order[s], but the moves further down on the
            // stored position s. For s = 0 that is leaf 4 with moves[0].
            const std::string frame = frameOf(order[s], step);
            ASSERT_EQ(block[at], frame.size()) << name << " step " << step;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[at + 1]), frame.size()), frame);
            for (size_t i = at + 1 + frame.size(); i < at + 81; ++i)
                ASSERT_EQ(block[i], 0) << name << " step " << step;
            // The moves are signed: step 1 of WAAI4 goes -9 across and -25 down, so I16 is needed
            // and not U16.
            EXPECT_EQ(I16(block, at + 81), moves[s][step][0]) << name << " step " << step;
            EXPECT_EQ(I16(block, at + 83), moves[s][step][1]) << name << " step " << step;
            EXPECT_EQ(I16(block, at + 85), 0) << name << " step " << step;
            EXPECT_TRUE(std::equal(tenth, tenth + 6, block.begin() + long(at + 87))) << name << " step " << step;
            at += 93;
        }
    }
    // Landing exactly on the end shows that no bytes follow the last step.
    EXPECT_EQ(at, block.size());
}
