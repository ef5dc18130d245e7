// Formatted-text pictures: construction, line breaking, placement and the
// incremental re-layout on the text's notifications.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextCharClasses.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

namespace {

// The line breaker measures in 65536ths of a pixel, with the fractional
// advances browsers lay text out with, so that the lines of an exported text
// break in a browser where they break here; the positions it keeps are
// quarter pixels, rounded to the nearest.
constexpr int64_t kFine = 65536;
// The widening to 64 bits comes before the multiplication, since a 32-bit product would overflow
// from 32768 pixels on.
int64_t Fine(int pixels) { return int64_t{pixels} * kFine; }
// A quarter pixel is 16384 fine units, or 14 bits, and adding half of that (kFine / 8 = 8192)
// rounds to the nearest. For example 1.4 pixels is 91750, and (91750 + 8192) >> 14 gives 6, which
// is 1.5 pixels.
int ToQuarter(int64_t fine) { return static_cast<int>((fine + kFine / 8) >> 14); }

}  // namespace

// ---- Construction -------------------------------------------------------------

FormattedTextPicture::FormattedTextPicture(FormattedTextApplication* application) {
    // The sizes must be set before Construct, because Init wraps the text at m_nOrigXSize. The
    // height is a placeholder that Init replaces with the laid-out height.
    m_nOrigXSize = 100;
    m_nOrigYSize = 100;
    m_nXSize = 100;
    AttachText(new FormattedText(application), true);
    Construct();
}

// The text passed in stays the caller's: it is attached without ownership, so DetachText
// unregisters from it but does not delete it. It must therefore still exist when the picture
// detaches.
FormattedTextPicture::FormattedTextPicture(FormattedText* text, int width, int height, Align align,
                                           bool specialCharsAsWordBreaks, int maximumLines)
    : m_align(align), m_nMaximumLines(maximumLines), m_bSpecialCharsAsWordBreaks(specialCharsAsWordBreaks) {
    m_nOrigXSize = width;
    m_nOrigYSize = height;
    m_nXSize = width;
    AttachText(text, false);
    Construct();
}

void FormattedTextPicture::Construct() {
    m_nFlags &= ~kOrigSizeToCalculate;
    Init();
    SetChanged();
}

// The kill callback is withdrawn here because the active object holds a raw pointer to this
// picture and could otherwise call into a destroyed object.
FormattedTextPicture::~FormattedTextPicture() {
    m_liveFonts.clear();
    m_paragraphLayouts.clear();
    DetachText();
    if (m_pActiveObject) m_pActiveObject->ClearKillCallback(&staticKillCallback, this);
    FreeChangedRects();
    m_listeners.clear();
}

// Any earlier text must have been detached first, since the pointer and the ownership flag are
// simply overwritten.
void FormattedTextPicture::AttachText(FormattedText* text, bool owns) {
    m_pText = text;
    m_bOwnsText = owns;
    m_pText->AddDisplayer(this);
}

// Unregisters before deleting, because RemoveDisplayer needs the living text. The cleared pointer
// makes a second call do nothing.
void FormattedTextPicture::DetachText() {
    if (!m_pText) return;
    m_pText->RemoveDisplayer(this);
    if (m_bOwnsText) delete m_pText;
    m_pText = nullptr;
    m_bOwnsText = false;
}

// A null text counts as an empty one. The picture owns the new text even if the previous one
// belonged to the caller.
void FormattedTextPicture::SetText(const char* text, FormattedText::Font font, FormattedText::Absatz* format) {
    ReplaceText([&](FormattedTextApplication* application) {
        return new FormattedText(application, text ? text : "", font, format);
    });
}

void FormattedTextPicture::SetText(const char* rtf, bool ensureLastCR, const char* defaultFontName,
                                   int defaultSize) {
    ReplaceText([&](FormattedTextApplication* application) {
        return new FormattedText(application, rtf ? rtf : "", ensureLastCR, nullptr, false, defaultFontName,
                                 defaultSize);
    });
}

void FormattedTextPicture::ReplaceText(const std::function<FormattedText*(FormattedTextApplication*)>& make) {
    // The application has to be read before DetachText, which may delete the text that supplies
    // it.
    FormattedTextApplication* application = m_pText ? m_pText->GetApplication() : nullptr;
    DetachText();
    AttachText(make(application), true);
    Init();
    SetChanged();
}

CString FormattedTextPicture::GetText() {
    // Extraction works on the marked range, so the whole text is marked for a moment and the
    // user's marker is put back afterwards. The inhibit and reset calls must enclose both marker
    // changes, so that the temporary selection is not announced.
    const FormattedText::Marker marker = m_pText->GetMarker(0);
    m_pText->InhibitNotifyMarkerChanged();
    m_pText->MarkAll();
    const WyString text = m_pText->IsRTF() ? m_pText->ExtractRTFText() : m_pText->ExtractPlainText();
    m_pText->SetMarker(marker, 0);
    m_pText->ResetInhibitNotifyMarkerChanged();
    return CString(static_cast<const char*>(text));
}

