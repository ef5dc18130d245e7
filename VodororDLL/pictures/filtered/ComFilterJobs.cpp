// The job stack of filtered pictures and the one job thread that calculates
// them, highest priority first.
//
// A picture's place on the stack is its JobState (ComFilterPicture.h).
//
// The synchronisation objects are never destroyed: the thread may still run
// when the process ends without JobThread::Stop.
#include <chrono>

#include "Sources/SystemHelpers.h"

#include "Platform/com/ClassRegistry.h"
#include "Platform/process/Process.h"
#include "Platform/time/Time.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// True while this thread holds the job-stack lock through Lock or LockEmpty. MaySendEvents asks
// for it through HeldByThisThread, so that code called deep below the lock holds its events back.
thread_local bool t_bJobStackLocked = false;

constexpr DWORD kIdleWaitMs = 3000;
constexpr DWORD kInputIdleWaitMs = 3000;
constexpr DWORD kPauseStepMs = 50;

}  // namespace

using JobStack = ComFilterPicture::JobStack;
using JobThread = ComFilterPicture::JobThread;

std::mutex& JobStack::sm_cs = *new std::mutex;
std::list<ComFilterPicture*>& JobStack::sm_listScheduled = *new std::list<ComFilterPicture*>;
ComFilterPicture* JobStack::sm_pCalculatingPicture = nullptr;
ComFilterPicture* JobStack::sm_pFinishedPicture = nullptr;
std::condition_variable& JobStack::sm_evtNotCalculating = *new std::condition_variable;
int JobStack::sm_nLockThreadCount = 0;
std::atomic<DWORD> JobStack::sm_dwTimeNextCalc{0};

std::condition_variable& JobThread::sm_evt = *new std::condition_variable;
// Remembers a wake-up that arrives while the thread is not waiting. A bare notify_one would be
// lost then, and the thread would sleep through its full idle time.
bool JobThread::sm_bWake = false;
std::thread& JobThread::sm_thread = *new std::thread;
unsigned JobThread::sm_dwThreadId = 0;
bool JobThread::sm_bIsStopped = false;
JobThread::StopCallback JobThread::sm_cbStop = nullptr;
void* JobThread::sm_cbP = nullptr;

CString& ComFilterPicture::sm_strLEDDispatcher = *new CString;
unsigned short ComFilterPicture::sm_usEventLEDOn = 0;
unsigned short ComFilterPicture::sm_usEventLEDOff = 0;

// ---- The job-stack lock ---------------------------------------------------------

JobStack::Lock::Lock() : m_lock(sm_cs) { t_bJobStackLocked = true; }

JobStack::Lock::~Lock() { t_bJobStackLocked = false; }

bool JobStack::HeldByThisThread() { return t_bJobStackLocked; }

// Returns with the mutex held and no picture calculating. The stop is asked for again in each
// round, because the job thread may have taken another picture, or the same one again, before this
// thread woke up. The same thread must call Unlock.
void JobStack::LockEmpty() {
    std::unique_lock<std::mutex> lock(sm_cs);
    t_bJobStackLocked = true;
    while (sm_pCalculatingPicture) {
        StopCalculating();
        sm_evtNotCalculating.wait(lock);
    }
    lock.release();  // the caller releases it with Unlock
}

void JobStack::Unlock() {
    t_bJobStackLocked = false;
    sm_cs.unlock();
}

// ---- List and states (the lock is held) ------------------------------------------------

void JobStack::InsertByPriority(ComFilterPicture* picture) {
    // A new picture goes behind those of equal priority, so equals are served in the order they
    // came: a 3 put into 5, 3, 1 becomes the third of 5, 3, 3, 1.
    auto it = sm_listScheduled.begin();
    while (it != sm_listScheduled.end() && (*it)->m_nPriority >= picture->m_nPriority) ++it;
    sm_listScheduled.insert(it, picture);
}

// This is a request and does not wait. The picture stays the calculating one until its SyncBlit
// has returned and CalculateFinished or CalculateCancelAndRedo has run; a caller that needs the
// end must wait on sm_evtNotCalculating.
void JobStack::StopCalculating() {
    if (sm_pCalculatingPicture && sm_pCalculatingPicture->m_pSrc) sm_pCalculatingPicture->m_pSrc->StopBlit(true);
}

