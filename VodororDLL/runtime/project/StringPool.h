#pragma once
// The names of a CAS project archive.  A pool made for writing gives each
// distinct text an index in order of first appearance and writes the text
// only the first time; a pool made for reading collects the texts in the
// same order and answers later indices with the text already read.
//
// Archive form of one pooled text (little-endian):
//   null text          the DWORD 0xFFFFFFFF
//   text seen before   its DWORD index
//   new text           the next index as a DWORD, then the text as an MFC
//                      string (length prefix, the bytes without terminator)
// A reader accepts an index below the count of texts read, or equal to it
// for the next new text; any other index is CArchiveException badIndex.
//
// The project makes a pool when a CAS archive begins and deletes it when the
// archive ends.  A text read while a memory pool with block allocation on is
// selected (the project's, during its load) is carved from that memory pool
// and lives as long as it, so the names of the loaded objects outlast this
// pool; otherwise the text belongs to this pool and goes with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class StringPool : public DObject {
public:
    // A pool for writing an archive when `storing` is non-zero, else one for
    // reading.
    explicit StringPool(int storing);
    ~StringPool() override;
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The current project's pool when it archives names through one (a CAS
    // project), else null.
    static StringPool* OfCurrentProject();

    // Non-zero for a pool made for writing.
    int IsStoring() const { return m_pIndices != nullptr; }
    // The texts written (writing) or read (reading) so far.
    DWORD GetCount() const { return m_nCount; }

    // Writes the text (null allowed).  On a pool made for reading: a message
    // box, then CUserException.
    void Store(CArchive& ar, const char* text);
    // Reads one pooled text; null for a null text.  On a pool made for
    // writing: a message box, then CUserException.  A new text cut short by
    // the end of the data is CArchiveException endOfFile.
    const char* Load(CArchive& ar);

    // A name that an archived object owns, as CAS and CAR archives hold it:
    // through the current project's pool when it has one (a new CObString of
    // the text, null for none), else a CObString object of its own
    // (CObString::ReadOwned).
    static CObString* LoadOwnedName(CArchive& ar);
    // Writes such a name (null allowed) the same way.
    static void StoreName(CArchive& ar, const CObString* name);

    static constexpr DWORD kNullIndex = 0xFFFFFFFF;

private:
    // Writing: text -> index (held as the pointer-sized value).
    std::unique_ptr<CMapStringToPtr> m_pIndices;
    // Reading: index -> text.
    std::unique_ptr<std::vector<const char*>> m_pTexts;
    // Reading: the texts that belong to this pool (those read while no
    // block-allocating memory pool was selected).
    std::vector<std::unique_ptr<char[]>> m_ownTexts;
    DWORD m_nCount = 0;
};
