// Journal records written through the change journal (time stamp, one
// append per record, the look at the watch that tells whether the file may
// have lost its name) against write(2) of the same bytes to an append-only
// file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "Tools/Ordavest/journal/ChangeJournal.h"
#include "Tools/Ordavest/journal/JournalText.h"

namespace {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "journal-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return folder_; }

private:
    std::string folder_;
};

// A written-fields entry as a record write makes it (about 110 bytes).
std::string SampleEntry() {
    JournalFieldList fields;
    fields.AddLong("Album", 12);
    fields.AddString("Caption", "Harbour at dusk\twith boats");
    fields.AddGuid("Key", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    const WyString entry = fields.WriteEntry("Img", 4711);
    return std::string(entry, static_cast<std::size_t>(entry.GetLength()));
}

void BM_ChangeJournalWrite(benchmark::State& state) {
    TemporaryFolder folder;
    const std::string entry = SampleEntry();
    ChangeJournal journal((folder.path() + "/Gallery.mdb").c_str());
    for (auto _ : state) journal.Write(entry.c_str());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(entry.size() + 24));
}

void BM_RawAppendWrite(benchmark::State& state) {
    TemporaryFolder folder;
    const std::string record = "2005-02-03 09:05:07.045 " + SampleEntry();
    const int fd = open((folder.path() + "/raw.journal").c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    for (auto _ : state) {
        if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(record.size()));
}

BENCHMARK(BM_ChangeJournalWrite);
BENCHMARK(BM_RawAppendWrite);

}  // namespace
