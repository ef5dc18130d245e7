#pragma once
// The storage interface of the filter server: a tree of named sub-storages
// and named byte streams, over a compound file, memory, the server's own
// resource or a folder tree.
//
// Streams and child storages handed out belong to the caller: a stream is
// closed by deleting it, a storage by calling its Close.  A child storage is
// an object of its own and stays usable after its parent is closed.
// Operations report failure with null or false, never with an exception.
#include "Sources/WyStream.h"
#include "Sources/WyString.h"

// The open-mode word passed to every open and create operation.  In use:
// 1 (read), 11 (read, write, create) and 75 (11 and truncate).
namespace WyOpenMode {
constexpr unsigned kRead = 1;
constexpr unsigned kWrite = 2;
constexpr unsigned kCreate = 8;     // create a missing element (compound files: replace it)
constexpr unsigned kTruncate = 0x40;  // folder-tree streams only: empty an existing file
}  // namespace WyOpenMode

// Element attributes reported by the enumeration.
namespace WyAttribute {
constexpr int kFolder = 16;  // a sub-storage
constexpr int kFile = 32;    // a stream
}  // namespace WyAttribute

// A stream handed out by a storage: readable, writable and seekable; deleted
// by its owner.
class IWyStorageStream : public IWyReadWrite {
public:
    virtual ~IWyStorageStream() = default;
};

class IWyStorage {
public:
    // GetType's answers.
    static constexpr int kTypeFolderTree = 1;
    static constexpr int kTypeCompound = 2;
    static constexpr int kTypeRetrying = 3;
    static constexpr int kTypeMemory = 4;
    static constexpr int kTypeResource = 5;

    virtual IWyStorageStream* CreateStream(const char* name, unsigned mode) = 0;
    virtual IWyStorageStream* OpenStream(const char* name, unsigned mode) = 0;
    virtual bool DestroyStream(const char* name) = 0;
    virtual IWyStorage* CreateStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) = 0;
    virtual IWyStorage* OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) = 0;
    // Null name: the storage itself, where an implementation allows it.
    virtual bool DestroyStorage(const char* name) = 0;
    // Enumeration: the element's name and attributes; false at the end (and
    // then both are left as they were).
    virtual bool FindFirst(WyString& name, int& attributes) = 0;
    virtual bool FindNext(WyString& name, int& attributes) = 0;
    // The second argument is not read.
    virtual bool Exists(const char* name, int* attributes) = 0;
    // Ends the use of the storage and deletes it.
    virtual void Close() = 0;
    virtual void Reserved() = 0;
    virtual const char* GetName() = 0;
    virtual WyString GetPath() = 0;
    virtual bool IsFileMode() = 0;
    virtual bool IsPlainFolder() = 0;
    virtual int GetType() = 0;
    virtual ~IWyStorage() = default;
};
