// TBitmap: a pixel buffer of 1, 8 or 32 bits per pixel with a palette of up to 256 entries,
// and the canvas that draws on it.
//
// Memory layout, for code that walks rows (ScanLine):
//   pf32bit  one uint32_t per pixel as 0x00RRGGBB (bytes B, G, R, X in memory, as a BMP file
//            and the X server hold them); the interface colours are 0x00BBGGRR, so convert
//            with ColorToPixel / PixelToColor.
//   pf8bit   one palette index per byte.
//   pf1bit   one bit per pixel, most significant bit first; 0 is palette entry 0 (black by
//            default), 1 is entry 1 (white by default).
// Rows are top-down; Stride() is the distance between rows in bytes.
//
// Changing the width, height or format keeps the overlapping top-left content; new pixels are 0.
// A new 8-bit bitmap gets DefaultPalette256 (platform/gdi/Palette.h), a 1-bit one black and white.
// Converting keeps colours: to 8 bits through the nearest palette entry, to 1 bit with 1 for
// white and 0 for every other colour. Sizes above MaxBitmapDimension in either direction, or
// above MaxBitmapBytes of pixel data, raise EOutOfResources; negative sizes count as 0.
#pragma once

#include "platform/gdi/PixelBuffer.h"
#include "platform/gdi/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;

enum class TPixelFormat { pf1bit, pf8bit, pf32bit };

constexpr uint32_t ColorToPixel(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF PixelToColor(uint32_t p)
{
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf32bit);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    virtual ~TBitmap();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FFormat; }
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return FFormat == TPixelFormat::pf1bit; }
    // Setting true converts to 1 bit (pixels equal to white become 1); false to 32 bits.
    void SetMonochrome(bool monochrome);

    // Palette entries as 0x00BBGGRR; 2 entries (black, white) for 1 bit, up to 256 for 8 bits,
    // none for 32 bits. Setting changes the entries, never the pixels' indexes; it is ignored
    // for 32 bits, a 1-bit palette is padded to 2 entries, more than 256 (2 for 1 bit) raise
    // EInvalidGraphic.
    const std::vector<COLORREF>& Palette() const { return FPalette; }
    void SetPalette(std::vector<COLORREF> palette);

    uint8_t* ScanLine(int y)
    {
        FPixelsHandedOut = true;
        return reinterpret_cast<uint8_t*>(FPixels.data()) + static_cast<size_t>(y) * FStride;
    }
    const uint8_t* ScanLine(int y) const
    {
        return reinterpret_cast<const uint8_t*>(FPixels.data()) + static_cast<size_t>(y) * FStride;
    }
    int Stride() const { return FStride; }

    // The colour of one pixel (palette resolved) or CLR_INVALID outside the bitmap.
    COLORREF GetPixel(int x, int y) const;
    // Stores the colour, or the nearest palette entry; nothing outside the bitmap.
    void SetPixel(int x, int y, COLORREF color);

    TCanvas& Canvas();

    // Copies size, format, palette and pixels.
    virtual void Assign(const TBitmap& source);
    // Width and height 0.
    void Clear();

private:
    void Reshape(int width, int height, TPixelFormat format);

    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    TPixelFormat FFormat = TPixelFormat::pf32bit;
    std::vector<COLORREF> FPalette;
    TPixelBuffer FPixels; // whole rows, as words: 32-bit rows are uint32_t arrays
    // Whether a writable pointer to the pixels was given out: until then they are all 0, and a
    // resize need not read them (reading never-touched memory costs a page fault per page).
    bool FPixelsHandedOut = false;
    std::unique_ptr<TCanvas> FCanvas;
};

constexpr int MaxBitmapDimension = 65536;
constexpr int64_t MaxBitmapBytes = int64_t(1) << 30;

// Bits per pixel of a format: 1, 8 or 32.
int BitsPerPixel(TPixelFormat format);
// The row size of a bitmap of the given width and format, rounded up to 4 bytes.
int BitmapStride(int width, TPixelFormat format);
