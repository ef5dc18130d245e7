#pragma once
// A placement of a page's objects.  The runtime grows the class; the
// members here are those the active objects and the pages call.
#include "Platform/mfc/String.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class TransformMatrix {
public:
    virtual ~TransformMatrix() = default;
    CPoint32 Apply(CPoint32 point) const;
    CPoint32 ApplyInverse(CPoint32 point) const;

    // Pages: the members they call (pages family).  A translation by (x, y),
    // moved again by Reinit; anchors carry names.
    TransformMatrix(int x, int y) : m_nIntX(x), m_nIntY(y) {}
    TransformMatrix(const TransformMatrix&) = delete;
    TransformMatrix& operator=(const TransformMatrix&) = delete;
    static void Kill(TransformMatrix* matrix) { delete matrix; }
    virtual void Reinit(int x, int y, int flags);
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const char* GetName() const { return m_Name; }
    int GetIntX() const { return m_nIntX; }
    int GetIntY() const { return m_nIntY; }

private:
    int m_nIntX = 0;
    int m_nIntY = 0;
    CString m_Name;
};
