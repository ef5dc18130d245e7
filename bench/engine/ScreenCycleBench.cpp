// One animation cycle of a 1024 x 768 true-colour screen with 1,000 active
// objects of 64 x 64 (run-length sprites with soft mask edges, z-orders 0-15,
// each moving 1-3 pixels per cycle), drawn into a headless window:
//  - as the screen does it, redrawing the dirty areas only;
//  - the same screen forced to redraw everything every cycle;
//  - pixman clearing a 1024 x 768 r8g8b8 image and compositing the same
//    sprites in z-order (r8g8b8 colours through a8 masks, OVER).
// Each runs with all 1,000 objects moving and with 100 of them moving.
//
// Counters: "cleared" and "drawn" are the pixels cleared and drawn per
// cycle (the screen's: the area of its dirty rectangles, and of each drawn
// object's rectangle within the dirty rectangles it is drawn into); "rects"
// the number of the screen's dirty rectangles per cycle;
// "xPixman" is the cycle's time over pixman's cycle on the same scene, both
// timed in the same process one after the other (above 1: slower).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Platform/ui/headless/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprite = 64;
constexpr int kSpritePixels = kSprite * kSprite;
constexpr int kObjects = 1000;
constexpr int kPictures = 16;  // distinct sprites, shared by the objects
constexpr int kZOrders = 16;

