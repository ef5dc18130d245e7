#pragma once
// A source file named in old picture archives.  The runtime grows the class
// (and owns the objects it reads); the members here are those the pictures
// call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class SourceFile : public DObject {
public:
    // The file's name without its directory.
    CObString GetPureFileName() const;
};

// Reads a SourceFile object or a reference to one (null allowed).
CArchive& operator>>(CArchive& ar, SourceFile*& file);
