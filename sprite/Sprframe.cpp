/*
 * Keeps many named pictures side by side in one image strip with a matching 1-bit mask, and keys,
 * draws, streams and removes them there. A frame holds only a name and a rectangle; pixels are
 * reached through its list, whose accessors first key a strip that was just read. Keying stores
 * transparent pixels as black and marks them in the mask, which is what lets drawing work as an
 * AND followed by an OR. Frames also count themselves as users of one scratch bitmap that grows
 * with the largest of them. A list must outlive its frames, since a frame's destructor calls back
 * into it.
 */
#include "sprite/Sprframe.h"

#include "platform/core/StartupTrace.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>
#include <utility>

namespace {

// Shared by the frames of every list and owned here. The pointer TempBitmap() returns dangles once
// the last frame is destroyed, so it should be fetched again for each use.
std::unique_ptr<TBitmap> GTempBitmap;
int32_t GTempBitmapUsers = 0;

// The scratch bitmap is sized for the union of two overlapping frames; no frame of ours needs
// more than this many pixels, and a record asking for more is not a picture we can draw.
constexpr int64_t MaxTempBitmapPixels = int64_t(1) << 26;

// Keys one pixel: restore gives transparent pixels (wasTransparent 1) the old colour back, the
// new mask bit is 1 for the key colour, and keying (all ones or 0) clears such pixels. Masks,
// not branches, so that the row loops have none.
inline uint32_t KeyPixel(
    uint32_t pixel, uint32_t wasTransparent, uint32_t restore, uint32_t key, uint32_t keying, uint32_t& transparent)
{
    // 0u - 1 is all ones and 0u - 0 is 0, so the flag becomes a full mask. ORing the old colour
    // back works because a keyed transparent pixel was cleared to 0. The comparison ignores the
    // top byte of the pixel.
    pixel |= restore & (0u - wasTransparent);
    transparent = (pixel & 0xFFFFFF) == key;
    return pixel & ~((0u - transparent) & keying);
}

// Keys pixels left ... right-1 of a row and writes their mask bits (most significant first).
// Whole mask bytes are built eight pixels at a time; only the ends go bit by bit.
void KeyRow(uint32_t* pixels, uint8_t* bits, int left, int right, uint32_t restore, uint32_t key, uint32_t keying)
{
    // The old mask bit is read before the new one replaces it, and the other seven bits stay, as
    // they may belong to a neighbouring frame. For x = 10 the bit is in byte 1 at shift 5.
    auto onePixel = [&](int x) {
        uint8_t& byte = bits[x >> 3];
        const int shift = 7 - (x & 7);
        uint32_t transparent = 0;
        pixels[x] = KeyPixel(pixels[x], (byte >> shift) & 1u, restore, key, keying, transparent);
        byte = static_cast<uint8_t>((byte & ~(1u << shift)) | (transparent << shift));
    };
    int x = left;
    for (; x < right && (x & 7) != 0; ++x)
        onePixel(x);
    // With left 3 and right 20, pixels 3 to 7 go singly, 8 to 15 as one byte and 16 to 19 singly.
    // A whole byte may be overwritten here because its eight pixels all lie inside the range.
    for (; x + 8 <= right; x += 8) {
        const uint32_t old = bits[x >> 3];
        uint32_t out = 0;
        for (int k = 0; k < 8; ++k) {
            uint32_t transparent = 0;
            pixels[x + k] = KeyPixel(pixels[x + k], (old >> (7 - k)) & 1u, restore, key, keying, transparent);
            out |= transparent << (7 - k);
        }
        bits[x >> 3] = static_cast<uint8_t>(out);
    }
    for (; x < right; ++x)
        onePixel(x);
}

void AcquireTempBitmap()
{
    ++GTempBitmapUsers;
    if (GTempBitmapUsers == 1)
        GTempBitmap = std::make_unique<TBitmap>();
}

void ReleaseTempBitmap()
{
    --GTempBitmapUsers;
    if (GTempBitmapUsers == 0)
        GTempBitmap.reset();
}

}

TBitmap* TempBitmap()
{
    return GTempBitmap.get();
}
int32_t TempBitmapUsers()
{
    return GTempBitmapUsers;
}

