#pragma once
// The wave collection: a data file of waves with a directory, optionally
// with a quick-loader file that holds the directory and the records (and the
// data of the waves that follow their records) for faster loading.
//
// Collection data file (little-endian):
//   0          32-bit signed count n
//   4          n directory entries of 64 bytes
//   ...        the waves: each a 204-byte stored record (WaveRecord.h)
//              followed by its data
// Directory entry:
//   0   52  name, zero-terminated, compared without regard to case
//   52   4  file position of the wave's record
//   56   4  play time in milliseconds
//   60   1  language letter, 0 for a wave of every language
//   61   3  not read
// A quick loader has the same header and directory; its positions point to
// records in the quick loader whose data start is a data-file position, and
// behind each record whose data follows it (and each shorter than a block)
// a copy of the data.
//
// The files are outside input: a count below 0, a directory past the end of
// its file, a name without its terminator within 52 bytes, a record or data
// past the end of its file are refused (the open or the load fails).
//
// The exported functions are declared in SoundLibrary.h; this header holds
// the collection's state and the lookup the library's other files use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/win32/WinTypes.h"

namespace platform {
class File;
}

namespace soundlib {

constexpr std::size_t kDirectoryEntrySize = 64;
constexpr std::size_t kDirectoryNameSize = 52;

struct WaveDirectoryEntry {
    char szName[kDirectoryNameSize];  // upper case once loaded
    DWORD dwPosition;                 // of the wave's record in the file that holds the directory
    DWORD dwPlayTime;                 // ms
    char cLanguage;                   // 0: every language
    BYTE reserved[3];
};

struct COLLECTION {
    std::vector<WaveDirectoryEntry> directory;  // the entry count is its size
    // The open files, null when none.  A streamed record shares the file it
    // streams from; closing the collection closes the files, so reads
    // through such a record fail from then on.
    std::shared_ptr<platform::File> dataFile;
    std::shared_ptr<platform::File> quickLoader;
};

// Guarded by m_hIOMutex.
extern COLLECTION m_waveColl;

// The directory index of a name (any letter case) in the current language:
// with a language chosen the first entry of that name whose letter is the
// language's or 0; without, the first of that name whose letter is 0.  -1
// when none (or for a null name).  Takes the mutex.
int GetWaveIndex(const char* name);

}  // namespace soundlib
