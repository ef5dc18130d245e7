// Active objects and pages are not built yet: the members the node sequences
// call, recorded per object and per page.
#include "tests/VodororDLL/doubles/SequencesSeamsDouble.h"

#include "VodororDLL/runtime/ActiveObject.h"
#include "VodororDLL/runtime/Page.h"

namespace doubles {
namespace {

std::map<const ActiveObject*, SeqObjectRecord>& Objects() {
    static std::map<const ActiveObject*, SeqObjectRecord> records;
    return records;
}

std::map<const Page*, SeqPageRecord>& Pages() {
    static std::map<const Page*, SeqPageRecord> records;
    return records;
}

}  // namespace

SeqObjectRecord& ObjectRecord(const ActiveObject* object) { return Objects()[object]; }
SeqPageRecord& PageRecord(const Page* page) { return Pages()[page]; }

void ResetSequenceSeams() {
    Objects().clear();
    Pages().clear();
}

}  // namespace doubles

void ActiveObject::SetKillflag(int flag) { doubles::ObjectRecord(this).killflag = flag; }
void ActiveObject::SetMirrorMode(short mode) { doubles::ObjectRecord(this).mirror = mode; }
short ActiveObject::GetZOrder() const { return doubles::ObjectRecord(this).zOrder; }
void ActiveObject::SetIPath(IPath* path) { doubles::ObjectRecord(this).paths.push_back(path); }
int ActiveObject::CurrentDirection(unsigned long) { return doubles::ObjectRecord(this).direction; }

void Page::SetMaxWait(DWORD ms) { doubles::PageRecord(this).maxWaits.push_back(ms); }
void Page::NodeCallback(const char* name, short value) {
    doubles::PageRecord(this).callbacks.emplace_back(name ? name : "(null)", value);
}
