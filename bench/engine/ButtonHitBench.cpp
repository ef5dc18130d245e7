// A page with 1,000 visible buttons, each with a mask picture, in a grid of
// 40 x 25 on a 1600 x 1000 screen:
//  - a press and its release (OnLButtonDown + OnLButtonUp) over a button in
//    the middle of the hit order;
//  - one CheckInOut with the mouse resting over that button (the check-in
//    walks the visible buttons from the last drawn);
//  - the peer: a scan of the same 1,000 rectangles from the last with SDL2's
//    SDL_PointInRect, stopping at the first hit.
#include <SDL2/SDL_rect.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kSize = 32;
constexpr int kStep = 40;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// The button in the middle of the hit order: the 500th from the last added.
constexpr int kTarget = kColumns * kRows / 2;

class BenchScreen : public LiveScreen16M {
public:
    explicit BenchScreen(Page* page) : LiveScreen16M(nullptr, kWidth, kHeight, page) { AllocateBitmap(); }
};

class ButtonPage : public Page {
public:
    ButtonPage()
        : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          screen_(this) {
        m_pScreen = &screen_;
        for (int i = 0; i < kColumns * kRows; ++i) {
            SetOnButton((i % kColumns) * kStep, (i / kColumns) * kStep, 0, nullptr, nullptr, nullptr, nullptr,
                        &inactive_, nullptr, &active_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        &mask_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, false);
        }
        // One cycle draws every button and makes them visible.
        ResetVisibleButtons();
        screen_.AnimationCycle(nullptr, 1);
    }
    ~ButtonPage() override {
        DestroyWithSubClass();
        m_pScreen = nullptr;
    }
    void MouseAt(int x, int y) {
        m_input.m_nMouseX = static_cast<short>(x);
        m_input.m_nMouseY = static_cast<short>(y);
    }

private:
    BenchScreen screen_;
    UniPicture inactive_{kSize, kSize, 10, 20, 30, 0};
    UniPicture active_{kSize, kSize, 30, 20, 10, 0};
    UniPicture mask_{kSize, kSize, 0, 0, 0, 0};
};

// The middle of the target button, in page and in window coordinates.
int TargetX() { return (kTarget % kColumns) * kStep + kSize / 2; }
int TargetY() { return (kTarget / kColumns) * kStep + kSize / 2; }

void BM_PressAndReleaseAmong1000Buttons(benchmark::State& state) {
    ButtonPage page;
    const LPARAM at = static_cast<LPARAM>(kHeight - 1 - TargetY()) << 16 | TargetX();
    if (page.GetVisibleButtons().size() != static_cast<size_t>(kColumns * kRows)) state.SkipWithError("not drawn");
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.OnLButtonDown(0, at));
        benchmark::DoNotOptimize(page.OnLButtonUp(0, at));
    }
}

void BM_CheckInOutAmong1000Buttons(benchmark::State& state) {
    ButtonPage page;
    page.MouseAt(TargetX(), TargetY());
    page.CheckInOut();
    for (auto _ : state) page.CheckInOut();
}

void BM_SdlPointInRectScanOf1000(benchmark::State& state) {
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < kColumns * kRows; ++i)
        rects.push_back({(i % kColumns) * kStep, (i / kColumns) * kStep, kSize, kSize});
    const SDL_Point point{TargetX(), TargetY()};
    for (auto _ : state) {
        int hit = -1;
        for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
            if (SDL_PointInRect(&point, &rects[i])) {
                hit = i;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
}

BENCHMARK(BM_PressAndReleaseAmong1000Buttons);
BENCHMARK(BM_CheckInOutAmong1000Buttons);
BENCHMARK(BM_SdlPointInRectScanOf1000);

}  // namespace
