// The shared tables of formatted texts: style indexes with their CSS rules,
// the look of hyperlinks, and the conversion of link targets to RTF and HTML.
#include "VodororDLL/richtext/FormattedTextApplication.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Sources/Parameter.h"
#include "VodororDLL/richtext/TextCharClasses.h"

namespace {

// A font height as the style tables key it.  Pixel heights are written with
// a fraction that matches how browsers round them: magnitudes 4n + 1 as
// ".4", 4n + 2 and 4n + 3 as ".7" (both keyed by 4n + 2), and those two
// also get a size-correction call with ".4".
struct AdjustedSize {
    // The value stored in and searched for in the size tables. Heights that share a key share one
    // index and one CSS rule.
    int key = 0;
    // Absolute value of key, not of the size asked for, so it always agrees with the table entry.
    unsigned magnitude = 0;
    // Decimal part put straight after the magnitude in the CSS text; empty when the height is a
    // multiple of four.
    const char* suffix = "";
    bool correction = false;
};

// Negative heights show the grouping: -13 gives "13.4", -14 gives "14.7" with a correction, -15
// takes the key -14 and so gives the same "14.7", and -16 stays a plain "16".
AdjustedSize Adjust(int size) {
    AdjustedSize adjusted;
    adjusted.key = size;
    // Negating in unsigned arithmetic is defined for every int, INT_MIN included, and the mask
    // then gives a remainder from 0 to 3 without the sign trouble of the % operator.
    const unsigned r = (0u - static_cast<unsigned>(size)) & 3u;
    if (r == 1) {
        adjusted.suffix = ".4";
    } else if (r >= 2) {
        adjusted.suffix = ".7";
        adjusted.correction = true;
        if (r == 3) adjusted.key = size + 1;  // never overflows: INT_MAX has r == 1
    }
    // The negation is done in unsigned because -INT_MIN does not fit in an int.
    adjusted.magnitude =
        adjusted.key < 0 ? 0u - static_cast<unsigned>(adjusted.key) : static_cast<unsigned>(adjusted.key);
    return adjusted;
}

// Colors are packed as 0xRRGGBB, so 0xFF8000 splits into 255, 128 and 0. The cast to unsigned
// keeps the shift free of sign bits for negative values.
int Red(int color) { return static_cast<int>((static_cast<unsigned>(color) >> 16) & 0xFFu); }
int Green(int color) { return static_cast<int>((static_cast<unsigned>(color) >> 8) & 0xFFu); }
int Blue(int color) { return static_cast<int>(static_cast<unsigned>(color) & 0xFFu); }

// The position of the first equal entry; a missing key is appended.
template <typename T>
int Lookup(std::deque<T>& table, const T& key, bool& added) {
    // The search is linear and the index is the position in the table. Indexes are already written
    // into the CSS text as rule names, so entries must not be removed or reordered.
    const auto found = std::find(table.begin(), table.end(), key);
    // Tells the caller that the key is new. The Get...Idx methods write their CSS rule only then,
    // which gives one rule per index.
    added = found == table.end();
    if (!added) return static_cast<int>(found - table.begin());
    table.push_back(key);
    return static_cast<int>(table.size() - 1);
}

// The view borrows the characters of the string, so it must not outlive the string or be used
// after a change to it.
std::string_view View(const WyString& text) { return {text, static_cast<size_t>(text.GetLength())}; }

// Target, window name and options inside an RTF field instruction: the RTF
// specials are escaped, and a double quote, which would end the quoted
// argument, travels as "%22".
WyString RtfArgument(const WyString& text) {
    std::string out;
    for (const char c : View(text)) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (c == '"') {
            out += "%22";
        } else {
            out += c;
        }
    }
    return WyString(out.c_str());
}

// The reverse of the quote escape of RtfArgument (the RTF decoding has
// undone the rest).
WyString FromRtfArgument(WyString text) {
    // A quote has to be hidden on export because ImportLinkRTF finds the ends of arguments by
    // searching for quotes. It is put back only after the argument has been cut out.
    text.Replace("%22", "\"");
    return text;
}

