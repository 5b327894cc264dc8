// TCanvas: drawing on a bitmap, as a device context draws on a window or a memory bitmap.
//
// A canvas draws into a target bitmap. A window's canvas targets its top-level window's
// backing bitmap with an origin (the window's place in it) and a clip rectangle; every
// operation is clipped to the clip rectangle and to the target, and reports the device
// rectangle it changed through OnChanged, so that a window backend can push it to the screen.
//
// Raster operations follow the window system's: SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, DSTINVERT,
// BLACKNESS and WHITENESS; any other code draws nothing and the call returns false.
// On an 8-bit destination the operations combine palette indexes, as the window system does on
// palettised surfaces: a colour or monochrome source is first turned into the nearest index of
// the destination palette, an 8-bit source gives its indexes unchanged; DSTINVERT inverts the
// index; BLACKNESS and WHITENESS store the entry closest to black or white. A 32-bit pixel is
// copied as it is held; DSTINVERT keeps the fourth byte.
// A monochrome source drawn onto colour uses the destination canvas's TextColor for 0 and
// BackColor for 1; colour drawn onto monochrome gives 1 where the pixel equals the source
// canvas's BackColor, 0 elsewhere; monochrome onto monochrome copies the bits.
// Source and destination may be the same bitmap, overlapping: the source is read as it was
// before the operation.
// A negative width or height in StretchBlt (or a destination rectangle whose left is greater
// than its right, or top greater than bottom, in CopyRect) draws mirrored.
#pragma once

#include "platform/gdi/Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TBitmap;

using DWORD = uint32_t;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD SRCINVERT = 0x00660046;

enum class TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11; // negative: character height in pixels, as stored forms give it
    COLORREF Color = clBlack;
    uint8_t Style = 0; // TFontStyle bits
    friend bool operator==(const TFont&, const TFont&) = default;
};

class TCanvas {
public:
    // A canvas on the whole of a bitmap.
    explicit TCanvas(TBitmap* target);
    // A canvas on part of a bitmap: logical (0, 0) is origin in the target, and drawing is
    // limited to bounds (target coordinates).
    TCanvas(TBitmap* target, TPoint origin, TRect bounds);

    TBitmap* Target() const { return FTarget; }
    TPoint Origin() const { return FOrigin; }
    // Follows the target's size when the canvas was made on a whole bitmap.
    TRect Bounds() const;

    DWORD CopyMode = SRCCOPY;
    COLORREF TextColor = clBlack;
    COLORREF BackColor = clWhite;
    COLORREF BrushColor = clWhite;
    COLORREF PenColor = clBlack;
    TFont Font;

    // The clip rectangle in logical coordinates; none means the whole canvas.
    void SelectClipRect(std::optional<TRect> clip);
    // The current clip box in logical coordinates (the whole canvas when nothing is selected).
    TRect ClipBox() const;
    // Where drawing may change the target: the clip box moved by the origin, within the
    // bounds and the target (device coordinates).
    TRect DeviceClipRect() const;

    // Called with every device rectangle (target coordinates) that an operation changed.
    std::function<void(const TRect&)> OnChanged;

    COLORREF GetPixel(int x, int y) const; // CLR_INVALID outside the target or the clip
    void SetPixel(int x, int y, COLORREF color);

    void FillRect(const TRect& rect); // with BrushColor
    void FrameRect(const TRect& rect); // one-pixel border with BrushColor
    void MoveTo(int x, int y);
    void LineTo(int x, int y); // with PenColor, end point excluded
    void Rectangle(const TRect& rect); // PenColor border, BrushColor inside

    // Copies source rectangle onto dest rectangle under CopyMode, stretching when the sizes
    // differ; left > right or top > bottom in dest mirrors.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    void Draw(int x, int y, TBitmap& bitmap);
    void StretchDraw(const TRect& dest, TBitmap& bitmap);

    // Text in Font, drawn transparently (no background) at the top-left of its cell.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);

    // Marks a device rectangle changed (for code that writes the target's rows directly).
    void Changed(const TRect& deviceRect);

private:
    friend bool BitBlt(TCanvas*, int, int, int, int, TCanvas*, int, int, DWORD);
    friend bool StretchBlt(TCanvas*, int, int, int, int, TCanvas*, int, int, int, int, DWORD);

    TBitmap* FTarget;
    TPoint FOrigin;
    std::optional<TRect> FBounds; // none: the whole target
    std::optional<TRect> FClip; // logical
    TPoint FPenPos;
};

// Copies a w × h block from (sx, sy) of source to (x, y) of dest under rop. source may be null
// for DSTINVERT and BLACKNESS. Returns false when nothing could be drawn (no target).
bool BitBlt(TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, DWORD rop);
// Copies and stretches; a negative w or h (destination) or sw or sh (source) mirrors.
// Nearest-neighbour sampling with the source pixel under each destination pixel's centre.
bool StretchBlt(TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop);

// Starts reading the font configuration on a thread of its own, so that the first text measured
// or drawn need not wait for it (reading it takes several milliseconds). Optional; text works
// the same without it.
void PrepareFontsInBackground();
