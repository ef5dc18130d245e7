#pragma once
// The player of a frame control's node trees for one active object.  It
// holds every piece of run-time state: the current node and picture, when
// the current display ends, the gosub return states, the conditions of the
// repeat nodes being run, the sounds its nodes started and the child
// sequences its start nodes made.
//
// Jumps are followed at once, inside the PicAt that meets them.  A chain of
// goto, gosub or continue nodes that never reaches a picture node (a frame
// control whose root is a goto to itself) is cut after kMaxJumpsPerTurn
// jumps in one PicAt: the sequence then ends as a die node ends it, and
// "VodororDLL_Error" gets a line.
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/TypedList.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/Sequence.h"

class FrameCtrl;
class IPath;
class Node;
class Page;
class ReturnState;
class Value;

class NodeSequence : public Sequence {
public:
    static constexpr int kMaxJumpsPerTurn = 1000;

    NodeSequence(unsigned long start, FrameCtrl* frameCtrl, ActiveObject* object);
    // Deletes the return states and conditions, leaves the father's child
    // list, and ends every child (its kill flag), which forgets this father.
    ~NodeSequence() override;

    Picture* PicAt(unsigned long now, int direction) override;
    ConditionList* GetRepCondList() override { return &m_RepCondList; }
    void Continue() override;
    void StopSounds() override;
    Sequence* GetFather() override { return m_pFather; }
    void Restart() override;

    // Jumps; each answers the picture PicAt gives after it.
    Picture* Goto(unsigned long time, FrameCtrl* frameCtrl);
    Picture* Gosub(unsigned long time, FrameCtrl* frameCtrl);
    Picture* Return(unsigned long time);

    void SetKillflag() { m_bKill = 1; }
    int GetKillflag() const { return m_bKill; }

    // A node's sound: recorded as the last one and listed until it ends.
    void PlayingSound(int id);
    void StoppingSound(int id);
    int GetLastSound() const { return m_nLastSound; }
    // The number of sounds listed as playing.
    int GetSoundCount() const { return static_cast<int>(m_SoundList.GetCount()); }

    // Starts a child object on this object's screen, playing `frameCtrl` and
    // moving along `path`; null for a null path.
    NodeSequence* AddChild(FrameCtrl* frameCtrl, IPath* path);
    void RemoveChild(NodeSequence* child);
    // The first child playing that frame control, else null.
    NodeSequence* GetChild(FrameCtrl* frameCtrl);
    NodeSequence* GetNodeFather() const { return m_pFather; }
    // Leaves the father's child list and forgets the father.
    void Unchain();

    // The state the nodes read and set.
    unsigned long GetNextTime() const { return m_dwNextTime; }
    // Times are the engine clock's 32-bit milliseconds, which wrap: they are
    // kept to 32 bits and compared by their signed difference.
    void SetNextTime(unsigned long time) { m_dwNextTime = static_cast<DWORD>(time); }
    unsigned long GetPicStart() const { return m_dwPicStart; }
    void SetPicStart(unsigned long time) { m_dwPicStart = time; }
    Node* GetCurNode() const { return m_pCurNode; }
    void SetCurNode(Node* node) { m_pCurNode = node; }
    Picture* GetCurPicture() const { return m_pCurPicture; }
    void SetCurPicture(Picture* picture) { m_pCurPicture = picture; }
    int GetMirror() const { return m_nMirror; }
    void SetMirror(int mirror) { m_nMirror = mirror; }
    FrameCtrl* GetFrameCtrl() const { return m_pFrameCtrl; }
    // The page of the object's screen; null when there is none.
    Page* GetPage() const;

    // A picture node's display begins: it starts where the previous display
    // ended and lasts the duration evaluated for the page (120 ms without
    // one; 0 or less: only the turn at `time`), so late turns do not make an
    // animation drift.  The node becomes the current one.
    void BeginPictureDisplay(Node* node, Value* duration, unsigned long time);
    // Shows the picture, mirrored as given (-1, no mirroring, for none or a
    // mask-only picture).
    void ShowPicture(Picture* picture, int mirrored);

private:
    // Counts a jump of this PicAt; false once the limit is passed (the
    // sequence has then ended).
    bool CountJump();
    // The object's direction at `time`, for the root after a jump.
    int DirectionAt(unsigned long time) const;
    // Continues with the frame control from its start (Goto and Gosub).
    Picture* JumpTo(unsigned long time, FrameCtrl* frameCtrl);
    // Deletes conditions from the head until at most `count` are left.
    void DropConditions(int count);
    void ForgetChildren();

    unsigned long m_dwNextTime;
    unsigned long m_dwPicStart = 0;
    Node* m_pCurNode = nullptr;
    Picture* m_pCurPicture = nullptr;
    int m_nMirror = 0;
    int m_nLastSound = -1;
    int m_bKill = 0;
    NodeSequence* m_pFather = nullptr;
    CList<int, int> m_SoundList{10};
    FrameCtrl* m_pFrameCtrl;
    CList<ReturnState*, ReturnState*> m_ReturnStack{10};
    ConditionList m_RepCondList{10};
    CList<NodeSequence*, NodeSequence*> m_Children{10};
    // Inside PicAt a jump only records itself and PicAt goes on from the
    // new frame control, so that chains of jumps do not nest calls.
    int m_nPicAtDepth = 0;
    int m_nJumps = 0;                // jumps in the PicAt running now
    bool m_bJumped = false;          // a goto or gosub is waiting for PicAt
    unsigned long m_dwJumpTime = 0;  // its time
};
