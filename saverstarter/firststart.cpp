/*
 * Finds the screensaver program installed near the starter and enters it in "system.ini" when no
 * entry is there. The path from InstalledSaverFor is meant for RecordSaverIfUnset, which returns
 * on an empty path before it touches the file. A failed path lookup yields that empty path, while
 * an unreadable file raises.
 */
#include "saverstarter/firststart.h"

#include "platform/sys/IniFiles.h"

#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* SystemIni = "system.ini";
constexpr const char* BootSection = "boot";
constexpr const char* SaverKey = "SCRNSAVE.EXE";

bool Executable(const std::filesystem::path& path)
{
    // The file test is needed because access with X_OK also accepts folders.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string InstalledSaverFor(const std::string& starterPath)
{
    std::error_code error;
    const std::filesystem::path starter = std::filesystem::weakly_canonical(starterPath, error);
    if (error)
        return {};
    const std::filesystem::path folder = starter.parent_path();
    for (const std::filesystem::path& candidate :
        { folder / "leafsaver", folder.parent_path() / "leafsaver" / "leafsaver" })
        if (Executable(candidate))
            return candidate.string();
    return {};
}

bool RecordSaverIfUnset(const std::string& saverPath)
{
    // The value is read back without quotes and started with " /s" appended, so a path with
    // blanks could not be started from there.
    if (saverPath.empty() || saverPath.find_first_of(" \t") != std::string::npos)
        return false;
    TMemIniFile ini(SystemIni);
    // An unread file would look as if the key were missing and then be written over, so this check
    // comes before ValueExists.
    if (ini.ReadError())
        throw ESystemIniUnreadable(std::string(SystemIni) + " cannot be read: " + ini.ReadError().message());
    if (ini.ValueExists(BootSection, SaverKey))
        return false;
    ini.WriteString(BootSection, SaverKey, saverPath);
    ini.UpdateFile();
    return true;
}
