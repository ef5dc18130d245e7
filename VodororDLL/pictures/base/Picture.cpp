/*
 * Works out where a picture lands in a target and which part of it has to be drawn. The Blit and
 * BlitInv front ends go through DrawWhole or DrawDirty, which cut the placed picture down to an
 * inclusive Box; DrawBlock turns that into target and source coordinates for the virtual Blit_ or
 * BlitInv_. SetRects adds to a dirty list of the kind DrawDirty reads. A version counter, guarded
 * by a lock, tells callers whether the picture has changed since they last asked.
 */
#include "VodororDLL/pictures/base/Picture.h"

#include <algorithm>
#include <utility>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "Sources/CObString.h"

// Defined before s_ics, so constructed before it.
CRITICAL_SECTION Picture::s_csVersion;

Picture::InitCriticalSection::InitCriticalSection() { InitializeCriticalSection(&Picture::s_csVersion); }

Picture::InitCriticalSection Picture::s_ics;

// An inclusive block of target pixels, in 64 bits so that placing a picture
// far outside the target cannot overflow.
struct Picture::Box {
    int64_t left;
    int64_t bottom;
    int64_t right;
    int64_t top;

    bool IsEmpty() const { return right < left || top < bottom; }
    // Bounds can only shrink. Limiting columns 10 to 19 to 30 to 40 leaves left 30 and right 19,
    // which IsEmpty reports, so callers test for it after the last cut.
    void Limit(int64_t l, int64_t b, int64_t r, int64_t t) {
        left = std::max(left, l);
        bottom = std::max(bottom, b);
        right = std::min(right, r);
        top = std::min(top, t);
    }
};

Picture::~Picture() { DObject::Kill(m_pOwnedName); }

int32_t Picture::GetCurrentVersion() const {
    VersionLock lock;
    return m_nVersion;
}

void Picture::SetHotspot(int32_t x, int32_t y) {
    m_nHotX = x;
    m_nHotY = y;
    m_nFlags &= ~kHotspotToCalculate;
}

void Picture::SetOrigHotspot(int32_t x, int32_t y) {
    m_nOrigHotX = x;
    m_nOrigHotY = y;
}

int Picture::IsNoAlpha() const { return (m_nFlags & kNoAlpha) ? 1 : 0; }

int Picture::IsMaskOnly() const { return (m_nFlags & kMaskOnly) ? 1 : 0; }

PDibPicture* Picture::GetPDibPicture() { return nullptr; }

bool Picture::ParametricResize(int32_t, int32_t) { return false; }

const char* Picture::GetName() const { return m_pName ? m_pName : ""; }

// Takes ownership of name and kills the string held before, so name must be a different object. A
// null name leaves m_pName null, which GetName turns into an empty string.
void Picture::TakeName(CObString* name) {
    DObject::Kill(std::exchange(m_pOwnedName, name));
    m_pName = name ? static_cast<const char*>(*name) : nullptr;
}

CString Picture::GetNameAsString() const { return CString(GetName()); }

void Picture::SetName(const char* name) {
#ifdef VODOROR_PLAYER
    // Only the pointer is kept, so the caller's text must outlive its use here.
    m_pName = name;
#else
    // The copy is made before TakeName kills the old string, so name may be this picture's own
    // GetName() result.
    TakeName(name ? new CObString(name) : nullptr);
#endif
}

// Comparing and copying under one lock means a concurrent SetChanged is reported either now or by
// the next call. With version 3 against a counter of 5 the caller gets eChangedAll and 5, then
// eUnchanged until the next SetChanged.
Picture::eChanged Picture::Changed(int32_t& version, DWORD&) {
    VersionLock lock;
    if (version == m_nVersion) return eUnchanged;
    version = m_nVersion;
    return eChangedAll;
}

void Picture::SetChanged() {
    VersionLock lock;
    ++m_nVersion;
}

