/*
 * Keeps a sprite's state and puts its changes on the screen. The setters for position, depth,
 * visibility, frame and mirroring lead to MoveTo, which raises the move events, checks the index,
 * stores the new state and then draws in one of three ways: stamping the frame into what lies
 * beneath, asking the stage to redraw, or restoring and saving the background on the owner form.
 * Hit checks come last, on the state just stored. The frame and sequence lists are reached through
 * plain pointers, so the code is the same whether the sprite owns them or borrows them from
 * another.
 */
#include "sprite/Spriteob.h"

#include "platform/forms/Form.h"
#include "sprite/Spritbox.h"
#include "sprite/SpriteActiveScope.h"

#include <algorithm>

namespace {

// Built once on first use, so that drawing at scale 1 needs no conversion to TReal48 each time.
const TReal48& UnitScale()
{
    static const TReal48 one(1.0L);
    return one;
}

} // namespace

TSprite::TSprite(TComponent* owner)
    : TVSprite(owner)
    , FOwnFrameList(std::make_unique<TFrameList>())
    , FOwnSequenceList(std::make_unique<TSequenceList>(this))
    , FTimer(std::make_unique<TTimer>(nullptr))
{
    SetClassName("TSprite");
    FFrameList = FOwnFrameList.get();
    FSequenceList = FOwnSequenceList.get();
    FTimer->SetEnabled(false);
    // The callback holds a bare pointer to the sprite; that works because the sprite owns the
    // timer and destroys it in its destructor.
    FTimer->OnTimer = [this](TObject*) { TimerTick(); };
}

TSprite* TSprite::CreateCopy(TSprite& source)
{
    auto* copy = new TSprite(source.Owner());
    try {
        // The copy gives up the lists its constructor made and borrows the source's. It does not
        // own them, so the sprite that does must outlive the copy.
        copy->FOwnFrameList.reset();
        copy->FOwnSequenceList.reset();
        copy->FFrameList = source.FFrameList;
        copy->FSequenceList = source.FSequenceList;
        copy->FSharedLists = true;
        copy->SetSpriteBox(source.FSpriteBox);
        // The base setters store the position without entering MoveTo, so nothing is drawn here.
        // StoreZ then lets the stage, joined just above, move the copy to its place by depth.
        copy->TVSprite::SetX(source.X());
        copy->TVSprite::SetY(source.Y());
        copy->StoreZ(source.Z());
        copy->FHitTest = source.FHitTest;
        copy->SelectSequence(source.SequenceName());
        copy->FRepeatCount = source.FRepeatCount;
        copy->FDataVersion = SpriteDataVersion;
        // This runs MoveTo unless the index is -1. The copy is still invisible, so no picture
        // appears.
        copy->SetFrameIndex(source.FFrameIndex);
        copy->FMirrorX = source.FMirrorX;
        copy->FMirrorY = source.FMirrorY;
        copy->FPlotmode = source.FPlotmode;
        copy->Tag = source.Tag;
        if (source.FBackSave)
            copy->FBackSave = std::make_unique<TBitmap>(*source.FBackSave);
    } catch (...) {
        copy->Free();
        throw;
    }
    // Handlers are assigned last because SetFrameIndex above goes through MoveTo, which would
    // otherwise raise the source's move events for the copy.
    copy->OnMove = source.OnMove;
    copy->OnMove3D = source.OnMove3D;
    copy->OnFinishSequence = source.OnFinishSequence;
    copy->OnHit = source.OnHit;
    return copy;
}

// In a copy both owned pointers are null, so the borrowed lists are left alone. The sprite leaves
// its stage without a redraw; its last picture stays until that area is next drawn.
TSprite::~TSprite()
{
    FOwnFrameList.reset();
    if (FOwnSequenceList) {
        FOwnSequenceList->Clear();
        FOwnSequenceList.reset();
    }
    if (FSpriteBox)
        FSpriteBox->RemoveSprite(this);
    FSpriteBox = nullptr;
    FTimer.reset();
    FBackSave.reset();
}

void TSprite::SetVisible(bool value)
{
    if (value != Visible())
        MoveTo(X(), Y(), Z(), FFrameIndex, value);
}

void TSprite::SetX(int32_t value)
{
    if (value != X())
        MoveTo(value, Y(), Z(), FFrameIndex, Visible());
}

void TSprite::SetY(int32_t value)
{
    if (value != Y())
        MoveTo(X(), value, Z(), FFrameIndex, Visible());
}

void TSprite::SetZ(int32_t value)
{
    if (value != Z())
        MoveTo(X(), Y(), value, FFrameIndex, Visible());
}