// ---------------------------------------------------------------------------------------------
// TFrame

TFrame::TFrame(TFrameList* frameList)
{
    if (!frameList)
        throw EFrame("Creation of frame failed. Framelist cannot be nil");
    // The list must be set before anything else uses the frame. The size is still 0 × 0, so
    // ResizeTempBitmap asks for -1 × -1 and grows nothing; callers that give the frame a real size
    // call it again or rely on a bitmap that is already large enough.
    InitFrame(TName(), frameList, nullptr);
    AcquireTempBitmap();
    ResizeTempBitmap();
}

TFrame::~TFrame()
{
    // Comes first, while the rectangle that RemoveFrame reads is still intact.
    FFrameList->RemoveFrame(*this);
    ReleaseTempBitmap();
}

void TFrame::InitFrame(const TName& name, TFrameList* frameList, const TBitmap* graphic)
{
    FName.Set(name.View());
    FFrameList = frameList;
    FHeight = graphic ? static_cast<int16_t>(graphic->Height()) : 0;
    FWidth = graphic ? static_cast<int16_t>(graphic->Width()) : 0;
    FLeft = -1;
    FTop = -1;
}

void TFrame::Assign(const TPersistent& source)
{
    const auto* frame = dynamic_cast<const TFrame*>(&source);
    if (!frame) {
        TPersistent::Assign(source);
        return;
    }
    // Pixels are not copied, so the rectangle keeps its meaning only if this frame's list holds
    // the same strip; TFrameList::Assign copies the strips before it gets here.
    FName.Set(frame->FName.View());
    FLeft = frame->FLeft;
    FTop = frame->FTop;
    FWidth = frame->FWidth;
    FHeight = frame->FHeight;
}

void TFrame::SetRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    FLeft = static_cast<int16_t>(left);
    FTop = static_cast<int16_t>(top);
    FWidth = static_cast<int16_t>(width);
    FHeight = static_cast<int16_t>(height);
}

TBitmap& TFrame::ImageBitmap() const
{
    return FFrameList->Bitmap();
}
TBitmap& TFrame::MaskBitmap() const
{
    return FFrameList->Mask();
}
TCanvas& TFrame::ImageCanvas() const
{
    return FFrameList->Bitmap().Canvas();
}

void TFrame::ResizeTempBitmap() const
{
    TBitmap* temp = GTempBitmap.get();
    if (!temp)
        throw EFrame("TFrame.ResizeTempBitmap: Temporary bitmap does not exist anymore!");
    // Two frames of 40 × 30 that share at least one pixel span at most 79 × 59. The limit is
    // checked on the size the bitmap would have after growing in both directions, in 64 bits
    // because 65533 × 65533 does not fit in 32, and before either dimension changes.
    const int32_t needWidth = 2 * Width() - 1;
    const int32_t needHeight = 2 * Height() - 1;
    const int64_t newWidth = std::max<int64_t>(temp->Width(), needWidth);
    const int64_t newHeight = std::max<int64_t>(temp->Height(), needHeight);
    if (newWidth * newHeight > MaxTempBitmapPixels)
        throw EOutOfResources("Out of memory");
    if (temp->Width() < needWidth)
        temp->SetWidth(needWidth);
    if (temp->Height() < needHeight)
        temp->SetHeight(needHeight);
}

void TFrame::ReadData(TStream& stream)
{
    ReadRecord(stream);
    FFrameList->SetHasStrip(true);
    ResizeTempBitmap();
}

void TFrame::ReadRecord(TStream& stream)
{
    // The record is 1 + 81 + 4 · 2 = 90 bytes. The rectangle is taken as stored, negative values
    // included; comparing it with the strip is left to the list's reader.
    if (stream.ReadU8() != 0)
        throw EFrame("Frame.ReadData: TestByte not equal to zero");
    stream.ReadBuffer(FName.Bytes().data(), TName::Size);
    FLeft = stream.ReadI16();
    FTop = stream.ReadI16();
    FWidth = stream.ReadI16();
    FHeight = stream.ReadI16();
    if (!FFrameList)
        throw EFrame("Frame.ReadData: no FrameList");
}

