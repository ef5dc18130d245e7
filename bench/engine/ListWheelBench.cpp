// One wheel notch on a standard list up to the drawn frame: the list (a
// 200 x 300 window of 20-pixel lines) takes the notch as the page's focused
// field would (DispatchMouseWheelMessage), moves its content, and the page's
// screen draws the next frame into a headless window.  Notches alternate
// down and up so that every one scrolls.
//
// The peer is the same notch on a list of 100 lines: counter "x100Lines" on
// the 10,000-line run is its time over the 100-line list's, both timed in
// the same process one after the other (1: the cost does not grow with the
// list; about 100: it grows with the number of lines).  Before timing, the
// 10,000-line run gives both lists a notch down and one up and stops with an
// error unless they scrolled to the same positions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/lists/COStandardList.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "bench/support/ScreenBenchPage.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A page of 640 x 480 with its screen and an empty script.
using BenchPage = bench_support::ScreenBenchPage;

// A list of `lines` lines, built and drawn once.
class ListScene {
public:
    explicit ListScene(int lines) {
        DObject::UseMemoryPool(nullptr);
        window_ = platform::CreateWindowRecord(nullptr, kWidth, kHeight);
        page_ = std::make_unique<BenchPage>(project_.get());
        manager_ = std::make_unique<CommonObjectEventManager>(page_.get());
        list_ = new COStandardList(manager_.get());
        list_->Init(20, 100, 200, 300, "", 20, RGBA(10, 20, 30, 0), RGBA(200, 100, 50, 0), -1, -1, false, -1, -1);
        ListElementData* last = nullptr;
        for (int i = 0; i < lines; ++i) {
            last = list_->InsertData(("line " + std::to_string(i)).c_str(), "", i, false, false, last);
        }
        list_->RedrawList();
        Draw();
    }
    ~ListScene() {
        delete list_;
        manager_.reset();
        page_.reset();
        DestroyWindow(window_);
    }
    ListScene(const ListScene&) = delete;
    ListScene& operator=(const ListScene&) = delete;

    void Notch() {
        const short delta = (++notches_ & 1) != 0 ? -120 : 120;
        bool handled = false;
        list_->DispatchMouseWheelMessage(static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, 0, handled);
        Draw();
    }
    int ScrollY() const { return list_->GetCOList()->GetScrollPosY(); }

private:
    void Draw() { page_->Screen()->AnimationCycle(window_, ++time_); }

    HWND window_ = nullptr;
    std::unique_ptr<Project> project_{new Project};
    std::unique_ptr<BenchPage> page_;
    std::unique_ptr<CommonObjectEventManager> manager_;
    COStandardList* list_ = nullptr;
    DWORD time_ = 0;
    int notches_ = 0;
};

constexpr int kCompared = 200;

double SecondsPer(ListScene& scene) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCompared; ++i) scene.Notch();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCompared;
}

// True when a notch down and a notch up scroll both lists to the same
// positions; both end where they began.
bool SameScrolls(benchmark::State& state, ListScene& scene, ListScene& small) {
    for (int notch = 0; notch < 2; ++notch) {
        scene.Notch();
        small.Notch();
        if (scene.ScrollY() != small.ScrollY()) {
            benchsupport::StopOnMismatch(state, "after notch " + std::to_string(notch + 1) + " the list of " +
                                                    std::to_string(state.range(0)) + " lines is at " +
                                                    std::to_string(scene.ScrollY()) + ", the list of 100 at " +
                                                    std::to_string(small.ScrollY()));
            return false;
        }
    }
    return true;
}

void ListWheelNotch(benchmark::State& state) {
    ListScene scene(static_cast<int>(state.range(0)));
    std::unique_ptr<ListScene> small;
    if (state.range(0) > 100) {
        small = std::make_unique<ListScene>(100);
        if (!SameScrolls(state, scene, *small)) return;
    }
    for (auto _ : state) {
        scene.Notch();
        benchmark::DoNotOptimize(scene.ScrollY());
    }
    if (small) {
        const double own = SecondsPer(scene);
        const double peer = SecondsPer(*small);
        state.counters["x100Lines"] = own / peer;
    }
}
BENCHMARK(ListWheelNotch)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
