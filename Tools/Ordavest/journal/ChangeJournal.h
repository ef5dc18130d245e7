#pragma once
// The change journal beside a database ("<database>.journal"): an
// append-only text file of time-stamped entries that a client can replay
// onto a backup.  Each record is the local time "yyyy-mm-dd hh:mm:ss.mmm", a
// blank and the entry (JournalText.h), written in one piece.
//
// The file is opened on the first entry, created private (0600) when
// missing, and kept open.  When it cannot be opened (no write permission, a
// symbolic link, a folder in its place) the failure is traced and the entry
// lost; the next entry tries again.  The file's permissions are never
// changed.  When the file is removed while open, the entries written after
// the removal was seen (a few microseconds after it, AppendFile.h) make it
// anew.
#include <functional>
#include <span>
#include <string>

#include "Platform/fs/AppendFile.h"
#include "Platform/time/LocalClock.h"
#include "Platform/time/Time.h"
#include "Sources/WyString.h"

class ChangeJournal {
public:
    // Tells the local time of the moment of writing.
    using Clock = std::function<void(SYSTEMTIME*)>;

    // `databasePath` is a system name; the journal is that name with
    // ".journal" appended.  Nothing is opened yet.  Without a clock the
    // journal reads the local wall clock (a LocalClock of its own).
    explicit ChangeJournal(const char* databasePath, Clock clock = nullptr);
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    // Writes one time-stamped record; `entry` ends with CR LF.
    void Write(const char* entry);
    // Writes the records of one committed change in a single append, so that
    // a process killed while journalling leaves all of them or none.
    void Write(std::span<const WyString> entries);

    bool IsOpen() const { return m_file.IsOpen(); }
    const WyString& Path() const { return m_path; }
    void Close() { m_file.Close(); }

private:
    bool OpenFile();
    // The file open (made anew when it was removed); false when it cannot be.
    bool Ready();
    // Puts the local time of now into m_record as a record's prefix, with
    // its blank.
    static constexpr int kStampLength = 24;
    void StartRecord();

    WyString m_path;
    Clock m_clock;
    platform::LocalClock m_localClock;
    platform::AppendFile m_file;
    // The record being written; its storage is kept for the next one.
    std::string m_record;
};
