// BitBlt and StretchBlt: clip first, then one row kernel chosen per call from a table indexed by
// source format, destination format, raster operation and sampling (forward, backward, mapped).
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/PixelAccess.h"
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The values of these enums serve as template arguments and as positions in the kernel table, so a
// change here has to go together with KernelIndex and MakeKernels.
enum TFormat { Fmt1 = 0, Fmt8 = 1, Fmt32 = 2 };
enum TOp { OpCopy = 0, OpAnd = 1, OpOr = 2, OpXor = 3 };
// How destination pixels find their source: one to one left to right, one to one mirrored, or
// through a table (stretching).
enum TSampling { Forward = 0, Backward = 1, Mapped = 2 };

int FormatIndex(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit:
        return Fmt1;
    case TPixelFormat::pf8bit:
        return Fmt8;
    case TPixelFormat::pf32bit:
        return Fmt32;
    }
    return Fmt32;
}

// What a raster operation needs: the source combined by Op, or the destination alone.
struct TRopInfo {
    // Stays false for a code that DecodeRop does not list, and StretchBlt then returns false
    // without drawing.
    bool Known = false;
    bool UsesSource = false;
    // Read only when UsesSource is set; otherwise Fill decides what happens.
    TOp Op = OpCopy;
    enum { None, Black, White, Invert } Fill = None;
};

TRopInfo DecodeRop(DWORD rop)
{
    switch (rop) {
    case SRCCOPY:
        return { true, true, OpCopy };
    case SRCAND:
        return { true, true, OpAnd };
    case SRCPAINT:
        return { true, true, OpOr };
    case SRCINVERT:
        return { true, true, OpXor };
    case DSTINVERT:
        return { true, false, OpXor, TRopInfo::Invert };
    case BLACKNESS:
        return { true, false, OpCopy, TRopInfo::Black };
    case WHITENESS:
        return { true, false, OpCopy, TRopInfo::White };
    default:
        return {};
    }
}

// Per-call tables that turn a source value into a destination value.
struct TBlitContext {
    uint32_t Lut32[256] = {}; // 1 or 8 bit source -> 32-bit pixel
    uint8_t Lut8[2] = {}; // 1 bit source -> destination index
    uint8_t Lut1[256] = {}; // 8 bit source -> bit
    uint32_t Key = 0; // 32 bit source -> 1 where equal
    // Borrowed from the destination bitmap, whose palette must not be replaced while the context
    // is in use.
    const std::vector<COLORREF>* DstPalette = nullptr;
    std::unordered_map<uint32_t, uint8_t> Nearest; // 32 bit source -> destination index

    // Clears the unused top byte first, so pixels that differ only there share one entry and one
    // palette search.
    uint8_t NearestIndex(uint32_t pixel)
    {
        pixel &= 0x00FFFFFF;
        auto [it, added] = Nearest.try_emplace(pixel, 0);
        if (added)
            it->second = NearestPaletteIndex(*DstPalette, PixelToColor(pixel));
        return it->second;
    }
};

// Returns the value as stored: a 32-bit pixel, a palette index or a bit. The row must be aligned
// for uint32_t when S is Fmt32.
template <int S> uint32_t ReadSource(const uint8_t* row, int x)
{
    if constexpr (S == Fmt32)
        return reinterpret_cast<const uint32_t*>(row)[x];
    else if constexpr (S == Fmt8)
        return row[x];
    else
        return ReadBit(row, x);
}

// The order of the branches carries meaning: the second Fmt8 branch is reached only from 32 bits,
// and the last one only from 32 bits to 1. Equal formats pass the raw value on, so an 8-bit copy
// keeps indexes even when the two palettes differ.
template <int S, int D> uint32_t Convert(uint32_t raw, TBlitContext& c)
{
    if constexpr (S == D)
        return raw;
    else if constexpr (D == Fmt32)
        return c.Lut32[raw];
    else if constexpr (D == Fmt8 && S == Fmt1)
        return c.Lut8[raw];
    else if constexpr (D == Fmt8)
        return c.NearestIndex(raw);
    else if constexpr (S == Fmt8)
        return c.Lut1[raw];
    else
        return (raw & 0x00FFFFFF) == c.Key ? 1u : 0u;
}

