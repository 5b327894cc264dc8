/*
 * Wraps cairo objects in owning pointers and converts between the straight alpha of TRgbImage and
 * cairo's premultiplied ARGB32 pixels. ImageToSurface and SurfaceToImage undo each other up to
 * rounding, and WritePng goes through the former. ReleaseDrawingCaches belongs after all other
 * use, once surfaces and contexts are gone.
 */
#include "tools/pictures/CairoSupport.h"

#include <algorithm>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <stdexcept>

TCairoSurface NewSurface(int width, int height)
{
    TCairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not create a surface");
    return s;
}

TCairo NewContext(const TCairoSurface& surface)
{
    return TCairo(cairo_create(surface.get()));
}

TRgbImage SurfaceToImage(const TCairoSurface& surface)
{
    cairo_surface_flush(surface.get());
    const int w = cairo_image_surface_get_width(surface.get());
    const int h = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    TRgbImage image(w, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Zero alpha carries no colour and would divide by zero below.
            if (a == 0) {
                image.At(x, y) = 0;
                continue;
            }
            // Rounded division: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap covers a
            // channel larger than its alpha.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            image.At(x, y) = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    }
    return image;
}

TCairoSurface ImageToSurface(const TRgbImage& image)
{
    TCairoSurface s = NewSurface(image.Width, image.Height);
    cairo_surface_flush(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    for (int y = 0; y < image.Height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.Width; ++x) {
            uint32_t p = image.At(x, y);
            uint32_t a = p >> 24;
            // 128 at alpha 128 gives 16511 / 255 = 64. The result cannot exceed alpha, as
            // premultiplied pixels require.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    }
    // Cairo must be told that its pixels were changed directly, or it may go on using cached
    // copies.
    cairo_surface_mark_dirty(s.get());
    return s;
}

TRgbImage IndexedToRgb(const TIndexedImage& image)
{
    TRgbImage out(image.Width, image.Height);
    // An index outside the palette makes at() throw std::out_of_range.
    for (size_t i = 0; i < image.Indexes.size(); ++i)
        out.Pixels[i] = ColorToArgb(image.Palette.at(image.Indexes[i]));
    return out;
}

void WritePng(const TRgbImage& image, const std::string& path)
{
    TCairoSurface s = ImageToSurface(image);
    if (cairo_surface_write_to_png(s.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

void SetSourceHex(cairo_t* cr, uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void ReleaseDrawingCaches()
{
    // Cairo goes first because its font caches can hold fontconfig objects, which must be released
    // before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
}
