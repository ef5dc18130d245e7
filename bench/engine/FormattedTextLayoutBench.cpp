// Layout of formatted text against Pango, in the same face and size
// ("Arial", which the platform maps to Liberation Sans, at 16 pixels, i.e.
// 12 points; Pango asked for Liberation Sans at an absolute 16 pixels):
//
// - BM_FormattedTextLayout1MB: a full layout (FormattedTextPicture made on
//   the text: line breaking and placement of every character) of 1 MB of text
//   in 5,000 paragraphs, 600 pixels wide; BM_PangoLayout1MB: Pango laying out
//   the same text 600 pixels wide with word wrap, paragraph by paragraph in
//   one PangoLayout (pango_layout_set_text and the size query, which runs the
//   layout), as text views use it.
// - BM_FormattedTextTypeInParagraph: one typed character in paragraph 5,000
//   of 10,000, as the entry field does it: the character replaces the
//   selected one through the document model, the picture re-lays out that
//   paragraph on the notification and hands out the changed rectangles
//   (Changed, SetRects); BM_PangoRelayParagraph: Pango re-laying out that
//   paragraph with the character changed.
//
// Both sides keep their font and glyph caches between iterations.  Report the
// ratios BM_FormattedTextLayout1MB / BM_PangoLayout1MB and
// BM_FormattedTextTypeInParagraph / BM_PangoRelayParagraph (same run).
//
// Before timing, each benchmark stops with an error unless both break every
// paragraph compared (all of the megabyte; the typed one after a typed
// character) into lines at the same characters and end each line's last
// word at the same place, within the tolerance stated below (a line ending
// within it of the width may wrap its last word on one side only).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kWidth = 600;
constexpr int kPixelHeight = 16;
constexpr int kPoints = 12;

