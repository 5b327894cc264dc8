// Text on a canvas: TextOut, TextWidth and TextHeight with FreeType and fontconfig.
//
// Font names resolve through fontconfig; "MS Sans Serif" and "System" are the window
// system's dialog fonts and resolve to fontconfig's sans. A negative Font.Height is the
// character (em) height in pixels; a positive one the cell height (ascent + descent).
// Characters are 8-bit Windows-1252. Glyphs are hinted, rendered with grey anti-aliasing,
// cached per face and size, and blended over the destination in Font.Color; on 1- and 8-bit
// targets a glyph pixel is drawn where its coverage is at least one half.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// How much narrower than DejaVu Sans Condensed the dialog fonts are drawn. The stored forms'
// auto-sized labels carry the widths their texts had in the font they were laid out with:
// "Hotkey to start screensaver: Ctrl + Alt + " 190 pixels, "Elapse (ms):" 57 and "Width and
// Height" 83 at -11. At 90 percent, with exact advances, they measure 184, 55 and 78, and every
// text of the stored forms keeps inside its box (tests/resources/StoredFormTextFitTest.cpp).
constexpr double DialogFontWidthScale = 0.90;

std::once_flag FontConfigRead;

// fontconfig reads its configuration and font lists once; whoever comes first does it and a
// second caller waits for it.
void ReadFontConfig()
{
    std::call_once(FontConfigRead, [] { FcInit(); });
}

struct TGlyph {
    int Left = 0; // from the pen position to the bitmap's left
    int Top = 0; // from the baseline up to the bitmap's top
    int Width = 0;
    int Height = 0;
    int Advance = 0; // in 1/64 pixels
    std::vector<uint8_t> Coverage;
};

struct TSizedFace {
    FT_Face Face = nullptr;
    int Ascent = 0;
    int Descent = 0;
    // Glyphs advance by their exact widths, the pen rounded to a pixel for each glyph, instead
    // of by their widths rounded to whole pixels.
    bool ExactAdvances = false;
    std::map<uint32_t, TGlyph> Glyphs;
    ~TSizedFace()
    {
        if (Face)
            FT_Done_Face(Face);
    }
};

class TFontCache {
public:
    TFontCache()
    {
        FT_Init_FreeType(&FLibrary);
        ReadFontConfig();
    }
    ~TFontCache()
    {
        FFaces.clear();
        if (FLibrary)
            FT_Done_FreeType(FLibrary);
        FcFini();
    }

    TSizedFace* Get(const TFont& font)
    {
        auto key = std::make_tuple(font.Name, font.Height, font.Style);
        auto it = FFaces.find(key);
        if (it != FFaces.end())
            return it->second.get();
        auto face = Open(font);
        auto* raw = face.get();
        FFaces[key] = std::move(face);
        return raw;
    }

private:
    // The window system's dialog fonts are narrow; their stand-in asks for a condensed sans
    // (DejaVu Sans Condensed where installed) so that stored layouts keep their text inside.
    static bool IsDialogFont(const std::string& name)
    {
        std::string lower;
        for (char c : name)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        return lower.empty() || lower == "ms sans serif" || lower == "system" || lower == "ms shell dlg";
    }

    static std::string FamilyFor(const std::string& name)
    {
        std::string lower;
        for (char c : name)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.empty() || lower == "ms sans serif" || lower == "system" || lower == "ms shell dlg")
            return "sans";
        return name;
    }

    std::unique_ptr<TSizedFace> Open(const TFont& font)
    {
        auto result = std::make_unique<TSizedFace>();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FamilyFor(font.Name).c_str()));
        FcPatternAddInteger(
            pattern, FC_WEIGHT, (font.Style & uint8_t(TFontStyle::fsBold)) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(
            pattern, FC_SLANT, (font.Style & uint8_t(TFontStyle::fsItalic)) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (IsDialogFont(font.Name))
            FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_CONDENSED);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        FcPatternDestroy(pattern);
        if (!match)
            return result;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(FLibrary, reinterpret_cast<const char*>(file), index, &result->Face) != 0)
                result->Face = nullptr;
        }
        FcPatternDestroy(match);
        if (!result->Face)
            return result;
        FT_Face face = result->Face;
        int em = font.Height < 0 ? -font.Height : 0;
        if (font.Height > 0) {
            double cell = double(face->ascender - face->descender);
            em = int(std::lround(font.Height * face->units_per_EM / (cell > 0 ? cell : face->units_per_EM)));
        }
        if (em == 0)
            em = 11;
        if (IsDialogFont(font.Name)) {
            // The stand-in for the dialog fonts is set narrower than itself, so that the
            // texts of the stored forms keep inside the boxes they were laid out for, and its
            // cell is its ascent and descent rounded to whole pixels, 13 pixels at -11 as the
            // forms' TextHeight says.
            FT_Set_Char_Size(
                face, FT_F26Dot6(std::lround(em * DialogFontWidthScale * 64)), FT_F26Dot6(em * 64), 72, 72);
            result->ExactAdvances = true;
            const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
            result->Ascent = int(std::lround(face->ascender * em / units));
            result->Descent = int(std::lround(-face->descender * em / units));
            return result;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
        result->Ascent = int((face->size->metrics.ascender + 63) >> 6);
        result->Descent = int((-face->size->metrics.descender + 63) >> 6);
        return result;
    }

    FT_Library FLibrary = nullptr;
    std::map<std::tuple<std::string, int, uint8_t>, std::unique_ptr<TSizedFace>> FFaces;
};

