#pragma once
// The maximum waits that node sequences and paths ask of a page
// (Page::SetMaxWait; the page's turn is not built yet), recorded per page
// for the tests to read.  The records last until ResetSequenceSeams.
#include <map>
#include <string>
#include <utility>
#include <vector>

class Page;

namespace doubles {

struct SeqPageRecord {
    std::vector<unsigned long> maxWaits;  // SetMaxWait, in order
};

SeqPageRecord& PageRecord(const Page* page);
void ResetSequenceSeams();

}  // namespace doubles