void FormattedTextPicture::SetActiveObject(ActiveObject* object) {
    // The callback is withdrawn from the old object before the pointer changes, as otherwise its
    // end would still be reported to this picture.
    if (m_pActiveObject) m_pActiveObject->ClearKillCallback(&staticKillCallback, this);
    m_pActiveObject = object;
    if (m_pActiveObject) m_pActiveObject->SetKillCallback(&staticKillCallback, this);
}

void FormattedTextPicture::staticKillCallback(void* picture, ActiveObject* object, bool,
                                              std::map<CString, ActiveObject*>::iterator) {
    auto* self = static_cast<FormattedTextPicture*>(picture);
    // The comparison keeps a late call for a previous object from clearing the current one.
    if (self->m_pActiveObject == object) self->m_pActiveObject = nullptr;
}

// ---- Options --------------------------------------------------------------------

void FormattedTextPicture::SetOrigSize(int32_t width, int32_t) {
    // The height argument is ignored, because Init derives the height from the text at the new
    // width. Both old values are saved since Init overwrites m_nOrigYSize, and the redraw below
    // depends on a real difference.
    const int32_t oldWidth = m_nOrigXSize;
    const int32_t oldHeight = m_nOrigYSize;
    m_nOrigXSize = width;
    m_nFlags &= ~kOrigSizeToCalculate;
    Init();
    if (m_nOrigXSize != oldWidth || m_nOrigYSize != oldHeight) SetChanged();
}

void FormattedTextPicture::AllowSpecialCharsAsWordBreaks(bool allow) {
    if (allow == m_bSpecialCharsAsWordBreaks) return;
    m_bSpecialCharsAsWordBreaks = allow;
    Init();
    SetChanged();
}

void FormattedTextPicture::SetSpecialCharsAsWordBreaks(const char* chars) {
    if (!chars) chars = "";
    // At most 255 characters are stored, plus the terminator. A longer string is treated as
    // changed even when its first 255 characters match, and is then cut.
    if (std::strncmp(chars, m_szSpecialChars, 255) == 0 && std::strlen(chars) <= 255) return;
    const size_t length = std::min<size_t>(std::strlen(chars), 255);
    std::memcpy(m_szSpecialChars, chars, length);
    m_szSpecialChars[length] = '\0';
    Init();
    SetChanged();
}

void FormattedTextPicture::SetDisplaysCursors(bool displays) {
    // Switching cursors on needs a new layout, because AbsatzUmbruch then counts the trailing
    // spaces of a line and widens the extent by a pixel on each side. Switching off keeps the
    // present layout until the next one is made.
    const bool switchOn = displays && !m_bDisplaysCursors;
    m_bDisplaysCursors = displays;
    if (switchOn) Init();
}

void FormattedTextPicture::SetMinimumHeight(int height) {
    // The old padding is taken off first, so the new minimum is compared with the bare text
    // height. With 30 rows of text and a minimum of 50 the padding is 20; a new minimum of 40 goes
    // back to 30 and pads by 10, so dy is -10.
    m_nYSize -= m_nExtraHeight;
    m_nExtraHeight = 0;
    m_nMinimumHeight = height;
    ApplyMinimumHeight();
    if (m_nYSize != m_nOrigYSize) {
        const int dy = m_nYSize - m_nOrigYSize;
        m_nOrigYSize = m_nYSize;
        ReportHeightChange();
        // m_nHotX is the negated left edge, so passing -m_nHotX keeps the horizontal hotspot and
        // recomputes just the row.
        AdjustHotspot(-m_nHotX);
        MoveChangedRects(dy);
    }
}

// ---- Queries --------------------------------------------------------------------

bool FormattedTextPicture::IsWordBreakChar(unsigned char c, bool allowSpecial) const {
    if (text_chars::IsSpace(c)) return true;
    // With allowSpecial the fixed set decides alone and m_szSpecialChars is not consulted, unlike
    // in BreakIsSpecial, which tries both.
    if (allowSpecial) return c == '%' || c == '.' || c == ';' || c == '\\' || c == '_';
    // Zero is excluded explicitly because strchr would find the string's own terminator.
    return c != 0 && std::strchr(m_szSpecialChars, c) != nullptr;
}

int FormattedTextPicture::GetLineIndex(FormattedText::Position position) const {
    const Absatz* layout = GetParagraphLayout(position.par);
    if (!layout) return 0;
    for (size_t k = 0; k < layout->lines.size(); ++k) {
        if (layout->lines[k].first <= position.index && position.index <= layout->lines[k].last) {
            return static_cast<int>(k);
        }
    }
    return 0;
}

