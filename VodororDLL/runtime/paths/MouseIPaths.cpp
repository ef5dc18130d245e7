// Motion descriptions that follow the page's mouse.
#include "VodororDLL/runtime/paths/MouseIPaths.h"

#include <cstdint>
#include <cstdlib>

#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"

IMPLEMENT_SERIAL_VERSION(MouseIPath);

IMPLEMENT_SERIAL(MouseIPath, IPath, 1)

bool MouseGridPath::sm_bHonorCtrl = false;

namespace {

constexpr short kMouseVersion = 3;
constexpr short kMouseOldest = 1;
constexpr short kMousePerObject = 2;
constexpr short kMouseFirstWithOffset = 2;

// Distance from a guide line within which a coordinate snaps to it.
constexpr int64_t kSnapRange = 15;
// The best distances start beyond any snap.
constexpr int64_t kNoSnap = 32000;

bool Near(int64_t c, int64_t v) { return v - kSnapRange < c && c < v + kSnapRange; }

// Snaps one coordinate to a guide line at c, as the object's low edge, its
// middle or its high edge would touch it: p is the absolute coordinate,
// origin the grid origin, size the object's extent on this axis.
void SnapToLine(int64_t c, int64_t& p, int64_t origin, int64_t size, int64_t& best) {
    const int64_t r = p - origin;
    const int64_t half = size / 2;
    if (Near(c, r) && c - r < best) {
        best = c - r;
        p = c + origin + 1;
    } else if (size != 0) {
        if (Near(c, r + half) && c - half - r < best) {
            best = c - half - r;
            p = c - half + origin + 1;
        } else if (Near(c, r + size) && c - size - r < best) {
            best = c - size - r;
            p = c - size + origin + 1;
        }
    }
}

// The grid line at or below p (toward zero), one pixel past the origin.  A
// grid size of 0 snaps nothing.
int64_t SnapToGrid(int64_t p, int64_t size, int64_t origin) {
    if (size == 0) return p;
    return size * (p / size) + origin + 1;
}

}  // namespace

// ---- MouseIPath ------------------------------------------------------------------

CPoint32 MouseIPath::MouseOf(ActIPath* ap) {
    POINT mouse{0, 0};
    if (Page* page = PageOf(ap)) page->GetMousePos(&mouse);
    return CPoint32(mouse.x, mouse.y);
}

bool MouseIPath::CtrlDown() { return (GetKeyState(VK_CONTROL) & 0xFFF0) != 0; }

CPoint32 MouseIPath::AlongAnchorLines(CPoint32 anchor, CPoint32 mouse) {
    const int64_t ax = std::llabs(static_cast<int64_t>(anchor.x) - mouse.x);
    const int64_t ay = std::llabs(static_cast<int64_t>(anchor.y) - mouse.y);
    return ax < ay ? CPoint32(anchor.x, mouse.y) : CPoint32(mouse.x, anchor.y);
}

CPoint32 MouseIPath::PositionAt(ActIPath* ap, DWORD) {
    const CPoint32 mouse = MouseOf(ap);
    ap->m_nX = static_cast<int>(static_cast<int64_t>(mouse.x) + m_nOffsetX);
    ap->m_nY = static_cast<int>(static_cast<int64_t>(mouse.y) + m_nOffsetY);
    CheckDestConditionList(ap);
    return CPoint32(ap->m_nX, ap->m_nY);
}

void MouseIPath::Serialize(CArchive& ar) {
    IPath::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionMouseIPath, kMouseVersion);
        ar << m_nOffsetX << m_nOffsetY;
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionMouseIPath, kMousePerObject, kMouseOldest, kMouseVersion);
    if (version >= kMouseFirstWithOffset) ar >> m_nOffsetX >> m_nOffsetY;
}

// ---- Mouse90IPath -----------------------------------------------------------------

void Mouse90IPath::Init(ActIPath* ap, ActiveObject* object) {
    MouseIPath::Init(ap, object);
    m_LastPos = CPoint32(0, 0);
}

CPoint32 Mouse90IPath::PositionAt(ActIPath* ap, DWORD) {
    const CPoint32 mouse = MouseOf(ap);
    const CPoint32 p = CtrlDown() ? AlongAnchorLines(CPoint32(m_nAnchorX, m_nAnchorY), mouse) : mouse;
    ap->m_nX = p.x;
    ap->m_nY = p.y;
    CheckDestConditionList(ap);
    m_LastPos = p;
    return p;
}

// ---- MouseGridPath ----------------------------------------------------------------

MouseGridPath::~MouseGridPath() {
    for (POSITION pos = m_GuideLines.GetHeadPosition(); pos;) delete m_GuideLines.GetNext(pos);
}

void MouseGridPath::Init(ActIPath* ap, ActiveObject* object) {
    MouseIPath::Init(ap, object);
    m_LastPos = CPoint32(0, 0);
}

void MouseGridPath::BackgroundScrolled(int dx, int dy) {
    m_nAnchorX -= dx;
    m_nOriginX -= dx;
    m_nAnchorY += dy;
    m_nOriginY += dy;
}

CPoint32 MouseGridPath::PositionAt(ActIPath* ap, DWORD) {
    const CPoint32 mouse = MouseOf(ap);
    CPoint32 p;
    if (sm_bHonorCtrl && CtrlDown()) {
        p = AlongAnchorLines(CPoint32(m_nAnchorX, m_nAnchorY), mouse);
    } else {
        // In 64 bits: sums of coordinates, origins and sizes may pass 32.
        int64_t x = mouse.x;
        int64_t y = mouse.y;
        if (m_bSnapToLines && !m_GuideLines.IsEmpty()) {
            int64_t bestX = kNoSnap;
            int64_t bestY = kNoSnap;
            for (POSITION pos = m_GuideLines.GetHeadPosition(); pos;) {
                const GuideLine* line = m_GuideLines.GetNext(pos);
                if (line->bHorizontal)
                    SnapToLine(line->nCoordinate, y, m_nOriginY, m_nObjectHeight, bestY);
                else
                    SnapToLine(line->nCoordinate, x, m_nOriginX, m_nObjectWidth, bestX);
            }
        }
        if (m_bSnapToGrid) {
            y = SnapToGrid(y, m_nGridHeight, m_nOriginY);
            x = SnapToGrid(x, m_nGridWidth, m_nOriginX);
        }
        p = CPoint32(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    ap->m_nX = p.x;
    ap->m_nY = p.y;
    CheckDestConditionList(ap);
    m_LastPos = p;
    return p;
}
