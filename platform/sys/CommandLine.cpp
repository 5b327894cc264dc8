/*
 * Turns one command line into a program name and a list of arguments. ParseCommandLine takes the
 * program off the front, by its quotes or word by word, and hands what follows to SplitArguments.
 * The helpers shorten a view from the front as they consume text, so the view holds just what is
 * still to be read.
 */
#include "platform/sys/CommandLine.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view& text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
}

std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    for (;;) {
        SkipBlanks(text);
        if (text.empty())
            return arguments;
        std::string argument;
        bool quoted = false;
        // Quotes toggle the group and are dropped, so a word may be quoted in part: x" y"z is the
        // single argument x yz. A pair of quotes standing alone gives an empty argument, and a
        // group left open runs to the end of the text.
        while (!text.empty() && (quoted || !IsBlank(text.front()))) {
            size_t backslashes = 0;
            while (backslashes < text.size() && text[backslashes] == '\\')
                ++backslashes;
            if (backslashes > 0) {
                // Three backslashes and a quote give 3 / 2 = 1 backslash and a literal quote. With
                // two, the quote stays in text and the next pass lets it open or close a group.
                if (backslashes < text.size() && text[backslashes] == '"') {
                    argument.append(backslashes / 2, '\\');
                    text.remove_prefix(backslashes);
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        text.remove_prefix(1);
                    }
                } else {
                    argument.append(backslashes, '\\');
                    text.remove_prefix(backslashes);
                }
                continue;
            }
            const char c = text.front();
            text.remove_prefix(1);
            if (c != '"') {
                argument += c;
            } else if (quoted && !text.empty() && text.front() == '"') {
                argument += '"';
                text.remove_prefix(1);
            } else {
                quoted = !quoted;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

} // namespace

TCommandLine ParseCommandLine(std::string_view commandLine, const std::function<bool(const std::string&)>& isProgram)
{
    TCommandLine result;
    std::string_view rest = commandLine;
    SkipBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        const size_t close = rest.find('"');
        result.Program = std::string(rest.substr(0, close));
        // Without a closing quote the program takes all the text and no arguments are left.
        rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        result.Arguments = SplitArguments(rest);
        return result;
    }
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    if (isProgram && rest.substr(0, end).find('/') != std::string_view::npos
        && !isProgram(std::string(rest.substr(0, end)))) {
        // An unquoted path with spaces: extend it word by word until a prefix is a program.
        size_t next = end;
        while (next < rest.size()) {
            while (next < rest.size() && IsBlank(rest[next]))
                ++next;
            while (next < rest.size() && !IsBlank(rest[next]))
                ++next;
            // For /opt/my app/run -x, /opt/my fails first and /opt/my app/run is tried next. When
            // no prefix passes, end still marks the first word, which becomes the program.
            if (isProgram(std::string(rest.substr(0, next)))) {
                end = next;
                break;
            }
        }
    }
    result.Program = std::string(rest.substr(0, end));
    result.Arguments = SplitArguments(rest.substr(end));
    return result;
}
