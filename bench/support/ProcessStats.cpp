/*
 * Reads /proc afresh on each call, and what cannot be opened or parsed counts as 0 instead of
 * raising an error.
 */
#include "ProcessStats.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

double ProcessCpuNs(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double onCpu = 0;
            // The first number is nanoseconds on the CPU; a thread gone since the listing adds
            // nothing.
            if (in >> onCpu)
                total += onCpu;
        }
        closedir(dir);
    }
    return total;
}

double ProcessStatusKb(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream values(line.substr(field.size() + 1));
            double kb = 0;
            values >> kb;
            return kb;
        }
    return 0;
}
