#pragma once
// CPU time of this process and of a server process it talks to, for the
// benchmarks that report the work of both ends of a connection.  The server
// is found by its environment: the benchmarks start it with a private
// folder as XDG_RUNTIME_DIR, which no other process has.
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace bench_support {

// This process's CPU time (all threads) in seconds.
inline double OwnCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The calling thread's CPU time in seconds.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Fields of /proc/<pid>/stat: the CPU time (user and system) in clock
// ticks and the start time; false when the process is gone.
inline bool ReadProcessStat(pid_t pid, unsigned long long& ticks, unsigned long long& started) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: fields count from after it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(stat.c_str() + close + 1,
                    " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %*d %*d %llu", &user,
                    &system, &started) != 3)
        return false;
    ticks = user + system;
    return true;
}

// The id of the newest other process whose environment holds `entry`
// ("NAME=value"), or -1.  (A server of an earlier run may still be going
// away.)
inline pid_t FindProcessByEnvironment(const std::string& entry) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    pid_t found = -1;
    unsigned long long newest = 0;
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Entries end with a NUL each.
        if (environment.find(entry + '\0') != 0 && environment.find('\0' + entry + '\0') == std::string::npos)
            continue;
        unsigned long long ticks = 0, started = 0;
        if (ReadProcessStat(static_cast<pid_t>(pid), ticks, started) && (found < 0 || started >= newest)) {
            found = static_cast<pid_t>(pid);
            newest = started;
        }
    }
    closedir(proc);
    return found;
}

// The CPU time (user and system) of process `pid` in seconds, or -1.
inline double ProcessCpuSeconds(pid_t pid) {
    unsigned long long ticks = 0, started = 0;
    if (pid <= 0 || !ReadProcessStat(pid, ticks, started)) return -1;
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench_support