// Covers -1, the state without a frame, and also an index left too high after SetFrameList
// assigned a shorter list, since that does not touch FFrameIndex.
TFrame* TSprite::FrameOrNull(int32_t index) const
{
    if (index < 0 || index >= FFrameList->Count())
        return nullptr;
    return &FFrameList->Frames(index);
}

int32_t TSprite::GetWidth() const
{
    const TFrame* frame = FrameOrNull(FFrameIndex);
    return frame ? frame->Width() : -1;
}

int32_t TSprite::GetHeight() const
{
    const TFrame* frame = FrameOrNull(FFrameIndex);
    return frame ? frame->Height() : -1;
}

// Here x and y are relative to the top left corner of origin: x = 5 with origin.Left = 10 plots at
// 15.
void TSprite::DrawScaled(TCanvas& canvas, int32_t x, int32_t y, const TRect& origin, long double scale)
{
    TFrame* frame = FrameOrNull(FFrameIndex);
    if (!frame)
        return;
    const TReal48 factor = scale == 1.0L ? UnitScale() : TReal48(scale);
    frame->PlotEx(
        canvas, x + origin.Left, y + origin.Top, FMirrorX, FMirrorY, (FPlotmode & PlotTransparent) != 0, factor);
}

// Setting the same stage again is not a no-op: the sprite is removed and added anew, so it ends up
// over the other sprites of equal Z. Null just leaves the stage.
void TSprite::SetSpriteBox(TSpriteBox* box)
{
    if (FSpriteBox)
        FSpriteBox->RemoveSprite(this);
    FSpriteBox = box;
    if (FSpriteBox)
        FSpriteBox->AddSprite(this);
}

void TSprite::SetSequenceList(const TSequenceList& list)
{
    // The current sequence points into the list that Assign is about to replace, so it is dropped
    // first.
    FCurrentSequence = nullptr;
    FSequenceList->Assign(list);
}

std::string TSprite::CurrentFrame() const
{
    const TFrame* frame = FrameOrNull(FFrameIndex);
    return frame ? frame->Name().Text() : std::string();
}

void TSprite::SetCurrentFrame(std::string_view name)
{
    const std::string_view key = TName::Cut(name);
    // The comparison with "None" is case-sensitive; "none" is looked up as an ordinary frame name.
    if (key.empty() || key == "None")
        return;
    const int32_t index = FFrameList->IndexOf(key);
    if (index < 0)
        throw ESprite("Frame not found: " + std::string(key));
    SetFrameIndex(index);
}

void TSprite::SetFrameIndex(int32_t index)
{
    if (index != -1)
        MoveTo(X(), Y(), Z(), index, Visible());
}

void TSprite::SetMirrorX(bool value)
{
    if (value == FMirrorX)
        return;
    FMirrorX = value;
    Redraw();
}

void TSprite::SetMirrorY(bool value)
{
    if (value == FMirrorY)
        return;
    FMirrorY = value;
    Redraw();
}

// Because this is a full MoveTo, a mirror change on a visible sprite also raises the move events
// and the hit check.
void TSprite::Redraw()
{
    if (Visible())
        MoveTo(X(), Y(), Z(), FFrameIndex, Visible());
}

// Null when the owner is not a form; MoveTo then stores the new state but has nowhere to draw.
TCanvas* TSprite::OwnerCanvas() const
{
    auto* form = dynamic_cast<TForm*>(Owner());
    return form ? &form->Canvas() : nullptr;
}

void TSprite::StoreZ(int32_t z)
{
    // Depth is kept in 16 bits, so the narrowed value is compared: z = 65541 becomes 5, and a
    // sprite already at 5 causes no re-sort.
    if (static_cast<int16_t>(z) == Z())
        return;
    TVSprite::SetZ(z);
    if (FSpriteBox)
        FSpriteBox->SpriteZChanged(this);
}

