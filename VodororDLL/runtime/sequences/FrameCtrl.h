#pragma once
// A named animation of a base object: the root node that an object moving in
// each of the 32 directions plays, or one root for every direction.  The
// frame control owns its roots; several directions may share one root,
// which is deleted once.
//
// Archive form (little-endian; the version word follows the rules of
// SerialInit): version 6 (accepted 5..6, per object while <= 5); resolved
// (16 bits); the name (a pooled text of the current project's string pool in
// a CAS archive, else a CObString object or null); directional (16 bits);
// then 32 Node objects in direction order when directional, else one.  A
// direction may name a root of a lower direction again (a reference);
// any other reference to a node already in the archive is badIndex.
#include <functional>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class BaseObject;
class IPath;
class Node;
class SoundServer;

class FrameCtrl : public DObject {
    DECLARE_SERIAL(FrameCtrl)
public:
    static constexpr int kDirections = 32;

    // An empty name makes a frame control without a name.
    explicit FrameCtrl(const CObString& name);
    ~FrameCtrl() override;
    FrameCtrl(const FrameCtrl&) = delete;
    FrameCtrl& operator=(const FrameCtrl&) = delete;

    // The root for `direction` (taken modulo 32); may be null.
    Node* GetNode(int direction) const;
    // The name; "" without one.
    CString GetName() const;
    // Enters the frame control under its name ("" without one).
    void AddIntoMap(CMapStringToPtr* map);
    bool IsDirectional() const { return m_bDirectional != 0; }
    bool IsResolved() const { return m_bResolved != 0; }
    // Every distinct root once (directional only; null otherwise).
    CObList* GetNodeList() const { return m_pNodeList; }

    // `directions` is a mask of directions (bit d for direction d), or -1 for
    // the one root of every direction.  A direction already used: a message
    // box, then CUserException; directions below it stay set.
    void AddNode(Node* node, LONG directions);
    // Resolves the nodes' names in the base object, once.
    void SetFrameCtrls(BaseObject* object);
    void ReplacePath(IPath* oldPath, IPath* newPath);
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl);
    // Moves `direction` to the lowest direction above it with a root that no
    // lower direction has; 32 after the last.  Answers the new direction.
    int GetNextUniqueDirection(int& direction) const;
    void Store(CArchive& ar);
    void CollectSounds(SoundServer* server);

    void Serialize(CArchive& ar) override;

    static short sm_versionFrameCtrl;

protected:
    FrameCtrl() = default;

private:
    // Calls `f` on the single root or on every distinct root.
    void ForEachRoot(const std::function<void(Node*)>& f) const;
    void KillNodes();

    CObString* m_pName = nullptr;
    Node* m_pNode = nullptr;    // the single root
    Node** m_pNodes = nullptr;  // directional: 32 roots
    CObList* m_pNodeList = nullptr;
    short m_bResolved = 0;
    short m_bDirectional = 0;
};