FormattedText::Font Arial() {
    return FormattedText::Font(kPoints, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
}

// A paragraph of words of varying length, `length` characters long.
std::string Paragraph(int seed, size_t length) {
    static const char* const kWords[] = {"formatted", "text",    "is",     "laid", "out",  "in",    "lines", "of",
                                         "words",     "quarter", "pixels", "wide", "with", "every", "glyph", "placed"};
    std::string paragraph;
    for (int i = seed; paragraph.size() < length; ++i) {
        paragraph += kWords[(i * 7 + seed) % 16];
        paragraph += ' ';
    }
    paragraph.resize(length);
    return paragraph;
}

std::string Text(int paragraphs, size_t length) {
    std::string text;
    text.reserve(static_cast<size_t>(paragraphs) * (length + 1));
    for (int k = 0; k < paragraphs; ++k) {
        if (k) text += '\n';
        text += Paragraph(k, length);
    }
    return text;
}

// 1 MB: 5,000 paragraphs of 209 characters and their breaks.
const std::string& MegaByte() {
    static const std::string text = Text(5000, 209);
    return text;
}

// A Pango layout in the face and size, kWidth wide with word wrap, on a
// small image surface of its own.
struct PangoText {
    PangoText() {
        PangoFontDescription* description = pango_font_description_from_string("Liberation Sans");
        pango_font_description_set_absolute_size(description, kPixelHeight * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_width(layout, kWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    ~PangoText() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
};

// ---- The check before timing ----------------------------------------------------------

// Our picture places each character at its advance rounded to quarter
// pixels, Pango keeps advances in 1/1024 pixels: over a 600-pixel line the
// ends of the last word lie up to 11 quarter pixels apart (8.5 on average
// over the megabyte's 15,000 lines).  A character dropped, doubled or laid
// out in another face or size moves the end by 14 quarter pixels or more
// (an "i" is 3.6 pixels wide).  For the same reason a line whose last word
// ends that close to the width may keep the word on one side and wrap it on
// the other (the typed "y" does so); the lines after it then differ too.
constexpr int kMostEndDifference = 12;  // quarter pixels
constexpr int kLimit = 4 * kWidth;      // the width in quarter pixels

// The paragraphs of the text: start and length.
std::vector<std::pair<size_t, size_t>> Paragraphs(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> paragraphs;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        paragraphs.emplace_back(start, end - start);
        start = end + 1;
    }
    return paragraphs;
}

// Where Pango's line ends its last word (trailing spaces left out): the
// character index.
int PangoWordEnd(const PangoLayoutLine* line, const char* text) {
    int end = line->start_index + line->length;
    while (end > line->start_index && text[end - 1] == ' ') --end;
    return end;
}

// Empty when our layout of the paragraph and Pango's (the layout holding
// the paragraph's `length` characters at `text`) break it into lines at the
// same characters and place the end of each line's last word at the same x
// within kMostEndDifference, up to a line whose break the tolerance
// explains; else the first line that differs.
std::string ParagraphDifference(int par, const FormattedTextPicture::Absatz& ours, PangoLayout* layout,
                                const char* text, int length) {
    const std::string where = "paragraph " + std::to_string(par) + " ";
    std::vector<PangoLayoutLine*> peer;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next)
        peer.push_back(static_cast<PangoLayoutLine*>(l->data));
    for (size_t k = 0; k < ours.lines.size() && k < peer.size(); ++k) {
        const FormattedTextPicture::LineFull& our = ours.lines[k];
        const std::string line = "line " + std::to_string(k) + " ";
        if (our.first != peer[k]->start_index) {
            return where + line + "starts at character " + std::to_string(our.first) + ", Pango's at " +
                   std::to_string(peer[k]->start_index);
        }
        // Both place the characters the shorter of the two lines holds.
        const int ourEnd = our.last + 1 - our.trailingSpaces, peerEnd = PangoWordEnd(peer[k], text);
        const int end = std::min(ourEnd, peerEnd);
        int x = 0;
        pango_layout_line_index_to_x(peer[k], end, 0, &x);
        const int peerX = x * 4 / PANGO_SCALE, ourX = our.positions[static_cast<size_t>(end - our.first)];
        if (std::abs(ourX - peerX) > kMostEndDifference) {
            return where + line + "places character " + std::to_string(end) + " at " + std::to_string(ourX) +
                   " quarter pixels, Pango at " + std::to_string(peerX);
        }
        const int ourNext = k + 1 < ours.lines.size() ? ours.lines[k + 1].first : length;
        const int peerNext = peer[k]->start_index + peer[k]->length;
        if (ourNext != peerNext) {
            // The side that kept the word the other wrapped ends it within
            // the tolerance of the width.
            int keeperX = our.positions[static_cast<size_t>(ourEnd - our.first)];
            if (peerNext > ourNext) {
                pango_layout_line_index_to_x(peer[k], peerEnd, 0, &x);
                keeperX = x * 4 / PANGO_SCALE;
            }
            if (keeperX > kLimit - kMostEndDifference) return {};
            return where + line + "ends before character " + std::to_string(ourNext) + ", Pango's before " +
                   std::to_string(peerNext) + "; the longer ends its last word at " + std::to_string(keeperX) +
                   " quarter pixels";
        }
    }
    if (ours.lines.size() != peer.size()) {
        return where + "has " + std::to_string(ours.lines.size()) + " lines, Pango's " + std::to_string(peer.size());
    }
    return {};
}

bool SameLayout(benchmark::State& state, const std::string& difference) {
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

// Every paragraph of the megabyte, laid out by both.
bool SameMegaByteLayout(benchmark::State& state) {
    static const std::string difference = [] {
        FormattedText text(nullptr, MegaByte().c_str(), Arial(), nullptr);
        FormattedTextPicture picture(&text, kWidth, 0, FormattedTextPicture::AlignTop, false, 0);
        PangoText pango;
        const auto paragraphs = Paragraphs(MegaByte());
        if (picture.GetNumOfParagraphLayouts() != static_cast<int>(paragraphs.size())) {
            return "our picture has " + std::to_string(picture.GetNumOfParagraphLayouts()) + " paragraphs, Pango " +
                   std::to_string(paragraphs.size());
        }
        for (int par = 0; par < static_cast<int>(paragraphs.size()); ++par) {
            const char* start = MegaByte().c_str() + paragraphs[par].first;
            pango_layout_set_text(pango.layout, start, static_cast<int>(paragraphs[par].second));
            std::string d = ParagraphDifference(par, *picture.GetParagraphLayout(par), pango.layout, start,
                                                static_cast<int>(paragraphs[par].second));
            if (!d.empty()) return d;
        }
        return std::string();
    }();
    return SameLayout(state, difference);
}

void BM_FormattedTextLayout1MB(benchmark::State& state) {
    if (!SameMegaByteLayout(state)) return;
    FormattedText text(nullptr, MegaByte().c_str(), Arial(), nullptr);
    int height = 0;
    for (auto _ : state) {
        FormattedTextPicture picture(&text, kWidth, 0, FormattedTextPicture::AlignTop, false, 0);
        // The layout runs in the (opaque) constructor; the height is read
        // without DoNotOptimize, whose "+m,r" form g++ 12 may read from an
        // unset stack slot.
        height = picture.GetYSize();
    }
    if (height < 5000 * 2 * kPixelHeight) state.SkipWithError("the text was not laid out");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(MegaByte().size()));
}

void BM_PangoLayout1MB(benchmark::State& state) {
    if (!SameMegaByteLayout(state)) return;
    PangoText pango;
    const std::string& text = MegaByte();
    // Paragraph by paragraph, as text views use Pango (one layout holding the
    // whole megabyte takes Pango seconds).
    const auto paragraphs = Paragraphs(text);
    int height = 0;
    for (auto _ : state) {
        height = 0;
        for (const auto& [start, length] : paragraphs) {
            int h = 0;
            pango_layout_set_text(pango.layout, text.c_str() + start, static_cast<int>(length));
            pango_layout_get_pixel_size(pango.layout, nullptr, &h);
            height += h;
        }
    }
    if (height < 5000 * 2 * kPixelHeight) state.SkipWithError("the text was not laid out");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

constexpr int kParagraphs = 10000;
constexpr int kTyped = 5000;
constexpr size_t kParagraphLength = 200;
constexpr int kAt = 100;  // the character replaced

// 10,000 paragraphs laid out, the picture's changes taken.
class TypingScene {
public:
    TypingScene() {
        picture_.SetDisplaysCursors(true);
        picture_.Changed(version_, wait_);
    }
    // The character replaces character kAt of paragraph kTyped as the entry
    // field types it; the picture re-lays out and hands out the changed
    // rectangles.  False when it asked for a full redraw.
    bool Type(char character, size_t& rects) {
        FormattedText::Marker selected(FormattedText::Position(kTyped, kAt), FormattedText::Position(kTyped, kAt + 1),
                                       false);
        text_.SetMarker(selected, 0);
        WyString removed;
        const char typed[2] = {character, 0};
        text_.ReplaceText(typed, font_, selected, removed, FormattedText::ReplaceTextExit::TypedWordChar);
        CRectWithZOrderList dirty;
        CRect2 area;
        const Picture::eChanged change = picture_.Changed(version_, wait_);
        picture_.SetRects(dirty, nullptr, area, CPoint32(0, 0), 0, clip_, change);
        rects = static_cast<size_t>(dirty.GetCount());
        while (!dirty.IsEmpty()) delete dirty.RemoveHead();
        return change == Picture::eChangedParts;
    }
    const FormattedTextPicture& Picture() const { return picture_; }

private:
    const std::string content_ = Text(kParagraphs, kParagraphLength);
    FormattedText text_{nullptr, content_.c_str(), Arial(), nullptr};
    FormattedTextPicture picture_{&text_, kWidth, 0, FormattedTextPicture::AlignTop, false, 0};
    const FormattedText::Font font_ = Arial();
    int32_t version_ = 0;
    DWORD wait_ = 0xFFFFFFFF;
    const CRect2 clip_{-100000, 10000000, 100000, -10000000};
};

// The typed paragraph, re-laid out by both after one typed "y".
bool SameTypedParagraph(benchmark::State& state) {
    TypingScene scene;
    size_t rects = 0;
    scene.Type('y', rects);
    std::string paragraph = Paragraph(kTyped, kParagraphLength);
    paragraph[kAt] = 'y';
    PangoText pango;
    pango_layout_set_text(pango.layout, paragraph.c_str(), static_cast<int>(paragraph.size()));
    return SameLayout(state, ParagraphDifference(kTyped, *scene.Picture().GetParagraphLayout(kTyped), pango.layout,
                                                 paragraph.c_str(), static_cast<int>(paragraph.size())));
}

void BM_FormattedTextTypeInParagraph(benchmark::State& state) {
    if (!SameTypedParagraph(state)) return;
    TypingScene scene;
    bool b = false;
    size_t rects = 0;
    for (auto _ : state) {
        if (!scene.Type(b ? 'x' : 'y', rects)) state.SkipWithError("the picture asked for a full redraw");
        b = !b;
    }
    if (rects == 0) state.SkipWithError("no rectangle was handed out");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PangoRelayParagraph(benchmark::State& state) {
    if (!SameTypedParagraph(state)) return;
    PangoText pango;
    std::string paragraph = Paragraph(kTyped, kParagraphLength);
    bool b = false;
    int height = 0;
    for (auto _ : state) {
        paragraph[kAt] = b ? 'x' : 'y';
        b = !b;
        pango_layout_set_text(pango.layout, paragraph.c_str(), static_cast<int>(paragraph.size()));
        pango_layout_get_pixel_size(pango.layout, nullptr, &height);
    }
    if (height < kPixelHeight) state.SkipWithError("the paragraph was not laid out");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_FormattedTextLayout1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoLayout1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedTextTypeInParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PangoRelayParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
