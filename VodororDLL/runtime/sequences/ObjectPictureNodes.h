#pragma once
// The nodes that show a picture of the base object, resolved when the tree
// was compiled: for the duration value's milliseconds (evaluated for the
// page of the object's screen), for the current turn only when it gives 0,
// for 120 ms without a duration value.  Durations add to the end of the
// previous display, not to the time of the turn; the node's factor does not
// scale them.
//
// Archive forms (after the Node part; version words as for Node):
//   PicNode   version 3 (accepted 2..3, per object while <= 2); the picture
//             (an ObjectPicture object or reference, not owned: base objects
//             own their pictures); the duration (a Value object of any
//             kind, or null; owned)
//   PicMNode  the PicNode part, version 2 (accepted 1..2, per object while
//             <= 1); no fields
#include "VodororDLL/runtime/sequences/Node.h"

class ObjectPicture;
class Value;

class PicNode : public Node {
    DECLARE_SERIAL(PicNode)
public:
    PicNode() = default;
    // Takes the duration over; the picture stays its owner's.
    PicNode(ObjectPicture* picture, Value* duration) : m_pPicture(picture), m_pDuration(duration) {}
    ~PicNode() override;

    // Shows the picture; the mirror mode is -1 without a picture or for a
    // mask-only one, else GetMirrored.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // The picture's name; null without a picture.
    const char* GetPicName() override;
    // 1 when the picture is drawn mirrored.
    virtual int GetMirrored() { return 0; }

    ObjectPicture* GetObjectPicture() const { return m_pPicture; }
    Value* GetDuration() const { return m_pDuration; }
    void Serialize(CArchive& ar) override;

    static short sm_versionPicNode;

protected:
    ObjectPicture* m_pPicture = nullptr;
    Value* m_pDuration = nullptr;
};

class PicMNode : public PicNode {
    DECLARE_SERIAL(PicMNode)
public:
    PicMNode() = default;
    PicMNode(ObjectPicture* picture, Value* duration) : PicNode(picture, duration) {}
    int GetMirrored() override { return 1; }
    void Serialize(CArchive& ar) override;

    static short sm_versionPicMNode;
};
