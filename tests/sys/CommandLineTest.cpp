// Splitting command lines into program and arguments by the window system's rules.
#include "platform/sys/CommandLine.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Feeds raw command lines to ParseCommandLine and compares the program and the argument list it
// returns with the rows of a table. The first table uses the one-argument call, where an unquoted
// program ends at the first blank. The second passes a predicate too, so an unquoted path may run
// on across blanks until the predicate accepts a prefix. A failing row prints its line.
struct TSplitCase {
    const char* Line;
    const char* Program;
    std::vector<std::string> Arguments;
};

TEST(CommandLine, SplitsByTheWindowSystemRules)
{
    // The rows are C++ literals, so a backslash in the command line is written twice here. In an
    // argument, 2n backslashes before a quote give n backslashes and the quote opens or closes a
    // group, while 2n+1 give n backslashes and a literal quote: three before a quote leave one
    // backslash and the quote.
    const TSplitCase cases[] = {
        { "", "", {} },
        { "prog", "prog", {} },
        { "  prog  a \t b  ", "prog", { "a", "b" } },
        { " /s", "/s", {} }, // no saver configured: the switch alone
        { "/usr/bin/leafsaver /s", "/usr/bin/leafsaver", { "/s" } },
        { "\"/opt/my savers/leaf saver\" /s", "/opt/my savers/leaf saver", { "/s" } },
        { "\"/opt/a\\\"b", "/opt/a\\", { "b" } }, // no escapes inside the program's quotes
        { "\"/opt/unclosed saver", "/opt/unclosed saver", {} },
        { "p \"a b\" c", "p", { "a b", "c" } },
        { "p ab\"c d\"e", "p", { "abc de" } },
        { "p \"\"", "p", { "" } },
        { "p \"a\"\"b\"", "p", { "a\"b" } },
        { "p a\\\"b", "p", { "a\"b" } }, // 1 backslash + quote: literal quote
        { "p a\\\\\"b c\"", "p", { "a\\b c" } }, // 2 backslashes + quote: one backslash, group
        { "p a\\\\\\\"b", "p", { "a\\\"b" } }, // 3 backslashes + quote
        { "p a\\\\b", "p", { "a\\\\b" } }, // backslashes before other characters stay
        { "p \"unclosed arg", "p", { "unclosed arg" } },
        { "p a;echo $HOME `x` | y > z", "p", { "a;echo", "$HOME", "`x`", "|", "y", ">", "z" } },
    };
    for (const auto& c : cases) {
        const TCommandLine parsed = ParseCommandLine(c.Line);
        EXPECT_EQ(parsed.Program, c.Program) << c.Line;
        EXPECT_EQ(parsed.Arguments, c.Arguments) << c.Line;
    }
}

TEST(CommandLine, UnquotedPathsWithSpacesTakeTheShortestPrefixThatIsAProgram)
{
    // The set holds one path that is a prefix of another, so the first row can tell the shortest
    // match from the longest.
    const std::set<std::string> programs
        = { "/opt/my savers/leaf saver", "/opt/my savers/leaf saver two", "/usr/bin/leafsaver" };
    const auto isProgram = [&](const std::string& path) { return programs.count(path) > 0; };
    struct TCase {
        const char* Line;
        const char* Program;
        std::vector<std::string> Arguments;
    };
    // When no prefix is accepted, the program falls back to the text before the first blank, as
    // with "/opt/nothing".
    const TCase cases[] = {
        { "/opt/my savers/leaf saver two /s", "/opt/my savers/leaf saver", { "two", "/s" } },
        { "/opt/my  savers/leaf saver /s", "/opt/my", { "savers/leaf", "saver", "/s" } }, // two blanks: no match
        { "/usr/bin/leafsaver /s", "/usr/bin/leafsaver", { "/s" } },
        { "/opt/nothing here /s", "/opt/nothing", { "here", "/s" } },
        { "leaf saver /s", "leaf", { "saver", "/s" } }, // a bare name is never extended
    };
    for (const auto& c : cases) {
        const TCommandLine parsed = ParseCommandLine(c.Line, isProgram);
        EXPECT_EQ(parsed.Program, c.Program) << c.Line;
        EXPECT_EQ(parsed.Arguments, c.Arguments) << c.Line;
    }
}

} // namespace
