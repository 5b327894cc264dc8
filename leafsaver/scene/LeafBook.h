// The scene's bookkeeping of drop positions and landed leaves: TPos (a free drop position),
// TPosList (the free positions, kept in random order), TLeafPos (a leaf baked into the stage
// picture) and TLeafPosList (landed leaves, oldest first).
//
// Every list owns what it holds: an item is freed when it is deleted from the list or when the
// list goes, unless it was taken out with Remove, which hands it to the caller. Indexes outside
// 0 … Count−1 raise "List index out of bounds".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPos {
public:
    TPos(int32_t x, int32_t y)
        : X(x)
        , Y(y)
    {
    }
    virtual ~TPos() = default;

    int32_t X;
    int32_t Y;
};

class TPosList {
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    TPos& Items(int32_t index) const;
    // Index may be Count (append).
    void Insert(int32_t index, std::unique_ptr<TPos> item);
    // Removes and frees the item.
    void Delete(int32_t index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TPos>> FItems;
};

// X, Y is the stage position of the top-left corner of the picture the leaf was baked with.
class TLeafPos : public TPos {
public:
    TLeafPos(int32_t x, int32_t y, int32_t width, int32_t height, std::string frameName, std::string sequenceName);

    std::string FrameName; // at most 80 characters
    int32_t Width;
    int32_t Height;
    std::string SequenceName;
};

class TLeafPosList {
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    TLeafPos& Items(int32_t index) const;
    // Appends and returns the item.
    TLeafPos& Add(std::unique_ptr<TLeafPos> item);
    // Takes the item out of the list and gives it to the caller; null when the list does not
    // hold it.
    std::unique_ptr<TLeafPos> Remove(const TLeafPos* item);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TLeafPos>> FItems;
};
