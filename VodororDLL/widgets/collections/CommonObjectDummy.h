#pragma once
// An empty collection with a position and a size set by hand: a placeholder
// in layouts.  Nothing is drawn.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectDummy : public CommonObjectCollection {
public:
    explicit CommonObjectDummy(CommonObjectEventManager* manager) : CommonObjectCollection(manager) {}

    tagPOINT32 GetPos() override { return {m_nX, m_nY}; }
    using CommonObjectCollection::SetPos;
    void SetPos(int x, int y) override {
        m_nX = x;
        m_nY = y;
    }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }

    virtual void SetFixWidth(int width) { m_nWidth = width; }
    virtual void SetFixHeight(int height) { m_nHeight = height; }

private:
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};
