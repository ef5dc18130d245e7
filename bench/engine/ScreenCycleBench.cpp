// One animation cycle of a 1024 x 768 true-colour screen with 1,000 (4,000
// and 16,000 for the growth) active objects of 64 x 64 (run-length sprites
// with soft mask edges, z-orders 0-15, each moving 1-3 pixels per cycle),
// drawn into a headless window:
//  - as the screen does it, redrawing the dirty areas only;
//  - the same screen forced to redraw everything every cycle;
//  - pixman clearing the screen and compositing the same sprites in z-order
//    (OVER), on 32-bit pixels (a8r8g8b8 sprites with their masks folded in,
//    premultiplied, into x8r8g8b8: its fast path) and on 24-bit pixels
//    (r8g8b8 colours through a8 masks into r8g8b8: its slow path).
// Each runs with all objects moving and with 100 of them moving.  A second
// scene moves 20 sprites (80 and 320 for the growth) over a still
// full-screen picture, so that the redraw of the dirty areas is measured
// against a whole redraw.
//
// Before timing, each benchmark checks that the two sides show the same
// picture (see SamePictureAsPixman and the partial scene) and stops with
// the difference otherwise.  "maxDiff32", "psnr32" (and 24) give how close
// our window is to pixman's picture.
//
// Counters: "cleared" and "drawn" are the pixels cleared and drawn per
// cycle (the screen's: the area of its dirty rectangles, and of each drawn
// object's rectangle within the dirty rectangles it is drawn into); "rects"
// the number of the screen's dirty rectangles per cycle.  The ratios time
// both sides in the same process, interleaved sample by sample, and take
// the median of the samples' ratios: "xPixman32" and "xPixman24" are the
// cycle's CPU time over pixman's on the same scene (above 1: slower),
// "xPixman32Shown" the same over pixman's 32-bit cycle followed by its
// copy of the picture to pixels like the window's (the screen's cycle
// includes that copy), "xPixman32Wall" the same as "xPixman32" on wall
// time, "cpu_ms" and "wall_ms" the cycle's median times (pixman's beside
// them), "us_per_object" (and pixman's) the CPU time per object, for the
// growth; "xRedraw" ("xRedrawWall") the dirty-area cycle's CPU (wall)
// time over a whole redraw's of the same scene, "xRedrawWarm" the same with
// each side's samples in warm blocks; "x4000per1000" the CPU per
// object with 4,000 objects over that with 1,000; "xScalarKernels" the
// cycle over the same cycle on the scalar pixel kernels (below 1: the
// vector kernels gain).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/simd/PixelKernels.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/ScopedKernelLevels.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "bench/support/PictureCompare.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprite = 64;
constexpr int kSpritePixels = kSprite * kSprite;
constexpr int kPictures = 16;  // distinct sprites, shared by the objects
constexpr int kZOrders = 16;

// A disc of diameter 64 whose edge fades over three pixels: transparency
// per pixel (0 opaque, 255 transparent) and colours (blue, green, red), row
// 0 first; and the rows encoded as the sprite loader reads them.  Or an
// opaque picture of the whole screen, the still background.
struct SpriteData {
    int width = kSprite;
    int height = kSprite;
    std::vector<unsigned char> encoded;
    std::vector<unsigned char> colours = std::vector<unsigned char>(kSpritePixels * 3, 0);
    std::vector<unsigned char> transparency = std::vector<unsigned char>(kSpritePixels, 255);

