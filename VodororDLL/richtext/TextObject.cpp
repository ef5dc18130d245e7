// Text objects: measuring, rendering into the text picture, the active
// object that shows it, rotation, foreground pictures and output masks.
#include "VodororDLL/richtext/TextObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "VodororDLL/pictures/calculations/PicRotate.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

PicRotate TextObject::sm_Rotate;

namespace {

// The empty box is inside out, so the first glyph measured replaces all four bounds. The same
// values mark a box without glyphs, so they must never be shifted like real coordinates.
constexpr int kEmptyLow = INT_MAX;
constexpr int kEmptyHigh = INT_MIN;

// The bytes that open and close a text-field run.
constexpr char kRunOpen = 1;
constexpr char kRunClose = 2;

// In a mask these three stand for one character of the text each; any other character is copied as
// it is.
bool IsFormatPlaceholder(char c) { return c == '9' || c == 'X' || c == 'H'; }

}  // namespace

TextObject::TextObject(Font* font, const char* text, int x, int y, TextObjectNS::Alignment alignment, Page* page,
                       LiveScreen* screen, short zOrder, TransformMatrix* matrix)
    : m_pFont(font),
      m_pScreen(screen),
      m_pPage(page),
      m_nX(x),
      m_nY(y),
      m_Alignment(alignment),
      m_sZOrder(zOrder),
      m_pTransformMatrix(matrix),
      m_nMinX(kEmptyLow),
      m_nMaxX(kEmptyHigh),
      m_nMinY(kEmptyLow),
      m_nMaxY(kEmptyHigh) {
    // No mask, text field or line spacing is set yet, so a text given here is rendered plain and
    // as one line.
    if (text != nullptr) SetText(text, x, y, alignment);
    if (m_pScreen != nullptr) m_pScreen->AddObject(this, 0);
    m_Format = "";
}

TextObject::~TextObject() {
    // Taken out first: a callback that clears its own registration finds
    // nothing more to clear.
    const std::vector<std::pair<KillCallbackFn, void*>> callbacks = std::move(m_KillCallbacks);
    // A moved-from vector has no guaranteed content; clearing makes it surely empty for callbacks
    // that call ClearKillCallback.
    m_KillCallbacks.clear();
    for (const auto& [fn, data] : callbacks) fn(data, this);
    DropActiveObject();
    if (m_pScreen != nullptr) m_pScreen->RemoveObject(this, 0);
    if (m_bOwnsForeground) delete m_pForeground;
    delete m_pTextPicture;
    delete m_pRotatedPicture;
}

// The object must come from new, and nothing may touch it after this call.
void TextObject::Kill() {
    // Leaving the screen clears the link, so the destructor finds nothing
    // more to remove; the screen's own sweep walks a copy of its list.
    if (m_pScreen != nullptr) m_pScreen->RemoveObject(this, 0);
    m_pScreen = nullptr;
    delete this;
}

void TextObject::SetKillCallback(KillCallbackFn fn, void* data) { m_KillCallbacks.emplace_back(fn, data); }

// Only the first equal pair goes, so a pair registered twice is still called once.
void TextObject::ClearKillCallback(KillCallbackFn fn, void* data) {
    const auto found = std::find(m_KillCallbacks.begin(), m_KillCallbacks.end(), std::make_pair(fn, data));
    if (found != m_KillCallbacks.end()) m_KillCallbacks.erase(found);
}

// The data is the text object that registered. The comparison keeps the link when the dying object
// is not the one shown now.
void TextObject::ActiveObjectKilled(void* data, ActiveObject* dying, bool, std::map<CString, ActiveObject*>::iterator) {
    auto* text = static_cast<TextObject*>(data);
    if (text->m_pActiveObject == dying) text->m_pActiveObject = nullptr;
}

void TextObject::DropActiveObject() {
    ActiveObject* object = m_pActiveObject;
    if (object == nullptr) return;
    // The link and the registration go first: an object on a screen may die after this text, and
    // its callback would then reach a deleted text object.
    m_pActiveObject = nullptr;
    object->ClearKillCallback(&TextObject::ActiveObjectKilled, this);
    // An object on a screen dies with the screen's next cycle; one without a
    // screen has nobody to free it.
    if (object->GetScreen() != nullptr) {
        object->Kill3();
    } else {
        ActiveObject::Kill(object);
    }
}

