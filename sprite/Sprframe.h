// Sprframe: named frames in a frame list's shared image and mask strips, the frame-list
// stream, transparent-colour keying, drawing, and the program-wide scratch bitmap.
//
// A frame is a named rectangle (Left, Top, Width, Height: 16-bit) in its list's strips. The
// list keeps its image strip as 32-bit pixels (a palettised strip read from a stream is widened
// once and written back in its stored 8-bit form) and a monochrome mask strip of the same size
// in which 1 marks a transparent pixel. While a list is in use its strip is keyed: with a
// transparent colour other than 0, transparent pixels are black. In the stream the strip is
// plain (transparent pixels hold the transparent colour).
//
// TempBitmap exists exactly while at least one frame exists; every frame read from a stream
// grows it to at least (2·Width − 1) × (2·Height − 1). It never shrinks while it lives.
//
// Stream block of a list (little-endian): a 16-bit signed frame count N, N records of 90 bytes
// (a 0 test byte, the 81-byte name field as held, Left, Top, Width, Height), then a 32-bit strip
// size and the strip as a BMP file. The reader reads the strip only when N is at least 1, and
// builds masks and keys the strip only once the whole strip has been read. A frame wider or
// higher than the strip is refused (EFrame) before TempBitmap grows for any frame.
//
// A strip just read is widened and keyed when it is first used (anything that reaches Bitmap,
// Mask or Canvas, re-keying, removing a frame, copying or writing the list), not by the reader:
// a program that reads its sprites at start then shows its first picture without paying for
// strips it does not draw yet. What a user of the list sees is the same either way.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "sprite/IOBitmap.h"
#include "sprite/Name.h"
#include "sprite/Persistent.h"
#include "sprite/Real48.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TCanvas;
class TStream;
class TFrameList;

// Errors of the frame unit.
class EFrame : public Exception {
public:
    using Exception::Exception;
};

// The program's scratch bitmap (32 bits per pixel), or null while no frame exists. Users draw in
// it; only frames create, grow and free it.
TBitmap* TempBitmap();
// The number of live frames.
int32_t TempBitmapUsers();

class TFrame : public TPersistent {
public:
    // A frame of the list with an empty name and the rectangle (-1, -1, 0, 0). It is not added
    // to the list: the caller appends it. A null list raises EFrame.
    explicit TFrame(TFrameList* frameList);
    // Takes the frame's columns out of its list's strips when the list holds it.
    ~TFrame() override;
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;

    const char* ClassName() const override { return "TFrame"; }

    // Name (cut to 80), list and size of a picture (0 × 0 without one); Left and Top -1.
    void InitFrame(const TName& name, TFrameList* frameList, const TBitmap* graphic);

    // From a frame: name (length byte and characters) and rectangle; the list stays.
    void Assign(const TPersistent& source) override;

    const TName& Name() const { return FName; }
    TName& Name() { return FName; }
    TFrameList* FrameList() const { return FFrameList; }
    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TRect Rect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    // Stores the low 16 bits of each value.
    void SetRect(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetLeft(int32_t left) { FLeft = static_cast<int16_t>(left); }

    TBitmap& ImageBitmap() const;
    TBitmap& MaskBitmap() const;
    TCanvas& ImageCanvas() const;

    // Grows TempBitmap to at least (2·Width − 1) × (2·Height − 1); EFrame when it does not exist.
    void ResizeTempBitmap() const;

    // The 90-byte frame record. Reading sets the list's HasStrip and grows TempBitmap.
    void ReadData(TStream& stream);
    // The record alone: neither HasStrip nor TempBitmap is touched (the list's reader does both
    // once it has checked the frames against the strip).
    void ReadRecord(TStream& stream);
    void WriteData(TStream& stream) const;

    // Re-keys this frame's rectangle for color; JustLoaded skips giving the old colour back.
    void ApplyTransparentColor(COLORREF color, bool justLoaded);

    virtual void Plot(TCanvas& canvas, int32_t x, int32_t y, bool transparent);
    // Draws the frame at (x, y), Round(Width × scale) × Round(Height × scale), mirrored within
    // that area as asked, transparently through the mask (SRCAND of the mask, then SRCPAINT of
    // the keyed image) or opaquely (SRCCOPY). The canvas keeps the last copy mode.
    virtual void PlotEx(
        TCanvas& canvas, int32_t x, int32_t y, bool mirrorX, bool mirrorY, bool transparent, const TReal48& scale);
    void PlotTransparentScaled(TCanvas& canvas, int32_t x, int32_t y, const TReal48& scale);
    void PlotScaled(TCanvas& canvas, int32_t x, int32_t y, const TReal48& scale);

private:
    TName FName;
    TFrameList* FFrameList = nullptr;
    int16_t FLeft = -1;
    int16_t FTop = -1;
    int16_t FWidth = 0;
    int16_t FHeight = 0;
};

class TFrameList : public TPersistentList {
public:
    explicit TFrameList(COLORREF transparentColor = clBlack);
    ~TFrameList() override;

