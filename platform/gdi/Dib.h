// Device-independent bitmaps as BMP and ICO files hold them: the information header (40 bytes,
// or the 12-byte core header), the colour table and the pixel rows. TDibReader reads them from
// a stream without ever reading past a given end and checks every size against the bytes that
// can follow before it allocates. Not for use outside platform/gdi.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <cstdint>
#include <vector>

class TStream;

// The largest width and height a picture file may declare.
constexpr int MaxDibDimension = 32768;

struct TDibHeader {
    int HeaderSize = 0; // 40 or 12
    int Width = 0;
    int Height = 0; // always positive; see TopDown
    bool TopDown = false;
    int BitCount = 0; // 1, 4, 8, 24 or 32
    uint32_t Compression = 0; // 0, or 3 with the standard 32-bit masks
    int PaletteEntries = 0; // entries in the colour table that follows
    int PaletteEntrySize = 4; // 3 for the core header
};

class TDibReader {
public:
    // Reads from the stream's position up to the absolute position end.
    TDibReader(TStream& stream, int64_t end);

    int64_t Position() const { return FPosition; }
    int64_t Remaining() const { return FEnd - FPosition; }
    // Exactly count bytes or EReadError.
    void Read(void* buffer, size_t count);
    uint16_t ReadU16();
    uint32_t ReadU32();
    // Moves forward to an absolute position (EReadError past the end, EInvalidGraphic backwards).
    void SkipTo(int64_t position);

    // The information header and, for BI_BITFIELDS, its masks. EInvalidGraphic for a header
    // size other than 40 or 12, a width or height of 0 or above MaxDibDimension, a bit count
    // other than 1, 4, 8, 24, 32, other compressions, non-standard masks, or a colour count
    // above what the bit count allows.
    TDibHeader ReadHeader();
    // The colour table as 0x00BBGGRR entries.
    std::vector<COLORREF> ReadPalette(const TDibHeader& header);
    // Reads rows of the header's format into an empty bitmap of the right size: 1 bit stays 1 bit,
    // 4 and 8 bits become 8 bits, 24 and 32 bits become 32 bits (fourth byte 0). The row count is
    // given because an icon's header counts its mask rows too. EReadError when the rows do not fit
    // before the end. With TAlpha::Keep the fourth byte of 32-bit rows is kept (icons use it).
    enum class TAlpha { Clear, Keep };
    TBitmap ReadRows(
        const TDibHeader& header, int rows, const std::vector<COLORREF>& palette, TAlpha alpha = TAlpha::Clear);

private:
    TStream& FStream;
    int64_t FPosition;
    int64_t FEnd;
};

// Bytes per row of a DIB: width × bits, rounded up to 4 bytes.
int64_t DibStride(int64_t width, int bitCount);