// ---- glyphs and lengths ------------------------------------------------------

bool TextObject::IsSubPixel() const { return m_pFont != nullptr && m_pFont->IsSubPixel(); }

// Null for a missing font as well as a missing glyph, so each caller has to test the result. The
// phase is the number of quarter pixels, 0 to 3, the pen stands past a whole pixel.
Picture* TextObject::Letter(char c, int phase) const {
    return m_pFont != nullptr ? m_pFont->GetLetter(c, phase) : nullptr;
}

bool TextObject::IsAvailable(char c) { return Letter(c, 0) != nullptr; }

// An empty text that has been shown answers 1, the width of its 1 x 1 picture.
int TextObject::GetLength() { return m_pTextPicture != nullptr ? m_pTextPicture->GetXSize() : 0; }

int TextObject::GetLength(char c) {
    const Picture* letter = Letter(c, 0);
    if (letter == nullptr) return 0;
    // A quarter-pixel font gives its widths in quarters: 9 quarters become (9 + 3) / 4 = 3 pixels.
    return IsSubPixel() ? (letter->GetOrigXSize() + 3) / 4 : letter->GetOrigXSize();
}

int TextObject::GetLength(const char* text) {
    if (m_pTextField == nullptr) return GetLength2(text);
    return GetLengthWithTextField(text);
}

int TextObject::GetLength2(const char* text) { return m_pFont != nullptr ? m_pFont->GetLength(text) : 0; }

// Sums in the font's units and rounds once at the end. With a quarter-pixel font, a letter of 5
// and a closed run of 10 whose picture is 20 pixels wide give 5 + 80 = 85 quarters, hence 22
// pixels. A run that is never closed adds nothing.
int TextObject::GetLengthWithTextField(const char* text) {
    if (text == nullptr) return 0;
    const bool subPixel = IsSubPixel();
    int total = 0;
    const char* run = nullptr;  // the first byte of the open run
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == kRunOpen) {
            // A second opening byte restarts the run, so the bytes since the first one count for
            // nothing.
            run = p + 1;
        } else if (*p == kRunClose) {
            if (run == nullptr) continue;
            const int sum = Advances(run, p);
            run = nullptr;
            // A run without any advance gets no picture either; WalkRun follows the same rule.
            if (sum == 0) continue;
            if (const Picture* picture = RunPicture(sum)) {
                total += subPixel ? 4 * picture->GetXSize() : picture->GetXSize();
            } else {
                total += sum;
            }
        } else if (run == nullptr) {
            total += Advances(p, p + 1);
        }
    }
    return subPixel ? (total + 3) / 4 : total;
}

int TextObject::Advances(const char* begin, const char* end) const {
    int sum = 0;
    for (const char* p = begin; p != end; ++p) {
        if (const Picture* letter = Letter(*p, 0)) sum += letter->GetOrigXSize();
    }
    return sum;
}

ObjectPicture* TextObject::RunPicture(int sum) const {
    // The width classes of the fields are whole pixels.
    return m_pTextField->GetTextFieldField(IsSubPixel() ? (sum + 3) / 4 : sum);
}

// ---- output mask -------------------------------------------------------------

CString TextObject::FormatOutputToMask(CString text) {
    // Each text character first copies the mask's literals up to the next placeholder, then takes
    // that placeholder's place. With the mask 99/99, the text 1234 becomes 12/34: the slash is
    // copied before the 3. The variable f is the mask position where the next search starts.
    const CString& format = m_Format;
    const int formatLength = format.GetLength();
    // No mask, or one that starts with a tilde, leaves the text as it is.
    if (formatLength == 0 || format[0] == '~') return text;
    CString output;
    int f = 0;
    for (int t = 0; t < text.GetLength(); ++t) {
        // Once f is at the last mask position there is nothing left to search, and the remaining
        // characters are appended directly.
        if (f + 1 < formatLength) {
            for (int i = f; i < formatLength; ++i) {
                if (IsFormatPlaceholder(format[i])) {
                    f = i + 1;
                    break;
                }
                output += format[i];
                // A literal in the last place but one ends the search, since the character to come
                // fills the last place. With 99/9 and 123, the slash is copied here and the 3
                // follows it.
                if (i + 2 >= formatLength) {
                    f = i + 1;
                    break;
                }
            }
        }
        output += text[t];
    }
    // Literals right after the text are added up to the next placeholder: with 99/99, the text 12
    // becomes 12/ and stops there.
    for (int i = output.GetLength(); i < formatLength && !IsFormatPlaceholder(format[i]); ++i) output += format[i];
    // Cuts what exceeds the mask: 12345 under 99/99 has grown to 12/345 and is returned as 12/34.
    return output.Left(formatLength);
}

