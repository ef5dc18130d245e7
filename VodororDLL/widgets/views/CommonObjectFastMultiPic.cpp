/*
 * Builds a resizable frame from up to nine picture parts, numbered row by row from the top left:
 * corners 0, 2, 6 and 8 keep their size, while the tiled edges and centre grow in whole steps. The
 * constructors make the parts, and Init adds them to the collection and sets position and size.
 * SetWidth and SetHeight only note a wish; Arrange carries it out through Resize, which picks a
 * layout by the parts present. Reinit exchanges the pictures inside existing parts, which the
 * cycling subclass uses to show another frame.
 */
#include "VodororDLL/widgets/views/CommonObjectFastMultiPic.h"

#include <algorithm>

#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"

namespace {
// The largest multiple of the step not above the length; 0 when negative.
int Fit(int length, int step) {
    // A step of 0 counts as 1, which avoids dividing by zero. Fit(37, 8) is 32; Fit(-20, 8) comes
    // to -16 and so gives 0.
    if (step == 0) step = 1;
    const int fitted = length / step * step;
    return fitted < 0 ? 0 : fitted;
}

Picture* const kNoPictures[CommonObjectFastMultiPic::kParts] = {};
}  // namespace

CommonObjectFastMultiPic::CommonObjectFastMultiPic(CommonObjectEventManager* manager)
    : CommonObjectCollection(manager) {}

CommonObjectFastMultiPic::CommonObjectFastMultiPic(CommonObjectEventManager* manager, const char* const names[kParts],
                                                   short zOrder, int stepX, int stepY, int x, int y, int width,
                                                   int height)
    : CommonObjectCollection(manager) {
    // A name that is null or finds no picture leaves its entry null, and MakeParts then makes no
    // part for it.
    Picture* pictures[kParts] = {};
    Page* page = GetCurrentPage();
    if (page != nullptr && page->GetProject() != nullptr && names != nullptr) {
        for (int i = 0; i < kParts; ++i) {
            if (names[i] != nullptr) pictures[i] = page->GetProject()->Pic(names[i], page->GetScreen());
        }
    }
    MakeParts(pictures, zOrder);
    Init(stepX, stepY, x, y, width, height);
}

CommonObjectFastMultiPic::CommonObjectFastMultiPic(CommonObjectEventManager* manager, Picture* const pictures[kParts],
                                                   short zOrder, int stepX, int stepY, int x, int y, int width,
                                                   int height)
    : CommonObjectCollection(manager) {
    Page* page = GetCurrentPage();
    // A page with a project is required here too, although the pictures are given. Init runs in
    // either case.
    if (page != nullptr && page->GetProject() != nullptr)
        MakeParts(pictures != nullptr ? pictures : kNoPictures, zOrder);
    Init(stepX, stepY, x, y, width, height);
}

void CommonObjectFastMultiPic::MakeParts(Picture* const pictures[kParts], short zOrder) {
    CommonObjectEventManager* manager = GetManager();
    for (int i = 0; i < kParts; ++i) {
        if (pictures[i] == nullptr) continue;
        // Reinit casts the parts back by this same test, so both places must agree on which
        // indices are corners.
        if (IsCorner(i))
            m_pParts[i] = new CommonObjectObject(manager, zOrder, pictures[i]);
        else
            m_pParts[i] = new CommonObjectTiledObject(manager, zOrder, pictures[i], 0, 0, 0, 0);
    }
}

void CommonObjectFastMultiPic::Init(int stepX, int stepY, int x, int y, int width, int height) {
    for (ICommonObject* part : m_pParts) {
        if (part != nullptr) AddObject(part);
    }
    // The corners span the default area. With 8 x 8 corners at (10, 50) and (90, 10), it starts at
    // (10, 10) and measures 88 x 48.
    int minX = 9000, minY = 9000, maxX = -9000, maxY = -9000;
    for (int i : {0, 2, 6, 8}) {
        ICommonObject* corner = m_pParts[i];
        if (corner == nullptr) continue;
        const tagPOINT32 pos = corner->GetPos();
        minX = std::min(minX, pos.x);
        minY = std::min(minY, pos.y);
        maxX = std::max(maxX, pos.x + corner->GetWidth());
        maxY = std::max(maxY, pos.y + corner->GetHeight());
    }
    m_nStepX = stepX;
    m_nStepY = stepY;
    // Only -1 in both values asks for the default; a single -1 is an ordinary coordinate. The size
    // below follows the same rule.
    if (x == -1 && y == -1) {
        x = minX;
        y = minY;
    }
    // Steps and position come before Arrange, because Resize reads both.
    SetPos(x, y);
    if (width == -1 && height == -1) {
        width = maxX - minX;
        height = maxY - minY;
    }
    SetWidth(width);
    SetHeight(height);
    // Set by hand because SetWidth and SetHeight leave the flag alone when the value equals the
    // one already wanted.
    m_bRearrange = true;
    Arrange();
}

