/*
 * Reads total and available memory from the text of /proc/meminfo and reports success only when
 * both figures were found.
 */
#include "Platform/memory/MemoryStatus.h"

#include <cstdio>
#include <cstring>

namespace platform {

bool QueryMemoryStatus(MemoryStatus& status) {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) return false;
    unsigned long long total = 0, available = 0;
    bool haveTotal = false, haveAvailable = false;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr && !(haveTotal && haveAvailable)) {
        // Lines read "MemTotal:       16318412 kB".
        if (std::strncmp(line, "MemTotal:", 9) == 0) haveTotal = std::sscanf(line + 9, "%llu", &total) == 1;
        if (std::strncmp(line, "MemAvailable:", 13) == 0)
            haveAvailable = std::sscanf(line + 13, "%llu", &available) == 1;
    }
    std::fclose(file);
    if (!haveTotal || !haveAvailable) return false;
    // The kernel's kB are units of 1024 bytes: 16318412 kB become 16710053888. The status is
    // written only here, after both figures are known.
    status.totalBytes = total * 1024;
    status.availableBytes = available * 1024;
    return true;
}

}  // namespace platform
