#pragma once
// The compound-file format underneath the storage objects (internal to the
// platform layer): the element tree held in memory, the reader that checks
// a file and builds the tree, and the writer that lays a whole tree out as a
// new file.
//
// A file is a header, then sectors (512 bytes in version 3, 4,096 in
// version 4) chained through the FAT; the FAT's own sectors are listed in
// the header (109) and in DIFAT sectors beyond.  Streams below 4,096 bytes
// live in 64-byte mini sectors inside the mini stream (the root entry's
// data), chained through the mini FAT.  The directory is an array of
// 128-byte entries; the children of a storage form a red-black tree ordered
// by name length, then by the upper-cased UTF-16 units.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ole/Storage.h"

namespace platform::cfb {

constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr uint32_t kDifatSector = 0xFFFFFFFCu;
constexpr uint32_t kFatSector = 0xFFFFFFFDu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kMiniSectorSize = 64;
constexpr std::size_t kMaxNameUnits = 31;
// How deep storages may nest in a file that is read.
constexpr unsigned kMaxDepth = 256;

// Directory entry kinds.
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

// The upper-case form of one UTF-16 unit, as names are compared.
char16_t FoldUnit(char16_t unit);
std::u16string FoldName(const std::u16string& name);

// The format's order of names (shorter first, then unit by unit); applied to
// folded names.
struct NameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
};

// S_OK, or STG_E_INVALIDNAME / STG_E_INVALIDPOINTER for a name that cannot
// be an element name.
HRESULT CheckName(const OLECHAR* name, std::u16string& out);

// Where a document's next commit would put its first large stream: the
// offset of its first byte in the new file, and the bytes that stream holds
// (null when it has none in memory or scratch, or there is no such stream).
struct ScratchPlace {
    uint64_t offset = 0;
    const void* stream = nullptr;
};

// A file of the document's own for the changed bytes of its streams: slots
// of 64 KiB, reused once freed.  The file has no name and goes with its
// descriptor.  Its slots start at an offset chosen when it is made: where
// the document's next commit would put its first large stream, so that a
// stream written in one go already lies where the new file wants it and the
// scratch file can become that file (see HoldsOnly and TakeDescriptor).
// While that stream is the only one with slots and none was freed, the
// kernel is asked to start writing its bytes to disk as they come, so that
// the commit's sync finds little left to do.  Once no slot is in use the
// file is emptied and its slots are placed afresh.  One thread at a time.
class Scratch {
public:
    static constexpr std::size_t kSlot = std::size_t{1} << 16;
    // How many written bytes wait before the kernel is asked to write them.
    static constexpr uint64_t kWriteBehind = uint64_t{8} << 20;

    // The file is made on first use, in `folder` (the document's own
    // folder, so that its bytes stay on that file system) or else in the
    // system's temporary folder; `place` (may be empty: offset 0) is asked
    // then, and whenever the slots are placed afresh, where the first slot
    // goes.
    explicit Scratch(std::string folder, std::function<ScratchPlace()> place = {})
        : folder_(std::move(folder)), place_(std::move(place)) {}
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Up to `wanted` (at least 1) consecutive free slots for the stream
    // bytes `owner`: the first one's offset, with `got` set to how many; -1
    // when no file can be had.
    int64_t Allocate(const void* owner, std::size_t wanted, std::size_t& got);
    int64_t Allocate(const void* owner) {
        std::size_t got = 0;
        return Allocate(owner, 1, got);
    }
    void Free(int64_t slot);
    HRESULT WriteAt(uint64_t offset, const void* data, std::size_t count);
    HRESULT ReadAt(uint64_t offset, void* data, std::size_t count);
    // The file's descriptor (-1 before the first slot), for copies the
    // kernel makes from it.
    int Descriptor() const { return fd_; }
    // Whether the file holds exactly `slots` slots, in use, from `offset`
    // on, and nothing in the folder's file system came from elsewhere
    // (a file in the temporary folder cannot take the document's name).
    bool HoldsOnly(uint64_t offset, std::size_t slots) const {
        return fd_ >= 0 && inFolder_ && free_.empty() && first_ == static_cast<int64_t>(offset) &&
               end_ == first_ + static_cast<int64_t>(slots * kSlot);
    }
    // Hands the file over to the caller, which then owns the descriptor;
    // the scratch has no file afterwards and makes no new one.
    int TakeDescriptor() {
        const int fd = fd_;
        fd_ = -1;
        failed_ = true;
        return fd;
    }

private:
    std::string folder_;
    std::function<ScratchPlace()> place_;
    int fd_ = -1;
    bool failed_ = false;
    bool inFolder_ = false;
    // Whether first_ and end_ hold the current placement.
    bool placed_ = false;
    // Whether the slots so far are the planned first stream's, consecutive
    // from first_, none freed: their bytes go to disk as they come.
    bool behind_ = false;
    const void* owner_ = nullptr;  // the stream that took the first slot
    int64_t first_ = 0;
    int64_t end_ = 0;
    // Bytes before this offset were handed to the kernel to write.
    int64_t written_ = 0;
    std::vector<int64_t> free_;
};

