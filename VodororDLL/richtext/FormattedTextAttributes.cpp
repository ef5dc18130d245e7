// Text attributes of a formatted text: reading and applying them on a range,
// the cursor attribute for the next typed character, paragraph alignment and
// numbering with the bullets the model generates.
#include <algorithm>
#include <cstring>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"

namespace {

constexpr char kBullet = static_cast<char>(0xB7);  // the "Symbol" font's bullet
// Both generated characters, the bullet and its tab, carry these flags. NoVisibleSelection is what
// lets the reading code below pass over them when it looks for the attributes of a range.
constexpr unsigned char kGeneratedFlags =
    FormattedText::Zeichen::InheritLast | FormattedText::Zeichen::NoVisibleSelection;
// For a paragraph with left indent 0, SetNumbering turns this into a first indent of -12 and a
// left indent of 12, so the bullet hangs in front of the text.
constexpr int kBulletIndent = 12;

// The font fields both a range and the cursor take from an attribute: face,
// weight, slant, colour, underline, strike-out, link, extra texts and
// language, each where the attribute marks it valid.
void ApplyFontFields(FormattedText::Font& f, const FormattedText::TextAttribute& a) {
    // Size, mark and extra flag are left to the callers: SetTextAttributes applies all three and
    // the size delta, SetCursor takes just the absolute size.
    if (a.boldValid) f.lfWeight = a.weight;
    if (a.fontNameValid) f.SetFaceName(a.fontName);
    if (a.italicValid) f.lfItalic = a.italic;
    if (a.colorValid) f.color = a.color;
    if (a.underlineValid) f.lfUnderline = a.underline;
    if (a.strikeOutValid) f.lfStrikeOut = a.strikeOut;
    // The attribute is const and keeps its link, so the font gets a copy of its own.
    if (a.linkValid) f.link = FormattedText::Font::CopyLink(a.link.get());
    // One flag covers both extra texts, so they are set together or not at all.
    if (a.extraTextValid) {
        f.extraText1 = a.extraText1;
        f.extraText2 = a.extraText2;
    }
    if (a.languageValid) f.language = a.language;
}

}  // namespace

// ---- TextAttribute ---------------------------------------------------------------

FormattedText::TextAttribute::TextAttribute(bool valid)
    : fontNameValid(valid),
      sizeValid(valid),
      colorValid(valid),
      boldValid(valid),
      italicValid(valid),
      underlineValid(valid),
      strikeOutValid(valid),
      markedValid(valid),
      extraFlagValid(valid),
      linkValid(valid),
      extraTextValid(valid),
      languageValid(valid),
      sizeDeltaValid(false),
      metricsValid(valid),
      alignmentValid(valid),
      numberingValid(valid),
      tabsValid(valid) {}

// Delegating first gives every flag a defined value; the assignment then does the real copying, so
// the list of fields is kept in one place.
FormattedText::TextAttribute::TextAttribute(const TextAttribute& other) : TextAttribute(false) { *this = other; }

// Written out by hand because the link has to be duplicated. A field added to the class must be
// added here too, or copies made by assignment or by the copy constructor lose it without any
// error.
FormattedText::TextAttribute& FormattedText::TextAttribute::operator=(const TextAttribute& other) {
    if (this == &other) return *this;
    fontName = other.fontName;
    size = other.size;
    color = other.color;
    weight = other.weight;
    italic = other.italic;
    underline = other.underline;
    strikeOut = other.strikeOut;
    marked = other.marked;
    extraFlag = other.extraFlag;
    link = Font::CopyLink(other.link.get());
    extraText1 = other.extraText1;
    extraText2 = other.extraText2;
    language = other.language;
    sizeDelta = other.sizeDelta;
    ascent = other.ascent;
    descent = other.descent;
    alignment = other.alignment;
    numbering = other.numbering;
    tabs = other.tabs;
    fontNameValid = other.fontNameValid;
    sizeValid = other.sizeValid;
    colorValid = other.colorValid;
    boldValid = other.boldValid;
    italicValid = other.italicValid;
    underlineValid = other.underlineValid;
    strikeOutValid = other.strikeOutValid;
    markedValid = other.markedValid;
    extraFlagValid = other.extraFlagValid;
    linkValid = other.linkValid;
    extraTextValid = other.extraTextValid;
    languageValid = other.languageValid;
    sizeDeltaValid = other.sizeDeltaValid;
    metricsValid = other.metricsValid;
    alignmentValid = other.alignmentValid;
    numberingValid = other.numberingValid;
    tabsValid = other.tabsValid;
    return *this;
}