// A disc of diameter 64 whose edge fades over three pixels: transparency
// per pixel (0 opaque, 255 transparent) and colours (blue, green, red), row
// 0 first; and the rows encoded as the sprite loader reads them.
struct SpriteData {
    std::vector<unsigned char> encoded;
    std::vector<unsigned char> colours = std::vector<unsigned char>(kSpritePixels * 3, 0);
    std::vector<unsigned char> transparency = std::vector<unsigned char>(kSpritePixels, 255);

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
        const unsigned char* t = &transparency[row * kSprite];
        std::vector<unsigned char> codes, rowColours;
        int x = 0;
        while (x < kSprite) {
            int n = 1;
            if (t[x] == 255) {
                while (x + n < kSprite && n < 64 && t[x + n] == 255) ++n;
                codes.push_back(static_cast<unsigned char>(0xC0 | (n - 1)));
            } else if (t[x] == 0 && x + 1 < kSprite && t[x + 1] == 0) {
                while (x + n < kSprite && n < 129 && t[x + n] == 0) ++n;
                codes.push_back(static_cast<unsigned char>(n - 2));
                codes.push_back(0);
            } else {
                while (x + n < kSprite && n < 64 && t[x + n] != 255 &&
                       !(t[x + n] == 0 && x + n + 1 < kSprite && t[x + n + 1] == 0))
                    ++n;
                codes.push_back(static_cast<unsigned char>(0x80 | (n - 1)));
                for (int k = 0; k < n; ++k) codes.push_back(t[x + k]);
            }
            if (t[x] != 255) {
                const unsigned char* c = &colours[(row * kSprite + x) * 3];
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
        picture.SetPicGeometry(kSprite, kSprite, 0, 0, kSprite, kSprite);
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

    explicit Motion(int movingCount) : moving(movingCount) {
        std::mt19937 random(11);
        const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        const auto step = [&pick] { return pick(1, 3) * (pick(0, 1) == 0 ? -1 : 1); };
        for (int i = 0; i < kObjects; ++i)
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

// The screen's scene: the pictures outlive the screen, which owns the
// objects; the window is headless.
class ScreenScene {
public:
    explicit ScreenScene(int moving) : motion_(moving) {
        for (const SpriteData& data : Sprites()) sprites_.push_back(std::make_unique<LoadedSprite>(data));
        window_ = platform::CreateWindowRecord(nullptr, kWidth, kHeight);
        screen_ = std::make_unique<BenchScreen>();
        for (int i = 0; i < kObjects; ++i) {
            auto* object = new ActiveObject(screen_.get(), static_cast<short>(i % kZOrders));
            object->SetSequence(new FixedSequence(&sprites_[i % kPictures]->picture, object));
            objects_.push_back(object);
        }
        Place();
        Cycle(false);  // the first full drawing
    }
    ~ScreenScene() {
        screen_.reset();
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

private:
    void Place() {
        for (int i = 0; i < kObjects; ++i) {
            if (time_ != 0 && i >= motion_.moving) break;
            objects_[i]->MoveTo(CPoint32(motion_.movers[i].x, motion_.movers[i].y), 0);
        }
    }

    Motion motion_;
    std::vector<std::unique_ptr<LoadedSprite>> sprites_;
    HWND window_ = nullptr;
    std::unique_ptr<BenchScreen> screen_;
    std::vector<ActiveObject*> objects_;  // owned by the screen
    DWORD time_ = 0;
};

// The same scene for pixman: the unpacked sprites (r8g8b8 colours, a8 masks
// of 255 - transparency) composited in z-order into a cleared r8g8b8 image.
class PixmanScene {
public:
    explicit PixmanScene(int moving) : motion_(moving) {
        for (const SpriteData& data : Sprites()) {
            auto& colours = colours_.emplace_back(kSpritePixels * 3 / 4);
            auto& mask = masks_.emplace_back(kSpritePixels / 4);
            std::copy(data.colours.begin(), data.colours.end(), reinterpret_cast<unsigned char*>(colours.data()));
            std::transform(data.transparency.begin(), data.transparency.end(),
                           reinterpret_cast<unsigned char*>(mask.data()),
                           [](unsigned char t) { return static_cast<unsigned char>(255 - t); });
            sources_.push_back(pixman_image_create_bits(PIXMAN_r8g8b8, kSprite, kSprite, colours.data(), kSprite * 3));
            maskImages_.push_back(pixman_image_create_bits(PIXMAN_a8, kSprite, kSprite, mask.data(), kSprite));
        }
        target_ = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, targetBits_.data(), kWidth * 3);
        // Back to front: by z-order, the later of equal z-orders in front.
        for (int i = 0; i < kObjects; ++i) order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(), [](int a, int b) { return a % kZOrders < b % kZOrders; });
    }
    ~PixmanScene() {
        for (pixman_image_t* image : sources_) pixman_image_unref(image);
        for (pixman_image_t* image : maskImages_) pixman_image_unref(image);
        pixman_image_unref(target_);
    }
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

    void Move() { motion_.Step(); }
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
    std::vector<std::vector<uint32_t>> colours_, masks_;
    std::vector<pixman_image_t*> sources_, maskImages_;
    std::vector<uint32_t> targetBits_ = std::vector<uint32_t>(kWidth * kHeight * 3 / 4);
    pixman_image_t* target_ = nullptr;
    std::vector<int> order_;
};

constexpr int kComparedCycles = 30;

template <class Scene, class CycleFn>
double SecondsPerCycle(Scene& scene, CycleFn cycle) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kComparedCycles; ++i) {
        scene.Move();
        cycle();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kComparedCycles;
}

double PixmanSecondsPerCycle(int moving) {
    PixmanScene pixman(moving);
    return SecondsPerCycle(pixman, [&pixman] { pixman.Cycle(); });
}

void ScreenCycle(benchmark::State& state, bool everything) {
    const platform::ScopedWindowBackend headless("headless");
    const int moving = static_cast<int>(state.range(0));
    ScreenScene scene(moving);
    for (auto _ : state) {
        scene.Move();
        scene.Cycle(everything);
        benchmark::ClobberMemory();
    }
    // The counters, and the ratio to pixman timed here on the same scene.
    BenchScreen::Work total;
    for (int i = 0; i < kComparedCycles; ++i) {
        scene.Move();
        const BenchScreen::Work work = scene.CountedCycle(everything);
        total.cleared += work.cleared;
        total.drawn += work.drawn;
        total.rectangles += work.rectangles;
    }
    state.counters["cleared"] = static_cast<double>(total.cleared) / kComparedCycles;
    state.counters["drawn"] = static_cast<double>(total.drawn) / kComparedCycles;
    state.counters["rects"] = static_cast<double>(total.rectangles) / kComparedCycles;
    const double screen = SecondsPerCycle(scene, [&scene, everything] { scene.Cycle(everything); });
    state.counters["xPixman"] = screen / PixmanSecondsPerCycle(moving);
}

void BM_ScreenCycle_DirtyAreas(benchmark::State& state) { ScreenCycle(state, false); }
BENCHMARK(BM_ScreenCycle_DirtyAreas)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ScreenCycle_RedrawEverything(benchmark::State& state) { ScreenCycle(state, true); }
BENCHMARK(BM_ScreenCycle_RedrawEverything)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PixmanCycle(benchmark::State& state) {
    PixmanScene pixman(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pixman.Move();
        pixman.Cycle();
        benchmark::ClobberMemory();
    }
    state.counters["cleared"] = kWidth * kHeight;
    state.counters["drawn"] = static_cast<double>(kObjects) * kSpritePixels;
}
BENCHMARK(BM_PixmanCycle)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
