#pragma once
// PageScriptCache: the page script and sequence script of one settings page
// class, read from the filter server's resource through FilterBox on first
// use and kept until reset.  Each page class has one, class-wide; its pages
// hand out pointers into it.
//
// Ownership: the cache owns both texts; the pointers it hands out stay valid
// until the next Reset (or the next read after one).  Thread rules: the
// engine's page thread only.
#include "Sources/WyString.h"

class PageScriptCache {
public:
    // When the page text is empty: reads pageFile and its sequence file.
    // Then points each non-null output at the cached text.
    void Get(const char* pageFile, const char** pageText, const char** seqText);
    // Empties both texts: the next Get reads them again.
    void Reset();

private:
    WyString m_strPage;
    WyString m_strSeq;
};
