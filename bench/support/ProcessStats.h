// What a benchmark reads of another process from /proc: its CPU time and its memory.
#pragma once

#include <string>
#include <sys/types.h>

// CPU time of every thread of a process so far, in nanoseconds.
double ProcessCpuNs(pid_t pid);
// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
double ProcessStatusKb(pid_t pid, const std::string& field);
