/*
 * Builds two directory paths afresh on each call from environment variables, with fallbacks when
 * these are unset or empty, and caches nothing. The string functions do the work, and the buffer
 * forms only pass their result through CopyPath, so both forms follow the same rules.
 */
#include "platform/sys/SystemDirectories.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string WithoutTrailingSeparator(std::string path)
{
    // The size test keeps "/" whole and lets an empty path through.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

uint32_t CopyPath(const std::string& path, char* buffer, uint32_t size)
{
    // With "/etc" a size of 5 is enough and gives 4, while a size of 4 or a null buffer gives 5.
    if (buffer == nullptr || path.size() + 1 > size)
        return static_cast<uint32_t>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

} // namespace

std::string WindowsDirectory()
{
    std::string directory = Environment("LEAFSAVER_WINDIR");
    if (directory.empty()) {
        std::string config = Environment("XDG_CONFIG_HOME");
        if (config.empty() || config.front() != '/') // relative values are to be ignored
            config = HomeDirectory() + "/.config";
        config = WithoutTrailingSeparator(config);
        // A config of "/" gives "/leafsaver", not "//leafsaver".
        directory = (config == "/" ? "" : config) + "/leafsaver";
    }
    return WithoutTrailingSeparator(directory);
}

std::string SystemDirectoryPath()
{
    std::string directory = Environment("LEAFSAVER_SYSDIR");
    if (directory.empty()) {
        std::error_code error;
        // A program at /opt/app/bin/run gives /opt/app/lib/leafsaver; the fixed path serves when
        // the link can't be read.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || !program.has_parent_path())
            directory = "/usr/local/lib/leafsaver";
        else
            directory = (program.parent_path().parent_path() / "lib" / "leafsaver").string();
    }
    return WithoutTrailingSeparator(directory);
}

uint32_t GetWindowsDirectory(char* buffer, uint32_t size)
{
    return CopyPath(WindowsDirectory(), buffer, size);
}

uint32_t GetSystemDirectory(char* buffer, uint32_t size)
{
    return CopyPath(SystemDirectoryPath(), buffer, size);
}
