// Journal records written through the change journal (time stamp, one
// append per record, the look at the watch that tells whether the file may
// have lost its name) against write(2) of the same bytes to an append-only
// file: with a time stamp made once before timing (StampMadeOnce), and with
// each record's time stamp made as it is written (StampEachRecord, the
// like-with-like peer; it has no look at a watch).  Before timing, one
// record of each must hold the same bytes, the stamp's digits aside.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "Tools/Ordavest/journal/ChangeJournal.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "bench/support/WorkMismatch.h"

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

// The time stamp's length and shape ("2005-02-03 09:05:07.045 "): digits
// where the mask has 'd'.
constexpr char kStampMask[] = "dddd-dd-dd dd:dd:dd.ddd ";
constexpr std::size_t kStampLength = sizeof kStampMask - 1;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The raw peer's record: the time stamp of now, made as a log writer would
// (the clock read, the local time taken once per second, the stamp
// formatted) and the entry after it.
class StampedRecord {
public:
    explicit StampedRecord(std::string entry) : entry_(std::move(entry)) {}
    const std::string& Make() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec != second_) {
            second_ = now.tv_sec;
            tm parts{};
            localtime_r(&now.tv_sec, &parts);
            strftime(prefix_, sizeof prefix_, "%Y-%m-%d %H:%M:%S", &parts);
        }
        record_.resize(0);
        char stamp[32];
        const int length = std::snprintf(stamp, sizeof stamp, "%s.%03ld ", prefix_, now.tv_nsec / 1000000);
        record_.append(stamp, static_cast<std::size_t>(length));
        record_ += entry_;
        return record_;
    }

private:
    std::string entry_;
    std::string record_;
    time_t second_ = -1;
    char prefix_[24] = {};
};

int OpenAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const std::string& record) {
    return write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
}

// Once before timing: one record through the journal and one through each
// raw write, each into a file of its own; true when every file holds the
// same bytes, the time stamp's digits aside.
bool SameRecords(benchmark::State& state) {
    TemporaryFolder folder;
    const std::string entry = SampleEntry();
    {
        ChangeJournal journal((folder.path() + "/Gallery.mdb").c_str());
        journal.Write(entry.c_str());
    }
    StampedRecord stamped(entry);
    const std::string fixed = "2005-02-03 09:05:07.045 " + entry;
    for (const auto& [name, record] : {std::pair<const char*, const std::string*>{"once", &fixed},
                                       {"each", &stamped.Make()}}) {
        const int fd = OpenAppend(folder.path() + "/" + name + ".journal");
        const bool written = fd >= 0 && WriteAll(fd, *record);
        if (fd >= 0) close(fd);
        if (!written) {
            state.SkipWithError("write failed");
            return false;
        }
    }
    const std::string ours = FileBytes(folder.path() + "/Gallery.mdb.journal");
    for (const char* name : {"once", "each"}) {
        const std::string peer = FileBytes(folder.path() + "/" + name + ".journal");
        std::size_t at = 0;
        while (at < ours.size() && at < peer.size() &&
               (ours[at] == peer[at] || (at < kStampLength && kStampMask[at] == 'd' &&
                                         std::isdigit(static_cast<unsigned char>(ours[at])) &&
                                         std::isdigit(static_cast<unsigned char>(peer[at])))))
            ++at;
        if (at != ours.size() || at != peer.size()) {
            benchsupport::StopOnMismatch(state, std::string("the journal's record and the raw record (stamp made ") +
                                                    name + ") differ at byte " + std::to_string(at) + " of " +
                                                    std::to_string(ours.size()) + " / " + std::to_string(peer.size()));
            return false;
        }
    }
    return true;
}

void BM_ChangeJournalWrite(benchmark::State& state) {
    if (!SameRecords(state)) return;
    TemporaryFolder folder;
    const std::string entry = SampleEntry();
    ChangeJournal journal((folder.path() + "/Gallery.mdb").c_str());
    for (auto _ : state) journal.Write(entry.c_str());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(entry.size() + kStampLength));
}

// The record with a time stamp made once, before timing: write(2) alone.
void BM_RawAppendWrite_StampMadeOnce(benchmark::State& state) {
    if (!SameRecords(state)) return;
    TemporaryFolder folder;
    const std::string record = "2005-02-03 09:05:07.045 " + SampleEntry();
    const int fd = OpenAppend(folder.path() + "/raw.journal");
    for (auto _ : state) {
        if (!WriteAll(fd, record)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(record.size()));
}

// The like-with-like peer: each record's time stamp made as it is written.
void BM_RawAppendWrite_StampEachRecord(benchmark::State& state) {
    if (!SameRecords(state)) return;
    TemporaryFolder folder;
    StampedRecord stamped(SampleEntry());
    const int fd = OpenAppend(folder.path() + "/raw.journal");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string& record = stamped.Make();
        if (!WriteAll(fd, record)) {
            state.SkipWithError("write failed");
            break;
        }
        bytes = record.size();
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

BENCHMARK(BM_ChangeJournalWrite);
BENCHMARK(BM_RawAppendWrite_StampMadeOnce);
BENCHMARK(BM_RawAppendWrite_StampEachRecord);

}  // namespace
