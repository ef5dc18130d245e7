#pragma once
// A picture whose pixels come from a chain of picture filters, reached only
// through the filter interfaces.  The picture is both ends of its chain: as
// the chain's source it answers IAnimFilterDestCallsThis (the first filter
// pulls the source picture's pixels from it), as the chain's destination it
// answers IAnimFilterSrcCallsThis (the last filter reports geometry to it,
// and the picture pulls the finished rows from that filter into its own
// buffer).  Without filters both links point to the picture itself and a
// calculation copies the source picture.
//
// Recalculations run on one process-wide job thread that serves every
// filtered picture, highest priority first (JobStack, JobThread).
//
// Threads and locks.  The page thread draws, drives the chain
// (DetectChanges) and makes the interface calls of page components; the job
// thread runs SyncBlit.  Locks are always taken in one order: the job-stack
// lock, then a picture's blit lock (m_csBlit, recursive).  No event is sent
// while the sending thread holds either, and the job thread waits for the
// page lock only while its picture is not calculating.
//
// A first filter may pull the source rows on several threads at once
// (IAnimFilterSharedBlit): BeginSharedBlit prepares the source as Blit does
// and keeps the blit lock on the pulling thread until EndSharedBlit, so the
// source cannot change meanwhile; the SharedBlit calls in between take no
// lock and only read the source.  It is offered only for a source whose
// drawing is a pure read (a loaded plain PDibPicture, not in pass-through).
//
// Ownership: the project owns the picture and deletes it; AddRef and Release
// do nothing and answer 0.  QueryInterface answers IUnknown and
// IAnimFilterSrcCallsThis with the first face, IAnimFilterDestCallsThis with
// the second, IAnimFilterSharedBlit with the third.  The picture owns its
// source unless KeepSrc(true) was asked.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterSharedBlit.h"
#include "Platform/com/ComObject.h"
#include "Platform/kernel/Sync.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/SyncObjects.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

struct COEvent;

