// Pages are not built yet: the members the node sequences
// call, recorded per page.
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

void Page::NodeCallback(const char* name, short value) {
    doubles::PageRecord(this).callbacks.emplace_back(name ? name : "(null)", value);
}
