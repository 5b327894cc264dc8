#include "platform/sys/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TSettingsFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "settings file"; }
    std::string message(int condition) const override
    {
        switch (SettingsFileError(condition)) {
        case SettingsFileError::NotARegularFile:
            return "Not a regular file";
        case SettingsFileError::TooLarge:
            return "File larger than " + std::to_string(SettingsFileLimit >> 20) + " MiB";
        }
        return "Unknown error";
    }
};

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

// Closes the descriptor when the reading is over, whichever way it ends.
class TDescriptor {
public:
    explicit TDescriptor(int fd)
        : FFd(fd)
    {
    }
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

} // namespace

const std::error_category& SettingsFileCategory()
{
    static const TSettingsFileCategory category;
    return category;
}

std::error_code make_error_code(SettingsFileError error)
{
    return std::error_code(int(error), SettingsFileCategory());
}

std::error_code ReadSettingsFile(const std::string& path, std::string& text, size_t limit)
{
    text.clear();
    // O_NONBLOCK: opening a FIFO without a writer, or a device, returns at once instead of
    // waiting; on a regular file it changes nothing. O_NOCTTY: a terminal never becomes ours.
    const TDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? std::error_code() : LastError();
    struct stat info { };
    if (::fstat(file.Get(), &info) != 0)
        return LastError();
    if (S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(info.st_mode))
        return SettingsFileError::NotARegularFile;
    if (info.st_size < 0 || size_t(info.st_size) > limit)
        return SettingsFileError::TooLarge;
    // The size is only a hint: the file may grow while it is read. One byte more than the
    // limit tells that it has.
    text.resize(size_t(info.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > limit) {
                text.clear();
                return SettingsFileError::TooLarge;
            }
            text.resize(std::min(limit + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(file.Get(), text.data() + done, text.size() - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::error_code cause = LastError();
            text.clear();
            return cause;
        }
        done += size_t(n);
    }
    text.resize(done);
    if (done > limit) {
        text.clear();
        return SettingsFileError::TooLarge;
    }
    return {};
}

bool SkipByteOrderMark(std::string_view& text)
{
    if (text.substr(0, Utf8ByteOrderMark.size()) != Utf8ByteOrderMark)
        return false;
    text.remove_prefix(Utf8ByteOrderMark.size());
    return true;
}
