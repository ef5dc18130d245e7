#pragma once
// A source file named in old picture archives: the file's name and a
// reference to the project that read it.
//
// Archive form (loading only; storing writes nothing): the class's version
// word (current 2; an archive written at version 1 carries it before every
// SourceFile, accepted 1..2, any other CNotSupportedException), the file
// name as a CString, then a Project object, normally a reference to the
// project being read, which is not kept.  `ar >> file` (from the class
// macros) reads a SourceFile or a reference to one: old archives may refer to
// one source file from several pictures.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class SourceFile : public DObject {
    DECLARE_SERIAL(SourceFile)
public:
    SourceFile() = default;
    ~SourceFile() override = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // A copy of the file name.
    CObString GetPureFileName() const;

    void Serialize(CArchive& ar) override;

    static short sm_versionSourceFile;

private:
    CObString m_fileName;
};
