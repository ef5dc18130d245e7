// The HTML export of a formatted text: the picture's line breaks, indents,
// tab columns and manually justified words become tables, rows and cells of
// pixel widths; alignment becomes a paragraph element; character formats
// become spans naming the application's style classes, bold, italic,
// underline and link elements.  Everything is written through the list of
// open elements (FormattedTextHtmlTag.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextHtmlTag.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

// The entities of the special characters: the markup characters and the
// Latin-1 range; the broken bar, the superscripts and the multiplication
// sign are written as they are, the soft hyphen as a hyphen.
const char* const FormattedText::sm_aszHTMLSonderzeichen[256] = {
    // 0 - 31
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 32 - 63
    nullptr, nullptr, "&quot;", nullptr, nullptr, nullptr, "&amp;", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "&lt;", nullptr, "&gt;", nullptr,
    // 64 - 127
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
    // 128 - 159
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 160 - 191
    "&nbsp;", "&iexcl;", "&cent;", "&pound;", "&curren;", "&yen;", nullptr, "&sect;", "&uml;", "&copy;", "&ordf;",
    "&laquo;", "&not;", "-", "&reg;", "&macr;", "&deg;", "&plusmn;", nullptr, nullptr, "&acute;", "&micro;",
    "&para;", "&middot;", "&cedil;", nullptr, "&ordm;", "&raquo;", "&frac14;", "&frac12;", "&frac34;", "&iquest;",
    // 192 - 223
    "&Agrave;", "&Aacute;", "&Acirc;", "&Atilde;", "&Auml;", "&Aring;", "&AElig;", "&Ccedil;", "&Egrave;",
    "&Eacute;", "&Ecirc;", "&Euml;", "&Igrave;", "&Iacute;", "&Icirc;", "&Iuml;", "&ETH;", "&Ntilde;", "&Ograve;",
    "&Oacute;", "&Ocirc;", "&Otilde;", "&Ouml;", nullptr, "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;", "&Uuml;",
    "&Yacute;", "&THORN;", "&szlig;",
    // 224 - 255
    "&agrave;", "&aacute;", "&acirc;", "&atilde;", "&auml;", "&aring;", "&aelig;", "&ccedil;", "&egrave;",
    "&eacute;", "&ecirc;", "&euml;", "&igrave;", "&iacute;", "&icirc;", "&iuml;", "&eth;", "&ntilde;", "&ograve;",
    "&oacute;", "&ocirc;", "&otilde;", "&ouml;", "&divide;", "&oslash;", "&ugrave;", "&uacute;", "&ucirc;",
    "&uuml;", "&yacute;", "&thorn;", "&yuml;"};

namespace {

using Tag = FormattedText::HTMLTag;
using List = FormattedText::HTMLTagList;

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A line the browser justifies although a line break ends it: a line of a
// justified paragraph that is neither its last nor justified by cells.
bool JustifiedByBrowser(const FormattedText::HTMLLine& line) {
    return line.alignment == FormattedText::Justify && line.kind == 0;
}

CString WidthAttribute(int width) {
    CString out;
    out.Format(" width=%d", width);
    return out;
}

Tag* FindOpen(List& list, FormattedText::HTMLTagType type) {
    for (Tag& tag : list) {
        if (tag.type == type) return &tag;
    }
    return nullptr;
}

// The face name, height and colour the open spans carry, combined ones
// included.
struct OpenLook {
    bool hasFace = false, hasSize = false, hasColor = false;
    CString face;
    int size = 0;
    int color = 0;
};

OpenLook ReadOpenLook(List& list) {
    using T = FormattedText;
    OpenLook look;
    for (const Tag& tag : list) {
        switch (tag.type) {
            case T::HTMLFace:
                if (!look.hasFace) look.face = tag.attribute, look.hasFace = true;
                break;
            case T::HTMLSize:
                if (!look.hasSize) look.size = tag.value, look.hasSize = true;
                break;
            case T::HTMLColor:
                if (!look.hasColor) look.color = tag.value, look.hasColor = true;
                break;
            case T::HTMLFaceSize:
                if (!look.hasFace) look.face = tag.attribute, look.hasFace = true;
                if (!look.hasSize) look.size = tag.value, look.hasSize = true;
                break;
            case T::HTMLFaceColor:
                if (!look.hasFace) look.face = tag.attribute, look.hasFace = true;
                if (!look.hasColor) look.color = tag.value, look.hasColor = true;
                break;
            case T::HTMLSizeColor:
                if (!look.hasSize) look.size = tag.value, look.hasSize = true;
                if (!look.hasColor) look.color = tag.secondValue, look.hasColor = true;
                break;
            case T::HTMLFaceSizeColor:
                if (!look.hasFace) look.face = tag.attribute, look.hasFace = true;
                if (!look.hasSize) look.size = tag.value, look.hasSize = true;
                if (!look.hasColor) look.color = tag.secondValue, look.hasColor = true;
                break;
            default:
                break;
        }
    }
    return look;
}

}  // namespace