// ---- rendering ---------------------------------------------------------------

bool TextObject::BoundsEmptyX() const { return m_nMinX == kEmptyLow && m_nMaxX == kEmptyHigh; }

bool TextObject::BoundsEmptyY() const { return m_nMinY == kEmptyLow && m_nMaxY == kEmptyHigh; }

// The text is walked twice with the same code: once to find the box of its glyphs, then, after the
// picture has been sized to that box, to draw them. Foreground and rotation work on the drawn
// picture and so come last.
void TextObject::SetText(const char* text, int x, int y, TextObjectNS::Alignment alignment) {
    m_Alignment = alignment;
    m_nX = x;
    m_nY = y;
    m_nMinX = kEmptyLow;
    m_nMaxX = kEmptyHigh;
    m_nMinY = kEmptyLow;
    m_nMaxY = kEmptyHigh;
    // With a null text the picture and the active object stay, but the new anchor and alignment
    // are already stored and the box is empty.
    if (text == nullptr) return;

    CString shown(text);
    if (!m_Format.IsEmpty()) shown = FormatOutputToMask(shown);
    // The lines point into the buffer of shown, which must therefore stay unchanged until the
    // drawing is done.
    const std::vector<Line> lines = Lines(shown, x, y, alignment);
    // The first line's offset stands for the text's: the active object
    // stands where the first line starts.
    m_nAlignOffset = x - lines.front().startX;
    const int startX = lines.front().startX;

    // Measuring.
    const auto grow = [this](Picture* letter, const Pen& pen, int advance) {
        // A glyph without advance or height leaves the box alone. Since y runs upwards, the
        // hotspot is taken off to get the left and bottom edges: a pen at (100, 50) and an 8 x 12
        // glyph with hotspot (1, 3) cover x 99 to 107 and y 47 to 59, the upper bounds excluded.
        if (advance == 0 || letter->GetYSize() == 0) return;
        const int left = pen.x - letter->GetHotX();
        const int bottom = pen.y - letter->GetHotY();
        if (left < m_nMinX) m_nMinX = left;
        if (left + letter->GetXSize() > m_nMaxX) m_nMaxX = left + letter->GetXSize();
        if (bottom < m_nMinY) m_nMinY = bottom;
        if (bottom + letter->GetYSize() > m_nMaxY) m_nMaxY = bottom + letter->GetYSize();
    };
    // A line that ends between pixels covers part of the next one.  Only a
    // line with a glyph box has a maximum x to grow.
    for (const Line& line : lines) {
        const Pen end = WalkLine(line, Pen{line.startX, line.y, 0}, grow);
        // The maximum is exclusive: a pen that ends at x 20 with phase 2 reaches into column 20,
        // so a maximum of 20 grows to 21.
        if (end.phase != 0 && !BoundsEmptyX() && m_nMaxX < end.x + 1) ++m_nMaxX;
    }

    // The picture: the glyph box, or 1 x 1 when nothing shows.
    const bool empty = BoundsEmptyX() || BoundsEmptyY();
    const int width = empty ? 1 : m_nMaxX - m_nMinX;
    const int height = empty ? 1 : m_nMaxY - m_nMinY;
    const int originX = empty ? startX : m_nMinX;
    const int originY = empty ? y : m_nMinY;
    // One picture object serves every text, so the pointer GetPicture answers stays the same from
    // the first text on.
    if (m_pTextPicture == nullptr) {
        m_pTextPicture = new PDibPicture(24, width, height, 1, 1);
    } else {
        m_pTextPicture->Reinit(24, width, height, 1, 1, 0);
    }
    // Made even for upright text, because SetDirection turns a shown text at once only when this
    // picture exists.
    if (m_pRotatedPicture == nullptr) m_pRotatedPicture = new PDibPicture(24, 1, 1, 1, 1);
    m_pTextPicture->Clear();
    // The hotspot is the first line's start inside the picture, and the path below puts the object
    // at that same point. With startX 100 and a box from 99 on, the hotspot's x is 1.
    m_pTextPicture->SetHotspot(startX - originX, y - originY);

    // There is none before the first text, and none after the runtime has killed the last one;
    // either way a new one is made and watched.
    if (m_pActiveObject == nullptr) {
        m_pActiveObject = new ActiveObject(m_pScreen, m_sZOrder);
        m_pActiveObject->SetKillCallback(&TextObject::ActiveObjectKilled, this);
    }
    m_pActiveObject->SetPath(new ImmediatePath(startX, y));
    ShowPicture();
    m_pActiveObject->SetTransformMatrix(m_pTransformMatrix);

    // Drawing, in the picture's own coordinates.
    PDibPicture* target = m_pTextPicture;
    const auto draw = [target](Picture* letter, const Pen& pen, int) { letter->Blit(target, pen.x, pen.y, nullptr); };
    for (const Line& line : lines) WalkLine(line, Pen{line.startX - originX, line.y - originY, 0}, draw);

    // The hotspot is saved across the Reinit calls and set again, because the text's place on the
    // screen depends on it.
    if (m_pForeground != nullptr) {
        const int hotX = m_pTextPicture->GetHotX();
        const int hotY = m_pTextPicture->GetHotY();
        m_pTextPicture->Reinit(24, width, height, 1, 0, 1);
        m_pForeground->Blit(m_pTextPicture, 0, 0, nullptr);
        m_pTextPicture->Reinit(24, width, height, 1, 1, 1);
        m_pTextPicture->SetHotspot(hotX, hotY);
    }
    if (m_nDirection != 0) Rotate();
}

