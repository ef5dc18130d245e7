// Dragging a button or its group's matrix, the cancelled drag and the OLE
// drop functions of buttons.
#include <algorithm>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/CObString.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// The screen size a drag keeps the button on when the object has no screen.
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// The sequence kind of a drag begun with the right mouse button.
constexpr auto kRightDrag = static_cast<DynaSeq::SeqKind>(6);

// Without a page the mouse reads as (0, 0) at the start of a drag and at each step alike, so such
// a drag has no mouse travel.
POINT MouseOf(Page* page) {
    POINT mouse{0, 0};
    if (page != nullptr) page->GetMousePos(&mouse);
    return mouse;
}

// The drop function of that name in the page's class or its base classes.
PageDragAndDropFunction SearchFunc(Page* page, const char* name) {
    // The walk goes from the page's own class towards its bases and stops at the first match, so a
    // function in a derived class hides one of the same name further down the chain.
    for (PageListNode* node = page != nullptr ? page->GetPageListNode() : nullptr; node != nullptr;
         node = node->m_pBase) {
        for (PageDragAndDropFuncNode* f = node->m_pDragAndDropFuncs; f != nullptr; f = f->m_pNext) {
            if (f->m_pszName != nullptr && std::strcmp(f->m_pszName, name) == 0) return f->m_pFunction;
        }
    }
    // A null page and a null name, which the constructor below turns into "", normally end here
    // too. The null result makes ExecDropFunc answer 0.
    QVDebugMonitor("VodororDLL_Error", "::OLEDragAndDropData::SearchFunc: %s not found!", name);
    return nullptr;
}

}  // namespace

OnButton::DragData::DragData(TransformMatrix* matrix, short minX, short minY, short maxX, short maxY, int margin)
    : m_pMatrix(matrix), m_nMinX(minX), m_nMinY(minY), m_nMaxX(maxX), m_nMaxY(maxY), m_nScreenMargin(margin) {}

// Both names are looked up once, here, while the parameters are kept as pointers and evaluated
// again at each call in ExecDropFunc.
OnButton::OLEDragAndDropData::OLEDragAndDropData(CObString* checkFunc, SimpString* checkParm, CObString* doFunc,
                                                 SimpString* doParm, Page* page)
    : m_pfnCheck(SearchFunc(page, checkFunc != nullptr ? static_cast<const char*>(*checkFunc) : "")),
      m_pCheckParm(checkParm),
      m_pfnDo(SearchFunc(page, doFunc != nullptr ? static_cast<const char*>(*doFunc) : "")),
      m_pDoParm(doParm) {}

// The button owns its drag data. The comparison lets the current pointer be set again without
// being freed under it.
void OnButton::SetDragData(DragData* data) {
    if (data != m_pDragData) delete m_pDragData;
    m_pDragData = data;
}

void OnButton::SetRDragData(DragData* data) {
    if (data != m_pRDragData) delete m_pRDragData;
    m_pRDragData = data;
}

namespace {
// The pointer comes by reference so that missing data can be created in place. Existing data keeps
// its matrix, screen margin and start values; only the four limits change. They are stored as
// short, so they must lie between -32768 and 32767.
void SetMinMax(OnButton::DragData*& data, int minX, int minY, int maxX, int maxY) {
    if (data == nullptr) {
        data = new OnButton::DragData(nullptr, static_cast<short>(minX), static_cast<short>(minY),
                                      static_cast<short>(maxX), static_cast<short>(maxY),
                                      OnButton::DragData::kNoScreenLimit);
        return;
    }
    data->m_nMinX = static_cast<short>(minX);
    data->m_nMinY = static_cast<short>(minY);
    data->m_nMaxX = static_cast<short>(maxX);
    data->m_nMaxY = static_cast<short>(maxY);
}
}  // namespace

void OnButton::SetDragMinMax(int minX, int minY, int maxX, int maxY) { SetMinMax(m_pDragData, minX, minY, maxX, maxY); }

void OnButton::SetRDragMinMax(int minX, int minY, int maxX, int maxY) {
    SetMinMax(m_pRDragData, minX, minY, maxX, maxY);
}

// The other button must have drag data. This button gets an object of its own to delete, but the
// matrix pointer is shared, so both buttons then drag the same matrix. The start and offset values
// are not carried over; StartDrag sets them.
void OnButton::CopyDragDataFrom(OnButton* other) {
    const DragData* from = other->m_pDragData;
    SetDragData(new DragData(from->m_pMatrix, from->m_nMinX, from->m_nMinY, from->m_nMaxX, from->m_nMaxY,
                             from->m_nScreenMargin));
}

void OnButton::SetOLEDragAndDropData(OLEDragAndDropData* data) {
    if (data != m_pOLEDragAndDropData) delete m_pOLEDragAndDropData;
    m_pOLEDragAndDropData = data;
}

// The RL states count here and in IsRDragging, so both drags can run at once when the button has
// data for both.
bool OnButton::IsDragging() {
    return m_pDragData != nullptr &&
           (m_eState == Active || m_eState == ActiveOut || m_eState == RLActive || m_eState == RLActiveOut);
}

