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

constexpr std::size_t kKeptRecordStorage = 64 * 1024;

// Writes `value` as `digits` decimal digits (the low ones, zero-padded).
char* PutDigits(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + digits;
}

}  // namespace

void ChangeJournal::StartRecord() {
    SYSTEMTIME now{};
    if (m_clock) {
        m_clock(&now);
    } else {
        m_localClock.Now(&now);
    }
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
    m_record.assign(stamp, static_cast<std::size_t>(at - stamp));
}

void ChangeJournal::Write(const char* entry) {
    if (!Ready()) return;
    StartRecord();
    m_record += entry != nullptr ? entry : "";
    // A failed write costs this entry only; the database operation goes on.
    m_file.Append(m_record.data(), m_record.size());
}

void ChangeJournal::Write(std::span<const WyString> entries) {
    if (entries.empty() || !Ready()) return;
    StartRecord();
    const std::size_t stampLength = m_record.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) m_record.append(m_record, 0, stampLength);
        m_record += static_cast<const char*>(entries[i]);
    }
    // A failed write costs these entries only; the database operation goes on.
    m_file.Append(m_record.data(), m_record.size());
    // A large batch (a chunk's lines) does not keep its storage.
    if (m_record.capacity() > kKeptRecordStorage) std::string().swap(m_record);
}
