// Latency of a filtered picture's background calculation: from DetectChanges
// (the source changed) to the calculated event arriving at a receiver of the
// picture's dispatcher, on the job thread.  Peer, in the same run: the same
// pull done synchronously with SyncBlit on the calling thread; the ratio of
// the two is the scheduling overhead (thread hand-over, page lock, events).
// Cases: 256 x 256 through an identity filter, 2000 x 2000 through an invert
// filter.  Times are wall-clock.  Before timing, each benchmark calculates
// the picture once each way and stops with an error unless both give the
// filter's result of the source (the source's colours, or their inverse),
// bytes equal, with the source's mask.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "bench/support/PictureCompare.h"
#include "fixtures/filters/StandInFilters.h"

namespace {

constexpr const char* kBenchDispatcher = "FilterLatencyBench";
constexpr unsigned short kCalculated = 0x7301;

// Counts the calculated events; the benchmark waits for the next one.
class Receiver : public CommonObjectBase {
public:
    Receiver() { Request(kBenchDispatcher); }
    ~Receiver() override { Unrequest(kBenchDispatcher); }

    void WaitFor(long count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_nCount >= count; });
    }
    long Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nCount;
    }

protected:
    bool HandleEvent(COEvent* event) override {
        if (event->message != kCalculated) return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nCount;
        m_arrived.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    long m_nCount = 0;
};

PDibPicture* MakeSource(int size) {
    auto* picture = new PDibPicture(24, size, size, 1, 1);
    for (int y = 0; y < size; ++y) {
        unsigned char* row = picture->GetDataRow(y);
        for (int i = 0; i < 3 * size; ++i) row[i] = static_cast<unsigned char>(i + y);
        unsigned char* mask = picture->GetMaskRow(y);
        for (int x = 0; x < size; ++x) mask[x] = 0;
    }
    return picture;
}

fixtures::StandInFilter* MakeFilter(bool invert) {
    if (invert) return new fixtures::InvertFilter;
    return new fixtures::IdentityFilter;
}

// The job thread ends before the statics it uses.
void StopJobThreadAtExit() {
    static const bool registered = [] {
        std::atexit([] { ComFilterPicture::JobThread::Stop(nullptr, nullptr); });
        return true;
    }();
    (void)registered;
}

struct Setup {
    explicit Setup(const benchmark::State& state)
        : source(MakeSource(static_cast<int>(state.range(0)))),
          line(new ComFilterPicture(-1, source.get(), "bench", kBenchDispatcher, 0, kCalculated, nullptr, -1),
               {MakeFilter(state.range(1) != 0)}) {
        line.picture()->KeepSrc(true);
    }
    std::unique_ptr<PDibPicture> source;
    fixtures::FilterLine line;
};

// The picture's result as the pair compares it: its colours where the
// source's mask shows it (everything here) and its mask, against the
// filter's colours of the source.
bool SameAsFilter(benchmark::State& state, const char* path, const Setup& setup) {
    const ComFilterPicture& picture = *setup.line.picture();
    const PDibPicture& source = *setup.source;
    const int size = source.GetXSize();
    if (!picture.IsAllocated() || picture.GetXSize() != size || picture.GetYSize() != size) {
        benchsupport::StopOnMismatch(
            state, std::string(path) + " left no " + std::to_string(size) + " x " + std::to_string(size) + " picture");
        return false;
    }
    const bool invert = state.range(1) != 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (*picture.GetMaskRow(y, x) != *source.GetMaskRow(y, x)) {
                benchsupport::StopOnMismatch(state, std::string(path) + ": the mask differs from the source's at (" +
                                                        std::to_string(x) + ", " + std::to_string(y) + ")");
                return false;
            }
        }
    }
    return benchsupport::SamePicture(
        state, path, size, size,
        [&picture, size](int x, int y) {
            const unsigned char* p = picture.GetDataRow(size - 1 - y, x);
            return benchsupport::Colour{p[0], p[1], p[2]};
        },
        [&source, size, invert](int x, int y) {
            const unsigned char* p = source.GetDataRow(size - 1 - y, x);
            return invert ? benchsupport::Colour{255 - p[0], 255 - p[1], 255 - p[2]}
                          : benchsupport::Colour{p[0], p[1], p[2]};
        });
}

// One calculation on the job thread, one with SyncBlit, each on a line of
// its own.
bool SameResults(benchmark::State& state) {
    StopJobThreadAtExit();
    {
        Receiver receiver;
        Setup setup(state);
        setup.line.picture()->DetectChanges();
        receiver.WaitFor(1);
        if (!SameAsFilter(state, "the job thread's calculation", setup)) return false;
    }
    Setup setup(state);
    setup.line.picture()->ForceCalc();
    setup.source->SetChanged();
    setup.line.picture()->SyncBlit();
    return SameAsFilter(state, "SyncBlit", setup);
}

void BM_JobThreadLatency(benchmark::State& state) {
    if (!SameResults(state)) return;
    Receiver receiver;
    Setup setup(state);
    ComFilterPicture* picture = setup.line.picture();
    picture->DetectChanges();  // the first calculation sizes the picture
    long expected = 1;
    receiver.WaitFor(expected);
    for (auto _ : state) {
        setup.source->SetChanged();
        picture->DetectChanges();
        receiver.WaitFor(++expected);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SyncBlit(benchmark::State& state) {
    if (!SameResults(state)) return;
    Setup setup(state);
    ComFilterPicture* picture = setup.line.picture();
    picture->ForceCalc();
    for (auto _ : state) {
        setup.source->SetChanged();
        benchmark::DoNotOptimize(picture->SyncBlit());
    }
    state.SetItemsProcessed(state.iterations());
}

// (size, invert)
BENCHMARK(BM_JobThreadLatency)->Args({256, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SyncBlit)->Args({256, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