// Works on stored values, not colours: with an 8-bit destination, And, Or and Xor combine palette
// indexes.
template <int Op> uint32_t Combine(uint32_t d, uint32_t s)
{
    if constexpr (Op == OpCopy)
        return s;
    else if constexpr (Op == OpAnd)
        return d & s;
    else if constexpr (Op == OpOr)
        return d | s;
    else
        return d ^ s;
}

template <int D, int Op> void Store(uint8_t* row, int x, uint32_t value)
{
    if constexpr (D == Fmt32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
        *p = Combine<Op>(*p, value);
    } else if constexpr (D == Fmt8) {
        row[x] = uint8_t(Combine<Op>(row[x], value));
    } else {
        WriteBit(row, x, Combine<Op>(ReadBit(row, x), value));
    }
}

// One destination row: w pixels from dx; source pixels from sx on (Forward), from sx down
// (Backward) or at xmap[k] (Mapped).
using TRowKernel = void (*)(uint8_t* dst, int dx, const uint8_t* src, int sx, const int* xmap, int w, TBlitContext& c);

template <int S, int D, int Op, int Sampling>
void RowKernel(uint8_t* dst, int dx, const uint8_t* src, int sx, const int* xmap, int w, TBlitContext& c)
{
    // 1-bit rows are left out because their pixels need not start on a byte boundary, or at the
    // same bit in source and destination.
    if constexpr (Sampling == Forward && S == D && Op == OpCopy && D != Fmt1) {
        constexpr int bytes = D == Fmt32 ? 4 : 1;
        std::memmove(dst + size_t(dx) * bytes, src + size_t(sx) * bytes, size_t(w) * bytes);
    } else if constexpr (Sampling == Forward && D == Fmt32 && S == Fmt32) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst) + dx;
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src) + sx;
        for (int k = 0; k < w; ++k)
            d[k] = Combine<Op>(d[k], s[k]);
    } else if constexpr (Sampling == Forward && D == Fmt32 && S == Fmt1) {
        // Eight pixels per source byte once aligned.
        uint32_t* d = reinterpret_cast<uint32_t*>(dst) + dx;
        // A local copy, since writes through d could alias the table in the context and force it
        // to be read again for each pixel.
        const uint32_t lut[2] = { c.Lut32[0], c.Lut32[1] };
        int k = 0;
        // Single pixels up to a byte boundary of the source. With sx = 5 and w = 20 this does 3
        // pixels, the next loop two blocks of 8, and the last loop the 1 that remains.
        for (; k < w && ((sx + k) & 7) != 0; ++k)
            d[k] = Combine<Op>(d[k], lut[ReadBit(src, sx + k)]);
        for (; k + 8 <= w; k += 8) {
            const uint32_t bits = src[(sx + k) >> 3];
            // Bit 7 is the leftmost pixel, so b counts down from the top of the byte.
            for (int b = 0; b < 8; ++b)
                d[k + b] = Combine<Op>(d[k + b], lut[(bits >> (7 - b)) & 1u]);
        }
        for (; k < w; ++k)
            d[k] = Combine<Op>(d[k], lut[ReadBit(src, sx + k)]);
    } else {
        // Handles every other combination pixel by pixel. The map is indexed by k, so its first
        // entry belongs to the pixel at dx and not to column 0.
        for (int k = 0; k < w; ++k) {
            const int x = Sampling == Mapped ? xmap[k] : Sampling == Backward ? sx - k : sx + k;
            Store<D, Op>(dst, dx + k, Convert<S, D>(ReadSource<S>(src, x), c));
        }
    }
}

