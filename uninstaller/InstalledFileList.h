#pragma once
// The list of the files and folders an installation made: a text file, one
// full path a line (CR LF on disk; a lone LF also ends a line), a path with
// a trailing backslash naming a folder.  The object holds only the list's
// path; every operation opens and closes the file.  Not thread-safe: one
// object per thread.
#include <set>

#include "Platform/mfc/String.h"
#include "Sources/WyString.h"

// Paths in byte order (case-sensitive): a folder sorts before everything
// inside it.
using InstalledPathSet = std::set<CString>;

class InstalledFileList {
public:
    // The list's path, as the system names it (mapped to a native path when
    // the file is opened).
    explicit InstalledFileList(WyString path);

    // Inserts every line, then the list's own path, into the set.  False
    // (nothing inserted) when the file is missing, cannot be opened or is
    // larger than kMaxListBytes.
    bool Read(InstalledPathSet& paths);
    // Appends the path unless a line of the file equals it exactly.
    bool Add(WyString path);
    // Appends, in set order, every path of the set that no line of the file
    // equals, creating the file when missing; on return the set holds
    // exactly the appended paths.
    bool Merge(InstalledPathSet& paths);
    // Replaces the file's content by the paths of the set, in set order.
    bool Write(InstalledPathSet& paths);

    // Why the last operation answered false: the errno value (EFBIG for a
    // list over kMaxListBytes); 0 after one that answered true.
    int LastError() const { return m_lastError; }

    // Lists are small; a larger file is no list of this product.
    static constexpr unsigned long kMaxListBytes = 16ul << 20;

private:
    WyString m_strPath;
    int m_lastError = 0;
};

// The configured list path: "Setup", "QVUninstall" of the product settings
// (the context "VOVuzarev"); empty when the key is missing.
WyString GetUninstallListPath();
