#pragma once
// Small system helpers of the engine: the message box every user-visible
// failure goes through, directory creation, an unnamed mutex, a recursive
// lock with a scoped holder, a sleep wrapper and the size of the display area.
#include "Platform/kernel/Sync.h"
#include "Platform/win32/WinTypes.h"

// Shows a message box with the caption "Alert" over the active window and
// answers the button pressed.  `type` holds the buttons and icon flags
// (MB_OK, MB_YESNO | MB_ICONQUESTION...); the help id is not used.
int VuzMessageBox(const char* text, unsigned type = 0 /*MB_OK*/, unsigned helpId = 0);

// While one exists on a thread, VuzMessageBox on that thread shows no box:
// it writes "Alert: " and the text to the trace log at level 1 and answers
// the box's default button.  A caller that reports a failure as a whole
// (the file and the reason) holds one around the steps whose own alerts
// would only say the same in parts, so the person is told once.  They nest.
class AlertsToTraceLog {
public:
    AlertsToTraceLog();
    ~AlertsToTraceLog();
    AlertsToTraceLog(const AlertsToTraceLog&) = delete;
    AlertsToTraceLog& operator=(const AlertsToTraceLog&) = delete;
};

// Creates every missing directory of a path ('\' or '/' separators, a drive
// prefix "X:" allowed), level by level; a relative path is created below the
// current directory, which is never changed.  0 on success (also when the
// path already exists), non-zero when a level cannot be created.
int makedirs(const char* path);

// The recursive step of makedirs: creates each component of `rest` below the
// directory `base` (empty: the current directory).  0 on success, 1 when a
// component cannot be created.
int checkdir(const char* base, const char* rest);

// An unnamed mutex of this process.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void LockWait();  // waits without time-out
    void Unlock();

private:
    HANDLE m_hMutex;
};

// A recursive lock that records the thread that entered it last and its
// entry count.
class CSimpleLock {
public:
    CSimpleLock();
    ~CSimpleLock();
    CSimpleLock(const CSimpleLock&) = delete;
    CSimpleLock& operator=(const CSimpleLock&) = delete;

    void Enter();
    void Leave();
    // Enters when no other thread holds the lock; false, without waiting,
    // when one does.
    bool TryEnter();

    int GetCount() const { return m_nCount; }
    DWORD GetThreadId() const { return m_dwThreadId; }

private:
    friend class CStackLock;
    // The bookkeeping of one entry, once the critical section is held.
    void Entered();

    CRITICAL_SECTION m_cs;
    DWORD m_dwThreadId;
    int m_nCount;
};

// Holds a CSimpleLock for its own lifetime.
class CStackLock {
public:
    // With alreadyHeld the caller has entered the lock and hands that entry
    // over: it is neither entered nor counted again, and the destructor
    // leaves it once.
    explicit CStackLock(CSimpleLock& lock, bool alreadyHeld = false);
    ~CStackLock();
    CStackLock(const CStackLock&) = delete;
    CStackLock& operator=(const CStackLock&) = delete;

    // Enters the lock when this holder does not hold it; does nothing while it does.
    void Enter();
    bool IsHolding() const { return m_bHolding; }

private:
    CSimpleLock& m_lock;
    bool m_bHolding;
};

// Suspends the calling thread for that many milliseconds.
void utilSleep(unsigned long ms);

// The width and height of the client area of the window's parent; for a null
// window or a top-level window, the size of the primary screen.
int GetDisplaySizeX(HWND window);
int GetDisplaySizeY(HWND window);