// A claim on the process's budget for full blocks of changed streams kept
// in memory (kBudget bytes in all, whatever the number of documents); the
// bytes go back to the budget when the claim goes.  Move-only.
class MemoryClaim {
public:
    static constexpr uint64_t kBudget = uint64_t{256} << 20;

    MemoryClaim() = default;
    // A claim on `bytes`, or an empty one when the budget has no room.
    static MemoryClaim Take(std::size_t bytes);
    // Bytes claimed in the process now.
    static uint64_t InUse();
    MemoryClaim(MemoryClaim&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
    MemoryClaim& operator=(MemoryClaim&& other) noexcept {
        if (this != &other) {
            Release();
            bytes_ = other.bytes_;
            other.bytes_ = 0;
        }
        return *this;
    }
    ~MemoryClaim() { Release(); }
    explicit operator bool() const { return bytes_ != 0; }

private:
    void Release();
    std::size_t bytes_ = 0;
};

// A stream's bytes while it is changed, in blocks of 64 KiB: a block being
// filled is in memory (the last one only as long as needed).  Full blocks
// of a stream of at most kKeepLimit bytes stay in memory while the
// process's budget has room (MemoryClaim), so that a commit writes them
// once, from memory; other full blocks go to the document's scratch file
// when it has one.  A stream that grows past kKeepLimit moves the blocks it
// kept to the scratch file, so that a large stream lies there whole and the
// scratch file can become the new file.  A growing stream never copies what
// it holds, and large streams do not stay in memory.
class StreamBytes {
public:
    static constexpr std::size_t kBlock = Scratch::kSlot;
    static constexpr uint64_t kKeepLimit = Scratch::kWriteBehind;

    uint64_t Size() const { return size_; }
    // New bytes are zero.  Throws std::bad_alloc.
    HRESULT Resize(uint64_t size);
    void Clear();
    // [offset, offset + count) lies within Size().
    HRESULT Read(uint64_t offset, void* out, std::size_t count) const;
    // Writes anywhere: the bytes between the old end and `offset` become
    // zero, and bytes past the old end are appended without clearing them
    // first.  Full blocks move to `scratch` (may be null: all in memory).
    // Throws std::bad_alloc (the bytes are then unchanged up to the old
    // size, which Size() tells).
    HRESULT Write(uint64_t offset, const void* in, std::size_t count, Scratch* scratch);
    // How many blocks lie, from the first on, in consecutive slots of
    // `scratch` starting at `offset`, every later block in memory; -1 when
    // the blocks lie otherwise.
    int64_t SlotsFrom(const Scratch& scratch, uint64_t offset) const;
    // Hands each block over in order: `inMemory(bytes, length)` for a block
    // held in memory, `inScratch(scratch, offset, length)` for one in the
    // scratch file, so that a writer can have the kernel copy it; the first
    // failure.
    HRESULT ForEach(const std::function<HRESULT(const uint8_t*, std::size_t)>& inMemory,
                    const std::function<HRESULT(Scratch&, uint64_t, std::size_t)>& inScratch) const;

private:
    struct Block {
        std::vector<uint8_t> bytes;  // in memory when slot < 0
        int64_t slot = -1;           // offset in the scratch file
        std::size_t size = 0;
        MemoryClaim claim;  // a full block kept in memory
    };
    // Moves a full block to `scratch`, unless `mayKeep` and the stream is
    // small enough and the budget has room.
    void Spill(Block& block, Scratch* scratch, bool mayKeep);
    // Moves the blocks kept in memory to `scratch`, in consecutive slots.
    void MoveKept(Scratch* scratch);

    std::vector<Block> blocks_;
    uint64_t size_ = 0;
    Scratch* scratch_ = nullptr;
};

// A run of sectors (or mini sectors) that follow each other in the file:
// units [index, index + count) of a chain lie in sectors [first, first +
// count).
struct Extent {
    uint64_t index = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

// A chain as the runs it is made of, in chain order; a chain that lies in
// one piece is one extent, however long.
struct Chain {
    std::vector<Extent> extents;
    uint64_t units = 0;  // sectors (or mini sectors) in the chain