ICommonObject* CommonObjectFastMultiPic::GetPart(int index) const {
    return index >= 0 && index < kParts ? m_pParts[index] : nullptr;
}

ICommonObject* CommonObjectFastMultiPic::ExportChild(ICommonObject* child) {
    ICommonObject* exported = CommonObjectCollection::ExportChild(child);
    if (exported != nullptr) {
        // The slot is cleared so that Resize and Reinit no longer touch a part that has left. Its
        // absence can also switch Resize to another layout.
        for (ICommonObject*& part : m_pParts) {
            if (part == exported) part = nullptr;
        }
    }
    return exported;
}

bool CommonObjectFastMultiPic::IsObjectType(int type) {
    // Part 0 alone decides, so a frame made of edges without corners counts as empty.
    if (type == kEmpty) return m_pParts[0] == nullptr;
    return type == kFastMultiPic || CommonObjectCollection::IsObjectType(type);
}

int CommonObjectFastMultiPic::GetWidth() { return CommonObjectCollection::GetWidth(); }
int CommonObjectFastMultiPic::GetHeight() { return CommonObjectCollection::GetHeight(); }

void CommonObjectFastMultiPic::SetWidth(int width) {
    // Compared with the wish, not the real width, since the two may differ: asked for 100 with
    // corners of 8 and a step of 10, the parts span 96. Asking for 100 again then costs no new
    // layout.
    if (width == m_nWantedWidth) return;
    m_nWantedWidth = width;
    m_bRearrange = true;
}

void CommonObjectFastMultiPic::SetHeight(int height) {
    if (height == m_nWantedHeight) return;
    m_nWantedHeight = height;
    m_bRearrange = true;
}

void CommonObjectFastMultiPic::Arrange() {
    if (!m_bRearrange) return;
    Resize(m_nWantedWidth, m_nWantedHeight);
    m_bRearrange = false;
    // The parts have moved and changed size, so the collection has to work out its own extent
    // again.
    Recalc();
}

