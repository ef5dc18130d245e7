// The RTF reader of formatted texts and FormattedText::InitWithRTF.
#include "VodororDLL/richtext/FormattedTextRtfReader.h"

#include <algorithm>
#include <cstdint>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"

namespace {

// Twips to pixels at 96 dots per inch, truncating; wide enough for any
// saturated parameter.
int TwipsToPixels(int twips) { return static_cast<int>(static_cast<std::int64_t>(twips) * 96 / 1440); }

}  // namespace

// ---- The character state ---------------------------------------------------------------

FormattedText::RTF::RTFState::RTFState(const RTFState& other)
    : m_bold(other.m_bold),
      m_italic(other.m_italic),
      m_strike(other.m_strike),
      m_underline(other.m_underline),
      m_link(other.m_link ? other.m_link->Copy() : nullptr),
      m_language(other.m_language),
      m_fontNumber(other.m_fontNumber),
      m_size(other.m_size),
      m_colorNumber(other.m_colorNumber),
      m_fontIndex(other.m_fontIndex) {}

// The link is copied, not shared, because m_link owns it and a state saved on m_stack must survive
// changes to the current one. The cached font index can come along, since the attributes it
// depends on are equal.
FormattedText::RTF::RTFState& FormattedText::RTF::RTFState::operator=(const RTFState& other) {
    if (this != &other) {
        m_bold = other.m_bold;
        m_italic = other.m_italic;
        m_strike = other.m_strike;
        m_underline = other.m_underline;
        m_link = other.m_link ? other.m_link->Copy() : nullptr;
        m_language = other.m_language;
        m_fontNumber = other.m_fontNumber;
        m_size = other.m_size;
        m_colorNumber = other.m_colorNumber;
        m_fontIndex = other.m_fontIndex;
    }
    return *this;
}

void FormattedText::RTF::RTFState::SetLink(std::unique_ptr<WyLink> link) {
    m_link = std::move(link);
    // The link is part of the font that GetFontIndex builds, so the cached index no longer fits.
    m_fontIndex = -1;
}

// Resolves the state to a font of the document for the first character that needs it and keeps the
// index until it is set to -1. An attribute changed without that reset would have no effect on
// later text.
short FormattedText::RTF::RTFState::GetFontIndex(RTF& reader, FormattedText& document) {
    if (m_fontIndex >= 0) return m_fontIndex;
    unsigned long color = 0;
    if (const RTFColor* entry = reader.RTFGetColor(m_colorNumber);
        entry && entry->rtfCRed != -1 && entry->rtfCGreen != -1 && entry->rtfCBlue != -1) {
        // Components outside 0 ... 255 are held to that range.
        auto component = [](int value) { return static_cast<unsigned long>(std::clamp(value, 0, 255)); };
        // Packed as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000. A missing entry or a
        // component of -1 leaves the color at 0.
        color = component(entry->rtfCRed) << 16 | component(entry->rtfCGreen) << 8 | component(entry->rtfCBlue);
    }
    const RTFFont* font = reader.RTFGetFont(m_fontNumber);
    const char* name = font && font->rtfFName ? font->rtfFName : "";
    // Sizes are held to the model's range of 1 ... 288 points.
    Font f(std::clamp(m_size, 1, 288), name, color, m_bold, m_italic, m_underline, m_strike, m_link.get(), "", "",
           m_language, false, false, 0);
    m_fontIndex = document.GetFontIndex(f);
    return m_fontIndex;
}

// ---- Reading ---------------------------------------------------------------------------

FormattedText::RTF::RTF(FormattedText* document, const char* rtf, std::list<WyLink*>* links, bool useListLinks,
                        const char* defaultFontName, int defaultSize)
    : m_state(1033, defaultSize < 0 ? 12 : defaultSize),
      m_pDocument(document),
      m_pLinks(links),
      m_bUseListLinks(useListLinks),
      m_pszDefaultFont(defaultFontName),
      m_nDefaultSize(defaultSize) {
    if (m_pLinks) m_linkPos = m_pLinks->begin();
    // The whole text is read within this constructor, so a CRTFError thrown on the way leaves it
    // and is caught in InitWithRTF, with the paragraphs read so far already in the document.
    SetRTFText(rtf);
    while (RTFGetToken() != rtfEOF) RTFRouteToken();
}

FormattedText::RTF::~RTF() = default;

FormattedText::Absatz* FormattedText::RTF::LastParagraph() {
    return m_pDocument->GetPar(m_pDocument->GetNumOfPars() - 1);
}

