#pragma once
// The formatted row layout: rows wrap at the collection's width less its own
// left and right distances ("bLyFO"), each child may set the alignment of its
// row ("c", "l", "r", "b") or of its row and all following ones ("C", "L",
// "R", "B"), children are aligned vertically inside their row, and every
// row is recorded so that a dropped child can be placed between the
// children it fell among.  Arranges after a change.
#include <vector>

#include "VodororDLL/widgets/layout/COLayoutColumns.h"

// One laid-out row.
struct ColumnsFormatedLineInfo {
    int32_t base = 0;    // the row's edge toward y + height
    int32_t far = 0;     // base minus the row height
    int32_t startX = 0;  // the x handed to the row
    int32_t endX = 0;    // where the row's last child ends
    int32_t unused = 0;
    ICommonObject* first = nullptr;
    ICommonObject* last = nullptr;
};

class COLayoutColumnsFormated : public COLayoutColumns {
public:
    COLayoutColumnsFormated(int x, int y, int width, int height, int horizontalSpacing, int verticalSpacing,
                            Alignment alignment, YAlignment yAlignment);

    void ArrangeCollection(ICommonObjectCollection* collection) override;
    // Arranges first when changed; then the row the point falls in (or the
    // gap before it) decides.
    ICommonObject* GetObjectBeforePosition(ICommonObjectCollection* collection, int x, int y) override;

    // Added virtual operations, in their fixed order.
    // Lays out the children from `first` up to (not including) `end` as the
    // current row under `base` and records it; answers the row height.
    virtual int ArrangeLine(ICommonObject* first, ICommonObject* end, Alignment alignment, int x, int base,
                            int availableWidth, int spacing);
    virtual void SetMinWidthAndHeight(int width, int height);
    virtual int GetMinHeight();
    virtual int GetMinWidth();
    virtual int GetLines();
    virtual void AlignYOnSingleItem(bool align);
    // The bounding box of the children of some size plus the additions;
    // always true.
    virtual bool Recalc(ICommonObjectCollection* collection, int& width, int& height, int addWidth, int addHeight);

    const ColumnsFormatedLineInfo& GetLine(int index) const { return m_lines[index]; }

protected:
    int32_t m_lineCount = 0;
    int32_t m_minHeight = 0;
    int32_t m_minWidth = 0;
    int32_t m_alignYOnSingleItem = 0;
    std::vector<ColumnsFormatedLineInfo> m_lines;

private:
    ColumnsFormatedLineInfo& CurrentLine();
};