void CommonObjectFastMultiPic::Resize(int w, int h) {
    if (w == GetWidth() && h == GetHeight()) return;
    const tagPOINT32 at = GetPos();
    const int x = at.x;
    const int y = at.y;
    ICommonObject* const* p = m_pParts;
    // A missing part measures 0 and is skipped when placed, so each layout relies only on the
    // parts its condition tests.
    const auto width = [p](int i) { return p[i] != nullptr ? p[i]->GetWidth() : 0; };
    const auto height = [p](int i) { return p[i] != nullptr ? p[i]->GetHeight() : 0; };
    const auto place = [p](int i, int px, int py) {
        if (p[i] != nullptr) p[i]->SetPos(px, py);
    };
    const auto setWidth = [p](int i, int value) {
        if (p[i] != nullptr) p[i]->SetWidth(value);
    };
    const auto setHeight = [p](int i, int value) {
        if (p[i] != nullptr) p[i]->SetHeight(value);
    };

    // Full frame. At (10, 20) with 8 x 8 corners, steps of 10 and a size of 100 x 60, the middle
    // becomes 80 x 40, the top row stands at y 68 and the right corners at x 98.
    if (p[8] != nullptr) {
        const int mw = Fit(w - width(2) - width(0), m_nStepX);
        const int mh = Fit(h - height(6) - height(0), m_nStepY);
        const int top = y + height(6) + mh;
        place(0, x, top);
        place(2, x + width(0) + mw, top);
        place(6, x, y);
        place(8, x + width(0) + mw, y);
        // The top edge lines up with the upper border of corner 0: an edge 5 high beside a corner
        // 8 high starts 3 higher. The right edge is set flush with the outer border in the same
        // way.
        place(1, x + width(0), top + height(0) - height(1));
        setWidth(1, mw);
        place(7, x + width(0), y);
        setWidth(7, mw);
        place(3, x, y + height(6));
        setHeight(3, mh);
        place(5, x + width(0) + mw + width(2) - width(5), y + height(6));
        setHeight(5, mh);
        if (p[4] != nullptr) {
            place(4, x + width(0), y + height(6));
            setWidth(4, mw);
            setHeight(4, mh);
        }
    } else if (p[2] != nullptr) {
        // A horizontal bar of parts 0, 1 and 2; the wanted height has no effect.
        const int mw = Fit(w - width(2) - width(0), m_nStepX);
        place(0, x, y);
        place(2, x + width(0) + mw, y);
        place(1, x + width(0), y);
        setWidth(1, mw);
    } else if (p[6] != nullptr) {
        // A vertical bar of parts 0, 3 and 6; the wanted width has no effect.
        const int mh = Fit(h - height(6) - height(0), m_nStepY);
        place(0, x, y + height(6) + mh);
        place(6, x, y);
        place(3, x, y + height(6));
        setHeight(3, mh);
    } else if (p[3] != nullptr && p[1] != nullptr) {
        // Edges without corners: the side parts' widths and the top and bottom parts' heights take
        // the place of the corner sizes, and the corner areas stay empty.
        const int mw = Fit(w - width(5) - width(3), m_nStepX);
        const int mh = Fit(h - height(7) - height(1), m_nStepY);
        place(1, x + width(3), y + height(7) + mh);
        setWidth(1, mw);
        place(7, x + width(3), y);
        setWidth(7, mw);
        place(3, x, y + height(7));
        setHeight(3, mh);
        place(5, x + mw + width(3), y + height(7));
        setHeight(5, mh);
        if (p[4] != nullptr) {
            place(4, x + width(3), y + height(7));
            setWidth(4, mw);
            setHeight(4, mh);
        }
    }
}

void CommonObjectFastMultiPic::Reinit(Picture* const pictures[kParts]) {
    if (pictures == nullptr) return;
    for (int i = 0; i < kParts; ++i) {
        Picture* picture = pictures[i];
        // No part is added or removed here: a null picture leaves its part as it was, and a
        // picture without a part is ignored.
        if (picture == nullptr || m_pParts[i] == nullptr) continue;
        if (IsCorner(i)) {
            ActiveObject* object = static_cast<CommonObjectObject*>(m_pParts[i])->GetActiveObject();
            if (object != nullptr) object->SetSequence(new FixedSequence(picture, object));
            continue;
        }
        auto* tiled = static_cast<CommonObjectTiledObject*>(m_pParts[i]);
        tiled->Reinit(picture);
        // An edge takes its thickness from the new picture but keeps its length, which belongs to
        // the layout. The centre needs neither.
        if (i == 1 || i == 7) tiled->SetHeight(picture->GetYSize());
        if (i == 3 || i == 5) tiled->SetWidth(picture->GetXSize());
    }
}

// The first cycle's pictures are handed to the base class as one flat row. The frames are not
// copied, so the array must stay valid for as long as SetCycle is used.
CommonObjectVodorordFastMultiPic::CommonObjectVodorordFastMultiPic(CommonObjectEventManager* manager, int cycleCount,
                                                                   Frame* frames, short zOrder, int stepX, int stepY,
                                                                   int x, int y, int width, int height)
    : CommonObjectFastMultiPic(manager, cycleCount > 0 && frames != nullptr ? &frames[0][0][0] : nullptr, zOrder, stepX,
                               stepY, x, y, width, height),
      m_nCycleCount(frames != nullptr ? cycleCount : 0),
      m_pFrames(frames) {}

void CommonObjectVodorordFastMultiPic::SetCycle(int cycle) {
    // Without frames the count is 0, so this also turns away each call that would read a null
    // array.
    if (cycle < 0 || cycle >= m_nCycleCount) return;
    Reinit(&m_pFrames[cycle][0][0]);
}
