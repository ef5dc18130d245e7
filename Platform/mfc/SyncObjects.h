#pragma once
// MFC's synchronisation objects.  CCriticalSection is a Win32 critical
// section (recursive); CSingleLock locks one object and unlocks it, if it
// still holds it, when it goes out of scope.
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"
#include "Platform/win32/WinTypes.h"

class CSyncObject {
public:
    CSyncObject() = default;
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;
    virtual ~CSyncObject() = default;

    virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() = default;

    operator CRITICAL_SECTION*() { return &m_sect; }

    // A critical section waits without limit, whatever the timeout.
    BOOL Lock() {
        m_sect.mutex.lock();
        return TRUE;
    }
    BOOL Lock(DWORD) override { return Lock(); }
    BOOL Unlock() override {
        m_sect.mutex.unlock();
        return TRUE;
    }

    CRITICAL_SECTION m_sect;
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE) : m_pObject(pObject) {
        if (bInitialLock) Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Locks once; a second Lock while locked does nothing and answers TRUE.
    BOOL Lock(DWORD dwTimeout = INFINITE) {
        if (!m_bAcquired) m_bAcquired = m_pObject->Lock(dwTimeout);
        return m_bAcquired;
    }
    // Unlocks if locked; TRUE.
    BOOL Unlock() {
        if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
        return !m_bAcquired;
    }
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};
