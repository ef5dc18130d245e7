// The authoring build's half of DynaDialog.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/dialogs/DynaDialog.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

void DynaDialog::AddButton(const char* name) { dyna_names::Add(m_Buttons, name); }
void DynaDialog::AddObject(const char* name) { dyna_names::Add(m_Objects, name); }

CString DynaDialogCom::DumpSource() const {
    CString text;
    text.Format("Dialog(\"%s\")", NameText(m_pName));
    return text;
}