void TFrame::WriteData(TStream& stream) const
{
    stream.WriteU8(0);
    stream.WriteBuffer(FName.Bytes().data(), TName::Size);
    stream.WriteI16(FLeft);
    stream.WriteI16(FTop);
    stream.WriteI16(FWidth);
    stream.WriteI16(FHeight);
}

// Undoes the old key and applies the new one in a single pass. Going from red to blue, a cleared
// pixel with mask bit 1 becomes red again, does not match blue, and ends up opaque red with mask
// bit 0. An opaque black pixel has mask bit 0, so it is not mistaken for a cleared one.
void TFrame::ApplyTransparentColor(COLORREF color, bool justLoaded)
{
    TIOBitmap& image = FFrameList->Bitmap();
    TIOBitmap& mask = FFrameList->Mask();
    image.WidenToPixels();
    if (!mask.Monochrome())
        mask.SetMonochrome(true);

    // A rectangle can reach outside the strips, so it is clipped to both before any row is
    // addressed directly.
    const TRect area = IntersectRect(
        IntersectRect(Rect(), Bounds(0, 0, image.Width(), image.Height())), Bounds(0, 0, mask.Width(), mask.Height()));
    if (area.IsEmpty())
        return;

    // Must still be the previous colour, which is why SetTransparentColor stores the new one after
    // its loop. For a strip just loaded nothing has been cleared yet and the mask bits do not
    // describe it, so nothing is given back.
    const COLORREF old = FFrameList->TransparentColor();
    // Each step as a mask word: restore ORs the old colour into transparent pixels, key clears
    // the new transparent pixels.
    const uint32_t restore = (old != 0 && !justLoaded) ? ColorToPixel(old) : 0;
    const uint32_t key = ColorToPixel(color) & 0xFFFFFF;
    // With colour 0 the mask still marks black pixels, but the image is left as it is.
    const uint32_t keying = color != 0 ? 0xFFFFFFFFu : 0;

    for (int y = area.Top; y < area.Bottom; ++y)
        KeyRow(reinterpret_cast<uint32_t*>(image.ScanLine(y)), mask.ScanLine(y), area.Left, area.Right, restore, key,
            keying);
}

void TFrame::Plot(TCanvas& canvas, int32_t x, int32_t y, bool transparent)
{
    PlotEx(canvas, x, y, false, false, transparent, TReal48(1.0L));
}

void TFrame::PlotEx(
    TCanvas& canvas, int32_t x, int32_t y, bool mirrorX, bool mirrorY, bool transparent, const TReal48& scale)
{
    const long double factor = scale.ToLongDouble();
    // A width of 25 at scale 0.5 is 12.5 and becomes 12. A result outside 32 bits raises EOverflow
    // before anything is drawn.
    const int32_t width = RoundHalfEven(static_cast<long double>(Width()) * factor);
    const int32_t height = RoundHalfEven(static_cast<long double>(Height()) * factor);
    TRect dest { x, y, x + width, y + height };
    // Mirroring is asked for by exchanging opposite edges: x = 10 with width 20 gives Left 30 and
    // Right 10.
    if (mirrorX)
        std::swap(dest.Left, dest.Right);
    if (mirrorY)
        std::swap(dest.Top, dest.Bottom);
    const TRect source = Rect();

    if (transparent) {
        // The mask expands to black for opaque (0) and white for transparent (1) pixels, so
        // SRCAND clears the frame's opaque pixels and keeps the rest.
        const COLORREF textColor = canvas.TextColor;
        const COLORREF backColor = canvas.BackColor;
        canvas.TextColor = clBlack;
        canvas.BackColor = clWhite;
        canvas.CopyMode = SRCAND;
        canvas.CopyRect(dest, FFrameList->Mask().Canvas(), source);
        canvas.TextColor = textColor;
        canvas.BackColor = backColor;
    }
    // The strip holds 32-bit pixels (a palettised strip is widened when it is loaded), so there
    // is no palette to select for this copy.
    canvas.CopyMode = transparent ? SRCPAINT : SRCCOPY;
    // SRCPAINT ORs the image in: opaque pixels land on the area the mask has just blackened, while
    // transparent ones are 0 and leave the canvas unchanged. Without keying, the transparent
    // colour would show through.
    canvas.CopyRect(dest, FFrameList->Bitmap().Canvas(), source);
}

