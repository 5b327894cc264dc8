// Bounds shared by the stored-form reader and writer, so that no input can exhaust the stack or
// memory and the writer never produces a form the reader would refuse.
#pragma once

#include <cstddef>

namespace FormLimits {
// Objects, lists, collections and collection items nested inside each other.
inline constexpr int MaxDepth = 64;
// Objects, properties and values of one form together (a real form has a few hundred).
inline constexpr size_t MaxNodes = size_t(1) << 18;
}
