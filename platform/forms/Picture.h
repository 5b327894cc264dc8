// TPicture: the picture a control shows, a bitmap or an icon, with a change notification.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"

#include <functional>
#include <memory>

class TPicture {
public:
    // The bitmap, made empty on first use (an icon held before is dropped).
    TBitmap& Bitmap();
    bool HasBitmap() const { return FBitmap != nullptr; }
    const TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(const TIcon& icon);
    void Assign(const TBitmap& bitmap);
    void Clear();
    bool Empty() const;
    int Width() const;
    int Height() const;
    // Call after drawing on Bitmap() directly.
    void Changed();
    std::function<void()> OnChange;

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TIcon> FIcon;
};
