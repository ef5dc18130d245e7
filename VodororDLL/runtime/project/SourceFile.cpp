/*
 * Loads the name of one source file from an old picture archive and keeps it for GetPureFileName,
 * after the version word has been checked.
 */
#include "VodororDLL/runtime/project/SourceFile.h"

#include "VodororDLL/runtime/project/Project.h"

namespace {

constexpr short kSourceFileVersion = 2;
constexpr short kSourceFileOldestVersion = 1;
// Archives written at version 1 carry the word before every object.
constexpr short kSourceFilePerObjectVersionLimit = 1;

}  // namespace

IMPLEMENT_SERIAL_VERSION(SourceFile);

IMPLEMENT_SERIAL(SourceFile, DObject, 1)

CObString SourceFile::GetPureFileName() const { return m_fileName; }

void SourceFile::Serialize(CArchive& ar) {
    if (ar.IsStoring()) return;
    SerialInit::LoadVersion(ar, sm_versionSourceFile, kSourceFilePerObjectVersionLimit, kSourceFileOldestVersion,
                            kSourceFileVersion);
    CString name;
    ar >> name;
    m_fileName = name;
    Project* project = nullptr;
    // Read although it is dropped: the archive must stand behind this reference before the next
    // object is read.
    ar >> project;
}
