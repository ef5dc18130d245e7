// The RTF writer of formatted texts: a range of the document as one RTF
// text, with the fonts and colours collected on the way, character formats
// written as differences from the previous character, paragraph formats
// only where they change, and links as HYPERLINK fields.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"

// What a character byte is written as, when not as itself.
const char* const FormattedText::sm_aszRTFSonderzeichen[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "\\\\", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "\\{", nullptr, "\\}", nullptr, nullptr,
    "\\'80", "\\'81", "\\'82", "\\'83", "\\'84", "\\'85", "\\'86", "\\'87",
    "\\'88", "\\'89", "\\'8a", "\\'8b", "\\'8c", "\\'8d", "\\'8e", "\\'8f",
    "\\'90", "\\'91", "\\'92", "\\'93", "\\'94", "\\'95", "\\'96", "\\'97",
    "\\'98", "\\'99", "\\'9a", "\\'9b", "\\'9c", "\\'9d", "\\'9e", "\\'9f",
    "\\'a0", "\\'a1", "\\'a2", "\\'a3", "\\'a4", "\\'a5", "\\'a6", "\\'a7",
    "\\'a8", "\\'a9", "\\'aa", "\\'ab", "\\'ac", "\\'ad", "\\'ae", "\\'af",
    "\\'b0", "\\'b1", "\\'b2", "\\'b3", "\\'b4", "\\'b5", "\\'b6", "\\'b7",
    "\\'b8", "\\'b9", "\\'ba", "\\'bb", "\\'bc", "\\'bd", "\\'be", "\\'bf",
    "\\'c0", "\\'c1", "\\'c2", "\\'c3", "\\'c4", "\\'c5", "\\'c6", "\\'c7",
    "\\'c8", "\\'c9", "\\'ca", "\\'cb", "\\'cc", "\\'cd", "\\'ce", "\\'cf",
    "\\'d0", "\\'d1", "\\'d2", "\\'d3", "\\'d4", "\\'d5", "\\'d6", "\\'d7",
    "\\'d8", "\\'d9", "\\'da", "\\'db", "\\'dc", "\\'dd", "\\'de", "\\'df",
    "\\'e0", "\\'e1", "\\'e2", "\\'e3", "\\'e4", "\\'e5", "\\'e6", "\\'e7",
    "\\'e8", "\\'e9", "\\'ea", "\\'eb", "\\'ec", "\\'ed", "\\'ee", "\\'ef",
    "\\'f0", "\\'f1", "\\'f2", "\\'f3", "\\'f4", "\\'f5", "\\'f6", "\\'f7",
    "\\'f8", "\\'f9", "\\'fa", "\\'fb", "\\'fc", "\\'fd", "\\'fe", "\\'ff",};

namespace {

// A null link and a link object that reports no link count alike, so neither opens or closes a
// field.
bool HasLink(const WyLink* link) { return link && !link->HasNoLink(); }

// Pixels to twips, wide enough for any stored value.
int PixelsToTwips(int pixels) {
    // An inch is 1440 twips or 96 pixels, so one pixel is 15 twips: a tab at 48 pixels becomes
    // 720. Multiplying before dividing keeps the result exact, and the 64-bit product cannot
    // overflow before the clamp.
    const long long twips = static_cast<long long>(pixels) * 1440 / 96;
    return static_cast<int>(std::clamp<long long>(twips, -2147483647, 2147483647));
}

// The format must hold exactly one int conversion such as %d, since value is the only argument
// passed on.
WyString Formatted(const char* format, int value) {
    WyString text;
    text.Format(format, value);
    return text;
}

// The character values the next character is compared with.
struct PreviousChar {
    // These defaults match plain text: weight 400 and no toggle set. There is no link either, so a
    // paragraph's first character, compared with a fresh object, can open a field but never closes
    // one.
    char faceName[LF_FACESIZE] = {};
    int height = 0;
    unsigned long color = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int language = 0;
    std::unique_ptr<WyLink> link;
};

// The colour table: a colour's number, entered when it is new.
struct RtfColorTable {
    // A colour's position here is its number in the body, so colors and entries must grow together
    // and in the same order.
    std::deque<unsigned long> colors;
    WyString entries;