    static SpriteData Background() {
        SpriteData data;
        data.width = kWidth;
        data.height = kHeight;
        data.colours.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
        data.transparency.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* c = &data.colours[(static_cast<size_t>(row) * kWidth + x) * 3];
                c[0] = static_cast<unsigned char>(x / 4);
                c[1] = static_cast<unsigned char>(row / 3);
                c[2] = static_cast<unsigned char>(x + row);
            }
            data.EncodeRow(row);
        }
        return data;
    }

    SpriteData() = default;
    explicit SpriteData(int index) {
        for (int row = 0; row < kSprite; ++row) {
            for (int x = 0; x < kSprite; ++x) {
                const double dx = x + 0.5 - kSprite / 2.0, dy = row + 0.5 - kSprite / 2.0;
                const double inside = kSprite / 2.0 - std::sqrt(dx * dx + dy * dy);  // pixels inside the edge
                const int i = row * kSprite + x;
                transparency[i] = inside >= 3 ? 0 : inside <= 0 ? 255 : static_cast<unsigned char>(255 - inside * 85);
                colours[i * 3 + 0] = static_cast<unsigned char>(index * 15 + x);
                colours[i * 3 + 1] = static_cast<unsigned char>(255 - index * 13 - row);
                colours[i * 3 + 2] = static_cast<unsigned char>(index * 40 + x + row);
            }
            EncodeRow(row);
        }
    }

    // Codes: 0xC0 | (n - 1) skips n transparent pixels; 0x80 | (n - 1) gives
    // n pixels with a mask byte each; n - 2 and one mask byte give a run of
    // n pixels sharing it.  The row's colours follow its codes.
    void EncodeRow(int row) {
        const unsigned char* t = &transparency[static_cast<size_t>(row) * width];
        std::vector<unsigned char> codes, rowColours;
        int x = 0;
        while (x < width) {
            int n = 1;
            if (t[x] == 255) {
                while (x + n < width && n < 64 && t[x + n] == 255) ++n;
                codes.push_back(static_cast<unsigned char>(0xC0 | (n - 1)));
            } else if (t[x] == 0 && x + 1 < width && t[x + 1] == 0) {
                while (x + n < width && n < 129 && t[x + n] == 0) ++n;
                codes.push_back(static_cast<unsigned char>(n - 2));
                codes.push_back(0);
            } else {
                while (x + n < width && n < 64 && t[x + n] != 255 &&
                       !(t[x + n] == 0 && x + n + 1 < width && t[x + n + 1] == 0))
                    ++n;
                codes.push_back(static_cast<unsigned char>(0x80 | (n - 1)));
                for (int k = 0; k < n; ++k) codes.push_back(t[x + k]);
            }
            if (t[x] != 255) {
                const unsigned char* c = &colours[(static_cast<size_t>(row) * width + x) * 3];
                rowColours.insert(rowColours.end(), c, c + n * 3);
            }
            x += n;
        }
        encoded.insert(encoded.end(), codes.begin(), codes.end());
        encoded.insert(encoded.end(), rowColours.begin(), rowColours.end());
    }
};

const std::vector<SpriteData>& Sprites() {
    static const std::vector<SpriteData> sprites = [] {
        std::vector<SpriteData> all;
        for (int i = 0; i < kPictures; ++i) all.emplace_back(i);
        return all;
    }();
    return sprites;
}

// A sprite picture loaded from its encoded rows (which it points into).
struct LoadedSprite {
    std::vector<unsigned char> buffer;
    ObjectPicture picture{nullptr, "bench", "bench.bmp", "bench_m.bmp"};

    explicit LoadedSprite(const SpriteData& data) : buffer(data.encoded) {
        const auto w = static_cast<short>(data.width), h = static_cast<short>(data.height);
        picture.SetPicGeometry(w, h, 0, 0, w, h);
        unsigned char* cursor = buffer.data();
        picture.LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }
};

// Where the objects are and how they move: object i shows sprite i % 16 at
// z-order i % 16 (the later of equal z-orders in front) and moves by 1-3
// pixels a cycle along each axis, bouncing off the screen's edges.
struct Motion {
    struct Mover {
        int x, y, dx, dy;
    };
    std::vector<Mover> movers;
    int moving;

    Motion(int objects, int movingCount) : moving(movingCount) {
        std::mt19937 random(11);
        const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        const auto step = [&pick] { return pick(1, 3) * (pick(0, 1) == 0 ? -1 : 1); };
        for (int i = 0; i < objects; ++i)
            movers.push_back(Mover{pick(0, kWidth - kSprite), pick(0, kHeight - kSprite), step(), step()});
    }
    // Moves the first `moving` objects one step.
    void Step() {
        for (int i = 0; i < moving; ++i) {
            Mover& m = movers[i];
            if (m.x + m.dx < 0 || m.x + m.dx > kWidth - kSprite) m.dx = -m.dx;
            if (m.y + m.dy < 0 || m.y + m.dy > kHeight - kSprite) m.dy = -m.dy;
            m.x += m.dx;
            m.y += m.dy;
        }
    }
};

