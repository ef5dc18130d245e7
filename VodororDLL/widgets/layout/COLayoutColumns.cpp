/*
 * Flows children into rows from the upper edge downward, in two ways. COLayoutColumns runs its own
 * loop with margins: it puts children at the row's upper edge and lowers them once the row height
 * is known. The fixed-height layout lets FlowLines choose the children of a row and hands them to
 * ArrangeLine, whose result is the distance down to the next row. Both return at once unless
 * m_bChanged is set and clear it at the end, so changes other than size need GroupChanged first.
 */
#include "VodororDLL/widgets/layout/COLayoutColumns.h"

#include <algorithm>
#include <cstring>

#include "VodororDLL/widgets/base/ICommonObject.h"
#include "VodororDLL/widgets/layout/LayoutDataKeys.h"

namespace columnslayout {

std::string ReadFlags(ICommonObject* child) {
    LONG length = 0;
    const auto* bytes = static_cast<const char*>(child->GetAdditionalData(kLayoutFlagsKey, &length));
    if (bytes == nullptr || length <= 0) return {};
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(length)));
}

void ReadMargins(ICommonObject* child, int32_t margins[4]) {
    LONG length = 0;
    const void* bytes = child->GetAdditionalData(kLayoutOffsetsKey, &length);
    if (bytes == nullptr || length < static_cast<LONG>(4 * sizeof(int32_t))) {
        std::fill(margins, margins + 4, 0);
        return;
    }
    std::memcpy(margins, bytes, 4 * sizeof(int32_t));
}

void ApplyRowLetters(const char* flags, COLayoutColumns::Alignment& persistent, COLayoutColumns::Alignment& row) {
    static constexpr char kLetters[] = "LRCB";
    for (const char* c = flags; *c != '\0'; ++c) {
        if (const char* found = std::strchr(kLetters, *c)) {
            // The letters stand in the order of the enum, which starts at 1: 'C' has index 2 and
            // gives kCentre (3). Reordering either one breaks the cast.
            persistent = row = static_cast<COLayoutColumns::Alignment>(found - kLetters + 1);
            break;
        }
    }
    // Runs second so that a small letter overrides a capital for this row: "Cr" leaves persistent
    // centred and sets row to right.
    static constexpr char kRowLetters[] = "lrcb";
    for (const char* c = flags; *c != '\0'; ++c) {
        if (const char* found = std::strchr(kRowLetters, *c)) {
            row = static_cast<COLayoutColumns::Alignment>(found - kRowLetters + 1);
            break;
        }
    }
}

std::vector<ICommonObject*> RowChildren(ICommonObject* first, ICommonObject* end) {
    std::vector<ICommonObject*> row;
    // Only the leading child is tested. If it answers IsObjectType(0) it is left out, so the
    // result can be empty even when first is not null.
    if (first != nullptr && first->IsObjectType(0)) first = first->GetNextLivingSibling();
    for (ICommonObject* child = first; child != nullptr && child != end; child = child->GetNextLivingSibling()) {
        row.push_back(child);
    }
    return row;
}

void AlignRow(COLayoutColumns::Alignment alignment, int count, int total, int available, int spacing, int& startOffset,
              int& gapTotal) {
    // Three children of 60 in total, available 100, spacing 5: free is 30 and gapTotal 10. Right
    // starts at 30, centre at 15; justified starts at 0 and raises gapTotal to 40. A row wider
    // than available makes free negative.
    const int free = available - (count - 1) * spacing - total;
    gapTotal = (count - 1) * spacing;
    switch (alignment) {
        case COLayoutColumns::kRight: startOffset = free; break;
        case COLayoutColumns::kCentre: startOffset = free / 2; break;
        case COLayoutColumns::kJustified:
            startOffset = 0;
            gapTotal += free;
            break;
        default: startOffset = 0; break;
    }
}

void FlowLines(
    ICommonObjectCollection* collection, int available, int spacing, COLayoutColumns::Alignment alignment,
    const std::function<void(ICommonObject* first, ICommonObject* end, COLayoutColumns::Alignment alignment)>& line) {
    COLayoutColumns::Alignment persistent = alignment;
    COLayoutColumns::Alignment rowAlignment = persistent;
    ICommonObject* first = nullptr;
    int cursor = 0;
    bool breakPending = false;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        // The wrap test below needs the width the child has after sizing and arranging, so both
        // come first.
        child->SetWidth(available);
        child->Arrange();
        const std::string flags = ReadFlags(child);
        // Pushing the cursor past the limit makes the wrap test succeed. With no open line it has
        // no effect, so a break at the first child makes no empty line.
        if (breakPending || flags.find('p') != std::string::npos) cursor = available + 1;
        breakPending = false;
        if (first != nullptr) {
            // Available 100, spacing 5, widths 40, 50, 20: the cursor goes 40, 95, 120, so the
            // third child opens a new line with the cursor at 20.
            cursor += spacing + child->GetWidth();
            if (cursor > available) {
                line(first, child, rowAlignment);
                first = nullptr;
            }
        }
        if (first == nullptr) {
            first = child;
            cursor = child->GetWidth();
            rowAlignment = persistent;
        }
        if (flags.find('q') != std::string::npos) breakPending = true;
        // Comes after the wrap, so the letters of a child that opens a line act on its own line
        // and not on the one just closed.
        ApplyRowLetters(flags.c_str(), persistent, rowAlignment);
    }
    line(first, nullptr, persistent);
}

}  // namespace columnslayout

