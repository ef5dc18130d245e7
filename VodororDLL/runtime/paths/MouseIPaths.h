#pragma once
// Motion descriptions that follow the page's mouse: MouseIPath (the mouse
// position plus an offset, used for drawn cursors), Mouse90IPath (with Ctrl
// held, only along the horizontal or vertical line through an anchor) and
// MouseGridPath (snapping to guide lines and a grid).  The two kinds are not
// archived on their own: they keep MouseIPath's class and archive form.
//
// Archive form of MouseIPath: the IPath part, then version 3 (accepted
// 1..3, per object while <= 2); versions 2 and 3 carry the offset x and y
// (16-bit).
#include "Platform/mfc/TypedList.h"
#include "VodororDLL/runtime/paths/IPath.h"

class MouseIPath : public IPath {
    DECLARE_SERIAL(MouseIPath)
public:
    MouseIPath() = default;
    MouseIPath(short offsetX, short offsetY) : m_nOffsetX(offsetX), m_nOffsetY(offsetY) {}

    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void SetOffset(short x, short y) {
        m_nOffsetX = x;
        m_nOffsetY = y;
    }
    void Serialize(CArchive& ar) override;

    static short sm_versionMouseIPath;

protected:
    // The mouse position of the adaptor's page; (0, 0) without a page.
    static CPoint32 MouseOf(ActIPath* ap);
    // While Ctrl is held: the point on the horizontal or the vertical line
    // through the anchor nearer to the mouse.
    static CPoint32 AlongAnchorLines(CPoint32 anchor, CPoint32 mouse);
    // Whether Ctrl is down, as of the last input taken.
    static bool CtrlDown();

    short m_nOffsetX = 0;
    short m_nOffsetY = 0;
};

class Mouse90IPath : public MouseIPath {
public:
    Mouse90IPath(int anchorX, int anchorY) : m_nAnchorX(anchorX), m_nAnchorY(anchorY) {}

    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    // Also forgets the last position.
    void Init(ActIPath* ap, ActiveObject* object) override;

    int m_nAnchorX;
    int m_nAnchorY;
    CPoint32 m_LastPos;
};

class MouseGridPath : public MouseIPath {
public:
    // A guide line: a vertical line snaps x, a horizontal one y.
    struct GuideLine {
        int nCoordinate;
        unsigned char bHorizontal;
    };

    MouseGridPath(int anchorX, int anchorY) : m_nAnchorX(anchorX), m_nAnchorY(anchorY) {}
    ~MouseGridPath() override;

    // The mouse position, snapped to the guide lines and then to the grid
    // when those are on; with Ctrl held and HonorCtrl on, as Mouse90IPath.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    // Also forgets the last position.
    void Init(ActIPath* ap, ActiveObject* object) override;

    // The background moved by (dx, dy): the anchor and the origin follow.
    void BackgroundScrolled(int dx, int dy);
    // Whether Ctrl constrains every grid path (off at start).
    static void HonorCtrl(bool honor) { sm_bHonorCtrl = honor; }

    // Set directly by the path's user.  The path owns the guide lines.
    int m_nAnchorX;
    int m_nAnchorY;
    CPoint32 m_LastPos;
    CList<GuideLine*, GuideLine*> m_GuideLines{10};
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    int m_nObjectWidth = 0;
    int m_nObjectHeight = 0;
    unsigned char m_bSnapToGrid = 0;
    unsigned char m_bSnapToLines = 0;
    int m_nGridHeight = 32;
    int m_nGridWidth = 32;

    static bool sm_bHonorCtrl;
};
