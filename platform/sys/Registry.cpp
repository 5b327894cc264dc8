/*
 * Keeps a current key and a parsed copy of the registry file, and answers value queries from that
 * copy while a key is open. Reads go through Snapshot, Find and, for typed reads, Get, which turns
 * a missing value or wrong type into an exception. Changes skip the copy: they load the file
 * again, edit that fresh version, save it, and only then make it the new copy. A failed save
 * therefore throws with the old copy still in place.
 */
#include "platform/sys/Registry.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/SystemDirectories.h"

std::string RegistryFileName()
{
    return WindowsDirectory() + "/registry.reg";
}

TRegistry::TRegistry()
    : FFileName(RegistryFileName())
{
}

TRegistry::TRegistry(std::string fileName)
    : FFileName(std::move(fileName))
{
}

TRegistryFile TRegistry::Load() const
{
    std::string text;
    std::error_code cause;
    if (!ReadFileText(FFileName, text, cause))
        throw ERegistryException("Cannot read the registry file " + FFileName + ": " + cause.message());
    return TRegistryFile::Parse(text);
}

// The caller owns scratch because the returned reference may point into it. Any pointer or
// reference taken from the result is good only while scratch lives and, with a key open, until
// FFile is replaced or reset.
const TRegistryFile& TRegistry::Snapshot(std::optional<TRegistryFile>& scratch) const
{
    if (FOpen && FFile)
        return *FFile;
    scratch = Load();
    return *scratch;
}

void TRegistry::Save(const TRegistryFile& file, const std::string& name) const
{
    // Text writes only what Parse understood, so saving a file with a bad line would silently drop
    // that line. Refusing here leaves the damaged file as it is for someone to repair.
    if (file.FirstBadLine() != 0)
        throw ERegistryException("Failed to set data for '" + name + "': the registry file " + FFileName
            + " is damaged at line " + std::to_string(file.FirstBadLine()));
    std::error_code cause;
    if (!ReplaceFileText(FFileName, file.Text(), cause))
        throw ERegistryException("Failed to set data for '" + name + "': " + cause.message());
}

// A path that begins with '\' starts at the root; any other is below the open key.
std::string TRegistry::ResolvePath(const std::string& key) const
{
    // With "Software\App" open, "Fonts" gives "Software\App\Fonts" and "\Other" gives "Other". An
    // empty key gives the open key itself, and NormalizePath drops the extra separators this join
    // can leave.
    if (FOpen && (key.empty() || key.front() != '\\'))
        return TRegistryFile::NormalizePath(FCurrentPath + "\\" + key);
    return TRegistryFile::NormalizePath(key);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    if (RootKey != HKEY_CURRENT_USER)
        return false;
    // The path is resolved against the key open until now, so this must come before FCurrentPath
    // changes. The members are set only after the last step that can fail; a false result or an
    // exception leaves the earlier key open.
    const std::string path = ResolvePath(key);
    TRegistryFile file = Load();
    if (!path.empty() && !file.FindKey(path)) {
        if (!canCreate)
            return false;
        file.AddKey(path);
        Save(file, path);
    }
    FFile = std::move(file);
    FCurrentPath = path;
    FOpen = true;
    FWritable = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    if (!OpenKey(key, false))
        return false;
    // OpenKey grants write access, so it is taken away again after success. On failure the
    // previous key keeps the access it had.
    FWritable = false;
    return true;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FWritable = false;
    FCurrentPath.clear();
    FFile.reset();
}

bool TRegistry::KeyExists(const std::string& key) const
{
    if (RootKey != HKEY_CURRENT_USER)
        return false;
    const std::string path = ResolvePath(key);
    std::optional<TRegistryFile> scratch;
    // The empty path is the root, which exists without an entry in the file.
    return path.empty() || Snapshot(scratch).FindKey(path) != nullptr;
}

bool TRegistry::DeleteKey(const std::string& key)
{
    TRegistryFile file = Load();
    const std::string path = ResolvePath(key);
    // The root itself cannot be deleted. Keys below the named one go with it.
    if (RootKey != HKEY_CURRENT_USER || path.empty() || !file.DeleteKey(path))
        return false;
    Save(file, path);
    // If the open key was among those deleted, it stays current but has no entry in the new
    // snapshot, so lookups of its values find nothing.
    if (FOpen)
        FFile = std::move(file);
    return true;
}

