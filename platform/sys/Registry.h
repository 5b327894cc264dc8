// TRegistry, the form library's registry reader and writer, on a text file in the windows
// directory that stands in for HKEY_CURRENT_USER (RegistryFile.h describes the layout). A
// missing file is an empty registry; one that cannot be read (SettingsFile.h: no permission, a
// folder, a FIFO, larger than a settings file may be) raises ERegistryException with the
// reason, and is never waited on. Opening a key reads and parses the file once: the values of
// the open key are read from that, and opening a key again sees what other processes changed
// since. Every write reads the file afresh and goes through a temporary file renamed over the
// old one, so the file is never left half written. Only HKEY_CURRENT_USER exists.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sys/RegistryFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// "Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set data for '%s'",
// and a damaged registry file.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The registry file: "registry.reg" in the windows directory.
std::string RegistryFileName();

class TRegistry {
public:
    TRegistry();
    // A registry kept in another file (tests).
    explicit TRegistry(std::string fileName);

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens key (a path with '\' between the parts, relative to RootKey; a leading '\' is
    // allowed). A missing key is created only when canCreate is true.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    const std::string& CurrentPath() const { return FCurrentPath; }
    bool KeyExists(const std::string& key) const;
    bool DeleteKey(const std::string& key);

    bool ValueExists(const std::string& name) const;
    // rdUnknown when the value does not exist.
    TRegDataType GetDataType(const std::string& name) const;
    // The size in bytes of the value's data (a string counts its terminating zero), or -1
    // when the value does not exist.
    int GetDataSize(const std::string& name) const;
    std::vector<std::string> GetValueNames() const;

    // A value that is missing raises "Failed to get data for '<name>'", a value of another
    // type "Invalid data type for '<name>'".
    std::string ReadString(const std::string& name) const;
    int ReadInteger(const std::string& name) const;
    std::vector<uint8_t> ReadBinaryData(const std::string& name) const;

    // Writing needs a key opened for writing; it replaces the value and its type.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value);
    bool DeleteValue(const std::string& name);

private:
    std::string FFileName;
    std::string FCurrentPath;
    bool FOpen = false;
    bool FWritable = false;
    // The file as it was read when the key was opened, or last written through this object.
    std::optional<TRegistryFile> FFile;

    std::string ResolvePath(const std::string& key) const;
    TRegistryFile Load() const;
    // The open key's snapshot, or the file read now when no key is open.
    const TRegistryFile& Snapshot(std::optional<TRegistryFile>& scratch) const;
    void Save(const TRegistryFile& file, const std::string& name) const;
    const TRegValue* Find(const TRegistryFile& file, const std::string& name) const;
    const TRegValue& Get(const TRegistryFile& file, const std::string& name, TRegDataType type) const;
    void Put(TRegValue value);
};
