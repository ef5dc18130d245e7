#pragma once
// The node that calls the page back: the page's node callback of the node's
// name ("" without one) gets the node's number; then the node passes on.
//
// Archive form (after the Node part): version 4 (accepted 1..4, per object
// while <= 2); versions 2..4: the name (a pooled text of the current
// project's string pool in a CAS archive, else a CObString object or null);
// the number (16 bits); versions 1..3 then carry a Project reference, read
// and dropped.
#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/Node.h"

class CallbackNode : public Node {
    DECLARE_SERIAL(CallbackNode)
public:
    CallbackNode() = default;
    CallbackNode(const char* name, short number);
    ~CallbackNode() override;

    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    CString GetName() const;
    short GetNumber() const { return m_nNumber; }

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionCallbackNode;

private:
    CObString* m_pName = nullptr;
    short m_nNumber = 0;
};
