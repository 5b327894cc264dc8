#include "platform/sys/IniFiles.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniText.h"
#include "platform/sys/Profiles.h"

#include <cstdint>

namespace {

TIniText Load(const std::string& fileName)
{
    std::string text;
    if (!ReadFileText(ProfilePath(fileName), text))
        return TIniText();
    return TIniText(text);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int StrToIntDef(const std::string& text, int defaultValue)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return defaultValue;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || (!hex && digit > 9))
            return defaultValue;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Hexadecimal may fill all 32 bits (FFFFFFFF is -1); decimal must fit the signed range.
        if (magnitude > (hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull)))
            return defaultValue;
    }
    const uint32_t bits = static_cast<uint32_t>(negative ? (0 - magnitude) : magnitude);
    return static_cast<int32_t>(bits);
}

TIniFile::TIniFile(std::string fileName)
    : FFileName(std::move(fileName))
{
}

std::string TIniFile::ReadString(
    const std::string& section, const std::string& ident, const std::string& defaultValue) const
{
    return GetPrivateProfileString(section, ident, defaultValue, FFileName);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const
{
    std::string text = ReadString(section, ident, "");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    return StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    if (!WritePrivateProfileString(section, ident, value, FFileName))
        RaiseWriteError();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return Load(FFileName).SectionExists(section);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return Load(FFileName).Read(section, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    return Load(FFileName).Keys(section);
}

void TIniFile::EraseSection(const std::string& section)
{
    if (!WritePrivateProfileString(section, std::nullopt, std::nullopt, FFileName))
        RaiseWriteError();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    WritePrivateProfileString(section, ident, std::nullopt, FFileName);
}

void TIniFile::RaiseWriteError() const
{
    throw EIniFileException("Unable to write to " + FFileName);
}
