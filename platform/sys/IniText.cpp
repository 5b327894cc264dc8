/*
 * Holds an ini text as a list of lines, each with its own line ending, and finds sections and keys
 * by scanning those lines at every call. Comments, blank lines and mixed endings therefore come
 * back from Text as they were read, apart from the lines that were changed. Reading, writing and
 * deleting a key go from FindSection to FindKey, and the line indexes these return hold only until
 * lines are inserted or erased. When a section or a key occurs twice, the first one is used.
 */
#include "platform/sys/IniText.h"

#include "platform/sys/SettingsFile.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Only A to Z are folded; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The section name of a header line, or nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view line)
{
    // The name ends at the first ']' and the rest of the line is ignored, so "[ Main ] x" names
    // Main. A missing ']' is tolerated: "[Main" names Main too.
    std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    t.remove_prefix(1);
    const size_t close = t.find(']');
    if (close != std::string_view::npos)
        t = t.substr(0, close);
    return TrimBlanks(t);
}

// The key and raw value of an entry line, or nothing for blank, comment and header lines.
std::optional<std::pair<std::string_view, std::string_view>> Entry(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    // The first '=' divides the line, so a=b=c has the key a and the value b=c. A line without one
    // is a key with an empty value. The views returned point into the line and last only as long
    // as it does.
    const size_t equals = t.find('=');
    if (equals == std::string_view::npos)
        return std::make_pair(t, std::string_view());
    return std::make_pair(TrimBlanks(t.substr(0, equals)), TrimBlanks(t.substr(equals + 1)));
}

// Takes off one pair of matching quotes, single or double. A lone quote is shorter than two
// characters and stays.
std::string Unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

TIniText::TIniText(std::string_view text)
{
    FByteOrderMark = SkipByteOrderMark(text);
    // The first line break decides the ending that inserted lines get; lines already there keep
    // their own.
    const size_t firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
        FLineEnd = "\r\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        TLine line;
        // Only a last line without a break gets an empty End. A text that ends in a break adds no
        // empty line after it, because start then equals the size.
        if (end == std::string_view::npos) {
            end = text.size();
        } else {
            line.End = "\n";
        }
        std::string_view content = text.substr(start, end - start);
        if (!line.End.empty() && !content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            line.End = "\r\n";
        }
        line.Text = std::string(content);
        FLines.push_back(std::move(line));
        start = end + 1;
    }
}

// Inserts before line at, or appends when at is the line count. An appended line takes over the
// last line's ending, and a last line without a break is given one first: a=1 followed by b=2
// gives two lines, and the text still ends without a break.
void TIniText::InsertLine(size_t at, std::string text)
{
    TLine line { std::move(text), FLineEnd };
    if (at == FLines.size() && !FLines.empty()) {
        line.End = FLines.back().End;
        if (FLines.back().End.empty())
            FLines.back().End = FLineEnd;
    }
    FLines.insert(FLines.begin() + static_cast<long>(at), std::move(line));
}

long TIniText::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < FLines.size(); ++i) {
        const auto name = HeaderName(FLines[i].Text);
        if (name && SameText(*name, TrimBlanks(section)))
            return static_cast<long>(i);
    }
    return -1;
}

// Gives the index one past the section's last line, which is the next header or the line count.
// Comments and blank lines before that header count as part of this section.
size_t TIniText::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < FLines.size() && !HeaderName(FLines[i].Text))
        ++i;
    return i;
}

long TIniText::FindKey(size_t header, std::string_view key) const
{
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const auto entry = Entry(FLines[i].Text);
        if (entry && SameText(entry->first, TrimBlanks(key)))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> TIniText::Read(std::string_view section, std::string_view key) const
{
    const long header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const long line = FindKey(static_cast<size_t>(header), key);
    if (line < 0)
        return std::nullopt;
    return Unquoted(Entry(FLines[static_cast<size_t>(line)].Text)->second);
}

bool TIniText::SectionExists(std::string_view section) const
{
    return FindSection(section) >= 0;
}

std::vector<std::string> TIniText::Sections() const
{
    std::vector<std::string> names;
    for (const auto& line : FLines)
        if (const auto name = HeaderName(line.Text))
            names.emplace_back(*name);
    return names;
}

std::vector<std::string> TIniText::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    const long header = FindSection(section);
    if (header < 0)
        return keys;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    // An entry such as "=x" has an empty key and is left out.
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
        if (const auto entry = Entry(FLines[i].Text); entry && !entry->first.empty())
            keys.emplace_back(entry->first);
    return keys;
}

