#pragma once
// The nodes that show a picture of the project, named by a script string,
// for a duration given by a script number (120 ms without one; 0 for the
// current turn only).  Durations add to the end of the previous display, not
// to the time of the turn, so late turns do not make an animation drift.
//
// Archive forms (after the Node part; version words as for Node):
//   NamedPicNode   version 1 (accepted 1, per object while <= 0); the name
//                  (a SimpString object of any kind, see SimpString::LoadHeld);
//                  the duration (a Value object of any kind, or null; owned)
//   NamedPicMNode  the NamedPicNode part, version 1 (accepted 1); no fields
#include "VodororDLL/runtime/sequences/Node.h"

class SimpString;
class Value;

class NamedPicNode : public Node {
    DECLARE_SERIAL(NamedPicNode)
public:
    NamedPicNode() = default;
    // Takes both objects over (a string the project owns stays the project's).
    NamedPicNode(SimpString* picName, Value* duration);
    ~NamedPicNode() override;

    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // The name as written, without a page.
    const char* GetPicName() override;
    // 1 when the picture is drawn mirrored.
    virtual int GetMirrored() { return 0; }

    void Serialize(CArchive& ar) override;

    static short sm_versionNamedPicNode;

protected:
    SimpString* m_pPicName = nullptr;
    Value* m_pDuration = nullptr;

private:
    CString m_strPicName;  // GetPicName's text
};

class NamedPicMNode : public NamedPicNode {
    DECLARE_SERIAL(NamedPicMNode)
public:
    NamedPicMNode() = default;
    NamedPicMNode(SimpString* picName, Value* duration) : NamedPicNode(picName, duration) {}
    int GetMirrored() override { return 1; }
    void Serialize(CArchive& ar) override;

    static short sm_versionNamedPicMNode;
};
