// leafgen RESOURCEDIR SHEET.png
// Draws every picture of the leafsaver and writes the stored forms (TfrmMain.dfm,
// TfrmAbout.dfm, TformShowBitmap.dfm) and the starter's (TfrmStartScreensaver.dfm,
// TfrmSettings.dfm), the icons (leafsaver.ico, 101.ico … 105.ico), the starter's icon for the
// desktop's icon theme (icons/saverstarter-SIZE.png) and a contact sheet. The same sources always give the same bytes.
#include "platform/core/Stream.h"
#include "platform/forms/stream/FormData.h"
#include "platform/gdi/Bitmap.h"
#include "sprite/Sprframe.h"
#include "tools/generate/ContactSheet.h"
#include "tools/generate/SpriteBlocks.h"
#include "tools/generate/StarterForms.h"
#include "tools/generate/StoredForms.h"
#include "tools/leaves/Leaves.h"
#include "tools/pictures/AboutPicture.h"
#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/IcoFile.h"
#include "tools/pictures/LogoShapes.h"
#include "tools/pictures/Logos.h"
#include "tools/pictures/Masks.h"
#include "tools/pictures/MonitorIcon.h"
#include "tools/pictures/ProgramIcon.h"
#include "tools/pictures/Texture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Replaces an existing file completely. A failed open leaves the stream in its fail state and the
// write then does nothing, so the one check afterwards reports that case too.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> FormBytes(const TFormObject& form)
{
    TMemoryStream stream;
    WriteStoredForm(stream, form);
    return stream.Bytes();
}

// Frames of a strip cut out as pictures, the transparent colour with alpha 0.
std::vector<TSheetFrame> CutFrames(const TIndexedImage& strip, const std::vector<TStripFrame>& frames, int keyIndex)
{
    std::vector<TSheetFrame> out;
    for (const TStripFrame& f : frames) {
        TRgbImage image(f.Width, f.Height);
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                uint8_t index = strip.At(f.Left + x, y);
                image.At(x, y) = index == keyIndex ? 0 : ColorToArgb(strip.Palette[index]);
            }
        out.push_back({ f.Name, std::move(image) });
    }
    return out;
}

// Every pixel made a square of factor × factor pixels, so pixel art stays crisp.
TRgbImage ScaleUp(const TRgbImage& image, int factor)
{
    TRgbImage out(image.Width * factor, image.Height * factor);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x)
            out.At(x, y) = image.At(x / factor, y / factor);
    return out;
}

// Reads a frame-list block back and checks that the reader takes exactly all of it.
void CheckFrameBlock(const std::vector<uint8_t>& block, COLORREF transparent, size_t frames)
{
    TFrameList list(transparent);
    TMemoryStream stream(block);
    list.ReadData(stream);
    if (size_t(list.Count()) != frames || stream.Position() != int64_t(block.size()))
        throw std::runtime_error("a frame-list block does not read back whole");
}