// Every check comes before the first change, so a false answer leaves the lines untouched.
bool TIniText::Write(std::string_view section, std::string_view key, std::string_view value)
{
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // A line break in any part would turn one entry into several lines when the text is read
    // again.
    for (std::string_view part : { section, key, value })
        if (part.find_first_of("\r\n") != std::string_view::npos)
            return false;
    // These names would not read back as written: a key with '=' would be split there, one
    // starting with ';' or '[' would be taken for a comment or a header, and a section name would
    // end at its ']'.
    if (section.empty() || key.empty() || key.find('=') != std::string_view::npos || key.front() == ';'
        || key.front() == '[' || section.find(']') != std::string_view::npos)
        return false;

    long header = FindSection(section);
    if (header < 0) {
        // A blank line before the new section, unless the text ends with one already.
        if (!FLines.empty() && !TrimBlanks(FLines.back().Text).empty())
            InsertLine(FLines.size(), std::string());
        InsertLine(FLines.size(), "[" + std::string(section) + "]");
        // The new header is the last line, so the key search below finds nothing and the entry is
        // added right after it.
        header = static_cast<long>(FLines.size()) - 1;
    }
    const long existing = FindKey(static_cast<size_t>(header), key);
    if (existing >= 0) {
        // Keep the key as the file spells it, and the line's own ending.
        std::string& line = FLines[static_cast<size_t>(existing)].Text;
        // The key is a view into the line being replaced; the new text is built completely before
        // it is assigned, so the view is still valid when it is copied.
        line = std::string(Entry(line)->first) + "=" + std::string(value);
        return true;
    }
    // After the last entry of the section, so that comments and blank lines that lead into
    // the next section stay with it.
    size_t insertAt = static_cast<size_t>(header) + 1;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    // With the header at 0, entries at 1 and 2, a blank line at 3 and a comment at 4, insertAt
    // ends at 3. In a section without entries it stays just below the header.
    for (size_t i = insertAt; i < end; ++i)
        if (Entry(FLines[i].Text))
            insertAt = i + 1;
    InsertLine(insertAt, std::string(key) + "=" + std::string(value));
    return true;
}

void TIniText::DeleteKey(std::string_view section, std::string_view key)
{
    const long header = FindSection(section);
    if (header < 0)
        return;
    const long line = FindKey(static_cast<size_t>(header), key);
    if (line >= 0)
        EraseLines(static_cast<size_t>(line), static_cast<size_t>(line) + 1);
}

void TIniText::DeleteSection(std::string_view section)
{
    const long header = FindSection(section);
    if (header < 0)
        return;
    const size_t end = SectionEnd(static_cast<size_t>(header));
    EraseLines(static_cast<size_t>(header), end);
}

// Removes the lines from first up to but not including end.
void TIniText::EraseLines(size_t first, size_t end)
{
    // The text keeps ending as it did, with a line break or without one.
    const bool lastGoes = end == FLines.size() && first < end;
    // Copied before the erase, which destroys the line it comes from. Deleting b from a and b,
    // where b has no break, leaves a without one.
    const std::string lastEnd = lastGoes ? FLines.back().End : std::string();
    FLines.erase(FLines.begin() + static_cast<long>(first), FLines.begin() + static_cast<long>(end));
    if (lastGoes && !FLines.empty())
        FLines.back().End = lastEnd;
}

std::string TIniText::Text() const
{
    std::string text;
    // The mark was cut off before the lines were split, so it has to be put back in front of them.
    if (FByteOrderMark)
        text = Utf8ByteOrderMark;
    for (const auto& line : FLines) {
        text += line.Text;
        text += line.End;
    }
    return text;
}
