// TBitBtn and the glyphs of its kinds.
#include "platform/forms/BitBtn.h"

#include "platform/gdi/ClassicLook.h"

namespace {

// 16 × 16 glyphs drawn from rows of characters: '.' the transparent key, letters colours.
TBitmap GlyphFrom(const char* const* rows)
{
    // The loops read 16 characters from each of 16 rows with no check for an end, so a shorter
    // table or row would be read past its end.
    TBitmap b(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            COLORREF c = clOlive; // the transparent key of a glyph: its bottom-left pixel
            // A character without a case keeps the key colour, just like '.', and is therefore not
            // drawn.
            switch (rows[y][x]) {
            case 'g':
                c = RGB(0, 128, 0);
                break;
            case 'G':
                c = RGB(0, 200, 0);
                break;
            case 'r':
                c = RGB(128, 0, 0);
                break;
            case 'R':
                c = RGB(230, 0, 0);
                break;
            case 'b':
                c = clNavy;
                break;
            case 'k':
                c = clBlack;
                break;
            default:
                break;
            }
            b.SetPixel(x, y, c);
        }
    return b;
}

// The last row of a table must start with '.', because DrawGlyph takes the colour of that corner
// as the transparent one.
const char* const CheckRows[16] = { "................", "................", "................", "............gg..",
    "...........gGg..", "..........gGg...", "..g......gGg....", "..gg....gGg.....", "..gGg..gGg......",
    "...gGggGg.......", "....gGGg........", ".....gg.........", "................", "................",
    "................", "................" };
const char* const CrossRows[16] = { "................", "................", "...rr......rr...", "...rRr....rRr...",
    "....rRr..rRr....", ".....rRrrRr.....", "......rRRr......", "......rRRr......", ".....rRrrRr.....",
    "....rRr..rRr....", "...rRr....rRr...", "...rr......rr...", "................", "................",
    "................", "................" };
const char* const QuestionRows[16] = { "................", "................", ".....bbbbb......", "....bb...bb.....",
    "....bb...bb.....", ".........bb.....", "........bb......", ".......bb.......", ".......bb.......",
    "................", ".......bb.......", ".......bb.......", "................", "................",
    "................", "................" };

// Copies the glyph pixel by pixel and skips the key colour, so the button face shows through. A
// glyph put in by other code follows the same rule: whatever colour its bottom-left pixel has is
// left out everywhere.
void DrawGlyph(TCanvas& c, int x, int y, const TBitmap& glyph, bool enabled)
{
    COLORREF key = glyph.GetPixel(0, glyph.Height() - 1);
    for (int gy = 0; gy < glyph.Height(); ++gy)
        for (int gx = 0; gx < glyph.Width(); ++gx) {
            COLORREF p = glyph.GetPixel(gx, gy);
            if (p == key)
                continue;
            if (enabled)
                c.SetPixel(x + gx, y + gy, p);
            else {
                // The disabled look is a shadow shape with a highlight one pixel right and down.
                // Pixels go left to right and top to bottom, so the highlight that (3,3) puts at
                // (4,4) is covered again when (4,4) is itself part of the glyph, and light remains
                // only along the edges.
                c.SetPixel(x + gx + 1, y + gy + 1, clBtnHighlight);
                c.SetPixel(x + gx, y + gy, clBtnShadow);
            }
        }
}

} // namespace

TBitBtn::TBitBtn(TComponent* owner)
    : TButton(owner)
{
    SetClassName("TBitBtn");
}

// Writes the presets of the kind into the button's ordinary fields. A caption, result or glyph
// that the kind presets replaces the earlier one, so own values have to be set after this call.
void TBitBtn::SetKind(TBitBtnKind kind)
{
    FKind = kind;
    switch (kind) {
    case TBitBtnKind::bkOK:
        SetCaption("OK");
        ModalResult = mrOk;
        Default = true;
        FGlyph = GlyphFrom(CheckRows);
        break;
    case TBitBtnKind::bkYes:
        SetCaption("&Yes");
        ModalResult = mrYes;
        Default = true;
        FGlyph = GlyphFrom(CheckRows);
        break;
    case TBitBtnKind::bkCancel:
        SetCaption("Cancel");
        ModalResult = mrCancel;
        Cancel = true;
        FGlyph = GlyphFrom(CrossRows);
        break;
    case TBitBtnKind::bkNo:
        SetCaption("&No");
        ModalResult = mrNo;
        Cancel = true;
        FGlyph = GlyphFrom(CrossRows);
        break;
    case TBitBtnKind::bkHelp:
        SetCaption("&Help");
        // Help and Close assign no modal result, so a new button of these kinds passes none to the
        // form when clicked.
        FGlyph = GlyphFrom(QuestionRows);
        break;
    case TBitBtnKind::bkClose:
        SetCaption("&Close");
        FGlyph = GlyphFrom(CrossRows);
        break;
    case TBitBtnKind::bkAbort:
        SetCaption("Abort");
        ModalResult = mrAbort;
        FGlyph = GlyphFrom(CrossRows);
        break;
    case TBitBtnKind::bkRetry:
        SetCaption("&Retry");
        ModalResult = mrRetry;
        // No glyph is assigned here or for Ignore, so a new button of these kinds is painted with
        // its caption alone.
        break;
    case TBitBtnKind::bkIgnore:
        SetCaption("&Ignore");
        ModalResult = mrIgnore;
        break;
    case TBitBtnKind::bkAll:
        SetCaption("&All");
        ModalResult = mrAll;
        FGlyph = GlyphFrom(CheckRows);
        break;
    case TBitBtnKind::bkCustom:
        // Custom records only the kind and leaves the caption, glyph and roles as they are.
        break;
    }
    Invalidate();
}

void TBitBtn::PaintContent(TCanvas& c, const TRect& face, bool pressed)
{
    if (FGlyph.Empty()) {
        TButton::PaintContent(c, face, pressed);
        return;
    }
    // Glyph and caption are placed as one block. With a 16-pixel glyph, spacing 4 and a 30-pixel
    // caption the block is 50 wide; in a button of 90 with Margin -1 the glyph starts at 20 and
    // the caption at 40.
    int tw = AcceleratorTextWidth(c, FCaption);
    int th = c.TextHeight("Wg");
    int gw = FGlyph.Width(), gh = FGlyph.Height();
    // Without a caption there is no gap, so the glyph alone is centred. A negative Spacing counts
    // as 4.
    int spacing = FCaption.empty() ? 0 : (Spacing < 0 ? 4 : Spacing);
    int total = gw + spacing + tw;
    int d = pressed ? 1 : 0;
    int x = Margin >= 0 ? Margin : (FWidth - total) / 2;
    DrawGlyph(c, x + d, (FHeight - gh) / 2 + d, FGlyph, FEnabled);
    DrawAcceleratorText(c, x + gw + spacing + d, (FHeight - th) / 2 + d, FCaption, FEnabled);
}
