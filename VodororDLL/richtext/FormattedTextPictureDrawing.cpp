// Formatted-text pictures: drawing, the blinking cursor, selections and the
// rectangles that tell the screen what to redraw.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextCharClasses.h"

namespace {

// The zigzag of marked text: 4 columns by 3 rows, the bottom row first.
const unsigned char pPattern[12] = {0, 0, 2, 0, 0, 2, 0, 2, 2, 0, 0, 0};

// How links are shown: their colour and whether they are underlined.
struct LinkLook {
    // The low byte is red (see FromRgb), so this default, used when the text has no application,
    // is pure red.
    unsigned long color = 0x0000FF;
    bool underline = true;
};

LinkLook LinkLookOf(FormattedTextApplication* application) {
    LinkLook look;
    if (application) {
        look.color = static_cast<unsigned long>(application->GetDisplayedLinkColor());
        look.underline = application->GetDisplayedLinkUnderline();
    }
    return look;
}

// Alpha 0 is full opacity here: Background starts from 255 for nothing to paint, and Blit_ fills
// behind the text once alpha is below 255.
ColorRGBA FromRgb(unsigned long rgb) {
    return ColorRGBA{static_cast<unsigned char>(rgb & 0xFF), static_cast<unsigned char>((rgb >> 8) & 0xFF),
                     static_cast<unsigned char>((rgb >> 16) & 0xFF), 0};
}

// Columns and rows of a target block, inclusive.
struct DrawnSpan {
    int left, bottom, right, top;
    bool Empty() const { return left > right || bottom > top; }
    // Spans that do not meet give left > right or bottom > top: columns 0 to 9 cut with 20 to 30
    // become 20 to 9. Callers therefore test Empty before they build a picture of the resulting
    // size.
    DrawnSpan Cut(const DrawnSpan& o) const {
        return DrawnSpan{std::max(left, o.left), std::max(bottom, o.bottom), std::min(right, o.right),
                    std::min(top, o.top)};
    }
};

}  // namespace

// ---- Colours -------------------------------------------------------------------

ColorRGBA FormattedTextPicture::ThroughChain(ColorRGBA colour) {
    if (!m_pComFilterPicture) return colour;
    // Blit_ asks for the text colour at each character, so a run in one colour goes through the
    // filter chain once. The comparison covers all the bytes, alpha included.
    if (m_bChainCached && std::memcmp(&colour, &m_chainIn, sizeof colour) == 0) return m_chainOut;
    // Stored before the call because TransformColorThroughChain changes colour in place;
    // afterwards the input would be lost.
    m_chainIn = colour;
    m_pComFilterPicture->TransformColorThroughChain(colour);
    m_chainOut = colour;
    m_bChainCached = true;
    return colour;
}

// Starts from fully transparent black. The background becomes visible when the filter chain lowers
// its alpha below 255; without a chain there is none.
ColorRGBA FormattedTextPicture::Background() { return ThroughChain(ColorRGBA{0, 0, 0, 255}); }

// ---- Change tracking -------------------------------------------------------------

void FormattedTextPicture::FreeChangedRects() {
    while (!m_changedRects.IsEmpty()) delete m_changedRects.RemoveHead();
}

// Marks the whole picture. The collected rectangles are dropped, and m_lastVersion is read after
// the base call, so that Changed gives a caller holding an older version the base class's full
// answer instead of eChangedParts.
void FormattedTextPicture::SetChanged() {
    FreeChangedRects();
    Picture::SetChanged();
    m_lastVersion = GetCurrentVersion();
    m_bRectsReported = false;
}

void FormattedTextPicture::SetChanged(CRectWithZOrder rect) {
    // Rectangles pile up until Changed has reported them; the next change then starts a new list.
    // The version is read before Picture::SetChanged below: a caller older than it may have missed
    // the rectangles deleted here and must not be answered with parts.
    if (m_bRectsReported) {
        FreeChangedRects();
        m_lastVersion = GetCurrentVersion();
    }
    // The list holds heap copies, which FreeChangedRects deletes.
    CRectWithZOrder::AddRectWithZOrder(m_changedRects, new CRectWithZOrder(rect));
    Picture::SetChanged();
    m_bRectsReported = false;
}

void FormattedTextPicture::LinkAttributesChanged() { SetChanged(); }