FormattedText::TextAttribute::~TextAttribute() = default;

// ---- Reading -----------------------------------------------------------------------

FormattedText::TextAttribute FormattedText::GetTextAttributes() { return GetTextAttributes(m_markers[0]); }

// Works in two passes. The first finds a reference character and takes its values, the second
// compares each visible character and paragraph with them and clears the valid flag of whatever
// differs. A cleared flag leaves the reference value in place: for weights 400 and 700 the result
// holds 400 with boldValid false, so callers must test the flag before they use the value.
FormattedText::TextAttribute FormattedText::GetTextAttributes(Marker m) {
    if (m.IsCursor()) return GetCursor();

    // The first character of the range that is not generated.
    Absatz* reference = nullptr;
    const Zeichen* first = nullptr;
    for (int par = m.begin.par; par <= m.end.par && !first; ++par) {
        Absatz* paragraph = GetPar(par);
        if (!paragraph) break;
        int from = 0, to = 0;
        m.CharsOf(par, paragraph->GetNumOfChars(), from, to);
        for (int i = from; i < to; ++i) {
            if (!paragraph->GetChar(i)->HasNoVisibleSelection()) {
                first = paragraph->GetChar(i);
                reference = paragraph;
                break;
            }
        }
    }
    // A range that covers nothing but generated characters, or whose first character has no entry
    // in the font table, is answered like a bare cursor.
    if (!first || !GetFont(first->GetFontIdx())) return GetCursor();

    TextAttribute a(true);
    const Font& stored = *GetFont(first->GetFontIdx());
    a.fontName = stored.lfFaceName;
    // Heights are compared as stored and turned into points once at the end, so the conversion has
    // no influence on whether the sizes count as equal.
    int height = stored.lfHeight;
    a.color = stored.color;
    a.weight = stored.lfWeight;
    a.italic = stored.lfItalic != 0;
    a.underline = stored.lfUnderline != 0;
    a.strikeOut = stored.lfStrikeOut != 0;
    a.marked = stored.marked;
    a.extraFlag = stored.extraFlag;
    a.link = Font::CopyLink(stored.link.get());
    a.extraText1 = stored.extraText1;
    a.extraText2 = stored.extraText2;
    a.language = stored.language;
    a.alignment = reference->GetAlignment();
    a.numbering = reference->GetNumbering();
    a.tabs = reference->GetTabs();

    for (int par = m.begin.par; par <= m.end.par; ++par) {
        Absatz* paragraph = GetPar(par);
        if (!paragraph) break;
        const int from = std::max(par == m.begin.par ? m.begin.index : 0, 0);
        int to = paragraph->GetNumOfChars();
        if (par == m.end.par) {
            // Generated characters at the end of the range are cut off in the last paragraph. A
            // range that ends at index 2, right behind a bullet and its tab, comes down to 0 and
            // so does not touch that paragraph.
            to = std::min(m.end.index, to);
            while (to > 0 && paragraph->GetChar(to - 1)->HasNoVisibleSelection()) --to;
        }
        // The last paragraph has a say in alignment, numbering and tabs only if the range really
        // covers something in it. A selection that ends at index 0 of the next paragraph therefore
        // keeps the formats of the paragraphs before it. Earlier paragraphs count even when just
        // their end is covered.
        if (par != m.end.par || from < to) {
            if (paragraph->GetAlignment() != a.alignment) a.alignmentValid = false;
            if (paragraph->GetNumbering() != a.numbering) a.numberingValid = false;
            if (a.tabsValid && paragraph->GetTabs() != a.tabs) a.tabsValid = false;
        }
        for (int i = from; i < to; ++i) {
            if (paragraph->GetChar(i)->HasNoVisibleSelection()) continue;
            const Font f = GetFont(Position(par, i));
            if (a.fontName != f.lfFaceName) a.fontNameValid = false;
            if (f.lfHeight != height) a.sizeValid = false;
            if ((f.lfItalic != 0) != a.italic) a.italicValid = false;
            if (f.lfWeight != a.weight) a.boldValid = false;
            if ((f.lfUnderline != 0) != a.underline) a.underlineValid = false;
            if ((f.lfStrikeOut != 0) != a.strikeOut) a.strikeOutValid = false;
            if (f.color != a.color) a.colorValid = false;
            // Two fonts agree when neither has a link or when the links are equal. The reference
            // link may be null, so it is tested before it is asked to compare.
            if (a.link ? !a.link->IsEqual(f.link.get()) : f.link != nullptr) a.linkValid = false;
            if (f.extraText1 != a.extraText1 || f.extraText2 != a.extraText2) a.extraTextValid = false;
            if (f.language != a.language) a.languageValid = false;
            if (f.marked != a.marked) a.markedValid = false;
            if (f.extraFlag != a.extraFlag) a.extraFlagValid = false;
        }
    }
    a.size = Font::PointsFromHeight(height);
    a.sizeDeltaValid = false;
    return a;
}

