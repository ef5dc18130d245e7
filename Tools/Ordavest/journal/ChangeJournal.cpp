#include "Tools/Ordavest/journal/ChangeJournal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Sources/TraceLog.h"

ChangeJournal::ChangeJournal(const char* databasePath, Clock clock)
    : m_path(WyString(databasePath != nullptr ? databasePath : "") + ".journal"), m_clock(std::move(clock)) {}

ChangeJournal::~ChangeJournal() = default;

bool ChangeJournal::OpenFile() {
    const int error = m_file.Open(platform::NativePath(static_cast<const char*>(m_path)));
    if (error != 0) {
        WY_TRACE(0, "######### Opening Journalfile %s for writing failed: %s ###########",
                 static_cast<const char*>(m_path), std::strerror(error));
        return false;
    }
    return true;
}

bool ChangeJournal::Ready() {
    // A journal removed while open would swallow every later entry.
    if (m_file.IsOpen() && m_file.Removed()) {
        WY_TRACE(1, "Journalfile %s was removed, making it anew", static_cast<const char*>(m_path));
        m_file.Close();
    }
    return m_file.IsOpen() || OpenFile();
}

namespace {

// Writes `value` as `digits` decimal digits (the low ones, zero-padded).
char* PutDigits(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + digits;
}

}  // namespace

std::string ChangeJournal::Stamp() const {
    SYSTEMTIME now{};
    m_clock(&now);
    // "yyyy-mm-dd hh:mm:ss.mmm ", formatted by hand: one is made for every
    // record written, and a format call cost more than the write.
    char stamp[kStampLength];
    char* at = PutDigits(stamp, now.wYear, 4);
    *at++ = '-';
    at = PutDigits(at, now.wMonth, 2);
    *at++ = '-';
    at = PutDigits(at, now.wDay, 2);
    *at++ = ' ';
    at = PutDigits(at, now.wHour, 2);
    *at++ = ':';
    at = PutDigits(at, now.wMinute, 2);
    *at++ = ':';
    at = PutDigits(at, now.wSecond, 2);
    *at++ = '.';
    at = PutDigits(at, now.wMilliseconds, 3);
    *at++ = ' ';
    return std::string(stamp, static_cast<std::size_t>(at - stamp));
}

void ChangeJournal::Write(const char* entry) {
    if (!Ready()) return;
    std::string record = Stamp();
    record += entry != nullptr ? entry : "";
    // A failed write costs this entry only; the database operation goes on.
    m_file.Append(record.data(), record.size());
}

void ChangeJournal::Write(std::span<const WyString> entries) {
    if (entries.empty() || !Ready()) return;
    const std::string stamp = Stamp();
    std::string records;
    for (const WyString& entry : entries) {
        records += stamp;
        records += static_cast<const char*>(entry);
    }
    // A failed write costs these entries only; the database operation goes on.
    m_file.Append(records.data(), records.size());
}
