// The player of node trees: jumps, the return stack, repeat conditions,
// sounds and child sequences.
#include "VodororDLL/runtime/sequences/NodeSequence.h"

#include <cstdint>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/runtime/sequences/ReturnState.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/sound/SoundLibrary.h"

// Plays node trees turn by turn. Without a current node, PicAt takes the root for the direction
// from the frame control and starts it; the node reached then runs its cycle and sets times,
// picture and mirroring through BeginPictureDisplay and ShowPicture. Goto, Gosub and Return change
// the frame control and current node, and the return stack remembers how many repeat conditions
// belong to the callers. An ended sequence passes its kill flag on to its active object.
NodeSequence::NodeSequence(unsigned long start, FrameCtrl* frameCtrl, ActiveObject* object)
    : Sequence(start, object), m_dwNextTime(static_cast<DWORD>(start)), m_pFrameCtrl(frameCtrl) {}

NodeSequence::~NodeSequence() {
    while (!m_ReturnStack.IsEmpty()) ReturnState::Kill(m_ReturnStack.RemoveHead());
    // The father lists this sequence by plain pointer, so the entry must go before the object
    // does.
    if (m_pFather) m_pFather->RemoveChild(this);
    ForgetChildren();
    DropConditions(0);
}

// Clearing each child's father keeps the child's own destructor from calling RemoveChild on a
// sequence that is gone.
void NodeSequence::ForgetChildren() {
    while (!m_Children.IsEmpty()) {
        NodeSequence* child = m_Children.RemoveHead();
        child->SetKillflag();
        child->m_pFather = nullptr;
    }
}

// The newest conditions must be at the head for this to drop the right ones: with 5 held and a
// count of 2, the first three are deleted and the two oldest stay.
void NodeSequence::DropConditions(int count) {
    while (m_RepCondList.GetCount() > count && !m_RepCondList.IsEmpty()) delete m_RepCondList.RemoveHead();
}

Page* NodeSequence::GetPage() const {
    LiveScreen* screen = m_pActiveObject ? m_pActiveObject->GetScreen() : nullptr;
    return screen ? screen->GetPage() : nullptr;
}

int NodeSequence::DirectionAt(unsigned long time) const {
    return m_pActiveObject ? m_pActiveObject->CurrentDirection(time) : 0;
}

// The 1000th jump is still allowed and the 1001st ends the sequence. Clearing the jump mark and
// the current node leaves nothing for PicAt to follow.
bool NodeSequence::CountJump() {
    if (++m_nJumps <= kMaxJumpsPerTurn) return true;
    QVDebugMonitor("VodororDLL_Error",
                   "NodeSequence::PicAt - %d jumps without a picture in \"%s\": the sequence ends\n", kMaxJumpsPerTurn,
                   m_pFrameCtrl ? static_cast<const char*>(m_pFrameCtrl->GetName()) : "");
    m_bJumped = false;
    m_bKill = 1;
    m_pCurNode = nullptr;
    return false;
}

Picture* NodeSequence::PicAt(unsigned long now, int direction) {
    // Counts PicAt's nesting also when a node throws.
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{m_nPicAtDepth};
    // Only the outermost call resets the jump count, so nested calls share one limit. The guard
    // above holds a reference and lowers the depth on every way out.
    if (m_nPicAtDepth++ == 0) m_nJumps = 0;
    if (m_bKill) {
        // An ended sequence starts nothing again.
        if (m_pActiveObject) m_pActiveObject->SetKillflag(1);
        return m_pCurPicture;
    }
    int dir = direction;
    unsigned long start = now;
    for (;;) {
        m_bJumped = false;
        if (!m_pCurNode) {
            Node* root = m_pFrameCtrl ? m_pFrameCtrl->GetNode(dir) : nullptr;
            if (!root) {
                // Nothing for this direction: no picture, and the next turn
                // tries again.
                return nullptr;
            }
            // Starts from the turn's time, or after a jump from the jump's time.
            root->StartCycle(this, start);
        }
        // A root started just above also gets its cycle in this same turn, unless its start
        // jumped, ended the sequence or left no current node.
        if (!m_bJumped && m_pCurNode && !m_bKill) m_pCurNode->AnimationCycle(this, now);
        // The order matters: CountJump changes the count and may end the sequence, so it is asked
        // only when a jump is waiting and the sequence is still alive.
        if (!m_bJumped || m_bKill || !CountJump()) break;
        // A goto or gosub: go on at the new frame control from its time.
        start = m_dwJumpTime;
        dir = DirectionAt(start);
    }
    if (m_bKill && m_pActiveObject) m_pActiveObject->SetKillflag(1);
    if (m_pActiveObject) m_pActiveObject->SetMirrorMode(static_cast<short>(m_nMirror));
    return m_pCurPicture;
}