void FormattedText::RTF::AppendChar(int code) {
    const short index = m_state.GetFontIndex(*this, *m_pDocument);
    // Only the low byte is kept; GlyphCentre reads it back through unsigned char, so 147 isn't
    // taken for -109 where char is signed. The font's count goes up by one per character.
    LastParagraph()->GetChars().emplace_back(static_cast<char>(code & 0xFF), index);
    if (Font* font = m_pDocument->GetFont(index)) font->Increase(1);
}

void FormattedText::RTF::ReadText(int major) { AppendChar(major); }

void FormattedText::RTF::ReadGroupBeginGroup() { m_stack.push_back(m_state); }

void FormattedText::RTF::ReadGroupEndGroup() {
    // A pending symbol is written before the state is popped, so it gets the font of the group
    // that closes.
    if (m_bSymbol) {
        AppendChar(m_nSymbol);
        m_nSymbol = -1;
        m_bSymbol = false;
    }
    if (!m_stack.empty()) {
        m_state = std::move(m_stack.back());
        m_stack.pop_back();
    }
}

void FormattedText::RTF::EndParagraph() {
    AppendChar('\n');
    Absatz* paragraph = LastParagraph();
    if (const Absatz::Numbering numbering = paragraph->GetNumbering(); numbering != Absatz::NoNumbering) {
        // The numbering is applied anew, which generates the bullet; the
        // document's cursor stays where it was.
        paragraph->GetNumbering() = Absatz::NoNumbering;
        const Marker cursor = m_pDocument->m_markers[0];
        Marker none;
        m_pDocument->SetNumbering(m_pDocument->GetNumOfPars() - 1, numbering, none, false, false);
        m_pDocument->m_markers[0] = cursor;
    }
    // RTF paragraph attributes hold until \pard, so the next paragraph is built from this one
    // instead of from defaults.
    m_pDocument->m_paragraphs.push_back(new Absatz(paragraph));
}

void FormattedText::RTF::ReadControlSpecialChar(int minor) {
    switch (minor) {
        case rtf_par:
        case rtf_line: EndParagraph(); break;
        case rtf_tab: AppendChar('\t'); break;
        case rtf_nobrkspace:
        case rtf_cell: AppendChar(' '); break;
        case rtf_nobrkhyphen: AppendChar('-'); break;
        case rtf_lquote: AppendChar(145); break;
        case rtf_rquote: AppendChar(146); break;
        case rtf_ldblquote: AppendChar(147); break;
        case rtf_rdblquote: AppendChar(148); break;
        case rtf_bullet: AppendChar(149); break;
        case rtf_endash: AppendChar(150); break;
        case rtf_emdash: AppendChar(151); break;
        case rtf_optdest:
            // A starred group is skipped unless it holds a field instruction
            // or a numbering.
            if (RTFPeekToken() != rtfControl || (rtfMinor_ != rtf_fldinst && rtfMinor_ != rtf_pn)) {
                // The skip stops on the token that closes the group; routing it lets
                // ReadGroupEndGroup pop the saved state, without which the group's formatting
                // would leak into later text.
                RTFSkipGroup();
                RTFRouteToken();
            }
            break;
        default: break;
    }
}

void FormattedText::RTF::ReadControlStyleAttr(int minor) {
    if (minor == rtf_lang) m_state.SetLanguage(rtfParam);
}

void FormattedText::RTF::ReadControlDocAttr(int minor) {
    if (minor == rtf_deflang) {
        m_state.SetDefaultLanguage(rtfParam);
        m_pDocument->SetDefaultLanguage(rtfParam);
    }
}

