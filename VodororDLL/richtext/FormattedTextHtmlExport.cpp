// The HTML export of a formatted text: the picture's line breaks, indents,
// tab columns and manually justified words become tables, rows and cells of
// pixel widths; alignment becomes a paragraph element; character formats
// become spans naming the application's style classes, bold, italic,
// underline and link elements.  Everything is written through the list of
// open elements (FormattedTextHtmlTag.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// The white space a browser folds: blank, tab, line feed, carriage return.
bool IsBrowserWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

// The geometry of every line of a paragraph: indents, width, tab columns
// and kind.  In a justified paragraph, the lines up to one with tabs (or,
// in manual mode 1, with more than one font) are justified by cells, and so
// is the first line of an indented one.
std::vector<FormattedText::HTMLLine> LineGeometry(FormattedText::Absatz& paragraph,
                                                  const FormattedTextPicture::Absatz& layout, int width,
                                                  int justifyMode) {
    using T = FormattedText;
    const int count = paragraph.GetNumOfChars();
    const auto code = [&](int i) { return static_cast<unsigned char>(paragraph.GetChars()[i].code); };
    const T::Alignment alignment = paragraph.GetAlignment();
    const int numLines = static_cast<int>(layout.lines.size());
    std::vector<T::HTMLLine> lines(numLines);
    for (int n = 0; n < numLines; ++n) {
        const FormattedTextPicture::LineFull& line = layout.lines[n];
        T::HTMLLine& h = lines[n];
        h.alignment = alignment;
        h.left = paragraph.GetLeftIndent() + (n == 0 ? paragraph.GetFirstIndent() : 0);
        h.width = width - paragraph.GetRightIndent();
        for (int i = line.first; i < line.last && i + 1 < count; ++i) {
            if (code(i) == '\t' && code(i + 1) != '\t') {
                h.tabs.push_back(std::min(line.positions[i + 1 - line.first] / 4, h.width));
            }
        }
        if (n == numLines - 1) {
            h.kind = 2;
        } else if (alignment == T::Justify) {
            h.kind = justifyMode == 0 ? 1 : 0;
        }
    }
    if (alignment == T::Justify) {
        for (int n = 0; n < numLines; ++n) {
            const FormattedTextPicture::LineFull& line = layout.lines[n];
            bool mark = !lines[n].tabs.empty();
            if (!mark && lines[n].kind == 0 && justifyMode == 1 && line.first <= line.last) {
                const short font = paragraph.GetChars()[line.first].fontIdx;
                for (int i = line.first + 1; i <= line.last && i < count; ++i) {
                    if (paragraph.GetChars()[i].fontIdx != font) {
                        mark = true;
                        break;
                    }
                }
            }
            if (mark) {
                for (int k = 0; k <= n; ++k) lines[k].kind = 1;
            }
        }
        if (paragraph.GetFirstIndent() != 0 && numLines > 1) lines[0].kind = 1;
    }
    return lines;
}

// Writes the lines of a text through the list of open elements: each line
// opens (or continues) its table, row, cells and paragraph element, then
// its characters with their spans and links, then its line end.
class HtmlLineWriter {
public:
    using enum FormattedText::HTMLTagType;
    using enum FormattedText::Alignment;

    HtmlLineWriter(FormattedText& text, FormattedTextApplication& application, int extraWidth,
                   const CString& defaultLinkHtml, bool* hasOwnLinks)
        : text_(text),
          application_(application),
          extraWidth_(extraWidth),
          defaultLinkHtml_(defaultLinkHtml),
          hasOwnLinks_(hasOwnLinks) {
        tags_.emplace_back(HTMLText, CString());
    }

    void WriteLine(int par, FormattedText::Absatz& paragraph, const FormattedTextPicture::LineFull& line,
                   const FormattedText::HTMLLine& h) {
        OpenTable(h);
        OpenRow(h);
        OpenCells(h, line);
        OpenParagraphElement(h);
        const bool visible = WriteCharacters(par, paragraph, line, h);
        EndLine(line, visible);
        previous_ = h;
        havePrevious_ = true;
        previousVisible_ = visible;
    }

    WyString Finish() {
        WidenCell();
        text_.HTMLCloseUntilTagClosed(tags_, HTMLTable);
        return WyString(tags_.front().GetString(&application_));
    }

private:
    using Font = FormattedText::Font;

