// TextObject::SetText of a 64-character line in a quarter-pixel picture font
// of 20-pixel glyphs (true colour with a mask: antialiased edges), against
// two peers:
//  - pixman doing the same work with the same font: laying the line out in
//    quarter pixels by the glyphs' advances and compositing each glyph's
//    picture (premultiplied ARGB) at its pixel and phase into a cleared
//    ARGB image;
//  - Pango laying out and drawing the same line in another kind of font,
//    the outline font Liberation Sans at 20 pixels, with pangocairo on an
//    ARGB image surface (its name says so: glyphs rasterised from outlines
//    and cached, not pictures).
//
// Each iteration sets one of two lines that differ in their last character
// (so no side can keep the previous result) and renders it: the text
// object measures the line, re-initialises and clears its picture and blits
// every glyph at its quarter-pixel phase; pixman clears its image and
// composites the glyphs; Pango sets the layout's text, clears the surface
// and shows the layout.  All keep their fonts and glyphs between
// iterations, as a running page does.
//
// Before timing: the text object's picture and pixman's image must hold the
// same pixels (opaque colours equal, the half-covered edges within one step
// of rounding in premultiplied form); Pango, drawing other glyphs, must lay
// out every character of the line with a glyph of its font and draw them.
//
// Report the ratio of BM_TextObjectSetText to BM_Peer_PixmanGlyphCompose
// (same run), and to BM_Peer_PangoOutlineFontLayoutAndDraw for the cost of
// outline fonts.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kGlyphHeight = 20;
constexpr int kDescent = 4;  // rows below the baseline
constexpr int kFirst = 0x20, kLast = 0x7E;

const std::string kLineA = "The quick brown fox jumps over the lazy dog while 2 birds sing.A";
const std::string kLineB = "The quick brown fox jumps over the lazy dog while 2 birds sing.B";
static_assert(sizeof("The quick brown fox jumps over the lazy dog while 2 birds sing.A") - 1 == 64);

// ---- The font's design -------------------------------------------------------------

// The printable characters, each in four phase variants: widths from 6 to 14
// pixels (a space has none), advances in quarter pixels; a transparent
// column on each side and half-covered pixels inside them.
int GlyphWidth(int c) { return c == ' ' ? 0 : 6 + (c * 7) % 9; }
int GlyphAdvance(int c) { return c == ' ' ? 22 : 4 * GlyphWidth(c) + (c % 4); }

struct GlyphPixel {
    std::uint8_t blue, green, red;
    std::uint8_t mask;  // 0 opaque, 255 transparent
};

// Pixel x of row `row` (0 the top) of the character's variant.
GlyphPixel DesignedPixel(int c, int phase, int x, int row) {
    const int width = GlyphWidth(c);
    const std::uint8_t mask = x == 0 || x == width - 1 ? 255 : x == 1 || x == width - 2 ? 128 : 0;
    return {static_cast<std::uint8_t>(20 + row), static_cast<std::uint8_t>(40 + phase), static_cast<std::uint8_t>(c),
            mask};
}