void JobStack::StopLowerPriorityLocked(int priority) {
    if (sm_pCalculatingPicture && sm_pCalculatingPicture->m_nPriority < priority) StopCalculating();
}

void JobStack::PutLocked(ComFilterPicture* picture) {
    if (picture->m_bDeleting) return;
    picture->m_bWaitingForSource = false;
    // Both idle states move to their scheduled counterpart. A scheduled picture is in the list
    // already and a calculating one is left alone, so no picture gets listed twice.
    if (picture->m_nJobState == JobState::kIdle) {
        InsertByPriority(picture);
        picture->m_nJobState = JobState::kScheduled;
    } else if (picture->m_nJobState == JobState::kLockedIdle) {
        InsertByPriority(picture);
        picture->m_nJobState = JobState::kLockedScheduled;
    }
}

ComFilterPicture* JobStack::TakeNextLocked() {
    for (auto it = sm_listScheduled.begin(); it != sm_listScheduled.end(); ++it) {
        ComFilterPicture* picture = *it;
        // A locked picture keeps its place in the list but is passed over: with 9 locked and 5 and
        // 2 scheduled, the 5 is taken.
        if (picture->m_nJobState != JobState::kScheduled) continue;
        sm_listScheduled.erase(it);
        picture->m_nJobState = JobState::kCalculating;
        sm_pCalculatingPicture = picture;
        return picture;
    }
    return nullptr;
}

// The wait gives the mutex up, so that the job thread can report the end of the calculation. The
// caller must not be the job thread itself, nor hold the picture's blit lock, which SyncBlit needs
// to finish.
void JobStack::WaitWhileCalculating(std::unique_lock<std::mutex>& lock, const ComFilterPicture* picture) {
    sm_evtNotCalculating.wait(lock, [picture] { return sm_pCalculatingPicture != picture; });
}

// ---- Operations ------------------------------------------------------------------------

void JobStack::Put(ComFilterPicture* picture) {
    Lock lock;
    PutLocked(picture);
}

void JobStack::SetPriority(ComFilterPicture* picture, int priority) {
    Lock lock;
    picture->m_nPriority = priority;
    if (picture->m_nJobState == JobState::kScheduled || picture->m_nJobState == JobState::kLockedScheduled) {
        sm_listScheduled.remove(picture);
        InsertByPriority(picture);
    }
    StopLowerPriorityLocked(priority);
}

void JobStack::StopLowerPriority(int priority) {
    Lock lock;
    StopLowerPriorityLocked(priority);
}

// After the return the picture is not being calculated, and TakeNextLocked passes it over until
// the last matching UnlockPicture. Calls nest through m_nLockCount.
void JobStack::LockPicture(ComFilterPicture* picture) {
    Lock lock;
    ++picture->m_nLockCount;
    switch (picture->m_nJobState) {
        case JobState::kCalculating:
        case JobState::kCalculatingLockWaiting:
            // Set before the wait, so that the job thread leaves the picture in kLockedIdle or
            // kLockedScheduled. With plain kCalculating it could go back as kScheduled and be
            // taken again at once.
            picture->m_nJobState = JobState::kCalculatingLockWaiting;
            StopCalculating();
            WaitWhileCalculating(lock.Get(), picture);
            break;
        case JobState::kScheduled:
        case JobState::kLockedScheduled: picture->m_nJobState = JobState::kLockedScheduled; break;
        default: picture->m_nJobState = JobState::kLockedIdle; break;
    }
}

void JobStack::UnlockPicture(ComFilterPicture* picture, int recalc) {
    Lock lock;
    if (picture->m_nLockCount <= 0) return;
    if (--picture->m_nLockCount > 0) return;
    if (picture->m_nJobState == JobState::kLockedScheduled) {
        if (recalc && picture->m_pSrc) {
            // The answer is dropped; the call is made for its effect, which in
            // ComFilterPicture::IsChanged is to push the source geometry on to the destination.
            // Version -1 and false leave m_nChainVersion and m_nSrcVersion as they are.
            bool changed = false;
            int version = -1;
            picture->m_pSrc->IsChanged(&changed, version, false);
        }
        picture->m_nJobState = JobState::kScheduled;
        JobThread::StartLocked();
    } else if (picture->m_nJobState == JobState::kLockedIdle) {
        picture->m_nJobState = JobState::kIdle;
    }
}