void Picture::SetRects(CRectWithZOrderList& dirty, CRectWithZOrderList*, CRect2& area, CPoint32 position,
                       short zOrder, const CRect2& clip, eChanged) {
    // A hotspot of 10 at position 100 puts a picture 50 pixels wide on columns 90 to 139.
    const int64_t x0 = int64_t{position.x} - m_nHotX;
    const int64_t y0 = int64_t{position.y} - m_nHotY;
    Box box{x0, y0, x0 + m_nXSize - 1, y0 + m_nYSize - 1};
    box.Limit(clip.left, clip.bottom, clip.right, clip.top);
    if (box.IsEmpty()) {
        area.left = 0;
        area.top = -1;
        area.right = -1;
        area.bottom = 0;
        return;
    }
    // The non-empty box lies within the 32-bit clip, so narrowing loses nothing.
    const auto left = static_cast<int32_t>(box.left);
    const auto bottom = static_cast<int32_t>(box.bottom);
    const auto right = static_cast<int32_t>(box.right);
    const auto top = static_cast<int32_t>(box.top);
    if (!IsMaskOnly()) {
        // An opaque picture hides what lies behind it; one with alpha needs
        // everything below redrawn first.
        const short z = IsNoAlpha() ? zOrder : CRectWithZOrder::kLowestZOrder;
        CRectWithZOrder::AddRectWithZOrder(dirty, new CRectWithZOrder(left, bottom, right, top, z));
    }
    // A mask-only picture gets here too: it reports its area without adding a dirty rectangle.
    area.left = left;
    area.top = top;
    area.right = right;
    area.bottom = bottom;
}

void Picture::SetOrigSize(int32_t width, int32_t height) {
    m_nOrigXSize = width;
    m_nOrigYSize = height;
    m_nFlags &= ~kOrigSizeToCalculate;
}

int Picture::IsLoaded() const { return 1; }

bool Picture::IsAllocated() const { return false; }

int Picture::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* limit) const {
    return IsPointWithinRect(x, y, limit);
}

// x and y count from the hotspot: with width 20 and hotspot 5, x from -5 to 14 hits. limit is in
// picture pixels and its right and top are exclusive, whereas Box::Limit takes inclusive ones.
int Picture::IsPointWithinRect(int32_t x, int32_t y, const CRect2* limit) const {
    const int64_t px = int64_t{x} + m_nHotX;
    const int64_t py = int64_t{y} + m_nHotY;
    int64_t xLow = 0;
    int64_t yLow = 0;
    int64_t xHigh = m_nXSize;  // exclusive
    int64_t yHigh = m_nYSize;
    if (limit) {
        xLow = std::max<int64_t>(xLow, limit->left);
        yLow = std::max<int64_t>(yLow, limit->bottom);
        xHigh = std::min<int64_t>(xHigh, limit->right);
        yHigh = std::min<int64_t>(yHigh, limit->top);
    }
    return (px >= xLow && px < xHigh && py >= yLow && py < yHigh) ? 1 : 0;
}

// ---- Drawing front ends ----------------------------------------------------

void Picture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context) {
    DrawWhole(target, x, y, context, nullptr, Direction::kForward);
}

void Picture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect) {
    DrawWhole(target, x, y, context, &rect, Direction::kForward);
}

void Picture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                   const CRectWithZOrderList& dirty, const CRect2* clip) {
    DrawDirty(target, x, y, context, zOrder, dirty, clip, Direction::kForward);
}

void Picture::BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context) {
    DrawWhole(target, x, y, context, nullptr, Direction::kMirrored);
}

void Picture::BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect) {
    DrawWhole(target, x, y, context, &rect, Direction::kMirrored);
}

void Picture::BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                      const CRectWithZOrderList& dirty, const CRect2* clip) {
    DrawDirty(target, x, y, context, zOrder, dirty, clip, Direction::kMirrored);
}

// Without a target only the left and bottom edges are cut. With x 5, hotspot 10 and width 20, x0
// is -5 and the box covers columns 0 to 14.
Picture::Box Picture::PlacedBox(const BitmapPicture* target, int32_t x, int32_t y) const {
    const int64_t x0 = int64_t{x} - m_nHotX;
    const int64_t y0 = int64_t{y} - m_nHotY;
    Box box{std::max<int64_t>(x0, 0), std::max<int64_t>(y0, 0), x0 + m_nXSize - 1, y0 + m_nYSize - 1};
    if (target) {
        box.right = std::min<int64_t>(box.right, target->GetXSize() - int64_t{1});
        box.top = std::min<int64_t>(box.top, target->GetYSize() - int64_t{1});
    }
    return box;
}

bool Picture::CanDrawInto(const BitmapPicture* target) const {
    return IsLoaded() && (!target || target->IsAllocated());
}

