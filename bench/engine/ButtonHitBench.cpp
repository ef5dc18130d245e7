// A page with 1,000 visible buttons, each with a mask picture, in a grid of
// 40 x 25 on a 1600 x 1000 screen:
//  - a press and its release (OnLButtonDown + OnLButtonUp) over a button in
//    the middle of the hit order;
//  - one CheckInOut with the mouse resting over that button (the check-in
//    walks the visible buttons from the last drawn);
//  - the peer: a scan of the same 1,000 rectangles from the last with SDL2's
//    SDL_PointInRect, stopping at the first hit.
// Before timing, each benchmark probes the page and the scan with the same
// points (inside every button's corners, just outside its edges) and stops
// with an error unless both answer the same button, or none, for each, and
// unless the press takes the target button.
#include <SDL2/SDL_rect.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "bench/support/WorkMismatch.h"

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
            buttons_.push_back(SetOnButton((i % kColumns) * kStep, (i / kColumns) * kStep, 0, nullptr, nullptr, nullptr,
                                           nullptr, &inactive_, nullptr, &active_, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, &mask_, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           false));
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
    // The index of the button in the order added; -1 for none.
    int IndexOf(const OnButton* button) const {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            if (buttons_[i] == button) return static_cast<int>(i);
        }
        return -1;
    }
    // The button the mouse at (x, y) is in after a check-in and -out: -1 for
    // none, -2 for more than one.
    int HitAt(int x, int y) {
        MouseAt(x, y);
        CheckInOut();
        const std::vector<OnButton*>& under = GetButtonsUnderMouse();
        return under.empty() ? -1 : under.size() > 1 ? -2 : IndexOf(under.front());
    }

private:
    std::vector<OnButton*> buttons_;
    BenchScreen screen_;
    UniPicture inactive_{kSize, kSize, 10, 20, 30, 0};
    UniPicture active_{kSize, kSize, 30, 20, 10, 0};
    UniPicture mask_{kSize, kSize, 0, 0, 0, 0};
};

// The middle of the target button, in page and in window coordinates.
int TargetX() { return (kTarget % kColumns) * kStep + kSize / 2; }
int TargetY() { return (kTarget / kColumns) * kStep + kSize / 2; }

// The target in window coordinates (rows top-down), as a mouse message.
LPARAM TargetMessage() { return static_cast<LPARAM>(kHeight - 1 - TargetY()) << 16 | TargetX(); }

std::vector<SDL_Rect> Rects() {
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < kColumns * kRows; ++i)
        rects.push_back({(i % kColumns) * kStep, (i / kColumns) * kStep, kSize, kSize});
    return rects;
}

// The last rectangle holding the point; -1 for none.
int ScanHit(const std::vector<SDL_Rect>& rects, const SDL_Point& point) {
    for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
        if (SDL_PointInRect(&point, &rects[i])) return i;
    }
    return -1;
}

// True when the page and the scan answer the same button for every probe
// point and a press at the target takes the target; otherwise the benchmark
// stops with the first difference.  Leaves the mouse over the target.
bool SameHits(benchmark::State& state, ButtonPage& page) {
    const std::vector<SDL_Rect> rects = Rects();
    for (const SDL_Rect& rect : rects) {
        const SDL_Point probes[] = {{rect.x, rect.y},
                                    {rect.x + kSize - 1, rect.y + kSize - 1},
                                    {rect.x - 1, rect.y + kSize / 2},
                                    {rect.x + kSize, rect.y + kSize / 2},
                                    {rect.x + kSize / 2, rect.y + kSize}};
        for (const SDL_Point& probe : probes) {
            const int ours = page.HitAt(probe.x, probe.y), peer = ScanHit(rects, probe);
            if (ours != peer) {
                benchsupport::StopOnMismatch(state, "at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                                                        ") the page hits button " + std::to_string(ours) +
                                                        ", the scan " + std::to_string(peer));
                return false;
            }
        }
    }
    page.MouseAt(TargetX(), TargetY());
    page.CheckInOut();
    page.OnLButtonDown(0, TargetMessage());
    const int pressed = page.IndexOf(page.GetLPressedButton());
    page.OnLButtonUp(0, TargetMessage());
    if (pressed != kTarget || page.GetLPressedButton() != nullptr) {
        benchsupport::StopOnMismatch(state, "the press at the target took button " + std::to_string(pressed) +
                                                " and the release left it " +
                                                (page.GetLPressedButton() != nullptr ? "held" : "free") +
                                                ", the scan hits " + std::to_string(kTarget));
        return false;
    }
    return true;
}

void BM_PressAndReleaseAmong1000Buttons(benchmark::State& state) {
    ButtonPage page;
    if (page.GetVisibleButtons().size() != static_cast<size_t>(kColumns * kRows)) {
        state.SkipWithError("not drawn");
        return;
    }
    if (!SameHits(state, page)) return;
    const LPARAM at = TargetMessage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.OnLButtonDown(0, at));
        benchmark::DoNotOptimize(page.OnLButtonUp(0, at));
    }
}

void BM_CheckInOutAmong1000Buttons(benchmark::State& state) {
    ButtonPage page;
    if (!SameHits(state, page)) return;
    page.MouseAt(TargetX(), TargetY());
    page.CheckInOut();
    for (auto _ : state) page.CheckInOut();
}

void BM_SdlPointInRectScanOf1000(benchmark::State& state) {
    {
        ButtonPage page;
        if (!SameHits(state, page)) return;
    }
    const std::vector<SDL_Rect> rects = Rects();
    const SDL_Point point{TargetX(), TargetY()};
    for (auto _ : state) benchmark::DoNotOptimize(ScanHit(rects, point));
}

BENCHMARK(BM_PressAndReleaseAmong1000Buttons);
BENCHMARK(BM_CheckInOutAmong1000Buttons);
BENCHMARK(BM_SdlPointInRectScanOf1000);

}  // namespace
