/*
 * Takes apart a text such as "walk:3": SplitAt gives "walk" and "3", and LeadingInt turns the
 * latter into 3.
 */
#include "sprite/TextRoutines.h"

#include <cstdint>

namespace {

bool IsBlank(char c)
{
    return c == 8 || c == 9 || c == 10 || c == 13 || c == 32 || c == 127;
}

std::string_view StripBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

}

std::pair<std::string, std::string> SplitAt(std::string_view s, std::string_view sep)
{
    // Searching for an empty separator would match at position 0, so it is treated as not found
    // and the whole text becomes the head.
    const size_t at = sep.empty() ? std::string_view::npos : s.find(sep);
    if (at == std::string_view::npos)
        return { std::string(s), std::string() };
    return { std::string(s.substr(0, at)), std::string(s.substr(at + sep.size())) };
}

int32_t LeadingInt(std::string_view s)
{
    std::string_view text = StripBlanks(s);
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    text = StripBlanks(text.substr(0, digits));
    int64_t value = 0;
    for (char c : text) {
        // The limit is checked after each digit, so the 64-bit value cannot overflow however long
        // the number is.
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(value);
}
