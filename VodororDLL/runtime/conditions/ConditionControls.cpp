// The archived halves of repeat conditions: set-up, checks and archive forms.
#include "VodororDLL/runtime/conditions/ConditionControls.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

IMPLEMENT_SERIAL_VERSION(ConditionControl);
IMPLEMENT_SERIAL_VERSION(PathConditionControl);
IMPLEMENT_SERIAL_VERSION(CountConditionControl);
IMPLEMENT_SERIAL_VERSION(MouseConditionControl);
IMPLEMENT_SERIAL_VERSION(NewPathConditionControl);

// ConditionControl is abstract: an archive that names the class itself is
// refused.
CObject* ConditionControl::CreateObject() {
    // The message has to come first: the throw below does not return, which is also why the
    // function has no return statement.
    VuzMessageBox("Object of pure virtual class ConditionControl in archive");
    AfxThrowUserException();
}
// Written out in place of IMPLEMENT_SERIAL, whose CreateObject would make the object with new; a
// class with pure virtual functions cannot be made that way.
AFX_IMPLEMENT_RUNTIMECLASS(ConditionControl, DObject, 1, ConditionControl::CreateObject)
[[maybe_unused]] CArchive& operator>>(CArchive& ar, ConditionControl*& pOb) {
    pOb = static_cast<ConditionControl*>(ar.ReadObject(RUNTIME_CLASS(ConditionControl)));
    return ar;
}

// The second argument has to name the real C++ base, since run-time class checks follow this
// chain: a NewPathConditionControl counts as a PathConditionControl and, through that, as a
// ConditionControl.
IMPLEMENT_SERIAL(PathConditionControl, ConditionControl, 1)
IMPLEMENT_SERIAL(CountConditionControl, ConditionControl, 1)
IMPLEMENT_SERIAL(MouseConditionControl, ConditionControl, 1)
IMPLEMENT_SERIAL(NewPathConditionControl, PathConditionControl, 1)

namespace {

// For each class: the version written, the oldest version accepted, and the last version whose
// archives repeat the version word before every object.
constexpr short kConditionControlVersion = 2;
constexpr short kConditionControlOldest = 1;
constexpr short kConditionControlPerObject = 1;
constexpr short kPathConditionControlVersion = 2;
constexpr short kPathConditionControlOldest = 1;
constexpr short kPathConditionControlPerObject = 1;
constexpr short kCountConditionControlVersion = 2;
constexpr short kCountConditionControlOldest = 1;
constexpr short kCountConditionControlPerObject = 1;
constexpr short kMouseConditionControlVersion = 4;
constexpr short kMouseConditionControlOldest = 1;
constexpr short kMouseConditionControlPerObject = 2;
// Versions 2 and 3 hold a project reference before the kind.
constexpr short kMouseFirstWithProject = 2;
// Both bounds are inclusive, so versions 1 and 4 go straight from the version word to the kind.
constexpr short kMouseLastWithProject = 3;
constexpr short kNewPathConditionControlVersion = 2;
constexpr short kNewPathConditionControlOldest = 1;
constexpr short kNewPathConditionControlPerObject = 1;

}  // namespace

// ---- ConditionControl --------------------------------------------------------

void ConditionControl::CollectSounds(SoundServer*) {}

// Derived classes call their base's Serialize first, so the archive holds the parts from base to
// derived. Storing and loading have to keep the same order, or each later read would start at the
// wrong place.
void ConditionControl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A build that does not store archives leaves here with nothing written; the derived
        // classes repeat the test for their own part.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionConditionControl, kConditionControlVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionConditionControl, kConditionControlPerObject, kConditionControlOldest,
                            kConditionControlVersion);
}

// ---- PathConditionControl ----------------------------------------------------

int PathConditionControl::Check(NodeSequence*, unsigned long, Condition* condition) { return condition->m_bWaitPath; }

// Check only reads this flag and never lowers it, so the sons repeat until something outside the
// control sets it to 0.
void PathConditionControl::Init(NodeSequence*, unsigned long, Condition* condition) { condition->m_bWaitPath = 1; }

void PathConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionPathConditionControl, kPathConditionControlVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionPathConditionControl, kPathConditionControlPerObject,
                            kPathConditionControlOldest, kPathConditionControlVersion);
}

// ---- CountConditionControl ---------------------------------------------------

CountConditionControl::CountConditionControl(Value* count) : m_pCount(count) {}

CountConditionControl::~CountConditionControl() { DObject::Kill(m_pCount); }

void CountConditionControl::Init(NodeSequence* sequence, unsigned long, Condition* condition) {
    Page* const page = sequence != nullptr ? sequence->GetPage() : nullptr;
    // Evaluated once per start, so a later change of the value does not affect a repetition under
    // way. The result is cut to 16 bits: 70000 becomes 4464.
    condition->m_nCount = static_cast<short>(m_pCount != nullptr ? m_pCount->GetValue(page) : 0);
}

int CountConditionControl::Check(NodeSequence*, unsigned long, Condition* condition) {
    // The sons have already run once when the first check comes, so the decrement precedes the
    // test: a count of 3 goes to 2, 1 and 0 and gives three passes. A negative count runs down to
    // -32768, wraps to 32767 and ends only when it reaches 0.
    condition->m_nCount = static_cast<short>(condition->m_nCount - 1);
    return condition->m_nCount != 0;
}

void CountConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionCountConditionControl, kCountConditionControlVersion);
        ar << m_pCount;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionCountConditionControl, kCountConditionControlPerObject,
                            kCountConditionControlOldest, kCountConditionControlVersion);
    // The new count is read before the old one is let go: if the read throws, m_pCount still holds
    // the old object and the destructor can free it. After a good read the exchange puts the new
    // pointer in place and Kill deletes the old one.
    DObject::Kill(std::exchange(m_pCount, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
}

// ---- MouseConditionControl ---------------------------------------------------

int MouseConditionControl::Check(NodeSequence* sequence, unsigned long, Condition*) {
    ActiveObject* const object = sequence != nullptr ? sequence->GetActiveObject() : nullptr;
    Page* const page = sequence != nullptr ? sequence->GetPage() : nullptr;
    // With no object or no page to test against, the repetition ends for all kinds, the outside
    // ones included.
    if (object == nullptr || page == nullptr) return 0;
    POINT mouse{0, 0};
    page->GetMousePos(&mouse);
    const int x = mouse.x;
    const int y = mouse.y;
    switch (m_eMouseCondition) {
        // The last argument selects the test: 0 for the picture rectangle, 1 for the opaque
        // pixels. The second kind of each pair is the exact negation of the first, so at any
        // position just one of the two holds.
        case kInsideRect: return object->IsObjectAt_always(x, y, 0) != nullptr;
        case kOutsideRect: return object->IsObjectAt_always(x, y, 0) == nullptr;
        case kOnPixels: return object->IsObjectAt_always(x, y, 1) != nullptr;
        case kOffPixels: return object->IsObjectAt_always(x, y, 1) == nullptr;
    }
    // The kind is loaded without a range check, so a value outside the enumeration, such as 7,
    // matches no case and ends the repetition here.
    return 0;
}

void MouseConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionMouseConditionControl, kMouseConditionControlVersion);
        ar << static_cast<int32_t>(m_eMouseCondition);
        return;
    }
    const short version = SerialInit::LoadVersion(ar, sm_versionMouseConditionControl, kMouseConditionControlPerObject,
                                                  kMouseConditionControlOldest, kMouseConditionControlVersion);
    // The project reference lies between the version word and the kind. It has to be read even
    // though it is not used, or the kind would be taken from the wrong bytes. The pointer is
    // simply dropped; this control does not own the project.
    if (version >= kMouseFirstWithProject && version <= kMouseLastWithProject) {
        Project* project = nullptr;
        ar >> project;
    }
    int32_t condition = 0;
    // Read through a plain 32-bit integer, the same width in which the kind is stored, and then
    // cast to the enumeration.
    ar >> condition;
    m_eMouseCondition = static_cast<MouseConditions>(condition);
}

// ---- NewPathConditionControl -------------------------------------------------

NewPathConditionControl::~NewPathConditionControl() {
    // A path that is not owned belongs to someone else and must be left alone.
    if (m_bOwnsPath) DObject::Kill(m_pPath);
#ifndef VODOROR_PLAYER
    // SetFrameCtrls sets this pointer to null once it has taken the path, so a node still held
    // here was never resolved.
    DObject::Kill(m_pPathNode);
#endif
}

void NewPathConditionControl::Init(NodeSequence* sequence, unsigned long time, Condition* condition) {
    ActiveObject* const object = sequence != nullptr ? sequence->GetActiveObject() : nullptr;
    // Runs at every start of the repeat, with the same path pointer each time. Without an object
    // nothing is handed over, yet the wait flag is still raised below.
    if (object != nullptr) object->SetIPath(m_pPath);
    PathConditionControl::Init(sequence, time, condition);
}

void NewPathConditionControl::Serialize(CArchive& ar) {
    PathConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionNewPathConditionControl, kNewPathConditionControlVersion);
        // The ownership flag follows the path; the load below depends on this order.
        ar << m_pPath << m_bOwnsPath;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionNewPathConditionControl, kNewPathConditionControlPerObject,
                            kNewPathConditionControlOldest, kNewPathConditionControlVersion);
    // Whether the path is owned comes after it: read it as a reference (a
    // base object's path, which its list claims), then claim it when owned;
    // a path with an owner already is refused.  Unclaimed, a path this read
    // made is the archive's, which frees it when the load fails.
    auto* path = static_cast<IPath*>(ar.ReadReferenceObject(RUNTIME_CLASS(IPath)));
    short owns = 0;
    ar >> owns;
    // A null path has nothing to claim, whatever the flag says.
    if (owns && path) ar.ClaimObject(path);
    // The old path goes only now, when the reads and the claim have succeeded. A throw before this
    // line leaves the path and its ownership flag as they were.
    if (m_bOwnsPath) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bOwnsPath = owns;
}

void ConditionControl::SetFrameCtrls(BaseObject*, FrameCtrl*) {}

void ConditionControl::ReplacePath(IPath*, IPath*) {}

void NewPathConditionControl::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // The node is gone after the first successful call, so a further call changes nothing.
    if (m_pPathNode == nullptr) return;
    // This may throw. Nothing in the control has changed yet, so it still owns the node and its
    // destructor can delete it.
    m_pPathNode->SetFrameCtrls(object, frameCtrl);
    short owns = 0;
    // The path and its ownership are taken out before the node is deleted on the next line.
    // GetIPath reports the ownership through its argument.
    IPath* path = m_pPathNode->GetIPath(owns);
    DObject::Kill(std::exchange(m_pPathNode, nullptr));
    // The comparison keeps a path alive when the node answers the very one the control already
    // owns; without it m_pPath would point to a deleted object.
    if (m_bOwnsPath && m_pPath != path) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bOwnsPath = owns;
}

// Swaps the pointer only: the old path is not deleted here and m_bOwnsPath stays as it was, so
// from then on the flag applies to the replacement.
void NewPathConditionControl::ReplacePath(IPath* old, IPath* replacement) {
    if (m_pPath == old) m_pPath = replacement;
}
