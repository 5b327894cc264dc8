/*
 * Builds the test data that the sprite tests share: an 8-bit palette and strip, a frame list over
 * it, and hand-made byte blocks. MakeStrip draws PatternIndex frame by frame, and MakeList adds
 * frame rectangles at the same offsets, so the two must keep laying frames out alike. The Put
 * functions append to a vector in stored order, and the larger records are composed from them.
 */
#include "SpriteFixtures.h"

#include "platform/core/Stream.h"

#include <algorithm>

namespace fixtures {

std::vector<COLORREF> TestPalette()
{
    // The ramp gives each entry its own red and green and a blue part of 128. The fixed colours
    // have blue 0 or 255, so no ramp entry can equal one of them.
    std::vector<COLORREF> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB(uint8_t(i), uint8_t(255 - i), 128);
    palette[IndexBlack] = clBlack;
    palette[IndexWhite] = clWhite;
    palette[IndexRed] = clRed;
    palette[IndexBlue] = clBlue;
    palette[IndexBlackAgain] = clBlack;
    return palette;
}

uint8_t PatternIndex(int frame, int x, int y)
{
    // Remainders 0 to 3 pick the special colours; the rest give indexes 1 to 240, clear of the
    // fixed entries. Frame 0 has blue at (0, 0) and index 1 + 3 = 4 at (1, 0), where the remainder
    // is 7. White does not occur inside a frame.
    switch ((x * 7 + y * 13 + frame * 31) % 23) {
    case 0:
        return IndexBlue;
    case 1:
        return IndexRed;
    case 2:
        return IndexBlack;
    case 3:
        return IndexBlackAgain;
    default:
        return uint8_t(1 + (x * 3 + y * 5 + frame) % 240);
    }
}

TBitmap MakeStrip(const std::vector<FrameSpec>& frames)
{
    int width = 0;
    int height = 0;
    // Widths add up and the tallest frame sets the height: 3x4 and 5x2 give a strip of 8x4.
    for (const auto& f : frames) {
        width += f.Width;
        height = std::max(height, f.Height);
    }
    TBitmap strip(width, height, TPixelFormat::pf8bit);
    strip.SetPalette(TestPalette());
    // The white goes in first, so the area below a shorter frame stays white.
    for (int y = 0; y < height; ++y)
        std::fill_n(strip.ScanLine(y), width, IndexWhite);
    int left = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < frames[f].Height; ++y)
            for (int x = 0; x < frames[f].Width; ++x)
                strip.ScanLine(y)[left + x] = PatternIndex(int(f), x, y);
        left += frames[f].Width;
    }
    return strip;
}

std::unique_ptr<TFrameList> MakeList(const std::vector<FrameSpec>& frames, COLORREF color)
{
    auto list = std::make_unique<TFrameList>(color);
    int left = 0;
    for (const auto& f : frames) {
        list->AddFrame(f.Name, left, 0, f.Width, f.Height);
        left += f.Width;
    }
    list->Bitmap().Assign(MakeStrip(frames));
    // Called last, when the frames and the strip it works on are both in place.
    list->KeyLoadedStrip();
    return list;
}

std::vector<uint8_t> WriteBlock(TFrameList& list)
{
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

std::vector<uint8_t> WriteBlock(const TSequenceList& list)
{
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

void PutU8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

void PutI16(std::vector<uint8_t>& out, int16_t v)
{
    // The conversion to unsigned makes negative values split into two's complement bytes: -5 is
    // 0xFFFB and is stored as FB FF.
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const std::string& name, const std::string& leftover)
{
    // Name and leftover together must fit into the 80 bytes behind the length byte, since the
    // copies do not check the size. The length counts the name alone.
    std::vector<uint8_t> field(81, 0);
    field[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), field.begin() + 1);
    std::copy(leftover.begin(), leftover.end(), field.begin() + 1 + name.size());
    out.insert(out.end(), field.begin(), field.end());
}

void PutFrameRecord(std::vector<uint8_t>& out, const std::string& name, int left, int top, int width, int height,
    uint8_t testByte, const std::string& leftover)
{
    PutU8(out, testByte);
    PutName(out, name, leftover);
    PutI16(out, int16_t(left));
    PutI16(out, int16_t(top));
    PutI16(out, int16_t(width));
    PutI16(out, int16_t(height));
}

std::vector<uint8_t> HandMadeBmp(const TBitmap& strip8)
{
    const int width = strip8.Width();
    const int height = strip8.Height();
    // BMP rows are padded to a multiple of four bytes, so a width of 5 takes 8.
    const uint32_t rowBytes = uint32_t((width + 3) / 4 * 4);
    // The pixels start behind the 14-byte file header, the 40-byte info header and 256 colours of
    // four bytes: 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutU32(out, offset + rowBytes * uint32_t(height));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, 40);
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));
    PutI16(out, 1);
    PutI16(out, 8);
    PutU32(out, 0);
    PutU32(out, rowBytes * uint32_t(height));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 256);
    PutU32(out, 0);
    std::vector<COLORREF> palette = strip8.Palette();
    // A shorter palette is filled up with black, because the headers promise 256 entries and the
    // pixel offset counts on them.
    palette.resize(256, 0);
    for (COLORREF c : palette) {
        // BMP colour entries are stored blue, green, red, then a zero byte.
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
        out.push_back(0);
    }
    // A positive height in the header means that the bottom row comes first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = strip8.ScanLine(y);
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), rowBytes - uint32_t(width), 0);
    }
    return out;
}

std::vector<COLORREF> Pixels(const TBitmap& bitmap, const TRect& rect)
{
    std::vector<COLORREF> result;
    // Right and Bottom are exclusive, so a rectangle 2 wide and 3 high gives six colours.
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            result.push_back(bitmap.GetPixel(x, y));
    return result;
}

} // namespace fixtures
