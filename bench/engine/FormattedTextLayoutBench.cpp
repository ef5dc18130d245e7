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
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

namespace {

constexpr int kWidth = 600;
constexpr int kPixelHeight = 16;
constexpr int kPoints = 12;

FormattedText::Font Arial() {
    return FormattedText::Font(kPoints, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false,
                               0);
}

// A paragraph of words of varying length, `length` characters long.
std::string Paragraph(int seed, size_t length) {
    static const char* const kWords[] = {"formatted", "text", "is", "laid", "out", "in", "lines", "of",
                                         "words", "quarter", "pixels", "wide", "with", "every", "glyph", "placed"};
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

PangoLayout* MakePangoLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(description, kPixelHeight * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    return layout;
}

void BM_FormattedTextLayout1MB(benchmark::State& state) {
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
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakePangoLayout(cr);
    const std::string& text = MegaByte();
    // Paragraph by paragraph, as text views use Pango (one layout holding the
    // whole megabyte takes Pango seconds).
    std::vector<std::pair<size_t, size_t>> paragraphs;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        paragraphs.emplace_back(start, end - start);
        start = end + 1;
    }
    int height = 0;
    for (auto _ : state) {
        height = 0;
        for (const auto& [start, length] : paragraphs) {
            int h = 0;
            pango_layout_set_text(layout, text.c_str() + start, static_cast<int>(length));
            pango_layout_get_pixel_size(layout, nullptr, &h);
            height += h;
        }
    }
    if (height < 5000 * 2 * kPixelHeight) state.SkipWithError("the text was not laid out");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

constexpr int kParagraphs = 10000;
constexpr int kTyped = 5000;
constexpr size_t kParagraphLength = 200;
constexpr int kAt = 100;  // the character replaced

void BM_FormattedTextTypeInParagraph(benchmark::State& state) {
    const std::string content = Text(kParagraphs, kParagraphLength);
    FormattedText text(nullptr, content.c_str(), Arial(), nullptr);
    FormattedTextPicture picture(&text, kWidth, 0, FormattedTextPicture::AlignTop, false, 0);
    picture.SetDisplaysCursors(true);
    const FormattedText::Font font = Arial();
    int32_t version = 0;
    DWORD wait = 0xFFFFFFFF;
    picture.Changed(version, wait);
    const CRect2 clip(-100000, 10000000, 100000, -10000000);
    bool b = false;
    size_t rects = 0;
    for (auto _ : state) {
        FormattedText::Marker selected(FormattedText::Position(kTyped, kAt), FormattedText::Position(kTyped, kAt + 1),
                                       false);
        text.SetMarker(selected, 0);
        WyString removed;
        text.ReplaceText(b ? "x" : "y", font, selected, removed, FormattedText::ReplaceTextExit::TypedWordChar);
        b = !b;
        CRectWithZOrderList dirty;
        CRect2 area;
        const Picture::eChanged change = picture.Changed(version, wait);
        picture.SetRects(dirty, nullptr, area, CPoint32(0, 0), 0, clip, change);
        rects = static_cast<size_t>(dirty.GetCount());
        while (!dirty.IsEmpty()) delete dirty.RemoveHead();
        if (change != Picture::eChangedParts) state.SkipWithError("the picture asked for a full redraw");
    }
    if (rects == 0) state.SkipWithError("no rectangle was handed out");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PangoRelayParagraph(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakePangoLayout(cr);
    std::string paragraph = Paragraph(kTyped, kParagraphLength);
    bool b = false;
    int height = 0;
    for (auto _ : state) {
        paragraph[kAt] = b ? 'x' : 'y';
        b = !b;
        pango_layout_set_text(layout, paragraph.c_str(), static_cast<int>(paragraph.size()));
        pango_layout_get_pixel_size(layout, nullptr, &height);
    }
    if (height < kPixelHeight) state.SkipWithError("the paragraph was not laid out");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(BM_FormattedTextLayout1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoLayout1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedTextTypeInParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PangoRelayParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
