/*
 * Keeps up to two versions of a picture: the bitmap itself, which is drawn on, and in FStored the
 * 8-bit original that WidenToPixels set aside. ReadData replaces the picture and drops the kept
 * original; RemoveColumns edits both alike. WriteData asks StorageForm which version to store, and
 * that compares them pixel by pixel, so drawing on the bitmap needs no notice to this class.
 */
#include "sprite/IOBitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

TIOBitmap::TIOBitmap(const TIOBitmap& other)
    : TBitmap(other)
    , FStored(other.FStored ? std::make_unique<TBitmap>(*other.FStored) : nullptr)
{
}

TIOBitmap& TIOBitmap::operator=(const TIOBitmap& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TIOBitmap::~TIOBitmap() = default;

void TIOBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    // A plain TBitmap as source has no kept indexes, so those held here are dropped with the old
    // picture.
    TBitmap::Assign(source);
    const auto* io = dynamic_cast<const TIOBitmap*>(&source);
    FStored = io && io->FStored ? std::make_unique<TBitmap>(*io->FStored) : nullptr;
}

void TIOBitmap::ReadData(TStream& stream)
{
    const uint32_t size = stream.ReadU32();
    if (size == 0) {
        Clear();
        FStored.reset();
        return;
    }
    const int64_t start = stream.Position();
    // The old indexes go before the read, so that none remain beside a new picture or after a read
    // that raises.
    FStored.reset();
    ReadBmp(stream, *this, size);
    // Moves to the end given by the count, however much ReadBmp consumed, so that the next item in
    // the stream is read from its proper start.
    stream.SetPosition(start + size);
}

void TIOBitmap::WidenToPixels()
{
    const TPixelFormat format = PixelFormat();
    if (format == TPixelFormat::pf32bit)
        return;
    // Copies the bitmap part only, as it was before widening; the loops below read from this copy.
    auto source = std::make_unique<TBitmap>(*this);
    std::array<uint32_t, 256> table {};
    const auto& palette = source->Palette();
    for (size_t i = 0; i < palette.size() && i < table.size(); ++i)
        table[i] = ColorToPixel(palette[i]);
    // A 1-bit picture without two palette entries is taken as 0 black, 1 white.
    if (format == TPixelFormat::pf1bit && palette.size() < 2) {
        table[0] = ColorToPixel(clBlack);
        table[1] = ColorToPixel(clWhite);
    }
    // Emptied first, so that changing the format converts no pixels: the rows are filled below.
    const int width = source->Width();
    const int height = source->Height();
    SetSize(0, 0);
    SetPixelFormat(TPixelFormat::pf32bit);
    SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = source->ScanLine(y);
        auto* out = reinterpret_cast<uint32_t*>(ScanLine(y));
        if (format == TPixelFormat::pf8bit) {
            for (int x = 0; x < width; ++x)
                out[x] = table[in[x]];
        } else {
            // Eight pixels to a byte, the leftmost in the highest bit: x = 10 reads byte 1 shifted
            // right by 5.
            for (int x = 0; x < width; ++x)
                out[x] = table[(in[x >> 3] >> (7 - (x & 7))) & 1];
        }
    }
    // Only an 8-bit original is kept; a widened 1-bit picture is written as 32 bits from then on.
    if (format == TPixelFormat::pf8bit)
        FStored = std::move(source);
    else
        FStored.reset();
}

void TIOBitmap::RemoveColumns(int left, int width, int top)
{
    const int64_t fullWidth = Width();
    // The sum is formed in 64 bits, so it cannot overflow, and the range is clipped to the
    // picture: at width 100, left 90 and width 20 remove columns 90 to 99 only. Rows above top are
    // not shifted, so the narrower width costs them their last columns instead.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(left) + width, fullWidth);
    const int y0 = std::clamp(top, 0, Height());
    if (x1 <= x0)
        return;
    const int moved = static_cast<int>(fullWidth - x1);
    const int rows = Height() - y0;
    // Has to be settled before SetWidth below, after which the two widths differ.
    const bool storedMatches = FStored && FStored->Width() == Width() && FStored->Height() == Height();
    if (moved > 0 && rows > 0)
        BitBlt(&Canvas(), static_cast<int>(x0), y0, moved, rows, &Canvas(), static_cast<int>(x1), y0, SRCCOPY);
    const int newWidth = static_cast<int>(fullWidth - (x1 - x0));
    SetWidth(newWidth);
    if (storedMatches) {
        for (int y = y0; y < FStored->Height(); ++y) {
            uint8_t* row = FStored->ScanLine(y);
            // One byte per pixel, so columns serve as byte offsets. The two ranges can overlap,
            // hence memmove; the width shrinks afterwards, as that cuts off the columns being
            // moved.
            std::memmove(row + x0, row + x1, static_cast<size_t>(moved));
        }
        FStored->SetWidth(newWidth);
    }
}

const TBitmap& TIOBitmap::StorageForm(TBitmap& scratch) const
{
    if (PixelFormat() != TPixelFormat::pf32bit || !FStored || FStored->Width() != Width()
        || FStored->Height() != Height() || FStored->PixelFormat() != TPixelFormat::pf8bit)
        return *this;
    const auto& palette = FStored->Palette();
    std::array<uint32_t, 256> table {};
    std::array<bool, 256> present {};
    std::unordered_map<uint32_t, uint8_t> firstIndex;
    for (size_t i = 0; i < palette.size() && i < table.size(); ++i) {
        table[i] = ColorToPixel(palette[i]) & 0xFFFFFF;
        present[i] = true;
        // emplace keeps the entry already there, so of several equal palette colours the lowest
        // index is found.
        firstIndex.emplace(table[i], static_cast<uint8_t>(i));
    }
    const int width = Width();
    bool copied = false;
    for (int y = 0; y < Height(); ++y) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(ScanLine(y));
        const uint8_t* stored = FStored->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = pixels[x] & 0xFFFFFF;
            // The pixel's own index comes first: if entries 3 and 7 are the same red, a stored 7
            // stays 7. Without the present test, an index beyond the palette would pass for black,
            // as its table entry is 0.
            if (present[stored[x]] && table[stored[x]] == colour)
                continue;
            const auto found = firstIndex.find(colour);
            // One colour outside the palette sends the whole picture out as 32 bits, even when
            // scratch is already partly filled.
            if (found == firstIndex.end())
                return *this;
            // The copy is made at the first pixel that needs another index; an unchanged picture
            // is written straight from FStored.
            if (!copied) {
                scratch.Assign(*FStored);
                copied = true;
            }
            scratch.ScanLine(y)[x] = found->second;
        }
    }
    return copied ? scratch : *FStored;
}

void TIOBitmap::WriteData(TStream& stream) const
{
    if (Empty()) {
        stream.WriteU32(0);
        return;
    }
    // Lives here because StorageForm may return a reference to it, which WriteBmp still uses.
    TBitmap scratch;
    const TBitmap& form = StorageForm(scratch);
    const int64_t size = BmpFileSize(form);
    // The size must fit the 32-bit count; checking it first means nothing has been written when
    // this raises.
    if (size <= 0 || size > 0xFFFFFFFFll)
        throw EInvalidGraphic();
    stream.WriteU32(static_cast<uint32_t>(size));
    const int64_t start = stream.Position();
    WriteBmp(stream, form);
    // ReadData finds the end of the picture by the count alone, so a differing length would
    // misplace whatever follows.
    if (stream.Position() - start != size)
        throw EWriteError();
}