WyString FormattedText::ExtractHTMLText(FormattedTextPicture* picture, int width, WyLink* defaultLink,
                                        bool* hasOwnLinks, bool wordBreak, int maximumLines) {
    return ExtractHTMLText(m_markers[0], picture, width, defaultLink, hasOwnLinks, wordBreak, maximumLines);
}

WyString FormattedText::ExtractHTMLText(Marker m, FormattedTextPicture* picture, int width, WyLink* defaultLink,
                                        bool* hasOwnLinks, bool wordBreak, int maximumLines) {
    std::unique_ptr<FormattedTextApplication> temporaryApplication;
    FormattedTextApplication* application = m_pApplication;
    if (!application) {
        temporaryApplication = std::make_unique<FormattedTextApplication>();
        application = temporaryApplication.get();
    }
    std::unique_ptr<FormattedTextPicture> temporaryPicture;
    if (picture) {
        width = picture->GetOrigXSize();
    } else {
        temporaryPicture = std::make_unique<FormattedTextPicture>(this, width, 1000, FormattedTextPicture::AlignTop,
                                                                  wordBreak, maximumLines);
        picture = temporaryPicture.get();
    }

    const int justifyMode = m_pApplication ? static_cast<int>(application->GetManualJustifyMode()) : 0;
    const int extraWidth = application->GetAdditionalTDWidthForClearpixel();
    const CString defaultLinkHtml(static_cast<const char*>(application->ExportLinkHTML(defaultLink)));

    List tags;
    tags.emplace_back(HTMLText, CString());

    // The open cell, where it starts, and its widening before it closes.
    int cellStart = 0;
    auto widenCell = [&] {
        Tag* cell = FindOpen(tags, HTMLCell);
        if (!cell) return;
        const char* text = cell->attribute;
        if (std::strncmp(text, " width=", 7) != 0) return;
        cell->attribute = WidthAttribute(std::atoi(text + 7) + extraWidth);
    };
    auto openCell = [&](int cellWidth, int value, int start) {
        tags.emplace_back(HTMLCell, WidthAttribute(cellWidth), value);
        cellStart = start;
    };
    auto append = [&](const char* text) { tags.back().content += text; };
    auto clearPixel = [&](int value) {
        return application->GetClearpixelTag(value, HTMLIsTagOpen(tags, HTMLLink));
    };

    bool havePrevious = false;
    HTMLLine previous;
    bool previousVisible = false;
    // The previous character's link (by its font entry) and its HTML.
    const WyLink* previousLink = nullptr;
    bool havePreviousLink = false;
    CString linkHtml;

    int firstPar = std::max(m.begin.par, 0);
    int lastPar = std::min(m.end.par, GetNumOfPars() - 1);
    if (lastPar == GetNumOfPars() - 1) --lastPar;

    for (int par = firstPar; par <= lastPar; ++par) {
        Absatz* paragraph = GetPar(par);
        const FormattedTextPicture::Absatz* layout = picture->GetParagraphLayout(par);
        if (!paragraph || !layout) break;
        const int count = paragraph->GetNumOfChars();
        const auto code = [&](int i) { return static_cast<unsigned char>(paragraph->GetChars()[i].code); };
        const Alignment alignment = paragraph->GetAlignment();
        const int numLines = static_cast<int>(layout->lines.size());

        // The geometry of every line of the paragraph.
        std::vector<HTMLLine> lines(numLines);
        for (int n = 0; n < numLines; ++n) {
            const FormattedTextPicture::LineFull& line = layout->lines[n];
            HTMLLine& h = lines[n];
            h.alignment = alignment;
            h.left = paragraph->GetLeftIndent() + (n == 0 ? paragraph->GetFirstIndent() : 0);
            h.width = width - paragraph->GetRightIndent();
            for (int i = line.first; i < line.last && i + 1 < count; ++i) {
                if (code(i) == '\t' && code(i + 1) != '\t') {
                    h.tabs.push_back(std::min(line.positions[i + 1 - line.first] / 4, h.width));
                }
            }
            if (n == numLines - 1) {
                h.kind = 2;
            } else if (alignment == Justify) {
                h.kind = justifyMode == 0 ? 1 : 0;
            }
        }
        if (alignment == Justify) {
            for (int n = 0; n < numLines; ++n) {
                const FormattedTextPicture::LineFull& line = layout->lines[n];
                bool mark = !lines[n].tabs.empty();
                if (!mark && lines[n].kind == 0 && justifyMode == 1 && line.first <= line.last) {
                    const short font = paragraph->GetChars()[line.first].fontIdx;
                    for (int i = line.first + 1; i <= line.last && i < count; ++i) {
                        if (paragraph->GetChars()[i].fontIdx != font) {
                            mark = true;
                            break;
                        }
                    }
                }
                if (mark) {
                    for (int k = 0; k <= n; ++k) lines[k].kind = 1;
                }
            }
            if (paragraph->GetFirstIndent() != 0 && numLines > 1) lines[0].kind = 1;
        }

        for (int n = 0; n < numLines; ++n) {
            const FormattedTextPicture::LineFull& line = layout->lines[n];
            const HTMLLine& h = lines[n];

            // 1. Table and row.  A line the browser justifies shares its
            // paragraph element only with lines it justifies too, so that
            // the last line of a justified paragraph keeps its own.
            if (havePrevious && h == previous && h.kind != 1) {
                if (h.alignment == previous.alignment && JustifiedByBrowser(h) == JustifiedByBrowser(previous) &&
                    (HTMLIsTagOpen(tags, HTMLParagraph) || h.alignment == Left)) {
                    Tag* cell = FindOpen(tags, HTMLCell);
                    append(clearPixel(cell ? cell->value : 0));
                    append(previousVisible ? "\r\n" : "<br>\r\n");
                } else {
                    widenCell();
                    HTMLCloseUntilTagClosed(tags, HTMLRow);
                }
            } else {
                widenCell();
                HTMLCloseUntilTagClosed(tags, HTMLTable);
                // The lines break at the <br> written at each line end only
                // (no-wrap), and the browser places letters by their advances
                // alone as the layout does (no kerning).
                CString attribute;
                attribute.Format(
                    " border=0 cellpadding=0 cellspacing=0 width=%d style=\"white-space:nowrap;font-kerning:none\"",
                    h.width + extraWidth);
                tags.emplace_back(HTMLTable, attribute);
            }
            // 2. Row.
            if (!h.tabs.empty() || h.kind == 1) {
                widenCell();
                HTMLCloseUntilTagClosed(tags, HTMLRow);
                tags.emplace_back(HTMLRow, CString(" valign=baseline"));
            } else if (!HTMLIsTagOpen(tags, HTMLRow)) {
                tags.emplace_back(HTMLRow, CString());
            }
            // 3. Cell, after an indent cell.
            if (!HTMLIsTagOpen(tags, HTMLCell)) {
                if (h.left > 0) {
                    tags.emplace_back(HTMLCell, WidthAttribute(h.left));
                    HTMLCloseUntilTagClosed(tags, HTMLCell);
                }
                openCell(h.width - h.left, line.lineAscent, h.left);
            }
            // 4. Paragraph element.
            if (!HTMLIsTagOpen(tags, HTMLParagraph)) {
                if (alignment == Center) {
                    tags.emplace_back(HTMLParagraph, CString(" align=center"));
                } else if (alignment == Right) {
                    tags.emplace_back(HTMLParagraph, CString(" align=right"));
                } else if (JustifiedByBrowser(h)) {
                    // Its line break would end the justification otherwise.
                    tags.emplace_back(HTMLParagraph, CString(" align=justify style=\"text-align-last:justify\""));
                } else if (alignment == Justify && h.kind != 1) {
                    tags.emplace_back(HTMLParagraph, CString(" align=justify"));
                }
            }

            // 5. The characters.
            bool visible = false;
            const int last = std::min(line.last, count - 1);
            for (int i = line.first; i <= last; ++i) {
                const Zeichen& z = paragraph->GetChars()[i];
                const unsigned char c = static_cast<unsigned char>(z.code);
                if (c == '\t' && i == last) break;  // a line end

                // The character's font, inheritance resolved.
                std::optional<Font> resolved;
                const Font* font = GetFont(z.fontIdx);
                if (!font || z.HasInheritedAttributes()) {
                    if (!font) continue;
                    resolved.emplace(GetFont(Position(par, i)));
                    font = &*resolved;
                }

                // Link.
                const WyLink* link = font->link.get();
                if (!havePreviousLink || link != previousLink) {
                    linkHtml = CString(static_cast<const char*>(application->ExportLinkHTML(link)));
                    previousLink = link;
                    havePreviousLink = true;
                }
                CString charLink;
                if (linkHtml.GetLength() == 0) {
                    charLink = defaultLinkHtml;
                } else {
                    charLink = linkHtml;
                    if (hasOwnLinks) *hasOwnLinks = true;
                }

                // Closing what no longer applies.
                if (font->lfWeight <= 400) HTMLCloseUntilTagClosed(tags, HTMLBold);
                if (!font->lfItalic) HTMLCloseUntilTagClosed(tags, HTMLItalic);
                if (!font->lfUnderline) HTMLCloseUntilTagClosed(tags, HTMLUnderline);
                if (Tag* a = FindOpen(tags, HTMLLink); a && a->attribute != charLink) {
                    HTMLCloseUntilTagClosed(tags, HTMLLink);
                }
                const int color = static_cast<int>(font->color);
                struct Check {
                    bool face, size, color;
                    HTMLTagType type;
                };
                static constexpr Check checks[] = {
                    {true, true, true, HTMLFaceSizeColor}, {true, true, false, HTMLFaceSize},
                    {true, false, true, HTMLFaceColor},    {false, true, true, HTMLSizeColor},
                    {false, false, true, HTMLColor},       {false, true, false, HTMLSize},
                    {true, false, false, HTMLFace},
                };
                for (const Check& check : checks) {
                    const OpenLook look = ReadOpenLook(tags);
                    const bool faceDiffers = look.hasFace && look.face != font->lfFaceName;
                    const bool sizeDiffers = look.hasSize && look.size != font->lfHeight;
                    const bool colorDiffers = look.hasColor && look.color != color;
                    if ((!check.face || faceDiffers) && (!check.size || sizeDiffers) &&
                        (!check.color || colorDiffers)) {
                        HTMLCloseUntilTagClosed(tags, check.type);
                    }
                }

                // Opening what is missing.
                {
                    const OpenLook look = ReadOpenLook(tags);
                    if (!(look.hasFace && look.face == font->lfFaceName)) {
                        tags.emplace_back(HTMLFace, CString(font->lfFaceName));
                    }
                    if (!(look.hasSize && look.size == font->lfHeight)) tags.emplace_back(HTMLSize, font->lfHeight);
                    if (!(look.hasColor && look.color == color)) tags.emplace_back(HTMLColor, color);
                }
                if (font->lfWeight > 400 && !HTMLIsTagOpen(tags, HTMLBold)) tags.emplace_back(HTMLBold, CString());
                if (font->lfItalic && !HTMLIsTagOpen(tags, HTMLItalic)) tags.emplace_back(HTMLItalic, CString());
                if (font->lfUnderline && !HTMLIsTagOpen(tags, HTMLUnderline)) {
                    tags.emplace_back(HTMLUnderline, CString());
                }
                if (charLink.GetLength() != 0 && !HTMLIsTagOpen(tags, HTMLLink)) {
                    tags.emplace_back(HTMLLink, charLink);
                }

                // The character.
                const int pos = line.positions[i - line.first];
                if (c == '\t') {
                    if (i + 1 < count && code(i + 1) != '\t') {
                        const int tab = std::min(line.positions[i + 1 - line.first] / 4, h.width);
                        if (Tag* cell = FindOpen(tags, HTMLCell)) cell->attribute = WidthAttribute(tab - cellStart);
                        HTMLCloseUntilTagClosed(tags, HTMLCell);
                        openCell(h.width - tab, line.lineAscent, tab);
                    }
                } else if (c == '\n') {
                    // the paragraph mark writes nothing
                } else if (c == ' ') {
                    const bool special = i == 0 || (i + 1 <= last && code(i + 1) == ' ') ||
                                         (i > line.first && code(i - 1) == '\t');
                    if (special) {
                        bool further = false;
                        for (int k = i + 2; k <= last; ++k) {
                            if (!IsWhite(code(k))) {
                                further = true;
                                break;
                            }
                        }
                        if (further) append("&nbsp;");
                    } else {
                        if (i != last && code(i + 1) != '\n') append(" ");
                        if (h.kind == 1 && i != last) {
                            // Stretched: the next character does not start the
                            // space's own advance (in quarter pixels) after it.
                            // The rounding of the positions may raise a false
                            // alarm, which costs one more cell, never a word
                            // out of place.
                            const int nextQuarter = line.positions[i + 1 - line.first];
                            const int next = nextQuarter / 4;
                            const std::shared_ptr<LiveFont> live = LiveFont::GetLiveFont(*font);
                            const int advance = live ? (live->GetGlyph(' ')->GetFractionalAdvance() + 8192) >> 14 : 0;
                            if (nextQuarter - pos != advance) {
                                if (Tag* cell = FindOpen(tags, HTMLCell)) {
                                    cell->attribute = WidthAttribute(next - cellStart);
                                }
                                HTMLCloseUntilTagClosed(tags, HTMLCell);
                                openCell(h.width - next, line.lineAscent, next);
                            }
                        }
                    }
                } else {
                    visible = true;
                    const char* entity = HTMLSpecialChar(static_cast<char>(c));
                    if (entity && *entity) {
                        append(entity);
                    } else {
                        tags.back().content += static_cast<char>(c);
                    }
                }
            }

            // 6. Line end.
            CString end = clearPixel(visible ? line.lineAscent : line.lineAscent + line.lineDescent);
            end += "<br>";
            append(end);
            if (Tag* cell = FindOpen(tags, HTMLCell)) cell->value = 0;
            previous = h;
            havePrevious = true;
            previousVisible = visible;
        }
    }

    widenCell();
    HTMLCloseUntilTagClosed(tags, HTMLTable);
    return WyString(tags.front().GetString(application));
}
