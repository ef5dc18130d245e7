// The authoring build's half of BaseObject.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

#include <utility>
#include <vector>

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

namespace {

// Kills the elements of the list, each as the class it holds, and empties it.
template <typename Element>
void KillAuthoredList(CObList& list) {
    // GetNext moves pos on before the element is killed. Until RemoveAll runs the list still holds
    // the killed pointers, so nothing may walk it in between.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        DObject::Kill(static_cast<Element*>(list.GetNext(pos)));
    list.RemoveAll();
}

// Removes every key that maps to the element.
void ForgetEntry(CMapStringToPtr& map, const void* element) {
    std::vector<CString> keys;
    // The keys are gathered first and removed afterwards, because taking an entry out during the
    // walk could invalidate pos. The match is by pointer: an element entered under several names
    // loses them all, and another element's entry stays.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        if (value == element) keys.push_back(key);
    }
    for (const CString& key : keys) map.RemoveKey(key);
}

}  // namespace

// Writes the fields in a fixed order that reading has to follow. While MemSaved holds, the
// quality, the antialiasing flag and the script name are left out, so the layout depends on that
// state. The three lists carry no count; a null pointer ends each, so none may hold a null of its
// own.
void BaseObject::Store(CArchive& ar) {
    ar << m_dwDatSize;
    StringPool::StoreName(ar, m_pFileName);
    if (!DObject::MemSaved()) ar << m_sJPegQuality << static_cast<LONG>(m_nUndoAntialiasing);
    StringPool::StoreName(ar, m_pName);
    if (!DObject::MemSaved()) ar << static_cast<const CString&>(m_ScriptName);
    for (CObList* list : {&m_Pictures, &m_FrameCtrls, &m_Paths}) {
        for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) ar << list->GetNext(pos);
        ar << static_cast<CObject*>(nullptr);
    }
}

void BaseObject::SetName(const CObString* name) {
    // The copy is made before the old string is killed, so passing the object's own current name
    // works. Null clears the name.
    DObject::Kill(std::exchange(m_pName, name != nullptr ? new CObString(*name) : nullptr));
}

void BaseObject::SetFileName(const CObString* name) {
    DObject::Kill(std::exchange(m_pFileName, name != nullptr ? new CObString(*name) : nullptr));
}

void BaseObject::SetScriptName(const CObString* name) { m_ScriptName = name != nullptr ? *name : CObString(); }

void BaseObject::AddPicture(ObjectPicture* picture) {
    m_Pictures.AddTail(picture);
    // A picture without a name is in the list only. Two pictures of one name both stay in the
    // list, while the map keeps the one added last.
    if (picture->GetName() != nullptr) m_PicMap.SetAt(picture->GetName(), picture);
}

void BaseObject::AddFrameCtrl(FrameCtrl* frameCtrl) {
    m_FrameCtrls.AddTail(frameCtrl);
    frameCtrl->AddIntoMap(&m_FrameCtrlMap);
}

void BaseObject::AddPath(IPath* path) {
    m_Paths.AddTail(path);
    if (path->GetName() != nullptr) path->AddIntoMap(&m_PathMap);
}

void BaseObject::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    // The references move over while the old control still exists; it is killed only as the last
    // step. The walk includes the old control itself, which is still in the list here.
    for (POSITION pos = m_FrameCtrls.GetHeadPosition(); pos != nullptr;)
        static_cast<FrameCtrl*>(m_FrameCtrls.GetNext(pos))->ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
    if (POSITION at = m_FrameCtrls.Find(oldFrameCtrl)) m_FrameCtrls.SetAt(at, newFrameCtrl);
    // The old name's entry goes: a lookup must never answer a deleted one.
    ForgetEntry(m_FrameCtrlMap, oldFrameCtrl);
    newFrameCtrl->AddIntoMap(&m_FrameCtrlMap);
    DObject::Kill(oldFrameCtrl);
}

void BaseObject::ReplacePath(IPath* oldPath, IPath* newPath) {
    for (POSITION pos = m_FrameCtrls.GetHeadPosition(); pos != nullptr;)
        static_cast<FrameCtrl*>(m_FrameCtrls.GetNext(pos))->ReplacePath(oldPath, newPath);
    if (POSITION at = m_Paths.Find(oldPath)) m_Paths.SetAt(at, newPath);
    ForgetEntry(m_PathMap, oldPath);
    if (newPath->GetName() != nullptr) newPath->AddIntoMap(&m_PathMap);
    DObject::Kill(oldPath);
}

void BaseObject::KillAllFrameCtrls() {
    // The map is emptied first so that it does not point at killed controls.
    m_FrameCtrlMap.RemoveAll();
    KillAuthoredList<FrameCtrl>(m_FrameCtrls);
}

void BaseObject::KillAllPaths() {
    m_PathMap.RemoveAll();
    KillAuthoredList<IPath>(m_Paths);
}

void BaseObject::Add2AlphaAnim(AlphaAnim* anim) {
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
        static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->Add2AlphaAnim(anim);
}

void BaseObject::Add2BetaAnim(BetaAnim* anim) {
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
        static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->Add2BetaAnim(anim);
}

void BaseObject::Add2GammaAnim(GammaAnim* anim) {
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
        static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->Add2GammaAnim(anim);
}

void BaseObject::SetFrameCtrls() {
    for (POSITION pos = m_FrameCtrls.GetHeadPosition(); pos != nullptr;)
        static_cast<FrameCtrl*>(m_FrameCtrls.GetNext(pos))->SetFrameCtrls(this);
}