// Inside a subroutine the caller's conditions survive. If the gosub came with 2 conditions held
// and the subroutine added 1, the goto drops that 1 and keeps the 2.
Picture* NodeSequence::Goto(unsigned long time, FrameCtrl* frameCtrl) {
    if (m_ReturnStack.IsEmpty()) {
        DropConditions(0);
    } else {
        DropConditions(m_ReturnStack.GetHead()->GetRepCondCount());
    }
    return JumpTo(time, frameCtrl);
}

Picture* NodeSequence::Gosub(unsigned long time, FrameCtrl* frameCtrl) {
    // Must be saved before JumpTo, which replaces the frame control and clears the current node.
    m_ReturnStack.AddHead(new ReturnState(m_pFrameCtrl, m_pCurNode, m_RepCondList.GetCount()));
    return JumpTo(time, frameCtrl);
}

Picture* NodeSequence::JumpTo(unsigned long time, FrameCtrl* frameCtrl) {
    m_pFrameCtrl = frameCtrl;
    // BeginPictureDisplay starts a display at the next time, so the first picture after the jump
    // starts at the jump's own time.
    m_dwNextTime = static_cast<DWORD>(time);
    m_dwStartTime = time;
    // Without a current node, PicAt fetches and starts the root of the new frame control.
    m_pCurNode = nullptr;
    // Inside PicAt the jump is taken by PicAt's loop; from outside, at once.
    if (m_nPicAtDepth > 0) {
        m_bJumped = true;
        m_dwJumpTime = time;
        return m_pCurPicture;
    }
    return PicAt(time, DirectionAt(time));
}

// Goes back to the gosub node itself, not to a root, and marks no jump. The next time stays as the
// subroutine left it, so the caller's next display follows on from there. With nothing to return
// to, the sequence ends.
Picture* NodeSequence::Return(unsigned long time) {
    if (m_ReturnStack.IsEmpty()) {
        m_bKill = 1;
        return nullptr;
    }
    ReturnState* state = m_ReturnStack.RemoveHead();
    DropConditions(state->GetRepCondCount());
    m_pFrameCtrl = state->GetFrameCtrl();
    m_pCurNode = state->GetNode();
    ReturnState::Kill(state);
    // Inside PicAt the catch-up loop goes on from the gosub node itself.
    if (m_nPicAtDepth > 0) return m_pCurPicture;
    return PicAt(time, DirectionAt(time));
}

// Releases one condition per call, the first waiting one from the head; conditions further down go
// on waiting.
void NodeSequence::Continue() {
    POSITION pos = m_RepCondList.GetHeadPosition();
    while (pos) {
        Condition* condition = m_RepCondList.GetNext(pos);
        if (condition && condition->m_bWaitContinue) {
            condition->m_bWaitContinue = 0;
            return;
        }
    }
}

void NodeSequence::PlayingSound(int id) {
    m_nLastSound = id;
    // The list keeps the sounds that may still play, for StopSounds: those
    // that ended meanwhile go, so a sound repeated for ever does not make it
    // grow.
    for (POSITION pos = m_SoundList.GetHeadPosition(); pos != nullptr;) {
        // GetNext moves pos on before the entry is removed, so the walk never continues from a
        // deleted position.
        const POSITION at = pos;
        if (!IsWavePlaying(m_SoundList.GetNext(pos))) m_SoundList.RemoveAt(at);
    }
    m_SoundList.AddTail(id);
}

