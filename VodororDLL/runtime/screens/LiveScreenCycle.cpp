// The drawing screen's cycle: dirty rectangles collected from the objects,
// cleared and redrawn in the back buffer, and copied to the window.
#include <algorithm>
#include <vector>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

bool LiveScreen::sm_bIdle = false;

namespace {

// Every object walks every dirty area: past this many areas one redraw of
// the whole screen costs less (with 1,000 small sprites moving, the areas
// made the cycle seven times slower than a whole redraw).
constexpr int kMostDirtyAreas = 128;

// Drawing by stretches first walks the rows of every object drawn to find
// what hides what.  That pays where objects pile up, each dirty pixel drawn
// three times or more (many sprites over each other); where each is drawn
// once or twice (a few sprites over a still background) the walk costs more
// than the drawing it saves.
constexpr int64_t kLeastLayersForStretches = 3;
// Past this many tests of an object against a dirty area the layers are not
// counted on: that many objects over that many areas pile up.
constexpr int64_t kMostLayerTests = 4096;

// Whether the objects drawn cover the dirty areas (within the buffer's
// width x height pixels) kLeastLayersForStretches times or more: each
// object's last display rectangle counted within the areas it is drawn
// into, those of a z-order up to its own.
bool PiledUp(ActiveObject* const* objects, int count, const CRectWithZOrderList& dirty, int32_t width, int32_t height) {
    int64_t dirtyPixels = 0;
    for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
        const CRectWithZOrder& r = *dirty.GetNext(pos);
        const int64_t w = int64_t{std::min(r.right, width - 1)} - std::max(r.left, 0) + 1;
        const int64_t h = int64_t{std::min(r.top, height - 1)} - std::max(r.bottom, 0) + 1;
        if (w > 0 && h > 0) dirtyPixels += w * h;
    }
    if (int64_t{count} * dirty.GetCount() > kMostLayerTests) return true;
    const int64_t enough = kLeastLayersForStretches * dirtyPixels;
    int64_t drawn = 0;
    for (int i = 0; i < count; ++i) {
        const short z = objects[i]->GetZOrder();
        const CRect2& o = objects[i]->GetLastDisplayRect();
        for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
            const CRectWithZOrder& r = *dirty.GetNext(pos);
            if (r.zOrder > z) continue;
            const int64_t w = int64_t{std::min({r.right, static_cast<int32_t>(o.right), width - 1})} -
                              std::max({r.left, static_cast<int32_t>(o.left), 0}) + 1;
            const int64_t h = int64_t{std::min({r.top, static_cast<int32_t>(o.top), height - 1})} -
                              std::max({r.bottom, static_cast<int32_t>(o.bottom), 0}) + 1;
            if (w > 0 && h > 0) drawn += w * h;
        }
        if (drawn >= enough) return true;
    }
    return false;
}

}  // namespace

void LiveScreen::AnimationCycle(HWND window, DWORD time) {
    CRectWithZOrderList dirty(1000);
    if (m_pBitmap == nullptr) return;
    DWORD nextChange = 0xFFFFFFFF;
    if (m_pBitmap->Changed(m_nBitmapChangeCount, nextChange) != Picture::eUnchanged) {
        // The whole screen; the right and top edges lie beyond the buffer,
        // and clearing, drawing and copying clip to it.
        dirty.AddTail(new CRectWithZOrder(0, 0, m_nSizeX + 1, m_nSizeY + 1, -32768));
    }
    AnimationCyclePart1(dirty, time);
    ToScreen(window, dirty);
    if (!dirty.IsEmpty()) sm_bIdle = false;
    while (!dirty.IsEmpty()) delete dirty.RemoveHead();
}