// ---- Fonts ------------------------------------------------------------------------

FormattedTextPicture::Font FormattedTextPicture::MakeFont(int fontIdx) {
    const FormattedText::Font* font = m_pText->GetFont(fontIdx);
    // An empty entry is left for a missing or inheriting font, and GlyphSource then resolves the
    // font by text position instead.
    if (!font || font->inherited != 0) return Font{};
    return Font{LiveFont::GetLiveFont(*font)};
}

std::shared_ptr<LiveFont> FormattedTextPicture::GlyphSource(int par, int i, const FormattedText::Zeichen& z) {
    if (z.fontIdx >= 0 && z.fontIdx < static_cast<int>(m_liveFonts.size()) && m_liveFonts[z.fontIdx].liveFont) {
        return m_liveFonts[z.fontIdx].liveFont;
    }
    return LiveFont::GetLiveFont(m_pText->GetFont(FormattedText::Position(par, i)));
}

bool FormattedTextPicture::IsLinkFont(const FormattedText::Zeichen& z) {
    const FormattedText::Font* font = m_pText->GetFont(z.fontIdx);
    return font && font->link && !font->link->HasNoLink();
}

// A hyphen ends a word unless it directly follows a break. In "a -5" the hyphen comes after a
// space, so "-5" stays together, while "a--b" splits into "a-" and "-b".
bool FormattedTextPicture::BreakIsSpecial(unsigned char c, bool afterBreak) const {
    if (text_chars::IsSpace(c)) return true;
    if (m_bSpecialCharsAsWordBreaks && (c == '.' || c == ';' || c == '_' || c == '\\' || c == '%')) return true;
    if (c != 0 && std::strchr(m_szSpecialChars, c) != nullptr) return true;
    return c == '-' && !afterBreak;
}

// ---- Full layout ------------------------------------------------------------------

void FormattedTextPicture::Init() {
    m_bCursorOn = true;
    m_blinkTime = animTimeGetTime();
    m_bRectsReported = false;
    m_lastVersion = -1;

    // The font list must be rebuilt before the paragraphs, because AbsatzUmbruch fetches its glyph
    // sources from it through GlyphSource.
    m_liveFonts.clear();
    for (int i = 0; i < m_pText->GetNumOfFonts(); ++i) m_liveFonts.push_back(MakeFont(i));

    m_paragraphLayouts.clear();
    // Fresh layouts have final tops and no pending shift, so EndUpdate has nothing to walk.
    m_nPendingFrom = INT_MAX;
    const int wrap = m_nOrigXSize;
    // The extent starts inverted, left edge at wrap and right edge at 0, so that the paragraphs
    // narrow it to what they really cover. With BackgroundIsOpaque the right edge begins at the
    // full width.
    int minX = wrap;
    int maxX = BackgroundIsOpaque() ? wrap : 0;
    int height = 0;
    int lines = 0;
    for (int k = 0; k < m_pText->GetNumOfPars(); ++k) {
        // The paragraph receives the lines still left: with a maximum of 5 and 3 used, it may have
        // 2. Without a maximum, lines stays 0 and the limit passed is 0, which means unlimited.
        // The break below keeps a used-up positive maximum from being passed on as 0.
        std::unique_ptr<Absatz> layout = AbsatzUmbruch(k, m_nMaximumLines - lines);
        layout->top = height;
        minX = std::min(minX, layout->minX);
        maxX = std::max(maxX, layout->maxX);
        height += layout->height;
        const int count = static_cast<int>(layout->lines.size());
        m_paragraphLayouts.push_back(std::move(layout));
        if (m_nMaximumLines != 0) {
            lines += count;
            if (lines >= m_nMaximumLines) break;
        }
    }
    // The extent is still inverted when there was no paragraph to narrow it, and then becomes one
    // pixel wide.
    if (maxX < minX) {
        minX = 0;
        maxX = 1;
    }
    m_nYSize = std::max(height, 1);
    m_nXSize = std::max(maxX - minX, 1);
    m_nExtraHeight = 0;
    ApplyMinimumHeight();
    m_nOrigYSize = m_nYSize;
    // The hotspot row is derived from m_nYSize, so this must follow ApplyMinimumHeight.
    AdjustHotspot(minX);
}

// Rows count upwards from the bottom of the picture, so the top row is m_nYSize - 1. For the
// baseline of the first line, a height of 40 and an ascent of 12 give row 28; without any line the
// row stays 0.
void FormattedTextPicture::AdjustHotspot(int minX) {
    int row = 0;
    switch (m_align) {
        case AlignTop:
            row = m_nYSize - 1;
            break;
        case AlignBaseline:
            if (!m_paragraphLayouts.empty() && !m_paragraphLayouts[0]->lines.empty()) {
                row = m_nYSize - m_paragraphLayouts[0]->lines[0].lineAscent;
            }
            break;
        case AlignBottom:
            row = 0;
            break;
    }
    SetHotspot(-minX, row);
    SetOrigHotspot(-minX, row);
}