void TFrame::PlotTransparentScaled(TCanvas& canvas, int32_t x, int32_t y, const TReal48& scale)
{
    PlotEx(canvas, x, y, false, false, true, scale);
}

void TFrame::PlotScaled(TCanvas& canvas, int32_t x, int32_t y, const TReal48& scale)
{
    PlotEx(canvas, x, y, false, false, false, scale);
}

// ---------------------------------------------------------------------------------------------
// TFrameList

TFrameList::TFrameList(COLORREF transparentColor)
    : FTransparentColor(transparentColor)
    , FBitmap(std::make_unique<TIOBitmap>())
    , FMask(std::make_unique<TIOBitmap>())
{
    FMask->SetMonochrome(true);
}

TFrameList::~TFrameList()
{
    // The frames have to go while the list and its strips still exist, because their destructors
    // call RemoveFrame.
    Clear();
    FBitmap.reset();
    FMask.reset();
}

void TFrameList::Clear()
{
    if (Count() == 0)
        return;
    FKeyPending = false;
    // Tells RemoveFrame to skip its work: cutting columns and shifting the remaining frames would
    // be wasted on strips that are emptied right afterwards.
    FClearing = true;
    TPersistentList::Clear();
    FMask->SetWidth(0);
    FMask->SetHeight(0);
    FBitmap->SetWidth(0);
    FBitmap->SetHeight(0);
    FClearing = false;
}

void TFrameList::Assign(const TPersistent& source)
{
    const auto* list = dynamic_cast<const TFrameList*>(&source);
    if (!list) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would otherwise destroy the very frames that are about to be copied.
    if (list == this)
        return;
    // Keying the source first means both strips are copied in keyed form and match the colour
    // copied with them, so no pending state has to be carried over.
    list->KeyPendingStrip();
    Clear();
    FTransparentColor = list->FTransparentColor;
    FHasStrip = list->FHasStrip;
    FClearing = false;
    FBitmap->Assign(*list->FBitmap);
    FMask->Assign(*list->FMask);
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto frame = std::make_unique<TFrame>(this);
        frame->Assign(list->Frames(i));
        Add(std::move(frame));
    }
}

int32_t TFrameList::IndexOf(std::string_view name) const
{
    // Stored names are cut as well, so a longer name still finds its frame.
    const std::string_view key = TName::Cut(name);
    for (int32_t i = 0; i < Count(); ++i)
        if (Frames(i).Name().SameAs(key))
            return i;
    return -1;
}

TFrame& TFrameList::Add(std::unique_ptr<TFrame> frame)
{
    // A frame's destructor cuts columns from the strips of the list it was made for, so holding it
    // in another list would leave the two out of step.
    if (!frame || frame->FrameList() != this)
        throw EFrame("TFrameList.Add: the frame belongs to another frame list");
    TFrame& added = *frame;
    AddItem(std::move(frame));
    return added;
}

TFrame& TFrameList::AddFrame(std::string_view name, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Records a name and a rectangle; the strip's pixels are neither drawn nor keyed here.
    auto frame = std::make_unique<TFrame>(this);
    frame->Name().Set(name);
    frame->SetRect(left, top, width, height);
    frame->ResizeTempBitmap();
    return Add(std::move(frame));
}

void TFrameList::Delete(int32_t index)
{
    DeleteItem(index);
}

void TFrameList::SetTransparentColor(COLORREF color)
{
    // If a strip is still pending, the first frame's access keys it with the old colour, and the
    // loop then re-keys it for the new one.
    for (int32_t i = 0; i < Count(); ++i)
        Frames(i).ApplyTransparentColor(color, false);
    FTransparentColor = color;
}