TFontCache& Fonts()
{
    static TFontCache cache;
    return cache;
}

uint32_t FromCp1252(uint8_t c)
{
    static const uint16_t high[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    return (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
}

const TGlyph& GlyphOf(TSizedFace& face, uint8_t c)
{
    uint32_t code = FromCp1252(c);
    auto it = face.Glyphs.find(code);
    if (it != face.Glyphs.end())
        return it->second;
    TGlyph g;
    FT_UInt index = FT_Get_Char_Index(face.Face, code);
    if (FT_Load_Glyph(face.Face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0
        && FT_Render_Glyph(face.Face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        FT_GlyphSlot slot = face.Face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = int(bm.width);
        g.Height = int(bm.rows);
        // linearHoriAdvance is 16.16 pixels, advance.x 26.6.
        g.Advance
            = face.ExactAdvances ? int((slot->linearHoriAdvance + 512) >> 10) : int((slot->advance.x + 32) >> 6) * 64;
        g.Coverage.resize(size_t(g.Width) * size_t(g.Height));
        for (int y = 0; y < g.Height; ++y)
            std::copy_n(bm.buffer + y * bm.pitch, g.Width, g.Coverage.data() + size_t(y) * size_t(g.Width));
    }
    return face.Glyphs.emplace(code, std::move(g)).first->second;
}

} // namespace

void PrepareFontsInBackground()
{
    std::thread(ReadFontConfig).detach();
}

int TCanvas::TextWidth(const std::string& text)
{
    TSizedFace* face = Fonts().Get(Font);
    if (!face || !face->Face)
        return 0;
    int width = 0;
    for (char c : text)
        width += GlyphOf(*face, uint8_t(c)).Advance;
    return (width + 32) >> 6;
}

int TCanvas::TextHeight(const std::string&)
{
    TSizedFace* face = Fonts().Get(Font);
    if (!face || !face->Face)
        return 0;
    return face->Ascent + face->Descent;
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    TSizedFace* face = Fonts().Get(Font);
    if (!FTarget || !face || !face->Face || text.empty())
        return;
    const TRect clip = IntersectRect(
        IntersectRect(ClipBox().Offset(FOrigin.X, FOrigin.Y), Bounds()), { 0, 0, FTarget->Width(), FTarget->Height() });
    if (clip.IsEmpty())
        return;
    const COLORREF color = Font.Color;
    const int cr = GetRValue(color), cg = GetGValue(color), cb = GetBValue(color);
    const bool direct = FTarget->PixelFormat() == TPixelFormat::pf32bit;
    const int left = x + FOrigin.X;
    int pen = 0; // from left, in 1/64 pixels
    const int baseline = y + FOrigin.Y + face->Ascent;
    TRect changed;
    auto plot = [&](int dx, int dy, int alpha) {
        if (direct) {
            auto* p = reinterpret_cast<uint32_t*>(FTarget->ScanLine(dy)) + dx;
            uint32_t d = *p;
            int r = int((d >> 16) & 0xFF), g = int((d >> 8) & 0xFF), b = int(d & 0xFF);
            r += ((cr - r) * alpha + 127) / 255;
            g += ((cg - g) * alpha + 127) / 255;
            b += ((cb - b) * alpha + 127) / 255;
            *p = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        } else if (alpha >= 128)
            FTarget->SetPixel(dx, dy, color);
    };
    for (char ch : text) {
        const TGlyph& g = GlyphOf(*face, uint8_t(ch));
        const int penX = left + ((pen + 32) >> 6);
        const TRect box = ::Bounds(penX + g.Left, baseline - g.Top, g.Width, g.Height);
        const TRect draw = IntersectRect(box, clip);
        for (int dy = draw.Top; dy < draw.Bottom; ++dy) {
            const uint8_t* src = g.Coverage.data() + size_t(dy - box.Top) * size_t(g.Width) - box.Left;
            for (int dx = draw.Left; dx < draw.Right; ++dx)
                if (int alpha = src[dx])
                    plot(dx, dy, alpha);
        }
        changed = UnionRect(changed, draw);
        pen += g.Advance;
    }
    if (Font.Style & uint8_t(TFontStyle::fsUnderline)) {
        const TRect line = IntersectRect({ left, baseline + 1, left + ((pen + 32) >> 6), baseline + 2 }, clip);
        for (int dy = line.Top; dy < line.Bottom; ++dy)
            for (int dx = line.Left; dx < line.Right; ++dx)
                plot(dx, dy, 255);
        changed = UnionRect(changed, line);
    }
    Changed(changed);
}
