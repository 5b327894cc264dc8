/*
 * Composes preview pictures in memory and saves each as a PNG through cairo. Every sheet is filled
 * with a backdrop first, then frames are copied onto it from the shared strip by palette index.
 * Strip and icon colours hold red in the low byte, so they pass through ColorRefToArgb before they
 * reach a sheet. A failed save or an unknown frame name throws and ends the run, leaving the
 * pictures already written in the folder.
 */
#include "tools/leaves/PreviewSheets.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// An ARGB picture (cairo's 0xAARRGGBB) written with cairo.
struct TSheet {
    int Width, Height;
    std::vector<uint32_t> Pixels;
    TSheet(int w, int h, uint32_t fill)
        : Width(w)
        , Height(h)
        , Pixels(size_t(w) * h, fill)
    {
    }
    // Pixels outside the sheet are dropped, so a frame that hangs over an edge is clipped instead
    // of writing into a neighbouring row.
    void Put(int x, int y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            Pixels[size_t(y) * Width + x] = argb;
    }
    // Overwrites the whole sheet, so it has to run before anything is drawn.
    void Fill(const std::function<uint32_t(int, int)>& f)
    {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                Pixels[size_t(y) * Width + x] = f(x, y);
    }
    void Save(const std::string& path) const
    {
        // RGB24 ignores the top byte, so the sheet's alpha has no effect on the PNG.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        // Cairo chooses the row length in bytes, which may exceed Width * 4, so the rows are
        // copied one by one.
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < Height; ++y)
            std::copy(Pixels.begin() + size_t(y) * Width, Pixels.begin() + size_t(y + 1) * Width,
                reinterpret_cast<uint32_t*>(data + size_t(y) * stride));
        // Cairo must be told that its pixels were changed directly before it reads them again.
        cairo_surface_mark_dirty(s);
        cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
        // Released before the status check so that the throw does not leak the surface.
        cairo_surface_destroy(s);
        if (status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + path);
    }
};

// Swaps red and blue and makes the colour opaque: the key 0x00FF0000 becomes 0xFF0000FF, blue in
// both layouts.
uint32_t ColorRefToArgb(uint32_t c)
{
    return 0xFF000000U | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

uint32_t Blend(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int shift) {
        double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return uint32_t(va + (vb - va) * t + 0.5) << shift;
    };
    return 0xFF000000U | ch(16) | ch(8) | ch(0);
}

// The result refers into `strip.Frames`, so it is valid only as long as the strip is.
const TLeafFrameRect& FrameNamed(const TLeafStripArt& strip, const std::string& name)
{
    for (const auto& f : strip.Frames)
        if (f.Name == name)
            return f;
    throw std::runtime_error("no frame " + name);
}

// Draws a frame with the key left out (or kept, when `withKey`), enlarged `zoom` times.
void DrawFrame(TSheet& sheet, const TLeafStripArt& strip, const TLeafFrameRect& f, int x0, int y0, int zoom = 1,
    bool withKey = false)
{
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x) {
            // All frames lie side by side with their top at row 0, so only the column needs the
            // frame's offset.
            uint8_t index = strip.Indexes[size_t(y) * strip.Width + f.Left + x];
            if (index == LeafKeyIndex && !withKey)
                continue;
            uint32_t c = ColorRefToArgb(strip.Palette[index]);
            // Each source pixel becomes a zoom x zoom block, which keeps the hard edges visible.
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx)
                    sheet.Put(x0 + x * zoom + dx, y0 + y * zoom + dy, c);
        }
}

uint32_t Desktop(int x, int y, int h)
{
    double t = double(y) / h;
    uint32_t sky = 0xFFC9DCEA, field = 0xFF2F4A22;
    // The blend is flat at both ends: pure sky while t is below about 0.115, pure field from about
    // 0.885 on.
    uint32_t c = Blend(sky, field, std::clamp(t * 1.3 - 0.15, 0.0, 1.0));
    // Dark vertical bars 90 pixels wide, repeating every 450: columns 270 to 359, then 720 to 809.
    if ((x / 90) % 5 == 3)
        c = 0xFF101010;
    return c;
}

