// The authoring build's half of DynaDialog.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/dialogs/DynaDialog.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaNameListAuthoring.h"

void DynaDialog::AddButton(const char* name) { dyna_names::Add(m_Buttons, name); }
void DynaDialog::AddObject(const char* name) { dyna_names::Add(m_Objects, name); }

void DynaDialog::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    dyna_names::Store(ar, m_Buttons);
    dyna_names::Store(ar, m_Objects);
}

void DynaDialogCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }
