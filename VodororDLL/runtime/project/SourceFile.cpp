#include "VodororDLL/runtime/project/SourceFile.h"

#include "VodororDLL/runtime/project/Project.h"

namespace {

constexpr short kCurrentVersion = 2;
constexpr short kOldestVersion = 1;
// Archives written at version 1 carry the word before every object.
constexpr short kPerObjectVersionLimit = 1;

}  // namespace

IMPLEMENT_SERIAL_VERSION(SourceFile);

IMPLEMENT_SERIAL(SourceFile, DObject, 1)

CObString SourceFile::GetPureFileName() const { return m_fileName; }

void SourceFile::Serialize(CArchive& ar) {
    if (ar.IsStoring()) return;
    SerialInit::LoadVersion(ar, sm_versionSourceFile, kPerObjectVersionLimit, kOldestVersion, kCurrentVersion);
    CString name;
    ar >> name;
    m_fileName = name;
    Project* project = nullptr;
    ar >> project;
}