    // Bits 16 to 23 are written as red, 8 to 15 as green and 0 to 7 as blue: 0xFF8000 gives
    // \red255\green128\blue0. The whole value is compared, so two colours that differ only in
    // higher bits get separate entries.
    int Number(unsigned long color) {
        for (size_t i = 0; i < colors.size(); ++i) {
            if (colors[i] == color) return static_cast<int>(i);
        }
        colors.push_back(color);
        WyString entry;
        entry.Format("\\red%d\\green%d\\blue%d;", static_cast<int>((color >> 16) & 255),
                     static_cast<int>((color >> 8) & 255), static_cast<int>(color & 255));
        entries += entry;
        return static_cast<int>(colors.size() - 1);
    }
};

// Keeps only what a font table entry shows, so the bold, size and colour variants of one face
// share a number. The terminator is forced because the name is later read up to its zero byte.
FormattedText::RTFFont RtfFontOf(const FormattedText::Font& f) {
    FormattedText::RTFFont entry;
    entry.pitchAndFamily = f.lfPitchAndFamily;
    std::memcpy(entry.faceName, f.lfFaceName, LF_FACESIZE);
    entry.faceName[LF_FACESIZE - 1] = '\0';
    entry.charSet = f.lfCharSet;
    return entry;
}

// The paragraph format last written; a paragraph that keeps it writes none.
struct ParagraphFormat {
    // The start values are what a reader assumes before any paragraph word, so a left-aligned
    // first paragraph without indents, tabs or numbering writes nothing.
    int alignment = FormattedText::Left;
    int numbering = FormattedText::Absatz::NoNumbering;
    int first = 0, left = 0, right = 0;
    WyString tabs;
};

// The tab stops of a paragraph, in twips.
WyString TabStops(FormattedText::Absatz& paragraph) {
    using Absatz = FormattedText::Absatz;
    // The returned text serves twice: it goes into the body, and comparing it with the previous
    // paragraph's text decides whether the stops have changed.
    WyString tabs;
    for (const Absatz::Tab& tab : paragraph.GetTabs()) {
        static const char* const kKinds[] = {"\\tx%d", "\\tqr\\tx%d", "\\tqc\\tx%d", "\\tqdec\\tx%d"};
        // The array is indexed by the enum's value, so its order must follow TabLeft to
        // TabDecimal. A kind outside that range is written as entry 0, a plain \tx.
        const int kind = tab.kind >= Absatz::TabLeft && tab.kind <= Absatz::TabDecimal ? tab.kind : 0;
        tabs += Formatted(kKinds[kind], PixelsToTwips(tab.position));
    }
    return tabs;
}

// Writes a paragraph's format where it differs from the previous one
// (after \pard unless it is the range's first paragraph), and a bullet's
// text before each bulleted paragraph.
template <class SymbolFont>
void WriteParagraphFormat(WyString& body, FormattedText::Absatz& paragraph, bool resetFirst,
                          ParagraphFormat& previous, SymbolFont&& symbolFontNumber) {
    using T = FormattedText;
    const WyString tabs = TabStops(paragraph);
    const bool bullet = paragraph.GetNumbering() == T::Absatz::Bullet;
    // RTF carries paragraph properties over \par, so a paragraph equal to the previous one needs
    // no words of its own. The bullet is the exception, because \pntext is literal text for
    // readers that do not know \pn.
    if (paragraph.GetAlignment() == previous.alignment && paragraph.GetNumbering() == previous.numbering &&
        paragraph.GetFirstIndent() == previous.first && paragraph.GetLeftIndent() == previous.left &&
        paragraph.GetRightIndent() == previous.right && tabs.Compare(previous.tabs) == 0) {
        if (bullet) body += Formatted("{\\pntext\\f%d\\'B7\\tab}", symbolFontNumber());
        return;
    }
    // \pard puts every property back to its default, which is why only non-zero indents and
    // alignments other than left are written below, even those the previous paragraph had too. A
    // change of the left indent from 20 to 0 therefore shows only as \pard, with no \li0.
    if (resetFirst) body += "\\pard";
    if (bullet) {
        // The first call may add the Symbol font to the font table; both groups below then use the
        // same number.
        const int symbol = symbolFontNumber();
        WyString pn;
        pn.Format("{\\pntext\\f%d\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf%d\\pnindent0{\\pntxtb\\'B7}}", symbol, symbol);
        body += pn;
    }
    if (paragraph.GetFirstIndent() != 0) body += Formatted("\\fi%d", PixelsToTwips(paragraph.GetFirstIndent()));
    if (paragraph.GetLeftIndent() != 0) body += Formatted("\\li%d", PixelsToTwips(paragraph.GetLeftIndent()));
    if (paragraph.GetRightIndent() != 0) body += Formatted("\\ri%d", PixelsToTwips(paragraph.GetRightIndent()));
    switch (paragraph.GetAlignment()) {
        case T::Center: body += "\\qc"; break;
        case T::Right: body += "\\qr"; break;
        case T::Justify: body += "\\qj"; break;
        default: break;
    }
    body += tabs;
    body += " ";
    // Every value compared at the top has to be stored here. One left out would be compared with a
    // stale value, and a later change could go unwritten.
    previous.alignment = paragraph.GetAlignment();
    previous.numbering = paragraph.GetNumbering();
    previous.first = paragraph.GetFirstIndent();
    previous.left = paragraph.GetLeftIndent();
    previous.right = paragraph.GetRightIndent();
    previous.tabs = tabs;
}

// A character's format as it is written: table numbers, half-points and
// the toggles.
struct CharFormat {
    int fontNumber = 0;
    int size = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int language = 0;
};

CharFormat CharFormatOf(const FormattedText::Font& f, int fontNumber, int color) {
    CharFormat format;
    format.fontNumber = fontNumber;
    // Turns a negative lfHeight at 96 pixels per inch into whole points, rounded to the nearest by
    // the 48, then doubles it to half-points. -16 gives (48 + 1152) / 96 = 12 and \fs24; -13 gives
    // 984 / 96 = 10 and \fs20.
    format.size = 2 * ((48 - 72 * f.lfHeight) / 96);
    format.color = color;
    // RTF knows bold only as on or off, so each weight above 400 becomes \b, 600 as well as 700.
    format.bold = f.lfWeight > 400;
    format.italic = f.lfItalic != 0;
    format.underline = f.lfUnderline != 0;
    format.strike = f.lfStrikeOut != 0;
    format.language = f.language;
    return format;
}

// A character byte as RTF: its escape, \par for the paragraph mark, or
// itself.
WyString CharacterText(char code) {
    // The escape is looked up first. The newline has no entry in the table, so it gets through to
    // the \par test.
    if (const char* special = FormattedText::GetSpecialCharToken(code)) return WyString(special);
    if (code == '\n') return WyString("\\par\n");
    return WyString(code, 1);
}

// The range's first character writes its whole format (the language only
// when it is not the document's).
void WriteCharFormat(WyString& body, const WyString& fieldStart, const CharFormat& c, bool language) {
    // \plain comes before the field start, the font words after it and so inside the field's
    // result group. Without a link fieldStart is empty and the head reads, for example,
    // \plain\f0\fs24\cf0 and a space. As \plain has cleared the toggles, only those that are on
    // need a word.
    WyString head;
    head.Format("\\plain%s\\f%d\\fs%d\\cf%d ", static_cast<const char*>(fieldStart), c.fontNumber, c.size, c.color);
    body += head;
    if (c.bold) body += "\\b ";
    if (c.italic) body += "\\i ";
    if (c.underline) body += "\\ul ";
    if (c.strike) body += "\\strike ";
    // \plain returns to the \deflang language, so the caller asks for this word only when the
    // character's language differs from it.
    if (language) body += Formatted("\\lang%d ", c.language);
}

// Later characters write what changed since the previous one; a
// paragraph's first character (again) writes every value, and after a
// closed link the values and the toggles that are on are written again.
void WriteCharFormatChanges(WyString& body, const WyString& fieldStart, const CharFormat& c,
                            const FormattedText::Font& f, const PreviousChar& prev, bool again, bool closed) {
    // The two braces end the \fldrslt and \field groups. Closing a group discards the values set
    // inside it, so this comes before everything else, and font, size and colour are written again
    // even where they equal the previous character's.
    if (closed) body += "}}";
    // again and closed are never both true: at a paragraph's start the caller passes a fresh prev,
    // which has no link to close.
    if (again) body += "\\plain";
    body += fieldStart;
    const bool faceChanged = std::strncmp(f.lfFaceName, prev.faceName, LF_FACESIZE) != 0;
    // The three words follow each other directly, so only the last needs the space that ends a
    // control word and keeps the text after it from being read as part of it.
    if (again) {
        body += Formatted("\\f%d", c.fontNumber);
        body += Formatted("\\fs%d", c.size);
        body += Formatted("\\cf%d ", c.color);
    } else {
        if (closed || faceChanged) body += Formatted("\\f%d ", c.fontNumber);
        if (closed || f.lfHeight != prev.height) body += Formatted("\\fs%d ", c.size);
        if (closed || f.color != prev.color) body += Formatted("\\cf%d ", c.color);
    }
    // A toggle: written on when the font has it after a closed link or at a
    // paragraph's start, else where it changes.
    auto toggle = [&](bool on, bool changedOn, bool changedOff, const char* onWord, const char* offWord) {
        if (closed) {
            if (on) body += onWord;
        } else if (again && on) {
            body += onWord;
        } else if (changedOn) {
            body += onWord;
        } else if (changedOff) {
            body += offWord;
        }
    };
    toggle(c.bold, f.lfWeight > prev.weight, f.lfWeight < prev.weight, "\\b ", "\\b0 ");
    toggle(c.italic, c.italic && !prev.italic, !c.italic && prev.italic, "\\i ", "\\i0 ");
    toggle(c.underline, c.underline && !prev.underline, !c.underline && prev.underline, "\\ul ", "\\ul0 ");
    toggle(c.strike, c.strike && !prev.strike, !c.strike && prev.strike, "\\strike ", "\\strike0 ");
    // Both \plain and the end of a field's group change the language in force, so in these two
    // cases it is written even when it equals the previous character's.
    if (again || closed || f.language != prev.language) body += Formatted("\\lang%d ", f.language);
}

// Must run after the character is written, because the comparison needs the values of the
// character before it. The link is copied since f lives for one pass of the caller's loop, while
// prev is read in the next.
void Remember(PreviousChar& prev, const FormattedText::Font& f, const CharFormat& c) {
    std::memcpy(prev.faceName, f.lfFaceName, LF_FACESIZE);
    prev.height = f.lfHeight;
    prev.color = f.color;
    prev.weight = f.lfWeight;
    prev.italic = c.italic;
    prev.underline = c.underline;
    prev.strike = c.strike;
    prev.language = f.language;
    prev.link = f.link ? f.link->Copy() : nullptr;
}

}  // namespace

