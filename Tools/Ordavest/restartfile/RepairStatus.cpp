#include "Tools/Ordavest/restartfile/RepairStatus.h"

#include <climits>
#include <cstdio>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/NativeFile.h"

namespace {

// A file of four numbers is a few dozen bytes; a longer one is read only so
// far.
constexpr std::size_t kMaxRead = 4096;

std::string StatusFile(const char* path) { return platform::NativePath(std::string(path) + ".status"); }

// One number as "%d" reads it: white space, an optional sign, digits.
// False at the first text that is no number.  Values beyond int are held at
// its bounds.
bool ReadNumber(const std::string& text, std::size_t& at, int& value) {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    std::size_t pos = at;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    long long number = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (number <= static_cast<long long>(INT_MAX) + 1) number = number * 10 + (text[pos] - '0');
    }
    if (negative) number = -number;
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    at = pos;
    return true;
}

}  // namespace

int ReadRepairStatus(const char* path, int* restartTable, int* restartRecord, int* reserved, int* quantaCount) {
    int values[4] = {0, 0, 0, -1};
    platform::File file;
    if (path != nullptr && file.Open(StatusFile(path), {}) == 0) {
        std::string text(kMaxRead, '\0');
        std::size_t done = 0;
        if (file.Read(text.data(), text.size(), done) != 0) done = 0;
        text.resize(done);
        std::size_t at = 0;
        for (int& value : values) {
            if (!ReadNumber(text, at, value)) break;
        }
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
