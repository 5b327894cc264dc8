/*
 * Paints a monitor back to front on a 32 × 32 cairo surface, stand and foot first, then the bezel
 * over them, then the screen with its leaf. The finished surface is copied to an image, whose
 * pixels are then forced to full or zero alpha.
 */
#include "tools/pictures/ProgramIcon.h"

#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/Emblems.h"

TRgbImage DrawProgramIcon()
{
    TCairoSurface surface = NewSurface(32, 32);
    TCairo context = NewContext(surface);
    cairo_t* cr = context.get();

    // Stand and foot.
    cairo_rectangle(cr, 13, 24, 6, 4);
    SetSourceHex(cr, 0x8A8A8A);
    cairo_fill(cr);
    RoundedRectPath(cr, 8, 27, 24, 31, 1.5);
    SetSourceHex(cr, 0xB4B4B4);
    cairo_fill_preserve(cr);
    SetSourceHex(cr, 0x3A3A3A);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Bezel.
    RoundedRectPath(cr, 1.5, 2.5, 30.5, 25.5, 2.5);
    SetSourceHex(cr, 0xD4D0C8);
    cairo_fill_preserve(cr);
    SetSourceHex(cr, 0x3A3A3A);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Screen: the scene's green with a leaf on it.
    cairo_rectangle(cr, 4, 5, 24, 17);
    SetSourceHex(cr, 0x007F00);
    cairo_fill(cr);
    // cairo_fill used up the first rectangle, so it is laid again as the clip that keeps the leaf
    // off the bezel.
    cairo_rectangle(cr, 4, 5, 24, 17);
    cairo_clip(cr);
    cairo_new_path(cr);
    MapleLeafPath(cr, 16, 13.5, 16, -0.35);
    SetSourceHex(cr, 0xE8701E);
    cairo_fill_preserve(cr);
    SetSourceHex(cr, 0x7A2410);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_new_path(cr);
    MapleLeafVeins(cr, 16, 13.5, 16, -0.35);
    SetSourceHex(cr, 0xFFD27A);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    cairo_reset_clip(cr);

    TRgbImage image = SurfaceToImage(surface);
    // Smoothed outlines leave partial alpha: 0x80 and up becomes 0xFF with the colour bits kept,
    // 0x7F and below clears the whole pixel to 0.
    for (uint32_t& p : image.Pixels)
        p = (p >> 24) >= 128 ? (p | 0xFF000000) : 0;
    return image;
}
