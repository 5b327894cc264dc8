/*
 * Decodes device-independent bitmaps from a stream into TBitmap objects. TDibReader counts its own
 * position alongside the stream's and refuses to read past a fixed end. A caller takes the header
 * first, then the palette, then the rows, because the validated header gives the sizes the later
 * steps use. Rows come out as 1, 8 or 32 bits per pixel, whatever their depth in the stream.
 */
#include "platform/gdi/Dib.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

#include <cstring>

// Rounds a row up to whole 32-bit units, in bytes. Five pixels at 24 bits are 120 bits: (120 + 31)
// / 32 = 4 units, or 16 bytes. The 64-bit width keeps the product from overflowing.
int64_t DibStride(int64_t width, int bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

TDibReader::TDibReader(TStream& stream, int64_t end)
    : FStream(stream)
    , FPosition(stream.Position())
    , FEnd(end)
{
}

void TDibReader::Read(void* buffer, size_t count)
{
    // Checked before the stream is touched, so a refused read moves neither position.
    if (int64_t(count) > Remaining())
        throw EReadError();
    FStream.ReadBuffer(buffer, count);
    FPosition += int64_t(count);
}

uint16_t TDibReader::ReadU16()
{
    uint8_t b[2];
    Read(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t TDibReader::ReadU32()
{
    uint8_t b[4];
    Read(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Moves forward only. Going back counts as a bad picture, going past the end as a short stream;
// landing exactly on the end is allowed. The seek is relative, so it depends on FPosition matching
// the stream.
void TDibReader::SkipTo(int64_t position)
{
    if (position < FPosition)
        throw EInvalidGraphic();
    if (position > FEnd)
        throw EReadError();
    FStream.Seek(position - FPosition, TSeekOrigin::soCurrent);
    FPosition = position;
}

TDibHeader TDibReader::ReadHeader()
{
    TDibHeader h;
    h.HeaderSize = int(ReadU32());
    int64_t width = 0;
    int64_t height = 0;
    uint32_t colorsUsed = 0;
    if (h.HeaderSize == 12) {
        // This older header holds unsigned 16-bit sizes, so its rows cannot be top-down, and its
        // colour entries have three bytes instead of four.
        width = ReadU16();
        height = ReadU16();
        ReadU16(); // planes
        h.BitCount = ReadU16();
        h.PaletteEntrySize = 3;
    } else if (h.HeaderSize == 40) {
        // The casts through int32_t keep the sign. Held in 64 bits, even the lowest 32-bit height
        // can be negated below without overflow.
        width = int32_t(ReadU32());
        height = int32_t(ReadU32());
        ReadU16(); // planes
        h.BitCount = ReadU16();
        h.Compression = ReadU32();
        ReadU32(); // image size, often 0; the rows are counted from width and height
        ReadU32(); // horizontal resolution
        ReadU32(); // vertical resolution
        colorsUsed = ReadU32();
        ReadU32(); // important colours
    } else {
        throw EInvalidGraphic();
    }
    if (height < 0) {
        h.TopDown = true;
        height = -height;
    }
    // Height may be twice the limit here because ReadRows gets its row count separately; a caller
    // that uses Height as the row count checks the single limit itself.
    if (width <= 0 || height <= 0 || width > MaxDibDimension || height > 2 * MaxDibDimension)
        throw EInvalidGraphic();
    h.Width = int(width);
    h.Height = int(height);
    if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 24 && h.BitCount != 32)
        throw EInvalidGraphic();
    if (h.Compression == 3) {
        // Three channel masks follow the header and are read left to right by the short-circuit
        // tests. Only the layout with blue in the lowest byte passes, which is the one the 32-bit
        // rows below are read as.
        if (h.BitCount != 32 || ReadU32() != 0x00FF0000 || ReadU32() != 0x0000FF00 || ReadU32() != 0x000000FF)
            throw EInvalidGraphic();
    } else if (h.Compression != 0) {
        throw EInvalidGraphic();
    }
    if (h.BitCount <= 8) {
        // Zero colours used means a full table: 16 entries at 4 bits. A larger count than the
        // depth can index is refused, which also bounds the palette allocation.
        const uint32_t most = 1u << h.BitCount;
        if (colorsUsed > most)
            throw EInvalidGraphic();
        h.PaletteEntries = int(colorsUsed == 0 ? most : colorsUsed);
    }
    // Colour tables beside 24 and 32-bit rows only advise the display; they are skipped.
    return h;
}

std::vector<COLORREF> TDibReader::ReadPalette(const TDibHeader& header)
{
    std::vector<COLORREF> palette(size_t(header.PaletteEntries));
    for (auto& entry : palette) {
        uint8_t bgr[4] = {};
        // Entries are stored blue, green, red; a fourth byte, where present, is read to stay in
        // step and then ignored.
        Read(bgr, size_t(header.PaletteEntrySize));
        entry = RGB(bgr[2], bgr[1], bgr[0]);
    }
    return palette;
}

TBitmap TDibReader::ReadRows(const TDibHeader& header, int rows, const std::vector<COLORREF>& palette, TAlpha alpha)
{
    const int64_t stride = DibStride(header.Width, header.BitCount);
    // Tested before the bitmap is created, so a header that promises more rows than the data holds
    // costs no pixel memory.
    if (stride * rows > Remaining())
        throw EReadError();
    const TPixelFormat format = header.BitCount == 1 ? TPixelFormat::pf1bit
        : header.BitCount <= 8                       ? TPixelFormat::pf8bit
                                                     : TPixelFormat::pf32bit;
    TBitmap bitmap(header.Width, rows, format);
    if (format != TPixelFormat::pf32bit) {
        std::vector<COLORREF> entries = palette;
        // An 8-bit bitmap gets at least one colour, even if the caller passes no palette.
        if (format == TPixelFormat::pf8bit && entries.empty())
            entries.push_back(clBlack);
        bitmap.SetPalette(entries);
    }
    std::vector<uint8_t> line(static_cast<size_t>(stride));
    // Without TAlpha::Keep the mask clears the top byte of each 32-bit pixel.
    const uint32_t keep = alpha == TAlpha::Keep ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const int w = header.Width;
    for (int i = 0; i < rows; ++i) {
        Read(line.data(), line.size());
        // Stored order is turned into top-to-bottom order: with three bottom-up rows, the first
        // one read lands in row 2.
        uint8_t* row = bitmap.ScanLine(header.TopDown ? i : rows - 1 - i);
        switch (header.BitCount) {
        case 1:
            std::memcpy(row, line.data(), size_t(w + 7) / 8);
            // Clears the padding bits after the last pixel. For w = 13 the mask is the low byte of
            // 0xFF00 >> 5, 0xF8, which keeps five pixels.
            if (w % 8 != 0)
                row[w / 8] &= uint8_t(0xFF00 >> (w % 8));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                row[x] = uint8_t(x % 2 == 0 ? line[size_t(x / 2)] >> 4 : line[size_t(x / 2)] & 0x0F);
            break;
        case 8:
            std::memcpy(row, line.data(), size_t(w));
            break;
        case 24: {
            auto* pixels = reinterpret_cast<uint32_t*>(row);
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &line[size_t(x) * 3];
                // The fourth byte stays zero, since the source has none.
                pixels[x] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
            }
            break;
        }
        case 32: {
            auto* pixels = reinterpret_cast<uint32_t*>(row);
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &line[size_t(x) * 4];
                pixels[x]
                    = (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)) & keep;
            }
            break;
        }
        }
    }
    return bitmap;
}
