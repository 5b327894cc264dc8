// The processes of a program as the system lists them, for tests that must show that nothing
// is left running: every process whose name is the program's (zombies included), read from
// /proc, with its parent and the file it runs (empty for a zombie), so that a test can tell its
// own from those of other tests running at the same time.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct TProcessEntry {
    pid_t Pid = 0;
    char State = '?'; // R, S, Z ...
    pid_t Parent = 0;
    std::string Exe;
};

// name: the file name of the program (the kernel keeps at most its first 15 characters).
inline std::vector<TProcessEntry> ProcessesNamed(const std::string& name)
{
    const std::string wanted = name.substr(0, 15);
    std::vector<TProcessEntry> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(in, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size())
            continue;
        if (line.substr(open + 1, close - open - 1) != wanted)
            continue;
        TProcessEntry process { pid, line[close + 2], 0, {} };
        process.Parent = pid_t(std::atoi(line.c_str() + close + 4));
        char exe[4096];
        const ssize_t n = readlink(("/proc/" + std::string(entry->d_name) + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0)
            process.Exe.assign(exe, size_t(n));
        found.push_back(process);
    }
    closedir(proc);
    return found;
}
