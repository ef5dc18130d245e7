// Formatted-text pictures: hit tests and the geometry the entry field uses to
// place and move the cursor.
#include <algorithm>
#include <memory>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

// The centre column of the glyph picture of character c of the line.
int FormattedTextPicture::GlyphCentre(int par, const LineFull& line, int c) {
    const FormattedText::Zeichen& z = *m_pText->GetPar(par)->GetChar(c);
    const int x = line.positions[c - line.first];
    const std::shared_ptr<LiveFont> font = GlyphSource(par, c, z);
    // Positions are in quarter pixels: x & 3 picks the glyph picture for the fraction and x / 4
    // gives the whole column. With x = 42 that is phase 2 and column 10; a picture 7 wide then
    // gives 3 + 10 = 13.
    ShapePicture* pic = font->GetGlyph(static_cast<unsigned char>(z.code))->GetPic(x & 3);
    return (pic ? pic->GetOrigXSize() / 2 : 0) + x / 4;
}

// True tells that the paragraph has a layout, not that a line was found: line stays -1 when no
// line holds the index, so callers must test both.
bool FormattedTextPicture::Locate(FormattedText::Position position, int& line) const {
    line = -1;
    const Absatz* layout = GetParagraphLayout(position.par);
    if (!layout) return false;
    for (size_t k = 0; k < layout->lines.size(); ++k) {
        if (layout->lines[k].first <= position.index && position.index <= layout->lines[k].last) {
            line = static_cast<int>(k);
            return true;
        }
    }
    return true;
}

// Rows count upwards, so a paragraph's lower edge is m_nYSize - top - height; the first paragraph,
// then the first line in it, whose lower edge is at or below y wins. With m_nYSize 100, top 20 and
// height 30, rows from 50 up belong to that paragraph unless an earlier one took them.
FormattedText::Position FormattedTextPicture::GetPositionFromOffset(int x, int y, bool toLineEnd) {
    const int pars = m_pText->GetNumOfPars();
    for (int k = 0; k < GetNumOfParagraphLayouts(); ++k) {
        const Absatz& layout = *m_paragraphLayouts[k];
        // The last paragraph but one also takes the rows below it, so a point under the text lands
        // on its last line, if it has one, instead of in the final paragraph.
        const bool lastButOne = pars >= 2 && k == pars - 2;
        if (!(y >= m_nYSize - layout.top - layout.height || lastButOne)) continue;
        FormattedText::Absatz* paragraph = m_pText->GetPar(k);
        for (size_t n = 0; n < layout.lines.size(); ++n) {
            const LineFull& line = layout.lines[n];
            const bool lastLine = n + 1 == layout.lines.size();
            const int bottom = m_nYSize - layout.top - line.top - line.Height();
            if (!(y >= bottom || (lastButOne && lastLine))) continue;
            if (x < 0) return FormattedText::Position(k, line.first);
            for (int c = line.first; c <= line.last; ++c) {
                // The first centre at or right of x wins: with centres 4, 12 and 20, x = 10 gives
                // the second character. Generated characters such as bullets are passed over here.
                if (GlyphCentre(k, line, c) >= x && !paragraph->GetChar(c)->HasNoVisibleSelection()) {
                    return FormattedText::Position(k, c);
                }
                if (toLineEnd && c == line.last) return FormattedText::Position(k, c);
            }
            // Right of the last centre, the position is the start of the next line, or of the next
            // paragraph after the last line; the final paragraph has none after it, so its last
            // character is used.
            if (!lastLine) return FormattedText::Position(k, line.last + 1);
            if (k == pars - 1) return FormattedText::Position(k, line.last);
            return FormattedText::Position(k + 1, 0);
        }
        // A paragraph without a line that takes the row: the next one.
    }
    return FormattedText::Position(0, 0);
}

tagPOINT32 FormattedTextPicture::GetOffsetFromPosition(FormattedText::Position position) {
    int n = -1;
    if (!Locate(position, n) || n < 0) return tagPOINT32{-1, -1};
    const Absatz& layout = *m_paragraphLayouts[position.par];
    const LineFull& line = layout.lines[n];
    return tagPOINT32{line.positions[position.index - line.first] / 4,
                      m_nYSize - layout.top - line.top - line.Height()};
}

int FormattedTextPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* clip) const {
    int64_t left = -5;
    int64_t right = int64_t{m_nOrigXSize} + 5;
    const int row = y + m_nHotY;
    bool found = false;
    for (const auto& layout : m_paragraphLayouts) {
        if (row < m_nYSize - layout->top - layout->height) continue;
        for (const LineFull& line : layout->lines) {
            if (row < m_nYSize - layout->top - line.top - line.Height()) continue;
            // Taking min and max against the default range means a line can widen the hit area but
            // not narrow it: at width 200, a last position of 840 moves the right edge from 205 to
            // 215.
            left = std::min<int64_t>(left, line.positions.front() / 4 - 5);
            right = std::max<int64_t>(right, line.positions.back() / 4 + 5);
            found = true;
            break;
        }
        if (found) break;
    }
    int64_t bottom = 0;
    int64_t top = int64_t{m_nOrigYSize} - 1;
    if (clip) {
        left = std::max<int64_t>(left, clip->left);
        right = std::min<int64_t>(right, clip->right);
        bottom = std::max<int64_t>(bottom, std::max<int64_t>(clip->bottom, 0));
        top = std::min<int64_t>(top, clip->top);
    }
    return x >= left && x <= right && row >= bottom && row <= top ? 1 : 0;
}