void TFrameList::GetMaxFrameSize(int32_t& maxWidth, int32_t& maxHeight) const
{
    maxWidth = 0;
    maxHeight = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TFrame& frame = Frames(i);
        if (frame.Width() > maxWidth)
            maxWidth = frame.Width();
        if (frame.Height() > maxHeight)
            maxHeight = frame.Height();
    }
}

TCanvas& TFrameList::Canvas() const
{
    KeyPendingStrip();
    return FBitmap->Canvas();
}

void TFrameList::RemoveFrame(const TFrame& frame)
{
    if (FClearing)
        return;
    // A frame that was never added has no columns of its own, so destroying it must leave the
    // strips alone.
    bool listed = false;
    for (int32_t i = 0; i < Count() && !listed; ++i)
        listed = RawItem(i) == &frame;
    if (!listed)
        return;
    // Needed before any column goes: it gives the mask the image's size and uses the rectangles as
    // they were read.
    KeyPendingStrip();
    const int32_t left = frame.Left();
    const int32_t width = frame.Width();
    // With frames at Left 0, 10 and 30 and widths 10, 20 and 5, removing the second moves the
    // third from 30 to 10. Frames with the same Left stay where they are.
    for (int32_t i = 0; i < Count(); ++i) {
        auto* other = dynamic_cast<TFrame*>(RawItem(i));
        if (other && other->Left() > left)
            other->SetLeft(other->Left() - width);
    }
    FBitmap->RemoveColumns(left, width, frame.Top());
    FMask->RemoveColumns(left, width, frame.Top());
}

void TFrameList::KeyLoadedStrip()
{
    TStartupSpan keying("keying");
    // Cleared first because ApplyTransparentColor reaches the strips through Bitmap() and Mask(),
    // which would otherwise call back into this method without end.
    FKeyPending = false;
    FBitmap->WidenToPixels();
    if (!FMask->Monochrome())
        FMask->SetMonochrome(true);
    // The mask must have its full size before the loop, since keying is clipped to it.
    FMask->SetWidth(FBitmap->Width());
    FMask->SetHeight(FBitmap->Height());
    for (int32_t i = 0; i < Count(); ++i)
        Frames(i).ApplyTransparentColor(FTransparentColor, true);
}

void TFrameList::ReadData(TStream& stream)
{
    KeyPendingStrip();
    FHasStrip = false;
    // Records are appended to the frames already held. A count of 0 or less reads no record, and
    // the method then returns without touching the strip.
    const int16_t count = stream.ReadI16();
    // Each frame read grows the scratch bitmap to fit it. That waits until the strip is read, so
    // that a record asking for more than the strip holds is refused before anything is
    // allocated for it (the strip itself is only as large as the stream's data).
    for (int32_t i = 0; i < count; ++i) {
        auto frame = std::make_unique<TFrame>(this);
        frame->ReadRecord(stream);
        FHasStrip = true;
        Add(std::move(frame));
    }
    if (!FHasStrip)
        return;
    FBitmap->ReadData(stream);
    // Compares sizes, not positions; a rectangle that sticks out of the strip is clipped when it
    // is keyed.
    for (int32_t i = 0; i < Count(); ++i)
        if (Frames(i).Width() > FBitmap->Width() || Frames(i).Height() > FBitmap->Height())
            throw EFrame("Frame.ReadData: frame larger than the strip");
    for (int32_t i = 0; i < Count(); ++i)
        Frames(i).ResizeTempBitmap();
    // Set last, so a read that throws leaves no half-read strip waiting to be keyed.
    FKeyPending = true;
}

void TFrameList::WriteData(TStream& stream)
{
    KeyPendingStrip();
    const COLORREF saved = FTransparentColor;
    // Re-keying for black puts the real transparent colour back into the cleared pixels and clears
    // nothing new, which yields the plain strip the stream needs. Both exits then key again with
    // the saved colour.
    SetTransparentColor(clBlack);
    try {
        const int16_t count = static_cast<int16_t>(Count());
        stream.WriteI16(count);
        for (int32_t i = 0; i < count; ++i)
            Frames(i).WriteData(stream);
        FBitmap->WriteData(stream);
    } catch (...) {
        SetTransparentColor(saved);
        throw;
    }
    SetTransparentColor(saved);
}
