// The authoring build's half of DynaPage.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/pages/DynaPage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"

void DynaPage::SetFilename(const char* name) {
    DObject::Kill(std::exchange(m_pFilename, name != nullptr ? new CObString(name) : nullptr));
}

void DynaPage::SetSuperPageName(const char* name) {
    DObject::Kill(std::exchange(m_pSuperPageName, name != nullptr ? new CObString(name) : nullptr));
    m_pSuperPage = nullptr;
}
