// The authoring build's half of DynaRadio.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/buttons/DynaRadio.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameListAuthoring.h"

void DynaRadio::AddButton(const char* name) { dyna_names::Add(m_Buttons, name); }

void DynaRadio::SetInitSet(SimpString* setting) { Replace(m_pInitSet, setting); }

void DynaRadio::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pInitSet);
    dyna_names::Store(ar, m_Buttons);
}
