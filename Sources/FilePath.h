#pragma once
// The ordered list of directories along which a project finds its files.
//
// The list is archived as a class version word (current 3; an archive written
// at version 2 carries it before every FilePath, accepted 2..3) and a
// null-terminated run of CObString objects.  The directories themselves are
// never stored: a stored list is always empty.  Version 1 archives are
// refused with a message box.  Loading takes each directory over, so it
// accepts only new objects: a reference to an object already in the archive,
// or a directory equal (in any letter case) to one already listed, throws
// CArchiveException badIndex.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class FilePath : public DObject {
    DECLARE_SERIAL(FilePath)
public:
    FilePath() = default;
    // Kills every directory of the list.
    ~FilePath() override;
    FilePath(const FilePath&) = delete;
    FilePath& operator=(const FilePath&) = delete;

    // Appends a directory, which the list takes over; a '\' is added when it
    // does not end in one.  A null pointer is ignored.
    void AddDir(CObString* directory);
    // The first directory, or the empty text.
    CString GetFirstFilePath() const;
    // 0 with the found name in `result` when the name exists as given
    // (relative to the current directory) or in one of the directories, in
    // list order; -1, with `result` unchanged, when it exists nowhere.
    int SearchFile(const char* name, CString& result) const;
    // The list of CObString directories itself.
    CObList* GetPathList() { return &m_list; }

    void Serialize(CArchive& ar) override;

    static short sm_versionFilePath;

private:
    CObList m_list{10};
};
