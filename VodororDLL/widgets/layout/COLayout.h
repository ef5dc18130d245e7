#pragma once
// The layout manager of a collection: it places and sizes the collection's
// living children inside a rectangle.  The collection tells it its position,
// its size and that its children changed, and asks it to arrange and where a
// child dropped at a point belongs.
//
// The edge at y + height counts as the top, the edge at y as the bottom.
#include <cstdint>

class ICommonObject;
class ICommonObjectCollection;

class COLayout {
public:
    // At (0, 0), size 0 x 0, changed.
    COLayout() = default;
    COLayout(int x, int y, int width, int height) : m_x(x), m_y(y), m_width(width), m_height(height) {}
    COLayout(const COLayout&) = default;
    COLayout& operator=(const COLayout&) = default;

    // Virtual operations, in their fixed order.
    virtual ~COLayout() = default;
    // Stores the rectangle; a new size (not a move alone) sets changed.
    virtual void Reinit(int x, int y, int width, int height);
    virtual void SetPos(int x, int y);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void GroupChanged();
    // The child after which a child dropped at (x, y) goes; null: in front.
    virtual ICommonObject* GetObjectBeforePosition(ICommonObjectCollection* collection, int x, int y);
    virtual void ArrangeCollection(ICommonObjectCollection* collection) = 0;
    virtual void SetScrollX(int position, int range);
    virtual void SetScrollY(int position, int range);

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsChanged() const { return m_bChanged; }

protected:
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_bChanged = true;
};