// The text of an HTML attribute value in double quotes.
std::string HtmlEscaped(std::string_view text) {
    // Building a new string in one pass means that the '&' of an entity just written is not
    // escaped again. Single quotes stay as they are, since the attribute is enclosed in double
    // quotes.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The contents of a single-quoted JavaScript string.
std::string JsEscaped(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Double quotes are not handled here: ExportLinkHTML passes the finished script through
        // HtmlEscaped, which turns them into entities.
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (text_chars::IsControl(byte)) {
            // A control byte becomes two hex digits, high half first: a line feed, byte 0x0A, is
            // written as \x0A, because a raw line break would end the string literal with an
            // error.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Whether a target may become an anchor: relative targets and the schemes
// http, https, mailto and ftp.  The scheme is found as a browser finds it:
// tabs and line breaks anywhere are ignored, as are leading and trailing
// controls and blanks, and a scheme is letters, digits, '+', '-' and '.'
// after a letter, ended by ':'.
bool IsSafeTarget(std::string_view target) {
    // Work on a copy without tabs and line breaks, or a scheme split by one would be missed:
    // "java", a tab and "script:x" is judged as "javascript:x" and refused.
    std::string text;
    for (const char c : target) {
        if (c != '\t' && c != '\n' && c != '\r') text += c;
    }
    size_t begin = 0;
    while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    // A scheme must start with a letter, so an empty target, "/page" or "#top" counts as relative
    // and is accepted.
    if (begin == text.size() || !text_chars::IsAsciiLetter(text[begin])) return true;
    size_t end = begin + 1;
    while (end < text.size() && (text_chars::IsAsciiLetter(text[end]) || text_chars::IsAsciiDigit(text[end]) ||
                                 text[end] == '+' || text[end] == '-' || text[end] == '.'))
        ++end;
    // The scan stopped at something other than a colon, so there is no scheme: "page.htm" runs to
    // the end, and "a/b:c" stops at the slash.
    if (end == text.size() || text[end] != ':') return true;
    std::string scheme = text.substr(begin, end - begin);
    // Schemes are compared without regard to case, so "HTTP:" passes. Only ASCII letters can be
    // affected, whatever the locale.
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

// A window name of letters, digits and '_' only, else "_blank".
std::string SafeWindowName(std::string_view name) {
    // The test for empty is needed because all_of is true for an empty range, which would let an
    // empty window name through.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return text_chars::IsAsciiLetter(c) || text_chars::IsAsciiDigit(c) || c == '_';
    });
    return plain ? std::string(name) : std::string("_blank");
}

}  // namespace

FormattedTextApplication::~FormattedTextApplication() {
    // The list holds plain pointers and does not own the texts; each one still registered is told
    // that this object is going away. ClearFormattedTextApplication must not call
    // RemoveFormattedText here, since erasing the current entry would break the loop.
    for (FormattedText* text : m_texts) text->ClearFormattedTextApplication();
    m_texts.clear();
}

// ---- Style indexes ----------------------------------------------------------------

WyString FormattedTextApplication::CssFamily(const WyString& font) {
    // ReplaceFont changes only this copy. The font tables keep the name as it was asked for, so
    // lookups do not depend on the replacement.
    WyString replaced = font;
    ReplaceFont(replaced);
    std::string out = "\"";
    for (const char c : View(replaced)) {
        // Quotes and backslashes are escaped, while characters that could end the rule or the
        // surrounding style element are dropped: A"B;C comes out as "A\"BC" with its enclosing
        // quotes.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (!text_chars::IsControl(static_cast<unsigned char>(c)) && c != '<' && c != '>' && c != '{' &&
                   c != '}' && c != ';') {
            out += c;
        }
    }
    out += '"';
    return WyString(out.c_str());
}

// Each kind of table has its own letter in front of the index, so equal indexes of different
// tables do not clash. The first font, say Arial, gets index 0 and the rule #f0
// {font-family:"Arial";}.
int FormattedTextApplication::GetFontIdx(WyString font) {
    bool added = false;
    const int idx = Lookup(m_fontNames, font, added);
    if (added) {
        WyString rule;
        rule.Format("#f%d {font-family:", idx);
        m_styleString += rule + CssFamily(font) + ";}\r\n";
    }
    return idx;
}

// The whole int is the key, but only its lower 24 bits reach the rule, so two colors that differ
// only in the top byte get separate indexes with the same rgb values.
int FormattedTextApplication::GetColorIdx(int color) {
    bool added = false;
    const int idx = Lookup(m_colors, color, added);
    if (added) {
        WyString rule;
        rule.Format("#c%d {color:rgb(%d,%d,%d);}\r\n", idx, Red(color), Green(color), Blue(color));
        m_styleString += rule;
    }
    return idx;
}