    // The open cell, before it closes, widened by the clear pixel's extra.
    void WidenCell() {
        Tag* cell = FindOpen(tags_, HTMLCell);
        if (!cell) return;
        const char* attribute = cell->attribute;
        if (std::strncmp(attribute, " width=", 7) != 0) return;
        cell->attribute = WidthAttribute(std::atoi(attribute + 7) + extraWidth_);
    }
    void OpenCell(int cellWidth, int value, int start) {
        tags_.emplace_back(HTMLCell, WidthAttribute(cellWidth), value);
        cellStart_ = start;
    }
    // Closes the open cell at column `at` and opens the next one there.
    void SplitCell(int at, const FormattedTextPicture::LineFull& line, const FormattedText::HTMLLine& h) {
        if (Tag* cell = FindOpen(tags_, HTMLCell)) cell->attribute = WidthAttribute(at - cellStart_);
        text_.HTMLCloseUntilTagClosed(tags_, HTMLCell);
        OpenCell(h.width - at, line.lineAscent, at);
    }
    void Append(const char* text) { tags_.back().content += text; }
    CString ClearPixel(int value) {
        return application_.GetClearpixelTag(value, FormattedText::HTMLIsTagOpen(tags_, HTMLLink));
    }

    // Table and row.  A line the browser justifies shares its paragraph
    // element only with lines it justifies too, so that the last line of a
    // justified paragraph keeps its own.
    void OpenTable(const FormattedText::HTMLLine& h) {
        if (havePrevious_ && h == previous_ && h.kind != 1) {
            if (h.alignment == previous_.alignment && JustifiedByBrowser(h) == JustifiedByBrowser(previous_) &&
                (FormattedText::HTMLIsTagOpen(tags_, HTMLParagraph) || h.alignment == Left)) {
                Tag* cell = FindOpen(tags_, HTMLCell);
                Append(ClearPixel(cell ? cell->value : 0));
                Append(previousVisible_ ? "\r\n" : "<br>\r\n");
            } else {
                WidenCell();
                text_.HTMLCloseUntilTagClosed(tags_, HTMLRow);
            }
            return;
        }
        WidenCell();
        text_.HTMLCloseUntilTagClosed(tags_, HTMLTable);
        // The lines break at the <br> written at each line end only
        // (no-wrap), and the browser places letters by their advances alone
        // as the layout does (no kerning).
        CString attribute;
        attribute.Format(" border=0 cellpadding=0 cellspacing=0 width=%d style=\"white-space:nowrap;font-kerning:none\"",
                         h.width + extraWidth_);
        tags_.emplace_back(HTMLTable, attribute);
    }

    // A row of its own for lines with tab columns or justified by cells.
    void OpenRow(const FormattedText::HTMLLine& h) {
        if (!h.tabs.empty() || h.kind == 1) {
            WidenCell();
            text_.HTMLCloseUntilTagClosed(tags_, HTMLRow);
            tags_.emplace_back(HTMLRow, CString(" valign=baseline"));
        } else if (!FormattedText::HTMLIsTagOpen(tags_, HTMLRow)) {
            tags_.emplace_back(HTMLRow, CString());
        }
    }

    // The cell, after an indent cell.
    void OpenCells(const FormattedText::HTMLLine& h, const FormattedTextPicture::LineFull& line) {
        if (FormattedText::HTMLIsTagOpen(tags_, HTMLCell)) return;
        if (h.left > 0) {
            tags_.emplace_back(HTMLCell, WidthAttribute(h.left));
            text_.HTMLCloseUntilTagClosed(tags_, HTMLCell);
        }
        OpenCell(h.width - h.left, line.lineAscent, h.left);
    }

    // The paragraph element carries the alignment.
    void OpenParagraphElement(const FormattedText::HTMLLine& h) {
        if (FormattedText::HTMLIsTagOpen(tags_, HTMLParagraph)) return;
        if (h.alignment == Center) {
            tags_.emplace_back(HTMLParagraph, CString(" align=center"));
        } else if (h.alignment == Right) {
            tags_.emplace_back(HTMLParagraph, CString(" align=right"));
        } else if (JustifiedByBrowser(h)) {
            // Its line break would end the justification otherwise.
            tags_.emplace_back(HTMLParagraph, CString(" align=justify style=\"text-align-last:justify\""));
        } else if (h.alignment == Justify && h.kind != 1) {
            tags_.emplace_back(HTMLParagraph, CString(" align=justify"));
        }
    }

