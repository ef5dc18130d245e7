// The RTF writer of formatted texts: a range of the document as one RTF
// text, with the fonts and colours collected on the way, character formats
// written as differences from the previous character, paragraph formats
// only where they change, and links as HYPERLINK fields.
#include <algorithm>
#include <cstring>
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

bool HasLink(const WyLink* link) { return link && !link->HasNoLink(); }

bool LinksEqual(const WyLink* a, const WyLink* b) {
    if (!a && !b) return true;
    return (a && a->IsEqual(b)) || (b && b->IsEqual(a));
}

// Pixels to twips, wide enough for any stored value.
int PixelsToTwips(int pixels) {
    const long long twips = static_cast<long long>(pixels) * 1440 / 96;
    return static_cast<int>(std::clamp<long long>(twips, -2147483647, 2147483647));
}

WyString Formatted(const char* format, int value) {
    WyString text;
    text.Format(format, value);
    return text;
}

// The character values the next character is compared with.
struct PreviousChar {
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

}  // namespace

bool FormattedText::RTFFont::operator==(const RTFFont& other) const {
    return std::strncmp(faceName, other.faceName, LF_FACESIZE) == 0 && pitchAndFamily == other.pitchAndFamily &&
           charSet == other.charSet;
}

int FormattedText::GetRTFFontIdx(WyString& fontTable, std::deque<RTFFont>& fonts, RTFFont& font) {
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font) return static_cast<int>(i);
    }
    fonts.push_back(font);
    const int number = static_cast<int>(fonts.size() - 1);
    static const char* const kFamilies[] = {"nil", "roman", "swiss", "modern", "script", "decor"};
    const int family = font.pitchAndFamily & 240;
    const char* familyWord = family < 96 ? kFamilies[family / 16] : "";
    const int pitch = font.pitchAndFamily & 3;
    const char* pitchWord = pitch == 1 ? "\\fprq1" : pitch == 2 ? "\\fprq2" : "";
    WyString charSet;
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
    WyString entry;
    entry.Format("{\\f%d\\f%s%s%s %s;}", number, familyWord, pitchWord, static_cast<const char*>(charSet),
                 static_cast<const char*>(face));
    fontTable += entry;
    return number;
}

WyString FormattedText::ExtractRTFText() { return ExtractRTFText(m_markers[0]); }

