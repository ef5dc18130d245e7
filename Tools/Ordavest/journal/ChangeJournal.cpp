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

void ChangeJournal::Write(const char* entry) {
    const WyString one(entry != nullptr ? entry : "");
    Write(std::span<const WyString>(&one, 1));
}

void ChangeJournal::Write(std::span<const WyString> entries) {
    if (entries.empty()) return;
    // A journal removed while open would swallow every later entry.
    if (m_file.IsOpen() && m_file.Removed()) {
        WY_TRACE(1, "Journalfile %s was removed, making it anew", static_cast<const char*>(m_path));
        m_file.Close();
    }
    if (!m_file.IsOpen() && !OpenFile()) return;

    SYSTEMTIME now{};
    m_clock(&now);
    char stamp[40];
    const int length = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", now.wYear, now.wMonth,
                                     now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    std::string records;
    for (const WyString& entry : entries) {
        records.append(stamp, static_cast<std::size_t>(length));
        records += static_cast<const char*>(entry);
    }
    // A failed write costs these entries only; the database operation goes on.
    m_file.Append(records.data(), records.size());
}