    const char* ClassName() const override { return "TFrameList"; }

    // Destroys the frames in index order and empties both strips; nothing on an empty list.
    void Clear() override;
    // From a frame list: its colour, strips and frames (as new frames of this list).
    void Assign(const TPersistent& source) override;

    // "List index out of bounds" outside 0 … Count−1.
    TFrame& Frames(int32_t index) const { return ItemAs<TFrame>(index); }
    // The first frame whose name equals the key (cut to 80) exactly, or -1.
    int32_t IndexOf(std::string_view name) const;

    // Appends a frame made for this list (the reader and Assign do; so do tools that build a
    // list by hand). A frame of another list raises EFrame.
    TFrame& Add(std::unique_ptr<TFrame> frame);
    // A new frame of this list with that name and rectangle, appended.
    TFrame& AddFrame(std::string_view name, int32_t left, int32_t top, int32_t width, int32_t height);
    // Takes frame index out of the list and destroys it; its columns leave both strips.
    void Delete(int32_t index);

    COLORREF TransparentColor() const { return FTransparentColor; }
    // Re-keys every frame for color, then stores it.
    void SetTransparentColor(COLORREF color);
    // The largest Width and the largest Height, each on its own; 0 for an empty list.
    void GetMaxFrameSize(int32_t& maxWidth, int32_t& maxHeight) const;

    TIOBitmap& Bitmap() const
    {
        KeyPendingStrip();
        return *FBitmap;
    }
    TIOBitmap& Mask() const
    {
        KeyPendingStrip();
        return *FMask;
    }
    TCanvas& Canvas() const;
    bool HasStrip() const { return FHasStrip; }
    void SetHasStrip(bool value) { FHasStrip = value; }
    bool Clearing() const { return FClearing; }

    // Called by a frame's destructor: the frame's columns leave both strips and the frames to
    // the right of it move left. Nothing while clearing or for a frame the list does not hold.
    void RemoveFrame(const TFrame& frame);

    // A plain strip has just been put into Bitmap: widen it, size the mask like it and build
    // every frame's mask and key, with the list's colour (the reader's last steps).
    void KeyLoadedStrip();
    // Whether the strip the reader put in waits for KeyLoadedStrip (done on first use).
    bool StripKeyPending() const { return FKeyPending; }

    // The stream block (see the top of this file).
    void ReadData(TStream& stream);
    void WriteData(TStream& stream);

private:
    // Keys the strip the reader left plain, once; the list's content is logically unchanged.
    void KeyPendingStrip() const
    {
        if (FKeyPending)
            const_cast<TFrameList*>(this)->KeyLoadedStrip();
    }

    COLORREF FTransparentColor;
    std::unique_ptr<TIOBitmap> FBitmap;
    std::unique_ptr<TIOBitmap> FMask;
    bool FClearing = false;
    bool FHasStrip = false;
    bool FKeyPending = false;
};