// When this holds, Init and RecomputeExtent let the picture reach the full wrap width even if the
// text is narrower.
bool FormattedTextPicture::BackgroundIsOpaque() { return m_pComFilterPicture && Background().alpha != 255; }

// ---- Line breaking of one paragraph ---------------------------------------------

std::unique_ptr<FormattedTextPicture::Absatz> FormattedTextPicture::AbsatzUmbruch(int par, int limit) {
    // Works in three passes: characters are grouped into words, words are filled greedily into
    // lines, and then each character gets its position. A limit of 0 or less means no limit. The
    // result's top is left to the caller, and a missing paragraph yields a layout without lines.
    auto layout = std::make_unique<Absatz>();
    FormattedText::Absatz* paragraph = m_pText->GetPar(par);
    if (!paragraph) return layout;
    const int n = paragraph->GetNumOfChars();
    const int wrap = m_nOrigXSize;
    const int firstIndent = paragraph->GetFirstIndent();
    const int leftIndent = paragraph->GetLeftIndent();
    const int rightIndent = paragraph->GetRightIndent();
    const FormattedText::Alignment alignment = paragraph->GetAlignment();
    const bool justify = alignment == FormattedText::Justify;

    // Per character: its glyph source, fractional advance and whether it is
    // a link character of a justified paragraph.
    struct CharInfo {
        std::shared_ptr<LiveFont> font;
        int64_t advance;
        // Set just for justified text, where link characters do not end a word and their spaces
        // are not stretched.
        bool link;
    };
    std::vector<CharInfo> info(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const FormattedText::Zeichen& z = *paragraph->GetChar(i);
        std::shared_ptr<LiveFont> font = GlyphSource(par, i, z);
        info[i] = CharInfo{font, font->GetGlyph(static_cast<unsigned char>(z.code))->GetFractionalAdvance(),
                           justify && IsLinkFont(z)};
    }
    const auto code = [&](int i) { return static_cast<unsigned char>(paragraph->GetChar(i)->code); };

    // Phase 1: words.
    int64_t avail = Fine(wrap - rightIndent - leftIndent - firstIndent);
    std::vector<Word> words;
    Word word;
    word.first = 0;
    bool afterBreak = false;
    // Closes the open word before character i and starts the next one at i. Callers check
    // word.first < i, so that no empty word is stored.
    const auto startWord = [&](int i) {
        word.last = i - 1;
        words.push_back(word);
        word = Word{};
        word.first = i;
    };
    for (int i = 0; i < n; ++i) {
        const unsigned char c = code(i);
        const int64_t advance = info[i].advance;
        // A tab begins a word of its own and adds no width here, because its width depends on
        // where it falls on the line, which the next pass knows.
        if (c == 9) {
            if (word.first < i) startWord(i);
            afterBreak = true;
        } else if (!info[i].link && BreakIsSpecial(c, afterBreak)) {
            if (text_chars::IsSpace(c)) {
                // Spaces are measured apart from visible characters, so that those at a line's end
                // may hang over the edge and can be left out of its width.
                word.spaceWidth += advance;
                ++word.spaces;
            } else {
                word.visibleWidth += advance;
            }
            afterBreak = true;
        } else {
            // Here an overlong word is cut before the character that would exceed the line. The
            // check on word.first keeps at least one character in each piece, even if that
            // character alone is too wide.
            if (m_bSpecialCharsAsWordBreaks && word.visibleWidth + advance > avail) {
                if (word.first < i) startWord(i);
            } else if (afterBreak) {
                if (word.first < i) startWord(i);
            }
            afterBreak = false;
            if (text_chars::IsSpace(c)) {
                // Just the spaces of links in justified text get here. They add width but are not
                // counted in word.spaces, which keeps them out of the stretching.
                word.spaceWidth += advance;
            } else {
                word.visibleWidth += advance;
            }
        }
        // A line feed shapes the line height only as the first character, so an empty paragraph
        // still gets the height of its font, while elsewhere the line feed's font does not enlarge
        // the line.
        if (!(c == 10 && i != 0)) {
            word.wordAscent = std::max(word.wordAscent, info[i].font->GetAscent());
            word.wordDescent = std::max(word.wordDescent, info[i].font->GetDescent());
        }
    }
    word.last = n - 1;
    words.push_back(word);

    // Phase 2: lines.
    int height = 0;
    int finished = 0;
    bool dropped = false;
    LineFull line;
    line.first = words.front().first;
    int64_t lineWidth = 0;           // the open line's width, fine
    std::vector<int64_t> lineWidths;  // the finished lines' widths, fine
    const Word* previous = nullptr;
    // Ends the line after the given word and takes that word's spaces out of both the width and
    // the stretch count. The unrounded width is kept for the alignment. The line is moved away, so
    // it must be reset before it is filled again.
    const auto finish = [&](const Word& last) {
        line.last = last.last;
        line.stretchSpaces -= last.spaces;
        lineWidth -= last.spaceWidth;
        line.width = ToQuarter(lineWidth);
        lineWidths.push_back(lineWidth);
        line.top = height;
        height += line.Height();
        layout->lines.push_back(std::move(line));
        ++finished;
    };
    for (const Word& w : words) {
        // Only the visible part of the word must fit. With 100 available and 64 used, a word of 36
        // stays and one of 37 wraps. The test for a nonzero width places an overwide word on an
        // empty line instead of breaking before it forever.
        if (previous && lineWidth != 0 && lineWidth + w.visibleWidth > avail && !m_bNoWrap) {
            finish(*previous);
            if (limit > 0 && finished >= limit) {
                dropped = true;
                break;
            }
            line = LineFull{};
            lineWidth = 0;
            line.first = w.first;
            // The first line alone gives up the first indent, so it is returned once. With a wrap
            // of 200, a left indent of 10 and a first indent of 20, the first line has 170 and the
            // later ones 190.
            if (finished == 1) avail += Fine(firstIndent);
        }
        for (int i = w.first; i <= w.last; ++i) {
            const FormattedText::Zeichen& z = *paragraph->GetChar(i);
            if (code(i) == 9) {
                lineWidth = Fine(z.HasNoVisibleSelection()
                                     ? leftIndent
                                     : paragraph->GetTabStop(static_cast<int>(lineWidth / kFine)).position);
                // Spaces before a tab must not be stretched, as that would push text off its tab
                // stop; counting starts again after it.
                line.stretchSpaces = 0;
                line.lastTab = i;
            } else {
                lineWidth += info[i].advance;
            }
        }
        line.lineAscent = std::max(line.lineAscent, w.wordAscent);
        line.lineDescent = std::max(line.lineDescent, w.wordDescent);
        // The word's spaces count as stretchable for now; finish takes them back if the word turns
        // out to be the last on its line.
        line.stretchSpaces += w.spaces;
        line.trailingSpaces = w.spaces;
        previous = &w;
    }
    // The last line is still open here, unless the limit stopped the loop, in which case it was
    // already finished and moved away.
    if (!dropped) finish(*previous);
    layout->height = height;

    // Phase 3: positions.
    int minX = wrap;
    int maxX = 0;
    const int lineCount = static_cast<int>(layout->lines.size());
    for (int ln = 0; ln < lineCount; ++ln) {
        LineFull& l = layout->lines[ln];
        const int64_t width = lineWidths[static_cast<size_t>(ln)];
        const int64_t start = Fine(leftIndent + (ln == 0 ? firstIndent : 0));
        const int64_t room = Fine(wrap - rightIndent) - start;
        int64_t x = start;
        int64_t extra = 0;
        switch (alignment) {
            case FormattedText::Left:
                break;
            case FormattedText::Center:
                x = start + (room - width) / 2;
                break;
            case FormattedText::Right:
                x = start + room - width;
                break;
            case FormattedText::Justify:
                // The last line keeps its natural width, and a line without stretchable spaces
                // would make the division below divide by zero.
                if (ln != lineCount - 1 && l.stretchSpaces != 0) extra = room - width;
                break;
        }
        minX = std::min(minX, ToQuarter(x) / 4);
        // One entry more than there are characters: the extra one holds the end of the line, so
        // character i runs from entry i - first to the next.
        l.positions.assign(static_cast<size_t>(l.last - l.first + 2), 0);
        bool seenVisible = false;
        int64_t accumulator = 0;
        for (int i = l.first; i <= l.last; ++i) {
            l.positions[i - l.first] = ToQuarter(x);
            const FormattedText::Zeichen& z = *paragraph->GetChar(i);
            const unsigned char c = code(i);
            LiveFont::Glyph* glyph = info[i].font->GetGlyph(c);
            const bool link = info[i].link;
            const bool white = text_chars::IsSpace(c);
            if (link || !white) seenVisible = true;
            if (white && !link && seenVisible && l.stretchSpaces != 0 && extra != 0 && i > l.lastTab &&
                i <= l.last - l.trailingSpaces) {
                // Spreads the extra width without losing the remainders of the division. For 10
                // units over 3 spaces the accumulator goes 0, 10, 20 and the spaces get 3, 3 and
                // 4, which is exactly 10.
                x += (accumulator + extra) / l.stretchSpaces - accumulator / l.stretchSpaces;
                accumulator += extra;
            }
            const int q = ToQuarter(x);
            int64_t advance = info[i].advance;
            int left;
            int right;
            if (!m_bShowSpecial && text_chars::IsControl(c) && i == l.last) {
                // An undisplayed control character that ends the line, such as a line feed, takes
                // the width of a space and needs no glyph picture.
                advance = info[i].font->GetGlyph(' ')->GetFractionalAdvance();
                left = q / 4;
                right = left + ToQuarter(advance) / 4;
            } else {
                // The low two bits choose the glyph picture for the quarter-pixel phase: 42
                // quarters is pixel 10 with phase 2. A glyph without a picture adds no width to
                // the extent.
                const ShapePicture* pic = glyph->GetPic(q & 3);
                left = q / 4 - (pic ? pic->GetHotX() : 0);
                right = left + (pic ? pic->GetXSize() : 0);
            }
            minX = std::min(minX, left);
            maxX = std::max(maxX, right);
            if (c == 9) {
                x = Fine(z.HasNoVisibleSelection() ? leftIndent : paragraph->GetTabStop(q / 4).position);
            } else if (m_bDisplaysCursors || i - 1 < l.last - l.trailingSpaces) {
                // Trailing spaces advance only when cursors are displayed, so that a cursor can
                // stand behind them; otherwise they share the position at the end of the visible
                // text.
                x += advance;
            }
        }
        const int end = ToQuarter(x);
        l.positions[l.last + 1 - l.first] = end;
        maxX = std::max(maxX, end / 4);
    }
    if (m_bDisplaysCursors) {
        --minX;
        ++maxX;
    }
    layout->minX = minX;
    layout->maxX = maxX;
    return layout;
}

