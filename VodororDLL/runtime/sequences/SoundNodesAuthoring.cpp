// The authoring build's half of SoundNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/SoundNodes.h"

#include "VodororDLL/runtime/project/StringPool.h"

void SoundNode::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }

void StartSoundNode::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }

void StopSoundNode::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }
