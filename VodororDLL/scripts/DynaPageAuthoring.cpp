// The authoring build's half of DynaPage.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/DynaPage.h"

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
#include "VodororDLL/scripts/DynaBubble.h"
#include "VodororDLL/scripts/DynaButton.h"
#include "VodororDLL/scripts/DynaCursor.h"
#include "VodororDLL/scripts/DynaDialog.h"
#include "VodororDLL/scripts/DynaEdit.h"
#include "VodororDLL/scripts/DynaGroup.h"
#include "VodororDLL/scripts/DynaMenu.h"
#include "VodororDLL/scripts/DynaNamedSeq.h"
#include "VodororDLL/scripts/DynaObject.h"
#include "VodororDLL/scripts/DynaRadio.h"
#include "VodororDLL/scripts/DynaScrollList.h"
#include "VodororDLL/scripts/DynaSeq.h"
#include "VodororDLL/scripts/DynaText.h"
#include "VodororDLL/scripts/DynaValue.h"

// Replaces the name strings that a compiled page script holds, a null name leaving the member
// null. Each setter builds the new string first, stores it, and only then hands the old one to
// DObject::Kill, so a name that points into the old string can still be read.
void DynaPage::SetFilename(const char* name) {
    DObject::Kill(std::exchange(m_pFilename, name != nullptr ? new CObString(name) : nullptr));
}

void DynaPage::SetSuperPageName(const char* name) {
    DObject::Kill(std::exchange(m_pSuperPageName, name != nullptr ? new CObString(name) : nullptr));
    // The cached page was found under the old name, so it is dropped even when the name stays the
    // same. It is not killed, as the script does not own it.
    m_pSuperPage = nullptr;
}