// Answers at least one line, so the caller may use front(). A newline at the end of the text gives
// a last, empty line.
std::vector<TextObject::Line> TextObject::Lines(const char* text, int x, int y, TextObjectNS::Alignment alignment) {
    std::vector<Line> lines;
    const char* begin = text;
    for (;;) {
        // Only a line spacing makes a newline end a line.
        const char* end = m_sLineSpacing != 0 ? std::strchr(begin, '\n') : nullptr;
        Line& line = lines.emplace_back(Line{begin, end != nullptr ? end : begin + std::strlen(begin), x, y});
        if (alignment != TextObjectNS::Left) {
            // The line is copied because GetLength needs a terminated string. For a width of 31 at
            // x 100, a centred line starts at 100 - 15 = 85 and a right-aligned one at 69.
            int offset = GetLength(std::string(line.begin, line.end).c_str());
            if (alignment == TextObjectNS::Centre) offset /= 2;
            line.startX = x - offset;
        }
        if (end == nullptr) return lines;
        begin = end + 1;
        y -= m_sLineSpacing;
    }
}

// A byte without a glyph is skipped and leaves the pen where it was. The visitor sees the pen
// before it moves on.
template <class Visit>
TextObject::Pen TextObject::WalkGlyphs(const char* begin, const char* end, Pen pen, Visit&& visit) const {
    const bool subPixel = IsSubPixel();
    for (const char* p = begin; p != end; ++p) {
        Picture* letter = Letter(*p, pen.phase);
        if (letter == nullptr) continue;
        int step = letter->GetOrigXSize();
        int advance = step;
        int nextPhase = pen.phase;
        if (subPixel) {
            // The quarters left over are carried to the next glyph: from phase 3, a width of 10
            // quarters makes 13, so the pen moves 3 pixels and the phase becomes 1.
            advance = step + pen.phase;
            nextPhase = advance % 4;
            step = advance / 4;
        }
        visit(letter, pen, advance);
        pen.x += step;
        pen.phase = nextPhase;
    }
    return pen;
}