// x and y must be the ones the block was placed with, since the source offsets are measured from
// them.
void Picture::DrawBlock(BitmapPicture* target, const Box& block, int32_t x, int32_t y, void* context,
                        Direction direction) {
    if (block.IsEmpty()) return;
    const int64_t x0 = int64_t{x} - m_nHotX;
    const int64_t y0 = int64_t{y} - m_nHotY;
    const auto width = static_cast<int32_t>(block.right - block.left + 1);
    const auto height = static_cast<int32_t>(block.top - block.bottom + 1);
    const auto srcY = static_cast<int32_t>(block.bottom - y0);
    if (direction == Direction::kForward) {
        Blit_(target, static_cast<int32_t>(block.left), static_cast<int32_t>(block.bottom),
              static_cast<int32_t>(block.left - x0), srcY, width, height, context);
    } else {
        // The rightmost target column shows the picture column that mirrors it.
        BlitInv_(target, static_cast<int32_t>(block.right), static_cast<int32_t>(block.bottom),
                 static_cast<int32_t>(m_nXSize - 1 - (block.right - x0)), srcY, width, height, context);
    }
}

void Picture::DrawWhole(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder* rect,
                        Direction direction) {
    if (!CanDrawInto(target)) return;
    Box box = PlacedBox(target, x, y);
    if (rect) box.Limit(rect->left, rect->bottom, rect->right, rect->top);
    DrawBlock(target, box, x, y, context, direction);
}

void Picture::DirtyBlocks(const BitmapPicture* target, int32_t x, int32_t y, short zOrder,
                          const CRectWithZOrderList& dirty, const CRect2* clip, DirtyBlockVisit visit,
                          void* data) const {
    // The dirty rectangles are target pixels: without a target there are none.
    if (!target) return;
    Box box = PlacedBox(target, x, y);
    if (clip) box.Limit(clip->left, clip->bottom, clip->right, clip->top);
    if (box.IsEmpty() || !CanDrawInto(target)) return;
    for (POSITION pos = dirty.GetHeadPosition(); pos;) {
        const CRectWithZOrder* rect = dirty.GetNext(pos);
        // A rectangle that an opaque picture added at z-order 5 is skipped by pictures at 4 or
        // below, which it hides, and drawn by those at 5 and above.
        if (rect->zOrder > zOrder) continue;
        // Each rectangle is cut from the full box afresh. Overlapping rectangles would have their
        // common pixels visited twice, which mixes a translucent picture in twice.
        Box block = box;
        block.Limit(rect->left, rect->bottom, rect->right, rect->top);
        if (block.IsEmpty()) continue;
        visit(data, static_cast<int32_t>(block.left), static_cast<int32_t>(block.bottom),
              static_cast<int32_t>(block.right), static_cast<int32_t>(block.top));
    }
}

// True when the picture's block covers all of rect that lies within the target; it says nothing
// about opacity. On a target 100 wide, a rect over columns 90 to 120 needs only 90 to 99 covered,
// and one wholly outside gives false.
bool Picture::DrawsIntoAllOf(const BitmapPicture* target, int32_t x, int32_t y, short zOrder,
                             const CRectWithZOrder& rect, const CRect2* clip) const {
    if (!target || rect.zOrder > zOrder || !CanDrawInto(target)) return false;
    Box box = PlacedBox(target, x, y);
    if (clip) box.Limit(clip->left, clip->bottom, clip->right, clip->top);
    Box wanted{rect.left, rect.bottom, rect.right, rect.top};
    wanted.Limit(0, 0, target->GetXSize() - int64_t{1}, target->GetYSize() - int64_t{1});
    return !wanted.IsEmpty() && box.left <= wanted.left && box.bottom <= wanted.bottom && wanted.right <= box.right &&
           wanted.top <= box.top;
}

void Picture::DrawDirty(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                        const CRectWithZOrderList& dirty, const CRect2* clip, Direction direction) {
    // The lambda captures nothing and finds its arguments here through the data pointer. The
    // struct can live on the stack because the visits end before DirtyBlocks returns.
    struct Drawing {
        Picture* picture;
        BitmapPicture* target;
        int32_t x, y;
        void* context;
        Direction direction;
    } drawing{this, target, x, y, context, direction};
    DirtyBlocks(
        target, x, y, zOrder, dirty, clip,
        [](void* data, int32_t left, int32_t bottom, int32_t right, int32_t top) {
            auto* d = static_cast<Drawing*>(data);
            d->picture->DrawBlock(d->target, Box{left, bottom, right, top}, d->x, d->y, d->context, d->direction);
        },
        &drawing);
}
