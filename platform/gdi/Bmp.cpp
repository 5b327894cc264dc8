/*
 * Converts BMP files in a stream to and from a TBitmap. Reading lets a TDibReader, bounded by the
 * end of the file, walk the file header, information header, colour table and rows in that order,
 * and hands the result over only once all of it has been read, so a failed parse leaves the
 * caller's bitmap as it was. Writing builds the headers and colour table in memory, then sends the
 * rows one at a time from the bottom up. TableEntries serves both the size calculation and the
 * writer, which keeps the declared size and pixel offset in step with the bytes written.
 */
#include "platform/gdi/Bmp.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Dib.h"

#include <cstring>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

int TableEntries(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit:
        return 2;
    case TPixelFormat::pf8bit:
        return 256;
    case TPixelFormat::pf32bit:
        return 0;
    }
    return 0;
}

// Low byte first whatever the host's byte order; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

void ReadBmp(TStream& stream, TBitmap& bitmap, int64_t size)
{
    const int64_t start = stream.Position();
    const int64_t available = stream.Size() - start;
    // A size larger than what the stream holds fails here, before a byte is consumed. A negative
    // size passes and makes the rest of the stream the limit.
    if (size > available)
        throw EReadError();
    const int64_t end = start + (size >= 0 ? size : available);

    TDibReader reader(stream, end);
    uint8_t magic[2];
    reader.Read(magic, 2);
    if (magic[0] != 'B' || magic[1] != 'M')
        throw EInvalidGraphic();
    reader.ReadU32(); // file size: writers disagree on it; the caller's size or the stream decides
    reader.ReadU32(); // reserved
    const uint32_t pixelOffset = reader.ReadU32();

    const TDibHeader header = reader.ReadHeader();
    // ReadHeader lets heights up to twice the limit through. Here every counted row is a picture
    // row, so the single limit applies.
    if (header.Height > MaxDibDimension)
        throw EInvalidGraphic();
    const std::vector<COLORREF> palette = reader.ReadPalette(header);
    // The offset counts from the file's first byte. It may leave a gap after the colour table,
    // which is skipped, but may not point back into what was already read: with 256 four-byte
    // entries the lowest valid value is 14 + 40 + 1024 = 1078.
    if (int64_t(pixelOffset) < reader.Position() - start || int64_t(pixelOffset) > end - start)
        throw EInvalidGraphic();
    reader.SkipTo(start + pixelOffset);
    const TBitmap result = reader.ReadRows(header, header.Height, palette);

    // The qualified name calls TBitmap's own Assign even if a derived class overrides it.
    bitmap.TBitmap::Assign(result);
    // With a given size the stream ends up behind the whole file, even when bytes follow the last
    // row. Without one it stays just after the rows.
    if (size >= 0)
        stream.SetPosition(end);
}

int64_t BmpFileSize(const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return 0;
    const TPixelFormat format = bitmap.PixelFormat();
    // A 10 × 2 bitmap at 1 bit takes 14 + 40 + 8 + 4 * 2 = 70 bytes, since each row is padded to
    // four bytes.
    return FileHeaderSize + InfoHeaderSize + 4 * TableEntries(format)
        + DibStride(bitmap.Width(), BitsPerPixel(format)) * bitmap.Height();
}

void WriteBmp(TStream& stream, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    const TPixelFormat format = bitmap.PixelFormat();
    const int bits = BitsPerPixel(format);
    const int entries = TableEntries(format);
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const auto stride = size_t(DibStride(w, bits));
    const uint32_t pixelOffset = uint32_t(FileHeaderSize + InfoHeaderSize + 4 * entries);

    std::vector<uint8_t> head;
    head.reserve(pixelOffset);
    head.push_back('B');
    head.push_back('M');
    Put32(head, uint32_t(BmpFileSize(bitmap)));
    Put32(head, 0);
    Put32(head, pixelOffset);
    Put32(head, InfoHeaderSize);
    Put32(head, uint32_t(w));
    Put32(head, uint32_t(h)); // positive: rows bottom-up
    Put16(head, 1);
    Put16(head, uint32_t(bits));
    Put32(head, 0); // BI_RGB
    Put32(head, uint32_t(stride * size_t(h)));
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, uint32_t(entries));
    Put32(head, 0);
    const auto& palette = bitmap.Palette();
    for (int i = 0; i < entries; ++i) {
        // A palette shorter than the table is filled up with black, because the pixel offset
        // already counts all the entries.
        const COLORREF c = size_t(i) < palette.size() ? palette[size_t(i)] : 0;
        head.push_back(GetBValue(c));
        head.push_back(GetGValue(c));
        head.push_back(GetRValue(c));
        head.push_back(0);
    }
    stream.WriteBuffer(head.data(), head.size());

    std::vector<uint8_t> line(stride);
    for (int y = h - 1; y >= 0; --y) {
        // Clearing the line first makes the row padding zero, and also the fourth byte of 32-bit
        // pixels, which the loop below does not set.
        std::fill(line.begin(), line.end(), 0);
        const uint8_t* row = bitmap.ScanLine(y);
        switch (format) {
        case TPixelFormat::pf1bit:
            std::memcpy(line.data(), row, size_t(w + 7) / 8);
            // Clears the unused low bits of the last byte. For w = 10 the mask is the low byte of
            // 0xFF00 >> 2, 0xC0, which keeps the two leftmost pixels of the second byte.
            if (w % 8 != 0)
                line[size_t(w / 8)] &= uint8_t(0xFF00 >> (w % 8));
            break;
        case TPixelFormat::pf8bit:
            std::memcpy(line.data(), row, size_t(w));
            break;
        case TPixelFormat::pf32bit:
            for (int x = 0; x < w; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
                line[size_t(x) * 4] = uint8_t(p);
                line[size_t(x) * 4 + 1] = uint8_t(p >> 8);
                line[size_t(x) * 4 + 2] = uint8_t(p >> 16);
            }
            break;
        }
        stream.WriteBuffer(line.data(), line.size());
    }
}
