#pragma once
// A compound file opened by path with retries while another process holds
// it, and with reports on the debug monitor's channel "WyStorage_Talvo".
//
// Opening the file, creating and opening streams and creating sub-storages
// try up to 100 times, 10 ms apart, while the layer answers
// STG_E_ACCESSDENIED, STG_E_SHAREVIOLATION or STG_E_LOCKVIOLATION; opening a
// sub-storage tries 3 times.  Any other failure ends the attempts.
#include <atomic>

#include "Platform/ole/Storage.h"
#include "VeviVevade/color/storage/IWyStorage.h"

class WyStorage : public IWyStorage {
public:
    // The storage, or null when the file could not be opened or created.
    // The two bools are not used.
    static WyStorage* CreateNewWyStorage(const char* path, unsigned mode, bool fileMode, bool plainFolder);
    static bool Flush() { return false; }

    // Runs the opening loop; HadError tells whether it failed.
    WyStorage(const char* path, unsigned mode, bool fileMode, bool plainFolder);
    ~WyStorage() override;
    WyStorage(const WyStorage&) = delete;
    WyStorage& operator=(const WyStorage&) = delete;

    IWyStorageStream* CreateStream(const char* name, unsigned mode) override;
    // Opens with the mode less bit 8; creates the stream when bit 8 is set
    // and the stream is missing (STG_E_FILENOTFOUND, STG_E_PATHNOTFOUND).
    IWyStorageStream* OpenStream(const char* name, unsigned mode) override;
    bool DestroyStream(const char* name) override;
    IWyStorage* CreateStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    IWyStorage* OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    bool DestroyStorage(const char*) override { return false; }
    bool FindFirst(WyString& name, int& attributes) override;
    bool FindNext(WyString& name, int& attributes) override;
    // Whether an element has exactly this name (letter case counts).  Uses
    // up the running enumeration.
    bool Exists(const char* name, int* attributes) override;
    // Deletes the object (without a commit of its own).
    void Close() override;
    void Reserved() override {}
    const char* GetName() override { return m_strPath; }
    // The folder of the path (without its last separator).
    WyString GetPath() override { return m_strFolder; }
    bool IsFileMode() override { return false; }
    bool IsPlainFolder() override { return false; }
    int GetType() override { return kTypeRetrying; }

    // The layer's answer; 0 without a root.
    virtual HRESULT DestroyElement(const char* name);
    // Copies the whole root into the destination's root.
    virtual bool CopyTo(WyStorage* destination);
    // IStorage::Stat with the default flag; without a root nothing is filled.
    virtual HRESULT Stat(STATSTG* stat);
    // The last opening failed.
    virtual bool HadError() { return m_nError != 0; }
    // A new storage that owns the child (empty path and folder).
    virtual WyStorage* WrapChild(IStorage* child);

    // What waits between attempts.
    using SleepFunction = void (*)(DWORD milliseconds);

private:
    explicit WyStorage(IStorage* child);

    IStorage* m_pRoot = nullptr;
    IEnumSTATSTG* m_pEnum = nullptr;
    int m_nError = 0;
    WyString m_strPath;
    WyString m_strFolder;
};

namespace filter_detail {
// What waits between two attempts of an opening; null: Sleep (programs that
// must not wait set it, through VeviVevade/testing).
std::atomic<WyStorage::SleepFunction>& StorageRetrySleep();
}  // namespace filter_detail
