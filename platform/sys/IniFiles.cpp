/*
 * Reads and writes the entries of one ini file in two ways that share the integer conversion and
 * the error message. TIniFile keeps only the file name: its values go through the private-profile
 * functions, while its existence checks and key list parse the file afresh through Load.
 * TMemIniFile parses the file once in its constructor and works on that copy. Its WriteString
 * changes the copy and marks it as changed, and nothing reaches the disk until UpdateFile is
 * called.
 */
#include "platform/sys/IniFiles.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniText.h"
#include "platform/sys/Profiles.h"

#include <cstdint>

namespace {

// A file that cannot be read gives an empty text here, so the existence checks answer false and
// the key list is empty instead of an error being raised.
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

// Collects the digits as an unsigned magnitude and applies the sign last. Only spaces are skipped,
// and only in front: a trailing space is no digit and gives defaultValue.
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
    // A sign or a hexadecimal prefix with no digit after it does not convert.
    if (i >= text.size())
        return defaultValue;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || (!hex && digit > 9))
            return defaultValue;
        // The limit is tested after each digit, so the 64-bit magnitude stays far from overflowing
        // however long the text is.
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Hexadecimal may fill all 32 bits (FFFFFFFF is -1); decimal must fit the signed range.
        if (magnitude > (hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull)))
            return defaultValue;
    }
    // Negating in unsigned arithmetic lets the lowest value through: -2147483648 has magnitude
    // 0x80000000, whose negation keeps the same low 32 bits, and these read as the smallest int. A
    // sign also works with hexadecimal, so -$10 gives -16.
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

// Rewrites the prefix to the '$' form, so 0x1F becomes $1F and gives 31.
int IniTextToInteger(const std::string& given, int defaultValue)
{
    std::string text = given;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    return StrToIntDef(text, defaultValue);
}

std::string WriteErrorMessage(const std::string& fileName, std::error_code cause)
{
    std::string message = "Unable to write to " + fileName;
    if (cause)
        message += ": " + cause.message();
    return message;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const
{
    return IniTextToInteger(ReadString(section, ident, ""), defaultValue);
}

// Any integer other than 0 counts as true, so 2 and -1 do too. A word such as yes does not convert
// and gives defaultValue.
bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    std::error_code cause;
    if (!WritePrivateProfileString(section, ident, value, FFileName, cause))
        RaiseWriteError(cause);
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

// Passing no key, rather than a key without a value, is what removes the section as a whole.
void TIniFile::EraseSection(const std::string& section)
{
    std::error_code cause;
    if (!WritePrivateProfileString(section, std::nullopt, std::nullopt, FFileName, cause))
        RaiseWriteError(cause);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    WritePrivateProfileString(section, ident, std::nullopt, FFileName);
}

void TIniFile::RaiseWriteError(std::error_code cause) const
{
    throw EIniFileException(WriteErrorMessage(FFileName, cause));
}

// FPath is computed from FFileName, so FFileName must stay declared before it in the class. A read
// error is kept in FReadError instead of being raised, which leaves the object usable for reading
// defaults.
TMemIniFile::TMemIniFile(std::string fileName)
    : FFileName(std::move(fileName))
    , FPath(ProfilePath(FFileName))
{
    std::string text;
    if (ReadFileText(FPath, text, FReadError))
        FText = TIniText(text);
}

std::string TMemIniFile::ReadString(
    const std::string& section, const std::string& ident, const std::string& defaultValue) const
{
    if (auto value = FText.Read(section, ident))
        return *value;
    // The default loses its trailing blanks, as GetPrivateProfileString's does.
    const size_t end = defaultValue.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : defaultValue.substr(0, end + 1);
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const
{
    return IniTextToInteger(ReadString(section, ident, ""), defaultValue);
}

bool TMemIniFile::SectionExists(const std::string& section) const
{
    return FText.SectionExists(section);
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return FText.Read(section, ident).has_value();
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    // A refusal comes from the names or the value and not from the system, so the message carries
    // no cause. FChanged is then left as it was.
    if (!FText.Write(section, ident, value))
        RaiseWriteError({});
    FChanged = true;
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

// The read error is tested before FChanged, so after a failed read this raises even when nothing
// was written. The text in memory replaces the file as a whole, not entry by entry.
void TMemIniFile::UpdateFile()
{
    if (FReadError)
        RaiseWriteError(FReadError);
    if (!FChanged)
        return;
    std::error_code cause;
    if (!ReplaceFileText(FPath, FText.Text(), cause))
        RaiseWriteError(cause);
    // Cleared only after the replacement succeeded, so a call that raised can be repeated and will
    // try to write again.
    FChanged = false;
}

void TMemIniFile::RaiseWriteError(std::error_code cause) const
{
    throw EIniFileException(WriteErrorMessage(FFileName, cause));
}