// Describes what the next typed character would get, read from m_cursorAttribute and not from the
// text.
FormattedText::TextAttribute FormattedText::GetCursor() {
    TextAttribute a(true);
    const Font* font = GetFont(m_cursorAttribute.fontIdx);
    // Without a font the values that come from it are marked invalid, while alignment, numbering
    // and tabs still hold, as the cursor attribute stores them itself.
    if (!font) {
        a.fontNameValid = a.sizeValid = a.colorValid = a.boldValid = a.italicValid = a.underlineValid =
            a.strikeOutValid = a.linkValid = a.extraTextValid = a.languageValid = a.metricsValid = false;
    } else {
        a.fontName = font->lfFaceName;
        a.size = Font::PointsFromHeight(font->lfHeight);
        a.italic = font->lfItalic != 0;
        a.underline = font->lfUnderline != 0;
        a.color = font->color;
        a.strikeOut = font->lfStrikeOut != 0;
        a.weight = font->lfWeight;
        a.language = font->language;
        a.extraText1 = font->extraText1;
        a.extraText2 = font->extraText2;
        a.ascent = font->ascent;
        a.descent = font->descent;
        a.link = Font::CopyLink(font->link.get());
    }
    a.alignment = m_cursorAttribute.alignment;
    a.numbering = m_cursorAttribute.numbering;
    a.tabs = m_cursorAttribute.tabs;
    a.sizeDeltaValid = false;
    return a;
}

// ---- Applying -------------------------------------------------------------------------

void FormattedText::SetTextAttributes(TextAttribute a) { SetTextAttributes(m_markers[0], a); }

// The marker is taken by value because SetNumbering moves its ends when a bullet comes or goes;
// the caller's marker stays as it was.
void FormattedText::SetTextAttributes(Marker m, const TextAttribute& a) {
    UpdateControl update(this);
    for (int par = m.begin.par; par <= m.end.par; ++par) {
        if (!GetPar(par)) break;
        if (a.alignmentValid) SetAlignment(par, a.alignment);
        // Numbering must come before the character range is worked out. Turning a paragraph into a
        // bullet shifts a selection of 0 to 5 to 2 to 7, and CharsOf below needs the shifted ends
        // to hit the same characters.
        if (a.numberingValid) SetNumbering(par, a.numbering, m, true, true);
        Absatz* paragraph = GetPar(par);
        int from = 0, to = 0;
        m.CharsOf(par, paragraph->GetNumOfChars(), from, to);
        for (int i = from; i < to; ++i) {
            Zeichen& z = *paragraph->GetChar(i);
            // Characters with inherited attributes keep their font. Otherwise a new face name
            // would also replace the Symbol font, and the bullet code would show as another glyph.
            if (z.HasInheritedAttributes() || !GetFont(z.GetFontIdx())) continue;
            // Table entries are shared by all characters with the same index, so the change is
            // made on a copy and then looked up as a font of its own.
            Font f(*GetFont(z.GetFontIdx()));
            ApplyFontFields(f, a);
            if (a.markedValid) f.marked = a.marked;
            if (a.extraFlagValid) f.extraFlag = a.extraFlag;
            if (a.sizeValid) f.lfHeight = Font::HeightFromPoints(a.size);
            // The delta comes after the absolute size and adds to it: size 12 with delta 2 gives
            // 14. With the delta alone each character moves from its own size, so 10 and 14 become
            // 12 and 16.
            if (a.sizeDeltaValid) f.lfHeight = Font::HeightFromPoints(Font::PointsFromHeight(f.lfHeight) + a.sizeDelta);
            f.Validate();
            const short index = GetFontIndex(f);
            // The use count has to move while z still holds the old index; after SetFontIdx the
            // old entry could no longer be told that it lost a user.
            MoveCount(z.GetFontIdx(), index);
            z.SetFontIdx(index);
        }
        Notify([par](FormattedTextDisplayer* d) { d->ParagraphRedraw(par); });
    }
}