// The product's true-colour screen with its back buffer, as activation makes
// it, and a cycle that also counts what it clears and draws.
class BenchScreen : public LiveScreen16M {
public:
    BenchScreen() : LiveScreen16M(nullptr, kWidth, kHeight, nullptr) { AllocateBitmap(); }

    struct Work {
        int64_t cleared = 0;
        int64_t drawn = 0;
        int64_t rectangles = 0;
    };
    // AnimationCycle, with its dirty rectangles looked at before the copy.
    Work CountedCycle(HWND window, DWORD time) {
        CRectWithZOrderList dirty(1000);
        DWORD nextChange = 0xFFFFFFFF;
        if (m_pBitmap->Changed(m_nBitmapChangeCount, nextChange) != Picture::eUnchanged)
            dirty.AddTail(new CRectWithZOrder(0, 0, m_nSizeX + 1, m_nSizeY + 1, -32768));
        AnimationCyclePart1(dirty, time);
        Work work;
        work.rectangles = dirty.GetCount();
        for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
            const CRectWithZOrder& r = *dirty.GetNext(pos);
            const int64_t w = std::min<int64_t>(r.right, m_nSizeX - 1) - std::max(r.left, 0) + 1;
            const int64_t h = std::min<int64_t>(r.top, m_nSizeY - 1) - std::max(r.bottom, 0) + 1;
            if (w > 0 && h > 0) work.cleared += w * h;
            if (GetClipdrawCount() == 0) continue;
            for (int i = 0; i < GetClipdrawCount(); ++i) {
                const ActiveObject* object = GetClipdrawList()[i];
                if (r.zOrder > object->GetZOrder()) continue;
                const CRect2& o = object->GetLastDisplayRect();
                const int64_t ow = std::min<int64_t>({r.right, o.right, m_nSizeX - 1}) -
                                   std::max({r.left, static_cast<int32_t>(o.left), 0}) + 1;
                const int64_t oh = std::min<int64_t>({r.top, o.top, m_nSizeY - 1}) -
                                   std::max({r.bottom, static_cast<int32_t>(o.bottom), 0}) + 1;
                if (ow > 0 && oh > 0) work.drawn += ow * oh;
            }
        }
        if (GetClipdrawCount() == 0) work.cleared = 0;  // nothing to draw: nothing cleared
        ToScreen(window, dirty);
        while (!dirty.IsEmpty()) delete dirty.RemoveHead();
        return work;
    }
};

const SpriteData& BackgroundData() {
    static const SpriteData background = SpriteData::Background();
    return background;
}

// The screen's scene: the pictures outlive the screen, which owns the
// objects; the window is headless.  With a background, a still object of
// the screen's size lies behind the sprites.
class ScreenScene {
public:
    ScreenScene(int objects, int moving, bool background = false) : motion_(objects, moving) {
        for (const SpriteData& data : Sprites()) sprites_.push_back(std::make_unique<LoadedSprite>(data));
        window_ = platform::CreateWindowRecord(nullptr, kWidth, kHeight);
        screen_ = std::make_unique<BenchScreen>();
        if (background) {
            background_ = std::make_unique<LoadedSprite>(BackgroundData());
            auto* object = new ActiveObject(screen_.get(), 0);
            object->SetSequence(new FixedSequence(&background_->picture, object));
            object->MoveTo(CPoint32(0, 0), 0);
        }
        for (int i = 0; i < objects; ++i) {
            auto* object = new ActiveObject(screen_.get(), static_cast<short>(i % kZOrders));
            object->SetSequence(new FixedSequence(&sprites_[i % kPictures]->picture, object));
            objects_.push_back(object);
        }
        Place();
        Cycle(false);  // the first full drawing
    }
    ~ScreenScene() {
        screen_.reset();
        background_.reset();
        DestroyWindow(window_);
    }
    ScreenScene(const ScreenScene&) = delete;
    ScreenScene& operator=(const ScreenScene&) = delete;