// Advances the blinking first, so a cursor that toggles now is already part of this call's answer,
// then decides between a full and a partial redraw.
Picture::eChanged FormattedTextPicture::Changed(int32_t& version, DWORD& maxWait) {
    const DWORD now = animTimeGetTime();
    if (m_bActive) {
        // The unsigned difference survives the wrap of the millisecond counter. The signed test
        // rejects a blink time ahead of now: start 1000 and now 990 give a huge unsigned value,
        // but -10 when signed.
        if (now - m_blinkTime >= 400 && static_cast<int32_t>(now - m_blinkTime) >= 0) {
            // Stepping by 400 instead of jumping to now keeps the rhythm: with a start of 1000 and
            // a call at 1430 the start becomes 1400, and maxWait is 370, up to the toggle due at
            // 1800.
            m_blinkTime += 400;
            m_bCursorOn = !m_bCursorOn;
            // One on/off flag serves all the cursors, so the rectangle of each one is marked;
            // selections do not blink.
            for (int n = 0; n < m_pText->GetNumOfMarkers(); ++n) {
                const FormattedText::Marker marker = m_pText->GetMarker(n);
                if (marker.IsCursor()) SetChanged(GetCursorRect(marker.begin));
            }
        }
        maxWait = m_blinkTime + 400 - now;
    }
    eChanged result;
    // The rectangles reach back to m_lastVersion only; an older caller, or a picture still at the
    // initial -1, gets the base class's answer unaltered. The test precedes the base call because
    // version is passed by reference.
    if (version < m_lastVersion || m_lastVersion == -1) {
        result = Picture::Changed(version, maxWait);
    } else {
        result = Picture::Changed(version, maxWait) == eUnchanged ? eUnchanged : eChangedParts;
    }
    // From here on the list counts as delivered, and the next SetChanged with a rectangle replaces
    // it instead of adding to it.
    m_bRectsReported = true;
    return result;
}

void FormattedTextPicture::SetRects(CRectWithZOrderList& dirty, CRectWithZOrderList* second, CRect2& area,
                                    CPoint32 position, short zOrder, const CRect2& clip, eChanged change) {
    if (change != eChangedParts) {
        Picture::SetRects(dirty, second, area, position, zOrder, clip, change);
        return;
    }
    // Widened to 64 bits so that extreme positions cannot overflow in the subtraction or when the
    // size is added.
    const int64_t x0 = int64_t{position.x} - m_nHotX;
    const int64_t y0 = int64_t{position.y} - m_nHotY;
    const int64_t left = std::max<int64_t>(x0, clip.left);
    const int64_t bottom = std::max<int64_t>(y0, clip.bottom);
    const int64_t right = std::min<int64_t>(x0 + m_nXSize - 1, clip.right);
    const int64_t top = std::min<int64_t>(y0 + m_nYSize - 1, clip.top);
    if (left > right || bottom > top) {
        // The picture lies outside the clip: area becomes an empty rectangle (right < left, top <
        // bottom), and no change rectangles are passed on.
        area.left = 0;
        area.top = -1;
        area.right = -1;
        area.bottom = 0;
        return;
    }
    area.left = static_cast<int32_t>(left);
    area.bottom = static_cast<int32_t>(bottom);
    area.right = static_cast<int32_t>(right);
    area.top = static_cast<int32_t>(top);
    // Change rectangles use layout columns, whose column 0 lies m_nHotX columns into the picture,
    // so the hotspot cancels out: with m_nHotX 5 and position.x 100 the picture starts at 95 and
    // layout column 0 at 100. Their rows are picture rows, so m_nHotY must be subtracted.
    const int dx = position.x;
    const int dy = position.y - m_nHotY;
    for (POSITION pos = m_changedRects.GetHeadPosition(); pos;) {
        const CRectWithZOrder* rect = m_changedRects.GetNext(pos);
        const CRectWithZOrder moved(rect->left + dx, rect->bottom + dy, rect->right + dx, rect->top + dy,
                                    CRectWithZOrder::kLowestZOrder);
        // GetCursorRect answers an unplaceable position with an empty rectangle, which SetChanged
        // stores like any other; it is sorted out here.
        if (moved.left > moved.right || moved.bottom > moved.top) continue;
        CRectWithZOrder::AddRectWithZOrder(dirty, new CRectWithZOrder(moved));
    }
}

// ---- Cursor and markers ----------------------------------------------------------