// The font as the engine's pictures.
class QuarterFont {
public:
    QuarterFont() {
        for (int c = kFirst; c <= kLast; ++c) {
            for (int phase = 0; phase < 4; ++phase) AddLetter(c, phase);
        }
        font_ = std::make_unique<Font>(&base_, "bench", "q", 0, 16, kDescent, 24);
    }
    Font* font() { return font_.get(); }

private:
    void AddLetter(int c, int phase) {
        char name[8];
        std::snprintf(name, sizeof name, "q%02x%d", c, phase);
        auto* letter = new ObjectPicture(nullptr, name, "glyph.bmp", "glyph-mask.bmp");
        const int width = GlyphWidth(c);
        const int height = width == 0 ? 0 : kGlyphHeight;
        letter->SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, kDescent,
                               static_cast<short>(GlyphAdvance(c)), kGlyphHeight);
        std::vector<unsigned char>& rows = buffers_.emplace_back();
        const int inner = width - 2;
        // The sprite rows: a transparent pixel, the inner pixels each with
        // its mask value, a transparent pixel; then the inner pixels'
        // colours.  The sprite's rows run from the picture's bottom up.
        for (int k = 0; k < height; ++k) {
            const int row = height - 1 - k;
            rows.push_back(0xC0);
            rows.push_back(static_cast<unsigned char>(0x80 | (inner - 1)));
            for (int x = 1; x <= inner; ++x) rows.push_back(DesignedPixel(c, phase, x, row).mask);
            rows.push_back(0xC0);
            for (int x = 1; x <= inner; ++x) {
                const GlyphPixel p = DesignedPixel(c, phase, x, row);
                rows.push_back(p.blue);
                rows.push_back(p.green);
                rows.push_back(p.red);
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

// ---- pixman with the same font -------------------------------------------------------

// Premultiplied ARGB, as pixman keeps it: (alpha, red, green, blue).
std::uint32_t Premultiplied(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const auto times = [alpha](int v) { return static_cast<std::uint32_t>((v * alpha + 127) / 255); };
    return static_cast<std::uint32_t>(alpha) << 24 | times(red) << 16 | times(green) << 8 | times(blue);
}

// The font's glyphs as pixman images, and the line composited from them
// into a cleared image as wide as the widest line can be.
class PixmanText {
public:
    static constexpr int kWidth = 900;

    PixmanText() {
        for (int c = kFirst; c <= kLast; ++c) {
            const int width = GlyphWidth(c);
            for (int phase = 0; phase < 4 && width > 0; ++phase) {
                std::vector<std::uint32_t>& bits = bits_.emplace_back(static_cast<size_t>(width) * kGlyphHeight);
                for (int row = 0; row < kGlyphHeight; ++row) {
                    for (int x = 0; x < width; ++x) {
                        const GlyphPixel p = DesignedPixel(c, phase, x, row);
                        bits[static_cast<size_t>(row) * width + x] =
                            Premultiplied(static_cast<std::uint8_t>(255 - p.mask), p.red, p.green, p.blue);
                    }
                }
                glyphs_[c - kFirst][phase] =
                    pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kGlyphHeight, bits.data(), width * 4);
            }
        }
        target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kGlyphHeight, targetBits_.data(), kWidth * 4);
    }
    ~PixmanText() {
        for (auto& variants : glyphs_) {
            for (pixman_image_t* glyph : variants) {
                if (glyph != nullptr) pixman_image_unref(glyph);
            }
        }
        pixman_image_unref(target_);
    }
    PixmanText(const PixmanText&) = delete;
    PixmanText& operator=(const PixmanText&) = delete;

    // Lays the line out from x = 0 in quarter pixels and composites it;
    // answers the pixels it covers: to the right end of its last glyph, and
    // one more when the pen ends within a pixel beyond it.
    int Compose(const std::string& line) {
        static const pixman_color_t none{0, 0, 0, 0};
        static const pixman_rectangle16_t all{0, 0, kWidth, kGlyphHeight};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &none, 1, &all);
        int pen = 0;  // quarter pixels
        int right = 0;
        for (const char ch : line) {
            const int c = static_cast<unsigned char>(ch);
            if (c < kFirst || c > kLast) continue;
            if (pixman_image_t* glyph = glyphs_[c - kFirst][pen % 4]) {
                pixman_image_composite32(PIXMAN_OP_OVER, glyph, nullptr, target_, 0, 0, 0, 0, pen / 4, 0, GlyphWidth(c),
                                         kGlyphHeight);
                right = std::max(right, pen / 4 + GlyphWidth(c));
            }
            pen += GlyphAdvance(c);
        }
        return pen % 4 != 0 && right < pen / 4 + 1 ? right + 1 : right;
    }
    // The premultiplied pixel (x, y), y from the top.
    std::uint32_t Pixel(int x, int y) const { return targetBits_[static_cast<size_t>(y) * kWidth + x]; }

private:
    std::vector<std::vector<std::uint32_t>> bits_;
    std::array<std::array<pixman_image_t*, 4>, kLast - kFirst + 1> glyphs_{};
    std::vector<std::uint32_t> targetBits_ = std::vector<std::uint32_t>(static_cast<size_t>(kWidth) * kGlyphHeight);
    pixman_image_t* target_ = nullptr;
};

// ---- Pango with an outline font -------------------------------------------------------

class PangoText {
public:
    PangoText() {
        pango_font_description_set_absolute_size(description_, kGlyphHeight * PANGO_SCALE);
        pango_layout_set_font_description(layout_, description_);
    }
    ~PangoText() {
        pango_font_description_free(description_);
        g_object_unref(layout_);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    // Lays the line out, clears the surface and draws it; answers its width.
    int Draw(const std::string& line) {
        pango_layout_set_text(layout_, line.c_str(), static_cast<int>(line.size()));
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_set_source_rgb(cr_, 0.2, 0.3, 0.8);
        cairo_move_to(cr_, 10, 2);
        pango_cairo_show_layout(cr_, layout_);
        cairo_surface_flush(surface_);
        int width = 0;
        pango_layout_get_pixel_size(layout_, &width, nullptr);
        return width;
    }
    PangoLayout* layout() const { return layout_; }
    // The count of pixels with any coverage.
    long InkedPixels() const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        long inked = 0;
        for (int y = 0; y < cairo_image_surface_get_height(surface_); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(stride) * y);
            for (int x = 0; x < cairo_image_surface_get_width(surface_); ++x) inked += (row[x] >> 24) != 0;
        }
        return inked;
    }

private:
    cairo_surface_t* surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 900, 32);
    cairo_t* cr_ = cairo_create(surface_);
    PangoLayout* layout_ = pango_cairo_create_layout(cr_);
    PangoFontDescription* description_ = pango_font_description_from_string("Liberation Sans");
};

