// The text filter laying a rendered 2000 x 400 text (colour and anti-aliased
// transparency bitmaps) over the centre of a 6000 x 4000 24-bit picture with
// an elliptic mask, against the peers compositing the same text as an RGBA
// image over the picture as BGRA (alpha 255 - mask): libvips
// vips_composite2 (over) and MagickWand MagickCompositeImage (over).
// Ours pulls the whole picture through the filter from a source that copies
// its rows in, asks the renderer (here a target that hands out prepared
// bitmaps) and composites, so each iteration also reads and writes the
// whole picture once, as the peers make a whole new picture.  Argument 0:
// threads, 1 or 0 (the default: the cores for ours, the libraries' own
// default for the peers).  Times are wall-clock; "MPix/s" counts picture
// pixels per second.
#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/geometry/TextFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "bench/filters/BenchPicture.h"
#include "bench/filters/FilterBenchHarness.h"
#include "bench/pictures/Peers.h"

namespace {

using filterbench::kHeight;
using filterbench::kWidth;
constexpr int kTextWidth = 2000, kTextHeight = 400;
// The text's bottom left corner on the picture: centred.
constexpr int kTextX = (kWidth - kTextWidth) / 2, kTextY = (kHeight - kTextHeight) / 2;

// Ramps with noise and the elliptic mask.
const filterbench::BenchPicture& Source() {
    static const filterbench::BenchPicture picture(kWidth, kHeight, 7);
    return picture;
}

// A rendered text: glyph-like strokes (a grid of letter cells with
// vertical and horizontal bars) fully covering, a two-pixel anti-aliased
// rim, and nothing elsewhere; white with a little colour noise.  As packed
// DIBs for ours (rows bottom-up, 4-byte aligned) and as BGRA for the peers.
struct RenderedText {
    std::vector<unsigned char> colour, alpha, bgra;
    RenderedText() {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = kTextWidth;
        header.biHeight = kTextHeight;
        header.biPlanes = 1;
        header.biBitCount = 24;
        const std::size_t colourStride = (kTextWidth * 3 + 3) / 4 * 4, alphaStride = (kTextWidth + 3) / 4 * 4;
        colour.assign(sizeof header + colourStride * kTextHeight, 0);
        std::memcpy(colour.data(), &header, sizeof header);
        header.biBitCount = 8;
        alpha.assign(sizeof header + alphaStride * kTextHeight, 255);
        std::memcpy(alpha.data(), &header, sizeof header);
        bgra.assign(4u * kTextWidth * kTextHeight, 0);
        std::mt19937 random(3);
        for (int y = 0; y < kTextHeight; ++y)
            for (int x = 0; x < kTextWidth; ++x) {
                // Distance to the nearest stroke of the cell (cells 80 x 160,
                // strokes 10 wide), 0 inside.
                const int cx = x % 80, cy = y % 160;
                const int toVertical = std::min(std::abs(cx - 15), std::abs(cx - 55)) - 5;
                const int toHorizontal = std::min({std::abs(cy - 20), std::abs(cy - 80), std::abs(cy - 140)}) - 5;
                const int distance = std::max(0, std::min(toVertical, cx > 10 && cx < 60 ? toHorizontal : 99));
                const unsigned char a = distance == 0 ? 0 : distance == 1 ? 96 : distance == 2 ? 192 : 255;
                unsigned char* c = colour.data() + sizeof header + colourStride * y + 3 * x;
                c[0] = c[1] = c[2] = static_cast<unsigned char>(235 + random() % 20);
                alpha[sizeof header + alphaStride * y + x] = a;
                // The peers' images are top-down: row y of ours is their row
                // height - 1 - y, as the picture's are.
                unsigned char* q = &bgra[4u * (static_cast<std::size_t>(kTextHeight - 1 - y) * kTextWidth + x)];
                std::memcpy(q, c, 3);
                q[3] = static_cast<unsigned char>(255 - a);
            }
    }
};

const RenderedText& Text() {
    static const RenderedText text;
    return text;
}

// The host's side: answers the render request with the prepared bitmaps,
// placed so that their centre lies on the picture's centre (position 9).
class RendererTarget final : public platform::com::UncountedComObject<IAnimFilterSrcCallsThis> {
public:
    HRESULT STDMETHODCALLTYPE SetSize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetHotspot(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrigsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* w, int* h, double) override {
        *w = *h = -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char*, char**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override {
        *dpi = 300;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendEvent(const char*, unsigned int message, void* data) override {
        if (message != kTextRenderMessage) return S_OK;
        auto* request = static_cast<TextRenderRequest*>(data);
        request->colourBitmap = reinterpret_cast<BITMAPINFOHEADER*>(const_cast<unsigned char*>(Text().colour.data()));
        request->alphaBitmap = reinterpret_cast<BITMAPINFOHEADER*>(const_cast<unsigned char*>(Text().alpha.data()));
        request->hotspotX = kWidth / 2 - kTextX;
        request->hotspotY = kHeight / 2 - kTextY;
        request->release = [](TextRenderRequest*) {};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Request(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unrequest(const char*) override { return S_OK; }
};

void SetRate(benchmark::State& state) { filterbench::SetRate(state, kWidth, kHeight); }

CTextFilter* MakeOurs(filterbench::SourcePicture& source, RendererTarget& target) {
    Text();
    auto* filter = new CTextFilter;
    static_cast<IAnimFilter*>(filter)->AddRef();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    filter->SetDest(static_cast<IAnimFilterSrcCallsThis*>(&target));
    filter->SetParameters("pos=9, txt=Text", 1);
    return filter;
}

// The text's top edge in the peers' top-down rows.
constexpr int kTextTop = kHeight - kTextY - kTextHeight;

bool VipsComposite(VipsImage* image, VipsImage* text, VipsImage** out) {
    return vips_composite2(image, text, out, VIPS_BLEND_MODE_OVER, "x", kTextX, "y", kTextTop, nullptr) == 0;
}

// "Over" on every side; the peers blend in floating point (libvips in
// linear light unless told otherwise), ours in integers, and where the
// picture's mask is soft the alphas combine differently: apart over the
// text's anti-aliased rim, equal elsewhere.
bool SameWork(benchmark::State& state, bool magick) {
    const filterbench::Tolerance tolerance{255, 25, 255, 1};
    return filterbench::SameWork(
        state, magick ? "TextComposite against ImageMagick" : "TextComposite against libvips", tolerance,
        [&](filterbench::PackedPicture& ours, filterbench::PackedPicture& peer) {
            filter_testing::SetRowBandThreads(0);
            {
                filterbench::SourcePicture source(kWidth, kHeight, Source().rows, &Source().maskRows);
                RendererTarget target;
                ours = filterbench::PullOnce(MakeOurs(source, target));
            }
            peers::UseThreads(0);
            if (magick) {
                MagickWand* text = NewMagickWand();
                MagickConstituteImage(text, kTextWidth, kTextHeight, "BGRA", CharPixel, Text().bgra.data());
                peer = filterbench::MagickOnPictureOnce(Source(), true, [text](MagickWand* wand) {
                    return MagickCompositeImage(wand, text, OverCompositeOp, kTextX, kTextTop);
                });
                DestroyMagickWand(text);
            } else {
                VipsImage* textMemory = vips_image_new_from_memory(Text().bgra.data(), Text().bgra.size(), kTextWidth,
                                                                   kTextHeight, 4, VIPS_FORMAT_UCHAR);
                VipsImage* text = nullptr;
                vips_copy(textMemory, &text, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
                peer = filterbench::VipsOnPictureOnce(Source(), true, [text](VipsImage* image, VipsImage** out) {
                    return VipsComposite(image, text, out);
                });
                g_object_unref(text);
                g_object_unref(textMemory);
            }
        });
}

void BM_TextComposite_Ours(benchmark::State& state) {
    if (!SameWork(state, false)) return;
    filter_testing::SetRowBandThreads(static_cast<int>(state.range(0)));
    filterbench::SourcePicture source(kWidth, kHeight, Source().rows, &Source().maskRows);
    RendererTarget target;
    filterbench::TimeWholePulls(state, MakeOurs(source, target), kWidth, kHeight);
}

void BM_TextComposite_Vips(benchmark::State& state) {
    if (!SameWork(state, false)) return;
    peers::UseThreads(state.range(0));
    const std::vector<unsigned char> base = Source().Packed(true);
    VipsImage* baseMemory = vips_image_new_from_memory(base.data(), base.size(), kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
    VipsImage* textMemory = vips_image_new_from_memory(Text().bgra.data(), Text().bgra.size(), kTextWidth,
                                                       kTextHeight, 4, VIPS_FORMAT_UCHAR);
    VipsImage* in = nullptr;
    VipsImage* text = nullptr;
    vips_copy(baseMemory, &in, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    vips_copy(textMemory, &text, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    filterbench::TimeVipsToMemory(state, in,
                                  [text](VipsImage* image, VipsImage** out) { return VipsComposite(image, text, out); });
    g_object_unref(in);
    g_object_unref(text);
    g_object_unref(textMemory);
    g_object_unref(baseMemory);
    SetRate(state);
}

void BM_TextComposite_Magick(benchmark::State& state) {
    if (!SameWork(state, true)) return;
    peers::UseThreads(state.range(0));
    MagickWand* text = NewMagickWand();
    MagickConstituteImage(text, kTextWidth, kTextHeight, "BGRA", CharPixel, Text().bgra.data());
    filterbench::TimeMagickOnPicture(state, Source(), true, [text](MagickWand* wand) {
        return MagickCompositeImage(wand, text, OverCompositeOp, kTextX, kTextTop);
    });
    DestroyMagickWand(text);
    SetRate(state);
}

BENCHMARK(BM_TextComposite_Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextComposite_Vips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextComposite_Magick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