void FormattedText::RTF::ReadControlParAttr(int minor) {
    Absatz* paragraph = LastParagraph();
    switch (minor) {
        case rtf_pard:
            paragraph->GetAlignment() = Left;
            paragraph->GetNumbering() = Absatz::NoNumbering;
            paragraph->GetFirstIndent() = paragraph->GetLeftIndent() = paragraph->GetRightIndent() = 0;
            paragraph->GetTabs().clear();
            break;
        case rtf_ql: paragraph->GetAlignment() = Left; break;
        case rtf_qc: paragraph->GetAlignment() = Center; break;
        case rtf_qr: paragraph->GetAlignment() = Right; break;
        case rtf_qj: paragraph->GetAlignment() = Justify; break;
        // Twips become pixels here: 720 gives 48, and 100 gives 6, as the fraction is cut off.
        case rtf_fi: paragraph->GetFirstIndent() = TwipsToPixels(rtfParam); break;
        case rtf_li: paragraph->GetLeftIndent() = TwipsToPixels(rtfParam); break;
        case rtf_ri: paragraph->GetRightIndent() = TwipsToPixels(rtfParam); break;
        // The tab kind is stored until \tx supplies the position, then falls back to left:
        // \tqr\tx1440\tx2880 sets a right tab at 96 and a left one at 192.
        case rtf_tqr: m_pendingTab = Absatz::TabRight; break;
        case rtf_tqc: m_pendingTab = Absatz::TabCenter; break;
        case rtf_tqdec: m_pendingTab = Absatz::TabDecimal; break;
        case rtf_tx:
            paragraph->GetTabs().emplace_back(m_pendingTab, TwipsToPixels(rtfParam));
            m_pendingTab = Absatz::TabLeft;
            break;
        default: break;
    }
}

void FormattedText::RTF::ReadControlCharAttr(int minor) {
    // A toggle is off only for the parameter 0 (\b10 turns bold on).
    const bool on = rtfParam != 0;
    switch (minor) {
        case rtf_plain: {
            RTFState fresh(m_pDocument->GetDefaultLanguage(), DefaultSize());
            // The link belongs to the surrounding field, not to the character format, so \plain
            // must not end it; it is moved into the fresh state.
            fresh.SetLink(m_state.TakeLink());
            m_state = std::move(fresh);
            m_state.InvalidateFont();
            break;
        }
        case rtf_b: m_state.SetBold(on); break;
        case rtf_i: m_state.SetItalic(on); break;
        case rtf_strike: m_state.SetStrike(on); break;
        case rtf_ul: m_state.SetUnderline(on); break;
        case rtf_ulnone: m_state.SetUnderline(false); break;
        case rtf_f: m_state.SetFontNumber(rtfParam); break;
        // \fs counts half points, so \fs24 gives 12. A default size given by the caller overrides
        // the size in the text.
        case rtf_fs: m_state.SetSize(m_nDefaultSize >= 0 ? m_nDefaultSize : rtfParam / 2); break;
        case rtf_cf: m_state.SetColorNumber(rtfParam); break;
        default: break;
    }
}

void FormattedText::RTF::ReadControlMicrosoftWord(int minor) {
    switch (minor) {
        case rtf_pntxtb:
        case rtf_pntext:
            // These groups hold the bullet as literal text. It is skipped because EndParagraph has
            // the bullet generated; keeping both would show two.
            RTFSkipGroup();
            RTFRouteToken();
            break;
        case rtf_pnlvlblt: LastParagraph()->GetNumbering() = Absatz::Bullet; break;
        default: break;
    }
}

void FormattedText::RTF::ReadControlDestinationField() {}

// Reads the instruction group itself up to its closing brace, collecting plain text as long as it
// can still become HYPERLINK or SYMBOL, and leaves the outcome in m_state or m_nSymbol for the
// field result that follows.
void FormattedText::RTF::ReadControlDestinationFieldInst() {
    static const char kHyperlink[] = "HYPERLINK ";
    static const char kSymbol[] = "SYMBOL ";
    WyString instruction;
    int depth = 1;
    int appendDepth = 0;  // the depth of the last character appended; 0: none yet
    bool collecting = true;
    auto startsLike = [&instruction](const char* word, int wordLength) {
        // Comparing just the shorter length lets an unfinished word pass: an empty instruction and
        // "HYP" both match, "HX" doesn't.
        const int n = std::min(instruction.GetLength(), wordLength);
        return std::char_traits<char>::compare(instruction, word, n) == 0;
    };
    while (RTFGetToken() != rtfEOF) {
        if (rtfClass == rtfGroup) {
            if (rtfMajor_ == rtfBeginGroup) {
                ++depth;
            } else if (--depth < 1) {
                break;
            } else if (depth < appendDepth) {
                // Text collected in an inner group is complete when that group closes: for
                // characters added at depth 2, falling to 1 ends the collecting, so later groups
                // add nothing.
                collecting = false;
            }
            continue;
        }
        if (rtfClass != rtfText || !collecting) continue;
        const char c = static_cast<char>(rtfMajor_);
        if (instruction.IsEmpty() && (c == ' ' || c == '\t')) continue;
        if (startsLike(kHyperlink, 10) || startsLike(kSymbol, 7)) {
            instruction += c;
            appendDepth = depth;
        } else {
            collecting = false;
        }
    }
    // The closing brace must be routed before the outcome is applied. It pops the state of the
    // instruction group; a link set earlier would be lost with it, whereas now it sits in the
    // field's state, which the result group copies when it opens.
    RTFRouteToken();
    instruction.TrimRight(' ');

    if (instruction.GetLength() >= 10 && std::char_traits<char>::compare(instruction, kHyperlink, 10) == 0) {
        ApplyHyperlink(instruction.Mid(10));
    } else if (instruction.GetLength() >= 7 &&
               std::char_traits<char>::compare(instruction, kSymbol, 7) == 0) {
        const char* p = static_cast<const char*>(instruction) + 7;
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        int value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            const int digit = *p - '0';
            // Saturates instead of overflowing: after 214748364 the digit 7 still gives
            // 2147483647, and 8 is held to the same value.
            value = value > (2147483647 - digit) / 10 ? 2147483647 : value * 10 + digit;
        }
        m_nSymbol = negative ? -value : value;
    }
}