// ---- Height and extent ------------------------------------------------------------

void FormattedTextPicture::ApplyMinimumHeight() {
    // Expects m_nYSize without padding and m_nExtraHeight at 0, because the padding is left
    // untouched when the text is high enough. Afterwards m_nYSize is the text height plus
    // m_nExtraHeight.
    if (m_nYSize < m_nMinimumHeight) {
        m_nExtraHeight = m_nMinimumHeight - m_nYSize;
        m_nYSize = m_nMinimumHeight;
    }
}

void FormattedTextPicture::ReportHeightChange() {
    // Within an update the change is just noted, and the outermost EndUpdate reports it once
    // however many paragraphs changed.
    if (m_nUpdateNesting > 0) {
        m_bSizeChangedInUpdate = true;
    } else {
        CallListeners(&MarkerChangeListener::OnSizeChanged);
    }
}

void FormattedTextPicture::CallListeners(void (MarkerChangeListener::*call)()) {
    // Works on a copy, so that a listener may register or unregister during its call without
    // invalidating the loop.
    const std::vector<MarkerChangeListener*> listeners(m_listeners.begin(), m_listeners.end());
    for (MarkerChangeListener* listener : listeners) (listener->*call)();
}

void FormattedTextPicture::MoveChangedRects(int dy) {
    // Text hangs from the top while rows count from the bottom, so a height change moves
    // everything already marked. If the height goes from 40 to 55, rows 25 to 39 become 40 to 54.
    for (POSITION pos = m_changedRects.GetHeadPosition(); pos;) {
        CRectWithZOrder* rect = m_changedRects.GetNext(pos);
        rect->bottom += dy;
        rect->top += dy;
    }
}