FormattedText::Marker FormattedTextPicture::GetLineMarker(FormattedText::Position position) {
    const Absatz* layout = GetParagraphLayout(position.par);
    if (!layout || layout->lines.empty()) return FormattedText::Marker(position, position, false);
    const LineFull& line = layout->lines[GetLineIndex(position)];
    // The end is the index of the line's last character; CopyText and DeleteText stop before a
    // marker's end, so that character isn't in the range.
    return FormattedText::Marker(FormattedText::Position(position.par, line.first),
                                 FormattedText::Position(position.par, line.last), false);
}

void FormattedTextPicture::SetXPosOfMarker(FormattedText::Marker& marker) {
    const FormattedText::Position p = marker.caretAtBegin ? marker.begin : marker.end;
    const Absatz* layout = GetParagraphLayout(p.par);
    if (!layout || layout->lines.empty()) {
        marker.xPos = 0;
        return;
    }
    const LineFull& line = layout->lines[GetLineIndex(p)];
    // An index past the line is held to its last position, e.g. offset 8 on a line with 6
    // positions reads entry 5.
    const int at = std::clamp(p.index - line.first, 0, static_cast<int>(line.positions.size()) - 1);
    marker.xPos = line.positions[at] / 4;
}

namespace {

// The display line that holds the index, or the last line for the index after
// the paragraph's last character.
int LineOf(const FormattedTextPicture::Absatz& layout, int index) {
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        if (layout.lines[k].first <= index && index <= layout.lines[k].last) return static_cast<int>(k);
    }
    return static_cast<int>(layout.lines.size()) - 1;
}

}  // namespace

// Moves to the line above, or to the last line of the paragraph above, and picks the character
// there by marker.xPos. That column is set by SetXPosOfMarker and isn't recomputed here, so
// passing a short line doesn't lose it. Where there is no line to go to, the position comes back
// unchanged.
FormattedText::Position FormattedTextPicture::CursorUp(FormattedText::Marker marker) {
    const FormattedText::Position p = marker.caretAtBegin ? marker.begin : marker.end;
    const Absatz* layout = GetParagraphLayout(p.par);
    if (!layout || layout->lines.empty()) return p;
    const int n = LineOf(*layout, p.index);
    int par = p.par;
    int target = n - 1;
    if (target < 0) {
        if (par == 0) return p;
        --par;
        const Absatz* above = GetParagraphLayout(par);
        if (!above || above->lines.empty()) return p;
        target = static_cast<int>(above->lines.size()) - 1;
    }
    const LineFull& line = m_paragraphLayouts[par]->lines[target];
    FormattedText::Absatz* paragraph = m_pText->GetPar(par);
    // The last character needs no test, because it is the result when no earlier one fits.
    for (int c = line.first; c < line.last; ++c) {
        if (GlyphCentre(par, line, c) >= marker.xPos && !paragraph->GetChar(c)->HasNoVisibleSelection()) {
            return FormattedText::Position(par, c);
        }
    }
    return FormattedText::Position(par, std::max(line.last, 0));
}

FormattedText::Position FormattedTextPicture::CursorDown(FormattedText::Marker marker) {
    const FormattedText::Position p = marker.caretAtBegin ? marker.begin : marker.end;
    const Absatz* layout = GetParagraphLayout(p.par);
    if (!layout || layout->lines.empty()) return p;
    const int n = LineOf(*layout, p.index);
    int par = p.par;
    int target = n + 1;
    if (target >= static_cast<int>(layout->lines.size())) {
        // The bound is the number of layouts rather than of paragraphs, as m_paragraphLayouts is
        // indexed next.
        if (par + 1 >= GetNumOfParagraphLayouts()) return p;
        ++par;
        if (m_paragraphLayouts[par]->lines.empty()) return p;
        target = 0;
    }
    const LineFull& line = m_paragraphLayouts[par]->lines[target];
    FormattedText::Absatz* paragraph = m_pText->GetPar(par);
    for (int c = line.first; c < line.last; ++c) {
        if (GlyphCentre(par, line, c) >= marker.xPos && !paragraph->GetChar(c)->HasNoVisibleSelection()) {
            return FormattedText::Position(par, c);
        }
    }
    return FormattedText::Position(par, std::max(line.last, 0));
}
