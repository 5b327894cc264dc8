/*
 * Keeps the leaves in flight together with their sprites. A leaf copies the template sprite when
 * it is made, passes position calls on to that copy and releases it at its end; the list owns the
 * leaves and finds them by address or by sprite.
 */
#include "leafsaver/scene/SceneLeaves.h"

#include "platform/core/Exceptions.h"
#include "sprite/Spriteob.h"

#include <algorithm>

TLeaf::TLeaf(TSprite& leafTemplate)
    : Sprite(TSprite::CreateCopy(leafTemplate))
{
}

TLeaf::~TLeaf()
{
    Sprite->Release();
}

int32_t TLeaf::X() const
{
    return Sprite->X();
}

int32_t TLeaf::Y() const
{
    return Sprite->Y();
}

void TLeaf::SetX(int32_t x)
{
    Sprite->SetX(x);
}

void TLeaf::SetY(int32_t y)
{
    Sprite->SetY(y);
}

TLeaf& TLeafList::Items(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EListError();
    return *FItems[size_t(index)];
}

TLeaf& TLeafList::Add(std::unique_ptr<TLeaf> leaf)
{
    // Growing the vector moves only the pointers, so references to leaves handed out earlier stay
    // valid.
    FItems.push_back(std::move(leaf));
    return *FItems.back();
}

std::unique_ptr<TLeaf> TLeafList::Remove(const TLeaf* leaf)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [leaf](const auto& p) { return p.get() == leaf; });
    if (it == FItems.end())
        return nullptr;
    // Ownership moves out first, so erase removes an empty pointer and destroys no leaf.
    std::unique_ptr<TLeaf> taken = std::move(*it);
    FItems.erase(it);
    return taken;
}

TLeaf* TLeafList::FindBySprite(const TSprite* sprite) const
{
    for (const auto& leaf : FItems)
        if (leaf->Sprite == sprite)
            return leaf.get();
    return nullptr;
}

void TLeafList::Clear()
{
    // Freeing one by one fixes the order, which vector::clear alone does not promise.
    for (auto& leaf : FItems)
        leaf.reset();
    FItems.clear();
}
