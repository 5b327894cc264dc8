/*
 * Lays out the generator's pictures on one tall sheet with cairo and saves it as a PNG.
 * WriteContactSheet walks down the page with a running y, drawing each section through Place and
 * Caption. For the last section it calls SimulateReveal, which works on plain pixel images instead
 * of cairo: it scatters leaves over a screen, then uncovers the patches of those that fall inside
 * a logo's mask. Stamp does the pixel copying for that scene. The sheet's height is computed up
 * front and has to agree with the steps of y.
 */
#include "tools/generate/ContactSheet.h"

#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/LogoShapes.h"

#include <algorithm>
#include <random>

namespace {

// The y is the text's baseline, not its top, so callers add the room above it. The ink colour is
// set on each call because other drawing changes the context's source.
void Caption(cairo_t* cr, const std::string& text, double x, double y, double size, bool bold = false)
{
    cairo_select_font_face(
        cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 0.15, 0.12, 0.1);
    cairo_show_text(cr, text.c_str());
}

// Draws the picture with its top-left at (x, y), scaled; nearest-neighbour when enlarging.
void Place(cairo_t* cr, const TRgbImage& image, double x, double y, double scale)
{
    TCairoSurface s = ImageToSurface(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // The source is set after the transform, since cairo ties a pattern to the user space in force
    // at that moment. The filter belongs to this source and so has to follow it.
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), scale >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Copies with a hard edge instead of blending: a pixel with alpha 128 or more lands fully opaque,
// a weaker one is skipped. The left and top may be negative, as pixels outside the target are
// dropped.
void Stamp(TRgbImage& target, const TRgbImage& picture, int left, int top)
{
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const int tx = left + x, ty = top + y;
            if (tx >= 0 && ty >= 0 && tx < target.Width && ty < target.Height && (picture.At(x, y) >> 24) >= 128)
                target.At(tx, ty) = picture.At(x, y) | 0xFF000000;
        }
}

} // namespace

