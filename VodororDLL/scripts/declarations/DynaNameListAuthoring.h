#pragma once
// The storing half of the declarations' name lists (authoring build only).
#include "VodororDLL/scripts/declarations/DynaNameList.h"

namespace dyna_names {

// Writes the list.
void Store(CArchive& ar, const CObList& list);

}  // namespace dyna_names