// When this returns, neither the list nor the calculating or finished pointer refers to the
// picture. m_bDeleting stays set, so PutLocked refuses it from then on. A second call, as from the
// two destructors of a DummyComFilterPicture, finds it idle and changes nothing more.
void JobStack::Delete(ComFilterPicture* picture) {
    Lock lock;
    picture->m_bDeleting = true;  // a stopped calculation is not put back
    if (picture->m_nJobState == JobState::kCalculating || picture->m_nJobState == JobState::kCalculatingLockWaiting) {
        if (sm_pCalculatingPicture == picture) StopCalculating();
        WaitWhileCalculating(lock.Get(), picture);
    }
    if (picture->m_nJobState == JobState::kScheduled || picture->m_nJobState == JobState::kLockedScheduled)
        sm_listScheduled.remove(picture);
    picture->m_nJobState = JobState::kIdle;
    picture->m_bWaitingForSource = false;
    if (sm_pFinishedPicture == picture) sm_pFinishedPicture = nullptr;
}

ComFilterPicture* JobStack::GetNextToCalculate() {
    Lock lock;
    return TakeNextLocked();
}

void JobStack::CalculateFinished() {
    Lock lock;
    ComFilterPicture* picture = sm_pCalculatingPicture;
    if (!picture) return;
    picture->m_nJobState =
        picture->m_nJobState == JobState::kCalculatingLockWaiting ? JobState::kLockedIdle : JobState::kIdle;
    // Takes back a stop request that may have come too late to interrupt this calculation, so that
    // it does not carry over to the next one.
    if (picture->m_pSrc) picture->m_pSrc->StopBlit(false);
    picture->m_bDestChanged = false;
    sm_pCalculatingPicture = nullptr;
    sm_pFinishedPicture = picture;
    sm_evtNotCalculating.notify_all();
}

// Ends a calculation that gave no result. With reschedule the picture goes back into the list;
// without, it stays idle until RescheduleIfWaitingForSource or a newly detected change puts it
// there. A lock taken meanwhile carries over: kCalculatingLockWaiting becomes kLockedScheduled or
// kLockedIdle.
void JobStack::CalculateCancelAndRedo(bool reschedule) {
    Lock lock;
    ComFilterPicture* picture = sm_pCalculatingPicture;
    if (!picture) return;
    const bool locked = picture->m_nJobState == JobState::kCalculatingLockWaiting;
    if (picture->m_bDeleting) {
        picture->m_nJobState = JobState::kIdle;
    } else if (reschedule) {
        picture->m_nJobState = locked ? JobState::kLockedScheduled : JobState::kScheduled;
        InsertByPriority(picture);
    } else {
        picture->m_nJobState = locked ? JobState::kLockedIdle : JobState::kIdle;
        picture->m_bWaitingForSource = true;
    }
    if (picture->m_pSrc) picture->m_pSrc->StopBlit(false);
    sm_pCalculatingPicture = nullptr;
    sm_evtNotCalculating.notify_all();
}

// ---- Picture operations on the job stack ------------------------------------------------

void ComFilterPicture::LeaveJobStack() { JobStack::Delete(this); }

void ComFilterPicture::LockChain() { JobStack::LockPicture(this); }

void ComFilterPicture::UnlockChain(int recalc) { JobStack::UnlockPicture(this, recalc); }

void ComFilterPicture::SetCalculatePriority(int priority) { JobStack::SetPriority(this, priority); }

int ComFilterPicture::GetJobState() const {
    JobStack::Lock lock;
    return static_cast<int>(m_nJobState);
}

void ComFilterPicture::RescheduleIfWaitingForSource() {
    JobStack::Lock lock;
    if (!m_bWaitingForSource) return;
    JobStack::PutLocked(this);
    JobThread::StartLocked();
}

