#pragma once
// The archived half of a repeat node's condition, shared by every run of the
// node: Init sets up the run-time Condition record when the repeat starts,
// Check answers after each run of the sons whether they run again.
//
// Archive forms (the base part first; each class writes its version word once
// per archive, and an archive written at or below the per-object limit
// carries it before every object of the class):
//   ConditionControl       version 2 (accepted 1..2, per object while <= 1);
//                          no fields.  The class itself is abstract: an
//                          object of it in an archive is refused with a
//                          message box and CUserException.
//   PathConditionControl   version 2 (accepted 1..2, per object while <= 1);
//                          no fields
//   CountConditionControl  version 2 (accepted 1..2, per object while <= 1);
//                          the count (a Value object the control owns)
//   MouseConditionControl  version 4 (accepted 1..4, per object while <= 2);
//                          versions 2 and 3 first hold a Project reference,
//                          read and dropped; the kind (32 bits)
//   NewPathConditionControl  the PathConditionControl part, version 2
//                          (accepted 1..2, per object while <= 1); the path
//                          (an IPath object or a reference to one); whether
//                          the control owns it (16 bits).  An owned path
//                          must be new in this archive: a reference to one
//                          already read is badIndex (it has another owner).
#include "Platform/mfc/Archive.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/DObject.h"

class BaseObject;
class Condition;
class FrameCtrl;
class IPath;
class NodeSequence;
class PathNode;
class SoundServer;
class Value;

class ConditionControl : public DObject {
    DECLARE_SERIAL(ConditionControl)
public:
    ~ConditionControl() override = default;
    ConditionControl(const ConditionControl&) = delete;
    ConditionControl& operator=(const ConditionControl&) = delete;

    // Non-zero while the repetition goes on.
    virtual int Check(NodeSequence* sequence, unsigned long time, Condition* condition) = 0;
    // Sets up the condition when the repeat starts.
    virtual void Init(NodeSequence* sequence, unsigned long time, Condition* condition) = 0;
    // Resolves what the compiler left by name; nothing here.
    virtual void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl);
    // Puts `replacement` where the control uses `old`; nothing here.
    virtual void ReplacePath(IPath* old, IPath* replacement);
    // Enters the sounds the control plays into the set; nothing here.
    virtual void CollectSounds(SoundServer* server);

    void Serialize(CArchive& ar) override;

    static short sm_versionConditionControl;

protected:
    ConditionControl() = default;
};

// Repeats until the object's path has reached its last destination: Init
// sets the condition's wait-for-path flag, which the path clears.
class PathConditionControl : public ConditionControl {
    DECLARE_SERIAL(PathConditionControl)
public:
    PathConditionControl() = default;

    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;

    void Serialize(CArchive& ar) override;

    static short sm_versionPathConditionControl;
};

// Runs the sons a number of times, evaluated for the object's page when the
// repeat starts and kept in 16 bits: a count of 0 wraps and runs them 65,536
// times.
class CountConditionControl : public ConditionControl {
    DECLARE_SERIAL(CountConditionControl)
public:
    // Takes the count over; a null count counts as 0.
    explicit CountConditionControl(Value* count);
    ~CountConditionControl() override;

    // Counts the run down; non-zero while passes are left.
    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;

    void Serialize(CArchive& ar) override;

    static short sm_versionCountConditionControl;

protected:
    CountConditionControl() = default;

    Value* m_pCount = nullptr;
};

// Repeats while the page's mouse position (sampled once per turn) is, or is
// not, over the object: over its picture rectangle or over its opaque pixels.
class MouseConditionControl : public ConditionControl {
    DECLARE_SERIAL(MouseConditionControl)
public:
    enum MouseConditions : int32_t {
        kInsideRect = 0,
        kOutsideRect = 1,
        kOnPixels = 2,
        kOffPixels = 3,
    };

    explicit MouseConditionControl(MouseConditions condition) : m_eMouseCondition(condition) {}

    // Any other kind (a damaged archive) answers 0.
    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    void Init(NodeSequence*, unsigned long, Condition*) override {}

    void Serialize(CArchive& ar) override;

    static short sm_versionMouseConditionControl;

protected:
    MouseConditionControl() = default;

    MouseConditions m_eMouseCondition = kInsideRect;
};

// Gives the object a path of its own when the repeat starts and repeats
// until the path has reached its last destination.
class NewPathConditionControl : public PathConditionControl {
    DECLARE_SERIAL(NewPathConditionControl)
public:
    // Takes the path over when `ownsPath` is non-zero.
    NewPathConditionControl(IPath* path, short ownsPath) : m_pPath(path), m_bOwnsPath(ownsPath) {}
    // The compiler's form: takes the path node over; SetFrameCtrls resolves
    // it and takes its path.
    explicit NewPathConditionControl(PathNode* pathNode) : m_pPathNode(pathNode) {}
    ~NewPathConditionControl() override;

    // Hands the path to the sequence's object (ActiveObject::SetIPath), then
    // waits for its end.
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    // Once: resolves the path node in the base object (its SetFrameCtrls,
    // which may raise CUserException for a missing path), takes its path and
    // ownership over (PathNode::GetIPath), deletes it and forgets it.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* old, IPath* replacement) override;
    PathNode* GetPathNode() const { return m_pPathNode; }
    IPath* GetPath() const { return m_pPath; }
    short GetOwnsPath() const { return m_bOwnsPath; }

    void Serialize(CArchive& ar) override;

    static short sm_versionNewPathConditionControl;

protected:
    NewPathConditionControl() = default;

    PathNode* m_pPathNode = nullptr;
    IPath* m_pPath = nullptr;
    short m_bOwnsPath = 0;
};
