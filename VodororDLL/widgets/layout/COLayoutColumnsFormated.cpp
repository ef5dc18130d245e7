/*
 * Flows children into rows through FlowLines and records each row in m_lines for later drop
 * searches. ArrangeCollection resets m_lineCount, ArrangeLine fills the record at that index, and
 * only then does the count go up. GetObjectBeforePosition reads these records, arranging first if
 * the layout is marked changed. Rows run downward: each covers y from far up to base, and the next
 * base is lower by the reported height plus the vertical spacing.
 */
#include "VodororDLL/widgets/layout/COLayoutColumnsFormated.h"

#include <algorithm>

#include "VodororDLL/widgets/collections/ChildBounds.h"
#include "VodororDLL/widgets/base/ICommonObject.h"

namespace {

constexpr size_t kLineBlock = 100;

}  // namespace

COLayoutColumnsFormated::COLayoutColumnsFormated(int x, int y, int width, int height, int horizontalSpacing,
                                                 int verticalSpacing, Alignment alignment, YAlignment yAlignment)
    : COLayoutColumns(x, y, width, height, horizontalSpacing, verticalSpacing, alignment, yAlignment),
      m_lines(kLineBlock) {}

ColumnsFormatedLineInfo& COLayoutColumnsFormated::CurrentLine() {
    // Grows by a block when the count reaches the end: index 100 makes 200 records. The vector may
    // move then, so a reference from an earlier call must not be used afterwards.
    if (static_cast<size_t>(m_lineCount) >= m_lines.size()) m_lines.resize(m_lines.size() + kLineBlock);
    return m_lines[static_cast<size_t>(m_lineCount)];
}

void COLayoutColumnsFormated::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    int32_t margins[4];
    columnslayout::ReadMargins(collection, margins);
    const int left = margins[0], bottom = margins[1], right = margins[2];
    const int available = m_width - left - right;
    int base = m_y + m_height;
    m_lineCount = 0;
    // Every line is recorded, the last one too when the collection is empty.
    columnslayout::FlowLines(collection, available, m_horizontalSpacing, m_alignment,
                             [&](ICommonObject* first, ICommonObject* end, Alignment alignment) {
                                 const int height = ArrangeLine(first, end, alignment, left, base - bottom, available,
                                                                m_horizontalSpacing);
                                 ++m_lineCount;
                                 base -= height + m_verticalSpacing;
                             });
    m_bChanged = false;
}

int COLayoutColumnsFormated::ArrangeLine(ICommonObject* first, ICommonObject* end, Alignment alignment, int x, int base,
                                         int availableWidth, int spacing) {
    ColumnsFormatedLineInfo& line = CurrentLine();
    // Records are reused by later arrangements, so old values are cleared. far starts at base,
    // which leaves an empty row with height 0.
    line = ColumnsFormatedLineInfo{};
    line.base = base;
    line.far = base;
    line.startX = x;
    line.endX = x;
    line.first = first;
    const std::vector<ICommonObject*> row = columnslayout::RowChildren(first, end);
    if (row.empty()) return 0;
    line.last = row.back();
    const int count = static_cast<int>(row.size());
    int total = 0;
    int rowHeight = 0;
    for (ICommonObject* child : row) {
        total += child->GetWidth();
        rowHeight = std::max(rowHeight, child->GetHeight());
    }
    int startOffset = 0;
    int gapTotal = 0;
    columnslayout::AlignRow(alignment, count, total, availableWidth, spacing, startOffset, gapTotal);
    const int rowTop = base - rowHeight;
    int running = x + startOffset;
    for (int j = 0; j < count; ++j) {
        ICommonObject* child = row[j];
        const int height = child->GetHeight();
        int childY = rowTop;
        // Base 100, row height 40, child height 20: rowTop is 60, and y becomes 80 for kYTop, 60
        // for kYBottom, 70 for kYCentre. With m_alignYOnSingleItem set, kYCentre centres in the
        // layout's height instead of the row's.
        switch (m_yAlignment) {
            case kYTop: childY = rowTop + rowHeight - height; break;
            case kYBottom: childY = rowTop + (m_alignYOnSingleItem != 0 ? height - m_height : 0); break;
            case kYCentre:
                childY = m_alignYOnSingleItem != 0 ? base - m_height + (m_height - height) / 2
                                                   : rowTop + (rowHeight - height) / 2;
                break;
            default: break;
        }
        const int gap = j == 0 ? 0 : j * gapTotal / (count - 1);
        // m_x is added here and is not part of x, so the recorded startX counts from the layout's
        // left edge.
        child->SetPos(m_x + running + gap, childY);
        running += child->GetWidth();
    }
    // A reported 0 makes far equal base, so the drop search finds no point inside this row, and
    // the next row starts lower by the vertical spacing alone.
    const int reported = (m_yAlignment == kYTop && m_alignYOnSingleItem != 0) ? 0 : rowHeight;
    line.far = base - reported;
    line.endX = running;
    return reported;
}

ICommonObject* COLayoutColumnsFormated::GetObjectBeforePosition(ICommonObjectCollection* collection, int x, int y) {
    if (m_bChanged) ArrangeCollection(collection);
    if (m_lineCount <= 0) return nullptr;
    for (int i = 0; i < m_lineCount; ++i) {
        const ColumnsFormatedLineInfo& line = m_lines[static_cast<size_t>(i)];
        ICommonObject* previousLast = i > 0 ? m_lines[static_cast<size_t>(i - 1)].last : nullptr;
        if (y > line.base && y < line.base + m_verticalSpacing) return previousLast;
        if (y > line.far && y < line.base) {
            if (line.first == nullptr) return previousLast != nullptr ? previousLast : line.last;
            // Left of the whole row, the answer is the last child of the row before. With children
            // at x 10 and 40, a point at x 35 gives the first of them and x 5 gives that earlier
            // child.
            ICommonObject* answer = previousLast;
            for (ICommonObject* child = line.first; child != nullptr; child = child->GetNextLivingSibling()) {
                if (child->GetPos().x >= x) break;
                answer = child;
                if (child == line.last) break;
            }
            return answer;
        }
    }
    const ColumnsFormatedLineInfo& lastLine = m_lines[static_cast<size_t>(m_lineCount - 1)];
    // For a point in no row or gap: below the last row's upper edge it goes to the end, otherwise
    // in front.
    return y < lastLine.base ? lastLine.last : nullptr;
}

void COLayoutColumnsFormated::SetMinWidthAndHeight(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
}

int COLayoutColumnsFormated::GetMinHeight() { return m_minHeight; }
int COLayoutColumnsFormated::GetMinWidth() { return m_minWidth; }
int COLayoutColumnsFormated::GetLines() { return m_lineCount; }
// Does not set m_bChanged, so a layout already arranged keeps its positions until a new size or
// GroupChanged.
void COLayoutColumnsFormated::AlignYOnSingleItem(bool align) { m_alignYOnSingleItem = align ? 1 : 0; }

bool COLayoutColumnsFormated::Recalc(ICommonObjectCollection* collection, int& width, int& height, int addWidth,
                                     int addHeight) {
    const ChildBounds bounds = ChildBounds::OfRecalculated(collection);
    width = (bounds.maxX - bounds.minX) + addWidth;
    height = (bounds.maxY - bounds.minY) + addHeight;
    return true;
}