void TSprite::MoveTo(int32_t x, int32_t y, int32_t z, int32_t newIndex, bool newVisible)
{
    // Held until MoveTo returns, so a tick that runs inside one of the handlers cannot destroy the
    // sprite under this call.
    TActiveScope active(*this);
    // The handlers get references to the local target, so they can change it; OnMove3D sees the x
    // and y that OnMove left.
    if (OnMove)
        OnMove(this, x, y);
    if (OnMove3D)
        OnMove3D(this, x, y, z);
    if (FReleasePending)
        return;
    if (newIndex != -1)
        FFrameList->Frames(newIndex); // the index error, before anything changes

    TCanvas* target = nullptr;
    if (FSpriteBox) {
        // Only stamping draws on this canvas; in buffered mode the stage does the drawing itself.
        target = &FSpriteBox->BackgroundBitmap().Canvas();
    } else {
        target = OwnerCanvas();
        if (!FBackSave)
            FBackSave = std::make_unique<TBitmap>();
        // Sized for the largest width and height in the list, so the background under whichever
        // frame comes next fits. While the width is 0, the size is asked for again on the next
        // move.
        if (FBackSave->Width() == 0) {
            int32_t maxWidth = 0;
            int32_t maxHeight = 0;
            FFrameList->GetMaxFrameSize(maxWidth, maxHeight);
            FBackSave->SetSize(maxWidth, maxHeight);
        }
    }

    // The old state is read before it is overwritten, since it tells which area to erase. The
    // qualified base setters below matter: the sprite's own overrides would call MoveTo again.
    const bool oldVisible = Visible();
    const int32_t oldX = X();
    const int32_t oldY = Y();
    const int32_t oldZ = Z();
    TVSprite::SetVisible(newVisible);
    TVSprite::SetX(x);
    TVSprite::SetY(y);
    StoreZ(z);
    const int32_t oldIndex = FFrameIndex;
    FFrameIndex = newIndex;

    // A null old frame means there is nothing to erase, a null new frame nothing to draw. The new
    // rectangle uses X() and Y(), the position as stored, rather than the arguments.
    TFrame* oldFrame = oldVisible ? FrameOrNull(oldIndex) : nullptr;
    TFrame* newFrame = Visible() ? FrameOrNull(newIndex) : nullptr;
    const TRect oldRect = oldFrame ? Bounds(oldX, oldY, oldFrame->Width(), oldFrame->Height()) : TRect {};
    const TRect newRect = newFrame ? Bounds(X(), Y(), newFrame->Width(), newFrame->Height()) : TRect {};

    if (!(FPlotmode & BufferBackground)) {
        // Stamping: the frame becomes part of what lies under the sprite; nothing is erased.
        if (newFrame && target) {
            newFrame->Plot(*target, X(), Y(), (FPlotmode & PlotTransparent) != 0);
            if (FSpriteBox)
                FSpriteBox->Picture().Changed();
        }
    } else if (FSpriteBox) {
        ShowWithStage(oldFrame, oldRect, oldZ, newFrame, newRect);
    } else if (target) {
        ShowWithoutStage(*target, oldFrame, oldRect, newFrame, newRect);
    }

    if (Visible())
        CheckHits();
}

namespace {

// True when the two pictures overlap by at least one pixel in both directions, so that their
// union is all one redraw needs.
bool TakeUnion(const TFrame* oldFrame, const TRect& oldRect, const TFrame* newFrame, const TRect& newRect)
{
    if (!oldFrame || !newFrame)
        return false;
    const TRect u = UnionRect(oldRect, newRect);
    // Two widths of 10 at x = 0 and x = 6 have a union of 16, and 20 > 16 means overlap. At x = 10
    // the union is 20, so pictures that merely touch are redrawn separately.
    return oldRect.Width() + newRect.Width() > u.Width() && oldRect.Height() + newRect.Height() > u.Height();
}

} // namespace

void TSprite::ShowWithStage(
    TFrame* oldFrame, const TRect& oldRect, int32_t oldZ, TFrame* newFrame, const TRect& newRect)
{
    // With perspective on, RedrawRect projects its rectangle by a single depth, so pictures at two
    // depths cannot share one call.
    const bool depthMoved = FSpriteBox->ThreeD().Enabled && Z() != oldZ;
    if (TakeUnion(oldFrame, oldRect, newFrame, newRect) && !depthMoved) {
        FSpriteBox->RedrawRect(UnionRect(oldRect, newRect), Z());
        return;
    }
    // The new state is already stored, so redrawing the old area composes it without the old
    // picture.
    if (oldFrame)
        FSpriteBox->RedrawRect(oldRect, oldZ);
    if (newFrame)
        FSpriteBox->RedrawRect(newRect, Z());
}