// With an empty table, -14 and then -15 both return 0. Only the first call writes, adding "#s0
// {font-size:14.7px;}" to the styles and "fs('s0','14.4px');" to the corrections.
int FormattedTextApplication::GetSizeIdx(int size) {
    const AdjustedSize a = Adjust(size);
    bool added = false;
    const int idx = Lookup(m_sizes, a.key, added);
    if (added) {
        WyString rule;
        rule.Format("#s%d {font-size:%u%spx;}\r\n", idx, a.magnitude, a.suffix);
        m_styleString += rule;
        if (a.correction) {
            rule.Format("fs('s%d','%u.4px');\r\n", idx, a.magnitude);
            m_ns6SizeCorrectionString += rule;
        }
    }
    return idx;
}

// The pair is looked up with the adjusted key, not with the raw size; otherwise heights that look
// the same would get separate rules. The combined tables are independent of the single ones, so
// nothing is added to m_fontNames or m_sizes.
int FormattedTextApplication::GetFontSizeIdx(WyString font, int size) {
    const AdjustedSize a = Adjust(size);
    bool added = false;
    const int idx = Lookup(m_fontSizes, FontSize{font, a.key}, added);
    if (added) {
        // The rule is built in two halves because the font name between them has variable length
        // and goes through CssFamily.
        WyString head, tail;
        head.Format("#a%d {font-family:", idx);
        tail.Format(";font-size:%u%spx;}\r\n", a.magnitude, a.suffix);
        m_styleString += head + CssFamily(font) + tail;
        if (a.correction) {
            // The text of tail is already in m_styleString at this point, so the variable can be
            // reused for the correction call.
            tail.Format("fs('a%d','%u.4px');\r\n", idx, a.magnitude);
            m_ns6SizeCorrectionString += tail;
        }
    }
    return idx;
}

int FormattedTextApplication::GetFontColorIdx(WyString font, int color) {
    bool added = false;
    const int idx = Lookup(m_fontColors, FontColor{font, color}, added);
    if (added) {
        WyString head, tail;
        head.Format("#b%d {font-family:", idx);
        tail.Format(";color:rgb(%d,%d,%d);}\r\n", Red(color), Green(color), Blue(color));
        m_styleString += head + CssFamily(font) + tail;
    }
    return idx;
}

// The size is adjusted before the lookup as in GetSizeIdx, while the color is compared exactly:
// -14 and -15 in the same color share an entry, but two colors never do.
int FormattedTextApplication::GetSizeColorIdx(int size, int color) {
    const AdjustedSize a = Adjust(size);
    bool added = false;
    const int idx = Lookup(m_sizeColors, SizeColor{a.key, color}, added);
    if (added) {
        WyString rule;
        rule.Format("#e%d {font-size:%u%spx;color:rgb(%d,%d,%d);}\r\n", idx, a.magnitude, a.suffix, Red(color),
                    Green(color), Blue(color));
        m_styleString += rule;
        if (a.correction) {
            rule.Format("fs('e%d','%u.4px');\r\n", idx, a.magnitude);
            m_ns6SizeCorrectionString += rule;
        }
    }
    return idx;
}

// All three parts must match for an entry to be reused. The correction call names the rule by its
// letter and index, here 'g' and idx, so both texts must use the same pair.
int FormattedTextApplication::GetFontSizeColorIdx(WyString font, int size, int color) {
    const AdjustedSize a = Adjust(size);
    bool added = false;
    const int idx = Lookup(m_fontSizeColors, FontSizeColor{font, a.key, color}, added);
    if (added) {
        WyString head, tail;
        head.Format("#g%d {font-family:", idx);
        tail.Format(";font-size:%u%spx;color:rgb(%d,%d,%d);}\r\n", a.magnitude, a.suffix, Red(color), Green(color),
                    Blue(color));
        m_styleString += head + CssFamily(font) + tail;
        if (a.correction) {
            tail.Format("fs('g%d','%u.4px');\r\n", idx, a.magnitude);
            m_ns6SizeCorrectionString += tail;
        }
    }
    return idx;
}

// ---- Hooks with neutral defaults -------------------------------------------------

