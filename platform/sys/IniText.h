// The text of an ini file, kept line by line so that writing one key leaves every other line
// (comments, blank lines, other sections, unknown lines) exactly as it was. Section and key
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

    // The text with the line ending it was read with ("\r\n" or "\n").
    std::string Text() const;

private:
    std::vector<std::string> FLines;
    std::string FLineEnd = "\n";

    // Index of the header line of the first section of that name, or -1.
    long FindSection(std::string_view section) const;
    // One past the last line of the section that begins at header.
    size_t SectionEnd(size_t header) const;
    long FindKey(size_t header, std::string_view key) const;
};

bool SameText(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);