    // The link element a character's font asks for (the default link when
    // it has none); the HTML of the previous font's link is kept.
    CString LinkOf(const Font& font) {
        const WyLink* link = font.link.get();
        if (!havePreviousLink_ || link != previousLink_) {
            linkHtml_ = CString(static_cast<const char*>(application_.ExportLinkHTML(link)));
            previousLink_ = link;
            havePreviousLink_ = true;
        }
        if (linkHtml_.GetLength() == 0) return defaultLinkHtml_;
        if (hasOwnLinks_) *hasOwnLinks_ = true;
        return linkHtml_;
    }

    // Closes the elements whose format the font no longer has.
    void CloseChangedSpans(const Font& font, const CString& link) {
        if (font.lfWeight <= 400) text_.HTMLCloseUntilTagClosed(tags_, HTMLBold);
        if (!font.lfItalic) text_.HTMLCloseUntilTagClosed(tags_, HTMLItalic);
        if (!font.lfUnderline) text_.HTMLCloseUntilTagClosed(tags_, HTMLUnderline);
        if (Tag* a = FindOpen(tags_, HTMLLink); a && a->attribute != link) {
            text_.HTMLCloseUntilTagClosed(tags_, HTMLLink);
        }
        const int color = static_cast<int>(font.color);
        struct Check {
            bool face, size, color;
            FormattedText::HTMLTagType type;
        };
        static constexpr Check checks[] = {
            {true, true, true, HTMLFaceSizeColor}, {true, true, false, HTMLFaceSize},
            {true, false, true, HTMLFaceColor},    {false, true, true, HTMLSizeColor},
            {false, false, true, HTMLColor},       {false, true, false, HTMLSize},
            {true, false, false, HTMLFace},
        };
        for (const Check& check : checks) {
            const OpenLook look = ReadOpenLook(tags_);
            const bool faceDiffers = look.hasFace && look.face != font.lfFaceName;
            const bool sizeDiffers = look.hasSize && look.size != font.lfHeight;
            const bool colorDiffers = look.hasColor && look.color != color;
            if ((!check.face || faceDiffers) && (!check.size || sizeDiffers) && (!check.color || colorDiffers)) {
                text_.HTMLCloseUntilTagClosed(tags_, check.type);
            }
        }
    }

    // Opens the elements of the font's format that are missing.
    void OpenMissingSpans(const Font& font, const CString& link) {
        const int color = static_cast<int>(font.color);
        {
            const OpenLook look = ReadOpenLook(tags_);
            if (!(look.hasFace && look.face == font.lfFaceName)) tags_.emplace_back(HTMLFace, CString(font.lfFaceName));
            if (!(look.hasSize && look.size == font.lfHeight)) tags_.emplace_back(HTMLSize, font.lfHeight);
            if (!(look.hasColor && look.color == color)) tags_.emplace_back(HTMLColor, color);
        }
        if (font.lfWeight > 400 && !FormattedText::HTMLIsTagOpen(tags_, HTMLBold)) tags_.emplace_back(HTMLBold, CString());
        if (font.lfItalic && !FormattedText::HTMLIsTagOpen(tags_, HTMLItalic)) tags_.emplace_back(HTMLItalic, CString());
        if (font.lfUnderline && !FormattedText::HTMLIsTagOpen(tags_, HTMLUnderline)) {
            tags_.emplace_back(HTMLUnderline, CString());
        }
        if (link.GetLength() != 0 && !FormattedText::HTMLIsTagOpen(tags_, HTMLLink)) tags_.emplace_back(HTMLLink, link);
    }

