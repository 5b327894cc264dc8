// The form library's readers and writers of one ini file, with the file naming, trimming and
// case rules of the private-profile functions (Profiles.h). TIniFile reads and writes the file
// at every call; TMemIniFile reads it once when it is made, answers from memory and writes every
// change at once with UpdateFile, so that a reader never sees half of them. A write that fails
// raises EIniFileException "Unable to write to <file name>: <the system's reason>".
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sys/IniText.h"

#include <string>
#include <system_error>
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

    [[noreturn]] void RaiseWriteError(std::error_code cause) const;
};

class TMemIniFile {
public:
    // Reads the file once; one that cannot be read (ReadError) reads as empty.
    explicit TMemIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }
    // Why the file could not be read; empty when it was read or does not exist.
    std::error_code ReadError() const { return FReadError; }

    // As TIniFile's, from the text read.
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

    // Change the text in memory; names or a value that cannot be stored raise at once.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);

    // Replaces the file with the changed text in one step (a temporary file renamed over it).
    // A file that could not be read is never replaced: its own text would be lost.
    void UpdateFile();

private:
    std::string FFileName;
    std::string FPath;
    TIniText FText;
    std::error_code FReadError;
    bool FChanged = false;

    [[noreturn]] void RaiseWriteError(std::error_code cause) const;
};

// "Unable to write to <file name>", with ": <cause>" when a cause is given.
std::string WriteErrorMessage(const std::string& fileName, std::error_code cause);

// The conversion of ReadInteger: hexadecimal after 0x or 0X (longer than two characters), else
// StrToIntDef.
int IniTextToInteger(const std::string& text, int defaultValue);

// The form library's text-to-integer conversion that ReadInteger uses: the whole text must
// convert, else defaultValue.
int StrToIntDef(const std::string& text, int defaultValue);
