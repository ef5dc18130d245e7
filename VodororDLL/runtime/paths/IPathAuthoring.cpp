// The authoring build's half of IPath.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/paths/IPath.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

// Fills a motion description and writes it to an archive. Store emits the name, the destinations
// and then the remaining fields in one fixed order, with a null object marking the end of the
// destination list, so a change of order here changes the archive form. Setters that take an
// object pass it to Replace, which puts it in place of the old one.
void IPath::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    for (POSITION pos = m_Destinations.GetHeadPosition(); pos;) ar.WriteObject(m_Destinations.GetNext(pos));
    ar.WriteObject(nullptr);
    ar.WriteObject(m_pIniPos);
    ar.WriteObject(m_pIniSpeed);
    ar.WriteObject(m_pSpeedVar);
    ar.WriteObject(m_pAccel);
    ar << m_nAccelVar;
    ar.WriteObject(m_pDirVar);
    ar.WriteObject(m_pIniDir);
    ar << m_bDirKeep << m_nDirKeep << m_bGrav << m_nGrav << m_bMaxSpeed << m_nMaxSpeed << m_bNostop;
}

void IPath::SetName(const char* name) { Replace(m_pName, name ? new CObString(name) : nullptr); }
// Appends where the other setters replace, so destinations are stored in call order. A null added
// here would read back as the end of the list.
void IPath::AddDest(Position* destination) { m_Destinations.AddTail(destination); }
void IPath::SetIniPos(Position* position) { Replace(m_pIniPos, position); }
void IPath::SetIniSpeed(Value* speed) { Replace(m_pIniSpeed, speed); }
void IPath::SetSpeedVar(Pair* bounds) { Replace(m_pSpeedVar, bounds); }
void IPath::SetAccel(Value* accel) { Replace(m_pAccel, accel); }
void IPath::SetAccelVar(short rate) { m_nAccelVar = rate; }
void IPath::SetDirVar(Pair* deviation) { Replace(m_pDirVar, deviation); }
void IPath::SetIniDir(Value* direction) { Replace(m_pIniDir, direction); }
// The flag records that a value was given, so a value of 0 stays distinct from no setting.
void IPath::SetDirKeep(short value) {
    m_bDirKeep = 1;
    m_nDirKeep = value;
}
void IPath::SetGrav(short value) {
    m_bGrav = 1;
    m_nGrav = value;
}
void IPath::SetMaxSpeed(short value) {
    m_bMaxSpeed = 1;
    m_nMaxSpeed = value;
}
void IPath::SetNostop() { m_bNostop = 1; }