void NodeSequence::StoppingSound(int id) {
    POSITION pos = m_SoundList.GetHeadPosition();
    while (pos) {
        const POSITION at = pos;
        if (m_SoundList.GetNext(pos) == id) {
            m_SoundList.RemoveAt(at);
            return;
        }
    }
}

void NodeSequence::StopSounds() {
    const int noScreen = !m_pActiveObject || !m_pActiveObject->GetScreen();
    while (!m_SoundList.IsEmpty()) {
        const int id = m_SoundList.RemoveHead();
        // The callback is taken off before the stop, so that stopping the sound leaves nothing to
        // notify.
        SetNotifyCallBack(static_cast<DWORD>(id), nullptr, 0, 0);
        StopPlayingMemoryWave(id, noScreen);
    }
    // -1 stands for no sound; StopSoundNode tests for it.
    m_nLastSound = -1;
}

// The child object takes over this object's screen and z-order, and its sequence starts at the
// current clock time. The null path is turned away before anything is allocated.
NodeSequence* NodeSequence::AddChild(FrameCtrl* frameCtrl, IPath* path) {
    if (!path) return nullptr;
    LiveScreen* screen = m_pActiveObject ? m_pActiveObject->GetScreen() : nullptr;
    const short zOrder = m_pActiveObject ? m_pActiveObject->GetZOrder() : 0;
    const unsigned long now = animTimeGetTime();
    auto* object = new ActiveObject(screen, zOrder);
    auto* child = new NodeSequence(now, frameCtrl, object);
    object->SetIPath(path);
    object->SetSequence(child);
    m_Children.AddTail(child);
    child->m_pFather = this;
    return child;
}

// Only takes the entry out of the list. The child's father pointer stays set; Unchain clears it as
// well.
void NodeSequence::RemoveChild(NodeSequence* child) {
    POSITION pos = m_Children.GetHeadPosition();
    while (pos) {
        const POSITION at = pos;
        if (m_Children.GetNext(pos) == child) {
            m_Children.RemoveAt(at);
            return;
        }
    }
}

NodeSequence* NodeSequence::GetChild(FrameCtrl* frameCtrl) {
    POSITION pos = m_Children.GetHeadPosition();
    while (pos) {
        NodeSequence* child = m_Children.GetNext(pos);
        if (child->m_pFrameCtrl == frameCtrl) return child;
    }
    return nullptr;
}

void NodeSequence::Unchain() {
    if (m_pFather) m_pFather->RemoveChild(this);
    m_pFather = nullptr;
}

// Keeps the frame control, so after a goto the replay begins at the goto's target. With no current
// node, the next PicAt starts from the root again.
void NodeSequence::Restart() {
    Unchain();
    ForgetChildren();
    DropConditions(0);
    m_pCurNode = nullptr;
    m_pCurPicture = nullptr;
    m_dwPicStart = 0;
    m_nMirror = 0;
    m_nLastSound = -1;
    // Without this the first display would start at the old end time and the replay would try to
    // catch up.
    m_dwNextTime = animTimeGetTime();
}

void NodeSequence::BeginPictureDisplay(Node* node, Value* duration, unsigned long time) {
    // How long a picture without a duration shows.
    constexpr unsigned long kDefaultDuration = 120;
    // If the last display ended at 1000, the turn comes at 1030 and the duration is 200, this one
    // runs from 1000 to 1200. With duration 0 it ends at 1030.
    SetPicStart(GetNextTime());
    if (duration) {
        const LONG ms = duration->GetValue(GetPage());
        // A duration below 0 counts as 0: it would put the end of the
        // display before the last one and keep the catch-up loop running.
        if (ms <= 0) {
            SetNextTime(time);
        } else {
            SetNextTime(GetNextTime() + static_cast<unsigned long>(ms));
        }
    } else {
        SetNextTime(GetNextTime() + kDefaultDuration);
    }
    // From now on PicAt runs this node's cycle instead of fetching a root.
    SetCurNode(node);
}

void NodeSequence::ShowPicture(Picture* picture, int mirrored) {
    SetCurPicture(picture);
    SetMirror(!picture || picture->IsMaskOnly() ? -1 : mirrored);
}