class ComFilterPicture : public PDibPicture,
                         public platform::com::UncountedComObject<IAnimFilterSrcCallsThis, IAnimFilterDestCallsThis,
                                                                 IAnimFilterSharedBlit>,
                         public CommonObjectBase {
public:
    // What a creator that wants the picture's engine events passes as user
    // parameter: HandleEvent(COEvent*) of the picture hands every event to
    // it.  The user parameter is otherwise opaque (handed out with events).
    class UserEventHandler {
    public:
        virtual bool HandleEvent(COEvent* event) = 0;

    protected:
        ~UserEventHandler() = default;
    };

    // Event records.  The data word of every event points at one of these;
    // they live on the sender's stack for the duration of the send.
    // Reload: the receiver stores a new source picture through ppSlot (the
    // picture then owns it), and may write the version number and the
    // in-reload flag.
    struct ReloadEventData {
        Picture** ppSlot;
        const char* descriptor;
        void* userParm;
        int srcWidth;
        int srcHeight;
        int* pVersionNr;
        bool* pInReload;
    };
    // Sent after a background calculation.
    struct CalculatedEventData {
        ComFilterPicture** ppPicture;
        const char* descriptor;
        void* userParm;
    };
    // Sent when the size or the original size changed; the descriptor is cut
    // at 255 bytes and zero-terminated.
    struct SizeChangedEventData {
        ComFilterPicture* pPicture;
        char descriptor[256];
        void* param;
    };
    // Sent to "GalleryPage" by ResolveDescriptors; the receiver may store a
    // text allocated with new[] through result, which the caller frees.
    struct ResolveDescriptorsData {
        int id;
        const char* pictureName;
        const char* text;
        char** result;
    };
    static constexpr UINT kResolveDescriptorsEvent = 58675;
    static constexpr UINT kJobThreadEvent = 0x1010;  // data 1: thread started, 0: ended

    // A BitmapPicture over row tables handed in by a pulling filter.  It
    // owns nothing: size from Set, hotspot (0, 0), 24 bits; no mask without
    // mask rows, mask only without pixel rows.
    class ComFilterBitmapPicture : public BitmapPicture {
    public:
        ComFilterBitmapPicture();
        void Set(int width, int height, unsigned char** rows, unsigned char** maskRows);
    };

    // Holds a picture's blit lock (its own section for a null picture) for
    // its lifetime, or until Keep hands it on.
    class BlitLocker : public CCriticalSection {
    public:
        explicit BlitLocker(ComFilterPicture* picture);
        ~BlitLocker();
        BlitLocker(const BlitLocker&) = delete;
        BlitLocker& operator=(const BlitLocker&) = delete;

        // Whether the calling thread holds any picture's blit lock.
        static bool HeldByThisThread();

    private:
        friend class ComFilterPicture;

        // The lock stays held (and counted) past this locker's end; Leave
        // gives it back on the same thread.
        void Keep() { m_bKept = true; }
        static void Enter(CCriticalSection& section);
        static void Leave(CCriticalSection& section);

        CCriticalSection& m_section;
        bool m_bKept = false;
    };

    class JobThread;

    // Where a picture stands on the job stack; the numbers are what
    // GetJobState answers.
    enum class JobState : int {
        kIdle = 0,                    // not scheduled, not locked
        kScheduled = 1,               // listed, waiting for the job thread
        kCalculating = 2,             // the calculating picture
        kLockedIdle = 3,              // locked while idle
        kLockedScheduled = 4,         // locked while scheduled: listed but skipped
        kCalculatingLockWaiting = 5,  // calculating, a lock waits for the end
    };

    // The process-wide list of pictures waiting for calculation, highest
    // priority first, and the picture being calculated.  Every operation
    // runs under the job-stack lock (waits release it).
    class JobStack {
    public:
        JobStack() = delete;

        // Idle and locked-idle pictures are inserted by priority and become
        // scheduled and locked-scheduled.
        static void Put(ComFilterPicture* picture);
        // Sets the priority, re-sorts a listed picture, and stops the running
        // calculation when its priority is lower.
        static void SetPriority(ComFilterPicture* picture, int priority);
        // Stops the running calculation when its priority is below `priority`.
        static void StopLowerPriority(int priority);
        // Counts a chain lock; a calculating picture is stopped and the call
        // waits until its calculation has ended.
        static void LockPicture(ComFilterPicture* picture);
        // The last unlock of a locked scheduled picture schedules it again
        // (with recalc: its chain is marked changed) and wakes the thread.
        static void UnlockPicture(ComFilterPicture* picture, int recalc);
        // Takes the picture off the job stack, stopping and waiting for its
        // calculation first.
        static void Delete(ComFilterPicture* picture);
        // The first scheduled picture (locked-scheduled ones are skipped): it
        // leaves the list and becomes the calculating picture.  Null when none.
        static ComFilterPicture* GetNextToCalculate();
        // The calculating picture is done: calculating -> idle,
        // calculating-lock-waiting -> locked-idle.
        static void CalculateFinished();
        // The calculation stopped or failed.  With reschedule the picture goes
        // back on the list (scheduled, or locked-scheduled when a lock waits);
        // without (its source could not be fetched) it waits for the next
        // change (idle, or locked-idle).
        static void CalculateCancelAndRedo(bool reschedule = true);
        // Stops and waits until no picture calculates; returns holding the
        // job-stack lock, which Unlock releases.
        static void LockEmpty();
        static void Unlock();

    private:
        friend class ComFilterPicture;
        friend class JobThread;

        // Holds the job-stack lock and records that this thread holds it.
        class Lock {
        public:
            Lock();
            ~Lock();
            Lock(const Lock&) = delete;
            Lock& operator=(const Lock&) = delete;
            std::unique_lock<std::mutex>& Get() { return m_lock; }

        private:
            std::unique_lock<std::mutex> m_lock;
        };
        static bool HeldByThisThread();

        // The bodies of the public operations; the lock is held.
        static void InsertByPriority(ComFilterPicture* picture);
        static void StopCalculating();
        static void StopLowerPriorityLocked(int priority);
        static void PutLocked(ComFilterPicture* picture);
        static ComFilterPicture* TakeNextLocked();
        static void WaitWhileCalculating(std::unique_lock<std::mutex>& lock, const ComFilterPicture* picture);

        static std::mutex& sm_cs;
        static std::list<ComFilterPicture*>& sm_listScheduled;
        static ComFilterPicture* sm_pCalculatingPicture;
        // The picture whose calculation ended last, until it is deleted: the
        // job thread announces it only while it still exists.
        static ComFilterPicture* sm_pFinishedPicture;
        // Signalled whenever a calculation ends and whenever the thread finds
        // nothing to do; waiters test their own predicate.
        static std::condition_variable& sm_evtNotCalculating;
        static int sm_nLockThreadCount;
        // 0, or the engine time before which no new calculation starts.
        static std::atomic<DWORD> sm_dwTimeNextCalc;
    };

    // The one background thread that calculates scheduled pictures.
    class JobThread {
    public:
        JobThread() = delete;

        using StopCallback = void (*)(void*);

        // Creates the thread on first use, then wakes it.
        static void Start();
        // Asks the thread to end, waits until it has, and calls the callback
        // (with its argument) on the thread as its last act.  A stopped
        // thread is not started again.
        static void Stop(StopCallback callback, void* arg);

    private:
        friend class ComFilterPicture;
        friend class JobStack;

        static void Execute();
        // One calculation of a picture taken from the list, and what follows
        // it (events, pause).
        static void Calculate(ComFilterPicture* picture, const CString& ledDispatcher, unsigned short ledOff);
        // Wakes the thread; the job-stack lock is held.
        static void WakeLocked();
        static void StartLocked();

        static std::condition_variable& sm_evt;
        static bool sm_bWake;  // the wake predicate of sm_evt
        static std::thread& sm_thread;
        static unsigned sm_dwThreadId;
        static bool sm_bIsStopped;
        static StopCallback sm_cbStop;
        static void* sm_cbP;
    };

    ComFilterPicture(int imgID, Picture* source, const char* descriptor, const char* dispatcher,
                     unsigned short reloadEvent, unsigned short calculatedEvent, void* userParm, int resolveID);
    // A picture without a source picture whose geometry is known; the
    // source is fetched through the reload event on the first pull.
    ComFilterPicture(int imgID, int srcWidth, int srcHeight, const char* descriptor, const char* dispatcher,
                     unsigned short reloadEvent, unsigned short calculatedEvent, int srcOrigWidth, int srcOrigHeight,
                     int srcHotX, int srcHotY, void* userParm);
    ~ComFilterPicture() override;

    // ---- IAnimFilterSrcCallsThis: the last filter calls these ----
    HRESULT STDMETHODCALLTYPE SetSize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) override;
    HRESULT STDMETHODCALLTYPE SetOrigsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE LockTarget() override;
    HRESULT STDMETHODCALLTYPE UnlockTarget() override;
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char* text, char** result) override;
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override;
    HRESULT STDMETHODCALLTYPE SendEvent(const char* dispatcher, unsigned int message, void* data) override;
    HRESULT STDMETHODCALLTYPE Request(const char* name) override;
    HRESULT STDMETHODCALLTYPE Unrequest(const char* name) override;

    // ---- IAnimFilterDestCallsThis: the first filter calls these ----
    HRESULT STDMETHODCALLTYPE Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                   unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool useVersion) override;
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth,
                                             int* origHeight) override;
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct* message) override;

    // ---- IAnimFilterSharedBlit: the first filter's threads call these ----
    // S_OK: the source is ready and the blit lock stays held by this thread
    // until EndSharedBlit.  S_FALSE (no lock held): the source could not be
    // fetched, as Blit would have answered.  E_NOTIMPL (no lock held): the
    // source cannot be drawn on several threads; pull with Blit.
    HRESULT STDMETHODCALLTYPE BeginSharedBlit() override;
    // Blit without lock or reload, into a bitmap of its own; E_UNEXPECTED
    // outside BeginSharedBlit ... EndSharedBlit.
    HRESULT STDMETHODCALLTYPE SharedBlit(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                         unsigned char** rows, unsigned char** maskRows) override;
    // E_UNEXPECTED on a thread without an open shared pull.
    HRESULT STDMETHODCALLTYPE EndSharedBlit() override;

    // ---- Picture overrides ----
    using PDibPicture::Blit;
    PDibPicture* GetPDibPicture() override;
    bool ParametricResize(int32_t width, int32_t height) override;
    // Drives the chain (DetectChanges) before the base change test.
    eChanged Changed(int32_t& version, DWORD& nextChange) override;
    // The four Clear forms act only when not in pass-through and a source
    // exists.
    void Clear() override;
    void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask) override;
    void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
               const CRectWithZOrder& rect) override;
    void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
               const CRectWithZOrderList& dirty) override;
    int IsLoaded() const override { return 1; }
    bool IsAllocated() const override { return !m_bPassThrough; }
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;

    // ---- Virtual operations added here, in slot order ----
    virtual HRESULT SetMaxOrigPicSize(int width, int height);
    virtual HRESULT DoSetScaleFactor(double factor);
    virtual bool IsInReload() { return m_bInReload; }
    virtual void TransformColorThroughChain(ColorRGBA& color);

    // ---- Calculation ----
    // Computes the picture now on the calling thread: pulls the whole
    // picture from the last chain element, then draws the marker symbols.
    // The pull's result; 0 in pass-through.
    HRESULT SyncBlit();
    void ForceCalc();
    bool ForceIsChanged();
    // Asks the chain whether anything changed and, on a change, either
    // shows the source directly (no effective filter) or schedules the
    // picture on the job thread.  Does nothing on a thread that holds the
    // job-stack lock or a blit lock (a filtered picture used as another's
    // source is driven by its own drawing pass).
    void DetectChanges();
    void LockChain();
    void UnlockChain(int recalc);
    void SetCalculatePriority(int priority);
    // The job state as its number 0-5 (for diagnostics).
    int GetJobState() const;

    static void LockThread();
    static void UnlockThread();
    // No new calculation starts before ms from now (0: at once again).
    static void PauseCalculating(unsigned long ms);
    static void SetLEDEvents(CString dispatcher, unsigned short on, unsigned short off);

    // ---- Sources ----
    void SetSrcPic(Picture* picture, bool calculate);
    void KeepSrc(bool keep);
    bool GetKeepSrc() const;
    void ReloadPicOnNextBlit();
    // Lets the source go (not while scheduled or calculating: then the
    // release is only marked and completed after the calculation).
    void ReleasePicture();
    // Records the geometry and asks for a reload on the next pull; the
    // source stays.
    void ReleasePicture(int width, int height, int origWidth, int origHeight, int hotX, int hotY);
    void SaveMemory(bool save);
    void SetSymbols(bool link, bool copy, bool resized);

    // ---- Marker symbols (process-wide) ----
    static void SetLinkPic(Picture* picture);
    static void SetCopyPic(Picture* picture);
    static void SetResizePic(Picture* picture);
    static void DeleteLinkPic();

    // ---- Accessors ----
    Picture* GetSrcPicPtr() const { return m_pSrcPic; }
    Picture** GetLastSrcPicPtr() { return &m_pLastSrcPic; }
    void SetIgnoresOrigSizeOfSource(bool ignore) { m_bIgnoresOrigSizeOfSource = ignore; }
    void QuickScaleOnResize(bool quick) { m_bQuickScaleOnResize = quick; }
    void IgnoreScaleFilter(bool ignore) { m_bIgnoreScaleFilter = ignore; }
    void SetForceSize(int width, int height) {
        m_nForceWidth = width;
        m_nForceHeight = height;
    }
    void SetFilterChain(IAnimFilterChain* chain) { m_pFilterChain = chain; }
    IAnimFilterChain* QueryFilterChain() const { return m_pFilterChain; }
    int GetImgID() const { return m_nImgID; }
    void SetImgID(int id) { m_nImgID = id; }
    void* GetUserParm() const { return m_pUserParm; }
    int GetVersionNr() const { return m_nVersionNr; }
    void SetVersionNr(int version) { m_nVersionNr = version; }
    void SetImageBankSrcChanged(bool) { m_nVersionNr = 0; }
    void SetImageBasePreviewFilterMode() { m_bImageBasePreviewFilterMode = true; }
    double GetDPI() const { return m_dDPI; }
    void SetDPI(double dpi) { m_dDPI = dpi; }
    unsigned short SetSizeChangedCallback(unsigned short event, void* param);