WyString FormattedText::ExtractRTFText(Marker m) {
    WyString fontTable;
    WyString colorTable;
    WyString body;
    std::deque<RTFFont> fonts;
    std::deque<unsigned long> colors;

    auto rtfFontOf = [](const Font& f) {
        RTFFont entry;
        entry.pitchAndFamily = f.lfPitchAndFamily;
        std::memcpy(entry.faceName, f.lfFaceName, LF_FACESIZE);
        entry.faceName[LF_FACESIZE - 1] = '\0';
        entry.charSet = f.lfCharSet;
        return entry;
    };
    auto colorNumber = [&](unsigned long color) {
        for (size_t i = 0; i < colors.size(); ++i) {
            if (colors[i] == color) return static_cast<int>(i);
        }
        colors.push_back(color);
        WyString entry;
        entry.Format("\\red%d\\green%d\\blue%d;", static_cast<int>((color >> 16) & 255),
                     static_cast<int>((color >> 8) & 255), static_cast<int>(color & 255));
        colorTable += entry;
        return static_cast<int>(colors.size() - 1);
    };
    int symbolFont = -1;
    auto symbolFontNumber = [&] {
        if (symbolFont < 0) {
            Font symbol(12, "Symbol", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
            RTFFont entry = rtfFontOf(symbol);
            symbolFont = GetRTFFontIdx(fontTable, fonts, entry);
        }
        return symbolFont;
    };
    std::unique_ptr<FormattedTextApplication> temporary;
    auto exportLink = [&](const WyLink* link) {
        FormattedTextApplication* application = m_pApplication;
        if (!application) {
            if (!temporary) temporary = std::make_unique<FormattedTextApplication>();
            application = temporary.get();
        }
        return application->ExportLinkRTF(link);
    };

    const bool empty = !(m.begin < m.end) || !GetPar(m.begin.par);
    const int lastPar = std::min(m.end.par, GetNumOfPars() - 1);

    // The previous paragraph's format.
    int prevAlignment = Left;
    int prevNumbering = Absatz::NoNumbering;
    int prevFirst = 0, prevLeft = 0, prevRight = 0;
    WyString prevTabs;
    bool firstOfRange = true;

    for (int par = m.begin.par; !empty && par <= lastPar; ++par) {
        Absatz* paragraph = GetPar(par);
        WyString tabs;
        for (const Absatz::Tab& tab : paragraph->GetTabs()) {
            static const char* const kKinds[] = {"\\tx%d", "\\tqr\\tx%d", "\\tqc\\tx%d", "\\tqdec\\tx%d"};
            const int kind = tab.kind >= Absatz::TabLeft && tab.kind <= Absatz::TabDecimal ? tab.kind : 0;
            tabs += Formatted(kKinds[kind], PixelsToTwips(tab.position));
        }
        const bool bullet = paragraph->GetNumbering() == Absatz::Bullet;
        if (paragraph->GetAlignment() == prevAlignment && paragraph->GetNumbering() == prevNumbering &&
            paragraph->GetFirstIndent() == prevFirst && paragraph->GetLeftIndent() == prevLeft &&
            paragraph->GetRightIndent() == prevRight && tabs.Compare(prevTabs) == 0) {
            if (bullet) body += Formatted("{\\pntext\\f%d\\'B7\\tab}", symbolFontNumber());
        } else {
            if (par != m.begin.par) body += "\\pard";
            if (bullet) {
                const int symbol = symbolFontNumber();
                WyString pn;
                pn.Format("{\\pntext\\f%d\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf%d\\pnindent0{\\pntxtb\\'B7}}", symbol,
                          symbol);
                body += pn;
            }
            if (paragraph->GetFirstIndent() != 0) body += Formatted("\\fi%d", PixelsToTwips(paragraph->GetFirstIndent()));
            if (paragraph->GetLeftIndent() != 0) body += Formatted("\\li%d", PixelsToTwips(paragraph->GetLeftIndent()));
            if (paragraph->GetRightIndent() != 0) body += Formatted("\\ri%d", PixelsToTwips(paragraph->GetRightIndent()));
            switch (paragraph->GetAlignment()) {
                case Center: body += "\\qc"; break;
                case Right: body += "\\qr"; break;
                case Justify: body += "\\qj"; break;
                default: break;
            }
            body += tabs;
            body += " ";
            prevAlignment = paragraph->GetAlignment();
            prevNumbering = paragraph->GetNumbering();
            prevFirst = paragraph->GetFirstIndent();
            prevLeft = paragraph->GetLeftIndent();
            prevRight = paragraph->GetRightIndent();
            prevTabs = tabs;
        }

        // The character values start afresh in each paragraph.
        PreviousChar prev;
        bool firstOfParagraph = true;
        int from = 0, to = 0;
        m.CharsOf(par, paragraph->GetNumOfChars(), from, to);
        for (int i = from; i < to; ++i) {
            const Zeichen* z = paragraph->GetChar(i);
            if (z->HasNoVisibleSelection()) continue;
            const Font f = GetFont(Position(par, i));
            RTFFont entry = rtfFontOf(f);
            const int fontNumber = GetRTFFontIdx(fontTable, fonts, entry);
            const int color = colorNumber(f.color);
            const int size = 2 * ((48 - 72 * f.lfHeight) / 96);
            const bool bold = f.lfWeight > 400;
            const bool italic = f.lfItalic != 0;
            const bool underline = f.lfUnderline != 0;
            const bool strike = f.lfStrikeOut != 0;

            WyString text;
            if (const char* special = GetSpecialCharToken(z->code)) {
                text = special;
            } else if (z->code == '\n') {
                text = "\\par\n";
            } else {
                text = WyString(z->code, 1);
            }

            const WyLink* link = f.link.get();
            const bool linked = HasLink(link);
            const bool linkChanged = !LinksEqual(link, prev.link.get());
            WyString fieldStart;
            if (linked && (firstOfRange || firstOfParagraph || linkChanged)) {
                fieldStart = WyString("{\\field{\\*\\fldinst HYPERLINK ") + exportLink(link) + "}{\\fldrslt ";
            }
            const bool closed = !firstOfRange && HasLink(prev.link.get()) && linkChanged;
            const WyString linkEnd = linked && i == to - 1 ? WyString("}}") : WyString();

            if (firstOfRange) {
                WyString head;
                head.Format("\\plain%s\\f%d\\fs%d\\cf%d ", static_cast<const char*>(fieldStart), fontNumber, size,
                            color);
                body += head;
                if (bold) body += "\\b ";
                if (italic) body += "\\i ";
                if (underline) body += "\\ul ";
                if (strike) body += "\\strike ";
                if (f.language != m_nDefaultLanguage) body += Formatted("\\lang%d ", f.language);
            } else {
                const bool again = firstOfParagraph;  // every value written again
                if (closed) body += "}}";
                if (again) body += "\\plain";
                body += fieldStart;
                const bool faceChanged = std::strncmp(f.lfFaceName, prev.faceName, LF_FACESIZE) != 0;
                if (again) {
                    body += Formatted("\\f%d", fontNumber);
                    body += Formatted("\\fs%d", size);
                    body += Formatted("\\cf%d ", color);
                } else {
                    if (closed || faceChanged) body += Formatted("\\f%d ", fontNumber);
                    if (closed || f.lfHeight != prev.height) body += Formatted("\\fs%d ", size);
                    if (closed || f.color != prev.color) body += Formatted("\\cf%d ", color);
                }
                // A toggle: written on when the font has it after a closed
                // link or at a paragraph's start, else where it changes.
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
                toggle(bold, f.lfWeight > prev.weight, f.lfWeight < prev.weight, "\\b ", "\\b0 ");
                toggle(italic, italic && !prev.italic, !italic && prev.italic, "\\i ", "\\i0 ");
                toggle(underline, underline && !prev.underline, !underline && prev.underline, "\\ul ", "\\ul0 ");
                toggle(strike, strike && !prev.strike, !strike && prev.strike, "\\strike ", "\\strike0 ");
                if (again || closed || f.language != prev.language) body += Formatted("\\lang%d ", f.language);
            }
            body += text;
            body += linkEnd;

            std::memcpy(prev.faceName, f.lfFaceName, LF_FACESIZE);
            prev.height = f.lfHeight;
            prev.color = f.color;
            prev.weight = f.lfWeight;
            prev.italic = italic;
            prev.underline = underline;
            prev.strike = strike;
            prev.language = f.language;
            prev.link = link ? link->Copy() : nullptr;
            firstOfRange = false;
            firstOfParagraph = false;
        }
    }

    WyString result("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl");
    result += fontTable;
    result += "}{\\colortbl";
    result += colorTable;
    result += Formatted("}\\deflang%d", m_nDefaultLanguage);
    result += body;
    result += "}";
    return result;
}
