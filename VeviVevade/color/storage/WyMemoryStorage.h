#pragma once
// A compound file built in moveable global memory, which can be written out
// to a file.
#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/storage/WyCompoundStorage.h"

class WyMemoryStorage : public WyCompoundStorage {
public:
    // A new, empty compound file in zero-filled memory of that size.
    explicit WyMemoryStorage(int initialSize);
    ~WyMemoryStorage() override;

    int GetType() override { return kTypeMemory; }

    // Writes the compound file's bytes to the file (created or replaced).
    // Ends the storage first: afterwards it has no root.  Does nothing more
    // when the file cannot be opened.
    void DumpToFile(const char* path);

private:
    HGLOBAL m_hMemory = nullptr;
    ILockBytes* m_pLockBytes = nullptr;
};
