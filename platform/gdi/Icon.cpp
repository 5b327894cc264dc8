/*
 * Turns the bytes of an icon file into a TIcon and draws it with two raster blits. ReadIcon walks
 * the directory, scores the entries to choose the picture, then has ReadImage decode entries
 * through a TDibReader bounded to each one's bytes. Decoded images pass through the TIcon
 * constructor, which brings picture and mask to fixed formats and one size; drawing and the size
 * list rely on that. An unreadable picture ends the load.
 */
#include "platform/gdi/Icon.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/PixelAccess.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Width, Height and Bits are the directory's claims and serve only for ranking; a decoded image
// takes its real size and depth from its own header.
struct TIconEntry {
    int Width = 0;
    int Height = 0;
    int Bits = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;
};

// Alpha in a 32-bit image: below 128 becomes transparent in the mask; the bytes are cleared.
void ApplyAlpha(TBitmap& image, TBitmap& mask)
{
    // Decided over the whole image first, because the second pass clears the very bytes this test
    // looks at.
    bool hasAlpha = false;
    for (int y = 0; y < image.Height() && !hasAlpha; ++y)
        for (int x = 0; x < image.Width() && !hasAlpha; ++x)
            hasAlpha = (ReadRaw(image, x, y) >> 24) != 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t pixel = ReadRaw(image, x, y);
            if (hasAlpha) {
                // A transparent pixel is stored as 0 since XOR with 0 leaves the destination
                // alone. 0x80FF0000 (alpha 128) becomes 0x00FF0000 with mask 0; 0x7FFF0000 (alpha
                // 127) becomes 0 with mask 1.
                const bool transparent = (pixel >> 24) < 128;
                WriteRaw(mask, x, y, transparent ? 1 : 0);
                WriteRaw(image, x, y, transparent ? 0 : pixel & 0x00FFFFFF);
            } else {
                WriteRaw(image, x, y, pixel & 0x00FFFFFF);
            }
        }
}

TIconImage ReadImage(std::span<const uint8_t> bytes, TBytesStream& stream, const TIconEntry& entry)
{
    // Added in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass
    // the check.
    if (uint64_t(entry.Offset) + entry.Size > bytes.size())
        throw EInvalidGraphic();
    stream.SetPosition(entry.Offset);
    TDibReader reader(stream, int64_t(entry.Offset) + entry.Size);
    const TDibHeader header = reader.ReadHeader();
    // The height counts picture and mask rows together, so 64 means 32 of each and an odd value
    // cannot be split.
    if (header.Height % 2 != 0 || header.HeaderSize != 40)
        throw EInvalidGraphic();
    const int height = header.Height / 2;
    const auto palette = reader.ReadPalette(header);
    TDibHeader imageHeader = header;
    imageHeader.Height = height;
    TBitmap image = reader.ReadRows(imageHeader, height, palette, TDibReader::TAlpha::Keep);
    TDibHeader maskHeader = imageHeader;
    maskHeader.BitCount = 1;
    maskHeader.Compression = 0;
    maskHeader.PaletteEntries = 0;
    // The mask rows follow the picture rows, so this read must come second and goes on where the
    // reader stands.
    TBitmap mask = reader.ReadRows(maskHeader, height, { clBlack, clWhite });
    if (image.PixelFormat() == TPixelFormat::pf32bit)
        ApplyAlpha(image, mask);
    return { std::move(image), std::move(mask) };
}

TIcon ReadIcon(std::span<const uint8_t> bytes)
{
    TBytesStream stream(bytes);
    if (stream.ReadU16() != 0 || stream.ReadU16() != 1)
        throw EInvalidGraphic();
    const int count = stream.ReadU16();
    if (count == 0)
        throw EInvalidGraphic();
    std::vector<TIconEntry> entries;
    size_t best = 0;
    int bestScore = -1;
    for (int i = 0; i < count; ++i) {
        TIconEntry e;
        e.Width = stream.ReadU8();
        e.Height = stream.ReadU8();
        const int colours = stream.ReadU8();
        stream.ReadU8(); // reserved
        stream.ReadU16(); // planes
        e.Bits = stream.ReadU16();
        e.Size = stream.ReadU32();
        e.Offset = stream.ReadU32();
        e.Width = e.Width == 0 ? 256 : e.Width;
        e.Height = e.Height == 0 ? 256 : e.Height;
        // Without a stated depth, takes the smallest one that holds the colour count, at most 8:
        // 16 colours give 4 bits.
        if (e.Bits == 0)
            for (e.Bits = 1; (1 << e.Bits) < colours && e.Bits < 8; ++e.Bits) { }
        // Nearness to 32 × 32 first, then the number of colours.
        const int distance = std::abs(e.Width - 32) + std::abs(e.Height - 32);
        // Bits add at most 32, less than the 64 one pixel of distance costs, so depth only breaks
        // ties. 32 × 32 at 8 bits scores 32776, 48 × 48 at 32 bits only 30752.
        const int score = (512 - distance) * 64 + std::min(e.Bits, 32);
        if (score > bestScore) {
            bestScore = score;
            best = entries.size();
        }
        entries.push_back(e);
    }
    TIconImage picture = ReadImage(bytes, stream, entries[best]);
    TIcon icon(std::move(picture.Image), std::move(picture.Mask));
    // The other sizes, most colours first so that each size keeps its richest image. One that
    // cannot be read is left out: the picture alone decides whether the file is an icon.
    std::vector<size_t> others;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i != best)
            others.push_back(i);
    // AddSize keeps the first image of a size, so this order picks the winner; the stable sort
    // leaves equal depths in directory order.
    std::stable_sort(
        others.begin(), others.end(), [&](size_t a, size_t b) { return entries[a].Bits > entries[b].Bits; });
    for (size_t i : others) {
        try {
            icon.AddSize(ReadImage(bytes, stream, entries[i]));
        } catch (const EInvalidGraphic&) {
        } catch (const EReadError&) {
        }
    }
    return icon;
}

} // namespace

