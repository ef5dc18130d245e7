/*
 * Wraps one compound-file storage: the path constructor opens or creates the root, and the element
 * methods work on that root, wrapping every stream or sub-storage they obtain in an object of its
 * own. Failures are sorted by their HRESULT: a busy code leads to a wait and another attempt, a
 * missing element may be created if the mode allows it, and the rest give up. Methods that need
 * the root check it for null first, because a failed opening leaves it null. FindFirst, FindNext
 * and Exists share a single enumerator, so they cannot be interleaved on one object.
 */
#include "VeviVevade/color/storage/WyStorage.h"

#include <atomic>

#include "Platform/kernel/Error.h"
#include "Platform/time/Time.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VeviVevade/color/storage/WyOleMapping.h"
#include "VeviVevade/color/storage/WyStorageStream.h"

namespace {

constexpr char kChannel[] = "WyStorage_Talvo";
constexpr int kAttempts = 100;
constexpr int kOpenStorageAttempts = 3;
constexpr DWORD kRetryMs = 10;

// Reads the hook anew for each wait, so a replacement takes effect even in the middle of a retry
// loop.
void Wait() {
    if (const WyStorage::SleepFunction sleep = filter_detail::StorageRetrySleep().load())
        sleep(kRetryMs);
    else
        Sleep(kRetryMs);
}

// Another process (or another open element) holds what was asked for.
bool Retryable(HRESULT code) {
    return code == STG_E_ACCESSDENIED || code == STG_E_SHAREVIOLATION || code == STG_E_LOCKVIOLATION;
}

// Just these two codes let the create bit make something new; a busy or damaged element is never
// answered by creating another in its place.
bool Missing(HRESULT code) { return code == STG_E_FILENOTFOUND || code == STG_E_PATHNOTFOUND; }

// The text goes through "%s" so that a percent sign in a path is not taken for a format.
void Report(const char* line) { QVDebugMonitor(kChannel, "%s", line); }

}  // namespace

// A static inside the function is built on first use, so the hook can be set during the start-up
// of other static objects.
std::atomic<WyStorage::SleepFunction>& filter_detail::StorageRetrySleep() {
    static std::atomic<WyStorage::SleepFunction> sleep{nullptr};
    return sleep;
}

// A constructor cannot answer null, so the failure is read from HadError and the half-built object
// is deleted here.
WyStorage* WyStorage::CreateNewWyStorage(const char* path, unsigned mode, bool, bool) {
    auto* storage = new WyStorage(path, mode, false, false);
    if (storage->HadError()) {
        delete storage;
        return nullptr;
    }
    return storage;
}

WyStorage::WyStorage(const char* path, unsigned mode, bool, bool) {
    const WyOleName name(path);
    HRESULT code = S_OK;
    // With a file that stays busy this takes 100 waits of 10 ms, about one second, before the
    // opening counts as failed.
    for (int attempt = 0; attempt < kAttempts && m_pRoot == nullptr; ++attempt) {
        if (!name.IsValid()) {
            code = STG_E_INVALIDNAME;
        } else {
            code = StgOpenStorage(name.Get(), nullptr, WyStgOpenMode(mode), nullptr, 0, &m_pRoot);
            // Opening comes first, so an existing file is used as it is and creation is left for a
            // missing one.
            if (FAILED(code) && (mode & WyOpenMode::kCreate) && Missing(code))
                code = StgCreateDocfile(name.Get(), WyStgCreateMode(mode), 0, &m_pRoot);
        }
        if (FAILED(code)) {
            // The loop condition and the null checks of the other methods both rely on a null root
            // after a failure.
            m_pRoot = nullptr;
            Report(WySystemMessage(code));
            Report(path != nullptr ? path : "");
            Report(" in new WYStorage\n ");
            // An error code that is already set is kept; the HRESULT fills in just when there is
            // none.
            if (GetLastError() == 0) SetLastError(static_cast<DWORD>(code));
        }
        // Success leaves here too, since S_OK is not a retryable code.
        if (!Retryable(code)) break;
        Wait();
    }
    m_nError = FAILED(code) ? 1 : 0;
    m_strPath = path != nullptr ? path : "";
    const int back = m_strPath.ReverseFind('\\');
    const int forward = m_strPath.ReverseFind('/');
    // The later of the two kinds of separator ends the folder: "C:\Data\a.box" gives "C:\Data". A
    // path without a separator becomes its own folder.
    const int separator = back > forward ? back : forward;
    m_strFolder = separator < 0 ? m_strPath : m_strPath.Left(separator);
}

// Takes over the caller's reference, which the destructor releases.
WyStorage::WyStorage(IStorage* child) : m_pRoot(child) {}

WyStorage::~WyStorage() {
    WyRelease(m_pEnum);
    WyRelease(m_pRoot);
}

IWyStorageStream* WyStorage::CreateStream(const char* name, unsigned mode) {
    if (m_pRoot == nullptr) return nullptr;
    const WyOleName oleName(name);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        IStream* stream = nullptr;
        const HRESULT code = oleName.IsValid()
                                 ? m_pRoot->CreateStream(oleName.Get(), WyStgCreateMode(mode), 0, 0, &stream)
                                 : STG_E_INVALIDNAME;
        // The new stream object owns the reference from here on.
        if (SUCCEEDED(code)) return new WyStorageStream(stream);
        // Reports every failed attempt, busy ones included, whereas OpenStream reports just the
        // failure that ends its attempts.
        Report(WySystemMessage(code));
        Report(name != nullptr ? name : "");
        Report("\n");
        if (!Retryable(code)) return nullptr;
        Wait();
    }
    return nullptr;
}