// Numbers the combinations with sampling running fastest: 8-bit source, 32-bit destination, copy,
// mapped is ((1 * 3 + 2) * 4 + 0) * 3 + 2 = 62.
constexpr int KernelIndex(int s, int d, int op, int sampling)
{
    return ((s * 3 + d) * 4 + op) * 3 + sampling;
}

// Undoes KernelIndex at compile time: 62 gives 62 / 36 = 1, 62 / 12 % 3 = 2, 62 / 3 % 4 = 0 and 62
// % 3 = 2. Both formulas must change together.
template <size_t... I> constexpr std::array<TRowKernel, sizeof...(I)> MakeKernels(std::index_sequence<I...>)
{
    return { &RowKernel<int(I / 36), int(I / 12 % 3), int(I / 3 % 4), int(I % 3)>... };
}

// 3 source formats by 3 destination formats by 4 operations by 3 samplings.
constexpr auto Kernels = MakeKernels(std::make_index_sequence<108>());

// Fills only the table that Convert reads for this pair of formats. Equal formats need none, and
// 32 to 8 bits fills its cache while drawing.
void PrepareContext(TBlitContext& c, int s, int d, const TBitmap& source, const TCanvas& sourceCanvas,
    const TBitmap& dest, const TCanvas& destCanvas)
{
    c.DstPalette = &dest.Palette();
    // Covers all 256 values, because a source byte can hold any of them even when the palette is
    // shorter.
    if (s == Fmt8 && d == Fmt32)
        for (int i = 0; i < 256; ++i)
            c.Lut32[i] = ColorToPixel(RawToColor(source, uint32_t(i)));
    // The source's own palette plays no part here: 0 bits take the destination canvas's text
    // colour and 1 bits its background colour.
    if (s == Fmt1 && d == Fmt32) {
        c.Lut32[0] = ColorToPixel(destCanvas.TextColor & 0x00FFFFFF);
        c.Lut32[1] = ColorToPixel(destCanvas.BackColor & 0x00FFFFFF);
    }
    if (s == Fmt1 && d == Fmt8) {
        c.Lut8[0] = NearestPaletteIndex(dest.Palette(), destCanvas.TextColor & 0x00FFFFFF);
        c.Lut8[1] = NearestPaletteIndex(dest.Palette(), destCanvas.BackColor & 0x00FFFFFF);
    }
    // Going to 1 bit, only an exact match with the source canvas's background colour gives 1;
    // every other colour gives 0.
    if (s == Fmt8 && d == Fmt1)
        for (int i = 0; i < 256; ++i)
            c.Lut1[i] = RawToColor(source, uint32_t(i)) == (sourceCanvas.BackColor & 0x00FFFFFF) ? 1 : 0;
    if (s == Fmt32 && d == Fmt1)
        c.Key = ColorToPixel(sourceCanvas.BackColor & 0x00FFFFFF);
}

// Does no clipping: the rectangle must already lie inside the bitmap, and the value must be in the
// bitmap's own format.
template <int D, int Op> void FillRows(TBitmap& bitmap, const TRect& rect, uint32_t value)
{
    const int w = rect.Width();
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        if constexpr (D == Fmt32 && Op == OpCopy) {
            std::fill_n(reinterpret_cast<uint32_t*>(row) + rect.Left, w, value);
        } else if constexpr (D == Fmt8 && Op == OpCopy) {
            std::memset(row + rect.Left, int(value), size_t(w));
        } else {
            for (int x = rect.Left; x < rect.Right; ++x)
                Store<D, Op>(row, x, value);
        }
    }
}

// Turns the run-time format into a template argument once per fill, which keeps the choice out of
// the pixel loops.
template <int Op> void FillAny(TBitmap& bitmap, const TRect& rect, uint32_t value)
{
    switch (FormatIndex(bitmap.PixelFormat())) {
    case Fmt1:
        FillRows<Fmt1, Op>(bitmap, rect, value);
        break;
    case Fmt8:
        FillRows<Fmt8, Op>(bitmap, rect, value);
        break;
    default:
        FillRows<Fmt32, Op>(bitmap, rect, value);
        break;
    }
}

