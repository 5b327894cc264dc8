/*
 * Plays one cycle of the scene on a headless screen under a virtual clock and records it as PNG
 * screenshots and an animated GIF. Render paints the desktop, creates the scene form, then
 * advances the clock in fixed steps and reads the form's Covering flag after each one to follow
 * the cycle. Each step's screenshot is halved and compared with the last picture written, so that
 * only the changed rectangle is stored and a step without change writes no frame. Failures travel
 * as exceptions up to RenderSaverDemo, which turns them into exit code 1.
 */
#include "leafsaver/saverdemo.h"

#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both sizes are even, so the half-size animation is exactly 400 × 250 and loses no edge pixels.
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 500;
// The loop in Render tests elapsed for exact values (10000 and multiples of 4000), which are met
// only while this step divides them.
constexpr uint32_t FrameEvery = 400; // virtual milliseconds between animation frames
constexpr uint32_t CycleLimit = 30 * 60 * 1000; // give up after half an hour of virtual time

COLORREF Rgb(int r, int g, int b)
{
    // Red sits in the low byte: Rgb(0, 0, 128) is 0x800000. Nothing is masked, so each part must
    // already lie in 0 to 255.
    return COLORREF(r | (g << 8) | (b << 16));
}

// A made-up desktop: a dusk gradient, a few icons and two windows with text, so the leaves
// have something to cover and the photographed desktop is recognisable behind them.
void PaintDesktop(TBitmap& desktop)
{
    TCanvas& c = desktop.Canvas();
    const int w = desktop.Width(), h = desktop.Height();
    for (int y = 0; y < h; ++y) {
        // t runs from 0 in the top row to 255 in the bottom one, taking the colour from (40, 70,
        // 130) to (125, 133, 67). The max avoids a division by zero for a picture one row high.
        int t = y * 255 / std::max(1, h - 1);
        c.BrushColor = Rgb(40 + t / 3, 70 + t / 4, 130 - t / 4);
        c.FillRect({ 0, y, w, y + 1 });
    }
    for (int i = 0; i < 4; ++i) {
        c.BrushColor = Rgb(230, 200 - 30 * i, 80 + 40 * i);
        c.FillRect(Bounds(20, 20 + 70 * i, 40, 36));
    }
    auto window = [&](TRect r, const std::string& title, int lines) {
        c.BrushColor = Rgb(192, 192, 192);
        c.FillRect(r);
        c.BrushColor = Rgb(0, 0, 128);
        c.FillRect({ r.Left + 3, r.Top + 3, r.Right - 3, r.Top + 21 });
        c.Font.Color = Rgb(255, 255, 255);
        c.TextOut(r.Left + 8, r.Top + 5, title);
        c.BrushColor = Rgb(255, 255, 255);
        c.FillRect({ r.Left + 6, r.Top + 26, r.Right - 6, r.Bottom - 6 });
        c.Font.Color = Rgb(0, 0, 0);
        for (int i = 0; i < lines; ++i)
            c.TextOut(
                r.Left + 12, r.Top + 32 + 18 * i, "Line " + std::to_string(i + 1) + " of a document on the desktop");
    };
    window(Bounds(110, 40, 380, 220), "Notes - autumn.txt", 9);
    window(Bounds(420, 200, 340, 240), "Files", 10);
}

struct TFrameShot {
    TBitmap Picture;
    uint32_t Time;
};

bool WritePng(const std::string& path, const TBitmap& bitmap)
{
    // Zeroed first, as libpng's simplified interface expects, with only the fields it needs filled
    // in.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.Width());
    image.height = png_uint_32(bitmap.Height());
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(size_t(bitmap.Width()) * bitmap.Height() * 3);
    size_t k = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            COLORREF c = bitmap.GetPixel(x, y);
            rgb[k++] = uint8_t(c & 0xFF);
            rgb[k++] = uint8_t((c >> 8) & 0xFF);
            rgb[k++] = uint8_t((c >> 16) & 0xFF);
        }
    // A row stride of 0 tells libpng that the rows are packed without padding, which is how rgb
    // was filled.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The picture at half size, each pixel the mean of a 2 × 2 block, to keep the animation small.
