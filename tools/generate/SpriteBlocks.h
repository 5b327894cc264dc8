// The stored data of the main form's two sprites: frame-list blocks built through the
// toolkit's own TFrameList writer from our strips, and sequence-list blocks with the five
// leaf flights "WAAI1" … "WAAI5" (stored in the order WAAI4, WAAI1, WAAI2, WAAI3, WAAI5).
#pragma once

#include "platform/gdi/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TBitmap;

struct TStripFrame {
    std::string Name;
    int Left, Width, Height;
};

// The block of a list with these frames (Top 0) over an 8-bit strip, written with the list's
// transparent colour set as the sprite's Transparent property sets it.
std::vector<uint8_t> FrameListBlock(COLORREF transparent, const std::vector<TStripFrame>& frames, const TBitmap& strip);

struct TLeafMove {
    int DX, DY;
};
// Moves of steps 0 … 15 of leaf group 1 … 5 (index 0 … 4).
extern const std::array<std::array<TLeafMove, 16>, 5> LeafMoves;
// Groups in stored order.
constexpr std::array<int, 5> LeafSequenceOrder { 4, 1, 2, 3, 5 };
std::vector<uint8_t> LeafSequenceBlock();
std::vector<uint8_t> EmptySequenceBlock();