    void Move() {
        motion_.Step();
        Place();
    }
    void Cycle(bool everything) {
        if (everything) screen_->GetCurrentBitmap()->SetChanged();
        screen_->AnimationCycle(window_, ++time_);
    }
    BenchScreen::Work CountedCycle(bool everything) {
        if (everything) screen_->GetCurrentBitmap()->SetChanged();
        return screen_->CountedCycle(window_, ++time_);
    }
    // What the window shows: rows top-down, blue, green, red.
    platform::WindowPixels Shown() const { return platform::HeadlessWindowPixels(window_); }

private:
    void Place() {
        for (size_t i = 0; i < objects_.size(); ++i) {
            if (time_ != 0 && static_cast<int>(i) >= motion_.moving) break;
            objects_[i]->MoveTo(CPoint32(motion_.movers[i].x, motion_.movers[i].y), 0);
        }
    }

    Motion motion_;
    std::vector<std::unique_ptr<LoadedSprite>> sprites_;
    std::unique_ptr<LoadedSprite> background_;
    HWND window_ = nullptr;
    std::unique_ptr<BenchScreen> screen_;
    std::vector<ActiveObject*> objects_;  // owned by the screen
    DWORD time_ = 0;
};

// The same scene for pixman, cleared to white and composited in z-order.
// 24 bits: the unpacked sprites (r8g8b8 colours, a8 masks of 255 -
// transparency) into an r8g8b8 image.  32 bits: each sprite one a8r8g8b8
// image (alpha 255 - transparency, colours premultiplied) into an x8r8g8b8
// image.
class PixmanScene {
public:
    PixmanScene(int objects, int moving, int bits) : motion_(objects, moving), bits_(bits) {
        pixels_.reserve(2 * kPictures);  // the images point into them
        // The sprites' rows run bottom-up, an image's top-down: image row r
        // is sprite row kSprite - 1 - r.
        for (const SpriteData& data : Sprites()) {
            if (bits == 24) {
                auto& colours = pixels_.emplace_back(kSpritePixels * 3 / 4);
                auto& mask = pixels_.emplace_back(kSpritePixels / 4);
                for (int r = 0; r < kSprite; ++r) {
                    const size_t from = static_cast<size_t>(kSprite - 1 - r) * kSprite;
                    std::copy_n(
                        data.colours.begin() + static_cast<ptrdiff_t>(from * 3), kSprite * 3,
                        reinterpret_cast<unsigned char*>(colours.data()) + static_cast<size_t>(r) * kSprite * 3);
                    std::transform(data.transparency.begin() + static_cast<ptrdiff_t>(from),
                                   data.transparency.begin() + static_cast<ptrdiff_t>(from + kSprite),
                                   reinterpret_cast<unsigned char*>(mask.data()) + static_cast<size_t>(r) * kSprite,
                                   [](unsigned char t) { return static_cast<unsigned char>(255 - t); });
                }
                sources_.push_back(
                    pixman_image_create_bits(PIXMAN_r8g8b8, kSprite, kSprite, colours.data(), kSprite * 3));
                maskImages_.push_back(pixman_image_create_bits(PIXMAN_a8, kSprite, kSprite, mask.data(), kSprite));
            } else {
                auto& argb = pixels_.emplace_back(kSpritePixels);
                for (int i = 0; i < kSpritePixels; ++i) {
                    const int from = (kSprite - 1 - i / kSprite) * kSprite + i % kSprite;
                    const uint32_t alpha = 255u - data.transparency[from];
                    const auto premultiplied = [&](int c) { return (data.colours[from * 3 + c] * alpha + 127) / 255; };
                    argb[i] = alpha << 24 | premultiplied(2) << 16 | premultiplied(1) << 8 | premultiplied(0);
                }
                sources_.push_back(
                    pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, argb.data(), kSprite * 4));
                maskImages_.push_back(nullptr);
            }
        }
        const pixman_format_code_t format = bits == 24 ? PIXMAN_r8g8b8 : PIXMAN_x8r8g8b8;
        targetBits_.resize(static_cast<size_t>(kWidth) * kHeight * bits / 32);
        target_ = pixman_image_create_bits(format, kWidth, kHeight, targetBits_.data(), kWidth * bits / 8);
        // Back to front: by z-order, the later of equal z-orders in front.
        for (int i = 0; i < objects; ++i) order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(), [](int a, int b) { return a % kZOrders < b % kZOrders; });
    }
    ~PixmanScene() {
        for (pixman_image_t* image : sources_) pixman_image_unref(image);
        for (pixman_image_t* image : maskImages_)
            if (image) pixman_image_unref(image);
        pixman_image_unref(target_);
        if (shown_) pixman_image_unref(shown_);
    }
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

    void Move() { motion_.Step(); }
    // Blue, green and red of the pixel in column x, row y counted from the top.
    std::array<int, 3> Pixel(int x, int y) const {
        if (bits_ == 24) {
            const auto* row =
                reinterpret_cast<const unsigned char*>(targetBits_.data()) + static_cast<size_t>(y) * kWidth * 3;
            return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        }
        const uint32_t p = targetBits_[static_cast<size_t>(y) * kWidth + x];
        return {static_cast<int>(p & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p >> 16 & 0xFF)};
    }
    // The composed picture copied, as the screen copies its back buffer, to
    // pixels like a window's (24 bits, rows top-down): pixman's conversion.
    void Show() {
        if (!shown_) {
            shownBits_.resize(static_cast<size_t>(kWidth) * kHeight * 3 / 4);
            shown_ = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, shownBits_.data(), kWidth * 3);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, target_, nullptr, shown_, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
    void Cycle() {
        static const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        static const pixman_rectangle16_t all{0, 0, kWidth, kHeight};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &white, 1, &all);
        for (const int i : order_) {
            const Motion::Mover& m = motion_.movers[i];
            // Image rows run top-down, the screen's bottom-up.
            pixman_image_composite32(PIXMAN_OP_OVER, sources_[i % kPictures], maskImages_[i % kPictures], target_, 0, 0,
                                     0, 0, m.x, kHeight - kSprite - m.y, kSprite, kSprite);
        }
    }