// Maps destination columns (or rows) to source columns: for a destination of n pixels from a
// source span of m pixels starting at s, pixel i samples s + floor((i + 1/2) · m / n), counted from
// the far end when mirrored.
__extension__ using TWide = __int128; // (2i + 1) · m needs more than 64 bits for extreme sizes

// Stretching 2 source pixels from s = 10 over 4 gives 2/8, 6/8, 10/8 and 14/8, rounded down to 10,
// 10, 11, 11; mirrored, it is 11, 11, 10, 10. For i within [0, n) the result stays within [s, s +
// m).
int64_t SourceOf(int64_t i, int64_t n, int64_t s, int64_t m, bool mirror)
{
    const int64_t k = mirror ? n - 1 - i : i;
    return s + int64_t(TWide(2 * k + 1) * m / (2 * n));
}

// The part of one axis that can be drawn: destination pixels [first, last) and, for each, the
// source pixel in device coordinates.
struct TAxis {
    int First = 0;
    int Last = 0;
    TSampling Sampling = Forward;
    int SourceFirst = 0; // the source of First
    // Borrowed from the vector handed to ClipAxis, so the axis is valid only until that vector is
    // filled again.
    const std::vector<int>* Map = nullptr; // Mapped: the source of each pixel from First

    // Expects p within [First, Last); a mapped axis has no entry for anything else.
    int SourceOf(int p) const
    {
        switch (Sampling) {
        case Forward:
            return SourceFirst + (p - First);
        case Backward:
            return SourceFirst - (p - First);
        case Mapped:
            break;
        }
        return (*Map)[size_t(p - First)];
    }
    // The source span the axis reads, [low, high).
    std::pair<int, int> SourceSpan() const
    {
        const int count = Last - First;
        switch (Sampling) {
        case Forward:
            return { SourceFirst, SourceFirst + count };
        case Backward:
            // The source runs downwards from SourceFirst: 4 pixels from 9 read 9, 8, 7, 6, which
            // is the span [6, 10).
            return { SourceFirst - count + 1, SourceFirst + 1 };
        case Mapped:
            break;
        }
        // Searches for both ends because a mirrored map runs downwards. ClipAxis never leaves a
        // mapped axis with an empty map, so the iterators can be dereferenced.
        const auto [low, high] = std::minmax_element(Map->begin(), Map->end());
        return { *low, *high + 1 };
    }
};

// dest: normalised destination span [d0, d0 + n) in device coordinates, visible part
// [v0, v1); source span [s0, s0 + m) in device coordinates, readable part [r0, r1).
bool ClipAxis(int64_t d0, int64_t n, int64_t v0, int64_t v1, int64_t s0, int64_t m, bool mirror, int64_t r0, int64_t r1,
    std::vector<int>& map, TAxis& axis)
{
    // Without scaling the drawable range follows from shifting the readable one. With d0 = 10, s0
    // = -3 and r0 = 0 the first pixel is 10 + (0 - -3) = 13, and it reads source 0.
    if (n == m && !mirror) {
        // source = s0 + (p - d0)
        const int64_t first = std::max(v0, d0 + (r0 - s0));
        const int64_t last = std::min(v1, d0 + (r1 - s0));
        if (first >= last)
            return false;
        axis = { int(first), int(last), Forward, int(s0 + (first - d0)), nullptr };
        return true;
    }
    if (n == m) {
        // source = s0 + (d0 + n - 1 - p)
        const int64_t top = s0 + d0 + n - 1;
        const int64_t first = std::max(v0, top - r1 + 1);
        const int64_t last = std::min(v1, top - r0 + 1);
        if (first >= last)
            return false;
        axis = { int(first), int(last), Backward, int(top - first), nullptr };
        return true;
    }
    // The vector still holds the entries of an earlier call.
    map.clear();
    int64_t first = v1;
    int64_t last = v0;
    // Walks the visible pixels only, so the work depends on the clip and not on the size of the
    // stretch.
    for (int64_t p = v0; p < v1; ++p) {
        const int64_t source = SourceOf(p - d0, n, s0, m, mirror);
        // The source moves in one direction as p grows, so the readable pixels form one unbroken
        // run, and entry k of the map belongs to pixel first + k.
        if (source < r0 || source >= r1)
            continue;
        // The value v1 means that no pixel has been found yet, as p never reaches it.
        if (first == v1)
            first = p;
        last = p + 1;
        map.push_back(int(source));
    }
    if (first >= last)
        return false;
    axis = { int(first), int(last), Mapped, map.front(), &map };
    return true;
}

