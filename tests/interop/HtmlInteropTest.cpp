// The HTML export rendered by headless Chromium: each exported text, wrapped
// in a page with the application's style sheet and a stub of the page
// script function fs, is loaded from a file.  The serialized DOM must hold
// one anchor per link run with its target (none for a script target, and a
// target with quotes and angle brackets stays inside its attribute); the
// screenshot must show as many bands of text rows as the picture has lines.
// Over a sweep of widths, in the serif and the sans face, a script in the
// page reports the line boxes Chromium made: as many lines as the picture
// has, each starting and ending where the picture's line does (justified
// lines flush with both edges of their cell, the last line of a justified
// paragraph not stretched).
// Needs chromium on the path; without it the program reports the tests as
// skipped.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <png.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "tests/interop/InteropSupport.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

// Exports formatted texts as HTML, lets Chromium lay them out, and holds the result against the
// layout that FormattedTextPicture made of the same text. The expected line counts and edges come
// from that picture, so the tests compare two layouts and not a layout with fixed numbers. Two
// tests go through Render, which runs the browser twice on one page, for the DOM and for the
// screenshot. The sweep over widths puts many exports into a single page and reads the positions
// that a script leaves in the DOM. RunChromium depends on g_chromium, which main sets before a
// test runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using interop_support::kSkipped;

// The cells in these tests are at most 600 pixels wide, so the window does not narrow them. The
// height limits what the screenshot can show: a text line below it would be missing from the bands
// that CountInkBands finds.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 1000;

// Full path of the browser, set once by main and read by RunChromium.
std::string g_chromium;

// Runs headless Chromium on the page with the extra arguments, standard
// output into a file; true when it ended normally.
bool RunChromium(const fs::path& root, const fs::path& page, const std::vector<std::string>& extra,
                 const fs::path& out) {
    // The scale factor of 1 makes a CSS pixel one screenshot pixel, and hidden scrollbars leave
    // the full window width to the page. The profile lies in the run's own folder, so it is
    // separate from a user's profile and goes away with the folder.
    std::vector<std::string> args = {g_chromium,
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--hide-scrollbars",
                                     "--force-device-scale-factor=1",
                                     "--user-data-dir=" + (root / "profile").string(),
                                     "--window-size=" + std::to_string(kWindowWidth) + "," +
                                         std::to_string(kWindowHeight)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("file://" + page.string());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop. A later
    // push_back could move the strings and leave the pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to the caller's file, emptied first, because --dump-dom prints the DOM
    // there. The browser's messages on descriptor 2 are dropped so that they cannot mix with it.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search the path, which is why g_chromium has to hold the directory too.
    // It returns an error number, with 0 for success, and does not report through errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // Both parts are needed: a browser ended by a signal has no valid exit status, and a non-zero
    // one counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so callers notice
// it by what they then fail to find.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the length from the string itself and does not stop at a zero byte.
std::string Str(const WyString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

struct Anchor {
    std::string href;
    std::string text;
};

// Walks the tree depth first, a node before its children, so the anchors come out in document
// order. An anchor without href is recorded too, with an empty href, and therefore still counts in
// a test of the number of anchors.
void CollectAnchors(xmlNode* node, std::vector<Anchor>& anchors) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "a") == 0) {
            Anchor a;
            if (xmlChar* href = xmlGetProp(n, BAD_CAST "href")) {
                a.href = reinterpret_cast<const char*>(href);
                xmlFree(href);
            }
            // The content is the text of the whole subtree, so a link with a bold part inside
            // still gives one joined text. libxml2 hands out a copy, as it does for the property
            // above, and the caller must free it.
            if (xmlChar* text = xmlNodeGetContent(n)) {
                a.text = reinterpret_cast<const char*>(text);
                xmlFree(text);
            }
            anchors.push_back(a);
        }
        CollectAnchors(n->children, anchors);
    }
}

