// The page's turn is not built yet: the maximum waits that node sequences
// and paths ask of a page, recorded per page.
#include "tests/VodororDLL/doubles/SequencesSeamsDouble.h"

#include "VodororDLL/runtime/pages/Page.h"

namespace doubles {
namespace {

std::map<const Page*, SeqPageRecord>& Pages() {
    static std::map<const Page*, SeqPageRecord> records;
    return records;
}

}  // namespace

SeqPageRecord& PageRecord(const Page* page) { return Pages()[page]; }

void ResetSequenceSeams() { Pages().clear(); }

}  // namespace doubles

void Page::SetMaxWait(DWORD ms) { doubles::PageRecord(this).maxWaits.push_back(ms); }
