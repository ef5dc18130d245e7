/*
 * Places each living child by itself, independent of its siblings, from data blocks read anew on
 * every arrange. Sizes are set only while m_bChanged holds, but positions are computed each time,
 * so a new scroll position takes effect at the next arrange without marking the layout changed. On
 * each axis the letter becomes a step between 0 and the scroll range, which decides how the free
 * space is split around the child.
 */
#include "VodororDLL/widgets/layout/COGenericLayout.h"

#include <cstring>

#include "VodororDLL/widgets/base/ICommonObject.h"
#include "VodororDLL/widgets/layout/LayoutDataKeys.h"

namespace {

constexpr int kKeep = -1;

struct LayoutPlacement {
    char horizontal = 'L';
    char vertical = 'B';
    int32_t left = 0, bottom = 0, right = 0, top = 0;
};

// The child's placement data; blocks too short for their values leave the
// defaults.
LayoutPlacement ReadPlacement(ICommonObject* child) {
    LayoutPlacement placement;
    LONG length = 0;
    if (auto* letters = static_cast<const char*>(child->GetAdditionalData(kLayoutAlignmentKey, &length));
        letters != nullptr && length >= 2) {
        placement.horizontal = letters[0];
        placement.vertical = letters[1];
    }
    if (const void* offsets = child->GetAdditionalData(kLayoutOffsetsKey, &length);
        offsets != nullptr && length >= static_cast<LONG>(4 * sizeof(int32_t))) {
        int32_t values[4];
        std::memcpy(values, offsets, sizeof values);
        placement.left = values[0];
        placement.bottom = values[1];
        placement.right = values[2];
        placement.top = values[3];
    }
    return placement;
}

}  // namespace

void COGenericLayout::ArrangeCollection(ICommonObjectCollection* collection) {
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        const LayoutPlacement p = ReadPlacement(child);
        // Sizing comes first because the free space below is computed from the width and height
        // the child then reports.
        if (m_bChanged) {
            child->SetWidth(m_width - p.left - p.right);
            child->SetHeight(m_height - p.top - p.bottom);
        }
        int horizontal = kKeep;
        switch (p.horizontal) {
            case 'L': horizontal = 0; break;
            case 'C': horizontal = m_scrollXRange / 2; break;
            case 'R': horizontal = m_scrollXRange; break;
            case 'S': horizontal = m_scrollXPosition; break;
            // An unknown letter leaves kKeep, so the child keeps its present coordinate on this
            // axis.
            default: break;
        }
        int vertical = kKeep;
        switch (p.vertical) {
            case 'T': vertical = 0; break;
            case 'C': vertical = m_scrollYRange / 2; break;
            case 'B': vertical = m_scrollYRange; break;
            case 'S': vertical = m_scrollYPosition; break;
            default: break;
        }
        const tagPOINT32 pos = child->GetPos();
        int newX = pos.x;
        if (horizontal != kKeep) {
            // Width 100, child width 20, left 10, right 0 and the starting range 2: free is 70 and
            // 'C' gives step 1, so x is m_x + 10 + 35. A range of 0 cannot be divided by and adds
            // nothing.
            const int free = m_width - child->GetWidth() - p.left - p.right;
            newX = m_x + p.left + (m_scrollXRange == 0 ? 0 : free * horizontal / m_scrollXRange);
        }
        int newY = pos.y;
        if (vertical != kKeep) {
            const int free = m_height - child->GetHeight() - p.top - p.bottom;
            // y grows upward, so the step is turned round: 'T' (0) gets the whole free height, 'B'
            // (the range) none of it.
            newY = m_y + p.top + (m_scrollYRange == 0 ? 0 : free * (m_scrollYRange - vertical) / m_scrollYRange);
        }
        child->SetPos(newX, newY);
    }
    m_bChanged = false;
}

void COGenericLayout::SetScrollX(int position, int range) {
    m_scrollXPosition = position;
    m_scrollXRange = range;
}

void COGenericLayout::SetScrollY(int position, int range) {
    m_scrollYPosition = position;
    m_scrollYRange = range;
}

// Only this setter is blocked; Reinit still stores a new width.
void COLayoutFixedWidth::SetWidth(int) {}