void FormattedTextApplication::ReplaceVariable(WyString&) {}
// Called by CssFamily for each new rule that names a font. Leaving the argument alone means the
// name is written as asked for.
void FormattedTextApplication::ReplaceFont(WyString&) {}
FormattedTextApplication::ManualJustifyMode FormattedTextApplication::GetManualJustifyMode() {
    return static_cast<ManualJustifyMode>(1);
}
int FormattedTextApplication::GetAdditionalTDWidthForClearpixel() { return 0; }
CString FormattedTextApplication::GetClearpixelTag(int, bool) { return CString(""); }
const char* FormattedTextApplication::GetIgnoreFontNameOnPaste() { return nullptr; }
int FormattedTextApplication::GetIgnoreFontSizeOnPaste() { return -1; }

// ---- Registered texts and the look of links ------------------------------------

bool FormattedTextApplication::AddFormattedText(FormattedText* text) {
    // A second registration is refused, so a text is in the list at most once and is notified once
    // per change.
    if (std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end()) return false;
    m_texts.push_back(text);
    return true;
}

// The result tells whether the list had entries before the call, not whether this text was among
// them.
bool FormattedTextApplication::RemoveFormattedText(FormattedText* text) {
    if (m_texts.empty()) return false;
    m_texts.remove(text);
    return true;
}

void FormattedTextApplication::NotifyLinkAttributesChanged() {
    // A displayer may end texts while it is told: each text of the list as
    // it stood is told only while it is still registered.
    const std::vector<FormattedText*> texts(m_texts.begin(), m_texts.end());
    for (FormattedText* text : texts) {
        // The pointer is only compared until it is found in the live list, so a text that ended
        // during an earlier call is not touched. Texts added meanwhile are not in the copy and get
        // no call.
        if (std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end()) text->LinkAttributesChanged();
    }
}

void FormattedTextApplication::SetLinkAttributes(LinkAttributes attributes) {
    // Store first, then notify, so that a text which asks for the attributes during the call gets
    // the new ones. The same order holds in SetDisplayedLinkMode.
    m_linkAttributes = attributes;
    NotifyLinkAttributesChanged();
}

FormattedTextApplication::LinkAttributes FormattedTextApplication::GetLinkAttributes() { return m_linkAttributes; }

void FormattedTextApplication::SetDisplayedLinkMode(TextLinkMode mode) {
    m_displayedLinkMode = mode;
    NotifyLinkAttributesChanged();
}

long FormattedTextApplication::GetDisplayedLinkColor() {
    // Entry 3 is used only when the mode is 3 and its own look is switched on; every other case
    // falls back to entry 0.
    const bool modeLook = m_displayedLinkMode == 3 && m_linkAttributes.useModeLook[2];
    return m_linkAttributes.linkColor[modeLook ? 3 : 0];
}

bool FormattedTextApplication::GetDisplayedLinkUnderline() {
    // Must stay the same test as in GetDisplayedLinkColor, so that color and underline come from
    // the same entry.
    const bool modeLook = m_displayedLinkMode == 3 && m_linkAttributes.useModeLook[2];
    return m_linkAttributes.linkUnderline[modeLook ? 3 : 0];
}

// ---- Links in RTF -----------------------------------------------------------------

WyString FormattedTextApplication::ExportLinkRTF(const WyLink* link) {
    // A null link and a link without a target both give an empty string, so callers need not tell
    // them apart.
    if (!link || link->HasNoLink()) return WyString();
    WyString result = "\"" + RtfArgument(link->GetLink()) + "\"";
    WyString name, options;
    if (ExportBrowserOptionsRTF(link->GetBrowser(), name, options)) {
        // The literal yields a space and two backslashes before the letter, which RTF decoding
        // turns into one. A link to a.htm in an unnamed new window becomes "a.htm" \\t"_blank".
        // ImportLinkRTF expects exactly one space in front of the switch.
        result += " \\\\t\"" + RtfArgument(name) + "\"";
        if (!options.IsEmpty()) result += " \\\\w\"" + RtfArgument(options) + "\"";
    }
    return result;
}

