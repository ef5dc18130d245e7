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

std::string ChangeJournal::Stamp() const {
    SYSTEMTIME now{};
    m_clock(&now);
    char stamp[40];
    const int length = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", now.wYear, now.wMonth,
                                     now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return std::string(stamp, static_cast<std::size_t>(length));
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
