// TextObject::SetText of a 64-character line in a quarter-pixel picture font
// of 20-pixel glyphs (true colour with a mask: antialiased edges), against
// Pango laying out and drawing the same line in Liberation Sans at 20 pixels
// with pangocairo on an ARGB image surface.
//
// Each iteration sets one of two lines that differ in their last character
// (so neither side can keep the previous result) and renders it: the text
// object measures the line, re-initialises and clears its picture and blits
// every glyph at its quarter-pixel phase; Pango sets the layout's text,
// clears the surface and shows the layout.  Both keep their font and glyph
// caches between iterations, as a running page does.
//
// Report the ratio of BM_TextObjectSetText to BM_PangoLayoutAndDraw (same
// run).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

namespace {

constexpr int kGlyphHeight = 20;

const std::string kLineA = "The quick brown fox jumps over the lazy dog while 2 birds sing.A";
const std::string kLineB = "The quick brown fox jumps over the lazy dog while 2 birds sing.B";
static_assert(sizeof("The quick brown fox jumps over the lazy dog while 2 birds sing.A") - 1 == 64);

// A quarter-pixel picture font of the printable characters: per character
// four phase variants, 20 rows high, 4 of them below the baseline; widths
// from 6 to 14 pixels, advances in quarter pixels; a transparent column on
// each side and half-covered edge pixels.
class QuarterFont {
public:
    QuarterFont() {
        for (int c = 0x20; c < 0x7F; ++c) {
            const int width = c == ' ' ? 0 : 6 + (c * 7) % 9;
            const int advance = c == ' ' ? 22 : 4 * width + (c % 4);
            for (int phase = 0; phase < 4; ++phase) AddLetter(c, phase, width, advance);
        }
        font_ = std::make_unique<Font>(&base_, "bench", "q", 0, 16, 4, 24);
    }
    Font* font() { return font_.get(); }

private:
    void AddLetter(int c, int phase, int width, int advance) {
        char name[8];
        std::snprintf(name, sizeof name, "q%02x%d", c, phase);
        auto* letter = new ObjectPicture(nullptr, name, "glyph.bmp", "glyph-mask.bmp");
        const int height = width == 0 ? 0 : kGlyphHeight;
        letter->SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, 4, static_cast<short>(advance),
                               kGlyphHeight);
        std::vector<unsigned char>& rows = buffers_.emplace_back();
        const int inner = width - 2;
        for (int row = 0; row < height; ++row) {
            // A transparent pixel, the inner pixels each with its mask value,
            // a transparent pixel; then the inner pixels' colours.
            rows.push_back(0xC0);
            rows.push_back(static_cast<unsigned char>(0x80 | (inner - 1)));
            for (int i = 0; i < inner; ++i) rows.push_back(i == 0 || i == inner - 1 ? 128 : 0);
            rows.push_back(0xC0);
            for (int i = 0; i < inner; ++i) {
                rows.push_back(static_cast<unsigned char>(20 + row));
                rows.push_back(static_cast<unsigned char>(40 + phase));
                rows.push_back(static_cast<unsigned char>(c));
            }
        }
        unsigned char* cursor = rows.data();
        letter->LoadData(nullptr, 1, &cursor, rows.data() + rows.size());
        base_.AddPicture(letter);
    }

    std::list<std::vector<unsigned char>> buffers_;
    BaseObject base_;
    std::unique_ptr<Font> font_;
};

void BM_TextObjectSetText(benchmark::State& state) {
    QuarterFont letters;
    TextObject text(letters.font(), nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
    bool b = false;
    for (auto _ : state) {
        text.SetText((b ? kLineB : kLineA).c_str(), 10, 30, TextObjectNS::Left);
        b = !b;
        benchmark::DoNotOptimize(text.GetLength());
    }
    if (text.GetLength() < 64 * 5) state.SkipWithError("the line was not drawn");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

void BM_PangoLayoutAndDraw(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 900, 32);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(description, kGlyphHeight * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    bool b = false;
    int width = 0;
    for (auto _ : state) {
        const std::string& line = b ? kLineB : kLineA;
        b = !b;
        pango_layout_set_text(layout, line.c_str(), static_cast<int>(line.size()));
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.8);
        cairo_move_to(cr, 10, 2);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
        pango_layout_get_pixel_size(layout, &width, nullptr);
        benchmark::DoNotOptimize(width);
    }
    if (width < 64 * 5) state.SkipWithError("the line was not laid out");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
    pango_font_description_free(description);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(BM_TextObjectSetText);
BENCHMARK(BM_PangoLayoutAndDraw);

}  // namespace