// Looks at all paragraphs again, because an extent can shrink only if no other paragraph still
// reaches its old edge.
void FormattedTextPicture::RecomputeExtent() {
    const int wrap = m_nOrigXSize;
    int minX = wrap;
    int maxX = BackgroundIsOpaque() ? wrap : 0;
    for (const auto& layout : m_paragraphLayouts) {
        minX = std::min(minX, layout->minX);
        maxX = std::max(maxX, layout->maxX);
    }
    if (maxX < minX) {
        minX = 0;
        maxX = 1;
    }
    m_nHotX = -minX;
    m_nXSize = std::max(maxX - minX, 1);
}

// Can enlarge the extent but not shrink it. With edges 0 and 100, a layout from -3 to 120 gives a
// width of 123 and m_nHotX 3.
void FormattedTextPicture::WidenExtent(const Absatz& layout) {
    const int currentMin = -m_nHotX;
    const int minX = std::min(layout.minX, currentMin);
    m_nXSize = std::max(currentMin + m_nXSize, layout.maxX) - minX;
    m_nHotX = -minX;
}

// The height after a notification changed it: the minimum height applies,
// and the rectangles marked so far move with the top of the picture.
void FormattedTextPicture::SettleHeight(int ysizeBefore) {
    ApplyMinimumHeight();
    if (m_nYSize != ysizeBefore) MoveChangedRects(m_nYSize - ysizeBefore);
}

