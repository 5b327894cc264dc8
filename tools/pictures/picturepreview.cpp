// Writes every picture of ours as PNG files into a folder, for looking at them:
//   picturepreview OUTDIR
#include "tools/pictures/AboutPicture.h"
#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/IcoFile.h"
#include "tools/pictures/LogoShapes.h"
#include "tools/pictures/Logos.h"
#include "tools/pictures/Masks.h"
#include "tools/pictures/ProgramIcon.h"
#include "tools/pictures/Texture.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Mask in light grey / dark red with the logo laid over it where the scene puts it.
TRgbImage Overlay(int index)
{
    // The mask is painted first as a two-colour backdrop and the logo copied over it, so a logo
    // pixel outside the dark area shows up against the light grey.
    TIndexedImage mask = DrawLogoMask(index);
    TRgbImage logo = DrawLogo(index);
    TRgbImage out(MaskWidth, MaskHeight);
    for (int y = 0; y < MaskHeight; ++y)
        for (int x = 0; x < MaskWidth; ++x)
            out.At(x, y) = mask.At(x, y) ? 0xFF402020 : 0xFFE0E0E0;
    TIntPoint o = LogoOriginInMask(index, DesignScreenWidth, DesignScreenHeight);
    for (int y = 0; y < logo.Height; ++y)
        for (int x = 0; x < logo.Width; ++x) {
            uint32_t p = logo.At(x, y);
            // Pixels in the key green are skipped so the mask shows through around the logo. The
            // value reads the same in either channel order, as red and blue are both 0.
            if ((p & 0xFFFFFF) != 0x007F00)
                out.At(o.X + x, o.Y + y) = p;
        }
    return out;
}

// Repeats each pixel as a factor × factor block without smoothing. Integer division finds the
// source: at factor 4, columns 0 to 3 read column 0 and column 4 reads column 1.
TRgbImage Enlarge(const TRgbImage& image, int factor)
{
    TRgbImage out(image.Width * factor, image.Height * factor);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x)
            out.At(x, y) = image.At(x / factor, y / factor);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picturepreview OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    // Creates missing parent folders too and accepts a folder that already exists.
    std::filesystem::create_directories(dir);
    try {
        for (int i = 0; i < 3; ++i) {
            WritePng(DrawLogo(i), dir / ("logo-" + std::string(LogoSpecs[i].Name) + ".png"));
            WritePng(IndexedToRgb(DrawLogoMask(i)), dir / ("mask-" + std::string(LogoSpecs[i].Name) + ".png"));
            WritePng(Overlay(i), dir / ("overlay-" + std::string(LogoSpecs[i].Name) + ".png"));
        }
        WritePng(IndexedToRgb(BuildLogoStrip().Strip), dir / "logo-strip.png");
        WritePng(Enlarge(IndexedToRgb(DrawTexture()), 4), dir / "texture-x4.png");
        WritePng(IndexedToRgb(DrawAboutPicture()), dir / "about.png");
        WritePng(Enlarge(IndexedToRgb(DrawAboutPicture()), 3), dir / "about-x3.png");
        // Drawn once, so the enlarged original and both reduced versions come from the same
        // pixels.
        TRgbImage icon = DrawProgramIcon();
        WritePng(Enlarge(icon, 8), dir / "icon-program-x8.png");
        WritePng(Enlarge(IndexedToRgb(ReduceIcon16(icon)), 8), dir / "icon-program-16-x8.png");
        WritePng(Enlarge(IndexedToRgb(ReduceIcon256(icon)), 8), dir / "icon-program-256-x8.png");
    } catch (const std::exception& e) {
        // Pictures written before the failure stay in the folder. The caches are released on this
        // path as well as after success, and the exit code is 1, against 2 for wrong arguments.
        std::fprintf(stderr, "picturepreview: %s\n", e.what());
        ReleaseDrawingCaches();
        return 1;
    }
    ReleaseDrawingCaches();
    return 0;
}
