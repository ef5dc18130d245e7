// The authoring build's half of DynaSoundCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"

namespace {

CString Channel(short group) {
    CString text;
    if (group != 0) text.Format(", Channel(%d)", static_cast<int>(group));
    return text;
}

}  // namespace

CString DynaStopSound::DumpSource() const { return "StopSound(" + ScriptSource(m_pSound) + ")"; }

CString DynaStartSound::DumpSource() const {
    CString text = "StartSound(" + ScriptSource(m_pSound) + Channel(m_nVolumeGroup);
    if (m_nLooped != 0) text += ", Looped";
    return text + ")";
}

CString DynaWaitSound::DumpSource() const {
    return "Wait(Sound(" + ScriptSource(m_pSound) + ")" + Channel(m_nVolumeGroup) + ")";
}