private:
    Motion motion_;
    int bits_;
    std::vector<std::vector<uint32_t>> pixels_;
    std::vector<pixman_image_t*> sources_, maskImages_;
    std::vector<uint32_t> targetBits_, shownBits_;
    pixman_image_t* target_ = nullptr;
    pixman_image_t* shown_ = nullptr;
    std::vector<int> order_;
};

// ---- Timing -------------------------------------------------------------------

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Samples of a few cycles each, the contestants one after the other within a
// sample so that a busy moment of the machine falls on all of them.
constexpr int kSamples = 9;
constexpr int kCyclesPerSample = 4;

struct Timings {
    std::vector<std::vector<double>> cpu, wall;  // [contestant][sample], seconds per cycle

    // The median over the samples of contestant a's time over b's.
    double Ratio(size_t a, size_t b, bool onCpu = true) const {
        const auto& times = onCpu ? cpu : wall;
        std::vector<double> ratios;
        for (size_t i = 0; i < times[a].size(); ++i) ratios.push_back(times[a][i] / times[b][i]);
        return Median(ratios);
    }
    double MedianCpu(size_t a) const { return Median(cpu[a]); }
    double MedianWall(size_t a) const { return Median(wall[a]); }
};

// Each contestant is one cycle (moving its scene first).  With warmCycles,
// each sample of a contestant follows that many cycles of its own, untimed.
Timings TimeInterleaved(const std::vector<std::function<void()>>& contestants, int warmCycles = 0) {
    Timings timings;
    timings.cpu.resize(contestants.size());
    timings.wall.resize(contestants.size());
    for (const auto& cycle : contestants) cycle();  // warm
    for (int sample = 0; sample < kSamples; ++sample) {
        for (size_t c = 0; c < contestants.size(); ++c) {
            for (int i = 0; i < warmCycles; ++i) contestants[c]();
            const double cpu0 = ThreadCpuSeconds(), wall0 = WallSeconds();
            for (int i = 0; i < kCyclesPerSample; ++i) contestants[c]();
            timings.cpu[c].push_back((ThreadCpuSeconds() - cpu0) / kCyclesPerSample);
            timings.wall[c].push_back((WallSeconds() - wall0) / kCyclesPerSample);
        }
    }
    return timings;
}

