/*
 * Creates, resizes, converts and edits bitmaps stored as one buffer of rows. The constructor with
 * a size, Clear and the setters for size and format all lead to Reshape, which builds the new
 * picture in a separate bitmap and takes over its members at the end. Pixel access goes through
 * raw values (a bit, an index or a 32-bit word) that are turned into colours and back.
 * FPixelsHandedOut travels with the pixels and tells Reshape whether there can be content to carry
 * over. Copies take everything but the canvas, which belongs to one bitmap.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/PixelAccess.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

std::vector<COLORREF> DefaultPalette(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit:
        return DefaultMonoPalette();
    case TPixelFormat::pf8bit:
        return DefaultPalette256();
    case TPixelFormat::pf32bit:
        break;
    }
    return {};
}

} // namespace

int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf32bit:
        return 32;
    }
    return 32;
}

// Counts in 64 bits so that the product cannot overflow. A 1-bit row of 33 pixels gives (33 + 31)
// / 32 = 2 words, so 8 bytes.
int BitmapStride(int width, TPixelFormat format)
{
    const int64_t bits = int64_t(std::max(width, 0)) * BitsPerPixel(format);
    return int((bits + 31) / 32 * 4);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
{
    // With format and palette set beforehand, Reshape sees an unchanged format and keeps this
    // palette; a 0 by 0 bitmap returns early there and still has one.
    FFormat = format;
    FPalette = DefaultPalette(format);
    Reshape(width, height, format);
}

// FCanvas stays null in the copy: a canvas is tied to the bitmap it was made for, and the copy
// makes its own when asked.
TBitmap::TBitmap(const TBitmap& other)
    : FWidth(other.FWidth)
    , FHeight(other.FHeight)
    , FStride(other.FStride)
    , FFormat(other.FFormat)
    , FPalette(other.FPalette)
    , FPixels(other.FPixels)
    , FPixelsHandedOut(other.FPixelsHandedOut)
{
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    // The qualified name bypasses the virtual call, so plain assignment does not run an override
    // in a derived class.
    if (this != &other)
        TBitmap::Assign(other);
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TBitmap& source)
{
    if (this == &source)
        return;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FStride = source.FStride;
    FFormat = source.FFormat;
    FPalette = source.FPalette;
    FPixels = source.FPixels;
    FPixelsHandedOut = source.FPixelsHandedOut;
}

// Format and palette survive, so a later SetSize continues with them.
void TBitmap::Clear()
{
    Reshape(0, 0, FFormat);
}

void TBitmap::SetWidth(int width)
{
    Reshape(width, FHeight, FFormat);
}
void TBitmap::SetHeight(int height)
{
    Reshape(FWidth, height, FFormat);
}
void TBitmap::SetSize(int width, int height)
{
    Reshape(width, height, FFormat);
}
void TBitmap::SetPixelFormat(TPixelFormat format)
{
    Reshape(FWidth, FHeight, format);
}

// Turning it off changes only a 1-bit bitmap; an 8-bit one stays at 8 bits.
void TBitmap::SetMonochrome(bool monochrome)
{
    if (monochrome)
        SetPixelFormat(TPixelFormat::pf1bit);
    else if (Monochrome())
        SetPixelFormat(TPixelFormat::pf32bit);
}

void TBitmap::SetPalette(std::vector<COLORREF> palette)
{
    switch (FFormat) {
    case TPixelFormat::pf32bit:
        return;
    case TPixelFormat::pf1bit:
        if (palette.size() > 2)
            throw EInvalidGraphic();
        palette.resize(2, clBlack);
        break;
    case TPixelFormat::pf8bit:
        if (palette.size() > 256)
            throw EInvalidGraphic();
        // A shorter 8-bit palette is kept at its length, without padding.
        break;
    }
    for (auto& entry : palette)
        entry &= 0x00FFFFFF;
    FPalette = std::move(palette);
}

COLORREF TBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return CLR_INVALID;
    return RawToColor(*this, ReadRaw(*this, x, y));
}

void TBitmap::SetPixel(int x, int y, COLORREF color)
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return;
    WriteRaw(*this, x, y, ColorToRaw(*this, color));
}

TCanvas& TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>(this);
    return *FCanvas;
}

// Row pointers taken before a call that changes the shape must not be used afterwards, as the
// pixel buffer is replaced.
void TBitmap::Reshape(int width, int height, TPixelFormat format)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The side limits come first, so the stride is computed only for widths whose result fits an
    // int. At 65536 pixels of 32 bits a row has 262144 bytes, and 4096 rows just reach
    // MaxBitmapBytes.
    if (width > MaxBitmapDimension || height > MaxBitmapDimension
        || int64_t(BitmapStride(width, format)) * height > MaxBitmapBytes)
        throw EOutOfResources("Out of memory");
    if (width == FWidth && height == FHeight && format == FFormat)
        return;

    const int stride = BitmapStride(width, format);
    // The buffer is counted in 32-bit words; the division is exact because a stride is a multiple
    // of 4.
    TPixelBuffer pixels(size_t(stride) * size_t(height) / 4);
    TBitmap result;
    result.FWidth = width;
    result.FHeight = height;
    result.FStride = stride;
    result.FFormat = format;
    result.FPalette = format == FFormat ? FPalette : DefaultPalette(format);
    result.FPixels = std::move(pixels);

    const int copyWidth = std::min(width, FWidth);
    const int copyHeight = std::min(height, FHeight);
    const bool overlap = copyWidth > 0 && copyHeight > 0;
    if (overlap && format == FFormat && !FPixelsHandedOut) {
        // Nothing was ever written: the overlap is 0, as the new pixels are.
    } else if (overlap && format == FFormat) {
        // Whole bytes of the overlap, and for 1 bit the leading bits of a last partial byte.
        const bool mono = format == TPixelFormat::pf1bit;
        // For 13 pixels of 1 bit this is 1 whole byte and 5 tail bits. The mask below, 0xFF00 >>
        // 5, has F8 as its low byte and keeps the five leading bits.
        const size_t bytes
            = mono ? size_t(copyWidth) / 8 : size_t(copyWidth) * (format == TPixelFormat::pf8bit ? 1 : 4);
        const int tailBits = mono ? copyWidth % 8 : 0;
        for (int y = 0; y < copyHeight; ++y) {
            uint8_t* to = result.ScanLine(y);
            const uint8_t* from = ScanLine(y);
            // The new rows read as 0 already: a blank row is not written, and its new pages stay
            // untouched.
            const bool blank = from[0] == 0 && std::memcmp(from, from + 1, bytes + (tailBits != 0) - 1) == 0;
            // Comparing the row with itself shifted by one byte proves that each byte equals its
            // predecessor, and the first is 0. Set bits past the tail only cost a copy, as the
            // mask drops them.
            if (blank)
                continue;
            std::memcpy(to, from, bytes);
            if (tailBits != 0)
                to[bytes] = uint8_t(from[bytes] & (0xFF00 >> tailBits));
        }
    } else if (overlap) {
        // Remembers the palette search per colour, so each distinct colour is searched once
        // however many pixels have it.
        std::unordered_map<COLORREF, uint32_t> nearest;
        for (int y = 0; y < copyHeight; ++y)
            for (int x = 0; x < copyWidth; ++x) {
                const COLORREF color = RawToColor(*this, ReadRaw(*this, x, y));
                uint32_t raw = 0;
                switch (format) {
                case TPixelFormat::pf1bit:
                    raw = color == clWhite ? 1 : 0;
                    break;
                case TPixelFormat::pf32bit:
                    raw = ColorToPixel(color);
                    break;
                case TPixelFormat::pf8bit: {
                    auto [it, added] = nearest.try_emplace(color, 0);
                    if (added)
                        it->second = NearestPaletteIndex(result.FPalette, color);
                    raw = it->second;
                    break;
                }
                }
                WriteRaw(result, x, y, raw);
            }
    }
    FWidth = result.FWidth;
    FHeight = result.FHeight;
    FStride = result.FStride;
    FFormat = result.FFormat;
    FPalette = std::move(result.FPalette);
    FPixels = std::move(result.FPixels);
    // The flag must come from result: asking this bitmap for its rows above has set its own flag,
    // which says nothing about the new buffer.
    FPixelsHandedOut = result.FPixelsHandedOut;
}