// Reads the run bytes by the same rules as GetLengthWithTextField. The two must agree, since the
// width measured there decides where an aligned line starts.
template <class Visit>
TextObject::Pen TextObject::WalkLine(const Line& line, Pen pen, Visit&& visit) const {
    if (m_pTextField == nullptr) return WalkGlyphs(line.begin, line.end, pen, visit);
    const char* run = nullptr;  // the first byte of the open run
    for (const char* p = line.begin; p != line.end; ++p) {
        if (*p == kRunOpen) {
            run = p + 1;
        } else if (*p == kRunClose) {
            if (run == nullptr) continue;
            pen = WalkRun(run, p, pen, visit);
            run = nullptr;
        } else if (run == nullptr) {
            // Going byte by byte loses no quarter pixels, as the returned pen carries the phase.
            pen = WalkGlyphs(p, p + 1, pen, visit);
        }
    }
    // A run the line does not close shows nothing.
    return pen;
}

template <class Visit>
TextObject::Pen TextObject::WalkRun(const char* begin, const char* end, Pen pen, Visit&& visit) const {
    const int sum = Advances(begin, end);
    if (sum == 0) return pen;
    ObjectPicture* picture = RunPicture(sum);
    // Without a picture the letters are drawn like ordinary text and keep the pen's phase.
    if (picture == nullptr) return WalkGlyphs(begin, end, pen, visit);
    // The picture takes the run's place from the pen on and stands on the
    // baseline by its hotspot; the run's letters lie on it, placed by the
    // text field's alignment and offsets.
    const int width = picture->GetXSize();
    // Adding the hotspot's x cancels its later subtraction, so the picture's left edge falls on
    // the pen. A picture that is not loaded is not drawn, but its width still counts and the
    // letters keep their places.
    if (picture->IsLoaded()) visit(picture, Pen{pen.x + picture->GetHotX(), pen.y, 0}, width);
    const int runWidth = IsSubPixel() ? (sum + 3) / 4 : sum;
    // For a run of 40 pixels on a picture of 60, the letters start 10 pixels in when centred, 20
    // when right-aligned and 0 when left-aligned, before the offsets.
    int shift = 0;
    if (m_pTextField->GetAlignment() == TextObjectNS::Centre) shift = (width - runWidth) / 2;
    if (m_pTextField->GetAlignment() == TextObjectNS::Right) shift = width - runWidth;
    WalkGlyphs(begin, end, Pen{pen.x + shift + m_pTextField->GetOffsetX(), pen.y + m_pTextField->GetOffsetY(), 0},
               visit);
    // The line goes on after the picture, wherever the letters ended. The phase from before the
    // run is kept, which matches the whole pixels counted in GetLengthWithTextField.
    pen.x += width;
    return pen;
}

// Needs an active object; the callers see to it.
void TextObject::ShowPicture() {
    Picture* shown = m_nDirection != 0 ? static_cast<Picture*>(m_pRotatedPicture) : m_pTextPicture;
    m_pActiveObject->SetSequence(new FixedSequence(shown, m_pActiveObject));
}

// Turns the upright picture each time, not the last result, so repeated turns do not add up their
// losses.
void TextObject::Rotate() {
    sm_Rotate.Rotate(m_pTextPicture, &m_pRotatedPicture, static_cast<double>(m_nDirection));
    m_pRotatedPicture->Shrink(255, false);
    m_pRotatedPicture->SetChanged();
}

void TextObject::SetTextOnly(const char* text) { SetText(text, m_nX, m_nY, m_Alignment); }

void TextObject::SetTextWithOffset(const char* text, int dx, int dy) {
    const int x = m_nX;
    const int y = m_nY;
    // SetText stores the moved anchor, so the old one is put back afterwards.
    SetText(text, x + dx, y + dy, m_Alignment);
    m_nX = x;
    m_nY = y;
}

void TextObject::MoveTo(int x, int y, int flag) {
    int dx = x - (m_nX + m_nAlignOffset);
    int dy = y - m_nY;
    m_nX = x;
    m_nY = y;
    // Bounds still at their empty marks stay: shifting them would hide that the box is empty and
    // could overflow.
    if (m_nMinX != kEmptyLow) m_nMinX += dx;
    if (m_nMaxX != kEmptyHigh) m_nMaxX += dx;
    if (m_nMinY != kEmptyLow) m_nMinY += dy;
    if (m_nMaxY != kEmptyHigh) m_nMaxY += dy;
    if (m_pActiveObject == nullptr) return;
    if (TransformMatrix* matrix = m_pActiveObject->GetTransformMatrix()) matrix->ApplyInverse(dx, dy);
    const CPoint32 now = m_pActiveObject->GetNextPosition(0);
    m_pActiveObject->MoveTo(CPoint32(now.x + dx, now.y + dy), flag);
}