COLayoutColumns::COLayoutColumns(int x, int y, int width, int height, int horizontalSpacing, int verticalSpacing,
                                 Alignment alignment, YAlignment yAlignment)
    : COLayout(x, y, width, height),
      m_horizontalSpacing(horizontalSpacing),
      m_verticalSpacing(verticalSpacing),
      m_alignment(alignment),
      m_yAlignment(yAlignment) {}

void COLayoutColumns::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    int base = m_y + m_height;
    int cursor = 0;
    m_lineHeight = 0;
    std::vector<ICommonObject*> row;
    bool breakPending = false;
    // Aligns the finished row (each child moved right by its shift) and
    // lowers it by the row height.
    auto finishRow = [&](int leftover, bool shift) {
        const int count = static_cast<int>(row.size());
        for (int k = 0; k < count; ++k) {
            int offset = 0;
            if (shift) {
                switch (m_alignment) {
                    case kRight: offset = leftover; break;
                    case kCentre: offset = leftover / 2; break;
                    // Shares the leftover by index: 25 over three children gives shifts of 0, 12
                    // and 25. A lone child is not shifted, which also avoids dividing by zero.
                    case kJustified: offset = count > 1 ? k * leftover / (count - 1) : 0; break;
                    default: break;
                }
            }
            const tagPOINT32 pos = row[k]->GetPos();
            row[k]->SetPos(pos.x + offset, pos.y - m_lineHeight);
        }
    };
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetWidth(m_width);
        int32_t margins[4];
        columnslayout::ReadMargins(child, margins);
        const int left = margins[0], bottom = margins[1], right = margins[2], top = margins[3];
        const std::string flags = columnslayout::ReadFlags(child);
        const bool forced = breakPending || flags.find('p') != std::string::npos;
        breakPending = flags.find('q') != std::string::npos;
        if ((!row.empty() && cursor + child->GetWidth() + right > m_width) || (forced && !row.empty())) {
            // Must run before the resets, since finishRow reads m_lineHeight and row. The cursor
            // still holds the spacing behind the last child, so it is added back: width 100,
            // spacing 5, children 40 and 30 without margins give cursor 80 and leftover 25.
            finishRow(m_width - cursor + m_horizontalSpacing + left, true);
            base -= m_lineHeight + m_verticalSpacing;
            cursor = 0;
            m_lineHeight = 0;
            row.clear();
        }
        child->SetPos(cursor + left, base + bottom);
        child->Arrange();
        cursor += child->GetWidth() + right + m_horizontalSpacing;
        m_lineHeight = std::max(m_lineHeight, child->GetHeight() + top);
        row.push_back(child);
    }
    // The last row is only lowered by its height, not aligned.
    finishRow(0, false);
    m_bChanged = false;
}

COLayoutColumnsFixedLineHeight::COLayoutColumnsFixedLineHeight(int x, int y, int width, int height,
                                                               int horizontalSpacing, int lineUnit, Alignment alignment)
    : COLayoutColumns(x, y, width, height, horizontalSpacing, lineUnit, alignment, kYBottom) {}

void COLayoutColumnsFixedLineHeight::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    int base = m_y + m_height;
    columnslayout::FlowLines(collection, m_width, m_horizontalSpacing, m_alignment,
                             [&](ICommonObject* first, ICommonObject* end, Alignment alignment) {
                                 if (first != nullptr)
                                     base -= ArrangeLine(first, end, alignment, 0, base, m_width, m_horizontalSpacing);
                             });
    m_bChanged = false;
}

int COLayoutColumnsFixedLineHeight::ArrangeLine(ICommonObject* first, ICommonObject* end, Alignment alignment, int x,
                                                int base, int availableWidth, int spacing) {
    const std::vector<ICommonObject*> row = columnslayout::RowChildren(first, end);
    if (row.empty()) return 0;
    const int count = static_cast<int>(row.size());
    int total = 0;
    int greatest = 0;
    for (ICommonObject* child : row) {
        total += child->GetWidth();
        greatest = std::max(greatest, child->GetHeight());
    }
    // The line unit lives in the vertical spacing field.
    int rowHeight = greatest;
    if (m_verticalSpacing > 0) {
        // Unit 10 and greatest height 23 give 10, 20, 30. The test above keeps out a unit of 0 or
        // less, with which the loop could not reach the height.
        rowHeight = m_verticalSpacing;
        while (rowHeight < greatest) rowHeight += m_verticalSpacing;
    }
    int startOffset = 0;
    int gapTotal = 0;
    columnslayout::AlignRow(alignment, count, total, availableWidth, spacing, startOffset, gapTotal);
    int running = x + startOffset;
    for (int j = 0; j < count; ++j) {
        // The gap is taken from the total by index, so rounding does not add up: gapTotal 10 with
        // four children gives 0, 3, 6, 10. The j == 0 case keeps a single child from dividing by
        // zero.
        const int gap = j == 0 ? 0 : j * gapTotal / (count - 1);
        row[j]->SetPos(running + gap, base - rowHeight);
        running += row[j]->GetWidth();
    }
    return rowHeight;
}
