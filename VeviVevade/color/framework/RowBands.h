#pragma once
// The row-band runner of the filter calculations: a loop over rows whose rows
// neither read nor write what another row writes is split into bands that the
// process-wide worker pool and the calling thread work on together.  The
// result is the same bytes as one thread gives; only the order in which the
// bands run differs.
//
// The pool is sized by the processors the process may run on and made on
// first use.  Its workers end when the library unloads (the pool is a static
// of the library), so none outlives it.
#include <atomic>
#include <functional>

namespace rowbands {

// What a run with a stop flag answers.
enum class Outcome { kDone, kStopped, kFailed };

namespace detail {
// The progress of a pull beside the bands (RowBands.cpp).
class PullProgress;
}  // namespace detail

// One band of a run with a stop flag: rows first .. last - 1.  The work asks
// Stopped() where its rows may stop (before or after a row, as its filter
// needs) and leaves the band when it answers true.  In a run beside a pull
// (RunBesidePull) it asks Pulled() for the source rows a row needs before
// it reads them.
class Band {
public:
    Band(int firstRow, int lastRow, const std::atomic<bool>& stop, std::atomic<bool>& stopped,
         const detail::PullProgress* pulled = nullptr)
        : first(firstRow), last(lastRow), stop_(stop), stopped_(stopped), pulled_(pulled) {}

    const int first;
    const int last;

    // True when the stop flag is set; the run then answers kStopped.
    bool Stopped() const {
        if (!stop_.load(std::memory_order_acquire)) return false;
        stopped_.store(true, std::memory_order_relaxed);
        return true;
    }

    // Waits until source rows 0 .. rows - 1 are in (at once outside a run
    // beside a pull); what the pull wrote there is then visible to this
    // thread.  False when they never will be (the pull failed or was
    // stopped): the band then leaves.
    bool Pulled(int rows) const { return pulled_ == nullptr || WaitForPulled(*pulled_, rows); }

private:
    static bool WaitForPulled(const detail::PullProgress& pulled, int rows);

    const std::atomic<bool>& stop_;
    std::atomic<bool>& stopped_;
    const detail::PullProgress* pulled_;
};

// Calls work(first, last) for consecutive bands [first, last) covering rows
// 0 .. rows - 1, each band once, on the calling thread and the pool's workers;
// returns when every band has run.  Bands are at least minRows rows (the last
// may be shorter), large ones first and smaller ones towards the end.
// Called on a pool worker, or with one thread, it runs every band on the
// calling thread, in order from the first.  For bands that have no stop to
// meet and throw nothing.
void Run(int rows, int minRows, const std::function<void(int first, int last)>& work);

// Runs alongside() on the calling thread while the pool's workers run the
// bands of work (as Run); the calling thread joins the bands once
// alongside() has returned.  Returns when both are done; an exception of
// alongside() leaves then.  For work that touches nothing alongside()
// touches: a pull from a source (which must stay on the calling thread)
// beside the clearing of other blocks.  Called on a pool worker, or with
// one thread, it runs alongside() and then every band on the calling
// thread.
void RunAlongside(const std::function<void()>& alongside, int rows, int minRows,
                  const std::function<void(int first, int last)>& work);

// The same split with the stop flag: calls work(band) for every band and
// answers kFailed when the work of a band threw (that band ends there, the
// others run on), else kStopped when a band's Stopped() answered true, else
// kDone.  Rows done before a stop or a failure stay done.
Outcome Run(int rows, int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work);

// A pull of a source beside the work on what it pulled: the calling thread
// calls pull(first, last) for consecutive chunks of the source rows
// 0 .. pulledRows - 1, in order from the first, chunkRows rows each (the
// last may be shorter), while the pool's workers run the bands of work (as
// the Run above, but no band higher than max(chunkRows, minRows), so that
// the bands take the rows in the order they come in); a band asks
// band.Pulled(n) before it reads source rows below n, and sleeps until the
// chunk that holds row n - 1 is in.  Once the pull is over the calling
// thread joins the bands.  So a source that must be read on one thread (a
// picture that draws into the rows on the calling thread) is read while the
// bands already work.
//
// The pull ends early when pull() answers false or the stop flag is set
// before a chunk; bands waiting for rows then leave, and the run answers
// kFailed or kStopped (kFailed as well when a band threw).  An exception of
// pull() ends the pull likewise and leaves after every band has ended.
// With one thread, or called on a pool worker, the pull is one call of
// pull(0, pulledRows) and the bands follow on the calling thread.
Outcome RunBesidePull(int pulledRows, int chunkRows, const std::function<bool(int first, int last)>& pull, int rows,
                      int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work);

// The number of threads Run works with, the caller's included.
int ThreadCount();

}  // namespace rowbands