void FormattedTextPicture::CommonTail(int ysizeBefore) {
    // Runs after the height has settled, since the hotspot row depends on it.
    AdjustHotspot(-m_nHotX);
    if (m_nYSize != ysizeBefore) {
        m_nOrigYSize = m_nYSize;
        ReportHeightChange();
    }
}

CRectWithZOrder FormattedTextPicture::ParagraphRect(const Absatz& layout, int top) const {
    // Turns a distance from the top into rows from the bottom, using the current m_nYSize: in a
    // height of 40, a paragraph at top 15 with height 10 covers rows 15 to 24. The rectangle spans
    // at least the whole wrap width, so remains of longer old lines are redrawn too.
    return CRectWithZOrder(std::min(layout.minX, 0), m_nYSize - top - layout.height,
                           std::max(layout.maxX, static_cast<int>(m_nOrigXSize)), m_nYSize - top - 1, 0);
}

void FormattedTextPicture::MarkParagraph(int par) {
    const Absatz* layout = GetParagraphLayout(par);
    if (layout) SetChanged(ParagraphRect(*layout, layout->top));
}

// ---- Incremental layout -------------------------------------------------------------

void FormattedTextPicture::BeginUpdate() {
    // Listeners hear of the outermost update alone, before the nesting count rises.
    if (m_nUpdateNesting == 0) CallListeners(&MarkerChangeListener::OnBeginUpdate);
    ++m_nUpdateNesting;
}

void FormattedTextPicture::EndUpdate() {
    // Only paragraphs from the first one a notification touched can have a
    // shift or a redraw pending.
    const size_t from = static_cast<size_t>(std::max(m_nPendingFrom, 0));
    m_nPendingFrom = INT_MAX;
    for (size_t k = from; k < m_paragraphLayouts.size(); ++k) {
        Absatz& layout = *m_paragraphLayouts[k];
        if (layout.pendingShift != 0) {
            // A shifted paragraph is marked at its old and its new place, so the old top must be
            // used before the shift is added. Both rectangles use the settled height, like the
            // marks that SettleHeight has moved.
            SetChanged(ParagraphRect(layout, layout.top));
            layout.top += layout.pendingShift;
            layout.pendingShift = 0;
            SetChanged(ParagraphRect(layout, layout.top));
        } else if (layout.dirty) {
            SetChanged(ParagraphRect(layout, layout.top));
        }
        layout.dirty = false;
    }
    if (m_nUpdateNesting > 0) --m_nUpdateNesting;
    if (m_nUpdateNesting == 0) {
        if (m_bSizeChangedInUpdate) {
            // The flag is cleared before the call, so that a change made by a listener is noted
            // afresh. Listeners learn of the new size before the end of the update.
            m_bSizeChangedInUpdate = false;
            CallListeners(&MarkerChangeListener::OnSizeChanged);
        }
        CallListeners(&MarkerChangeListener::OnEndUpdate);
    }
}

void FormattedTextPicture::ParagraphInserted(int par) {
    // Beyond a line limit the paragraph has no layout, nor have those after.
    if (par < 0 || par > GetNumOfParagraphLayouts()) return;
    const int ysizeBefore = m_nYSize;
    std::unique_ptr<Absatz> layout = AbsatzUmbruch(par, 0);
    if (par > 0) {
        const Absatz& before = *m_paragraphLayouts[par - 1];
        layout->top = before.top + before.height;
    }
    for (size_t k = static_cast<size_t>(par); k < m_paragraphLayouts.size(); ++k) {
        // Followers just collect the shift, which EndUpdate applies, so several changes cost one
        // move each. This runs before the insertion, when index par is still the first follower,
        // so the new paragraph does not shift itself.
        m_paragraphLayouts[k]->pendingShift += layout->height;
    }
    m_nPendingFrom = std::min(m_nPendingFrom, par);
    WidenExtent(*layout);
    // The padding is removed along with adding the paragraph. With 30 rows of text padded to 50,
    // inserting 15 gives 45, which SettleHeight pads to 50 again, so the picture does not grow.
    m_nYSize += layout->height - m_nExtraHeight;
    m_nExtraHeight = 0;
    SettleHeight(ysizeBefore);
    // The reference stays valid after the move, since the vector takes over the pointer and not
    // the object.
    Absatz& inserted = *layout;
    m_paragraphLayouts.insert(m_paragraphLayouts.begin() + par, std::move(layout));
    SetChanged(ParagraphRect(inserted, inserted.top));
    CallListeners(&MarkerChangeListener::OnTextChanged);
    CommonTail(ysizeBefore);
}