// ---- The same work --------------------------------------------------------------------

// Premultiplying rounds: a half-covered pixel may differ by one step.
constexpr int kPremultipliedStep = 1;

// True when the text object's picture of each line and pixman's image hold
// the same pixels: the picture's columns against the image's from x = 0, its
// rows (counted from the top) against the image's, and nothing of pixman's
// beyond the picture; otherwise the benchmark stops with the first pixel
// that differs.
bool SameGlyphsComposed(benchmark::State& state) {
    QuarterFont letters;
    TextObject text(letters.font(), nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
    PixmanText pixman;
    for (const std::string* line : {&kLineA, &kLineB}) {
        text.SetText(line->c_str(), 10, 30, TextObjectNS::Left);
        const PDibPicture* picture = text.GetPicture();
        const int width = pixman.Compose(*line);
        std::string difference;
        if (picture == nullptr || picture->GetXSize() != width || picture->GetYSize() != kGlyphHeight) {
            difference = "the text object's picture is " +
                         (picture ? std::to_string(picture->GetXSize()) + " x " + std::to_string(picture->GetYSize())
                                  : std::string("missing")) +
                         ", pixman's line " + std::to_string(width) + " x " + std::to_string(kGlyphHeight);
        }
        for (int y = 0; difference.empty() && y < kGlyphHeight; ++y) {
            for (int x = 0; difference.empty() && x < PixmanText::kWidth; ++x) {
                std::uint32_t ours = 0;
                if (x < width) {
                    const unsigned char* colour = picture->GetDataRow(kGlyphHeight - 1 - y, x);
                    const unsigned char mask = *picture->GetMaskRow(kGlyphHeight - 1 - y, x);
                    ours = Premultiplied(static_cast<std::uint8_t>(255 - mask), colour[2], colour[1], colour[0]);
                }
                const std::uint32_t theirs = pixman.Pixel(x, y);
                bool same = true;
                for (int shift = 0; shift < 32; shift += 8) {
                    same = same && std::abs(static_cast<int>((ours >> shift) & 0xFF) -
                                            static_cast<int>((theirs >> shift) & 0xFF)) <= kPremultipliedStep;
                }
                if (same) continue;
                char text[200];
                std::snprintf(text, sizeof text,
                              "line ending \"%c\", pixel (%d, %d) from the top left: the text object's premultiplied "
                              "ARGB %08x, pixman's %08x",
                              line->back(), x, y, ours, theirs);
                difference = text;
            }
        }
        if (!difference.empty()) {
            benchsupport::StopOnMismatch(state, difference);
            return false;
        }
    }
    return true;
}

// True when Pango lays out both lines with a glyph of its font for every
// character and draws them; otherwise the benchmark stops with what it did.
bool PangoDrawsEveryCharacter(benchmark::State& state) {
    PangoText pango;
    for (const std::string* line : {&kLineA, &kLineB}) {
        pango.Draw(*line);
        const int unknown = pango_layout_get_unknown_glyphs_count(pango.layout());
        int glyphs = 0;
        for (GSList* run = pango_layout_get_line_readonly(pango.layout(), 0)->runs; run != nullptr; run = run->next)
            glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
        const long inked = pango.InkedPixels();
        if (unknown == 0 && glyphs == static_cast<int>(line->size()) &&
            pango_layout_get_line_count(pango.layout()) == 1 && inked > 0)
            continue;
        benchsupport::StopOnMismatch(state, "Pango laid out the line of " + std::to_string(line->size()) +
                                                " characters as " + std::to_string(glyphs) + " glyphs, " +
                                                std::to_string(unknown) + " unknown, " + std::to_string(inked) +
                                                " pixels inked");
        return false;
    }
    return true;
}

// ---- The benchmarks -----------------------------------------------------------------

void BM_TextObjectSetText(benchmark::State& state) {
    if (!SameGlyphsComposed(state)) return;
    QuarterFont letters;
    TextObject text(letters.font(), nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
    bool b = false;
    for (auto _ : state) {
        text.SetText((b ? kLineB : kLineA).c_str(), 10, 30, TextObjectNS::Left);
        b = !b;
        benchmark::DoNotOptimize(text.GetLength());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

void BM_Peer_PixmanGlyphCompose(benchmark::State& state) {
    if (!SameGlyphsComposed(state)) return;
    PixmanText pixman;
    bool b = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixman.Compose(b ? kLineB : kLineA));
        b = !b;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

void BM_Peer_PangoOutlineFontLayoutAndDraw(benchmark::State& state) {
    if (!PangoDrawsEveryCharacter(state)) return;
    PangoText pango;
    bool b = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pango.Draw(b ? kLineB : kLineA));
        b = !b;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}

BENCHMARK(BM_TextObjectSetText);
BENCHMARK(BM_Peer_PixmanGlyphCompose);
BENCHMARK(BM_Peer_PangoOutlineFontLayoutAndDraw);

}  // namespace