    void Clear() {
        extents.clear();
        units = 0;
    }
    // Appends the next `count` units of the chain, in sectors [first,
    // first + count).
    void Append(uint32_t first, uint64_t count = 1) {
        if (!extents.empty() && uint64_t{extents.back().first} + extents.back().count == first)
            extents.back().count += static_cast<uint32_t>(count);
        else
            extents.push_back({units, first, static_cast<uint32_t>(count)});
        units += count;
    }
    // Units [0, count) in sectors [first, first + count).
    static Chain Run(uint32_t first, uint64_t count) {
        Chain chain;
        if (count > 0) chain.extents.push_back({0, first, static_cast<uint32_t>(count)});
        chain.units = count;
        return chain;
    }
};

// Where a stream's bytes lie in the file it was read from.
struct Location {
    bool mini = false;
    Chain chain;  // sectors (or mini sectors) in stream order
};

struct Node {
    std::u16string name;
    uint8_t type = kTypeStream;
    CLSID clsid = CLSID_NULL;
    uint32_t stateBits = 0;
    FILETIME ctime{};
    FILETIME mtime{};

    // Storages: the children, keyed by their folded names.
    std::map<std::u16string, std::shared_ptr<Node>, NameLess> children;

    // Streams: the length, and the bytes either in memory (loaded) or still
    // in the source at `location`.
    uint64_t size = 0;
    bool loaded = true;
    StreamBytes data;
    Location location;

    // Objects that have the element open (0 or 1; storages and streams).
    int opens = 0;
};

// The bytes a file is read from.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Reads [offset, offset + count) where it lies inside Size(); bytes
    // beyond the end read as zero.  STG_E_READFAULT when the medium fails.
    virtual HRESULT ReadAt(uint64_t offset, void* buffer, std::size_t count) = 0;

protected:
    // How many of `count` bytes from `offset` lie inside Size().
    std::size_t Inside(uint64_t offset, std::size_t count) const {
        const uint64_t size = Size();
        return offset >= size ? 0 : static_cast<std::size_t>(std::min<uint64_t>(count, size - offset));
    }
};

// What the reader learnt about the file's layout.
struct Layout {
    unsigned major = 3;
    unsigned sectorShift = 9;
    Chain miniStreamChain;
    uint64_t miniStreamSize = 0;
};

// Reads and checks the whole structure (header, FAT, DIFAT, mini FAT,
// directory tree and every stream's chain) and builds the tree; stream
// bytes stay in the source.  STG_E_FILEALREADYEXISTS when the bytes are not
// a compound file at all, STG_E_DOCFILECORRUPT when they are a damaged one.
HRESULT ReadStructure(Source& source, std::shared_ptr<Node>& root, Layout& layout);

// Reads bytes of a stream that is not loaded: [offset, offset + count) must
// lie within its size.
HRESULT ReadStreamBytes(Source& source, const Layout& layout, const Node& stream, uint64_t offset, void* buffer,
                        std::size_t count);

// Where the writer puts a file.
class Sink {
public:
    virtual ~Sink() = default;
    virtual HRESULT Write(const void* data, std::size_t count) = 0;
    // Appends `count` bytes of the file `descriptor` from `offset` without
    // passing them through the caller.  E_NOTIMPL, with nothing appended,
    // where the sink cannot: the caller then reads and writes them.
    virtual HRESULT CopyFrom(int descriptor, uint64_t offset, std::size_t count) {
        (void)descriptor, (void)offset, (void)count;
        return E_NOTIMPL;
    }
};

// Where the writer would put the first large stream (4,096 bytes or more)
// of the tree as it stands: the stream, and the offset of its first byte in
// the file.  No stream when the tree has none (or cannot be written).
struct FirstLargeStream {
    const Node* stream = nullptr;
    uint64_t offset = 0;
};
FirstLargeStream PlanFirstLargeStream(Node& root, unsigned major);

// The new places of the streams after a write.
struct Relocation {
    Node* stream;
    Location location;
};

// Writes the tree as a whole new file of that major version (3 or 4).  The
// bytes of streams that are not loaded come through `readStream`.  On
// success `layout` and `relocations` describe the new file; apply them only
// once the file is in place.
HRESULT WriteStructure(Node& root, unsigned major,
                       const std::function<HRESULT(const Node&, uint64_t, void*, std::size_t)>& readStream, Sink& sink,
                       Layout& layout, std::vector<Relocation>& relocations);

}  // namespace platform::cfb
