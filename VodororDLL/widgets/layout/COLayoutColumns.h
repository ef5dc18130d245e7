#pragma once
// Row layouts that flow a collection's children into rows, like words into
// lines, the first row at the y + height edge and further rows at smaller y.
// Per-child data: the distances "bLyFO" (left, bottom, right, top) and the
// flag letters "sLyJI": "p" breaks the row before the child, "q" after it.
//
// COLayoutColumns wraps rows at the layout width with per-child margins and
// aligns every finished row.  COLayoutColumnsFixedLineHeight makes every row
// a whole number of line units high and takes the row letters of the
// formatted layout ("C", "L", "R", "B" for this and the following rows, "c",
// "l", "r", "b" for this row only).  Both arrange after a change; x
// positions count from 0.
#include <functional>
#include <string>
#include <vector>

#include "VodororDLL/widgets/layout/COLayout.h"

class COLayoutColumns : public COLayout {
public:
    enum Alignment { kLeft = 1, kRight = 2, kCentre = 3, kJustified = 4 };
    enum YAlignment { kYTop = 1, kYBottom = 2, kYCentre = 3 };

    COLayoutColumns(int x, int y, int width, int height, int horizontalSpacing, int verticalSpacing,
                    Alignment alignment, YAlignment yAlignment);
    COLayoutColumns(const COLayoutColumns&) = default;
    COLayoutColumns& operator=(const COLayoutColumns&) = default;

    void ArrangeCollection(ICommonObjectCollection* collection) override;

protected:
    int32_t m_lineHeight = 0;
    int32_t m_horizontalSpacing;
    int32_t m_verticalSpacing;
    Alignment m_alignment;
    YAlignment m_yAlignment;
};

class COLayoutColumnsFixedLineHeight : public COLayoutColumns {
public:
    COLayoutColumnsFixedLineHeight(int x, int y, int width, int height, int horizontalSpacing, int lineUnit,
                                   Alignment alignment);

    void ArrangeCollection(ICommonObjectCollection* collection) override;
    // Lays out the children from `first` up to (not including) `end` on one
    // row whose upper edge is `base`; answers the row height, the smallest
    // whole number of line units that holds every child (the greatest child
    // height when the unit is not positive).
    int ArrangeLine(ICommonObject* first, ICommonObject* end, Alignment alignment, int x, int base, int availableWidth,
                    int spacing);
};

namespace columnslayout {

// The alignment set by the row letters of a child's flags: the first of
// "C", "L", "R", "B" sets `persistent` and `row`, then the first of "c",
// "l", "r", "b" sets `row` only.
void ApplyRowLetters(const char* flags, COLayoutColumns::Alignment& persistent, COLayoutColumns::Alignment& row);
// The child's "sLyJI" flags, an empty text when it has none (bounded by the
// stored length).
std::string ReadFlags(ICommonObject* child);
// The child's "bLyFO" distances left, bottom, right, top (all 0 when
// missing or too short).
void ReadMargins(ICommonObject* child, int32_t margins[4]);
// The children from `first` up to (not including) `end`, living only.
std::vector<ICommonObject*> RowChildren(ICommonObject* first, ICommonObject* end);
// The x offset of the row start and the total of the gaps for n children of
// `total` width.
void AlignRow(COLayoutColumns::Alignment alignment, int count, int total, int available, int spacing, int& startOffset,
              int& gapTotal);
// The line flow of the layouts with row letters: every child is made
// `available` wide and arranged, then the children go into lines of at most
// `available` (widths plus `spacing` between them), "p" breaking before a
// child and "q" after it.  line(first, end, alignment) lays out each line,
// `end` being the child that starts the next one; the last line comes with
// end null and the persistent alignment, and with first null when the
// collection has no children.
void FlowLines(
    ICommonObjectCollection* collection, int available, int spacing, COLayoutColumns::Alignment alignment,
    const std::function<void(ICommonObject* first, ICommonObject* end, COLayoutColumns::Alignment alignment)>& line);

}  // namespace columnslayout
