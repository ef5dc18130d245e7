#pragma once
// FilterBox: the short-lived loader of the settings pages and the filter
// info objects, over a storage of the filter server's resource.  Built
// here: the step that hands the server's string table ("color.strings" in
// the storage's "Scripts") to the host page's string parser, once per
// process.  The page pictures and the page scripts come with the settings
// pages.
#include <atomic>

#include "Interfaces/AnimPageServices.h"
#include "VeviVevade/color/storage/IWyStorage.h"

class FilterBox {
public:
    // Queries host (may be null) for IAnimPage and takes over the storage
    // (may be null).  With both, and unless a loader did so before in this
    // process, reads "color.strings" from "Scripts" and hands it to the
    // host's IAnimCompilerPage::ParseStringTable; the process-wide flag is
    // set even when nothing could be read, so a failed first attempt is not
    // repeated.
    FilterBox(IUnknown* host, IWyStorage* storage);
    // Closes the storage and releases the page interface.
    virtual ~FilterBox();
    FilterBox(const FilterBox&) = delete;
    FilterBox& operator=(const FilterBox&) = delete;

private:
    void ParseStringTableOnce();

    IAnimPage* m_pPage = nullptr;
    IWyStorage* m_pStorage = nullptr;
};

namespace filter_detail {
// Whether the string table went to an engine page in this process (programs
// that start over clear it, through VeviVevade/testing).
std::atomic<bool>& StringTableParsed();
}  // namespace filter_detail
