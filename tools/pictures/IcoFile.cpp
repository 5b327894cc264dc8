/*
 * Turns 32-bit images into icon files with 16-colour and 256-colour images, built in memory as
 * bytes. An image is reduced to palette indexes, packed by IconImage into a DIB with an AND mask,
 * and IcoDirectory then puts the directory in front of the finished images. Opaque gives colour
 * reduction and mask the same alpha threshold, so both agree on which pixels are transparent.
 * Those pixels are stored as index 0, which has to be black.
 */
#include "tools/pictures/IcoFile.h"

#include "tools/pictures/Quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

// Entries are 0x00BBGGRR, so 0x000080 is dark red. The position is the index stored in the files,
// so the order must not change.
const std::vector<uint32_t> StandardPalette16 = {
    0x000000,
    0x000080,
    0x008000,
    0x008080,
    0x800000,
    0x800080,
    0x808000,
    0xC0C0C0,
    0x808080,
    0x0000FF,
    0x00FF00,
    0x00FFFF,
    0xFF0000,
    0xFF00FF,
    0xFFFF00,
    0xFFFFFF,
};

namespace {

bool Opaque(uint32_t argb)
{
    return (argb >> 24) >= 128;
}

// Low byte first, as the icon format requires: 0x1234 becomes 34 12.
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

// One DIB image of an icon: header, palette, colour rows, AND rows.
std::vector<uint8_t> IconImage(const TIndexedImage& image, const std::vector<uint8_t>& transparent, int bits)
{
    const int w = image.Width, h = image.Height;
    // Rows are padded to 4 bytes: 32 pixels take 16 bytes at 4 bits, 32 bytes at 8 bits and 4
    // bytes in the mask.
    const int colourStride = ((w * bits + 31) / 32) * 4;
    const int maskStride = ((w + 31) / 32) * 4;
    const int entries = 1 << bits;
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, uint32_t(w));
    // The height counts colour and mask rows together, so a 32-pixel icon says 64.
    Put32(out, uint32_t(2 * h));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, 0);
    Put32(out, uint32_t((colourStride + maskStride) * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int i = 0; i < entries; ++i) {
        // A short palette is filled up with black, because readers expect the pixel rows after all
        // 16 or 256 entries.
        uint32_t c = i < int(image.Palette.size()) ? image.Palette[i] : 0;
        out.push_back(uint8_t(c >> 16)); // blue
        out.push_back(uint8_t(c >> 8)); // green
        out.push_back(uint8_t(c)); // red
        out.push_back(0);
    }
    // DIB rows run from bottom to top, here and in the mask.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride, 0);
        for (int x = 0; x < w; ++x) {
            // Black together with a set mask bit leaves the background unchanged, so the pixel's
            // own index is ignored.
            uint8_t index = transparent[static_cast<size_t>(y) * w + x] ? 0 : image.At(x, y);
            // At 4 bits an index of 17 would spill into the neighbouring pixel; at 8 bits the test
            // cannot fail.
            if (index >= entries)
                throw std::invalid_argument("icon pixel outside its palette");
            // Any depth but 8 is packed as two pixels per byte, the left one in the high half: 3
            // and 10 give 0x3A. So bits must be 4 or 8.
            if (bits == 8)
                row[x] = index;
            else
                row[x / 2] |= (x % 2 == 0) ? uint8_t(index << 4) : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
        // The leftmost pixel takes the highest bit: x = 9 sets 0x40 in byte 1.
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (transparent[static_cast<size_t>(y) * w + x])
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TRgbImage OpaqueCopy(const TRgbImage& icon)
{
    TRgbImage copy = icon;
    for (uint32_t& p : copy.Pixels)
        p = Opaque(p) ? (p | 0xFF000000) : 0xFF000000;
    return copy;
}

// One image of an icon file: its size (square), colour count as the directory gives it (0 for
// 256), bits per pixel and DIB bytes.
struct TIcoEntry {
    int Size;
    int Colours;
    int Bits;
    std::vector<uint8_t> Image;
};

// The icon file: the directory, then every image in order.
std::vector<uint8_t> IcoDirectory(const std::vector<TIcoEntry>& entries)
{
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint16_t(entries.size()));
    // Images follow the 6-byte header and 16 bytes per entry. Two entries put the first image at
    // 38, and if that has 744 bytes the next starts at 782. The loop that appends the images must
    // keep the same order.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const TIcoEntry& e : entries) {
        out.push_back(uint8_t(e.Size));
        out.push_back(uint8_t(e.Size));
        out.push_back(uint8_t(e.Colours));
        out.push_back(0);
        Put16(out, 1);
        Put16(out, uint16_t(e.Bits));
        Put32(out, uint32_t(e.Image.size()));
        Put32(out, offset);
        offset += uint32_t(e.Image.size());
    }
    for (const TIcoEntry& e : entries)
        out.insert(out.end(), e.Image.begin(), e.Image.end());
    return out;
}

// One byte per pixel, 1 where the pixel is transparent.
std::vector<uint8_t> Transparency(const TRgbImage& icon)
{
    std::vector<uint8_t> transparent(icon.Pixels.size());
    for (size_t i = 0; i < icon.Pixels.size(); ++i)
        transparent[i] = Opaque(icon.Pixels[i]) ? 0 : 1;
    return transparent;
}

} // namespace