void LiveScreen::AnimationCyclePart1(CRectWithZOrderList& dirty, DWORD time) {
    while (!m_RemoveList.IsEmpty()) {
        auto* object = static_cast<ActiveObject*>(m_RemoveList.GetHead());
        object->Restore(dirty);
        delete object;  // forgets itself here, the remove list's entry too
    }
    // Preparing may re-sort or delete objects; the step walks a copy, in
    // which a deleted object's entry is cleared (ForgetObject).
    std::vector<ActiveObject*> order;
    order.reserve(m_Objects.size());
    for (const auto& entry : m_Objects) order.push_back(entry.second);
    m_pPreparing = &order;
    for (ActiveObject* object : order) {
        if (object != nullptr) object->PrepareDraw(time);
    }
    m_pPreparing = nullptr;

    if (!m_ZOrderChanged.IsEmpty()) {
        for (POSITION pos = m_ZOrderChanged.GetHeadPosition(); pos != nullptr;) {
            auto* object = static_cast<ActiveObject*>(m_ZOrderChanged.GetNext(pos));
            m_Objects.erase(object->GetMapIteratorInLiveScreen());
        }
        while (!m_ZOrderChanged.IsEmpty()) {
            auto* object = static_cast<ActiveObject*>(m_ZOrderChanged.RemoveHead());
            AddObject(object, object->GetZOrder());
        }
    }

    m_nClipdrawCount = 0;
    // The buttons this cycle shows count as visible from here on.
    if (m_pPage != nullptr) m_pPage->ResetVisibleButtons();
    const int width = m_pBitmap->GetXSize();
    const int height = m_pBitmap->GetYSize();
    // Once the areas pass the bound the whole screen is redrawn: the objects
    // still to come do their bookkeeping into a scratch list, which stays
    // small, instead of cutting their areas into a list that is thrown away.
    bool whole = false;
    CRectWithZOrderList scratch(16);
    for (const auto& entry : m_Objects) {
        if (whole) {
            entry.second->PrepareRectlist(scratch, width, height);
            while (!scratch.IsEmpty()) delete scratch.RemoveHead();
            continue;
        }
        entry.second->PrepareRectlist(dirty, width, height);
        if (dirty.GetCount() > kMostDirtyAreas) {
            while (!dirty.IsEmpty()) delete dirty.RemoveHead();
            dirty.AddTail(new CRectWithZOrder(0, 0, m_nSizeX + 1, m_nSizeY + 1, -32768));
            whole = true;
        }
    }
    if (!whole) CRectWithZOrder::MergeNeighbours(dirty, kPixelsPerDirtyArea);
    // Areas left by objects that went (killed, hidden) are cleared even when
    // nothing is drawn this cycle; otherwise the last one stays painted.
    if (m_nClipdrawCount == 0 && dirty.IsEmpty()) return;
    ClearAndDrawClipdrawList(dirty);
}

void LiveScreen::ClearAndDrawClipdrawList(CRectWithZOrderList& dirty) {
    // Sprites piled over each other hide much of each other: each one is
    // drawn only where no opaque pixel drawn after it lands (found from
    // front to back first), and the dirty areas are cleared only where no
    // object draws an opaque pixel.  Not when a drawn object tells its
    // position to someone, who may move or change objects between the draws.
    bool tells = false;
    for (int i = 0; i < m_nClipdrawCount && !tells; ++i) tells = m_ppClipdraw[i]->TellsPositionChanges();
    const bool byStretches =
        m_nClipdrawCount > 1 && !tells &&
        PiledUp(m_ppClipdraw, m_nClipdrawCount, dirty, m_pBitmap->GetXSize(), m_pBitmap->GetYSize());
    if (!byStretches) {
        // An area that the lowest object paints whole (a still picture
        // behind moving sprites) would only be cleared to be painted over.
        ClearUnpainted(dirty, !tells && m_nClipdrawCount > 0 ? m_ppClipdraw[0] : nullptr);
        for (int i = 0; i < m_nClipdrawCount; ++i) m_ppClipdraw[i]->ClipDraw(dirty, m_pBitmap);
        return;
    }
    m_Cover.Reset(m_pBitmap->GetXSize(), m_pBitmap->GetYSize());
    std::vector<SpriteCover::Record>& records = m_Cover.Records();
    records.assign(static_cast<size_t>(m_nClipdrawCount), {});
    for (int i = m_nClipdrawCount - 1; i >= 0; --i) {
        SpriteCover::Record& record = records[static_cast<size_t>(i)];
        record.from = m_Cover.Count();
        record.stretches = m_ppClipdraw[i]->CoverClipDraw(dirty, m_pBitmap, m_Cover);
        record.to = m_Cover.Count();
    }
    // A covered pixel gets an opaque copy from the object in front that
    // covered it, whatever was drawn there before.
    const int32_t width = m_pBitmap->GetXSize();
    const int32_t height = m_pBitmap->GetYSize();
    for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
        const CRectWithZOrder& rect = *dirty.GetNext(pos);
        if (rect.zOrder != CRectWithZOrder::kLowestZOrder) continue;
        const int32_t left = std::max<int32_t>(rect.left, 0);
        const int32_t right = std::min<int32_t>(rect.right, width - 1);
        const int32_t top = std::min<int32_t>(rect.top, height - 1);
        if (left > right) continue;
        for (int32_t row = std::max<int32_t>(rect.bottom, 0); row <= top; ++row) {
            m_Cover.ForEachOpen(row, left, right, [this, row](int32_t first, int32_t last) {
                m_pBitmap->ClearStretch(255, 255, 255, 255, row, first, last);
            });
        }
    }
    for (int i = 0; i < m_nClipdrawCount; ++i) {
        const SpriteCover::Record& record = records[static_cast<size_t>(i)];
        if (record.stretches) {
            const SpriteSegments visible = m_Cover.Range(record.from, record.to);
            m_ppClipdraw[i]->ClipDraw(dirty, m_pBitmap, &visible);
        } else {
            m_ppClipdraw[i]->ClipDraw(dirty, m_pBitmap);
        }
    }
}

