// The authoring build's half of DynaNameList.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaNameListAuthoring.h"

#include "VodororDLL/runtime/project/StringPool.h"

namespace dyna_names {

void Store(CArchive& ar, const CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        StringPool::StoreName(ar, static_cast<const CObString*>(list.GetNext(pos)));
    StringPool::StoreName(ar, nullptr);
}

}  // namespace dyna_names
