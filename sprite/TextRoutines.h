// Small text routines of the sprite toolkit and the shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// (head, rest): the text before and after the first sep; (s, "") when sep does not occur.
std::pair<std::string, std::string> SplitAt(std::string_view s, std::string_view sep);

// The decimal number at the start of s: blanks (codes 8, 9, 10, 13, 32, 127) stripped from both
// ends, the text cut at its first character that is not 0 … 9. 0 when no digit is left, when
// the number does not fit in 32 bits signed, or when s starts with a sign.
int32_t LeadingInt(std::string_view s);