bool OnButton::IsRDragging() {
    return m_pRDragData != nullptr &&
           (m_eState == RActive || m_eState == RActiveOut || m_eState == RLActive || m_eState == RLActiveOut);
}

DynaSeq* OnButton::GetBeginDragSeq() { return m_pDynaButton != nullptr ? m_pDynaButton->GetBeginDragSeq() : nullptr; }

DynaSeq* OnButton::GetRBeginDragSeq() { return m_pDynaButton != nullptr ? m_pDynaButton->GetRBeginDragSeq() : nullptr; }

// The sequence is asked for through the virtual getter, so a derived button that supplies its own
// sequence is counted as well.
bool OnButton::DoesBeginDrag() { return m_pfnBeginDrag != nullptr || GetBeginDragSeq() != nullptr; }

bool OnButton::DoesBeginRDrag() { return m_pfnBeginRDrag != nullptr || GetRBeginDragSeq() != nullptr; }

// The page function comes first; the sequence runs only when there is none, never both.
void OnButton::BeginDrag() {
    if (m_pfnBeginDrag != nullptr) {
        Call(m_pfnBeginDrag);
    } else if (DynaSeq* seq = GetBeginDragSeq()) {
        seq->Execute(m_pCallbackPage, m_pDynaButton != nullptr ? m_pDynaButton->GetCloneHandler() : nullptr,
                     DynaSeq::kDrag);
    }
}

void OnButton::BeginRDrag() {
    if (m_pfnBeginRDrag != nullptr) {
        Call(m_pfnBeginRDrag);
    } else if (DynaSeq* seq = GetRBeginDragSeq()) {
        seq->Execute(m_pCallbackPage, m_pDynaButton != nullptr ? m_pDynaButton->GetCloneHandler() : nullptr,
                     kRightDrag);
    }
}

// With a matrix the origin is where it puts the point (0, 0), computed in place in x and y;
// otherwise it is the button's own position.
CPoint32 OnButton::DragOrigin(const DragData* data) const {
    if (data->m_pMatrix == nullptr) return CPoint32(m_nX, m_nY);
    int x = 0;
    int y = 0;
    data->m_pMatrix->Apply(x, y);
    return CPoint32(x, y);
}

// Records what DragStep measures from: the rectangle last drawn, the origin that belongs to it and
// the mouse position. It must run before the first DragStep of a drag.
void OnButton::StartDrag(DragData* data) {
    m_DragRect = GetLastDisplayRect();
    m_DragRectOrigin = m_DragOriginSet = DragOrigin(data);
    const POINT mouse = MouseOf(m_pTopPage);
    data->m_nStartX = mouse.x;
    data->m_nStartY = mouse.y;
    int x = 0;
    int y = 0;
    // Applied to (0, 0), the inverse of a plain shift by (30, 10) gives (-30, -10). DragStep
    // subtracts this offset, which adds the old shift to the mouse travel. Without a matrix the
    // offset stays (0, 0).
    if (data->m_pMatrix != nullptr) data->m_pMatrix->ApplyInverse(x, y);
    data->m_nOffsetX = x;
    data->m_nOffsetY = y;
}

// Each step computes the position afresh from the start of the drag, not from the step before, so
// clamping in one step leaves no error in the next. The screen limit is applied last and therefore
// wins over the minimum and maximum.
void OnButton::DragStep(DragData* data, bool right) {
    const POINT mouse = MouseOf(m_pTopPage);
    int vx = mouse.x - data->m_nStartX;
    int vy = mouse.y - data->m_nStartY;
    // The restriction works on the bare mouse travel, before the offset and the limits come in.
    if (m_pDynaButton != nullptr) m_pDynaButton->RestrictDrag(right, vx, vy);
    // Mouse from 100 to 130 with an offset of -20 gives 30 + 20 = 50; a maximum of 40 then cuts it
    // to 40.
    vx -= data->m_nOffsetX;
    vy -= data->m_nOffsetY;
    // Minimum first, then maximum: with the minimum above the maximum the
    // maximum wins.
    vx = std::min(std::max(vx, static_cast<int>(data->m_nMinX)), static_cast<int>(data->m_nMaxX));
    vy = std::min(std::max(vy, static_cast<int>(data->m_nMinY)), static_cast<int>(data->m_nMaxY));

    const int margin = data->m_nScreenMargin;
    // Data created by SetMinMax has no screen limit and skips this block, as do buttons on window
    // child pages.
    if (margin != DragData::kNoScreenLimit && !IsWinChildPage()) {
        // The rectangle shows the last drawing and may lag behind the position already set.
        // Rectangle minus origin gives the button's extent around its origin only if both belong
        // to the same drawing, so the origin is renewed only when the rectangle has changed.
        const CRect2 r = GetLastDisplayRect();
        if (r.left != m_DragRect.left || r.top != m_DragRect.top || r.right != m_DragRect.right ||
            r.bottom != m_DragRect.bottom) {
            // Redrawn since the last step, at the origin that step set.
            m_DragRect = r;
            m_DragRectOrigin = m_DragOriginSet;
        }
        LiveScreen* screen = m_pActObj != nullptr ? m_pActObj->GetScreen() : nullptr;
        const int w = screen != nullptr ? static_cast<int>(screen->GetSizeX()) : kDefaultScreenWidth;
        const int h = screen != nullptr ? static_cast<int>(screen->GetSizeY()) : kDefaultScreenHeight;
        const int ox = m_DragRectOrigin.x;
        const int oy = m_DragRectOrigin.y;
        // Horizontally at least `margin` pixels of the button stay on
        // screen; vertically the whole button stays `margin` pixels inside.
        if (r.left - ox + vx > w - margin) vx = w - margin - r.left + ox;
        // With a screen width of 1024, a margin of 10 and a button reaching from 0 to 100 around
        // its origin, vx stays between -90 and 1014.
        if (r.right - ox + vx < margin) vx = margin - r.right + ox;
        // For a button 100 high on a screen of 768 with a margin of 10, vy stays between 10 and
        // 658. The top is checked last, so a button too tall for the screen keeps its top edge at
        // the margin.
        if (r.bottom - oy + vy > h - margin) vy = h - margin - r.bottom + oy;
        if (r.top - oy + vy < margin) vy = margin - r.top + oy;
    }

    if (data->m_pMatrix != nullptr) {
        data->m_pMatrix->Reinit(vx, vy, 2);
    } else {
        MoveTo(vx, vy);
    }
    // Kept apart from m_DragRectOrigin until a later step sees a changed rectangle, since the
    // drawing still shows the old position.
    m_DragOriginSet = DragOrigin(data);
}

