// The page scripts' command sequence as the runtime's tests need it: an
// empty sequence, whose Execute does nothing; named sequences keep their
// name; a continuation token only is recorded (no sequence waits here).
#include "tests/VodororDLL/doubles/DynaSeqDouble.h"

#include <map>
#include <string>

#include "VodororDLL/scripts/DynaNamedSeq.h"
#include "VodororDLL/scripts/DynaSeq.h"

namespace dynaseqseams {
std::vector<unsigned long>& DelayedTokens() {
    static std::vector<unsigned long> tokens;
    return tokens;
}
}  // namespace dynaseqseams

namespace {
std::map<const DynaNamedSeq*, std::string>& Names() {
    static std::map<const DynaNamedSeq*, std::string> names;
    return names;
}
}  // namespace

DynaSeq::DynaSeq() = default;
DynaSeq::~DynaSeq() = default;
void DynaSeq::Execute(Page*, DynaCloneHandler*, SeqKind) {}
void DynaSeq::staticDelayedExecute(unsigned long token) { dynaseqseams::DelayedTokens().push_back(token); }

DynaNamedSeq::DynaNamedSeq(const char* name) { Names()[this] = name != nullptr ? name : ""; }
DynaNamedSeq::~DynaNamedSeq() { Names().erase(this); }
const char* DynaNamedSeq::GetName() const {
    const auto found = Names().find(this);
    return found == Names().end() ? "" : found->second.c_str();
}