IWyStorageStream* WyStorage::OpenStream(const char* name, unsigned mode) {
    if (m_pRoot == nullptr) return nullptr;
    const WyOleName oleName(name);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        IStream* stream = nullptr;
        HRESULT code = STG_E_INVALIDNAME;
        if (oleName.IsValid()) {
            code = m_pRoot->OpenStream(oleName.Get(), nullptr, WyStgOpenMode(mode), 0, &stream);
            // The result of the creation replaces the code, so a busy answer to it also leads to
            // another round.
            if (FAILED(code) && (mode & WyOpenMode::kCreate) && Missing(code))
                code = m_pRoot->CreateStream(oleName.Get(), WyStgCreateMode(mode), 0, 0, &stream);
        }
        if (SUCCEEDED(code)) return new WyStorageStream(stream);
        if (!Retryable(code)) {
            const WyString text = WySystemMessage(code);
            if (!text.IsEmpty()) Report(text);
            Report(name != nullptr ? name : "");
            Report("\n");
            return nullptr;
        }
        Wait();
    }
    return nullptr;
}

// A single attempt without a wait: an element that is busy answers false at once.
bool WyStorage::DestroyStream(const char* name) {
    const WyOleName oleName(name);
    return m_pRoot != nullptr && oleName.IsValid() && SUCCEEDED(m_pRoot->DestroyElement(oleName.Get()));
}

IWyStorage* WyStorage::CreateStorage(const char* name, unsigned mode, bool, bool) {
    if (m_pRoot == nullptr) return nullptr;
    const WyOleName oleName(name);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        IStorage* child = nullptr;
        const HRESULT code = oleName.IsValid()
                                 ? m_pRoot->CreateStorage(oleName.Get(), WyStgCreateMode(mode), 0, 0, &child)
                                 : STG_E_INVALIDNAME;
        if (SUCCEEDED(code)) return WrapChild(child);
        if (!Retryable(code)) {
            Report(WySystemMessage(code));
            Report(name != nullptr ? name : "");
            Report("\n");
            return nullptr;
        }
        Wait();
    }
    return nullptr;
}

IWyStorage* WyStorage::OpenStorage(const char* name, unsigned mode, bool, bool) {
    if (m_pRoot == nullptr) return nullptr;
    const WyOleName oleName(name);
    for (int attempt = 0; attempt < kOpenStorageAttempts; ++attempt) {
        IStorage* child = nullptr;
        HRESULT code = STG_E_INVALIDNAME;
        if (oleName.IsValid())
            code = m_pRoot->OpenStorage(oleName.Get(), nullptr, WyStgOpenMode(mode), nullptr, 0, &child);
        if (FAILED(code)) {
            Report(WySystemMessage(code));
            Report(" on OpenStorage with ");
            Report(name != nullptr ? name : "");
            Report("\n");
            // An invalid name gives a code that Missing rejects, so the creation is not reached
            // with an unusable name.
            if ((mode & WyOpenMode::kCreate) && Missing(code))
                code = m_pRoot->CreateStorage(oleName.Get(), WyStgCreateMode(mode), 0, 0, &child);
        }
        if (SUCCEEDED(code)) return WrapChild(child);
        if (!Retryable(code)) return nullptr;
        Wait();
    }
    return nullptr;
}

bool WyStorage::FindFirst(WyString& name, int& attributes) {
    return WyFirstElement(m_pRoot, m_pEnum, name, attributes);
}

bool WyStorage::FindNext(WyString& name, int& attributes) { return WyNextElement(m_pEnum, name, attributes); }

// Walks the elements from the start, replacing any search that the caller had under way; the
// attributes argument is not filled.
bool WyStorage::Exists(const char* name, int*) {
    if (name == nullptr) return false;
    WyString element;
    int attributes = 0;
    for (bool found = FindFirst(element, attributes); found; found = FindNext(element, attributes)) {
        if (element == name) {
            // Leaving early would otherwise keep the enumerator open until a later search or the
            // destructor.
            WyRelease(m_pEnum);
            return true;
        }
    }
    return false;
}

// The object must come from new, and the caller's pointer is dead after this call.
void WyStorage::Close() { delete this; }

HRESULT WyStorage::DestroyElement(const char* name) {
    if (m_pRoot == nullptr) return 0;
    const WyOleName oleName(name);
    if (!oleName.IsValid()) return STG_E_INVALIDNAME;
    return m_pRoot->DestroyElement(oleName.Get());
}

bool WyStorage::CopyTo(WyStorage* destination) {
    if (m_pRoot == nullptr || destination == nullptr || destination->m_pRoot == nullptr) return false;
    // The zero count and the two nulls exclude nothing, so streams and sub-storages are both
    // copied.
    return SUCCEEDED(m_pRoot->CopyTo(0, nullptr, nullptr, destination->m_pRoot));
}

HRESULT WyStorage::Stat(STATSTG* stat) {
    if (m_pRoot == nullptr) return E_FAIL;
    // With the default flag the name is allocated for the caller, who frees it with CoTaskMemFree.
    return m_pRoot->Stat(stat, STATFLAG_DEFAULT);
}

WyStorage* WyStorage::WrapChild(IStorage* child) { return new WyStorage(child); }