// Moves (DX, DY) of steps 0..15 of the sequences "WAAI1".."WAAI5", as the stored lists hold them.
const int Moves[5][16][2] = {
    { { -1, 0 }, { 76, -39 }, { 88, -35 }, { 80, -20 }, { 52, 13 }, { 7, 25 }, { -39, 25 }, { -72, 14 }, { -33, -4 },
        { 1, -29 }, { 37, -39 }, { 47, -21 }, { 19, -15 }, { 35, -6 }, { 47, -1 }, { 53, 1 } },
    { { -1, 1 }, { 39, -15 }, { 41, -17 }, { 40, -24 }, { 32, -28 }, { 19, -39 }, { -42, -40 }, { -61, -25 },
        { 14, -48 }, { 93, -12 }, { 81, 17 }, { 58, 14 }, { 6, 30 }, { 20, 27 }, { 33, 11 }, { 34, 23 } },
    { { 2, 1 }, { 48, 23 }, { 66, 44 }, { 69, 47 }, { 49, 35 }, { 10, 32 }, { -51, 55 }, { -63, -11 }, { 2, -37 },
        { 0, -50 }, { 17, -45 }, { 67, -2 }, { 82, 24 }, { 76, 22 }, { 36, 55 }, { 26, 73 } },
    { { 1, 1 }, { -9, -25 }, { -11, -22 }, { -16, -21 }, { -18, -21 }, { -17, -31 }, { 11, -24 }, { -59, 0 },
        { -49, -16 }, { -50, -31 }, { -62, -22 }, { -36, -10 }, { -17, -6 }, { -27, -7 }, { -37, -8 }, { -31, -8 } },
    { { -1, 0 }, { 20, -13 }, { 23, -13 }, { 26, -10 }, { 27, -9 }, { 27, -15 }, { 30, -27 }, { 11, -18 }, { 85, -11 },
        { 50, 9 }, { 9, -9 }, { 12, -16 }, { 14, -20 }, { 6, -23 }, { 6, -24 }, { 11, -24 } },
};

} // namespace