void FormattedTextPicture::ParagraphDeleted(int par) {
    if (par < 0 || par >= GetNumOfParagraphLayouts()) return;
    const int ysizeBefore = m_nYSize;
    std::unique_ptr<Absatz> layout = std::move(m_paragraphLayouts[par]);
    m_paragraphLayouts.erase(m_paragraphLayouts.begin() + par);
    for (size_t k = static_cast<size_t>(par); k < m_paragraphLayouts.size(); ++k) {
        m_paragraphLayouts[k]->pendingShift -= layout->height;
    }
    m_nPendingFrom = std::min(m_nPendingFrom, par);
    if (layout->minX == -m_nHotX || layout->maxX - layout->minX == m_nXSize) RecomputeExtent();
    // The rectangle it occupied, in the rows of the picture before it went.
    SetChanged(ParagraphRect(*layout, layout->top + layout->pendingShift));
    // The height changes after the old rectangle was marked, so that SettleHeight moves that mark
    // together with the earlier ones.
    m_nYSize -= layout->height + m_nExtraHeight;
    m_nExtraHeight = 0;
    SettleHeight(ysizeBefore);
    layout.reset();
    CallListeners(&MarkerChangeListener::OnTextChanged);
    CommonTail(ysizeBefore);
}

void FormattedTextPicture::ParagraphModified(ParagraphModifiedKind kind, int par, int, int) {
    if (par < 0 || par >= GetNumOfParagraphLayouts()) return;
    const int ysizeBefore = m_nYSize;
    std::unique_ptr<Absatz>& slot = m_paragraphLayouts[par];
    // The old area is marked while m_nYSize still has its old value; SettleHeight then carries the
    // mark to the new height.
    SetChanged(ParagraphRect(*slot, slot->top));
    std::unique_ptr<Absatz> layout = AbsatzUmbruch(par, 0);
    layout->top = slot->top;
    // A shift not yet applied by EndUpdate must pass to the new layout, or the paragraph would
    // stay at its outdated top.
    layout->pendingShift = slot->pendingShift;
    std::unique_ptr<Absatz> old = std::move(slot);
    slot = std::move(layout);
    m_nYSize -= m_nExtraHeight;
    m_nExtraHeight = 0;
    const int d = slot->height - old->height;
    if (d != 0) {
        // A changed height moves just the paragraphs below; this one keeps its top, which is why
        // the pending range begins at par + 1.
        for (size_t k = static_cast<size_t>(par) + 1; k < m_paragraphLayouts.size(); ++k) {
            m_paragraphLayouts[k]->pendingShift += d;
        }
        m_nPendingFrom = std::min(m_nPendingFrom, par + 1);
        m_nYSize += d;
    }
    SettleHeight(ysizeBefore);
    // A new layout that reaches at least as far as the old one on both sides
    // gives the same extent by widening as by the full recomputation.
    const bool covers = slot->minX <= old->minX && slot->maxX >= old->maxX;
    if (!covers && (old->minX == -m_nHotX || old->maxX - old->minX == m_nXSize)) {
        RecomputeExtent();
    } else {
        WidenExtent(*slot);
    }
    old.reset();
    // The new area must be marked after SettleHeight, because its rows are already those of the
    // new height and must not be moved again.
    SetChanged(ParagraphRect(*slot, slot->top));
    CallListeners(static_cast<int>(kind) == FormatChanged ? &MarkerChangeListener::OnFormatChanged
                                                           : &MarkerChangeListener::OnTextChanged);
    CommonTail(ysizeBefore);
}

void FormattedTextPicture::ParagraphRedraw(int par) {
    // Only sets a flag; the rectangle is marked by EndUpdate, once even after several requests.
    if (par >= 0 && par < GetNumOfParagraphLayouts()) {
        m_paragraphLayouts[par]->dirty = true;
        m_nPendingFrom = std::min(m_nPendingFrom, par);
    }
}

void FormattedTextPicture::FontInserted(short fontIdx) {
    if (fontIdx >= static_cast<short>(m_liveFonts.size())) {
        // Fills any gap below the index with empty entries, for which GlyphSource falls back to
        // the font at the text position. The push_back then lands exactly at fontIdx.
        m_liveFonts.resize(static_cast<size_t>(fontIdx));
        m_liveFonts.push_back(MakeFont(fontIdx));
    } else if (fontIdx >= 0) {
        m_liveFonts[fontIdx] = MakeFont(fontIdx);
    }
}

void FormattedTextPicture::FontModified(short fontIdx) {
    // Replaces the entry for later layouts; existing paragraph layouts are not redone here.
    if (fontIdx < 0) return;
    if (fontIdx >= static_cast<short>(m_liveFonts.size())) m_liveFonts.resize(static_cast<size_t>(fontIdx) + 1);
    m_liveFonts[fontIdx] = MakeFont(fontIdx);
}

// The entry stays in place, so the indexes of the other fonts in m_liveFonts do not move; Init
// rebuilds the whole list.
void FormattedTextPicture::FontDeleted(short) {}
