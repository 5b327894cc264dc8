/*
 * Implements position lists that own their items through unique_ptr. Access by index passes
 * CheckIndex, which throws EListError before the container is touched, while TLeafPosList::Remove
 * finds its item by address. References from Items and Add end with the item's life.
 */
#include "leafsaver/scene/LeafBook.h"

#include "platform/core/Exceptions.h"

#include <algorithm>

namespace {

constexpr size_t MaxFrameNameLength = 80;

void CheckIndex(int32_t index, size_t limit)
{
    if (index < 0 || size_t(index) >= limit)
        throw EListError();
}

} // namespace

TPos& TPosList::Items(int32_t index) const
{
    CheckIndex(index, FItems.size());
    return *FItems[size_t(index)];
}

void TPosList::Insert(int32_t index, std::unique_ptr<TPos> item)
{
    // The limit is one above the count so that an item can go at the end: with three items, 0 to 3
    // are accepted.
    CheckIndex(index, FItems.size() + 1);
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TPosList::Delete(int32_t index)
{
    CheckIndex(index, FItems.size());
    FItems.erase(FItems.begin() + index);
}

TLeafPos::TLeafPos(int32_t x, int32_t y, int32_t width, int32_t height, std::string frameName, std::string sequenceName)
    : TPos(x, y)
    , FrameName(std::move(frameName))
    , Width(width)
    , Height(height)
    , SequenceName(std::move(sequenceName))
{
    // Counted in bytes: a name of 85 keeps its first 80. SequenceName is stored uncut.
    if (FrameName.size() > MaxFrameNameLength)
        FrameName.resize(MaxFrameNameLength);
}

TLeafPos& TLeafPosList::Items(int32_t index) const
{
    CheckIndex(index, FItems.size());
    return *FItems[size_t(index)];
}

TLeafPos& TLeafPosList::Add(std::unique_ptr<TLeafPos> item)
{
    FItems.push_back(std::move(item));
    return *FItems.back();
}

std::unique_ptr<TLeafPos> TLeafPosList::Remove(const TLeafPos* item)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it == FItems.end())
        return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the item.
    std::unique_ptr<TLeafPos> taken = std::move(*it);
    FItems.erase(it);
    return taken;
}
