// A tmpfs mounted on a fresh folder for one test: read-only, or so small that it fills up.
// Mounting needs the privilege to (tests run as root in CI); Mounted() says whether it worked,
// and Problem() why not. The folder is unmounted and removed afterwards.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

class TTmpfsMount {
public:
    // options: tmpfs mount options such as "size=64k".
    TTmpfsMount(const std::string& options, unsigned long flags = 0)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "leaftmpfs.XXXXXX").string();
        Path = mkdtemp(pattern.data());
        if (::mount("tmpfs", Path.c_str(), "tmpfs", flags, options.c_str()) == 0)
            FMounted = true;
        else
            FProblem = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~TTmpfsMount()
    {
        if (FMounted)
            ::umount2(Path.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
    TTmpfsMount(const TTmpfsMount&) = delete;
    TTmpfsMount& operator=(const TTmpfsMount&) = delete;

    // Makes the mounted file system read-only from now on.
    bool MakeReadOnly() { return ::mount("tmpfs", Path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    bool Mounted() const { return FMounted; }
    const std::string& Problem() const { return FProblem; }
    std::string File(const std::string& name) const { return Path + "/" + name; }

    std::string Path;

private:
    bool FMounted = false;
    std::string FProblem;
};