void ComFilterPicture::LockThread() {
    JobStack::LockEmpty();
    // Raised while the mutex from LockEmpty is still held, so the job thread cannot take a picture
    // between the stop and the count.
    ++JobStack::sm_nLockThreadCount;
    JobStack::Unlock();
}

void ComFilterPicture::UnlockThread() {
    JobStack::Lock lock;
    if (JobStack::sm_nLockThreadCount > 0) --JobStack::sm_nLockThreadCount;
}

// The end is a timeGetTime value that wraps at 32 bits: 1000 plus 500 gives 1500, while 0xFFFFFF00
// plus 0x100 gives 0 and is stored as 1. Calculate reads it after a calculation, so one under way
// is not interrupted.
void ComFilterPicture::PauseCalculating(unsigned long ms) {
    DWORD until = 0;
    if (ms) {
        until = timeGetTime() + static_cast<DWORD>(ms);
        if (!until) until = 1;  // 0 means "no pause"
    }
    JobStack::sm_dwTimeNextCalc = until;
}

void ComFilterPicture::SetLEDEvents(CString dispatcher, unsigned short on, unsigned short off) {
    JobStack::Lock lock;
    sm_strLEDDispatcher = dispatcher;
    sm_usEventLEDOn = on;
    sm_usEventLEDOff = off;
}

// ---- The job thread -----------------------------------------------------------------------

void JobThread::Start() {
    JobStack::Lock lock;
    StartLocked();
}

void JobThread::StartLocked() {
    // The thread id matters after Stop has moved sm_thread out: it is non-zero once Execute has
    // run, so no second thread is started here.
    if (!sm_thread.joinable() && sm_dwThreadId == 0) sm_thread = std::thread(Execute);
    WakeLocked();
}

void JobThread::WakeLocked() {
    sm_bWake = true;
    sm_evt.notify_one();
}

// Waits for the thread to end, but does not ask a running calculation to stop. The caller must
// hold neither the page lock nor the job-stack lock, since Execute takes both before it leaves its
// loop. With no thread to join it returns without waiting.
void JobThread::Stop(StopCallback callback, void* arg) {
    std::thread thread;
    {
        JobStack::Lock lock;
        sm_cbStop = callback;
        sm_cbP = arg;
        if (!sm_thread.joinable()) return;
        sm_bIsStopped = true;
        WakeLocked();
        thread = std::move(sm_thread);
    }
    thread.join();
}

namespace {

void SendLed(const CString& dispatcher, unsigned short message) {
    if (message) CommonObjectEventManager::staticSendEvent(0, dispatcher, message, nullptr, 0, 0);
}

// The signed view of the 32-bit difference survives the wrap: until 0x10 at time 0xFFFFFFF0 gives
// 32 ms left, and a moment just past gives a negative value.
LONG TimeLeft(DWORD until) { return static_cast<LONG>(until - timeGetTime()); }

}  // namespace

