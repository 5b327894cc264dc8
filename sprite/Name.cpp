/*
 * Stores and compares names under one rule: text is cut to 80 characters first, so a longer key
 * still matches the name that was set from it.
 */
#include "sprite/Name.h"

#include <algorithm>
#include <cstring>

void TName::Set(std::string_view text)
{
    const std::string_view cut = Cut(text);
    FBytes[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(FBytes.data() + 1, cut.data(), cut.size());
}

namespace {

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}

bool TName::SameAsIgnoringCase(std::string_view key) const
{
    const std::string_view name = View();
    const std::string_view cut = Cut(key);
    // The lengths are compared first because std::equal reads as many characters from cut as name
    // has.
    return name.size() == cut.size() && std::equal(name.begin(), name.end(), cut.begin(), [](char a, char b) {
        return UpperAscii(a) == UpperAscii(b);
    });
}

std::string AsciiUpperCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), UpperAscii);
    return result;
}