// The rows of the screenshot that hold ink, counted as bands of touching
// rows.
int CountInkBands(const fs::path& png) {
    // The simplified libpng interface requires a zeroed structure with the version set before the
    // first call. A file that cannot be read gives -1, which can never equal a number of lines.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
    // Setting the format between the two read calls makes libpng convert to three bytes a pixel,
    // whatever the file holds. The index arithmetic below depends on that.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    int bands = 0;
    bool inBand = false;
    for (unsigned y = 0; y < image.height; ++y) {
        bool ink = false;
        for (unsigned x = 0; x < image.width && !ink; ++x) {
            const unsigned char* p = &pixels[(y * image.width + x) * 3];
            // One dark channel is enough, so coloured text counts as well as black: (255, 0, 0) is
            // ink, while a pale smoothing grey of (200, 200, 200) is not.
            ink = p[0] < 160 || p[1] < 160 || p[2] < 160;
        }
        // A band is counted where ink begins after a blank row. Rows with ink as 0 1 1 0 1 give
        // two bands. Two text lines without a blank row between them would count as one.
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

// What one rendering gave. lines is the picture's own count and bands the browser's; bands stays
// at -1 until a screenshot has been read, so a failed run cannot pass as a match.
struct Rendered {
    std::string dom;
    std::vector<Anchor> anchors;
    std::string bodyText;
    int bands = -1;
    int lines = 0;
};

// Writes the page around the body: the application's style sheet, the stub
// of fs, the body, the size corrections and then the extra script.
void WritePage(FormattedTextApplication& app, const fs::path& page, const std::string& body,
               const std::string& script = "") {
    // The bytes of the export go out as they are, under a charset that names their encoding. The
    // corrections stand after the body because a script runs where it is met, and the elements
    // must exist by then. The file is closed when the function returns, before the browser opens
    // it.
    std::ofstream out(page, std::ios::binary);
    out << "<html><head><meta charset=\"windows-1252\"><style>\r\nbody {margin:0; background:#fff;}\r\n"
        << Str(app.GetStyleString()) << "</style>\r\n<script>function fs(){}</script></head><body>" << body
        << "<script>\r\n"
        << Str(app.GetNS6SizeCorrectionString()) << script << "</script></body></html>";
}

// Exports the text through a picture of the width, renders the page and
// reads back its DOM and its screenshot.
Rendered Render(FormattedTextApplication& app, FormattedText& text, int width) {
    Rendered r;
    FormattedTextPicture picture(&text, width, 1000, FormattedTextPicture::AlignTop, false, 0);
    // The last paragraph is left out: the test texts end in a line break, and what follows it
    // holds no words and shows no ink.
    for (int par = 0; par + 1 < text.GetNumOfPars(); ++par) {
        r.lines += static_cast<int>(picture.GetParagraphLayout(par)->lines.size());
    }
    // Apply leaves the marker on the run it formatted last, so the whole text is marked again
    // before the extraction.
    text.MarkAll();
    const std::string fragment = Str(text.ExtractHTMLText(&picture, width, nullptr, nullptr, false, 0));

    interop_support::Workspace work("ozmar-html-interop");
    // EXPECT is used here and below because ASSERT macros return without a value and do not
    // compile in a function with a result. After a failure the function therefore runs on and
    // returns what it has.
    EXPECT_FALSE(work.Root().empty());
    const fs::path page = work.Root() / "page.htm";
    WritePage(app, page, fragment);
    const fs::path dom = work.Root() / "dom.htm";
    EXPECT_TRUE(RunChromium(work.Root(), page, {"--dump-dom"}, dom));
    r.dom = Read(dom);
    const fs::path shot = work.Root() / "shot.png";
    // The second run's standard output goes to a log file of its own; the picture itself is
    // written by the browser to the path in the argument.
    EXPECT_TRUE(RunChromium(work.Root(), page, {"--screenshot=" + shot.string()}, work.Root() / "log.txt"));
    r.bands = CountInkBands(shot);

    // The dumped DOM is UTF-8, yet it still carries the page's meta tag naming windows-1252.
    // Giving the encoding here overrides that tag; without it, letters outside ASCII would be
    // decoded wrongly.
    htmlDocPtr doc = htmlReadMemory(r.dom.data(), static_cast<int>(r.dom.size()), "dom.htm", "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    if (doc) {
        CollectAnchors(xmlDocGetRootElement(doc), r.anchors);
        for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "body") == 0) {
                // The body's content takes in the text of the script at its end as well as the
                // visible words, so a search in bodyText covers both.
                if (xmlChar* t = xmlNodeGetContent(n)) {
                    r.bodyText = reinterpret_cast<const char*>(t);
                    xmlFree(t);
                }
            }
        }
        xmlFreeDoc(doc);
    }
    return r;
}

