// Named picture nodes.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"

#include <utility>

#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

// Shows project pictures that are looked up by name at each start of the node, so the name can
// follow the page's current state. The sequence supplies the page, and through it the project, and
// then receives the picture and its mirror mode. The mirrored kind changes only that mode and adds
// its own version word to the archive.
IMPLEMENT_SERIAL_VERSION(NamedPicNode);
IMPLEMENT_SERIAL_VERSION(NamedPicMNode);

IMPLEMENT_SERIAL(NamedPicNode, Node, 1)
IMPLEMENT_SERIAL(NamedPicMNode, NamedPicNode, 1)

namespace {

constexpr short kPicVersion = 1;
constexpr short kPicOldest = 1;
constexpr short kPicPerObject = 0;

}  // namespace

NamedPicNode::NamedPicNode(SimpString* picName, Value* duration) : m_pPicName(picName), m_pDuration(duration) {}

NamedPicNode::~NamedPicNode() {
    // KillHeld is used instead of a plain delete because the project may own the string.
    SimpString::KillHeld(m_pPicName);
    DObject::Kill(m_pDuration);
}

void NamedPicNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    Page* page = sequence->GetPage();
    // Begun before the lookup and whatever its result, so a picture that is not found still takes
    // up its duration.
    sequence->BeginPictureDisplay(this, m_pDuration, time);

    ActiveObject* object = sequence->GetActiveObject();
    Project* project = page ? page->GetProject() : nullptr;
    Picture* picture = nullptr;
    // Without a page or project the picture stays null, and ShowPicture then sets mirror mode -1.
    if (project) {
        const CString name = SimpString::Char(m_pPicName, page, nullptr);
        picture = project->Pic(name, object ? object->GetScreen() : nullptr, 0);
    }
    sequence->ShowPicture(picture, GetMirrored());
}

const char* NamedPicNode::GetPicName() {
    // The member keeps the text alive after the return; the pointer is good until the next call or
    // the node's end.
    m_strPicName = SimpString::Char(m_pPicName, nullptr, nullptr);
    return m_strPicName;
}

void NamedPicNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionNamedPicNode, kPicVersion);
        ar.WriteObject(m_pPicName);
        ar.WriteObject(m_pDuration);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionNamedPicNode, kPicPerObject, kPicOldest, kPicVersion);
    // The string just read replaces the old one before that is released, and the duration follows
    // in the order it was stored.
    SimpString::KillHeld(std::exchange(m_pPicName, SimpString::LoadHeld(ar)));
    DObject::Kill(std::exchange(m_pDuration, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
}

void NamedPicMNode::Serialize(CArchive& ar) {
    NamedPicNode::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionNamedPicMNode, kPicVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionNamedPicMNode, kPicPerObject, kPicOldest, kPicVersion);
}