// Changes the attributes for the next typed character and leaves the text alone. Fields not marked
// valid keep the value of the present cursor font, or of font 0 when the cursor has none.
void FormattedText::SetCursor(TextAttribute a) {
    UpdateControl update(this);
    const Font* base = GetFont(m_cursorAttribute.fontIdx);
    if (!base) base = GetFont(0);
    // A document without fonts starts from 12-point Arial, black, plain.
    Font f =
        base ? Font(*base) : Font(12, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
    ApplyFontFields(f, a);
    if (a.sizeValid) f.lfHeight = Font::HeightFromPoints(a.size);
    f.Validate();
    const short index = GetFontIndex(f);
    // The cursor counts as a user of its font, just as a character does, so its entry is not taken
    // for an unused one and overwritten.
    MoveCount(m_cursorAttribute.fontIdx, index);
    m_cursorAttribute.SetFontIdx(index);
    if (a.alignmentValid) m_cursorAttribute.SetAlignment(a.alignment);
    if (a.numberingValid) m_cursorAttribute.SetNumbering(a.numbering);
    if (a.tabsValid) m_cursorAttribute.GetTabs() = a.tabs;
}

// Takes the cursor font from the character before the position, so typing goes on in the style to
// its left. Alignment, numbering and tabs come from the paragraph of the position itself.
void FormattedText::SetCursor(Position p) {
    UpdateControl update(this);
    if (GetNumOfPars() == 0) return;
    const int par = std::clamp(p.par, 0, GetNumOfPars() - 1);
    Absatz* paragraph = GetPar(par);
    Absatz* source = paragraph;
    int index = p.index;
    // A paragraph that holds one character, its break, has no text to copy from, so the previous
    // paragraph lends its font. If that is "abc" and a break, index becomes 3 here and 2 below,
    // which is the c.
    if (index == 0 && paragraph->GetNumOfChars() == 1 && par > 0) {
        source = GetPar(par - 1);
        index = source->GetNumOfChars() - 1;
    }
    if (source->GetNumOfChars() == 0) return;
    const int last = source->GetNumOfChars() - 1;
    index = std::clamp(index, 0, last);
    // Position 5 reads character 4, position 0 reads character 0. If that lands on a bullet or its
    // tab, the loop below goes forward to the first typed character, but not beyond the last one.
    if (index > 0) --index;
    while (source->GetChar(index)->HasNoVisibleSelection() && index < last) ++index;
    const short font = source->GetChar(index)->GetFontIdx();
    MoveCount(m_cursorAttribute.fontIdx, font);
    m_cursorAttribute.SetFontIdx(font);
    m_cursorAttribute.SetAlignment(paragraph->GetAlignment());
    m_cursorAttribute.SetNumbering(paragraph->GetNumbering());
    m_cursorAttribute.GetTabs() = paragraph->GetTabs();
}

// ---- Paragraph formats ------------------------------------------------------------------

void FormattedText::SetAlignment(int par, Alignment a) {
    UpdateControl update(this);
    Absatz* paragraph = GetPar(par);
    if (!paragraph || paragraph->GetAlignment() == a) return;
    paragraph->GetAlignment() = a;
    Notify(
        [par](FormattedTextDisplayer* d) { d->ParagraphModified(FormattedTextDisplayer::FormatChanged, par, -1, -1); });
    m_bAttributeChanged = true;
    // Brings the cursor attribute in line with the new alignment. This also reads the font from
    // the text again, so attributes set for the next typed character are replaced.
    SetCursor(m_markers[0].begin);
}

// Takes the old bullet out before it puts a new one in, and moves every marker position in the
// paragraph along. Both m and marker 0 are adjusted, whether or not the displayers are to be told.
void FormattedText::SetNumbering(int par, Absatz::Numbering n, Marker& m, bool notify, bool adjustIndents) {
    UpdateControl update(this);
    Absatz* paragraph = GetPar(par);
    if (!paragraph || paragraph->GetNumbering() == n) return;
    const Marker saved = m_markers[0];
    // m may be marker 0 itself: its positions move once.
    Position* positions[] = {&m.begin, &m.end, &m_markers[0].begin, &m_markers[0].end};
    // If both names mean marker 0, four entries would shift it twice, and index 3 would end at 7
    // instead of 5.
    const int count = &m == &m_markers[0] ? 2 : 4;
    auto shift = [&](int by) {
        for (int i = 0; i < count; ++i) {
            // Positions in other paragraphs are unaffected. The floor of 0 catches a position
            // between bullet and tab: 1 less 2 would be -1.
            if (positions[i]->par == par) positions[i]->index = std::max(positions[i]->index + by, 0);
        }
    };

    if (paragraph->GetNumbering() == Absatz::Bullet) {
        const int generated = std::min(paragraph->GetNumOfChars(), 2);
        // Has to run before the erase, as it is given the characters by their positions.
        RemoveZeichenEntry(Marker(Position(par, 0), Position(par, generated), false));
        paragraph->GetChars().erase(paragraph->GetChars().begin(), paragraph->GetChars().begin() + generated);
        if (adjustIndents) paragraph->GetFirstIndent() = paragraph->GetLeftIndent() = 0;
        shift(-2);
    }
    paragraph->GetNumbering() = n;
    if (n == Absatz::Bullet) {
        Font f(12, "Symbol", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
        // The bullet follows the font of the paragraph's last character, so its size suits the
        // text; the 12-point default is for an empty paragraph.
        if (paragraph->GetNumOfChars() > 0) f = GetFont(Position(par, paragraph->GetNumOfChars() - 1));
        f.inherited = Font::BulletInheritance;
        // An underlined text end would otherwise underline the bullet and the tab as well.
        f.lfUnderline = 0;
        f.SetFaceName("Symbol");
        f.Validate();
        const short index = GetFontIndex(f);
        Zeichen tab('\t', index);
        Zeichen bullet(kBullet, index);
        tab.flags = bullet.flags = kGeneratedFlags;
        // The tab goes in first so that the bullet, pushed after it, stands in front.
        paragraph->GetChars().push_front(tab);
        paragraph->GetChars().push_front(bullet);
        // The two characters were put straight into the paragraph, so their use of the font has to
        // be counted by hand.
        GetFont(index)->Increase(2);
        if (adjustIndents) {
            // The first indent is computed from the old left indent, so it must be set before the
            // next line overwrites that.
            paragraph->GetFirstIndent() = paragraph->GetLeftIndent() - kBulletIndent;
            paragraph->GetLeftIndent() = kBulletIndent;
        }
        shift(2);
    }
    if (notify) {
        Notify([par](FormattedTextDisplayer* d) {
            d->ParagraphModified(FormattedTextDisplayer::FormatChanged, par, -1, -1);
        });
        // Displayers hear of marker 0 only if the shift really moved it, that is, if one of its
        // ends lies in this paragraph and changed its index.
        if (m_markers[0].begin != saved.begin || m_markers[0].end != saved.end) {
            const Marker moved = m_markers[0];
            Notify([&moved](FormattedTextDisplayer* d) { d->MarkerChanged(moved, true); });
            SetCursor(m_markers[0].begin);
        }
    }
    m_bAttributeChanged = true;
}