FormattedText::Font Arial(int size = 12, unsigned long color = 0) {
    return FormattedText::Font(size, "Arial", color, false, false, false, false, nullptr, "", "", 1033, false, false,
                               0);
}

// Formats the characters from the first position up to, but not including, the second: {0, 4} to
// {0, 7} in "one two three" is "two". It replaces the text's marker. The callers set the matching
// valid flag beside each value they want applied.
void Apply(FormattedText& text, FormattedText::Position from, FormattedText::Position to,
           const FormattedText::TextAttribute& a) {
    text.SetMarker(FormattedText::Marker(from, to, false), 0);
    text.SetTextAttributes(a);
}

TEST(HtmlInterop, WrappedAlignedAndFormattedTextShowsOneBandPerLine) {
    FormattedTextApplication app;
    FormattedText text(&app,
                       "one two three four five six seven eight nine ten eleven twelve\n"
                       "a centred line\n"
                       "a right aligned line of some more words than fit\n"
                       "justified words run on and on across the width to make more lines here\n"
                       "name\tvalue\tmore\n",
                       Arial(), nullptr);
    text.SetAlignment(1, FormattedText::Center);
    text.SetAlignment(2, FormattedText::Right);
    text.SetAlignment(3, FormattedText::Justify);
    FormattedText::TextAttribute bold(false);
    bold.weight = 700;
    bold.boldValid = true;
    Apply(text, {0, 4}, {0, 7}, bold);
    FormattedText::TextAttribute big(false);
    big.size = 16;
    big.sizeValid = true;
    big.color = 0x0000a0;
    big.colorValid = true;
    // The first nine characters are the word "justified". A larger size at the start of a wrapped
    // paragraph gives one line two heights, which must still show as one band.
    Apply(text, {3, 0}, {3, 9}, big);

    const Rendered r = Render(app, text, 220);
    // Five paragraphs make at least five lines without wrapping. More than six proves that the
    // width of 220 really broke some of them, since otherwise the comparison below would say
    // little.
    ASSERT_GT(r.lines, 6);
    EXPECT_EQ(r.bands, r.lines) << r.dom;
    EXPECT_NE(r.bodyText.find("twelve"), std::string::npos);
}

