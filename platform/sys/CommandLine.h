// Splitting a command line the way the window system does when it starts a program:
// - the program is the first word, or the text between a leading pair of double quotes
//   (taken as it stands, without escapes);
// - an unquoted program path with spaces is tried at each space from the shortest prefix on,
//   and the first prefix that names a program wins (when a test for that is given);
// - the arguments are split at blanks; double quotes group blanks into one argument;
//   2n backslashes before a quote give n backslashes and the quote opens or closes a group,
//   2n+1 give n backslashes and a literal quote; "" inside a group is a literal quote;
//   other backslashes are literal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TCommandLine {
    std::string Program;
    std::vector<std::string> Arguments;
};

TCommandLine ParseCommandLine(
    std::string_view commandLine, const std::function<bool(const std::string&)>& isProgram = {});
