#include "Tools/Ordavest/restartfile/RepairStatus.h"

#include <climits>
#include <cstdio>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"

namespace {

// A file of four numbers is a few dozen bytes; a longer one is read only so
// far.
constexpr std::size_t kMaxRead = 4096;
// The run's text behind the values is kept to this many bytes.
constexpr std::size_t kMaxResultText = 65536;

std::string StatusFile(const char* path) { return platform::NativePath(std::string(path) + ".status"); }

// One number as "%d" reads it: white space, an optional sign, digits.
// False at the first text that is no number.  Values beyond [low, high] are
// held at its bounds.
bool ReadNumber(const std::string& text, std::size_t& at, long long& value, long long low, long long high) {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    std::size_t pos = at;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    // Held below LLONG_MAX / 10 while reading: past the bounds it stops
    // growing.
    constexpr long long kCeiling = LLONG_MAX / 10 - 10;
    long long number = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (number < kCeiling) number = number * 10 + (text[pos] - '0');
    }
    if (negative) number = -number;
    value = number > high ? high : number < low ? low : number;
    at = pos;
    return true;
}

bool ReadNumber(const std::string& text, std::size_t& at, int& value) {
    long long number = 0;
    if (!ReadNumber(text, at, number, INT_MIN, INT_MAX)) return false;
    value = static_cast<int>(number);
    return true;
}

// The file's text, at most kMaxRead bytes; empty when there is none.
std::string ReadStatusText(const char* path) {
    platform::File file;
    if (path == nullptr || file.Open(StatusFile(path), {}) != 0) return {};
    std::string text(kMaxRead, '\0');
    std::size_t done = 0;
    if (file.Read(text.data(), text.size(), done) != 0) done = 0;
    text.resize(done);
    return text;
}

}  // namespace

int ReadRepairStatus(const char* path, int* restartTable, int* restartRecord, int* reserved, int* quantaCount) {
    int values[4] = {0, 0, 0, -1};
    const std::string text = ReadStatusText(path);
    std::size_t at = 0;
    for (int& value : values) {
        if (!ReadNumber(text, at, value)) break;
    }
    int* outs[4] = {restartTable, restartRecord, reserved, quantaCount};
    for (int i = 0; i < 4; ++i) {
        if (outs[i] != nullptr) *outs[i] = values[i];
    }
    return values[0];
}

void WriteRepairStatus(const char* path, int restartTable, int restartRecord, int reserved, int quantaCount) {
    if (path == nullptr) return;
    if (quantaCount == -2) ReadRepairStatus(path, nullptr, nullptr, nullptr, &quantaCount);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%d %d %d %d ", restartTable, restartRecord, reserved, quantaCount);
    platform::ReplaceFileContents(StatusFile(path), std::string_view(text, static_cast<std::size_t>(length)), 0600);
}

void WriteRepairPoint(const char* path, int restartTable, int restartRecord, int quantaCount) {
    if (path == nullptr) return;
    platform::File file;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::ReadWrite;
    options.noFollow = true;
    platform::FileStatus status;
    char text[kMaxRead];
    const int length =
        file.Open(StatusFile(path), options) == 0 && file.Status(status) == 0 && status.length <= kMaxRead
            ? std::snprintf(text, sizeof text, "%d %d %d %d ", restartTable, restartRecord, 0, quantaCount)
            : -1;
    if (length <= 0) {
        WriteRepairStatus(path, restartTable, restartRecord, 0, quantaCount);
        return;
    }
    // Blanks over the rest of a longer old text: readers take the first
    // four numbers, and no old digit may join them.
    std::size_t size = static_cast<std::size_t>(length);
    while (size < status.length && size < sizeof text) text[size++] = ' ';
    std::size_t done = 0;
    if (file.Write(text, size, done) != 0 || done != size) {
        file.Close();
        WriteRepairStatus(path, restartTable, restartRecord, 0, quantaCount);
    }
}

int MarkRepairPending(const char* path) {
    const int pending = ReadRepairStatus(path, nullptr, nullptr, nullptr, nullptr);
    if (pending != 0) return pending;
    WriteRepairStatus(path, 1, 0, 0, -2);
    return 0;
}

void SetRepairQuantaCount(const char* path, int quantaCount) {
    int table = 0, record = 0, reserved = 0;
    ReadRepairStatus(path, &table, &record, &reserved, nullptr);
    WriteRepairStatus(path, table, record, reserved, quantaCount);
}

void IncrementRepairQuantaCount(const char* path) {
    int table = 0, record = 0, reserved = 0, count = -1;
    ReadRepairStatus(path, &table, &record, &reserved, &count);
    WriteRepairStatus(path, table, record, reserved, count < INT_MAX ? count + 1 : count);
}

int GetRepairQuantaCount(const char* path) {
    int count = -1;
    ReadRepairStatus(path, nullptr, nullptr, nullptr, &count);
    return count;
}

namespace {

// The stored four values, then `middle`, then the run's text on a line of
// its own (cut to kMaxResultText).
void WriteWithResult(const char* path, const std::string& middle, const char* result) {
    int table = 0, record = 0, reserved = 0, count = -1;
    ReadRepairStatus(path, &table, &record, &reserved, &count);
    char values[64];
    const int length = std::snprintf(values, sizeof values, "%d %d %d %d ", table, record, reserved, count);
    std::string text(values, static_cast<std::size_t>(length));
    text += middle;
    text += '\n';
    const std::string_view body = result != nullptr ? result : "";
    text += body.substr(0, kMaxResultText);
    platform::ReplaceFileContents(StatusFile(path), text, 0600);
}

}  // namespace

void WriteRepairTotals(const char* path, long long recovered, long long lost, bool lostIsLowerBound,
                       const char* result) {
    if (path == nullptr) return;
    char totals[96];
    const int length = std::snprintf(totals, sizeof totals, "%lld %lld %d ", recovered, lost, lostIsLowerBound ? 1 : 0);
    WriteWithResult(path, std::string(totals, static_cast<std::size_t>(length)), result);
}

void WriteRepairResultText(const char* path, const char* result) {
    if (path == nullptr) return;
    WriteWithResult(path, "", result);
}

bool ReadRepairTotals(const char* path, long long* recovered, long long* lost, bool* lostIsLowerBound) {
    long long values[2] = {-1, -1};
    const std::string text = ReadStatusText(path);
    // The totals stand on the first line, before the run's text.
    const std::string line = text.substr(0, text.find('\n'));
    std::size_t at = 0;
    int passed = 0;
    bool read = true;
    for (int i = 0; i < 4 && read; ++i) read = ReadNumber(line, at, passed);
    for (long long& value : values) read = read && ReadNumber(line, at, value, 0, LLONG_MAX);
    if (!read) values[0] = values[1] = -1;
    long long bound = 0;
    const bool lowerBound = read && ReadNumber(line, at, bound, 0, 1) && bound == 1;
    if (recovered != nullptr) *recovered = values[0];
    if (lost != nullptr) *lost = values[1];
    if (lostIsLowerBound != nullptr) *lostIsLowerBound = lowerBound;
    return read;
}

std::string ReadRepairResultText(const char* path) {
    platform::File file;
    if (path == nullptr || file.Open(StatusFile(path), {}) != 0) return {};
    std::string text(kMaxRead + kMaxResultText, '\0');
    std::size_t done = 0;
    if (file.Read(text.data(), text.size(), done) != 0) done = 0;
    text.resize(done);
    const std::size_t line = text.find('\n');
    if (line == std::string::npos) return {};
    text.erase(0, line + 1);
    // A restart point written in place over a longer file leaves blanks.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}