TEST(HtmlInterop, OneAnchorPerLinkRunAndNoneForScripts) {
    FormattedTextApplication app;
    FormattedText text(&app, "see home and more, not bad, but odd\nsecond line here\n", Arial(), nullptr);
    const char* odd = "http://a.example/q?x=\"y\"<z>";
    struct LinkRun {
        int from, to;
    };
    // Half-open ranges in the first paragraph: 4 to 8 is "home", 19 to 26 is "not bad" and 32 to
    // 35 is "odd".
    const LinkRun runs[] = {{4, 8}, {19, 26}, {32, 35}};
    const char* targets[] = {"http://a.example/home", "javascript:alert(1)", odd};
    for (int i = 0; i < 3; ++i) {
        WyLink link;
        link.SetLink(WyString(targets[i]));
        FormattedText::TextAttribute a(false);
        // The local link ends with this pass of the loop, so the attribute is given a copy of its
        // own.
        a.link = link.Copy();
        a.linkValid = true;
        Apply(text, {0, runs[i].from}, {0, runs[i].to}, a);
    }

    const Rendered r = Render(app, text, 600);
    // Three runs but two anchors: the script target must not leave even an anchor without href,
    // which CollectAnchors would count. It is an ASSERT because the next lines index both entries.
    ASSERT_EQ(r.anchors.size(), 2u) << r.dom;
    EXPECT_EQ(r.anchors[0].href, "http://a.example/home");
    EXPECT_EQ(r.anchors[0].text, "home");
    // The parser has already decoded the entities, so the href is compared with the plain target,
    // quotes and angle brackets included.
    EXPECT_EQ(r.anchors[1].href, odd);
    EXPECT_EQ(r.anchors[1].text, "odd");
    EXPECT_EQ(r.dom.find("javascript"), std::string::npos);
    // Nothing of the target leaked into the text.
    EXPECT_EQ(r.bodyText.find("a.example"), std::string::npos) << r.bodyText;
    // This piece runs from the script link over plain text into the third link, so it shows that
    // dropping a target keeps its words.
    EXPECT_NE(r.bodyText.find("not bad, but odd"), std::string::npos) << r.bodyText;
    EXPECT_EQ(r.bands, r.lines);
}

// ---- Line geometry over a sweep of widths -------------------------------------

// One line as the picture laid it out, in pixels from the layout's left edge:
// where its first character starts and where its last visible one ends.
struct LaidOutLine {
    int par = 0;
    double left = 0;
    double right = 0;
    bool justified = false;  // a justified paragraph's line other than its last
};

// Lists the lines of all paragraphs but the last, top to bottom. That is the order in which the
// script sorts the browser's lines, so the two lists can be compared by index.
std::vector<LaidOutLine> LinesOf(FormattedText& text, FormattedTextPicture& picture) {
    std::vector<LaidOutLine> lines;
    for (int par = 0; par + 1 < text.GetNumOfPars(); ++par) {
        const auto* layout = picture.GetParagraphLayout(par);
        const int count = static_cast<int>(layout->lines.size());
        for (int n = 0; n < count; ++n) {
            const auto& line = layout->lines[static_cast<size_t>(n)];
            int lastVisible = line.last;
            // Steps back over blanks at the line's end, which the browser does not show at a
            // break. The loop stops at the line's first character, so a line of blanks alone still
            // has a valid index.
            while (lastVisible > line.first) {
                const unsigned char c = static_cast<unsigned char>(text.GetPar(par)->GetChar(lastVisible)->code);
                if (c != ' ' && c != '\n' && c != '\t') break;
                --lastVisible;
            }
            LaidOutLine l;
            l.par = par;
            l.left = line.positions[0] / 4.0;
            // The positions are in quarter pixels, so 1040 means 260. They start at the line's
            // first character, and the entry after a character is its right edge: with first 10
            // and lastVisible 14, entry 5 is the end of character 14.
            l.right = line.positions[static_cast<size_t>(lastVisible + 1 - line.first)] / 4.0;
            l.justified = text.GetPar(par)->GetAlignment() == FormattedText::Justify && n + 1 < count;
            lines.push_back(l);
        }
    }
    return lines;
}

