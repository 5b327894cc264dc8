#include "platform/sys/AtomicFile.h"

#include "platform/sys/SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A name beside the target that is not taken yet, for the moment between link and rename.
std::string TemporaryName(const std::string& path)
{
    static std::mt19937_64 random { std::random_device {}() };
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return path + suffix;
}

// The new file: an unnamed one in the folder (O_TMPFILE), or a named one where the file system
// has no unnamed files. `named` receives the name of a named one.
int OpenTemporary(const std::string& path, std::string& named)
{
    named.clear();
    // An unnamed file is given its name through /proc (NameTemporary).
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
    std::string pattern = path + ".XXXXXX";
    const int named_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named_fd >= 0)
        named = pattern;
    return named_fd;
}

// The old file's permissions and owner, or the usual 0666 less umask for a new one. Changing
// the owner needs the privilege to; without it the file stays the writer's.
void TakeOverAttributes(int fd, const std::string& path)
{
    struct stat old { };
    if (::stat(path.c_str(), &old) == 0) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

bool SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Gives the unnamed file a temporary name beside the target.
bool NameTemporary(int fd, const std::string& path, std::string& named)
{
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = TemporaryName(path);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            named = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

std::string FollowSymbolicLinks(const std::string& path)
{
    std::filesystem::path current(path);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)) || error)
            return current.string();
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            return current.string();
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

bool ReplaceFileText(const std::string& givenPath, const std::string& text, std::error_code& cause)
{
    cause.clear();
    const std::string path = FollowSymbolicLinks(givenPath);
    std::error_code error;
    std::filesystem::create_directories(FolderOf(path), error);
    std::string named;
    const int fd = OpenTemporary(path, named);
    if (fd < 0) {
        cause = LastError();
        return false;
    }
    TakeOverAttributes(fd, path);
    bool done = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (done && named.empty())
        done = NameTemporary(fd, path, named);
    if (!done)
        cause = LastError();
    if (::close(fd) != 0 && done) {
        cause = LastError();
        done = false;
    }
    if (done && ::rename(named.c_str(), path.c_str()) != 0) {
        cause = LastError();
        done = false;
    }
    if (!done) {
        if (!named.empty())
            ::unlink(named.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

bool ReplaceFileText(const std::string& path, const std::string& text)
{
    std::error_code cause;
    return ReplaceFileText(path, text, cause);
}

bool ReadFileText(const std::string& path, std::string& text, std::error_code& cause)
{
    cause = ReadSettingsFile(path, text);
    return !cause;
}

bool ReadFileText(const std::string& path, std::string& text)
{
    std::error_code cause;
    return ReadFileText(path, text, cause);
}