TIcon::TIcon(TBitmap image, TBitmap mask)
    : FImage(std::move(image))
    , FMask(std::move(mask))
{
    FImage.SetPixelFormat(TPixelFormat::pf32bit);
    FMask.SetPixelFormat(TPixelFormat::pf1bit);
    FMask.SetPalette({ clBlack, clWhite });
    const int oldWidth = FMask.Width();
    const int oldHeight = FMask.Height();
    FMask.SetSize(FImage.Width(), FImage.Height());
    // A 16 × 16 mask under a 32 × 32 image gets 1 wherever x or y is 16 or more.
    for (int y = 0; y < FMask.Height(); ++y)
        for (int x = 0; x < FMask.Width(); ++x)
            if (x >= oldWidth || y >= oldHeight)
                WriteRaw(FMask, x, y, 1);
    if (!FImage.Empty())
        FSizes.push_back({ FImage, FMask });
}

// A size the icon has already keeps its image; the list stays ordered by width.
void TIcon::AddSize(TIconImage image)
{
    if (image.Image.Empty())
        return;
    for (const TIconImage& known : FSizes)
        if (known.Image.Width() == image.Image.Width() && known.Image.Height() == image.Image.Height())
            return;
    TIcon normalised(std::move(image.Image), std::move(image.Mask));
    // Inserting before the first wider image keeps the order ImageFor depends on: 24 goes between
    // 16 and 32.
    auto at = std::find_if(FSizes.begin(), FSizes.end(),
        [&](const TIconImage& known) { return known.Image.Width() > normalised.Width(); });
    FSizes.insert(at, { normalised.FImage, normalised.FMask });
}

const TIconImage* TIcon::ImageFor(int side) const
{
    // The last fit wins, as the list ascends by width: with 16, 32 and 48, side 40 gives 32 and
    // side 8 falls back to 16. The pointer refers into FSizes, so a later AddSize may invalidate
    // it.
    const TIconImage* chosen = nullptr;
    for (const TIconImage& image : FSizes)
        if (image.Image.Width() <= side && image.Image.Height() <= side)
            chosen = &image;
    if (!chosen && !FSizes.empty())
        chosen = &FSizes.front();
    return chosen;
}

TIcon TIcon::FromIcoBytes(std::span<const uint8_t> bytes)
{
    try {
        return ReadIcon(bytes);
    } catch (const EReadError&) {
        throw EInvalidGraphic();
    }
}

bool DrawIcon(TCanvas* canvas, int x, int y, const TIcon& icon)
{
    if (!canvas || !canvas->Target())
        return false;
    if (icon.Empty())
        return true;
    // The blits only read their sources; canvases of their own keep the icon's state untouched.
    TCanvas mask(const_cast<TBitmap*>(&icon.Mask()));
    TCanvas image(const_cast<TBitmap*>(&icon.Image()));
    // The handler is taken off during the blits so that they do not report separately, and put
    // back before the single Changed below.
    const auto onChanged = std::move(canvas->OnChanged);
    const COLORREF textColor = canvas->TextColor;
    const COLORREF backColor = canvas->BackColor;
    canvas->OnChanged = nullptr;
    // By GDI's rule for 1-bit sources, mask bit 0 becomes black and clears the destination under
    // SRCAND, while 1 becomes white and keeps it.
    canvas->TextColor = clBlack;
    canvas->BackColor = clWhite;
    BitBlt(canvas, x, y, icon.Width(), icon.Height(), &mask, 0, 0, SRCAND);
    BitBlt(canvas, x, y, icon.Width(), icon.Height(), &image, 0, 0, SRCINVERT);
    canvas->TextColor = textColor;
    canvas->BackColor = backColor;
    canvas->OnChanged = onChanged;
    const TPoint origin = canvas->Origin();
    canvas->Changed(
        IntersectRect(Bounds(x + origin.X, y + origin.Y, icon.Width(), icon.Height()), canvas->DeviceClipRect()));
    return true;
}