// ---- The same picture on both sides -----------------------------------------------

using benchsupport::ColourAt;

ColourAt ShownPixels(const platform::WindowPixels& shown) {
    return [&shown](int x, int y) {
        const BYTE* p = shown.At(x, y);
        return benchsupport::Colour{p[0], p[1], p[2]};
    };
}

// The screen's picture on both sides (rows from the top), compared.
benchsupport::Difference Compare(const ColourAt& ours, const ColourAt& theirs) {
    return benchsupport::Compare(benchsupport::Packed(kWidth, kHeight, ours),
                                 benchsupport::Packed(kWidth, kHeight, theirs), 0);
}

// Our colours mix by weights of 0-255 with the quotient truncated, on
// straight colours; pixman composites premultiplied colours with rounding.
// Pixels under a soft edge thus differ by a little, more where several
// edges lie over each other (at most 3 with 1,000 sprites, 4 with 4,000, 5
// with 16,000; PSNR 57-58 dB); everything else is equal.  A misplaced,
// missing or misordered sprite differs by far more than this, and every
// byte off by one already brings the PSNR down to 48 dB.
constexpr benchsupport::Tolerance kPixmanTolerance{8, 50};

// Before timing: our screen, drawn through its dirty areas (or redrawn
// whole) for a few moving cycles, shows what pixman composes of the same
// scene, within the tolerance above.  False (and the benchmark stops with
// the difference) otherwise.
bool SamePictureAsPixman(benchmark::State& state, int objects, int moving, bool everything) {
    ScreenScene ours(objects, moving);
    PixmanScene pixman32(objects, moving, 32), pixman24(objects, moving, 24);
    for (int i = 0; i < 3; ++i) {
        ours.Move();
        ours.Cycle(everything);
        pixman32.Move();
        pixman24.Move();
    }
    pixman32.Cycle();
    pixman24.Cycle();
    const platform::WindowPixels shown = ours.Shown();
    if (shown.width != kWidth || shown.height != kHeight) {
        state.SkipWithError("the window shows no picture of the screen's size");
        return false;
    }
    const ColourAt oursAt = ShownPixels(shown);
    for (PixmanScene* peer : {&pixman32, &pixman24}) {
        const ColourAt theirs = [peer](int x, int y) { return peer->Pixel(x, y); };
        const benchsupport::Difference d = Compare(oursAt, theirs);
        state.counters[peer == &pixman32 ? "maxDiff32" : "maxDiff24"] = d.maxColour;
        state.counters[peer == &pixman32 ? "psnr32" : "psnr24"] = std::min(d.psnr, 999.0);
        if (!benchsupport::Within(d, kPixmanTolerance)) {
            const std::string text = std::string(peer == &pixman32 ? "pixman 32 bits" : "pixman 24 bits") +
                                     " composes another picture: " + benchsupport::Describe(d) +
                                     " (allowed: " + benchsupport::Describe(kPixmanTolerance) + ")";
            benchsupport::StopOnMismatch(state, text);
            return false;
        }
    }
    return true;
}

// ---- Benchmarks ---------------------------------------------------------------

