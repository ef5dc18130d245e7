/*
 * Keeps lists of owned name strings and reads them from an archive, where a null name ends a list;
 * for that reason Add skips null texts, and Load clears the old names before it appends.
 */
#include "VodororDLL/scripts/declarations/DynaNameList.h"

#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/StringPool.h"

namespace dyna_names {

void Add(CObList& list, const char* name) {
    if (name != nullptr) list.AddTail(new CObString(name));
}

void Clear(CObList& list) {
    while (!list.IsEmpty()) DObject::Kill(static_cast<CObString*>(list.RemoveHead()));
}

void LoadName(CArchive& ar, CObString*& name) { DObject::Replace(name, StringPool::LoadOwnedName(ar)); }

void Load(CArchive& ar, CObList& list) {
    Clear(list);
    while (CObString* name = StringPool::LoadOwnedName(ar)) list.AddTail(name);
}

}  // namespace dyna_names