// The 16-colour version error-diffuses (Floyd-Steinberg, serpentine) the colours that lie far
// from every entry: sixteen fixed colours cannot show autumn tones otherwise. Transparent
// pixels neither take nor spread error.
TIndexedImage ReduceIcon16(const TRgbImage& icon)
{
    const int w = icon.Width, h = icon.Height;
    // Holds each colour plus the error received so far, so values may leave 0..255. The palette
    // search uses a clamped copy, while err is taken from the unclamped value.
    std::vector<std::array<double, 3>> work(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) {
        uint32_t c = ArgbToColor(icon.Pixels[i]);
        work[i] = { double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF) };
    }
    TIndexedImage out(w, h);
    out.Palette = StandardPalette16;
    for (int y = 0; y < h; ++y) {
        const bool forward = y % 2 == 0;
        for (int step = 0; step < w; ++step) {
            const int x = forward ? step : w - 1 - step;
            const size_t i = static_cast<size_t>(y) * w + x;
            if (!Opaque(icon.Pixels[i]))
                continue;
            auto& v = work[i];
            auto clampByte = [](double d) { return uint32_t(std::clamp(std::lround(d), 0L, 255L)); };
            uint32_t colour = clampByte(v[0]) | (clampByte(v[1]) << 8) | (clampByte(v[2]) << 16);
            int index = NearestEntry(StandardPalette16, colour);
            out.At(x, y) = uint8_t(index);
            uint32_t chosen = StandardPalette16[index];
            double err[3] = { v[0] - double(chosen & 0xFF), v[1] - double((chosen >> 8) & 0xFF),
                v[2] - double((chosen >> 16) & 0xFF) };
            auto spread = [&](int dx, int dy, double f) {
                // Odd rows run right to left, so dx is mirrored to reach pixels not yet visited.
                // Shares meant for outside or transparent pixels are dropped.
                int nx = x + (forward ? dx : -dx), ny = y + dy;
                if (nx < 0 || nx >= w || ny >= h || !Opaque(icon.At(nx, ny)))
                    return;
                auto& t = work[static_cast<size_t>(ny) * w + nx];
                for (int k = 0; k < 3; ++k)
                    t[k] += err[k] * f;
            };
            // Colours close to a palette entry take it plainly; flat areas stay clean.
            const double near = 32400;
            // An error of 60 in each channel gives (3 + 4 + 2) * 3600 = 32400 and still counts as
            // close; it is discarded, not spread.
            if (3 * err[0] * err[0] + 4 * err[1] * err[1] + 2 * err[2] * err[2] <= near)
                continue;
            spread(1, 0, 7.0 / 16);
            spread(-1, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(1, 1, 1.0 / 16);
        }
    }
    return out;
}

TIndexedImage ReduceIcon256(const TRgbImage& icon)
{
    std::vector<uint32_t> colours;
    // Colours hidden under transparent pixels must not take up palette entries.
    for (uint32_t p : icon.Pixels)
        if (Opaque(p))
            colours.push_back(ArgbToColor(p));
    TPaletteRequest request;
    request.MaxColors = 256;
    request.Fixed = { 0x000000 }; // entry 0 is what transparent pixels hold
    std::vector<uint32_t> palette = BuildPalette(colours, request);
    palette.resize(256, 0);
    TIndexedImage image = MapToPalette(OpaqueCopy(icon), palette);
    // Opaque pixels that are truly black keep entry 0; that is fine, as their AND bit is 0.
    return image;
}

std::vector<uint8_t> WriteIcoFile(const TRgbImage& icon)
{
    return WriteIcoFile(ReduceIcon16(icon), ReduceIcon256(icon), Transparency(icon));
}

std::vector<uint8_t> WriteIcoFile(
    const TIndexedImage& image16, const TIndexedImage& image256, const std::vector<uint8_t>& transparent)
{
    for (const TIndexedImage* image : { &image16, &image256 })
        if (image->Width != 32 || image->Height != 32)
            throw std::invalid_argument("icons are 32 x 32");
    // IconImage looks up this mask by pixel position without a range check, so its length has to
    // match the image.
    if (transparent.size() != 32 * 32)
        throw std::invalid_argument("icon transparency must have 32 x 32 entries");
    return IcoDirectory({ { 32, 16, 4, IconImage(image16, transparent, 4) }, { 32, 0, 8, IconImage(image256, transparent, 8) } });
}

std::vector<uint8_t> WriteIcoFile16(const std::vector<TRgbImage>& sizes)
{
    std::vector<TIcoEntry> entries;
    for (const TRgbImage& icon : sizes) {
        // The directory stores the side in a single byte, hence the limit of 255. An empty list
        // passes and yields just the 6-byte header with a count of 0.
        if (icon.Width != icon.Height || icon.Width <= 0 || icon.Width > 255)
            throw std::invalid_argument("icon images are square and at most 255 pixels");
        entries.push_back({ icon.Width, 16, 4, IconImage(ReduceIcon16(icon), Transparency(icon), 4) });
    }
    return IcoDirectory(entries);
}