void TSprite::ShowWithoutStage(
    TCanvas& target, TFrame* oldFrame, const TRect& oldRect, TFrame* newFrame, const TRect& newRect)
{
    const bool transparent = (FPlotmode & PlotTransparent) != 0;
    TCanvas& save = FBackSave->Canvas();
    if (!TakeUnion(oldFrame, oldRect, newFrame, newRect)) {
        // BackSave holds what lay under the old picture, starting at (0, 0). It must be put back
        // before the next step overwrites it with the background of the new place.
        if (oldFrame)
            BitBlt(&target, oldRect.Left, oldRect.Top, oldRect.Width(), oldRect.Height(), &save, 0, 0, SRCCOPY);
        if (newFrame) {
            BitBlt(&save, 0, 0, newRect.Width(), newRect.Height(), &target, newRect.Left, newRect.Top, SRCCOPY);
            newFrame->Plot(target, newRect.Left, newRect.Top, transparent);
        }
        return;
    }
    TBitmap* temp = TempBitmap();
    if (!temp)
        return;
    // The overlapping case is composed off screen and shown in one transfer, so the erased state
    // in between is not seen.
    TCanvas& work = temp->Canvas();
    const TRect u = UnionRect(oldRect, newRect);
    // Both rectangles are shifted so the union starts at (0, 0): with Left at 10 and 15, u.Left is
    // 10 and they land at 0 and 5.
    const TRect oldInWork = oldRect.Offset(-u.Left, -u.Top);
    const TRect newInWork = newRect.Offset(-u.Left, -u.Top);
    BitBlt(&work, 0, 0, u.Width(), u.Height(), &target, u.Left, u.Top, SRCCOPY);
    BitBlt(&work, oldInWork.Left, oldInWork.Top, oldRect.Width(), oldRect.Height(), &save, 0, 0, SRCCOPY);
    // Taken from the work bitmap after the old background went back and before the new frame is
    // plotted, so the save holds background without either picture.
    BitBlt(&save, 0, 0, newRect.Width(), newRect.Height(), &work, newInWork.Left, newInWork.Top, SRCCOPY);
    newFrame->Plot(work, newInWork.Left, newInWork.Top, transparent);
    BitBlt(&target, u.Left, u.Top, u.Width(), u.Height(), &work, 0, 0, SRCCOPY);
}

void TSprite::CheckHits()
{
    if (!OnHit || FHitTest == THitTest::htNone || !FSpriteBox)
        return;
    // By index: a handler may change the stage's list.
    for (int32_t i = 0; FSpriteBox && i < FSpriteBox->SpriteCount(); ++i) {
        auto* other = dynamic_cast<TSprite*>(FSpriteBox->Sprites(i));
        if (!other || other == this || !other->Visible())
            continue;
        // Overlapping rectangles are enough for htRect; for htPixel they also spare the costlier
        // mask comparison when the sprites are apart.
        const TRect overlap = IntersectRect(BoundsRect(), other->BoundsRect());
        if (overlap.IsEmpty())
            continue;
        if (FHitTest == THitTest::htPixel && !PixelsMeet(*other, overlap))
            continue;
        OnHit(this, other);
    }
}

bool TSprite::PixelsMeet(const TSprite& other, const TRect& overlap) const
{
    // A mask holds 1 for a transparent pixel; the OR of both masks is 0 exactly where both
    // pictures are opaque.
    const TFrame* mine = FrameOrNull(FFrameIndex);
    const TFrame* theirs = other.FrameOrNull(other.FFrameIndex);
    if (!mine || !theirs)
        return false;
    TBitmap scratch(overlap.Width(), overlap.Height(), TPixelFormat::pf1bit);
    BitBlt(&scratch.Canvas(), 0, 0, overlap.Width(), overlap.Height(), nullptr, 0, 0, BLACKNESS);
    // The mask strip holds the frames of the whole list, so the frame's place in it is added to
    // the offset within the sprite. With the frame at 32, the sprite at 100 and the overlap
    // starting at 110, copying starts at 42.
    BitBlt(&scratch.Canvas(), 0, 0, overlap.Width(), overlap.Height(), &FFrameList->Mask().Canvas(),
        mine->Left() + overlap.Left - Left(), mine->Top() + overlap.Top - Top(), SRCCOPY);
    // SRCPAINT is the OR of the two masks.
    BitBlt(&scratch.Canvas(), 0, 0, overlap.Width(), overlap.Height(), &other.FFrameList->Mask().Canvas(),
        theirs->Left() + overlap.Left - other.Left(), theirs->Top() + overlap.Top - other.Top(), SRCPAINT);
    for (int x = 0; x < scratch.Width(); ++x)
        for (int y = 0; y < scratch.Height(); ++y)
            if (scratch.GetPixel(x, y) == clBlack)
                return true;
    return false;
}

void TSprite::DrawTransparentTo(TCanvas& canvas, int32_t x, int32_t y)
{
    if (TFrame* frame = FrameOrNull(FFrameIndex))
        frame->PlotTransparentScaled(canvas, x, y, UnitScale());
}

void TSprite::DrawOpaqueTo(TCanvas& canvas, int32_t x, int32_t y)
{
    if (TFrame* frame = FrameOrNull(FFrameIndex))
        frame->PlotScaled(canvas, x, y, UnitScale());
}

// The result is the strip for the whole list, not a cut-out; the current frame's part begins at
// that frame's Left and Top.
TBitmap* TSprite::CurrentMask() const
{
    return FrameOrNull(FFrameIndex) ? &FFrameList->Mask() : nullptr;
}
