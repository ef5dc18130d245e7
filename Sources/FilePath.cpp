/*
 * Keeps an ordered list of directory texts, looks a file name up along it and reads the list from
 * an archive. AddDir and Serialize append to m_list, SearchFile walks it from the head, and the
 * destructor kills what is left in it. SearchFile simply joins directory and name, so it relies on
 * the trailing backslash that AddDir adds.
 */
#include "Sources/FilePath.h"

#include "Platform/fs/Io.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/SystemHelpers.h"
#include "Sources/RuntimeServices.h"

IMPLEMENT_SERIAL_VERSION(FilePath);

IMPLEMENT_SERIAL(FilePath, DObject, 1)

FilePath::~FilePath() {
    while (!m_list.IsEmpty()) static_cast<CObString*>(m_list.RemoveHead())->Kill();
}

void FilePath::AddDir(CObString* directory) {
    if (directory == nullptr) return;
    const int length = directory->GetLength();
    // The length test comes first because GetAt(length - 1) needs at least one character.
    if (length == 0 || directory->GetAt(length - 1) != '\\') *directory += '\\';
    m_list.AddTail(directory);
}

CString FilePath::GetFirstFilePath() const {
    if (m_list.IsEmpty()) return CString();
    return *static_cast<const CObString*>(m_list.GetHead());
}

int FilePath::SearchFile(const char* name, CString& result) const {
    if (name == nullptr) return -1;
    // Mode 0 tests for existence only, so a folder of that name counts as found too.
    if (_access(name, 0) == 0) {
        result = name;
        return 0;
    }
    for (POSITION pos = m_list.GetHeadPosition(); pos != nullptr;) {
        CString candidate = *static_cast<const CObString*>(m_list.GetNext(pos)) + name;
        if (_access(candidate, 0) == 0) {
            result = std::move(candidate);
            return 0;
        }
    }
    return -1;
}

void FilePath::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!RuntimeStoresArchives()) return;
        SerialInit::StoreVersion(ar, sm_versionFilePath, 3);
        ar.WriteObject(nullptr);  // the directories are not kept in the archive
        return;
    }
    const short version = SerialInit::ReadVersion(ar, sm_versionFilePath, 2);
    if (version == 1) {
        VuzMessageBox("Old CAR/CAS file is incompatible", MB_OK);
        AfxThrowNotSupportedException();
    }
    SerialInit::CheckVersion(version, 2, 3);
    // The list owns its directories: each must be a new object, and a
    // directory already listed is refused as well.
    for (;;) {
        auto* directory = CObString::ReadOwned(ar);
        if (directory == nullptr) break;
        // Appended before the comparison below, so the list already owns the directory if the
        // exception is thrown. The pointer test then keeps the new entry from matching itself.
        m_list.AddTail(directory);
        for (POSITION pos = m_list.GetHeadPosition(); pos != nullptr;) {
            const auto* listed = static_cast<const CObString*>(m_list.GetNext(pos));
            if (listed != directory && listed->CompareNoCase(*directory) == 0)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        }
    }
}