int WriteLeafPreviews(const TLeafStripArt& strip, const std::vector<TLeafIconArt>& icons, const std::string& folder)
{
    int written = 0;
    // Counts after saving, so a picture whose save throws is not counted.
    auto save = [&](const TSheet& s, const std::string& name) {
        s.Save(folder + "/" + name);
        ++written;
    };

    // The strip as stored, key and white included.
    {
        TSheet s(strip.Width, strip.Height, 0);
        s.Fill([&](int x, int y) { return ColorRefToArgb(strip.Palette[strip.Indexes[size_t(y) * strip.Width + x]]); });
        save(s, "strip.png");
    }

    // Each leaf's sixteen views in step order, on light and on dark.
    const int cell = 232;
    // Eight columns by four rows of cells. The upper two rows are light and the lower two dark,
    // and both halves show the same sixteen views.
    for (int g = 1; g <= LeafGroups; ++g) {
        TSheet s(cell * 8, cell * 4, 0xFFE9E4D6);
        s.Fill([&](int, int y) { return y < cell * 2 ? 0xFFE9E4D6 : 0xFF1E2226; });
        for (int half = 0; half < 2; ++half)
            for (int step = 0; step < LeafStepsPerGroup; ++step) {
                const TLeafFrameRect& f = FrameNamed(strip, LeafFrameName(g, step));
                int cx = (step % 8) * cell + (cell - f.Width) / 2;
                // Step 9 falls in column 1, second row of its half. On dark that row starts at 464
                // + 232 = 696, and the frame is centred within the cell.
                int cy = half * cell * 2 + (step / 8) * cell + (cell - f.Height) / 2;
                DrawFrame(s, strip, f, cx, cy);
            }
        save(s, "leaf" + std::to_string(g) + "-views.png");
    }

    // The flight: two passes of each sequence along its own path over a desktop-like backdrop.
    for (int g = 1; g <= LeafGroups; ++g) {
        // The bounds start at the origin because the first frame is shown there.
        int x = 0, y = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
        std::vector<std::pair<int, int>> at;
        for (int pass = 0; pass < 2; ++pass)
            for (int step = 0; step < LeafStepsPerGroup; ++step) {
                // The position is recorded before the move, so entry k belongs to step k % 16. The
                // second pass carries on from where the first one ended, and the move after the
                // very last frame does not enlarge the sheet.
                at.push_back({ x, y });
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                // Leaving a step moves the sprite by that step's offset; then the next frame shows.
                x += Moves[g - 1][step][0];
                y += Moves[g - 1][step][1];
            }
        // Positions are top-left corners, so the sheet needs room for a whole frame beyond the
        // furthest one: 240 covers the 8-pixel border and the 217-row strip height.
        int w = maxX - minX + 240, h = maxY - minY + 240;
        TSheet s(w, h, 0);
        s.Fill([&](int px, int py) { return Desktop(px, py, h); });
        // Every second position is drawn, 16 of the 32, which thins out the overlap. Entry 18, for
        // example, shows step 2 of the second pass.
        for (size_t k = 0; k < at.size(); k += 2) {
            const TLeafFrameRect& f = FrameNamed(strip, LeafFrameName(g, int(k % LeafStepsPerGroup)));
            // Subtracting the minimum brings negative positions onto the sheet, with the leftmost
            // and topmost ones at 8.
            DrawFrame(s, strip, f, at[k].first - minX + 8, at[k].second - minY + 8);
        }
        save(s, "leaf" + std::to_string(g) + "-flight.png");
    }

    // Every frame over a desktop-like backdrop, in list order: the contact sheet.
    {
        const int cols = 10, cw = 228, ch = 222;
        // Rounds up so that a partly filled last row still gets space: 80 frames give 89 / 10 = 8
        // rows.
        int rows = int(strip.Frames.size() + cols - 1) / cols;
        TSheet s(cols * cw, rows * ch, 0);
        // The gradient restarts in each row of cells, so every frame is seen against both sky and
        // field.
        s.Fill([&](int px, int py) { return Desktop(px, py % ch, ch); });
        for (size_t i = 0; i < strip.Frames.size(); ++i) {
            const TLeafFrameRect& f = strip.Frames[i];
            DrawFrame(s, strip, f, int(i % cols) * cw + (cw - f.Width) / 2, int(i / cols) * ch + (ch - f.Height) / 2);
        }
        save(s, "contact-sheet.png");
    }

    // A small overview for the docs: the resting leaves at full size, then every frame in list
    // order at half size, over light (left) and dark (right) backdrops.
    {
        // Cells are half the size of the contact sheet's. The 225-pixel band on top holds the
        // full-size resting leaves, and the eight rows below it fit 80 frames.
        const int cols = 10, cw = 114, ch = 111, top = 225;
        TSheet s(cols * cw, top + 8 * ch, 0);
        s.Fill([&](int px, int) { return px < cols * cw / 2 ? 0xFFE9E4D6 : 0xFF1E2226; });
        int x = 6;
        for (int g = 1; g <= LeafGroups; ++g) {
            const TLeafFrameRect& f = FrameNamed(strip, LeafFrameName(g, 0));
            DrawFrame(s, strip, f, x, (top - f.Height) / 2);
            x += f.Width + 14;
        }
        for (size_t i = 0; i < strip.Frames.size(); ++i) {
            const TLeafFrameRect& f = strip.Frames[i];
            int x0 = int(i % cols) * cw + (cw - f.Width / 2) / 2,
                y0 = top + int(i / cols) * ch + (ch - f.Height / 2) / 2;
            // Halves the size by taking every second pixel without averaging. Averaging would mix
            // the key colour into the leaf edges.
            for (int y = 0; y < f.Height; y += 2)
                for (int xx = 0; xx < f.Width; xx += 2) {
                    uint8_t index = strip.Indexes[size_t(y) * strip.Width + f.Left + xx];
                    if (index != LeafKeyIndex)
                        s.Put(x0 + xx / 2, y0 + y / 2, ColorRefToArgb(strip.Palette[index]));
                }
        }
        save(s, "overview.png");
    }

    // The resting leaves enlarged three times, as stored (with the key) and over a dark backdrop.
    {
        // Each cell leaves room for a frame of up to 224 x 220 pixels at three times its size,
        // after the 8-pixel offset.
        TSheet s(5 * 680, 2 * 670, 0xFF1E2226);
        for (int g = 1; g <= LeafGroups; ++g) {
            const TLeafFrameRect& f = FrameNamed(strip, LeafFrameName(g, 0));
            DrawFrame(s, strip, f, (g - 1) * 680 + 8, 8, 3, true);
            DrawFrame(s, strip, f, (g - 1) * 680 + 8, 670 + 8, 3);
        }
        save(s, "resting-zoom.png");
    }

    // Icons, eight times enlarged: 32-bit, 256 and 16 colours, over light and dark.
    {
        // 32 * 8 pixels of icon plus 8 on each side make 272.
        const int zoom = 8, size = 32 * zoom + 16;
        TSheet s(int(icons.size()) * size, 6 * size, 0);
        // Rows come in light and dark pairs, one pair per colour depth, so odd rows are dark.
        s.Fill([&](int, int py) { return (py / size) % 2 == 0 ? 0xFFE9E4D6 : 0xFF1E2226; });
        for (size_t i = 0; i < icons.size(); ++i) {
            const TLeafIconArt& icon = icons[i];
            for (int variant = 0; variant < 3; ++variant)
                for (int bg = 0; bg < 2; ++bg)
                    for (int y = 0; y < icon.Height; ++y)
                        for (int x = 0; x < icon.Width; ++x) {
                            size_t p = size_t(y) * icon.Width + x;
                            // The mask decides for all three variants, since index 0 in the
                            // palette versions also stands for transparent pixels and would show
                            // as black.
                            if (icon.AndMask[p])
                                continue;
                            uint32_t c = variant == 0 ? icon.Rgba[p] & 0xFFFFFF
                                : variant == 1        ? icon.Palette256[icon.Indexes256[p]]
                                                      : icon.Palette16[icon.Indexes16[p]];
                            // The 16-colour icon on dark is variant 2, bg 1: row 5, starting at 5
                            // * 272 + 8 = 1368.
                            for (int dy = 0; dy < zoom; ++dy)
                                for (int dx = 0; dx < zoom; ++dx)
                                    s.Put(int(i) * size + 8 + x * zoom + dx,
                                        (variant * 2 + bg) * size + 8 + y * zoom + dy, ColorRefToArgb(c));
                        }
        }
        save(s, "icons.png");
    }
    return written;
}
