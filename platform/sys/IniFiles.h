// TIniFile, the form library's reader and writer of one ini file, on top of the
// private-profile functions (Profiles.h): the same file naming, trimming and case rules.
// A write that fails raises EIniFileException "Unable to write to <file name>".
#pragma once

#include "platform/core/Exceptions.h"

#include <string>
#include <vector>

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
    // A text longer than two characters that begins with 0x or 0X is read as hexadecimal;
    // otherwise leading blanks, an optional sign and decimal digits, or '$' and hexadecimal
    // digits. A text that does not convert as a whole gives defaultValue.
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    std::string FFileName;

    [[noreturn]] void RaiseWriteError() const;
};

// The form library's text-to-integer conversion that ReadInteger uses: the whole text must
// convert, else defaultValue.
int StrToIntDef(const std::string& text, int defaultValue);