bool FormattedTextApplication::ExportBrowserOptionsRTF(const WyLink::WyLinkInNewBrowser* browser, WyString& name,
                                                       WyString& options) {
    // On false, name and options are left unchanged, and the caller must write no switches.
    if (!browser->OpensNewBrowser()) return false;
    name = browser->GetBrowserName();
    // An unnamed new window needs some name to make the switch meaningful; ImportBrowserOptionsRTF
    // turns "_blank" back into an empty name.
    if (name.IsEmpty()) name = "_blank";
    if (!browser->HasBrowserOptions()) {
        options.Empty();
        return true;
    }
    // The results of the getters are not checked here, so the variables start with defined values.
    int x = 0, y = 0, width = 0, height = 0;
    bool useAsBorder = false, noResizeAfterOpen = false;
    bool menuBar = false, toolBar = false, addressBar = false, statusBar = false;
    browser->GetBrowserPos(x, y);
    browser->GetBrowserSize(width, height, useAsBorder, noResizeAfterOpen);
    browser->GetBars(menuBar, toolBar, addressBar, statusBar);
    // The keys are a storage format shared with ImportBrowserOptionsRTF. Each must be spelled the
    // same in both places, "Adressbar" included, or the value is lost when the link is read back.
    Parameter parameter;
    parameter.Set("PosX", x);
    parameter.Set("PosY", y);
    parameter.Set("Width", width);
    parameter.Set("Height", height);
    parameter.Set("UseAsBorder", useAsBorder);
    parameter.Set("NoResizeAfterOpen", noResizeAfterOpen);
    parameter.Set("Resizable", browser->IsResizable());
    parameter.Set("Scrollbars", browser->HasScrollbars());
    parameter.Set("Dependent", browser->IsDependent());
    parameter.Set("Menubar", menuBar);
    parameter.Set("Toolbar", toolBar);
    parameter.Set("Adressbar", addressBar);
    parameter.Set("Statusbar", statusBar);
    options = static_cast<WyString>(parameter);
    return true;
}

std::unique_ptr<WyLink> FormattedTextApplication::ImportLinkRTF(WyString instruction) {
    // The caller always gets an object, never null. Without a complete pair of quotes it is a link
    // as constructed, with no target set.
    auto link = std::make_unique<WyLink>();
    const int open = instruction.Find('"');
    const int close = open < 0 ? -1 : instruction.Find('"', open + 1);
    if (close < 0) return link;
    link->SetLink(FromRtfArgument(instruction.Mid(open + 1, close - open - 1)));
    WyString rest = instruction.Mid(close + 1);

    // Switches count only at the very start of the rest, with one backslash
    // (the RTF decoded) or two (it did not).
    auto startsWith = [&rest](const char* prefix) { return rest.Left(static_cast<int>(strlen(prefix))) == prefix; };
    WyString name, options;
    bool switchSeen = false;
    // Each round consumes one quoted argument together with the text before it. From ' \t"win"
    // \w"x"' the first round takes win as the name and leaves ' \w"x"' for the second. An unknown
    // switch is skipped with its argument, and a repeated one overrides the earlier value.
    while (!rest.IsEmpty()) {
        const int first = rest.Find('"');
        const int second = first < 0 ? -1 : rest.Find('"', first + 1);
        // An argument without a closing quote ends the reading; what was found before it is kept.
        if (second < 0) break;
        const WyString quoted = FromRtfArgument(rest.Mid(first + 1, second - first - 1));
        if (startsWith(" \\t\"") || startsWith(" \\\\t\"")) {
            name = quoted;
            switchSeen = true;
        } else if (startsWith(" \\w\"") || startsWith(" \\\\w\"")) {
            options = quoted;
            switchSeen = true;
        }
        rest = rest.Mid(second + 1);
    }
    // Without a switch the browser settings stay as constructed. They must not be touched then,
    // because an empty name is also what "_blank" leads to.
    if (switchSeen) ImportBrowserOptionsRTF(link->GetBrowser(), name, options);
    return link;
}

