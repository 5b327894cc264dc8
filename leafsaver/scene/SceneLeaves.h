// The leaves in flight: TLeaf (a leaf's own sprite, copied from the template sprite, and the
// position at which its flight ends) and TLeafList (the leaves in flight, owned).
//
// A leaf never frees its sprite at once: its destructor releases the sprite, which frees itself
// at its next timer tick. A leaf is destroyed from inside its own sprite's move event, so the
// sprite must outlive that event.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TSprite;

class TLeaf {
public:
    // A copy of the template: shares its frames and sequences, owner, stage and handlers.
    explicit TLeaf(TSprite& leafTemplate);
    ~TLeaf();
    TLeaf(const TLeaf&) = delete;
    TLeaf& operator=(const TLeaf&) = delete;

    TSprite* const Sprite;
    int32_t TargetX = 0;
    int32_t TargetY = 0;

    int32_t X() const;
    int32_t Y() const;
    void SetX(int32_t x);
    void SetY(int32_t y);
};

class TLeafList {
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    // "List index out of bounds" outside 0 … Count−1.
    TLeaf& Items(int32_t index) const;
    TLeaf& Add(std::unique_ptr<TLeaf> leaf);
    // Takes the leaf out and gives it to the caller; null when the list does not hold it.
    std::unique_ptr<TLeaf> Remove(const TLeaf* leaf);
    // The first leaf (from index 0) whose sprite is sprite, or null.
    TLeaf* FindBySprite(const TSprite* sprite) const;
    // Destroys every leaf in index order.
    void Clear();

private:
    std::vector<std::unique_ptr<TLeaf>> FItems;
};