// ---- settings ----------------------------------------------------------------

void TextObject::SetMultilineParms(short maxWidth, short maxLines, short lineSpacing) {
    m_sMaxWidth = maxWidth;
    m_sMaxLines = maxLines;
    m_sLineSpacing = lineSpacing;
}

void TextObject::SetForegroundPicture(Picture* picture, bool owned) {
    // Passing the same picture again does not delete it; only its ownership changes.
    if (m_bOwnsForeground && m_pForeground != picture) delete m_pForeground;
    m_pForeground = picture;
    m_bOwnsForeground = owned;
}

void TextObject::SetDirection(int degrees) {
    if (degrees == m_nDirection) return;
    // Nothing is shown yet or any more; the next SetText rotates as its last step.
    if (m_pTextPicture == nullptr || m_pRotatedPicture == nullptr || m_pActiveObject == nullptr) {
        m_nDirection = degrees;
        return;
    }
    const bool wasTurned = m_nDirection != 0;
    m_nDirection = degrees;
    // Which picture is shown depends only on whether the angle is zero, so 30 to 60 needs no new
    // sequence but 30 to 0 does. Angles are not reduced: 360 counts as turned.
    if (wasTurned != (degrees != 0)) ShowPicture();
    Rotate();
}

void TextObject::SetZOrder(int zOrder) {
    // A value outside the range of short wraps: 65537 becomes 1.
    m_sZOrder = static_cast<short>(zOrder);
    if (m_pActiveObject != nullptr) m_pActiveObject->ChangeZOrder(m_sZOrder);
}

// The matrix is kept for an active object made later, but the destructor does not delete it.
void TextObject::SetTransformMatrix(TransformMatrix* matrix) {
    m_pTransformMatrix = matrix;
    if (m_pActiveObject != nullptr) m_pActiveObject->SetTransformMatrix(matrix);
}

// An active object that SetText makes later does not get this rectangle, so it has to be set again
// then.
void TextObject::SetClipRect(ActiveObject* clip) {
    if (m_pActiveObject != nullptr) m_pActiveObject->SetClipRect(clip);
}

void TextObject::SetClipRect(CRect2* clip) {
    if (m_pActiveObject != nullptr) m_pActiveObject->SetClipRect(clip);
}

void TextObject::Redraw() {
    if (m_pActiveObject != nullptr) m_pActiveObject->Redraw();
}

PDibPicture* TextObject::GetPicture() {
    Redraw();
    return m_pTextPicture;
}

// ---- queries -----------------------------------------------------------------

TextObject* TextObject::IsTextAt(int x, int y) {
    if (m_pActiveObject == nullptr) return nullptr;
    return m_pActiveObject->IsObjectAt_always(x, y, 1) != nullptr ? this : nullptr;
}

void TextObject::GetArea(int* minX, int* maxX, int* minY, int* maxY) {
    *minX = m_nMinX;
    *maxX = m_nMaxX;
    *minY = m_nMinY;
    *maxY = m_nMaxY;
    // Only the vertical bounds are replaced; the horizontal ones may still be the empty marks,
    // with the minimum above the maximum. For an anchor at y 50 and a blank 12 high with hotspot y
    // 3, the answer is 47 to 59.
    if (!BoundsEmptyY()) return;
    if (const Picture* blank = Letter(' ', 0)) {
        *minY = m_nY - blank->GetHotY();
        *maxY = *minY + blank->GetOrigYSize();
    }
}

CRect2 TextObject::GetArea() {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    GetArea(&minX, &maxX, &minY, &maxY);
    // Empty bounds give an empty rectangle at the anchor.
    if (minX > maxX) minX = maxX = m_nX;
    // Still inside out only when no glyph was measured and the font has no blank to stand in.
    if (minY > maxY) minY = maxY = m_nY;
    return CRect2(minX, maxY, maxX, minY);
}