void JobThread::Execute() {
    {
        JobStack::Lock lock;
        sm_dwThreadId = GetCurrentThreadId();
    }
    CoInitialize(nullptr);
    CommonObjectEventManager::SendSimpleEvent(CommonObjectEventManager::staticGetDispatcher("ComFilterPictureEvents"),
                                              ComFilterPicture::kJobThreadEvent, 1);
    for (;;) {
        // The page lock is taken only here and around the events after a
        // calculation, never while a picture is calculating: a page thread
        // that holds it may be waiting for that calculation to stop.
        Page::Lock();
        ComFilterPicture* picture = nullptr;
        CString ledDispatcher;
        unsigned short ledOn = 0;
        unsigned short ledOff = 0;
        {
            JobStack::Lock lock;
            if (sm_bIsStopped) {
                Page::Unlock();
                break;
            }
            if (JobStack::sm_nLockThreadCount == 0) picture = JobStack::TakeNextLocked();
            if (!picture) {
                // Given back before the wait below, which would otherwise keep page threads out
                // for up to 3000 ms.
                Page::Unlock();
                JobStack::sm_evtNotCalculating.notify_all();
                // The wait also ends when its time is up, and the loop then looks at the list
                // again. That finds pictures added by Put, which wakes nobody, and pictures held
                // up by LockThread.
                sm_evt.wait_for(lock.Get(), std::chrono::milliseconds(kIdleWaitMs),
                                [] { return sm_bWake || sm_bIsStopped; });
                sm_bWake = false;
                continue;
            }
            ledDispatcher = ComFilterPicture::sm_strLEDDispatcher;
            ledOn = ComFilterPicture::sm_usEventLEDOn;
            ledOff = ComFilterPicture::sm_usEventLEDOff;
        }
        Page::IncrementActiveThreads();
        SendLed(ledDispatcher, ledOn);
        Page::Unlock();
        Calculate(picture, ledDispatcher, ledOff);
    }
    CommonObjectEventManager::SendSimpleEvent(CommonObjectEventManager::staticGetDispatcher("ComFilterPictureEvents"),
                                              ComFilterPicture::kJobThreadEvent, 0);
    CoUninitialize();
    StopCallback callback = nullptr;
    void* arg = nullptr;
    {
        JobStack::Lock lock;
        // Copied out and called without the lock, so the callback may use the job stack itself. It
        // runs on the job thread, before the join in Stop returns.
        callback = sm_cbStop;
        arg = sm_cbP;
    }
    if (callback) callback(arg);
    JobStack::Lock lock;
    sm_bIsStopped = false;
}

void JobThread::Calculate(ComFilterPicture* picture, const CString& ledDispatcher, unsigned short ledOff) {
    const HRESULT result = picture->SyncBlit();
    if (result == S_OK) {
        picture->SetChanged();
        {
            ComFilterPicture::BlitLocker lock(picture);
            picture->CompletePendingRelease();
        }
        QVDebugMonitor("ComFilterPicture_JobThread", "picture successfull calculated: %s", picture->GetName());
        JobStack::CalculateFinished();
        // The picture is no longer calculating: a receiver of the event may
        // lock or reschedule it.  One deleted meanwhile is not announced.
        Page::Lock();
        bool exists = false;
        {
            JobStack::Lock lock;
            exists = JobStack::sm_pFinishedPicture == picture;
        }
        if (exists) {
            ComFilterPicture* holder = picture;
            ComFilterPicture::CalculatedEventData data{&holder, picture->m_strDescriptor, picture->m_pUserParm};
            ComFilterPicture::SendToDispatcher(picture->m_strDispatcher, picture->m_usCalculatedEvent, &data);
        }
        SendLed(ledDispatcher, ledOff);
        Page::DecrementActiveThreads();
        Page::Unlock();
        WaitForInputIdle(GetCurrentProcess(), kInputIdleWaitMs);
        const DWORD until = JobStack::sm_dwTimeNextCalc;
        if (until) {
            const LONG left = TimeLeft(until);
            if (left > 0) utilSleep(static_cast<unsigned long>(left));
            JobStack::sm_dwTimeNextCalc = 0;
        }
        return;
    }
    // Stopped or failed: the picture is tried again, unless its source could
    // not be fetched (it then waits for a change or a reload request).
    bool reloadFailed = false;
    {
        ComFilterPicture::BlitLocker lock(picture);
        reloadFailed = picture->m_bReloadFailed;
    }
    JobStack::CalculateCancelAndRedo(!reloadFailed);
    WaitForInputIdle(GetCurrentProcess(), kInputIdleWaitMs);
    const DWORD until = JobStack::sm_dwTimeNextCalc;
    if (until) {
        const LONG left = TimeLeft(until);
        if (left > 0) {
            // In steps, so PauseCalculating(0) ends the pause early.
            for (LONG step = 0; step < left / static_cast<LONG>(kPauseStepMs) + 1; ++step) {
                // A rest of 120 ms makes 120 / 50 + 1 = 3 steps, so the steps may add up to as
                // much as one step more than was asked.
                if (!JobStack::sm_dwTimeNextCalc) break;
                utilSleep(kPauseStepMs);
            }
        }
    }
    JobStack::sm_dwTimeNextCalc = 0;
    Page::Lock();
    SendLed(ledDispatcher, ledOff);
    Page::DecrementActiveThreads();
    Page::Unlock();
}