TBitmap Half(const TBitmap& full)
{
    // An odd last row or column is dropped by the division, so 2 * x + 1 and 2 * y + 1 stay inside
    // the full picture.
    TBitmap half(full.Width() / 2, full.Height() / 2);
    for (int y = 0; y < half.Height(); ++y)
        for (int x = 0; x < half.Width(); ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    COLORREF c = full.GetPixel(2 * x + dx, 2 * y + dy);
                    r += c & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += (c >> 16) & 0xFF;
                }
            // Four samples add up to at most 1020, so each mean fits a byte; fractions are cut
            // off.
            half.SetPixel(x, y, Rgb(int(r / 4), int(g / 4), int(b / 4)));
        }
    return half;
}

// The smallest rectangle in which two pictures differ; none when they are the same.
std::optional<TRect> ChangedArea(const TBitmap& a, const TBitmap& b)
{
    // The rectangle starts inside out, so the first differing pixel sets all four sides and an
    // unchanged picture leaves right at 0. A single difference at (5, 7) gives { 5, 7, 6, 8 },
    // right and bottom being exclusive. Both pictures must have the same size.
    int left = a.Width(), top = a.Height(), right = 0, bottom = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(a.ScanLine(y));
        const auto* rb = reinterpret_cast<const uint32_t*>(b.ScanLine(y));
        // Pixels are compared as 32-bit words with the top byte masked off, since it carries no
        // colour.
        for (int x = 0; x < a.Width(); ++x)
            if ((ra[x] ^ rb[x]) & 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    if (right <= left)
        return std::nullopt;
    return TRect { left, top, right, bottom };
}

// An animated GIF: the first frame whole, then only the part that changed, each with its own
// 256-colour palette; frames stay on screen until the next one covers them.
class TGifWriter {
public:
    explicit TGifWriter(const std::string& path, int width, int height)
    {
        int error = 0;
        FFile = EGifOpenFileName(path.c_str(), false, &error);
        if (!FFile)
            throw Exception("Cannot create " + path + " (" + GifErrorString(error) + ")");
        // Extension blocks belong to GIF89a, and the version has to be chosen before the screen
        // descriptor writes the header.
        EGifSetGifVersion(FFile, true);
        // No global palette is passed; each frame brings its own in Add.
        if (EGifPutScreenDesc(FFile, width, height, 8, 0, nullptr) == GIF_ERROR)
            Fail();
        // Loop for ever (the NETSCAPE2.0 application extension).
        const unsigned char app[] = "NETSCAPE2.0";
        const unsigned char loop[] = { 1, 0, 0 };
        if (EGifPutExtensionLeader(FFile, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(FFile, 11, app) == GIF_ERROR || EGifPutExtensionBlock(FFile, 3, loop) == GIF_ERROR
            || EGifPutExtensionTrailer(FFile) == GIF_ERROR)
            Fail();
    }
    ~TGifWriter()
    {
        // Closes the file when an exception skipped Close. A failure is dropped here because a
        // destructor must not throw.
        if (FFile)
            EGifCloseFile(FFile, nullptr);
    }

    // The area must be non-empty and lie inside the picture; its corner serves both as the source
    // position and as the frame's place on the GIF screen.
    void Add(const TBitmap& picture, const TRect& area, int delayCentiseconds)
    {
        const int w = area.Width(), h = area.Height();
        std::vector<GifByteType> r(size_t(w) * h), g(r.size()), b(r.size()), index(r.size());
        size_t k = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x, ++k) {
                COLORREF c = picture.GetPixel(x, y);
                r[k] = GifByteType(c & 0xFF);
                g[k] = GifByteType((c >> 8) & 0xFF);
                b[k] = GifByteType((c >> 16) & 0xFF);
            }
        GifColorType colors[256] = {};
        int colorCount = 256;
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colorCount, r.data(), g.data(), b.data(), index.data(), colors)
            == GIF_ERROR)
            throw Exception("Cannot reduce a frame to 256 colours");
        // giflib accepts only powers of two as map sizes, so the full 256 is passed rather than
        // colorCount, which the quantizer may lower. Unused entries stay black.
        ColorMapObject* map = GifMakeMapObject(256, colors);
        // The flags leave the frame in place afterwards, which partial frames rely on. The delay
        // goes low byte first: 40 becomes 40, 0.
        const unsigned char control[]
            = { 0x04, GifByteType(delayCentiseconds & 0xFF), GifByteType((delayCentiseconds >> 8) & 0xFF), 0 };
        // The control block must come before the image it applies to. Errors are gathered in ok
        // instead of thrown at once, so that the map is freed first.
        bool ok = EGifPutExtension(FFile, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR
            && EGifPutImageDesc(FFile, area.Left, area.Top, w, h, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(FFile, index.data() + size_t(y) * w, w) != GIF_ERROR;
        GifFreeMapObject(map);
        if (!ok)
            Fail();
    }

    void Close()
    {
        int error = 0;
        GifFileType* file = FFile;
        // Cleared before closing, so the destructor cannot close the same file again if this
        // throws.
        FFile = nullptr;
        if (EGifCloseFile(file, &error) == GIF_ERROR)
            throw Exception(std::string("Cannot finish the animation (") + GifErrorString(error) + ")");
    }

private:
    [[noreturn]] void Fail()
    {
        // Reads the error from FFile, so it may be called only while the file is open.
        throw Exception(std::string("Cannot write the animation (") + GifErrorString(FFile->Error) + ")");
    }
    GifFileType* FFile = nullptr;
};

int Render(const std::string& dir)
{
    std::error_code made;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(dir, made);
    if (made)
        throw Exception("Cannot make the folder " + dir + " (" + made.message() + ")");
    THeadlessBackend& backend = UseHeadlessBackend(ScreenWidth, ScreenHeight);
    // Painted before the form exists, so the desktop is complete by the time the scene can
    // photograph it.
    PaintDesktop(backend.Desktop());
    if (!WritePng(dir + "/desktop.png", backend.Desktop()))
        throw Exception("Cannot write " + dir + "/desktop.png");

    auto* scene = Application->CreateForm<TfrmMain>();
    scene->PasswordCheck = [](HWND) { return true; };
    scene->Show();

    TGifWriter gif(dir + "/leafsaver.gif", ScreenWidth / 2, ScreenHeight / 2);
    TBitmap shown = Half(backend.Screenshot());
    // GIF delays count hundredths of a second, so 400 ms is written as 40.
    gif.Add(shown, { 0, 0, shown.Width(), shown.Height() }, FrameEvery / 10);
    int frames = 1;
    uint32_t held = 0; // time the last written frame has been on screen beyond its own delay

    // Phases: covering, then the reveal, then covering again, which closes one cycle.
    enum { Cover, Reveal, Done } phase = Cover;
    bool coveredShot = false;
    uint32_t elapsed = 0;
    // The limit allows at most 4500 steps. Reaching Done does not leave the body early, so the
    // closing picture is still added to the animation.
    while (phase != Done && elapsed < CycleLimit) {
        backend.Advance(FrameEvery);
        elapsed += FrameEvery;
        // The flag is seen only between steps, so a change is noticed up to 400 virtual
        // milliseconds after it happened.
        if (phase == Cover && !scene->Covering) {
            phase = Reveal;
            if (!coveredShot && WritePng(dir + "/covered.png", backend.Screenshot()))
                coveredShot = true;
        } else if (phase == Reveal && scene->Covering) {
            // The hole is open: the logo shows before new leaves reach it.
            WritePng(dir + "/revealed.png", backend.Screenshot());
            phase = Done;
        } else if (phase == Reveal && elapsed % 4000 == 0)
            WritePng(dir + "/revealing.png", backend.Screenshot());
        // This is the 25th step. The similar test for the reveal overwrites its file every tenth
        // step, so the last such picture remains.
        if (elapsed == 10000)
            WritePng(dir + "/falling.png", backend.Screenshot());

        TBitmap now = Half(backend.Screenshot());
        auto area = ChangedArea(shown, now);
        if (!area) {
            held += FrameEvery;
            continue;
        }
        gif.Add(now, *area, int((FrameEvery + held) / 10));
        held = 0;
        ++frames;
        shown = std::move(now);
    }
    // Closed explicitly so that a failure to finish the file is reported; the destructor would
    // hide it.
    gif.Close();
    // Replaces the file's mode with read and write for the owner and read for everyone else. A
    // failure throws and ends in exit code 1.
    std::filesystem::permissions(dir + "/leafsaver.gif",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read
            | std::filesystem::perms::others_read);
    std::printf("leafsaver: %d frames over %.1f s of scene time; cycle %s\n", frames, elapsed / 1000.0,
        phase == Done ? "complete" : "not complete within the limit");
    // An unfinished cycle gives 1 although the pictures and the animation have been written.
    return phase == Done ? 0 : 1;
}

} // namespace

int RenderSaverDemo(const char* outDir)
{
    try {
        return Render(outDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: %s\n", e.what());
        return 1;
    }
}
