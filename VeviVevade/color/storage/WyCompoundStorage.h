#pragma once
// A compound file opened by path, without retries or reports: the storage
// interface over the compound-file layer.  Also the base of the memory and
// resource storages.  When opening fails the storage has no root, and every
// operation fails.
#include "Platform/ole/Storage.h"
#include "VeviVevade/color/storage/IWyStorage.h"

class WyCompoundStorage : public IWyStorage {
public:
    // Opens the compound file (mode less bit 8); when that fails and bit 8 is
    // set, creates it with the full mode.
    WyCompoundStorage(const char* path, unsigned mode);
    // A child storage: takes over the caller's reference.
    explicit WyCompoundStorage(IStorage* root);
    ~WyCompoundStorage() override;
    WyCompoundStorage(const WyCompoundStorage&) = delete;
    WyCompoundStorage& operator=(const WyCompoundStorage&) = delete;

    IWyStorageStream* CreateStream(const char* name, unsigned mode) override;
    // Opens with the mode less bit 8; when that fails for any reason and bit
    // 8 is set, creates the stream.
    IWyStorageStream* OpenStream(const char* name, unsigned mode) override;
    // Removes a stream or a sub-storage.
    bool DestroyStream(const char* name) override;
    IWyStorage* CreateStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    IWyStorage* OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) override;
    bool DestroyStorage(const char*) override { return false; }
    bool FindFirst(WyString& name, int& attributes) override;
    bool FindNext(WyString& name, int& attributes) override;
    bool Exists(const char*, int*) override { return false; }
    // Commits the root, then deletes the object.
    void Close() override;
    void Reserved() override {}
    const char* GetName() override { return m_strPath; }
    WyString GetPath() override { return WyString(); }
    bool IsFileMode() override { return false; }
    bool IsPlainFolder() override { return false; }
    int GetType() override { return kTypeCompound; }

    virtual void Unused(int) {}

protected:
    WyCompoundStorage() = default;
    // Releases the enumeration and the root.
    void ReleaseRoot();

    IStorage* m_pRoot = nullptr;
    IEnumSTATSTG* m_pEnum = nullptr;
    WyString m_strPath;
};
