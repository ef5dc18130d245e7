#pragma once
// What the node sequences call on active objects and pages that are not
// built yet, recorded per object and per page for the tests to read and
// set.  The records last until ResetSequenceSeams.
#include <map>
#include <string>
#include <utility>
#include <vector>

class ActiveObject;
class IPath;
class Page;

namespace doubles {

struct SeqObjectRecord {
    int killflag = 0;
    short mirror = 0;
    short zOrder = 0;
    int direction = 0;          // what CurrentDirection answers
    std::vector<IPath*> paths;  // SetIPath, in order
};

struct SeqPageRecord {
    std::vector<unsigned long> maxWaits;                   // SetMaxWait, in order
    std::vector<std::pair<std::string, short>> callbacks;  // NodeCallback, in order
};

SeqObjectRecord& ObjectRecord(const ActiveObject* object);
SeqPageRecord& PageRecord(const Page* page);
void ResetSequenceSeams();

}  // namespace doubles
