#pragma once
// The storage interface over an ordinary folder tree: a sub-storage is a
// folder, a stream is a file.  It lets the picture box keep the layout of a
// compound file as plain folders and files that a user can see.
//
// A name such as "C:\Data\Album" stands for the folder "C:\Data\Album_wy\";
// "C:\Data\Album.box/Pictures" for "C:\Data\Album.box_wy\Pictures\" (the first
// '/' separates the file from the path inside it).  Element names are one
// path component (no separator, no "." or "..", no drive prefix, no control
// character) and a symbolic link is never opened through one.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/File.h"
#include "VeviVevade/color/storage/IWyStorage.h"

class WySimpStream : public IWyStorageStream {
public:
    // Opens the file with the flags of the open-mode word.  Null after 50
    // attempts 100 ms apart while another process holds the file, or when
    // the name is a symbolic link; any other failure is logged and thrown
    // (CFileException).
    static WySimpStream* Open(const char* path, unsigned mode);
    // The CFile flags of an open-mode word.
    static UINT FileFlags(unsigned mode);

    ~WySimpStream() override;

    DWORD stRead(void* buffer, DWORD count) override;
    // `count`, or 0 after a failed write, which is shown in a message box.
    DWORD stWrite(const void* buffer, DWORD count) override;
    DWORD stLength() override;
    DWORD stPosition() override;
    // Origins 0, 1, 2; any other origin (or a failed seek) answers -1 and
    // leaves the position alone.
    DWORD stSeek(LONG offset, int origin) override;
    // 1 when the range is locked; 0 when not (logged).
    int stLock(DWORD offset, DWORD length, DWORD flags) override;
    void stUnlock(DWORD offset, DWORD length) override;

    void SetSize(DWORD length);
    void Reserved(DWORD) {}

private:
    explicit WySimpStream(std::unique_ptr<CFile> file) : m_pFile(std::move(file)) {}

    std::unique_ptr<CFile> m_pFile;
};

// One entry of a running folder search.
struct WySimpFoundEntry {
    std::string name;
    bool isFolder;
};

class WySimpStorage : public IWyStorage {
public:
    // Maps the name to its folder (see above; unchanged with plainFolder)
    // and answers a new storage on it; never null.
    static WySimpStorage* CreateNewWyStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder);
    static bool Flush() { return false; }
    // The folder that CreateNewWyStorage maps a name to, before SetPath.
    static WyString MapName(const char* name, bool plainFolder);

    WySimpStorage(const char* path, unsigned mode, bool fileMode, bool plainFolder);
    ~WySimpStorage() override;

    IWyStorageStream* CreateStream(const char* name, unsigned mode) override;
    IWyStorageStream* OpenStream(const char* name, unsigned mode) override;
    bool DestroyStream(const char* name) override;
    IWyStorage* CreateStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    IWyStorage* OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    // Removes an empty folder (null name: this storage's own).
    bool DestroyStorage(const char* name) override;
    // Empty name: every entry.  Attributes are 0 when nothing is found.
    bool FindFirst(WyString& name, int& attributes) override;
    bool FindNext(WyString& name, int& attributes) override;
    bool Exists(const char* name, int* attributes) override;
    void Close() override;
    void Reserved() override {}
    const char* GetName() override { return m_strPath; }
    WyString GetPath() override { return m_strPath; }
    bool IsFileMode() override { return m_bFileMode; }
    bool IsPlainFolder() override { return m_bPlainFolder; }
    int GetType() override { return kTypeFolderTree; }

    bool HadError() const { return m_nError == 1; }
    // Takes the path ('/' turned into '\', ending with '\'); with plain-folder
    // and the create bit, makes every missing folder of it and answers
    // whether that worked; otherwise answers plain-folder.
    bool SetPath(const char* path, unsigned mode);

    // Makes every missing folder of a path whose last folder ends with '\'.
    static bool MakeDirsForFile(const char* path);

private:
    // A stream on the file, or null (failures logged).
    static IWyStorageStream* OpenFile(const char* path, unsigned mode);
    bool ReportEntry(WyString& name, int& attributes);
    void EndSearch();

    bool m_bFileMode;
    bool m_bPlainFolder;
    WyString m_strPath;
    int m_nError = 0;
    // The running folder search: its entries and the next one to report.
    std::unique_ptr<std::vector<WySimpFoundEntry>> m_search;
    std::size_t m_nextEntry = 0;
};

// The message box of a failed file operation: "Error processing file '<name>'"
// and the cause's text on a new line; nothing for cause 0.
void ReportFileException(const CFileException& exception);
// That text (empty for cause 0).
WyString FileExceptionText(const CFileException& exception);