// The cancel function and the click run while the dragged object is still where the drag left it;
// only then is it put back, redrawn and reported as left.
bool OnButton::CancelDrag() {
    Call(m_pfnCancelDrag);
    Click();
    if (m_pDragData != nullptr) {
        if (m_pDragData->m_pMatrix != nullptr) {
            // The negated offset is the shift the matrix had at the start: an offset of (-30, -10)
            // restores (30, 10).
            m_pDragData->m_pMatrix->Reinit(-m_pDragData->m_nOffsetX, -m_pDragData->m_nOffsetY, 1);
        } else {
            MoveTo(-m_pDragData->m_nOffsetX, -m_pDragData->m_nOffsetY);
        }
    }
    m_eState = Inactive;
    Refresh();
    CallOutofFunc();
    return true;
}

// Asks in two stages: first the page's COMCallFunction with the button's name, then the page class
// function from the OLE data. The result starts at -1, so a call that nobody answers falls through
// to the second stage.
int OnButton::ExecDropFunc(bool drop, IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (m_pDynaButton != nullptr && m_pPage != nullptr) {
        static constexpr const char* kCheck[] = {"CheckDragDrop", "CheckDragDrop", "CheckRDragDrop", "CheckRLDragDrop"};
        static constexpr const char* kDo[] = {"DoDragDrop", "DoDragDrop", "DoRDragDrop", "DoRLDragDrop"};
        // The low two bits are MK_LBUTTON and MK_RBUTTON; other keys are masked off. Right button
        // with Ctrl is 10, and 10 & 3 = 2 picks the RDragDrop name. With neither button set the
        // plain name is used.
        const char* function = (drop ? kDo : kCheck)[keyState & 3];
        const char* name = m_pDynaButton->GetName();
        int result = -1;
        m_pPage->COMCallFunction(function, name != nullptr ? name : "", data, 4, &result);
        // Zero means the call was handled: a check then reports DROPEFFECT_COPY (1), a drop
        // DROPEFFECT_NONE (0).
        if (result == 0) {
            *effect = drop ? 0 : 1;
            return 1;
        }
        // On a check, -2 refuses the data outright and the class function is not asked. On a drop
        // the same value goes on to the class function.
        if (!drop && result == -2) {
            *effect = 0;
            return 0;
        }
    }
    *effect = 0;
    if (m_pOLEDragAndDropData == nullptr) return 0;
    const PageDragAndDropFunction function = drop ? m_pOLEDragAndDropData->m_pfnDo : m_pOLEDragAndDropData->m_pfnCheck;
    SimpString* parameter = drop ? m_pOLEDragAndDropData->m_pDoParm : m_pOLEDragAndDropData->m_pCheckParm;
    if (function == nullptr || m_pCallbackPage == nullptr) return 0;
    // The text is a local evaluated for this call, so the page function must not keep the pointer
    // it gets.
    const CString text =
        parameter != nullptr
            ? parameter->Char(m_pCallbackPage, m_pDynaButton != nullptr ? m_pDynaButton->GetCloneHandler() : nullptr)
            : CString("");
    return CallPageFunction(m_pCallbackPage->PtrUmbastler2(), function, 0, static_cast<const char*>(text), data,
                            keyState, point, effect);
}

int OnButton::ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    return ExecDropFunc(false, data, keyState, point, effect);
}

int OnButton::ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    return ExecDropFunc(true, data, keyState, point, effect);
}
