/*
 * Makes, compares and archives the heap-allocated name that a declaration double owns.
 */
#include "tests/VodororDLL/doubles/NamedDeclaration.h"

#include <cstring>

#include "VodororDLL/runtime/StringPool.h"

namespace doubles {

CObString* NewName(const char* text) { return text != nullptr ? new CObString(text) : nullptr; }

int HasName(const CObString* name, const char* wanted) {
    return name != nullptr && wanted != nullptr && std::strcmp(*name, wanted) == 0;
}

void SerializeName(CArchive& ar, CObString*& name) {
    if (ar.IsStoring()) {
#ifndef VODOROR_PLAYER
        StringPool::StoreName(ar, name);
#endif
        return;
    }
    // Loaded before the old name is freed, so a load that throws leaves the holder's name as it
    // was.
    CObString* loaded = StringPool::LoadOwnedName(ar);
    DObject::Kill(name);
    name = loaded;
}

}  // namespace doubles