protected:
    // Hands the event to the user parameter's handler when set; false.
    bool HandleEvent(COEvent* event) override;

    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    // Fetches the source when it is missing, or when a reload was asked for
    // and a reload event is set; false when the receiver delivered none.
    // Sends the reload event, so the caller holds neither lock.
    bool ReloadPicture();
    // Draws the marker symbols over GetPDibPicture; true when one was drawn.
    bool ShowLinkCopyResizedSymbol();
    // Takes the picture off the job stack (the destructors call it first,
    // so no calculation runs while the object is being taken apart).
    void LeaveJobStack();

private:
    friend class JobStack;
    friend class JobThread;

    struct SourceGeometry {
        int width, height, origWidth, origHeight, hotX, hotY;
    };

    void InitLinks();
    // The source's geometry, or the remembered one without a source (blit
    // lock held).
    SourceGeometry CurrentSourceGeometry() const;
    // Keeps the geometry as the source's while the source is absent.
    void RememberGeometry(const SourceGeometry& geometry);
    // Makes the geometry this picture's own size, original size and hotspot.
    void TakeGeometry(const SourceGeometry& geometry);
    void PushGeometry(const SourceGeometry& geometry);
    void DeleteSource();
    // Whether a pull must fetch the source first (blit lock held).
    bool NeedsReload() const;
    // The source is present and usable for a pull that must not send events:
    // false when it would have to be fetched.
    bool CheckSourceInsideLock();
    void EnterPassThrough();
    void LeavePassThrough();
    // Marks the size-changed event (blit lock held).
    void MarkSizeChanged() { m_bSizeChangedPending = true; }
    // Sends a due size-changed event when the thread may send.
    void SendSizeChangedIfDue();
    // After a successful background calculation (blit lock held).
    void CompletePendingRelease();
    // Wraps the caller's rows in `bitmap`, clears the block's rows and
    // columns from 0 and draws the source there, the source pixel (srcX,
    // srcY) landing on (dstX, dstY): a pull's drawing.  False when there was
    // nothing to draw (no source, no rows, an empty or misplaced block).
    bool DrawSourceInto(ComFilterBitmapPicture& bitmap, int dstX, int dstY, int srcX, int srcY, int width,
                        int height, unsigned char** rows, unsigned char** maskRows) const;
    // Whether several threads may draw the source at once (blit lock held).
    bool SourceDrawsSharedly() const;
    // Draws the source's block as Blit_ / BlitInv_ would draw this picture's.
    void DrawSourceBlock(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                         int32_t height, void* context, bool mirrored);
    static void SetSymbolPic(PDibPicture*& symbol, Picture* picture);
    // Copies colour rows (when both have the same depth) and mask rows of
    // `from` to (dx, dy) of `to`, clipped to `to`.
    static void CopyPixels(const PDibPicture* from, PDibPicture* to, int dx, int dy);
    // Whether the calling thread holds neither the job-stack lock nor a blit
    // lock, so it may send events and take the job-stack lock.
    static bool MaySendEvents();
    // Sends to the named dispatcher with no sender, length or flags, as every
    // event of the filtered pictures goes out.
    static void SendToDispatcher(const char* dispatcher, UINT message, void* data);
    // A picture parked after a failed reload is scheduled again.
    void RescheduleIfWaitingForSource();

    // Job stack (guarded by the job-stack lock).
    JobState m_nJobState = JobState::kIdle;
    int m_nLockCount = 0;
    int m_nPriority = 0;
    bool m_bReleasePending = false;
    bool m_bIgnoresOrigSizeOfSource = false;
    bool m_bKeepSrc = false;
    bool m_bReloadOnNextBlit = false;
    void* m_pUserParm;
    bool m_bQuickScaleOnResize = false;
    Picture* m_pSrcPic;
    Picture* m_pLastSrcPic = nullptr;
    int m_nSrcVersion = -1;
    ComFilterBitmapPicture m_bitmap;
    IAnimFilterSrcCallsThis* m_pDest = nullptr;
    IAnimFilterDestCallsThis* m_pSrc = nullptr;
    CRectWithZOrderList m_listRects{10};
    CString m_strDescriptor;
    CString m_strDispatcher;
    unsigned short m_usReloadEvent;
    unsigned short m_usCalculatedEvent;
    // Read without the blit lock, so that a page thread with no size-changed
    // event due never waits for a running calculation just to find that out.
    std::atomic<unsigned short> m_usSizeChangedEvent{0};
    std::atomic<bool> m_bSizeChangedPending{false};
    void* m_pSizeChangedParam = nullptr;
    std::atomic<int> m_nVersionNr{0};
    int m_nSrcWidth = -2;
    int m_nSrcHeight = -2;
    int m_nSrcOrigWidth = -2;
    int m_nSrcOrigHeight = -2;
    int m_nMaxWidth = -1;
    int m_nMaxHeight = -1;
    int m_nSrcHotX = 0;
    int m_nSrcHotY = 0;
    std::atomic<bool> m_bInReload{false};
    double m_dScaleFactor = 1.0;
    bool m_bCalculate = true;
    std::atomic<bool> m_bPassThrough{false};
    bool m_bIgnoreScaleFilter = false;
    std::atomic<bool> m_bDestChanged{false};
    IAnimFilterChain* m_pFilterChain = nullptr;
    int m_nForceWidth = -1;
    int m_nForceHeight = -1;
    int m_nChainVersion = -1;
    // This picture's change version as the chain's source (guarded by
    // ComFilterPicture::s_csVersion); Picture's own version is apart.
    int m_nVersion = -1;
    bool m_bLinkSymbol = false;
    bool m_bCopySymbol = false;
    bool m_bResizedSymbol = false;
    bool m_bDrawingSymbols = false;
    bool m_bSaveMemory = false;
    int m_nImgID;
    int m_nResolveID;
    double m_dDPI = 96.0;
    CCriticalSection m_csBlit;
    bool m_bImageBasePreviewFilterMode = false;
    struct ByteOrder {
        bool operator()(const CString& a, const CString& b) const;
    };
    std::set<CString, ByteOrder> m_setRequested;
    // The last pull failed because the source could not be fetched (blit
    // lock held); such a picture is not rescheduled at once.
    bool m_bReloadFailed = false;
    // Parked after a failed reload (job-stack lock): a new source or a
    // reload request schedules it again.
    bool m_bWaitingForSource = false;
    // Being deleted (job-stack lock): a stopped calculation is not put back.
    bool m_bDeleting = false;
    // Open shared pulls and the thread that holds them (changed by that
    // thread under the blit lock; SharedBlit reads the count without it).
    std::atomic<int> m_nSharedBlits{0};
    std::atomic<std::thread::id> m_sharedBlitThread{};

    static PDibPicture* sm_pLinkPic;
    static PDibPicture* sm_pCopyPic;
    static PDibPicture* sm_pResizedPic;
    static CSimpleLock sm_lockLinkPic;

    // The LED events (guarded by the job-stack lock).
    static CString& sm_strLEDDispatcher;
    static unsigned short sm_usEventLEDOn;
    static unsigned short sm_usEventLEDOff;

public:
    // Guards m_nVersion and its comparison in IsChanged; apart from
    // Picture's own version lock.
    static CRITICAL_SECTION s_csVersion;
    struct InitCriticalSection {
        InitCriticalSection();
    };
    static InitCriticalSection s_ics;
};

// A placeholder whose SetSize only records the size.
class DummyComFilterPicture : public ComFilterPicture {
public:
    DummyComFilterPicture(int imgID, Picture* source, const char* descriptor, const char* dispatcher,
                          unsigned short reloadEvent, unsigned short calculatedEvent, void* userParm);
    DummyComFilterPicture(int imgID, int srcWidth, int srcHeight, const char* descriptor, const char* dispatcher,
                          unsigned short reloadEvent, unsigned short calculatedEvent, int srcOrigWidth,
                          int srcOrigHeight, int srcHotX, int srcHotY, void* userParm);
    ~DummyComFilterPicture() override;

    HRESULT STDMETHODCALLTYPE SetSize(int width, int height) override;
};