CRectWithZOrder FormattedTextPicture::GetCursorRect(FormattedText::Position position) {
    const CRectWithZOrder none(0, 0, -1, -1, CRectWithZOrder::kLowestZOrder);
    const Absatz* layout = GetParagraphLayout(position.par);
    FormattedText::Absatz* paragraph = m_pText->GetPar(position.par);
    if (!layout || !paragraph) return none;
    const LineFull* line = nullptr;
    for (size_t k = 0; k < layout->lines.size(); ++k) {
        const LineFull& l = layout->lines[k];
        if ((l.first <= position.index && position.index <= l.last) ||
            (k + 1 == layout->lines.size() && position.index == l.last + 1)) {
            line = &l;
            break;
        }
    }
    if (!line) return none;
    // Also valid for index last + 1, because positions has one entry more than the line has
    // characters.
    const int x = line->positions[position.index - line->first] / 4;
    int height = line->Height();
    int size = INT_MAX;
    const int count = paragraph->GetNumOfChars();
    // An empty paragraph has no character to measure, so height and size come from the attributes
    // the text keeps for its cursor.
    if (count == 0) {
        const FormattedText::TextAttribute cursor = m_pText->GetCursor();
        height = cursor.ascent + cursor.descent;
        size = cursor.size;
    } else {
        // The cursor stands between these two characters, and the smaller font of the two decides
        // its width. If neither gives a size, INT_MAX remains and the cursor is two columns wide.
        for (int i : {position.index - 1, position.index}) {
            if (i < 0 || i >= count) continue;
            const FormattedText::Zeichen& z = *paragraph->GetChar(i);
            if (z.fontIdx == -1) continue;
            const FormattedText::Font* font = m_pText->GetFont(z.fontIdx);
            LONG lfHeight = font ? font->lfHeight : 0;
            // An entry that inherits its size has no usable lfHeight of its own; the complete font
            // at the character is asked instead.
            if (!font || (font->inherited & FormattedText::Font::InheritSize)) {
                lfHeight = m_pText->GetFont(FormattedText::Position(position.par, i)).lfHeight;
            }
            // Converts a negative lfHeight from pixels to points at 96 dpi, the 48 rounding to the
            // nearest: -13 gives 984 / 96 = 10 and a cursor one column wide, -14 gives 11 and two
            // columns.
            size = std::min(size, static_cast<int>((48 - 72 * lfHeight) / 96));
        }
    }
    // The row just above the line. A line of height 15 with t = 70 fills rows 55 to 69, and its
    // cursor rows 56 to 69, leaving out the lowest.
    const int t = m_nYSize - layout->top - line->top;
    return CRectWithZOrder(size > 10 ? x - 1 : x, t - height + 1, x, t - 1, CRectWithZOrder::kLowestZOrder);
}

// A selection is marked by whole paragraphs, which covers every line it can touch without working
// out its exact shape.
void FormattedTextPicture::MarkMarkerArea(const FormattedText::Marker& marker) {
    if (marker.IsCursor()) {
        SetChanged(GetCursorRect(marker.begin));
        return;
    }
    // A marker's end may lie before its begin, so the paragraphs are ordered first. The loop also
    // stops at the last layout, since paragraphs beyond a line limit have none.
    const int from = std::min(marker.begin.par, marker.end.par);
    const int to = std::max(marker.begin.par, marker.end.par);
    for (int par = std::max(from, 0); par <= to && par < GetNumOfParagraphLayouts(); ++par) MarkParagraph(par);
}

// Both the old and the new area are marked, so that the old cursor or selection is erased as well
// as the new one drawn.
void FormattedTextPicture::MarkerChanged(FormattedText::Marker old, bool notify) {
    MarkMarkerArea(old);
    const FormattedText::Marker current = m_pText->GetMarker(0);
    if (current.IsCursor()) {
        // Restarting the blink phase keeps a moving cursor visible: each move shows it for a full
        // 400 ms.
        m_bCursorOn = true;
        m_blinkTime = animTimeGetTime();
    }
    MarkMarkerArea(current);
    if (notify) CallListeners(&MarkerChangeListener::OnMarkerChanged);
}

// Marks the areas of the markers from index count on, which are about to go. It has to run while
// the text still holds them; a growing count marks nothing.
void FormattedTextPicture::NumOfMarkersChanging(int count) {
    for (int n = std::max(count, 0); n < m_pText->GetNumOfMarkers(); ++n) MarkMarkerArea(m_pText->GetMarker(n));
}

