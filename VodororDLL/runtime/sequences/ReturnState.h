#pragma once
// What a gosub keeps to return to: the frame control and the gosub node it
// left, and how many repeat conditions the sequence held then, so that the
// return (or a goto inside the subroutine) drops only the conditions pushed
// since.
class FrameCtrl;
class Node;

class ReturnState {
public:
    ReturnState(FrameCtrl* frameCtrl, Node* node, int conditionCount)
        : m_pFrameCtrl(frameCtrl), m_pNode(node), m_nRepConds(conditionCount) {}
    ReturnState(const ReturnState&) = delete;
    ReturnState& operator=(const ReturnState&) = delete;

    // Deletes a record; null is ignored.
    static void Kill(ReturnState* state) { delete state; }

    FrameCtrl* GetFrameCtrl() const { return m_pFrameCtrl; }
    Node* GetNode() const { return m_pNode; }
    int GetRepCondCount() const { return m_nRepConds; }

private:
    FrameCtrl* m_pFrameCtrl;
    Node* m_pNode;
    int m_nRepConds;
};