const TRegValue* TRegistry::Find(const TRegistryFile& file, const std::string& name) const
{
    if (!FOpen)
        return nullptr;
    const TRegKey* key = file.FindKey(FCurrentPath);
    return key ? TRegistryFile::FindValue(*key, name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    return Find(Snapshot(scratch), name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    const TRegValue* value = Find(Snapshot(scratch), name);
    return value ? value->Type : TRegDataType::rdUnknown;
}

int TRegistry::GetDataSize(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    const TRegValue* value = Find(Snapshot(scratch), name);
    if (!value)
        return -1;
    switch (value->Type) {
    case TRegDataType::rdInteger:
        return 4;
    case TRegDataType::rdBinary:
        return static_cast<int>(value->Bytes.size());
    default:
        // Both kinds of string land here; "abc" counts as 4 with its terminating zero.
        return static_cast<int>(value->Text.size() + 1);
    }
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    std::vector<std::string> names;
    std::optional<TRegistryFile> scratch;
    if (const TRegKey* key = FOpen ? Snapshot(scratch).FindKey(FCurrentPath) : nullptr)
        for (const auto& value : key->Values)
            names.push_back(value.Name);
    return names;
}

const TRegValue& TRegistry::Get(const TRegistryFile& file, const std::string& name, TRegDataType type) const
{
    const TRegValue* value = Find(file, name);
    if (!value)
        throw ERegistryException("Failed to get data for '" + name + "'");
    // An expandable string may be read as a plain one, and its text is returned as stored. No
    // other mismatch is accepted, so an integer is not converted to text.
    const bool matches
        = value->Type == type || (type == TRegDataType::rdString && value->Type == TRegDataType::rdExpandString);
    if (!matches)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return *value;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    return Get(Snapshot(scratch), name, TRegDataType::rdString).Text;
}

int TRegistry::ReadInteger(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    // WriteInteger stores the bits as unsigned, and this cast brings the sign back: -1 is kept as
    // ffffffff and read as -1.
    return static_cast<int>(Get(Snapshot(scratch), name, TRegDataType::rdInteger).Integer);
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) const
{
    std::optional<TRegistryFile> scratch;
    return Get(Snapshot(scratch), name, TRegDataType::rdBinary).Bytes;
}

void TRegistry::Put(TRegValue value)
{
    if (!FOpen || !FWritable)
        throw ERegistryException("Failed to set data for '" + value.Name + "'");
    // Starting from the file as it is now, not from FFile, keeps what other processes wrote since
    // the key was opened. AddKey returns the existing key or puts it back if it has been removed
    // meanwhile. Values cannot be stored at the root, where the path is empty.
    TRegistryFile file = Load();
    TRegKey* key = FCurrentPath.empty() ? nullptr : &file.AddKey(FCurrentPath);
    if (!key)
        throw ERegistryException("Failed to set data for '" + value.Name + "'");
    // Copied because value is moved from below, while Save still needs the name for its messages.
    const std::string name = value.Name;
    if (TRegValue* existing = TRegistryFile::FindValue(*key, name))
        *existing = std::move(value);
    else
        key->Values.push_back(std::move(value));
    Save(file, name);
    FFile = std::move(file);
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdString;
    v.Text = value;
    Put(std::move(v));
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdInteger;
    v.Integer = static_cast<uint32_t>(value);
    Put(std::move(v));
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdBinary;
    v.Bytes = value;
    Put(std::move(v));
}

bool TRegistry::DeleteValue(const std::string& name)
{
    if (!FOpen || !FWritable)
        return false;
    TRegistryFile file = Load();
    TRegKey* key = file.FindKey(FCurrentPath);
    const TRegValue* value = key ? TRegistryFile::FindValue(*key, name) : nullptr;
    if (!value)
        return false;
    // FindValue returns a pointer into this same vector, so subtracting data() gives the index to
    // erase.
    key->Values.erase(key->Values.begin() + (value - key->Values.data()));
    Save(file, name);
    FFile = std::move(file);
    return true;
}
