/*
 * Draws a stage of sprites over a background picture, either straight onto the parent form or by
 * composing a rectangle in the shared scratch bitmap and copying it over. Sprites are kept in
 * descending Z, so painting from front to back of the list puts lower Z on top. With the 3-D mode
 * enabled, positions and sizes go through a perspective projection first. Full paints and partial
 * redraws use the same order and projection, so they agree where they overlap. Drawing on the form
 * is bracketed by ClipToStage and RestoreClip.
 */
#include "sprite/Spritbox.h"

#include "platform/forms/Form.h"
#include "sprite/Real48.h"
#include "sprite/Sprframe.h"

#include <algorithm>
#include <limits>

namespace {

// (a − b) · c with the wrap-around of 32-bit signed arithmetic.
int32_t WrappingProduct(int32_t a, int32_t b, int32_t c)
{
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined:
    // (2147483647 - (-1)) · 1 gives -2147483648.
    const uint32_t difference = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
    return static_cast<int32_t>(difference * static_cast<uint32_t>(c));
}

// n div d truncated toward zero; the one quotient that does not fit wraps as the processor's
// would-be result (INT32_MIN).
int32_t TruncatingQuotient(int32_t n, int32_t d)
{
    if (d == 0)
        throw EDivByZero();
    if (n == std::numeric_limits<int32_t>::min() && d == -1)
        return n;
    return n / d;
}

int32_t WrappingSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

TThreeD::TProjection TThreeD::Project(int32_t x, int32_t y, int32_t z) const
{
    // With XDis 100, ZDis 200, DiaF 100 and the point x = 300, z = 0, X is 100 + (200 · 100) / 200
    // = 200 and Scale is 0.5. A depth of 0 raises EDivByZero at X, before Scale is computed.
    const int32_t depth = WrappingSum(ZDis, z);
    TProjection p;
    p.X = WrappingSum(XDis, TruncatingQuotient(WrappingProduct(x, XDis, DiaF), depth));
    p.Y = WrappingSum(YDis, TruncatingQuotient(WrappingProduct(y, YDis, DiaF), depth));
    p.Scale = static_cast<long double>(DiaF) / static_cast<long double>(depth);
    return p;
}

int32_t ScaleLength(int32_t length, long double scale)
{
    return RoundHalfEven(scale * static_cast<long double>(length));
}

// ---------------------------------------------------------------------------------------------

TSpriteBox::TSpriteBox(TComponent* owner)
    : TImage(owner)
    , FThreeD(std::make_unique<TThreeD>())
{
    SetClassName("TSpriteBox");
    FWidth = 210;
    FHeight = 210;
}

TSpriteBox::~TSpriteBox()
{
    // Each sprite's SpriteBox writer calls RemoveSprite, which shortens the list.
    while (!FSprites.empty()) {
        // Sprites are detached, not deleted. Popping a sprite that is still last guarantees that
        // the loop ends even if detaching did not remove it.
        TVSprite* last = FSprites.back();
        last->SetSpriteBox(nullptr);
        if (!FSprites.empty() && FSprites.back() == last)
            FSprites.pop_back();
    }
}

TVSprite* TSpriteBox::Sprites(int32_t index) const
{
    if (index < 0 || index >= SpriteCount())
        throw EListError();
    return FSprites[static_cast<size_t>(index)];
}

void TSpriteBox::AddSprite(TVSprite* sprite)
{
    // Starting from the end, a new sprite stops behind existing ones of equal Z and is therefore
    // drawn over them.
    FSprites.push_back(sprite);
    PlaceByZ(FSprites.size() - 1);
}

void TSpriteBox::RemoveSprite(TVSprite* sprite)
{
    auto it = std::find(FSprites.begin(), FSprites.end(), sprite);
    if (it != FSprites.end())
        FSprites.erase(it);
}

void TSpriteBox::SpriteZChanged(TVSprite* sprite)
{
    auto it = std::find(FSprites.begin(), FSprites.end(), sprite);
    if (it != FSprites.end())
        PlaceByZ(static_cast<size_t>(it - FSprites.begin()));
}

void TSpriteBox::PlaceByZ(size_t i)
{
    // Adjacent exchanges with strict comparisons: a sprite stops beside the first equal
    // neighbour it meets.
    for (;;) {
        // Expects the other sprites to be in order already. Adding Z 25 to 30, 20, 10 swaps it
        // past 10 and 20 and stops at 30, giving 30, 25, 20, 10.
        int d = 0;
        if (FSprites.size() == 1)
            d = 0;
        else if (i > 0 && FSprites[i - 1]->Z() < FSprites[i]->Z())
            d = -1;
        else if (i + 1 == FSprites.size())
            d = 0;
        else if (FSprites[i + 1]->Z() > FSprites[i]->Z())
            d = 1;
        if (d == 0)
            return;
        const size_t j = d < 0 ? i - 1 : i + 1;
        std::swap(FSprites[i], FSprites[j]);
        i = j;
    }
}

TCanvas* TSpriteBox::HostCanvas() const
{
    auto* form = dynamic_cast<TForm*>(Parent());
    return form ? &form->Canvas() : nullptr;
}

void TSpriteBox::ClipToStage()
{
    TCanvas* host = HostCanvas();
    // A second call while the clip is active must not save the stage rectangle as the clip to
    // restore.
    if (!host || FClipActive)
        return;
    FClipActive = true;
    FSavedClip = host->ClipBox();
    host->SelectClipRect(Rect(Left(), Top(), Left() + Width(), Top() + Height()));
}

void TSpriteBox::RestoreClip()
{
    TCanvas* host = HostCanvas();
    if (!host || !FClipActive)
        return;
    FClipActive = false;
    host->SelectClipRect(FSavedClip);
}

TBitmap* TSpriteBox::Background()
{
    if (!Picture().HasBitmap() || Picture().Bitmap().Empty())
        return nullptr;
    return &Picture().Bitmap();
}

TBitmap& TSpriteBox::BackgroundBitmap()
{
    if (TBitmap* background = Background())
        return *background;
    TBitmap& bitmap = Picture().Bitmap();
    bitmap.SetSize(std::max(Width(), 0), std::max(Height(), 0));
    return bitmap;
}

void TSpriteBox::Paint()
{
    TImage::Paint();
    TCanvas* host = HostCanvas();
    if (!host)
        return;
    const TRect origin = Rect(Left(), Top(), Left() + Width(), Top() + Height());
    for (TVSprite* sprite : FSprites) {
        if (!sprite->Visible() || sprite->Width() < 0)
            continue;
        // Set and restored around each sprite, so the form's own clip is back in place even when a
        // draw throws.
        ClipToStage();
        try {
            if (FThreeD->Enabled) {
                const auto p = FThreeD->Project(sprite->X(), sprite->Y(), sprite->Z());
                sprite->DrawScaled(*host, p.X, p.Y, origin, p.Scale);
            } else {
                sprite->Draw(*host, sprite->X(), sprite->Y(), origin);
            }
        } catch (...) {
            RestoreClip();
            throw;
        }
        RestoreClip();
    }
}

void TSpriteBox::RedrawRect(TRect r, int32_t z)
{
    // NoProjection means that r is already in stage coordinates. Otherwise the top-left corner is
    // projected and the size is scaled with the factor at depth z.
    if (FThreeD->Enabled && z != NoProjection) {
        const auto p = FThreeD->Project(r.Left, r.Top, z);
        const int32_t width = ScaleLength(r.Right - r.Left, p.Scale);
        const int32_t height = ScaleLength(r.Bottom - r.Top, p.Scale);
        r = Bounds(p.X, p.Y, width, height);
    }
    TBitmap* temp = TempBitmap();
    if (!temp || !HostCanvas())
        return;
    // Only the part on the stage can show; the host clip would cut the rest anyway.
    r = IntersectRect(r, Rect(0, 0, Width(), Height()));
    // An empty scratch bitmap would give the loops below a step of 0, and they would not end.
    if (r.IsEmpty() || temp->Empty())
        return;
    // A rectangle larger than the scratch bitmap is done in tiles: 500 pixels across with a bitmap
    // 200 wide make strips of 200, 200 and 100.
    for (int top = r.Top; top < r.Bottom; top += temp->Height())
        for (int left = r.Left; left < r.Right; left += temp->Width())
            ComposeAndShow(
                Rect(left, top, std::min(left + temp->Width(), r.Right), std::min(top + temp->Height(), r.Bottom)));
}

void TSpriteBox::ComposeAndShow(const TRect& r)
{
    TCanvas& work = TempBitmap()->Canvas();
    const TRect d = Rect(0, 0, r.Width(), r.Height());

    TBitmap* background = Background();
    // The scratch bitmap still holds earlier drawing, so whatever the background does not cover is
    // blackened first.
    if (!background || r.Right > background->Width() || r.Bottom > background->Height() || r.Left < 0 || r.Top < 0)
        BitBlt(&work, 0, 0, d.Right, d.Bottom, nullptr, 0, 0, BLACKNESS);
    if (background)
        BitBlt(&work, 0, 0, d.Right, d.Bottom, &background->Canvas(), r.Left, r.Top, SRCCOPY);

    // Sprites that reach beyond the rectangle are drawn only inside it.
    work.SelectClipRect(d);
    try {
        DrawSpritesOver(work, r, d);
    } catch (...) {
        // The bitmap is shared, so the clip must not outlive this call on either path.
        work.SelectClipRect(std::nullopt);
        throw;
    }
    work.SelectClipRect(std::nullopt);

    TCanvas* host = HostCanvas();
    // From stage to form coordinates. The form receives one finished copy, so the intermediate
    // layers do not appear on it.
    const TRect onHost = r.Offset(Left(), Top());
    ClipToStage();
    BitBlt(host, onHost.Left, onHost.Top, onHost.Width(), onHost.Height(), &work, 0, 0, SRCCOPY);
    RestoreClip();
}

void TSpriteBox::DrawSpritesOver(TCanvas& work, const TRect& r, const TRect& d)
{
    for (TVSprite* sprite : FSprites) {
        if (!sprite->Visible())
            continue;
        if (FThreeD->Enabled) {
            const auto p = FThreeD->Project(sprite->X(), sprite->Y(), sprite->Z());
            const TRect projected
                = Bounds(p.X, p.Y, ScaleLength(sprite->Width(), p.Scale), ScaleLength(sprite->Height(), p.Scale));
            // Sprites that miss the rectangle are skipped. The rest are shifted to its origin: at
            // 120 with r.Left 100, a sprite is drawn at 20.
            if (!IntersectRect(projected, r).IsEmpty())
                sprite->DrawScaled(work, p.X - r.Left, p.Y - r.Top, d, p.Scale);
        } else if (sprite->Intersects(r)) {
            sprite->Draw(work, sprite->X() - r.Left, sprite->Y() - r.Top, d);
        }
    }
}
