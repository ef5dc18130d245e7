#pragma once
// The bounding box of a collection's children that have a size (width and
// height at least 1); children without one take no place.
#include <algorithm>

#include "VodororDLL/widgets/base/ICommonObject.h"

struct ChildBounds {
    bool any = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;

    void Add(ICommonObject* child) {
        const int width = child->GetWidth();
        const int height = child->GetHeight();
        if (width < 1 || height < 1) return;
        const tagPOINT32 pos = child->GetPos();
        minX = any ? std::min(minX, pos.x) : pos.x;
        minY = any ? std::min(minY, pos.y) : pos.y;
        maxX = any ? std::max(maxX, pos.x + width) : pos.x + width;
        maxY = any ? std::max(maxY, pos.y + height) : pos.y + height;
        any = true;
    }

    // Recalculates every living child of the collection and takes its place.
    static ChildBounds OfRecalculated(ICommonObjectCollection* collection) {
        ChildBounds bounds;
        for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
             child = child->GetNextLivingSibling()) {
            child->Recalc();
            bounds.Add(child);
        }
        return bounds;
    }
};