void FormattedTextApplication::ImportBrowserOptionsRTF(WyLink::WyLinkInNewBrowser* browser, WyString name,
                                                       WyString options) {
    // The comparison ignores case, so "_blank" from the export and "_BLANK" from other writers
    // both mean an unnamed window.
    browser->SetBrowserName(name.CompareNoCase("_BLANK") == 0 ? WyString() : name);
    // Cleared before the early return, so that an empty options string leaves no older options
    // behind.
    browser->ClearBrowserOptions();
    if (options.IsEmpty()) return;
    const Parameter parameter(options);
    // The bars are read into variables because SetBars takes their addresses.
    const bool menuBar = parameter.GetBool("Menubar");
    const bool toolBar = parameter.GetBool("Toolbar");
    const bool addressBar = parameter.GetBool("Adressbar");
    const bool statusBar = parameter.GetBool("Statusbar");
    browser->SetBrowserPos(parameter.GetInt("PosX"), parameter.GetInt("PosY"));
    browser->SetBrowserSize(parameter.GetInt("Width"), parameter.GetInt("Height"), parameter.GetBool("UseAsBorder"),
                            parameter.GetBool("NoResizeAfterOpen"));
    browser->SetResizable(parameter.GetBool("Resizable"));
    browser->SetScrollbars(parameter.GetBool("Scrollbars"));
    browser->SetDependent(parameter.GetBool("Dependent"));
    browser->SetBars(&menuBar, &toolBar, &addressBar, &statusBar);
}

// ---- Links in HTML ----------------------------------------------------------------

WyString FormattedTextApplication::ExportLinkHTML(const WyLink* link) {
    if (!link || link->HasNoLink()) return WyString();
    const WyString target = link->GetLink();
    // A refused target gives the same empty result as no link at all, so no part of the attributes
    // is written for it.
    if (!IsSafeTarget(View(target))) return WyString();
    std::string result = "href=\"" + HtmlEscaped(View(target)) + "\"";
    WyString name, features;
    if (ExportBrowserOptionsHTML(link->GetBrowser(), name, features)) {
        // The same checked name goes into the target attribute and the script. They must agree,
        // because window.open prepares the window in which the href is then loaded.
        const std::string window = SafeWindowName(View(name));
        result += " target=\"" + HtmlEscaped(window) + "\"";
        if (!features.IsEmpty()) {
            // The order of escaping matters: the browser decodes the attribute first and runs the
            // script afterwards, so the strings are escaped for JavaScript inside and the whole
            // script for HTML outside.
            const std::string script =
                "window.open('','" + JsEscaped(window) + "','" + JsEscaped(View(features)) + "').focus()";
            result += " onClick=\"" + HtmlEscaped(script) + "\"";
        }
    }
    return WyString(result.c_str());
}

bool FormattedTextApplication::ExportBrowserOptionsHTML(const WyLink::WyLinkInNewBrowser* browser, WyString& name,
                                                        WyString& features) {
    if (!browser->OpensNewBrowser()) return false;
    name = browser->GetBrowserName();
    if (!browser->HasBrowserOptions()) {
        if (name.IsEmpty()) name = "_blank";
        features.Empty();
        return true;
    }
    // With options the window needs a real name, since "_blank" would make the script and the
    // target attribute each open a window of their own.
    if (name.IsEmpty()) name = "MyWindow";
    std::vector<WyString> items;
    WyString item;
    int x = 0, y = 0;
    if (browser->GetBrowserPos(x, y)) {
        item.Format("screenX=%d,screenY=%d", x, y);
        items.push_back(item);
    }
    int width = 0, height = 0;
    bool useAsBorder = false, noResizeAfterOpen = false;
    // GetBrowserSize has to come first in the condition, as it fills useAsBorder. The size is
    // written only when that flag is set.
    if (browser->GetBrowserSize(width, height, useAsBorder, noResizeAfterOpen) && useAsBorder) {
        item.Format("width=%d,height=%d", width, height);
        items.push_back(item);
    }
    if (!browser->IsResizable()) items.emplace_back("resizable=no");
    // Written in both cases, so features is never empty on this path and ExportLinkHTML always
    // adds its onClick script for a browser with options.
    items.emplace_back(browser->HasScrollbars() ? "scrollbars=yes" : "scrollbars=no");
    bool menuBar = false, toolBar = false, addressBar = false, statusBar = false;
    if (browser->GetBars(menuBar, toolBar, addressBar, statusBar)) {
        if (menuBar) items.emplace_back("menubar=yes");
        if (toolBar) items.emplace_back("toolbar=yes");
        if (addressBar) items.emplace_back("locationbar=yes");
        if (statusBar) items.emplace_back("statusbar=yes");
    }
    if (browser->IsDependent()) items.emplace_back("dependent=yes");
    features.Empty();
    for (size_t i = 0; i < items.size(); ++i) {
        // Commas go only between items, as in "resizable=no,scrollbars=yes,menubar=yes".
        if (i > 0) features += ',';
        features += items[i];
    }
    return true;
}
