#pragma once
// FilterBox: the short-lived loader of the settings pages and the filter
// info objects, over a storage of the filter server's resource.  In one
// construction it hands a page family's pictures to the host page, has the
// host parse the server's string table ("color.strings" in the storage's
// "Scripts"), and reads a page script and its sequence script as text
// (parsing them into the host page when there is one).
//
// Pictures of a prefix and the string table go to an engine page once per
// process (a process-wide list of prefixes and a flag, never reset): later
// pages rely on the first page's project holding them.
//
// Ownership: the loader takes over the storage (closed by its destructor)
// and holds the host's IAnimPage while it lives.  Thread rules: used on the
// engine's page thread; the process-wide list and flag are guarded all the
// same.
#include <atomic>

#include "Interfaces/AnimPageServices.h"
#include "Sources/WyString.h"
#include "VeviVevade/color/storage/IWyStorage.h"

class FilterBox {
public:
    // host, pageFile and picturePrefix may each be null.  With a host page
    // and a prefix not handed over before: every picture of the storage's
    // picture box whose name begins with the prefix (all for an empty
    // prefix) and that has both picture and mask goes to the page.  With a
    // host page: the string table once per process (the flag is set even
    // when nothing could be read).  With a page file: its text and that of
    // the file named with "seq" in place of the last four characters
    // ("TransDialog.Page" gives "TransDialog.seq"), parsed into the host
    // page when there is one.  Missing storages or streams leave the texts
    // empty.
    FilterBox(IUnknown* host, IWyStorage* storage, const char* pageFile = nullptr,
              const char* picturePrefix = nullptr);
    // Closes the storage and releases the page interface.
    virtual ~FilterBox();
    FilterBox(const FilterBox&) = delete;
    FilterBox& operator=(const FilterBox&) = delete;

    WyString GetPageText() const { return m_strPageText; }
    WyString GetSeqText() const { return m_strSeqText; }

private:
    void AddPictures(const char* prefix);
    void ParseStringTableOnce();
    void ReadScripts(const char* pageFile);

    IAnimPage* m_pPage = nullptr;
    IWyStorage* m_pStorage = nullptr;
    WyString m_strReserved;
    WyString m_strPageText;
    WyString m_strSeqText;
};

namespace filter_detail {
// Whether the string table went to an engine page in this process (programs
// that start over clear it, through VeviVevade/testing).
std::atomic<bool>& StringTableParsed();
}  // namespace filter_detail
