// The authoring build's half of DynaKillCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaKillCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

namespace {

CString Quoted(const char* command, const CObString* name) {
    return CString(command) + "(\"" + (name != nullptr ? static_cast<const char*>(*name) : "") + "\")";
}

}  // namespace

CString DynaKillObjectCom::DumpSource() const { return Quoted("~Object", m_pObject); }

CString DynaKillDialogCom::DumpSource() const { return Quoted("~Dialog", m_pDialog); }

CString DynaKillRadioCom::DumpSource() const { return Quoted("~Radio", m_pRadio); }

CString DynaKillEditCom::DumpSource() const { return Quoted("~Edit", m_pEdit); }

CString DynaKillBubbleCom::DumpSource() const { return "~Bubble(" + ScriptSource(m_pBubble) + ")"; }

CString DynaKillMenuCom::DumpSource() const { return "~Menu(" + ScriptSource(m_pMenu) + ")"; }

CString DynaKillCancel::DumpSource() const {
    return CString("~Cancel(") + (m_nKind == DynaSeq::kMouseIn ? "in" : "unknown kind of sequence") + ")";
}

void DynaKillObjectCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pObject); }

void DynaKillDialogCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pDialog); }

void DynaKillRadioCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pRadio); }

void DynaKillEditCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pEdit); }