// Runs the whole production in dependency order, collecting a copy of each picture in the sheet
// input on the way. Files are written as soon as their data is ready, so an exception midway
// leaves the earlier ones on disk.
void Generate(const std::filesystem::path& dir, const std::string& sheetPath)
{
    std::filesystem::create_directories(dir);
    TContactSheetInput sheet;

    // Logos.
    TLogoStrip logos = BuildLogoStrip();
    std::vector<TStripFrame> logoFrames;
    for (int i = 0; i < 3; ++i)
        logoFrames.push_back({ LogoSpecs[i].Name, logos.Left[i], LogoSpecs[i].Width, LogoSpecs[i].Height });
    TMainFormPictures main;
    main.LogoFrames = FrameListBlock(clBlack, logoFrames, IndexedToBitmap(logos.Strip, false));
    CheckFrameBlock(main.LogoFrames, clBlack, 3);
    main.LogoSequences = EmptySequenceBlock();
    // The key of -1 keeps the logos' background in the sheet, although black is the transparent
    // colour in the stored block.
    sheet.Logos = CutFrames(logos.Strip, logoFrames, -1);

    // Leaves.
    TLeafStripArt leaves = DrawLeafStrip();
    TIndexedImage leafStrip(leaves.Width, leaves.Height);
    leafStrip.Indexes = leaves.Indexes;
    leafStrip.Palette = leaves.Palette;
    // Block and sheet are both built from this one list, so their frame names, rectangles and
    // order agree.
    std::vector<TStripFrame> leafFrames;
    for (const TLeafFrameRect& f : leaves.Frames)
        leafFrames.push_back({ f.Name, f.Left, f.Width, f.Height });
    main.LeafFrames = FrameListBlock(clBlue, leafFrames, IndexedToBitmap(leafStrip, false));
    CheckFrameBlock(main.LeafFrames, clBlue, leafFrames.size());
    main.LeafSequences = LeafSequenceBlock();
    sheet.LeafFrames = CutFrames(leafStrip, leafFrames, LeafKeyIndex);

    // Masks and texture.
    for (int i = 0; i < 3; ++i) {
        TIndexedImage mask = DrawLogoMask(i);
        // The one-bit conversion throws if a mask holds any index above 1, so a mask drawn with
        // more than two colours stops the run here.
        main.Masks[i] = PictureData(IndexedToBitmap(mask, true));
        sheet.Masks.push_back({ LogoSpecs[i].MaskComponent, IndexedToRgb(mask) });
        sheet.MaskImages.push_back(mask);
    }
    TIndexedImage texture = DrawTexture();
    main.Texture = PictureData(IndexedToBitmap(texture, false));
    sheet.Texture = { "bmpBack", IndexedToRgb(texture) };
    sheet.TextureImage = texture;

    WriteFile(dir / "TfrmMain.dfm", FormBytes(BuildMainForm(main)));

    // The about picture scatters our own leaves: the five resting views and a few tumbling ones.
    std::vector<TRgbImage> aboutLeaves;
    // The outer loop runs over the names, so the pictures reach DrawAboutPicture in this order and
    // not in strip order. It needs sheet.LeafFrames, which the leaves section has already filled
    // with transparent cut-outs.
    for (const char* name : { "blad5_", "blad1_", "blad3_", "blad4_", "blad2_", "blad5_26", "blad4_28", "blad3_04",
             "blad1_26", "blad2_28" })
        for (const TSheetFrame& f : sheet.LeafFrames)
            if (f.Name == name)
                aboutLeaves.push_back(f.Image);
    TIndexedImage about = DrawAboutPicture(aboutLeaves);
    WriteFile(dir / "TfrmAbout.dfm", FormBytes(BuildAboutForm(PictureData(IndexedToBitmap(about, false)))));
    sheet.About = { "Image1 (about)", IndexedToRgb(about) };

    WriteFile(dir / "TformShowBitmap.dfm", FormBytes(BuildShowBitmapForm()));

    // Icons: the program's own, then the leaves as 101 … 105.
    TRgbImage programIcon = DrawProgramIcon();
    WriteFile(dir / "leafsaver.ico", WriteIcoFile(programIcon));
    for (bool deep : { false, true }) {
        TRgbImage shown = IndexedToRgb(deep ? ReduceIcon256(programIcon) : ReduceIcon16(programIcon));
        // The reduced picture is indexed, so transparency for the sheet is taken from the original
        // drawing: alpha 127 becomes clear, 128 stays. The icon file is written from the original
        // drawing and is not affected.
        for (size_t p = 0; p < shown.Pixels.size(); ++p)
            if ((programIcon.Pixels[p] >> 24) < 128)
                shown.Pixels[p] = 0;
        sheet.Icons.push_back({ deep ? "program 256" : "program 16", std::move(shown) });
    }
    std::vector<TLeafIconArt> icons = DrawLeafIcons();
    // The file names are numbered from 101 by position, so exactly five drawings are needed to
    // fill 101 to 105.
    if (icons.size() != 5)
        throw std::runtime_error("five leaf icons expected");
    for (size_t i = 0; i < icons.size(); ++i) {
        const TLeafIconArt& art = icons[i];
        TIndexedImage i16(art.Width, art.Height), i256(art.Width, art.Height);
        i16.Indexes = art.Indexes16;
        i16.Palette = art.Palette16;
        i256.Indexes = art.Indexes256;
        i256.Palette = art.Palette256;
        const std::string id = std::to_string(101 + i);
        WriteFile(dir / (id + ".ico"), WriteIcoFile(i16, i256, art.AndMask));
        // Both colour depths share one AND mask, in which a nonzero entry means transparent.
        // Comparing the pointer with &i16 picks the label.
        for (auto* version : { &i16, &i256 }) {
            TRgbImage shown = IndexedToRgb(*version);
            for (size_t p = 0; p < shown.Pixels.size(); ++p)
                if (art.AndMask[p])
                    shown.Pixels[p] = 0;
            sheet.Icons.push_back({ id + (version == &i16 ? " 16" : " 256"), std::move(shown) });
        }
    }

    // The starter's forms, both carrying the monitor icon drawn at 32 and 16 pixels.
    std::vector<TRgbImage> monitor { DrawMonitorIcon(32), DrawMonitorIcon(16) };
    const std::vector<uint8_t> monitorIco = WriteIcoFile16(monitor);
    WriteFile(dir / "TfrmStartScreensaver.dfm", FormBytes(BuildStarterMainForm(monitorIco)));
    WriteFile(dir / "TfrmSettings.dfm", FormBytes(BuildSettingsForm(monitorIco)));
    for (const TRgbImage& m : monitor)
        sheet.Icons.push_back({ "monitor " + std::to_string(m.Width), m });
    // The same icon for the desktop's icon theme, each size a whole multiple of one drawing.
    std::filesystem::create_directories(dir / "icons");
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        // Multiples of 32 use the larger drawing, the others the 16-pixel one, so the factor is
        // always whole: 48 is 16 × 3, while 64 is 32 × 2 and 256 is 32 × 8.
        const TRgbImage& base = size % 32 == 0 ? monitor[0] : monitor[1];
        WritePng(ScaleUp(base, size / base.Width), (dir / "icons" / ("saverstarter-" + std::to_string(size) + ".png")).string());
    }
    // The sheet comes last because every section above adds to it. Its path is used as given, not
    // placed under the resource directory.
    WriteContactSheet(sheet, sheetPath);
}

} // namespace

// Exit codes are 0 for success, 1 for a failed run with its message on stderr, and 2 for a wrong
// argument count.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: leafgen RESOURCEDIR SHEET.png\n");
        return 2;
    }
    int result = 0;
    try {
        Generate(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafgen: %s\n", e.what());
        result = 1;
    }
    // Reached after success and after a caught exception alike, when Generate has returned and its
    // local pictures are already destroyed.
    ReleaseDrawingCaches();
    return result;
}
