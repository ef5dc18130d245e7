// Glyph creation against the glyph cache: a cold glyph is measured through
// the outline call and rendered into a ShapePicture; a cached one is a table
// look-up.  Fonts of the pinned Liberation Sans file at 16 pixels (one-bit
// glyphs) and 24 pixels (grey glyphs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "Platform/testing/FontFileOverride.h"

namespace {

constexpr const char* kFace = "GlyphBench Sans";
constexpr const char* kFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr unsigned char kFirst = 33;  // the printable ASCII characters
constexpr unsigned char kLast = 126;

std::shared_ptr<LiveFont> PinnedFont(LONG height) {
    platform::SetFontFileOverride(kFace, kFile);
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, kFace, LF_FACESIZE - 1);
    return LiveFont::GetLiveFont(font);
}

void BM_ColdGlyph(benchmark::State& state) {
    const LONG height = static_cast<LONG>(-state.range(0));
    LiveFont::FlushCache();
    std::shared_ptr<LiveFont> font = PinnedFont(height);
    unsigned char c = kFirst;
    for (auto _ : state) {
        if (c > kLast) {
            // Every character has its glyph: start again with a new font.
            state.PauseTiming();
            LiveFont::FlushCache();
            font = PinnedFont(height);
            c = kFirst;
            state.ResumeTiming();
        }
        LiveFont::Glyph* glyph = font->GetGlyph(c++);
        benchmark::DoNotOptimize(glyph->GetAdvanceWidth());
        benchmark::DoNotOptimize(glyph->GetPic(0));
    }
    state.SetItemsProcessed(state.iterations());
    LiveFont::FlushCache();
}
BENCHMARK(BM_ColdGlyph)->Arg(16)->Arg(24);

void BM_CachedGlyph(benchmark::State& state) {
    LiveFont::FlushCache();
    std::shared_ptr<LiveFont> font = PinnedFont(static_cast<LONG>(-state.range(0)));
    for (unsigned c = kFirst; c <= kLast; ++c) font->GetGlyph(static_cast<unsigned char>(c))->GetPic(0);
    unsigned char c = kFirst;
    for (auto _ : state) {
        LiveFont::Glyph* glyph = font->GetGlyph(c);
        benchmark::DoNotOptimize(glyph->GetAdvanceWidth());
        benchmark::DoNotOptimize(glyph->GetPic(0));
        c = c == kLast ? kFirst : static_cast<unsigned char>(c + 1);
    }
    state.SetItemsProcessed(state.iterations());
    LiveFont::FlushCache();
}
BENCHMARK(BM_CachedGlyph)->Arg(16)->Arg(24);

}  // namespace