    // A space: &nbsp; where the browser would drop it (at a paragraph's
    // start, doubled, after a tab) and text follows; else a space, and in a
    // line justified by cells a new cell where the next word was moved.
    void WriteSpace(int i, int last, const std::function<unsigned char(int)>& code, const Font& font,
                    const FormattedTextPicture::LineFull& line, const FormattedText::HTMLLine& h) {
        const bool special =
            i == 0 || (i + 1 <= last && code(i + 1) == ' ') || (i > line.first && code(i - 1) == '\t');
        if (special) {
            for (int k = i + 2; k <= last; ++k) {
                if (!IsBrowserWhite(code(k))) {
                    Append("&nbsp;");
                    break;
                }
            }
            return;
        }
        if (i != last && code(i + 1) != '\n') Append(" ");
        if (h.kind == 1 && i != last) {
            // Stretched: the next character does not start the space's own
            // advance (in quarter pixels) after it.  The rounding of the
            // positions may raise a false alarm, which costs one more cell,
            // never a word out of place.
            const int pos = line.positions[i - line.first];
            const int nextQuarter = line.positions[i + 1 - line.first];
            const std::shared_ptr<LiveFont> live = LiveFont::GetLiveFont(font);
            const int advance = live ? (live->GetGlyph(' ')->GetFractionalAdvance() + 8192) >> 14 : 0;
            if (nextQuarter - pos != advance) SplitCell(nextQuarter / 4, line, h);
        }
    }

    // The characters of a line; true when one of them shows.
    bool WriteCharacters(int par, FormattedText::Absatz& paragraph, const FormattedTextPicture::LineFull& line,
                         const FormattedText::HTMLLine& h) {
        const int count = paragraph.GetNumOfChars();
        const std::function<unsigned char(int)> code = [&](int i) {
            return static_cast<unsigned char>(paragraph.GetChars()[i].code);
        };
        bool visible = false;
        const int last = std::min(line.last, count - 1);
        for (int i = line.first; i <= last; ++i) {
            const FormattedText::Zeichen& z = paragraph.GetChars()[i];
            const unsigned char c = static_cast<unsigned char>(z.code);
            if (c == '\t' && i == last) break;  // a line end

            // The character's font, inheritance resolved.
            std::optional<Font> resolved;
            const Font* font = text_.GetFont(z.fontIdx);
            if (!font || z.HasInheritedAttributes()) {
                if (!font) continue;
                resolved.emplace(text_.GetFont(FormattedText::Position(par, i)));
                font = &*resolved;
            }
            const CString link = LinkOf(*font);
            CloseChangedSpans(*font, link);
            OpenMissingSpans(*font, link);

            if (c == '\t') {
                if (i + 1 < count && code(i + 1) != '\t') {
                    SplitCell(std::min(line.positions[i + 1 - line.first] / 4, h.width), line, h);
                }
            } else if (c == '\n') {
                // the paragraph mark writes nothing
            } else if (c == ' ') {
                WriteSpace(i, last, code, *font, line, h);
            } else {
                visible = true;
                const char* entity = FormattedText::HTMLSpecialChar(static_cast<char>(c));
                if (entity && *entity) {
                    Append(entity);
                } else {
                    tags_.back().content += static_cast<char>(c);
                }
            }
        }
        return visible;
    }

    // The line end: a clear pixel holding the line's height, then <br>.
    void EndLine(const FormattedTextPicture::LineFull& line, bool visible) {
        CString end = ClearPixel(visible ? line.lineAscent : line.lineAscent + line.lineDescent);
        end += "<br>";
        Append(end);
        if (Tag* cell = FindOpen(tags_, HTMLCell)) cell->value = 0;
    }

    FormattedText& text_;
    FormattedTextApplication& application_;
    const int extraWidth_;
    const CString defaultLinkHtml_;
    bool* const hasOwnLinks_;
    List tags_;
    int cellStart_ = 0;  // where the open cell starts
    bool havePrevious_ = false;
    FormattedText::HTMLLine previous_;
    bool previousVisible_ = false;
    // The previous character's link (by its font entry) and its HTML.
    const WyLink* previousLink_ = nullptr;
    bool havePreviousLink_ = false;
    CString linkHtml_;
};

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
    HtmlLineWriter writer(*this, *application, extraWidth, defaultLinkHtml, hasOwnLinks);

    int firstPar = std::max(m.begin.par, 0);
    int lastPar = std::min(m.end.par, GetNumOfPars() - 1);
    if (lastPar == GetNumOfPars() - 1) --lastPar;
    for (int par = firstPar; par <= lastPar; ++par) {
        Absatz* paragraph = GetPar(par);
        const FormattedTextPicture::Absatz* layout = picture->GetParagraphLayout(par);
        if (!paragraph || !layout) break;
        const std::vector<HTMLLine> lines = LineGeometry(*paragraph, *layout, width, justifyMode);
        for (size_t n = 0; n < lines.size(); ++n) writer.WriteLine(par, *paragraph, layout->lines[n], lines[n]);
    }
    return writer.Finish();
}