// Compares exactly the values that an entry prints. The face name is case-sensitive, and one face
// with two character sets gives two entries.
bool FormattedText::RTFFont::operator==(const RTFFont& other) const {
    return std::strncmp(faceName, other.faceName, LF_FACESIZE) == 0 && pitchAndFamily == other.pitchAndFamily &&
           charSet == other.charSet;
}

// A font's position in fonts is its \f number, and its entry is appended to fontTable in the same
// call. The two must therefore stay paired for a whole export. A known font returns early and adds
// no text.
int FormattedText::GetRTFFontIdx(WyString& fontTable, std::deque<RTFFont>& fonts, RTFFont& font) {
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font) return static_cast<int>(i);
    }
    fonts.push_back(font);
    const int number = static_cast<int>(fonts.size() - 1);
    static const char* const kFamilies[] = {"nil", "roman", "swiss", "modern", "script", "decor"};
    // The high four bits hold the family in steps of 16, the low two the pitch: 34 is 32 + 2, so
    // index 2, swiss, with \fprq2. The bound of 96 keeps the index within the six words.
    const int family = font.pitchAndFamily & 240;
    const char* familyWord = family < 96 ? kFamilies[family / 16] : "";
    const int pitch = font.pitchAndFamily & 3;
    const char* pitchWord = pitch == 1 ? "\\fprq1" : pitch == 2 ? "\\fprq2" : "";
    WyString charSet;
    // Set 0 is the ANSI character set, which needs no word.
    if (font.charSet != 0) charSet.Format("\\fcharset%d", font.charSet);
    // The face name goes through the same escapes as text, and ";" (which
    // would end the entry) as its hexadecimal escape.
    WyString face;
    for (int i = 0; i < LF_FACESIZE && font.faceName[i]; ++i) {
        const char c = font.faceName[i];
        if (const char* special = GetSpecialCharToken(c)) {
            face += special;
        } else if (c == ';') {
            face += "\\'3b";
        } else {
            face += c;
        }
    }
    // With number 0, pitch and family 34, character set 0 and the face Arial, the entry is
    // {\f0\fswiss\fprq2 Arial;}.
    WyString entry;
    entry.Format("{\\f%d\\f%s%s%s %s;}", number, familyWord, pitchWord, static_cast<const char*>(charSet),
                 static_cast<const char*>(face));
    fontTable += entry;
    return number;
}