// Finds the line boxes of every element with an id starting with "w": the
// client rectangles of its text, merged into lines by their rows; the left
// and right of each line go into the element "geometry", one block per
// element: "id:left right;left right;...|".
constexpr const char* kLineScript = R"(
(function () {
  var out = '';
  var blocks = document.querySelectorAll('[id^=w]');
  for (var b = 0; b < blocks.length; ++b) {
    var rects = [];
    var walker = document.createTreeWalker(blocks[b], NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      var range = document.createRange();
      range.selectNodeContents(node);
      var list = range.getClientRects();
      for (var i = 0; i < list.length; ++i) if (list[i].width > 0) rects.push(list[i]);
    }
    var lines = [];
    for (var i = 0; i < rects.length; ++i) {
      var r = rects[i], line = null;
      for (var k = 0; k < lines.length; ++k) {
        if (r.top < lines[k].bottom - 2 && r.bottom > lines[k].top + 2) { line = lines[k]; break; }
      }
      if (!line) { line = {top: r.top, bottom: r.bottom, left: r.left, right: r.right}; lines.push(line); }
      line.left = Math.min(line.left, r.left);
      line.right = Math.max(line.right, r.right);
    }
    lines.sort(function (p, q) { return p.top - q.top; });
    out += blocks[b].id + ':';
    for (var k = 0; k < lines.length; ++k) out += lines[k].left + ' ' + lines[k].right + ';';
    out += '|';
  }
  var pre = document.createElement('pre');
  pre.id = 'geometry';
  pre.textContent = out;
  document.body.appendChild(pre);
})();
)";

struct BrowserLine {
    double left = 0;
    double right = 0;
};

// The lines the script reported for the block of that id.
std::vector<BrowserLine> BrowserLines(const std::string& dom, const std::string& id) {
    std::vector<BrowserLine> lines;
    // The colon keeps the search from stopping at the div's own id attribute, where a quote
    // follows the id. From "w260:0 251.5;0 260;|" the part "0 251.5;0 260;" is cut out and gives
    // two lines.
    const size_t at = dom.find(id + ":");
    if (at == std::string::npos) return lines;
    std::istringstream in(dom.substr(at + id.size() + 1, dom.find('|', at) - at - id.size() - 1));
    std::string item;
    while (std::getline(in, item, ';')) {
        BrowserLine l;
        std::istringstream pair(item);
        if (pair >> l.left >> l.right) lines.push_back(l);
    }
    return lines;
}

