#pragma once
// The loaded project.  The runtime grows the class; the members here are
// those the foundation library and the pictures call.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class MemoryPool;
class Picture;
class StringPool;

class Project : public CObject {
public:
    // The project's own pool of 65,000-byte blocks, created with the project.
    MemoryPool* GetMemoryPool();
    // The project being loaded, saved or run; null outside archive work.
    static Project* GetCurrentProject();

    // Non-zero when the project's archive is the CAS form, whose names go
    // through the project's string pool.
    int IsCAS();
    StringPool* GetStringPool();
    // Looks the name up along the project's search paths (then its master
    // project's): 0 with the full path in `path`, -1 when not found.
    int SearchFile(const char* name, CString& path);

    // The project takes the picture over and deletes it with itself.
    void AddPicture(Picture* picture);
    // Takes the picture out of the project's pictures without deleting it;
    // null is ignored.
    void RemovePicture(Picture* picture);
};

// Reads a Project object, or a reference to the project being loaded.
CArchive& operator>>(CArchive& ar, Project*& project);