// Arguments: objects, moving objects.
void ScreenCycle(benchmark::State& state, bool everything) {
    const platform::ScopedWindowBackend headless("headless");
    const int objects = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    if (!SamePictureAsPixman(state, objects, moving, everything)) return;
    ScreenScene scene(objects, moving);
    for (auto _ : state) {
        scene.Move();
        scene.Cycle(everything);
        benchmark::ClobberMemory();
    }
    // The counters, and the ratios to pixman timed here on the same scene.
    BenchScreen::Work total;
    constexpr int kCounted = 10;
    for (int i = 0; i < kCounted; ++i) {
        scene.Move();
        const BenchScreen::Work work = scene.CountedCycle(everything);
        total.cleared += work.cleared;
        total.drawn += work.drawn;
        total.rectangles += work.rectangles;
    }
    state.counters["cleared"] = static_cast<double>(total.cleared) / kCounted;
    state.counters["drawn"] = static_cast<double>(total.drawn) / kCounted;
    state.counters["rects"] = static_cast<double>(total.rectangles) / kCounted;
    PixmanScene pixman32(objects, moving, 32), pixman24(objects, moving, 24), pixman32Shown(objects, moving, 32);
    const Timings t =
        TimeInterleaved({[&] {
                             scene.Move();
                             scene.Cycle(everything);
                         },
                         [&] {
                             pixman32.Move();
                             pixman32.Cycle();
                         },
                         [&] {
                             pixman24.Move();
                             pixman24.Cycle();
                         },
                         [&] {
                             const platform::simd::ScopedPixelKernels scalar(platform::simd::Isa::kScalar);
                             scene.Move();
                             scene.Cycle(everything);
                         },
                         [&] {
                             pixman32Shown.Move();
                             pixman32Shown.Cycle();
                             pixman32Shown.Show();
                         }});
    state.counters["cpu_ms"] = t.MedianCpu(0) * 1e3;
    state.counters["wall_ms"] = t.MedianWall(0) * 1e3;
    state.counters["pixman32_cpu_ms"] = t.MedianCpu(1) * 1e3;
    state.counters["pixman32_wall_ms"] = t.MedianWall(1) * 1e3;
    state.counters["us_per_object"] = t.MedianCpu(0) / objects * 1e6;
    state.counters["pixman32_us_per_object"] = t.MedianCpu(1) / objects * 1e6;
    state.counters["xPixman32"] = t.Ratio(0, 1);
    state.counters["xPixman32Wall"] = t.Ratio(0, 1, false);
    state.counters["xPixman24"] = t.Ratio(0, 2);
    state.counters["xScalarKernels"] = t.Ratio(0, 3);
    state.counters["xPixman32Shown"] = t.Ratio(0, 4);
}

void BM_ScreenCycle_DirtyAreas(benchmark::State& state) { ScreenCycle(state, false); }
BENCHMARK(BM_ScreenCycle_DirtyAreas)
    ->Args({1000, 1000})
    ->Args({1000, 100})
    ->Args({4000, 4000})
    ->Args({16000, 16000})
    ->Unit(benchmark::kMillisecond);

void BM_ScreenCycle_RedrawEverything(benchmark::State& state) { ScreenCycle(state, true); }
BENCHMARK(BM_ScreenCycle_RedrawEverything)
    ->Args({1000, 1000})
    ->Args({1000, 100})
    ->Args({4000, 4000})
    ->Unit(benchmark::kMillisecond);