void FormattedTextPicture::SetShowSpecial(bool show) { m_bShowSpecial = show; }

void FormattedTextPicture::SetHollowMarker(bool hollow) {
    m_bHollowMarker = hollow;
    const FormattedText::Marker marker = m_pText->GetMarker(0);
    // The hollow style affects selections only, so a plain cursor needs no redraw.
    if (!marker.IsCursor()) MarkMarkerArea(marker);
}

void FormattedTextPicture::SetActive() {
    // A repeated call must not restart the blinking.
    if (m_bActive) return;
    m_blinkTime = animTimeGetTime();
    const FormattedText::Marker marker = m_pText->GetMarker(0);
    if (marker.IsCursor()) {
        m_bCursorOn = true;
        SetChanged(GetCursorRect(marker.begin));
    }
    m_bActive = true;
}

void FormattedTextPicture::SetInactive() {
    if (!m_bActive) return;
    m_bCursorOn = false;
    const FormattedText::Marker marker = m_pText->GetMarker(0);
    if (marker.IsCursor()) SetChanged(GetCursorRect(marker.begin));
    m_bActive = false;
}

// ---- Drawing ----------------------------------------------------------------------

void FormattedTextPicture::Blit_(BitmapPicture* target, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                                 int32_t w, int32_t h, void*) {
    // Source columns count from the picture's left edge, layout columns from the wrap area,
    // m_nHotX further right. L1 and R1 are exclusive ends, hence the - 1 wherever they become
    // inclusive bounds.
    const int L0 = sx - m_nHotX;
    const int L1 = L0 + w;
    const int R0 = sy;
    const int R1 = sy + h;
    // Layout columns and picture rows to target pixels.
    const auto tx = [&](int column) { return dx + (column - L0); };
    const auto ty = [&](int row) { return dy + (row - R0); };
    const DrawnSpan source{L0, R0, L1 - 1, R1 - 1};
    // The picture keeps its full position and only the clip shrinks, so a glyph partly outside the
    // requested block is cut, not moved.
    const auto blitClipped = [&](Picture& picture, int column, int row, const DrawnSpan& clip, void* context) {
        const DrawnSpan cut = clip.Cut(source);
        if (cut.Empty()) return;
        picture.Blit(target, tx(column), ty(row), context,
                     CRectWithZOrder(tx(cut.left), ty(cut.bottom), tx(cut.right), ty(cut.top)));
    };
    // Cut before the picture is made, so its size is at least 1 by 1.
    const auto fill = [&](const DrawnSpan& span, ColorRGBA colour) {
        const DrawnSpan cut = span.Cut(source);
        if (cut.Empty()) return;
        UniPicture pane(cut.right - cut.left + 1, cut.top - cut.bottom + 1, colour.red, colour.green, colour.blue,
                        colour.alpha);
        pane.Blit(target, tx(cut.left), ty(cut.bottom), nullptr);
    };
    // Inverting the same pixels twice restores them; the hollow selection below relies on this.
    const auto invert = [&](const DrawnSpan& span) {
        const DrawnSpan cut = span.Cut(source);
        if (cut.Empty()) return;
        InvertPicture inverter(cut.right - cut.left + 1, cut.top - cut.bottom + 1);
        inverter.Blit(target, tx(cut.left), ty(cut.bottom), nullptr);
    };

    const ColorRGBA background = Background();
    const bool opaque = background.alpha < 255;
    const int wrap = m_nOrigXSize;
    const LinkLook look = LinkLookOf(m_pText->GetApplication());
    FormattedText::Marker* markers = m_pText->GetMarkerArray();
    const int markerCount = m_pText->GetNumOfMarkers();

    for (int k = 0; k < GetNumOfParagraphLayouts(); ++k) {
        const Absatz& layout = *m_paragraphLayouts[k];
        const int parBottom = m_nYSize - layout.top - layout.height;
        if (parBottom > R1 - 1 || parBottom + layout.height - 1 < R0) continue;
        FormattedText::Absatz* paragraph = m_pText->GetPar(k);
        if (!paragraph) continue;
        for (const LineFull& line : layout.lines) {
            // Turns distances from the top into rows from the bottom: picture height 100,
            // layout.top 20, line.top 10 and line height 15 give lo = 55 and hi = 69.
            const int lo = m_nYSize - layout.top - line.top - line.Height();
            const int hi = lo + line.Height() - 1;
            if (lo > R1 - 1 || hi < R0) continue;
            const int visLo = std::max(lo, R0);
            const int visHi = std::min(hi, R1 - 1);
            const int baseline = lo + line.lineDescent;
            // Stays before the first character when the line is all white space, so that no space
            // on it is underlined.
            int lastVisible = line.first - 1;
            for (int i = line.last; i >= line.first; --i) {
                if (!text_chars::IsSpace(static_cast<unsigned char>(paragraph->GetChar(i)->code))) {
                    lastVisible = i;
                    break;
                }
            }
            int markRunStart = INT_MIN;
            bool previousMarked = false;
            // First pass: glyphs, background, underlines of white space, marks.
            for (int i = line.first; i <= line.last; ++i) {
                const FormattedText::Zeichen& z = *paragraph->GetChar(i);
                const unsigned char c = static_cast<unsigned char>(z.code);
                const FormattedText::Font* entry = m_pText->GetFont(z.fontIdx);
                const bool link = entry && entry->link && !entry->link->HasNoLink();
                const bool inherits = !entry || entry->inherited != 0;
                FormattedText::Font complete = inherits ? m_pText->GetFont(FormattedText::Position(k, i))
                                                        : FormattedText::Font(*entry);
                std::shared_ptr<LiveFont> font = GlyphSource(k, i, z);
                if (link && look.underline) {
                    // Works on a copy of the font description and fetches the matching font,
                    // leaving the text's own font without the underline.
                    LOGFONTA underlined = font->GetLogFont();
                    underlined.lfUnderline = 1;
                    font = LiveFont::GetLiveFont(underlined);
                }
                const int x = line.positions[i - line.first];
                // The next start also ends this cell, so neighbours neither overlap nor leave a
                // gap: starts 10, 23 and 31 give columns 2 to 4 and 5 to 6. For the last character
                // it is the extra entry of positions.
                const int next = line.positions[i + 1 - line.first];
                const ColorRGBA text = ThroughChain(FromRgb(link ? look.color : complete.color));
                // A hidden control character is still handled on an opaque background, as a blank,
                // because its cell has to be filled.
                const bool drawn = opaque || !text_chars::IsControl(c) || m_bShowSpecial;
                if (drawn) {
                    const unsigned char shown = text_chars::IsControl(c) && !m_bShowSpecial ? ' ' : c;
                    // The low two bits of x pick the glyph picture for the quarter-pixel offset: x
                    // = 10 is drawn at column 2 with variant 2.
                    ShapePicture* pic = font->GetGlyph(shown)->GetPic(x & 3);
                    const DrawnSpan rows{INT_MIN, visLo, INT_MAX, visHi};
                    bool skip = false;
                    DrawnSpan cell{x / 4, visLo, next / 4 - 1, visHi};
                    if (opaque) {
                        // The first cell reaches left to column 0, or further if the text does, so
                        // that an indent gets the background too.
                        if (i == line.first) cell.left = std::min(0, x / 4);
                        // Spaces may run past the wrap width. Their background stops at wrap - 1,
                        // and one that starts beyond it is not drawn.
                        if (c == ' ') {
                            if (cell.left > wrap) skip = true;
                            cell.right = std::min(cell.right, wrap - 1);
                        }
                        // The last cell is stretched to the wrap edge, so the background fills the
                        // rest of a short line.
                        if (i == line.last) cell.right = std::max(cell.right, wrap - 1);
                        if (!skip) fill(cell, background);
                    }
                    if (!skip && pic) {
                        // The colours go in blue first, unlike ColorRGBA. The background's alpha
                        // is passed as 255, not background.alpha; an opaque background has already
                        // been filled in above.
                        ShapePicture::BlitContext colours{text.blue,       text.green,       text.red,
                                                          text.alpha,      background.blue,  background.green,
                                                          background.red,  255};
                        // The clip limits rows only, so a slanted or wide glyph may reach into
                        // neighbouring columns.
                        blitClipped(*pic, x / 4, baseline, rows, &colours);
                    }
                }
                // Underline: white space before the last visible character
                // gets a bar over its columns.  A glyph carries the underline
                // in its picture, but only over its own advance in whole
                // pixels, while characters stand at fractional advances: the
                // bar over its columns closes the gap up to the next one.
                const bool underlined = complete.lfUnderline != 0 || (link && look.underline);
                // White space at the end of the line gets no bar.
                const bool bridged = text_chars::IsSpace(c) ? i <= lastVisible : drawn;
                // Outline metrics exist for TrueType fonts only.
                if (underlined && bridged && font->IsTrueType()) {
                    const OUTLINETEXTMETRICA otm = font->GetOutlineTextMetric();
                    // The underscore position is the bar's top edge relative to the baseline:
                    // baseline 58, position -2 and size 2 give rows 55 and 56.
                    const int bottom = baseline + otm.otmsUnderscorePosition - static_cast<int>(otm.otmsUnderscoreSize) + 1;
                    const DrawnSpan bar{x / 4, bottom, next / 4 - 1, bottom + static_cast<int>(otm.otmsUnderscoreSize) - 1};
                    fill(bar, text);
                }
                // Wavy mark under marked characters.
                const bool marked = complete.marked;
                // The start of the marked run is kept so that the zigzag continues across
                // characters instead of starting anew at each one.
                if (marked && !previousMarked) markRunStart = x / 4;
                previousMarked = marked;
                if (marked && font->IsTrueType() && next / 4 - 1 >= x / 4) {
                    const OUTLINETEXTMETRICA otm = font->GetOutlineTextMetric();
                    int b = baseline + otm.otmsUnderscorePosition - static_cast<int>(otm.otmsUnderscoreSize) + 1;
                    // One row lower than the underline, unless that would leave the line.
                    if (b > lo) --b;
                    const int width = next / 4 - markRunStart;
                    if (width > 0) {
                        InvertPatternPicture wave(width, 3, 4, 3, pPattern);
                        // The wave is laid from the start of the run but clipped to this
                        // character: a run from column 10 and a character in columns 18 to 23 give
                        // a wave 14 wide, of which the last 6 columns show. Drawing it all each
                        // time would invert the earlier part again.
                        blitClipped(wave, markRunStart, b, DrawnSpan{x / 4, b, next / 4 - 1, b + 2}, nullptr);
                    }
                }
            }
            // Second pass: selections.
            const auto selected = [&](int i, const FormattedText::Marker& m) {
                // The hollow frame asks about i - 1 and i + 1, which may lie off the line.
                // Answering false there protects GetChar and closes the frame at both line ends.
                if (i < line.first || i > line.last) return false;
                return m.Includes(FormattedText::Position(k, i)) && !paragraph->GetChar(i)->HasNoVisibleSelection();
            };
            for (int i = line.first; i <= line.last; ++i) {
                for (int n = 0; n < markerCount; ++n) {
                    FormattedText::Marker m = markers[n];
                    // Works on a copy, so the text's marker keeps its direction.
                    if (m.end < m.begin) m.Swap();
                    if (!selected(i, m)) continue;
                    const int left = line.positions[i - line.first] / 4;
                    const int right = line.positions[i + 1 - line.first] / 4 - 1;
                    const DrawnSpan cell{left, visLo, right, visHi};
                    invert(cell);
                    if (!m_bHollowMarker) continue;
                    DrawnSpan inside = cell.Cut(source);
                    if (inside.Empty()) continue;
                    // An edge counts only where it lies inside the drawn block. Otherwise a
                    // partial redraw would leave frame lines along the block's border, in the
                    // middle of the selection.
                    const bool leftEdge = !selected(i - 1, m) && left >= L0;
                    const bool rightEdge = !selected(i + 1, m) && right <= L1 - 1;
                    const bool bottomEdge = lo >= R0;
                    const bool topEdge = hi <= R1 - 1;
                    if (leftEdge) ++inside.left;
                    if (rightEdge) --inside.right;
                    if (bottomEdge) ++inside.bottom;
                    if (topEdge) --inside.top;
                    // The second inversion restores the interior and leaves a frame one pixel
                    // wide: a lone character in columns 10 to 17 and rows 55 to 69 is restored in
                    // 11 to 16 and 56 to 68.
                    invert(inside);
                }
            }
        }
    }
    // Cursors.
    if (m_bCursorOn && m_bActive) {
        for (int n = 0; n < markerCount; ++n) {
            if (!markers[n].IsCursor()) continue;
            const CRectWithZOrder r = GetCursorRect(markers[n].begin);
            // Drawn after the text and the selections, so the cursor inverts whatever is there.
            // The empty rectangle of an unplaceable position is dropped inside invert.
            invert(DrawnSpan{r.left, r.bottom, r.right, r.top});
        }
    }
}
