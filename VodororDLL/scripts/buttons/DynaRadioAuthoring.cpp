// The authoring build's half of DynaRadio.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/buttons/DynaRadio.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

void DynaRadio::AddButton(const char* name) { dyna_names::Add(m_Buttons, name); }

void DynaRadio::SetInitSet(SimpString* setting) {
    if (setting != m_pInitSet) SimpString::KillHeld(std::exchange(m_pInitSet, setting));
}
