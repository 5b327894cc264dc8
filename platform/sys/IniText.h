// The text of an ini file, kept line by line so that writing one key leaves every other line
// (comments, blank lines, other sections, unknown lines) exactly as it was, byte for byte, with
// its own line ending, and the file's last line with or without its final line break. New
// lines take the line ending of the file's first line. A UTF-8 byte-order mark at the start is
// skipped on reading and put back by Text. Section and key
// names match ignoring the case of ASCII letters; names and values are trimmed of blanks;
// lines whose first non-blank character is ';' are comments; a value enclosed in a pair of
// double or single quotes is read without them. The first section of a name and the first
// key of a name in it are the ones that count.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIniText {
public:
    TIniText() = default;
    explicit TIniText(std::string_view text);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    bool SectionExists(std::string_view section) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    // Sets the key, adding it at the end of its section and the section at the end of the
    // text when they are missing. A value with a line break cannot be stored: false.
    bool Write(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);

    // The text as read, with the changes made since.
    std::string Text() const;

private:
    struct TLine {
        std::string Text; // without its line ending
        std::string End; // "\r\n", "\n", or "" for a last line without a line break
    };
    std::vector<TLine> FLines;
    std::string FLineEnd = "\n";
    bool FByteOrderMark = false;

    // Puts a new line before position at; a line added at the very end takes over the old
    // last line's ending (or its absence), and the old last line gets a line break.
    void InsertLine(size_t at, std::string text);
    void EraseLines(size_t first, size_t end);

    // Index of the header line of the first section of that name, or -1.
    long FindSection(std::string_view section) const;
    // One past the last line of the section that begins at header.
    size_t SectionEnd(size_t header) const;
    long FindKey(size_t header, std::string_view key) const;
};

bool SameText(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);
