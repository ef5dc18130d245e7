// RTF between the formatted texts and LibreOffice: our RTF, converted by
// LibreOffice to flat ODT, shows the same paragraphs, texts, styles, faces,
// sizes, colours, alignments and link targets; LibreOffice's RTF of a flat
// ODT fixture reads into the same texts and formats.  Needs soffice on the
// path; without it the program reports the tests as skipped.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "tests/interop/InteropSupport.h"

// Checks RTF in both directions by bringing two sources to one form, a list of Paragraph with Run
// entries. FromDocument builds it from the text model and FlatOdt from the XML of a flat ODT file;
// Normalized then evens out the look of links. One test writes our RTF, has soffice convert it and
// compares the outcome with the model. The other has soffice turn a fixture into RTF, reads that
// into a model and compares it with the fixture. Convert needs g_soffice, which main sets before
// the tests run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using interop_support::kSkipped;

// Full path of soffice, set once by main and read by Convert.
std::string g_soffice;

// Converts the files to the format into out with a private profile;
// true when soffice ended normally.
bool Convert(const fs::path& root, const char* format, const std::vector<fs::path>& files, const fs::path& out) {
    // The profile of its own matters: an soffice started on a profile already in use passes its
    // work to the running instance instead of doing it. The results get the source's base name
    // with the new extension, which is how the tests find them.
    std::vector<std::string> args = {g_soffice,
                                     "--headless",
                                     "--norestore",
                                     "-env:UserInstallation=file://" + (root / "profile").string(),
                                     "--convert-to",
                                     format,
                                     "--outdir",
                                     out.string()};
    // The files all go into one command, so a single start of soffice serves several documents.
    for (const fs::path& f : files) args.push_back(f.string());
    std::vector<char*> argv;
    // args must not grow after this loop, since argv holds pointers into its strings.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The program is taken as a path and not searched for. The result is an error number, 0 when
    // the process was started.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // This reports how the process ended, not whether a result was written, so the tests also
    // check the output files.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Windows-1252 to UTF-8.
std::string Utf8(const std::string& cp1252) {
    // Code points for the bytes 0x80 to 0x9F, the range where Windows-1252 departs from Latin-1. A
    // byte without a character there stands for itself, as 0x81 does.
    static const unsigned short high[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                            0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::string out;
    for (unsigned char c : cp1252) {
        // From 0xA0 on, byte and code point are equal. 0xE4 becomes C3 A4, and 0x80 becomes 0x20AC
        // and then E2 82 AC. The largest value in the table is 0x2122, so three bytes are enough.
        unsigned cp = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// What the comparison looks at of one run of characters.
struct Run {
    std::string text;  // UTF-8
    std::string face;
    int size = 0;  // points
    unsigned long color = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    std::string link;
    // Takes in every field, the text too, so Add has to blank the text before it asks whether two
    // runs look alike. A field added to Run would take part in joining and comparing without
    // further code.
    bool operator==(const Run&) const = default;
};

// Lets GoogleTest print runs readably in a failure. The switch back to std::dec is needed because
// std::hex stays on the stream and would change the size of the next run.
std::ostream& operator<<(std::ostream& out, const Run& r) {
    return out << "[" << r.text << "|" << r.face << " " << r.size << " #" << std::hex << r.color << std::dec
               << (r.bold ? " b" : "") << (r.italic ? " i" : "") << (r.underline ? " u" : "")
               << (r.strike ? " s" : "") << (r.link.empty() ? "" : " -> " + r.link) << "]";
}

struct Paragraph {
    std::string align;  // left, center, right, justify
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Paragraph& p) {
    out << p.align << ":";
    for (const Run& r : p.runs) out << r;
    return out;
}

// Appends a character with its attributes, joining equal neighbours.
void Add(std::vector<Run>& runs, const std::string& text, Run attributes) {
    // The text inside attributes is ignored; the new characters come from the text parameter. "a"
    // and "b" in one look followed by a bold "c" give the runs "ab" and "c". This makes the
    // comparison independent of how either program splits equal text.
    attributes.text.clear();
    if (!runs.empty()) {
        Run last = runs.back();
        last.text.clear();
        if (last == attributes) {
            runs.back().text += text;
            return;
        }
    }
    attributes.text = text;
    runs.push_back(attributes);
}

// Used for both sources, since one may end with an empty paragraph that the other lacks. Empty
// paragraphs between others stay and must match.
void DropTrailingEmpty(std::vector<Paragraph>& paragraphs) {
    while (!paragraphs.empty() && paragraphs.back().runs.empty()) paragraphs.pop_back();
}

// The model's side; link targets as the application gives them.
std::vector<Paragraph> FromDocument(FormattedText& text) {
    // Indexed with the value of GetAlignment, so the order must follow that enumeration.
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    std::vector<Paragraph> out;
    for (int par = 0; par < text.GetNumOfPars(); ++par) {
        FormattedText::Absatz* p = text.GetPar(par);
        Paragraph paragraph;
        paragraph.align = aligns[p->GetAlignment()];
        for (int i = 0; i < p->GetNumOfChars(); ++i) {
            const FormattedText::Zeichen* z = p->GetChar(i);
            // The line break that ends a paragraph is no text in the ODT, and characters without a
            // visible selection do not show, so neither may enter a run.
            if (z->GetZeichen() == '\n' || z->HasNoVisibleSelection()) continue;
            const FormattedText::Font f = text.GetFont(FormattedText::Position(par, i));
            Run r;
            r.face = f.lfFaceName;
            r.size = FormattedText::Font::PointsFromHeight(f.lfHeight);
            r.color = f.color;
            // Any weight above normal counts as bold here, while the ODT side draws the line at
            // 600. The two agree for the usual 400 and 700.
            r.bold = f.lfWeight > FW_NORMAL;
            r.italic = f.lfItalic != 0;
            r.underline = f.lfUnderline != 0;
            r.strike = f.lfStrikeOut != 0;
            r.link = f.link && !f.link->HasNoLink() ? std::string(f.link->GetLink()) : "";
            // Passes one character at a time and leaves the joining to Add, as Walk does for the
            // ODT, so both sides form runs by the same rule.
            Add(paragraph.runs, Utf8(std::string(1, z->GetZeichen())), r);
        }
        out.push_back(paragraph);
    }
    DropTrailingEmpty(out);
    return out;
}

// Links take whatever look a program gives them (LibreOffice has a
// character style for them): their colour and underline are not compared.
std::vector<Paragraph> Normalized(std::vector<Paragraph> paragraphs) {
    // Works on its own copy of the list. The runs are built anew through Add because link runs
    // that differed in colour or underline alone become equal here and must then be joined.
    for (Paragraph& p : paragraphs) {
        std::vector<Run> runs;
        for (Run r : p.runs) {
            if (!r.link.empty()) {
                r.color = 0;
                r.underline = false;
            }
            const std::string text = r.text;
            Add(runs, text, r);
        }
        p.runs = runs;
    }
    return paragraphs;
}

// ---- Flat ODT --------------------------------------------------------------------------

std::string Attr(xmlNode* node, const char* name) {
    // Compares the local name, which libxml2 keeps apart from the prefix, so "style-name" finds
    // text:style-name. A missing and an empty attribute both give an empty string.
    for (xmlAttr* a = node->properties; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0 && a->children) {
            return reinterpret_cast<const char*>(a->children->content);
        }
    }
    return {};
}

// Also goes by the local name, whatever the namespace; text and comment nodes never match.
bool Is(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// One style as the file states it, without what it inherits. The maps go from a property's local
// name to its value, and Lookup follows parent for what is absent.
struct Style {
    std::string parent;
    std::map<std::string, std::string> text;       // text properties
    std::map<std::string, std::string> paragraph;  // paragraph properties
};

// Reads a flat ODT file into the form that FromDocument gives. It owns the parsed document. Ok
// must be true before Paragraphs is called, because the walk starts at the document's root.
class FlatOdt {
public:
    explicit FlatOdt(const fs::path& file) : doc_(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET)) {}
    ~FlatOdt() {
        if (doc_) xmlFreeDoc(doc_);
    }
    bool Ok() const { return doc_ != nullptr; }

    // Goes over the root's children twice: first for fonts and styles, then for the body. The text
    // refers to both by name, so they have to be in the maps before the first character is
    // resolved.
    std::vector<Paragraph> Paragraphs() {
        std::vector<Paragraph> out;
        xmlNode* root = xmlDocGetRootElement(doc_);
        for (xmlNode* n = root->children; n; n = n->next) {
            if (Is(n, "font-face-decls")) {
                for (xmlNode* f = n->children; f; f = f->next) {
                    if (!Is(f, "font-face")) continue;
                    std::string family = Attr(f, "font-family");
                    // A family name with a space is written in single quotes inside the attribute:
                    // 'Liberation Sans' is stored as Liberation Sans, the form in which the model
                    // names its faces.
                    if (family.size() >= 2 && family.front() == '\'') family = family.substr(1, family.size() - 2);
                    faces_[Attr(f, "name")] = family;
                }
            } else if (Is(n, "styles") || Is(n, "automatic-styles")) {
                ReadStyles(n);
            }
        }
        for (xmlNode* n = root->children; n; n = n->next) {
            if (!Is(n, "body")) continue;
            for (xmlNode* t = n->children; t; t = t->next) {
                if (!Is(t, "text")) continue;
                for (xmlNode* p = t->children; p; p = p->next) {
                    // Takes paragraphs and headings that stand directly in the text; those nested
                    // in other elements, such as list items or table cells, are not collected.
                    if (!Is(p, "p") && !Is(p, "h")) continue;
                    Paragraph paragraph;
                    const std::string style = Attr(p, "style-name");
                    const std::string align = ParagraphProperty(style, "text-align");
                    // The format may name a side or a direction, so "end" and "right" are one
                    // here. "start", "left" and a missing value all end as "left".
                    paragraph.align = align == "center"                   ? "center"
                                      : align == "end" || align == "right" ? "right"
                                      : align == "justify"                 ? "justify"
                                                                           : "left";
                    std::vector<std::string> spans;
                    Walk(p, style, spans, "", paragraph.runs);
                    out.push_back(paragraph);
                }
            }
        }
        DropTrailingEmpty(out);
        return out;
    }

private:
    void ReadStyles(xmlNode* parent) {
        for (xmlNode* s = parent->children; s; s = s->next) {
            const bool isDefault = Is(s, "default-style");
            if (!Is(s, "style") && !isDefault) continue;
            // A default style has no name, so it is stored under its family, for example
            // "default:paragraph", the key that the property lookups fall back to. Common and
            // automatic styles share the one map.
            const std::string key = isDefault ? "default:" + Attr(s, "family") : Attr(s, "name");
            Style& style = styles_[key];
            style.parent = Attr(s, "parent-style-name");
            for (xmlNode* p = s->children; p; p = p->next) {
                std::map<std::string, std::string>* into = Is(p, "text-properties")        ? &style.text
                                                           : Is(p, "paragraph-properties") ? &style.paragraph
                                                                                           : nullptr;
                if (!into) continue;
                for (xmlAttr* a = p->properties; a; a = a->next) {
                    // Stored under the local name, so fo:font-size and style:font-name are later
                    // asked for as "font-size" and "font-name".
                    if (a->children) (*into)[reinterpret_cast<const char*>(a->name)] =
                        reinterpret_cast<const char*>(a->children->content);
                }
            }
        }
    }

    // Returns the value from the nearest style up the chain of parents that states the property,
    // or an empty string. An unknown or empty style name ends the search. The count of 32 keeps
    // styles that name each other as parent from looping for ever.
    std::string Lookup(std::string style, const char* property, bool text) {
        for (int guard = 0; !style.empty() && guard < 32; ++guard) {
            auto it = styles_.find(style);
            if (it == styles_.end()) break;
            const auto& props = text ? it->second.text : it->second.paragraph;
            if (auto p = props.find(property); p != props.end()) return p->second;
            style = it->second.parent;
        }
        return {};
    }

    std::string ParagraphProperty(const std::string& style, const char* property) {
        std::string v = Lookup(style, property, false);
        return v.empty() ? Lookup("default:paragraph", property, false) : v;
    }

    // The innermost span wins, then the spans around it, then the paragraph's style, then the
    // default. With a bold span around an italic one, the weight is not found on the inner style
    // and comes from the outer, so the text is both.
    std::string TextProperty(const std::string& paragraph, const std::vector<std::string>& spans,
                             const char* property) {
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            if (std::string v = Lookup(*it, property, true); !v.empty()) return v;
        }
        if (std::string v = Lookup(paragraph, property, true); !v.empty()) return v;
        return Lookup("default:paragraph", property, true);
    }

    Run Attributes(const std::string& paragraph, const std::vector<std::string>& spans, const std::string& link) {
        Run r;
        const std::string face = TextProperty(paragraph, spans, "font-name");
        // Styles name a font declaration and not the family itself. A name without a declaration
        // is used as it is.
        r.face = faces_.count(face) ? faces_[face] : face;
        // atoi stops at the unit, so "12pt" gives 12. A fraction is cut off as well, and a missing
        // size gives 0.
        r.size = std::atoi(TextProperty(paragraph, spans, "font-size").c_str());
        const std::string color = TextProperty(paragraph, spans, "color");
        // "#ff0000" has seven characters and becomes 0xff0000, the order in which the model's
        // colour is compared. A missing or different form counts as black.
        r.color = color.size() == 7 ? std::stoul(color.substr(1), nullptr, 16) : 0;
        const std::string weight = TextProperty(paragraph, spans, "font-weight");
        // The weight may be a word or a number. atoi gives 0 for "normal", which is not bold, and
        // 700 for "700", which is.
        r.bold = weight == "bold" || std::atoi(weight.c_str()) >= 600;
        r.italic = TextProperty(paragraph, spans, "font-style") == "italic";
        const std::string ul = TextProperty(paragraph, spans, "text-underline-style");
        r.underline = !ul.empty() && ul != "none";
        const std::string strike = TextProperty(paragraph, spans, "text-line-through-style");
        r.strike = !strike.empty() && strike != "none";
        r.link = link;
        return r;
    }

    // Adds the characters below node to runs in reading order. spans is a stack shared by the
    // whole recursion, so whoever pushes a style must pop it after the children. link is handed
    // down by argument and so ends by itself with the anchor.
    void Walk(xmlNode* node, const std::string& paragraph, std::vector<std::string>& spans, const std::string& link,
              std::vector<Run>& runs) {
        for (xmlNode* n = node->children; n; n = n->next) {
            if (n->type == XML_TEXT_NODE) {
                const std::string text = reinterpret_cast<const char*>(n->content);
                // One run entry per character (UTF-8 sequences kept whole).
                for (size_t i = 0; i < text.size();) {
                    size_t length = 1;
                    // Bytes of the form 10xxxxxx continue a UTF-8 character. For C3 BC the length
                    // becomes 2, and the letter is added in one piece.
                    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
                        ++length;
                    Add(runs, text.substr(i, length), Attributes(paragraph, spans, link));
                    i += length;
                }
            } else if (Is(n, "span")) {
                spans.push_back(Attr(n, "style-name"));
                Walk(n, paragraph, spans, link, runs);
                spans.pop_back();
            } else if (Is(n, "a")) {
                spans.push_back(Attr(n, "style-name"));
                // The anchor's own style goes on the stack as well, since a link can carry its
                // look there, and spans inside it still come first.
                Walk(n, paragraph, spans, Attr(n, "href"), runs);
                spans.pop_back();
            } else if (Is(n, "s")) {
                // The element stands for several spaces, with the number in c. Without c, atoi
                // gives 0 and the maximum turns that into the single space that is meant.
                const int count = std::max(1, std::atoi(Attr(n, "c").c_str()));
                for (int i = 0; i < count; ++i) Add(runs, " ", Attributes(paragraph, spans, link));
            } else if (Is(n, "tab")) {
                Add(runs, "\t", Attributes(paragraph, spans, link));
            } else if (n->type == XML_ELEMENT_NODE && !Is(n, "bookmark") && !Is(n, "bookmark-start") &&
                       !Is(n, "bookmark-end") && !Is(n, "soft-page-break")) {
                // Other elements are entered for the text they hold, with the styles unchanged.
                // Bookmarks and soft page breaks are passed over because they add nothing to the
                // visible text.
                Walk(n, paragraph, spans, link, runs);
            }
        }
    }

    xmlDoc* doc_;
    // From the name of a font declaration to its family; filled by Paragraphs before the body is
    // read.
    std::map<std::string, std::string> faces_;
    std::map<std::string, Style> styles_;
};

// ---- The tests -------------------------------------------------------------------------

std::string ReadFile(const fs::path& file) {
    // A file that does not exist reads as an empty string, which the second test relies on to
    // notice a missing conversion.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Documents our writer writes for LibreOffice, each read from RTF first.
const char* const kDocuments[] = {
    // Faces, sizes, colours and every character style.
    "{\\rtf1{\\fonttbl{\\f0\\fswiss Liberation Sans;}{\\f1\\froman Liberation Serif;}{\\f2\\fmodern Liberation Mono;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
    "\\f0\\fs24 Plain {\\b bold} {\\i italic} {\\ul under} {\\strike struck} {\\b\\i\\ul\\strike all}\\par"
    "{\\f1\\fs36\\cf1 big red} {\\f2\\fs20\\cf2 small blue}\\par"
    "\\'e4\\'f6\\'fc\\'df \\'80 \\{braces\\} back\\\\slash\\par}",
    // Alignments and indents.
    "{\\rtf1{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs24 left\\par\\qc centred\\par\\pard\\qr right\\par"
    "\\pard\\qj\\li720\\ri360\\fi-360 justified text that is long enough to wrap over more than one line of the "
    "page so that justification shows\\par}",
    // Links, one of them over two paragraphs.
    "{\\rtf1{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs24 before "
    "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/one\"}{\\fldrslt first link}} between "
    "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/two?a=1&b=2\"}{\\fldrslt {\\b second}}} after\\par"
    "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/three\"}{\\fldrslt over\\par two}} end\\par}",
};

// Reads the sample documents into the model, writes them out again as RTF and compares what
// LibreOffice understood with the model. The models are kept until after the conversion because
// they are the expected side.
TEST(RtfInterop, OurRtfOpensInLibreOffice) {
    interop_support::Workspace ws("ozmar-rtf-interop");
    ASSERT_FALSE(ws.Root().empty());
    FormattedTextApplication application;
    std::vector<std::unique_ptr<FormattedText>> documents;
    std::vector<fs::path> files;
    for (size_t i = 0; i < std::size(kDocuments); ++i) {
        documents.push_back(
            std::make_unique<FormattedText>(&application, kDocuments[i], false, nullptr, false, nullptr, -1));
        documents.back()->MarkAll();
        const WyString rtf = documents.back()->ExtractRTFText();
        files.push_back(ws.Root() / ("document" + std::to_string(i) + ".rtf"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before soffice opens it.
        std::ofstream(files.back(), std::ios::binary) << static_cast<const char*>(rtf);
    }
    ASSERT_TRUE(Convert(ws.Root(), "fodt", files, ws.Root() / "out"));
    for (size_t i = 0; i < files.size(); ++i) {
        FlatOdt odt(ws.Root() / "out" / ("document" + std::to_string(i) + ".fodt"));
        ASSERT_TRUE(odt.Ok()) << i;
        const std::vector<Paragraph> ours = Normalized(FromDocument(*documents[i]));
        const std::vector<Paragraph> theirs = Normalized(odt.Paragraphs());
        // The second sample has four paragraphs and the others three. The fixed number keeps the
        // comparison below from passing on two lists that are both empty or cut short.
        EXPECT_EQ(ours.size(), i == 1 ? 4u : 3u) << i;
        EXPECT_EQ(theirs, ours) << "document " << i << "\n" << ReadFile(files[i]);
    }
}

// The fixture plays two parts: LibreOffice's RTF of it is read into the model, and the fixture
// itself, read directly as ODT, gives the expected paragraphs.
TEST(RtfInterop, LibreOfficeRtfReadsBack) {
    interop_support::Workspace ws("ozmar-rtf-interop");
    ASSERT_FALSE(ws.Root().empty());
    const fs::path fixture = fs::path(OZMAR_INTEROP_FIXTURES) / "RtfInteropFixture.fodt";
    ASSERT_TRUE(Convert(ws.Root(), "rtf", {fixture}, ws.Root() / "out"));
    const std::string rtf = ReadFile(ws.Root() / "out" / "RtfInteropFixture.rtf");
    ASSERT_FALSE(rtf.empty());

    FormattedTextApplication application;
    FormattedText text(&application, rtf.c_str(), true, nullptr, false, nullptr, -1);
    // Texts, faces, sizes, colours, styles and the link, as LibreOffice
    // shows the fixture; the link keeps the look LibreOffice gives links.
    FlatOdt odt(fixture);
    ASSERT_TRUE(odt.Ok());
    const std::vector<Paragraph> read = Normalized(FromDocument(text));
    EXPECT_EQ(read, Normalized(odt.Paragraphs())) << rtf;
    ASSERT_EQ(read.size(), 3u);
    // Fixed values guard against both readers missing the same thing. The literal is split after
    // \x9F because a hexadecimal escape takes in each hex digit that follows, and the "e" would
    // become part of it.
    EXPECT_EQ(read[0].runs.front().text, "Gr\xC3\xBC\xC3\x9F" "e: \xC3\xA4 \xC3\xB6 \xC3\xBC \xC3\x9F \xE2\x82\xAC");
    EXPECT_EQ(read[2].runs.back().link, "http://example.org/page");
    EXPECT_TRUE(read[1].runs.front().bold);

    // Paragraph formats: indents and tab stops in pixels.
    FormattedText::Absatz* second = text.GetPar(1);
    EXPECT_EQ(second->GetLeftIndent(), 48);
    EXPECT_EQ(second->GetRightIndent(), 24);
    // Negative for a hanging indent: the first line starts 24 pixels to the left of the lines
    // below it.
    EXPECT_EQ(second->GetFirstIndent(), -24);
    using Tab = FormattedText::Absatz::Tab;
    // Compares kinds, positions and order of the tab stops. The outer parentheses are needed
    // because the commas inside the braces would otherwise split the macro's arguments.
    EXPECT_EQ(second->GetTabs(), (std::deque<Tab>{{FormattedText::Absatz::TabLeft, 144},
                                                  {FormattedText::Absatz::TabCenter, 240}}));
}

}  // namespace

// Settles whether soffice exists before GoogleTest starts; the tests themselves take g_soffice for
// granted.
int main(int argc, char** argv) {
    g_soffice = interop_support::FindOnPath("soffice");
    if (g_soffice.empty()) {
        std::printf("soffice is not on the path: the RTF interop tests are skipped\n");
        return kSkipped;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