// Sprites (20, and 80 and 320 for the growth) moving over a still picture
// of the whole screen: the cycle redraws their areas; "xRedraw" is that
// over a whole redraw of the scene.  Before timing, the two show the same
// bytes after a few moving cycles.
void BM_ScreenCycle_PartialScene(benchmark::State& state) {
    const platform::ScopedWindowBackend headless("headless");
    const int kMoving = static_cast<int>(state.range(0));
    {
        ScreenScene partial(kMoving, kMoving, true), redrawn(kMoving, kMoving, true);
        for (int i = 0; i < 3; ++i) {
            partial.Move();
            partial.Cycle(false);
            redrawn.Move();
            redrawn.Cycle(true);
        }
        const platform::WindowPixels a = partial.Shown(), b = redrawn.Shown();
        benchsupport::Difference d;
        d.sameSize = false;
        d.sizes = "a window shows no picture of the screen's size";
        if (a.width == kWidth && a.height == kHeight && b.width == kWidth && b.height == kHeight)
            d = Compare(ShownPixels(a), ShownPixels(b));
        if (!benchsupport::Within(d, benchsupport::kBytesEqual)) {
            const std::string text =
                "the dirty areas show another picture than a whole redraw: " + benchsupport::Describe(d);
            benchsupport::StopOnMismatch(state, text);
            return;
        }
    }
    ScreenScene scene(kMoving, kMoving, true);
    for (auto _ : state) {
        scene.Move();
        scene.Cycle(false);
        benchmark::ClobberMemory();
    }
    // The ratio pairs two scenes that move alike from their start, so that
    // each timed cycle of the dirty areas shows the same positions as the
    // whole redraw beside it, whatever number of cycles the loop above ran.
    ScreenScene paired(kMoving, kMoving, true), whole(kMoving, kMoving, true);
    paired.Move();
    whole.Move();
    const BenchScreen::Work work = paired.CountedCycle(false);
    whole.Cycle(true);
    state.counters["cleared"] = static_cast<double>(work.cleared);
    state.counters["rects"] = static_cast<double>(work.rectangles);
    const Timings t = TimeInterleaved({[&] {
                                           paired.Move();
                                           paired.Cycle(false);
                                       },
                                       [&] {
                                           whole.Move();
                                           whole.Cycle(true);
                                       }});
    state.counters["cpu_ms"] = t.MedianCpu(0) * 1e3;
    state.counters["wall_ms"] = t.MedianWall(0) * 1e3;
    state.counters["redraw_cpu_ms"] = t.MedianCpu(1) * 1e3;
    state.counters["redraw_wall_ms"] = t.MedianWall(1) * 1e3;
    state.counters["us_per_sprite"] = t.MedianCpu(0) / kMoving * 1e6;
    state.counters["xRedraw"] = t.Ratio(0, 1);
    state.counters["xRedrawWall"] = t.Ratio(0, 1, false);
    // The same with each side's samples in warm blocks: two untimed cycles
    // of its own before each sample, so that no sample starts in the cache
    // the other side left.  A running page never alternates its cycles of
    // dirty areas with whole redraws, and either side pays that start alike
    // here (both scenes still step together, showing the same positions).
    const Timings warm = TimeInterleaved({[&] {
                                              paired.Move();
                                              paired.Cycle(false);
                                          },
                                          [&] {
                                              whole.Move();
                                              whole.Cycle(true);
                                          }},
                                         2);
    state.counters["cpu_ms_warm"] = warm.MedianCpu(0) * 1e3;
    state.counters["redraw_cpu_ms_warm"] = warm.MedianCpu(1) * 1e3;
    state.counters["xRedrawWarm"] = warm.Ratio(0, 1);
}
BENCHMARK(BM_ScreenCycle_PartialScene)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMillisecond);

// The cycle with 4,000 moving objects; "x4000per1000" is its CPU per object
// over that of the cycle with 1,000, timed interleaved.
void BM_ScreenCycle_PerObject(benchmark::State& state) {
    const platform::ScopedWindowBackend headless("headless");
    ScreenScene many(4000, 4000), fewer(1000, 1000);
    for (auto _ : state) {
        many.Move();
        many.Cycle(false);
        benchmark::ClobberMemory();
    }
    const Timings t = TimeInterleaved({[&] {
                                           many.Move();
                                           many.Cycle(false);
                                       },
                                       [&] {
                                           fewer.Move();
                                           fewer.Cycle(false);
                                       }});
    state.counters["us_per_object_4000"] = t.MedianCpu(0) / 4000 * 1e6;
    state.counters["us_per_object_1000"] = t.MedianCpu(1) / 1000 * 1e6;
    state.counters["x4000per1000"] = t.Ratio(0, 1) / 4;
}
BENCHMARK(BM_ScreenCycle_PerObject)->Unit(benchmark::kMillisecond);

// Arguments: objects, moving objects, bits per pixel.
void BM_PixmanCycle(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    PixmanScene pixman(objects, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) {
        pixman.Move();
        pixman.Cycle();
        benchmark::ClobberMemory();
    }
    state.counters["cleared"] = kWidth * kHeight;
    state.counters["drawn"] = static_cast<double>(objects) * kSpritePixels;
}
BENCHMARK(BM_PixmanCycle)
    ->Args({1000, 1000, 32})
    ->Args({1000, 1000, 24})
    ->Args({4000, 4000, 32})
    ->Unit(benchmark::kMillisecond);

}  // namespace