void LiveScreen::ClearUnpainted(const CRectWithZOrderList& dirty, const ActiveObject* lowest) {
    if (lowest == nullptr) {
        m_pBitmap->Clear(255, 255, 255, 255, dirty);
        return;
    }
    CRectWithZOrderList unpainted(16);  // the areas, still owned by `dirty`
    for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
        CRectWithZOrder* rect = dirty.GetNext(pos);
        if (rect->zOrder == CRectWithZOrder::kLowestZOrder && !lowest->PaintsAllOf(*rect, m_pBitmap))
            unpainted.AddTail(rect);
    }
    m_pBitmap->Clear(255, 255, 255, 255, unpainted);
}

void LiveScreen::ToScreen(HWND window, CRectWithZOrderList& dirty) {
    if (m_pPage != nullptr && !dirty.IsEmpty() && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr))
        m_pBitmap->DrawMyBorder(window);
    // Every dirty rectangle, whatever its z-order: the dirty-list blit draws
    // into pictures only, not into the locked window.
    m_pBitmap->Lock(window);
    m_pBitmap->CopyToWindow(dirty);
    m_pBitmap->Unlock();
}

void LiveScreen::Redraw(HWND window) {
    if (m_pBitmap == nullptr) return;
    if (m_pPage != nullptr && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        m_nBitmapChangeCount = 0;
        return;
    }
    m_pBitmap->Lock(window);
    m_pBitmap->Blit(nullptr, 0, 0, nullptr);
    m_pBitmap->Unlock();
}

ActiveObject* LiveScreen::GetObjectAt(CPoint32 point) {
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
        if (ActiveObject* hit = it->second->IsObjectAt(point.x, point.y)) return hit;
    }
    return nullptr;
}

ActiveObject* LiveScreen::GetAnyObjectAt(CPoint32 point) {
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
        if (ActiveObject* hit = it->second->IsAnyObjectAt(point.x, point.y)) return hit;
    }
    return nullptr;
}

void LiveScreen::AssertPictureIsUnused(Picture* picture) {
    for (const auto& entry : m_Objects) entry.second->AssertPictureIsUnused_2(picture);
}

void LiveScreen16M::AllocateBitmap() {
    if (m_pBitmap == nullptr) {
        const bool windowPage = m_pPage != nullptr && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr);
        m_pBitmap = new WinGPicture16M(static_cast<int>(m_nSizeX), static_cast<int>(m_nSizeY), windowPage);
    }
    m_pBitmap->SetChanged();
}