TRgbImage SimulateReveal(const TContactSheetInput& in, int logo)
{
    const int w = 1024, h = 768;
    std::vector<const TRgbImage*> resting;
    // Exact name matches only, "blad1_" to "blad5_". The pointers borrow from the input, and at
    // least one frame must match because the random pick below divides by their number.
    for (int k = 1; k <= 5; ++k)
        for (const TSheetFrame& f : in.LeafFrames)
            if (f.Name == "blad" + std::to_string(k) + "_")
                resting.push_back(&f.Image);
    struct TLanded {
        int Left, Top;
        const TRgbImage* Picture;
    };
    // The drop grid, in random landing order.
    std::vector<std::pair<int, int>> grid;
    bool shift = true;
    // For 1024 x 768 this makes 17 columns of 13 rows. The flag is not reset per column, and 13 is
    // odd, so neighbouring columns start opposite: the top row has x = 30, 60, 150, 180 and so on.
    for (int i = 0; i < (w - 30) / 60 + 1; ++i)
        for (int j = 0; j < (h - 30) / 60 + 1; ++j) {
            grid.push_back({ shift ? 60 * i + 30 : 60 * i, 60 * j + 30 });
            shift = !shift;
        }
    // A fixed seed per logo gives each scene its own layout, repeated on every run with the same
    // library.
    std::mt19937 random(42 + unsigned(logo));
    std::shuffle(grid.begin(), grid.end(), random);
    std::vector<TLanded> landed;
    for (auto [x, y] : grid) {
        // The grid point is the leaf's centre, and the order in this list is the order of
        // painting, later leaves on top.
        const TRgbImage* p = resting.at(random() % resting.size());
        landed.push_back({ x - p->Width / 2, y - p->Height / 2, p });
    }
    // Moves the leaf's centre into the coordinates of a 600 x 400 mask centred on the screen:
    // (510, 390) becomes (298, 206). A centre beyond the mask counts as outside, so that leaf
    // stays.
    auto inside = [&](const TLanded& l) {
        const int cx = l.Left + l.Picture->Width / 2 - w / 2 + 300, cy = l.Top + l.Picture->Height / 2 - h / 2 + 200;
        const TIndexedImage& mask = in.MaskImages.at(logo);
        return cx >= 0 && cy >= 0 && cx < mask.Width && cy < mask.Height && mask.ColorAt(cx, cy) == 0;
    };

    TRgbImage screen(w, h, 0xFF008080); // the desktop
    for (const TLanded& l : landed)
        Stamp(screen, *l.Picture, l.Left, l.Top);
    // Union of the lifted patches: texture, the centred logo, then the leaves that stay.
    TRgbImage uncovered(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            uncovered.At(x, y)
                = ColorToArgb(in.TextureImage.ColorAt(x % in.TextureImage.Width, y % in.TextureImage.Height));
    const TRgbImage& logoPicture = in.Logos.at(logo).Image;
    Stamp(uncovered, logoPicture, (w - logoPicture.Width) / 2, (h - logoPicture.Height) / 2);
    for (const TLanded& l : landed)
        if (!inside(l))
            Stamp(uncovered, *l.Picture, l.Left, l.Top);
    // Copies the leaf's whole rectangle, not just its shape, so parts of other lifted leaves in it
    // vanish too. Since the uncovered picture is already complete, the order of lifting doesn't
    // matter. The bounds are clamped because edge leaves hang over the screen.
    for (const TLanded& l : landed)
        if (inside(l))
            for (int y = std::max(0, l.Top); y < std::min(h, l.Top + l.Picture->Height); ++y)
                for (int x = std::max(0, l.Left); x < std::min(w, l.Left + l.Picture->Width); ++x)
                    screen.At(x, y) = uncovered.At(x, y);
    return screen;
}

void WriteContactSheet(const TContactSheetInput& in, const std::string& path)
{
    const int width = 1760;
    const double leafScale = 0.46, cell = 108;
    // Rounds up to full rows of 16: 80 frames take 5 rows, 81 take 6.
    const int leafRows = int((in.LeafFrames.size() + 15) / 16);
    // Follows the y steps below, so change both together. With 5 leaf rows it is 2040, and the
    // scenes, 256 high from y = 1740, end at 1996.
    const int height = 60 + leafRows * 128 + 40 + 380 + 40 + 230 + 40 + 300 + 30 + 280;
    TCairoSurface surface = NewSurface(width, height);
    TCairo context = NewContext(surface);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0.93, 0.91, 0.87);
    cairo_paint(cr);
    Caption(cr, "Tarnwick Autumn - every picture of the leafsaver", 20, 32, 22, true);

    double y = 60;
    Caption(cr, "Leaf frames (strip order, half size)", 20, y, 14, true);
    y += 10;
    for (size_t i = 0; i < in.LeafFrames.size(); ++i) {
        const TSheetFrame& f = in.LeafFrames[i];
        double x = 20 + double(i % 16) * cell, top = y + double(i / 16) * 128;
        Place(cr, f.Image, x, top + 4, leafScale);
        Caption(cr, f.Name, x, top + 118, 10);
    }
    y += leafRows * 128 + 30;

    Caption(cr, "Logos on their green surround (full size)", 20, y, 14, true);
    double x = 20;
    for (const TSheetFrame& logo : in.Logos) {
        Place(cr, logo.Image, x, y + 10, 1.0);
        Caption(cr, logo.Name, x, y + 10 + logo.Image.Height + 14, 11);
        x += logo.Image.Width + 30;
    }
    y += 380 + 40;

    Caption(cr, "Logo masks (600 x 400, half size; black = inside)", 20, y, 14, true);
    x = 20;
    for (const TSheetFrame& mask : in.Masks) {
        Place(cr, mask.Image, x, y + 10, 0.5);
        // The half-pixel offset puts the one-pixel line on whole pixels just outside the 300 x 200
        // picture.
        cairo_rectangle(cr, x - 0.5, y + 9.5, 301, 201);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Caption(cr, mask.Name, x, y + 226, 11);
        x += 330;
    }
    y += 230 + 40;

    Caption(cr, "Texture (x2), about picture (x1), icons (16 and 256 colours, x2)", 20, y, 14, true);
    Place(cr, in.Texture.Image, 20, y + 10, 2.0);
    Caption(cr, in.Texture.Name, 20, y + 226, 11);
    Place(cr, in.About.Image, 250, y + 10, 1.0);
    Caption(cr, in.About.Name, 250, y + 266, 11);
    x = 510;
    for (size_t i = 0; i < in.Icons.size(); ++i) {
        const TSheetFrame& icon = in.Icons[i];
        // Two icons per column, so both depths of one icon stand above each other: index 3 goes to
        // x = 660, second row.
        double ix = x + double(i / 2) * 150, iy = y + 10 + double(i % 2) * 100;
        Place(cr, icon.Image, ix, iy, 2.0);
        Caption(cr, icon.Name, ix, iy + 80, 10);
    }
    y += 300;

    Caption(cr, "The scene after each reveal on a 1024 x 768 screen (one third size)", 20, y, 14, true);
    // Stops at the shorter list because SimulateReveal indexes both. A scene is about 341 wide,
    // which fits the step of 350.
    for (int logo = 0; logo < int(in.Logos.size()) && logo < int(in.MaskImages.size()); ++logo)
        Place(cr, SimulateReveal(in, logo), 20 + logo * 350, y + 10, 1.0 / 3);
    WritePng(SurfaceToImage(surface), path);
}
