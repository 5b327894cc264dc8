/*
 * Runs the text helpers over tables of inputs and expected results: splitting at the first
 * separator, and reading a number from the start of a text.
 */
#include "sprite/TextRoutines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRoutines, SplitAtFirstSeparator)
{
    const struct {
        const char* In;
        const char* Head;
        const char* Rest;
    } cases[] = {
        { "a:b:c", "a", "b:c" },
        { "WAAI3:12", "WAAI3", "12" },
        { "WAAI3:", "WAAI3", "" },
        { ":12", "", "12" },
        { "WAAI3", "WAAI3", "" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        const auto [head, rest] = SplitAt(c.In, ":");
        EXPECT_EQ(head, c.Head) << c.In;
        EXPECT_EQ(rest, c.Rest) << c.In;
    }
}

TEST(TextRoutines, LeadingInt)
{
    // Blanks before the number are skipped, and reading ends at the first character that is not a
    // digit. Signs and values above 2147483647 give 0. The literal is split because \x7F would
    // otherwise take in the 7.
    const struct {
        std::string In;
        int32_t Out;
    } cases[] = {
        { " 12 ", 12 }, { "12abc", 12 }, { "12 34", 12 },
        { "\t\r\n\b\x7F"
          "7\x7F",
            7 },
        { "abc", 0 }, { "", 0 }, { "   ", 0 }, { "-5", 0 }, { "+5", 0 }, { "0", 0 }, { "007", 7 },
        { "2147483647", 2147483647 }, { "2147483648", 0 }, { "99999999999999999999", 0 },
        { "\f12", 0 }, // form feed is not a blank here
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInt(c.In), c.Out) << '"' << c.In << '"';
}

} // namespace
