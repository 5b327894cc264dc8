// Small strips, frame lists and byte blocks for the sprite tests.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// Palette indexes with fixed colours; every other entry is a colour of its own.
constexpr uint8_t IndexBlack = 0;
constexpr uint8_t IndexWhite = 250;
constexpr uint8_t IndexRed = 251;
constexpr uint8_t IndexBlue = 252;
constexpr uint8_t IndexBlackAgain = 255; // a second black entry

std::vector<COLORREF> TestPalette();

struct FrameSpec {
    std::string Name;
    int Width;
    int Height;
};

// An 8-bit strip with the frames side by side from the left: white outside every frame, inside
// a pattern of picture colours with blue, red and both blacks sprinkled in.
TBitmap MakeStrip(const std::vector<FrameSpec>& frames);

// The pattern's index at (x, y) of frame number frame.
uint8_t PatternIndex(int frame, int x, int y);

// A list with those frames over MakeStrip, keyed for color as the reader leaves it.
std::unique_ptr<TFrameList> MakeList(const std::vector<FrameSpec>& frames, COLORREF color);

// The block a list writes.
std::vector<uint8_t> WriteBlock(TFrameList& list);
std::vector<uint8_t> WriteBlock(const TSequenceList& list);

// A BMP file written byte by byte, 8 bits per pixel, 256-entry table, bottom-up.
std::vector<uint8_t> HandMadeBmp(const TBitmap& strip8);

// Little-endian appenders for hand-made blocks.
void PutU8(std::vector<uint8_t>& out, uint8_t v);
void PutI16(std::vector<uint8_t>& out, int16_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);
// An 81-byte name field: length byte, characters, then the given filler bytes.
void PutName(std::vector<uint8_t>& out, const std::string& name, const std::string& leftover = "");
// A 90-byte frame record.
void PutFrameRecord(std::vector<uint8_t>& out, const std::string& name, int left, int top, int width, int height,
    uint8_t testByte = 0, const std::string& leftover = "");

// The 32-bit pixels of a rectangle of a bitmap (as colours), row by row.
std::vector<COLORREF> Pixels(const TBitmap& bitmap, const TRect& rect);

// A sprite of the tests: a version text and a frame list.
class TTestSprite : public TVSprite {
public:
    explicit TTestSprite(std::string version)
        : Version(std::move(version))
    {
    }
    std::string DataVersion() const override { return Version; }
    TFrameList& SpriteFrameList() const override { return const_cast<TFrameList&>(Frames); }

    std::string Version;
    TFrameList Frames { clBlue };
};

} // namespace fixtures
