/*
 * Loads a page's two scripts together on demand and hands out pointers into the cached strings.
 */
#include "VeviVevade/color/pageframework/PageScriptCache.h"

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

void PageScriptCache::Get(const char* pageFile, const char** pageText, const char** seqText) {
    // Only the page text decides: if reading leaves it empty, the next Get reads both scripts
    // again.
    if (m_strPage.IsEmpty()) {
        FilterBox scripts(nullptr, new WyResourceStorage(FilterModuleInstance()), pageFile);
        m_strPage = scripts.GetPageText();
        m_strSeq = scripts.GetSeqText();
    }
    if (pageText != nullptr) *pageText = m_strPage;
    if (seqText != nullptr) *seqText = m_strSeq;
}

void PageScriptCache::Reset() {
    m_strPage.Empty();
    m_strSeq.Empty();
}
