// A 256 x 256 run-length sprite in true colour with mask (opaque runs,
// partial runs, pixels with masks of their own, transparent stretches),
// loaded from encoded rows and blitted into an opaque true-colour back
// buffer, against pixman compositing the same unpacked sprite (r8g8b8
// colours through an a8 mask of 255 - transparency, OVER) into an r8g8b8
// target of the same size.  "MPix/s" counts sprite pixels per second.
// Before timing, each benchmark blits the sprite once both ways onto the
// same background and stops with an error unless the colours agree within
// kPixmanTolerance (reported as "maxdiff" and "PSNR_dB").
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "bench/support/PictureCompare.h"

namespace {

constexpr int kSize = 256;
constexpr int kPixels = kSize * kSize;

// The sprite rows as its loader reads them, and the same pixels unpacked:
// colours (blue, green, red) and transparency per pixel, row 0 first.
struct Sprite {
    std::vector<unsigned char> encoded;
    std::vector<unsigned char> colours = std::vector<unsigned char>(kPixels * 3, 0);
    std::vector<unsigned char> transparency = std::vector<unsigned char>(kPixels, 255);

    Sprite() {
        std::mt19937 random(7);
        const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        for (int row = 0; row < kSize; ++row) {
            std::vector<unsigned char> codes, rowColours;
            int x = 0;
            // One pixel that is not transparent, with its mask value.
            const auto pixel = [&](unsigned char mask) {
                const int i = row * kSize + x++;
                transparency[i] = mask;
                for (int k = 0; k < 3; ++k) {
                    colours[i * 3 + k] = static_cast<unsigned char>(random());
                    rowColours.push_back(colours[i * 3 + k]);
                }
            };
            while (x < kSize) {
                const int left = kSize - x;
                const int kind = left == 1 ? 2 : pick(0, 3);
                if (kind == 0) {  // transparent stretch
                    const int n = std::min(left, pick(1, 64));
                    codes.push_back(static_cast<unsigned char>(0xC0 | (n - 1)));
                    x += n;
                } else if (kind == 2) {  // pixels with a mask each, a third of them opaque
                    const int n = std::min(left, pick(1, 64));
                    codes.push_back(static_cast<unsigned char>(0x80 | (n - 1)));
                    for (int k = 0; k < n; ++k) {
                        const auto mask = static_cast<unsigned char>(pick(0, 2) == 0 ? 0 : pick(1, 254));
                        codes.push_back(mask);
                        pixel(mask);
                    }
                } else {  // a run sharing one mask value: opaque (1) or partial (3)
                    const int n = std::min(left, pick(2, 129));
                    const auto mask = static_cast<unsigned char>(kind == 1 ? 0 : pick(1, 254));
                    codes.push_back(static_cast<unsigned char>(n - 2));
                    codes.push_back(mask);
                    for (int k = 0; k < n; ++k) pixel(mask);
                }
            }
            encoded.insert(encoded.end(), codes.begin(), codes.end());
            encoded.insert(encoded.end(), rowColours.begin(), rowColours.end());
        }
    }
};

const Sprite& TestSprite() {
    static const Sprite sprite;
    return sprite;
}

// Background colours of the targets, the same in both.
std::vector<unsigned char> Background() {
    std::vector<unsigned char> bytes(kPixels * 3);
    std::mt19937 random(3);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

void SetRate(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

// The sprite loaded from its encoded rows (which it points into).
struct LoadedSprite {
    std::vector<unsigned char> buffer = TestSprite().encoded;
    ObjectPicture picture{nullptr, "bench", "bench.bmp", "bench_m.bmp"};

    LoadedSprite() {
        picture.SetPicGeometry(kSize, kSize, 0, 0, kSize, kSize);
        unsigned char* cursor = buffer.data();
        picture.LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }
};

// An opaque true-colour back buffer over the background.
struct BackBuffer {
    PDibPicture picture{24, kSize, kSize, 1, 0};

    BackBuffer() {
        const std::vector<unsigned char> background = Background();
        for (int row = 0; row < kSize; ++row) {
            std::copy_n(background.data() + row * kSize * 3, kSize * 3, picture.GetDataRow(row));
        }
    }
    benchsupport::PackedPicture Packed() const {
        benchsupport::PackedPicture out{kSize, kSize, 3, std::vector<unsigned char>(kPixels * 3)};
        for (int row = 0; row < kSize; ++row)
            std::copy_n(picture.GetDataRow(row), kSize * 3, out.pixels.data() + row * kSize * 3);
        return out;
    }
};

// The unpacked sprite and an r8g8b8 target over the background for pixman.
class PixmanSprite {
public:
    PixmanSprite() {
        const Sprite& data = TestSprite();
        std::copy(data.colours.begin(), data.colours.end(), Bytes(source_));
        const std::vector<unsigned char> background = Background();
        std::copy(background.begin(), background.end(), Bytes(target_));
        std::transform(data.transparency.begin(), data.transparency.end(), Bytes(mask_),
                       [](unsigned char t) { return static_cast<unsigned char>(255 - t); });
        source_image_ = pixman_image_create_bits(PIXMAN_r8g8b8, kSize, kSize, source_.data(), kStride);
        target_image_ = pixman_image_create_bits(PIXMAN_r8g8b8, kSize, kSize, target_.data(), kStride);
        mask_image_ = pixman_image_create_bits(PIXMAN_a8, kSize, kSize, mask_.data(), kSize);
    }
    ~PixmanSprite() {
        pixman_image_unref(source_image_);
        pixman_image_unref(target_image_);
        pixman_image_unref(mask_image_);
    }
    PixmanSprite(const PixmanSprite&) = delete;
    PixmanSprite& operator=(const PixmanSprite&) = delete;

    void Composite() {
        pixman_image_composite32(PIXMAN_OP_OVER, source_image_, mask_image_, target_image_, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
    }
    benchsupport::PackedPicture Packed() {
        return {kSize, kSize, 3, std::vector<unsigned char>(Bytes(target_), Bytes(target_) + kPixels * 3)};
    }

private:
    static constexpr int kStride = kSize * 3;  // a multiple of 4, as pixman wants
    static unsigned char* Bytes(std::vector<uint32_t>& words) { return reinterpret_cast<unsigned char*>(words.data()); }

    std::vector<uint32_t> source_ = std::vector<uint32_t>(kPixels * 3 / 4);
    std::vector<uint32_t> target_ = std::vector<uint32_t>(kPixels * 3 / 4);
    std::vector<uint32_t> mask_ = std::vector<uint32_t>(kPixels / 4);
    pixman_image_t* source_image_ = nullptr;
    pixman_image_t* target_image_ = nullptr;
    pixman_image_t* mask_image_ = nullptr;
};

// How far pixman's colours may lie from ours: the same blend with 8-bit
// weights, rounded otherwise.
constexpr benchsupport::Tolerance kPixmanTolerance{.maxColour = 1, .minPsnr = 50};

// True when the sprite blitted once and pixman's composite agree.
bool SameSprite(benchmark::State& state) {
    return benchsupport::SameWork(state, "sprite against pixman", kPixmanTolerance,
                                  [](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
                                      LoadedSprite sprite;
                                      BackBuffer once;
                                      sprite.picture.Blit(&once.picture, 0, 0, nullptr);
                                      ours = once.Packed();
                                      PixmanSprite reference;
                                      reference.Composite();
                                      peer = reference.Packed();
                                  });
}

void BM_SpriteBlit_16M_Masked(benchmark::State& state) {
    if (!SameSprite(state)) return;
    LoadedSprite sprite;
    BackBuffer backBuffer;
    for (auto _ : state) {
        sprite.picture.Blit(&backBuffer.picture, 0, 0, nullptr);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_SpriteBlit_16M_Masked);

void BM_PixmanSpriteOverA8(benchmark::State& state) {
    if (!SameSprite(state)) return;
    PixmanSprite pixman;
    for (auto _ : state) {
        pixman.Composite();
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_PixmanSpriteOverA8);

}  // namespace