FormattedText::Font Face(const char* face, int size = 12) {
    return FormattedText::Font(size, face, 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
}

// Exports the same prose once for each width into its own div, so one browser run per face covers
// the whole sweep. The divs' ids begin with "w", which is what the script looks for, and the same
// id later finds the expected lines.
TEST(HtmlInterop, LinesHoldTheirBreaksAndJustificationAcrossWidthsInSerifAndSans) {
    const char* prose =
        "When the evening light fell across the quiet harbour, the fishermen gathered their nets and spoke of "
        "weather, of prices at the market, and of the long voyage that waited for them beyond the islands.\n"
        "Typography rewards patience: every justified line must reach both margins, while the last line of a "
        "paragraph keeps its natural width and simply stops where its words end, without any stretching.\n"
        "Right aligned words gather against the far edge of the column, line after line, until the thought "
        "is finished.\n"
        "Centred lines balance their words about the middle of the column in a calm and even rhythm.\n"
        "A second justified paragraph, with a bold word and an underlined run of several words, follows the "
        "others so that its lines are measured with more than one face of the family.\n";
    const int widths[] = {260, 300, 340, 380, 420, 460, 500, 540, 580};
    for (const char* face : {"Liberation Serif", "Liberation Sans"}) {
        SCOPED_TRACE(face);
        // Declared before the texts, which are built with its address, so it is destroyed after
        // them.
        FormattedTextApplication app;
        std::string body;
        struct Expected {
            std::string id;
            int width;
            std::vector<LaidOutLine> lines;
        };
        std::vector<Expected> expected;
        std::vector<std::unique_ptr<FormattedText>> texts;
        for (const int width : widths) {
            auto text = std::make_unique<FormattedText>(&app, prose, Face(face), nullptr);
            text->SetAlignment(1, FormattedText::Justify);
            text->SetAlignment(2, FormattedText::Right);
            text->SetAlignment(3, FormattedText::Center);
            text->SetAlignment(4, FormattedText::Justify);
            // par4 is where paragraph 4 starts in the prose. Subtracting it turns a place in the
            // whole string into an index in the paragraph: "bold" becomes 37 to 41, and the 31
            // characters of "underlined run of several words" become 54 to 85.
            const size_t par4 = std::string(prose).find("A second");
            const size_t bold = std::string(prose).find("bold", par4);
            const size_t run = std::string(prose).find("underlined run", par4);
            FormattedText::TextAttribute b(false);
            b.weight = 700;
            b.boldValid = true;
            Apply(*text, {4, static_cast<int>(bold - par4)}, {4, static_cast<int>(bold - par4 + 4)}, b);
            FormattedText::TextAttribute u(false);
            u.underline = true;
            u.underlineValid = true;
            Apply(*text, {4, static_cast<int>(run - par4)}, {4, static_cast<int>(run - par4 + 31)}, u);
            FormattedTextPicture picture(text.get(), width, 1000, FormattedTextPicture::AlignTop, false, 0);
            text->MarkAll();
            const std::string id = "w" + std::to_string(width);
            body += "<div id=" + id + ">" + Str(text->ExtractHTMLText(&picture, width, nullptr, nullptr, false, 0)) +
                    "</div>";
            // The lines are copied out as numbers while the picture exists, and before text is
            // moved from. The move hands over the pointer alone, so the text that the picture was
            // built on stays in place until the picture is gone.
            expected.push_back({id, width, LinesOf(*text, picture)});
            texts.push_back(std::move(text));
        }

        interop_support::Workspace work("ozmar-html-interop");
        ASSERT_FALSE(work.Root().empty());
        const fs::path page = work.Root() / "page.htm";
        WritePage(app, page, body, kLineScript);
        const fs::path dom = work.Root() / "dom.htm";
        ASSERT_TRUE(RunChromium(work.Root(), page, {"--dump-dom"}, dom));
        const std::string rendered = Read(dom);
        // The script's source has the name in single quotes, so this spelling appears once the
        // element has really been made. It tells a script that did not run from a wrong layout.
        ASSERT_NE(rendered.find("id=\"geometry\""), std::string::npos) << rendered;

        int extraWraps = 0;
        for (const Expected& e : expected) {
            SCOPED_TRACE("width " + std::to_string(e.width));
            const std::vector<BrowserLine> shown = BrowserLines(rendered, e.id);
            if (shown.size() != e.lines.size()) ++extraWraps;
            // Must stop the test on a difference, because the loop below uses one index for both
            // lists.
            ASSERT_EQ(shown.size(), e.lines.size()) << "lines in Chromium against the picture's";
            for (size_t n = 0; n < shown.size(); ++n) {
                const LaidOutLine& ours = e.lines[n];
                SCOPED_TRACE("line " + std::to_string(n) + " of paragraph " + std::to_string(ours.par));
                // The page has no body margin, so a div starts at 0 and browser coordinates
                // compare directly with the layout's. One pixel of tolerance absorbs the different
                // rounding of glyph widths.
                EXPECT_NEAR(shown[n].left, ours.left, 1.0);
                EXPECT_NEAR(shown[n].right, ours.right, 1.0);
                // These lines are also held against the cell itself. Comparing with the picture
                // alone would pass if both sides had left the line unstretched.
                if (ours.justified) {
                    EXPECT_NEAR(shown[n].left, 0, 1.0) << "flush left";
                    EXPECT_NEAR(shown[n].right, e.width, 1.0) << "flush right";
                }
            }
        }
        EXPECT_EQ(extraWraps, 0);
    }
}

}  // namespace

// Looks for the browser before any test starts, so a machine without it reports a skip and not a
// row of failures.
int main(int argc, char** argv) {
    g_chromium = interop_support::FindOnPath("chromium");
    if (g_chromium.empty()) {
        std::printf("chromium is not on the path: the HTML interop tests are skipped\n");
        return kSkipped;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
