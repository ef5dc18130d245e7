#pragma once
// What the node sequences call on pages, which are not
// built yet, recorded per page for the tests to read and
// set.  The records last until ResetSequenceSeams.
#include <map>
#include <string>
#include <utility>
#include <vector>

class Page;

namespace doubles {

struct SeqPageRecord {
    std::vector<std::pair<std::string, short>> callbacks;  // NodeCallback, in order
};

SeqPageRecord& PageRecord(const Page* page);
void ResetSequenceSeams();

}  // namespace doubles
