// TPicture.
#include "platform/forms/Picture.h"

TBitmap& TPicture::Bitmap()
{
    // Dropping the icon keeps at most one of the two pointers set. OnChange is not called here.
    if (!FBitmap) {
        FIcon.reset();
        FBitmap = std::make_unique<TBitmap>();
    }
    return *FBitmap;
}

void TPicture::SetIcon(const TIcon& icon)
{
    // The bitmap must go, since Empty, Width and Height look at it before the icon.
    FBitmap.reset();
    FIcon = std::make_unique<TIcon>(icon);
    Changed();
}

void TPicture::Assign(const TBitmap& bitmap)
{
    Bitmap().Assign(bitmap);
    Changed();
}

void TPicture::Clear()
{
    FBitmap.reset();
    FIcon.reset();
    Changed();
}

bool TPicture::Empty() const
{
    return FBitmap ? FBitmap->Empty() : (!FIcon || FIcon->Empty());
}

int TPicture::Width() const
{
    return FBitmap ? FBitmap->Width() : FIcon ? FIcon->Width() : 0;
}

int TPicture::Height() const
{
    return FBitmap ? FBitmap->Height() : FIcon ? FIcon->Height() : 0;
}

void TPicture::Changed()
{
    // A picture that nobody listens to has no handler, and calling an empty std::function would
    // throw.
    if (OnChange)
        OnChange();
}