WyString FormattedText::ExtractRTFText() { return ExtractRTFText(m_markers[0]); }

// The body is built first, because fonts and colours get their numbers only as the walk meets
// them; the header with the finished tables goes in front at the end. An empty range still gives a
// complete RTF text, with empty tables and no body.
WyString FormattedText::ExtractRTFText(Marker m) {
    WyString fontTable;
    WyString body;
    std::deque<RTFFont> fonts;
    RtfColorTable colors;
    auto fontNumber = [&](const Font& f) {
        RTFFont entry = RtfFontOf(f);
        return GetRTFFontIdx(fontTable, fonts, entry);
    };
    // Stays -1 until the first bullet, so a range without bullets does not enter Symbol on their
    // account; afterwards the number is reused.
    int symbolFont = -1;
    auto symbolFontNumber = [&] {
        if (symbolFont < 0) {
            symbolFont = fontNumber(Font(12, "Symbol", 0, false, false, false, false, nullptr, "", "", 1033, false,
                                         false, 0));
        }
        return symbolFont;
    };
    std::unique_ptr<FormattedTextApplication> temporary;
    auto exportLink = [&](const WyLink* link) {
        FormattedTextApplication* application = m_pApplication;
        if (!application) {
            // Created at the first link when the document has no application, and kept until the
            // export ends, so all its links share one.
            if (!temporary) temporary = std::make_unique<FormattedTextApplication>();
            application = temporary.get();
        }
        return application->ExportLinkRTF(link);
    };

    // A range also counts as empty when its first paragraph does not exist; the loop relies on
    // this test before it uses a paragraph. An end beyond the document is cut to the last
    // paragraph.
    const bool empty = !(m.begin < m.end) || !GetPar(m.begin.par);
    const int lastPar = std::min(m.end.par, GetNumOfPars() - 1);
    ParagraphFormat previousParagraph;
    bool firstOfRange = true;
    for (int par = m.begin.par; !empty && par <= lastPar; ++par) {
        Absatz* paragraph = GetPar(par);
        WriteParagraphFormat(body, *paragraph, par != m.begin.par, previousParagraph, symbolFontNumber);

        // The character values start afresh in each paragraph.
        PreviousChar prev;
        // Together with the fresh prev this makes each paragraph's formatting stand alone: a link
        // that runs over two paragraphs is written as two fields.
        bool firstOfParagraph = true;
        int from = 0, to = 0;
        m.CharsOf(par, paragraph->GetNumOfChars(), from, to);
        for (int i = from; i < to; ++i) {
            const Zeichen* z = paragraph->GetChar(i);
            // A skipped character leaves prev and both flags alone, so the next one is compared
            // with the last one written.
            if (z->HasNoVisibleSelection()) continue;
            const Font f = GetFont(Position(par, i));
            const int number = fontNumber(f);
            const CharFormat format = CharFormatOf(f, number, colors.Number(f.color));

            const WyLink* link = f.link.get();
            const bool linked = HasLink(link);
            const bool linkChanged = !Font::SameLinks(link, prev.link.get());
            WyString fieldStart;
            // For three characters of one paragraph with links X, X and Y, the first opens a
            // field, the second finds no change, and the third gets }} followed by a new field for
            // Y.
            if (linked && (firstOfRange || firstOfParagraph || linkChanged)) {
                fieldStart = WyString("{\\field{\\*\\fldinst HYPERLINK ") + exportLink(link) + "}{\\fldrslt ";
            }
            const bool closed = !firstOfRange && HasLink(prev.link.get()) && linkChanged;
            if (firstOfRange) {
                WriteCharFormat(body, fieldStart, format, f.language != m_nDefaultLanguage);
            } else {
                WriteCharFormatChanges(body, fieldStart, format, f, prev, firstOfParagraph, closed);
            }
            body += CharacterText(z->code);
            // The next paragraph starts with a prev that has no link and could not close this
            // field, so it ends here, after the character's own text.
            if (linked && i == to - 1) body += "}}";

            Remember(prev, f, format);
            firstOfRange = false;
            firstOfParagraph = false;
        }
    }

    WyString result("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl");
    result += fontTable;
    result += "}{\\colortbl";
    // No empty entry comes first, so \cf0 names the first colour met, just as \f0 names the first
    // font.
    result += colors.entries;
    // This must be the same language that WriteCharFormat's last argument is tested against, or
    // the first character could lose its \lang.
    result += Formatted("}\\deflang%d", m_nDefaultLanguage);
    result += body;
    result += "}";
    return result;
}