// The limits keep the difference of two edges, at most 0x7FFFFFFE, within an int.
TRect ToRect(int64_t l, int64_t t, int64_t r, int64_t b)
{
    auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
    return { clamp(l), clamp(t), clamp(r), clamp(b) };
}

} // namespace

// Takes a value in the bitmap's own format and a rectangle that already lies inside it.
void FillRaw(TBitmap& bitmap, const TRect& rect, uint32_t raw)
{
    if (!rect.IsEmpty())
        FillAny<OpCopy>(bitmap, rect, raw);
}

// Flips the bits set in mask; like FillRaw it relies on the caller for clipping.
void InvertRaw(TBitmap& bitmap, const TRect& rect, uint32_t mask)
{
    if (!rect.IsEmpty())
        FillAny<OpXor>(bitmap, rect, mask);
}

// Normalises and clips the destination, handles operations without a source, then normalises and
// clips the source, and finally runs one kernel per row. Returns false for a missing canvas or
// target that the operation needs and for an unknown operation; when there is merely nothing to
// draw it returns true.
bool StretchBlt(TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (!dest || !dest->FTarget)
        return false;
    const TRopInfo info = DecodeRop(rop);
    if (!info.Known)
        return false;
    if (info.UsesSource && (!source || !source->FTarget))
        return false;
    if (w == 0 || h == 0 || (info.UsesSource && (sw == 0 || sh == 0)))
        return true;

    TBitmap& target = *dest->FTarget;
    // In 64 bits neither adding the origin nor negating the smallest int can overflow.
    int64_t dx = int64_t(x) + dest->FOrigin.X;
    int64_t dy = int64_t(y) + dest->FOrigin.Y;
    int64_t dw = w;
    int64_t dh = h;
    bool mirrorX = false;
    bool mirrorY = false;
    // A negative width extends to the left: x = 10 with w = -4 covers [6, 10) and is drawn
    // mirrored.
    if (dw < 0) {
        dx += dw;
        dw = -dw;
        mirrorX = true;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
        mirrorY = true;
    }
    const TRect clip = dest->DeviceClipRect();
    const int64_t v0x = std::max<int64_t>(dx, clip.Left);
    const int64_t v1x = std::min<int64_t>(dx + dw, clip.Right);
    const int64_t v0y = std::max<int64_t>(dy, clip.Top);
    const int64_t v1y = std::min<int64_t>(dy + dh, clip.Bottom);
    if (v0x >= v1x || v0y >= v1y)
        return true;

    // The source canvas is not looked at on this path and may be null.
    if (!info.UsesSource) {
        const TRect area = ToRect(v0x, v0y, v1x, v1y);
        // For 32 bits the mask spares the unused top byte; for 8 bits it inverts the palette
        // index, not the colour.
        if (info.Fill == TRopInfo::Invert)
            InvertRaw(target, area, target.PixelFormat() == TPixelFormat::pf32bit ? 0x00FFFFFFu : 0xFFu);
        else
            FillRaw(target, area, ColorToRaw(target, info.Fill == TRopInfo::Black ? clBlack : clWhite));
        dest->Changed(area);
        return true;
    }

    TBitmap& src = *source->FTarget;
    int64_t ssx = int64_t(sx) + source->FOrigin.X;
    int64_t ssy = int64_t(sy) + source->FOrigin.Y;
    int64_t ssw = sw;
    int64_t ssh = sh;
    // A negative source width toggles the flag instead of setting it, so two negative widths
    // cancel out.
    if (ssw < 0) {
        ssx += ssw;
        ssw = -ssw;
        mirrorX = !mirrorX;
    }
    if (ssh < 0) {
        ssy += ssh;
        ssh = -ssh;
        mirrorY = !mirrorY;
    }
    // Destination pixels whose source lies outside this area keep their old content.
    const TRect readable = IntersectRect(source->Bounds(), { 0, 0, src.Width(), src.Height() });
    if (readable.IsEmpty())
        return true;

    // Kept per thread so that repeated stretches reuse the memory. The axes point into these
    // vectors, so the vectors must stay unchanged until the rows are drawn.
    thread_local std::vector<int> columnMap;
    thread_local std::vector<int> rowMap;
    TAxis columns;
    TAxis rows;
    if (!ClipAxis(dx, dw, v0x, v1x, ssx, ssw, mirrorX, readable.Left, readable.Right, columnMap, columns))
        return true;
    if (!ClipAxis(dy, dh, v0y, v1y, ssy, ssh, mirrorY, readable.Top, readable.Bottom, rowMap, rows))
        return true;
    const TRect changed { columns.First, rows.First, columns.Last, rows.Last };

    // Same bitmap: read from a copy of the source rows when they meet the rows written.
    const uint8_t* sourceBits = src.ScanLine(0);
    // The row number that sourceBits starts with: 0 for the bitmap itself, top for the snapshot.
    int sourceFirstRow = 0;
    std::vector<uint32_t> snapshot;
    if (&src == &target) {
        const auto [top, bottom] = rows.SourceSpan();
        // Without the copy, moving rows 0 to 9 down by one would overwrite row 1 before it is read
        // for row 2. Only rows are compared, so areas side by side in the same rows are copied
        // too.
        if (top < changed.Bottom && bottom > changed.Top) {
            const size_t stride = size_t(src.Stride());
            // Words instead of bytes keep the copied rows aligned for the 32-bit kernels.
            snapshot.resize(stride * size_t(bottom - top) / 4);
            std::memcpy(snapshot.data(), src.ScanLine(top), stride * size_t(bottom - top));
            sourceBits = reinterpret_cast<const uint8_t*>(snapshot.data());
            sourceFirstRow = top;
        }
    }

    const int s = FormatIndex(src.PixelFormat());
    const int d = FormatIndex(target.PixelFormat());
    TBlitContext context;
    PrepareContext(context, s, d, src, *source, target, *dest);
    // Only the column sampling selects the kernel; mirrored or stretched rows are dealt with by
    // the choice of source row in the loop.
    const TRowKernel kernel = Kernels[size_t(KernelIndex(s, d, info.Op, columns.Sampling))];
    const int* xmap = columns.Sampling == Mapped ? columnMap.data() : nullptr;
    const int width = changed.Width();
    const size_t stride = size_t(src.Stride());
    for (int row = rows.First; row < rows.Last; ++row) {
        const int sourceRow = rows.SourceOf(row);
        const uint8_t* srcRow = sourceBits + size_t(sourceRow - sourceFirstRow) * stride;
        // The Mapped kernels ignore the source start and take each column from xmap, whose first
        // entry belongs to changed.Left.
        kernel(target.ScanLine(row), changed.Left, srcRow, columns.SourceFirst, xmap, width, context);
    }
    dest->Changed(changed);
    return true;
}

// Both sizes get the same sign, so a negative width or height sets the mirror flag and clears it
// again: the copy is neither stretched nor mirrored.
bool BitBlt(TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, DWORD rop)
{
    return StretchBlt(dest, x, y, w, h, source, sx, sy, w, h, rop);
}
