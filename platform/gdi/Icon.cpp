#include "platform/gdi/Icon.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/PixelAccess.h"

#include <cstdlib>

namespace {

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
    bool hasAlpha = false;
    for (int y = 0; y < image.Height() && !hasAlpha; ++y)
        for (int x = 0; x < image.Width() && !hasAlpha; ++x)
            hasAlpha = (ReadRaw(image, x, y) >> 24) != 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t pixel = ReadRaw(image, x, y);
            if (hasAlpha) {
                const bool transparent = (pixel >> 24) < 128;
                WriteRaw(mask, x, y, transparent ? 1 : 0);
                WriteRaw(image, x, y, transparent ? 0 : pixel & 0x00FFFFFF);
            } else {
                WriteRaw(image, x, y, pixel & 0x00FFFFFF);
            }
        }
}

TIcon ReadIcon(std::span<const uint8_t> bytes)
{
    TBytesStream stream(bytes);
    if (stream.ReadU16() != 0 || stream.ReadU16() != 1)
        throw EInvalidGraphic();
    const int count = stream.ReadU16();
    if (count == 0)
        throw EInvalidGraphic();
    TIconEntry best;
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
        if (e.Bits == 0)
            for (e.Bits = 1; (1 << e.Bits) < colours && e.Bits < 8; ++e.Bits) { }
        // Nearness to 32 × 32 first, then the number of colours.
        const int distance = std::abs(e.Width - 32) + std::abs(e.Height - 32);
        const int score = (512 - distance) * 64 + std::min(e.Bits, 32);
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    if (uint64_t(best.Offset) + best.Size > bytes.size())
        throw EInvalidGraphic();
    stream.SetPosition(best.Offset);
    TDibReader reader(stream, int64_t(best.Offset) + best.Size);
    const TDibHeader header = reader.ReadHeader();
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
    TBitmap mask = reader.ReadRows(maskHeader, height, { clBlack, clWhite });
    if (image.PixelFormat() == TPixelFormat::pf32bit)
        ApplyAlpha(image, mask);
    return TIcon(std::move(image), std::move(mask));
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
    for (int y = 0; y < FMask.Height(); ++y)
        for (int x = 0; x < FMask.Width(); ++x)
            if (x >= oldWidth || y >= oldHeight)
                WriteRaw(FMask, x, y, 1);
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
    const auto onChanged = std::move(canvas->OnChanged);
    const COLORREF textColor = canvas->TextColor;
    const COLORREF backColor = canvas->BackColor;
    canvas->OnChanged = nullptr;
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