void FormattedText::RTF::ApplyHyperlink(const WyString& target) {
    if (FormattedTextApplication* application = m_pDocument->GetApplication()) {
        m_state.SetLink(application->ImportLinkRTF(target));
    } else {
        FormattedTextApplication temporary;
        m_state.SetLink(temporary.ImportLinkRTF(target));
    }
    if (m_pLinks) {
        if (m_bUseListLinks) {
            if (m_linkPos != m_pLinks->end()) {
                // The n-th hyperlink takes the n-th entry of the list. A null entry, or a list
                // that has run out, leaves the link read from the text; the entry is copied, so
                // the list keeps its own.
                WyLink* given = *m_linkPos++;
                if (given) m_state.SetLink(given->Copy());
            }
        } else {
            const WyLink* read = m_state.GetLink();
            // The caller gets a copy that it must delete. Null is stored as well, so entries and
            // hyperlink fields keep the same order and number.
            m_pLinks->push_back(read ? read->Copy().release() : nullptr);
        }
    }
    m_state.InvalidateFont();
}

void FormattedText::RTF::ReadControlDestinationFieldResult() {
    // -1 means that no symbol is pending. Setting the flag here defers the output to the next
    // group end.
    if (m_nSymbol != -1) m_bSymbol = true;
}

void FormattedText::RTF::CheckFontName(WyString& name) {
    if (m_pszDefaultFont) name = m_pszDefaultFont;
}

// ---- The document ------------------------------------------------------------------------

FormattedText::FormattedText(FormattedTextApplication* application, const char* rtf, bool ensureLastCR,
                             std::list<WyLink*>* links, bool useListLinks, const char* defaultFontName,
                             int defaultSize)
    : FormattedText(application) {
    InitWithRTF(rtf, ensureLastCR, links, useListLinks, defaultFontName, defaultSize);
}

void FormattedText::InitWithRTF(const char* rtf, bool ensureLastCR, std::list<WyLink*>* links, bool useListLinks,
                                const char* defaultFontName, int defaultSize) {
    m_bRTF = true;
    try {
        RTF reader(this, rtf ? rtf : "", links, useListLinks, defaultFontName, defaultSize);
    } catch (const QVRtf::CRTFError& error) {
        // The document keeps what was read before the fault.
        QVDebugMonitor("VodororDLL_Error", "FormattedText::InitWithRTF - %s", error.GetMessage());
    }
    if (ensureLastCR) {
        EnsureLastCR();
        if (GetPar(0)->GetNumOfChars() > 0) {
            // p refers to marker 0 itself. The loop moves it past generated characters, into the
            // next paragraph if need be: behind a bullet and tab at 0 and 1 it stands at 2. If
            // nothing else follows, it stays on the last character.
            Position& p = m_markers[0].begin;
            for (;;) {
                Absatz* paragraph = GetPar(p.par);
                const Zeichen* z = paragraph ? paragraph->GetChar(p.index) : nullptr;
                if (!z || !z->HasNoVisibleSelection()) break;
                if (p.index + 1 < paragraph->GetNumOfChars()) {
                    ++p.index;
                } else if (p.par + 1 < GetNumOfPars()) {
                    ++p.par;
                    p.index = 0;
                } else {
                    break;
                }
            }
        }
    }
    m_markers[0].end = m_markers[0].begin;
    SetCursor(m_markers[0].begin);
}
