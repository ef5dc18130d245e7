#include "Platform/ole/CompoundFileFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <deque>
#include <new>

namespace platform::cfb {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntryBytes = 128;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// A table read from the file (FAT, mini FAT) or the directory's bytes: its
// memory is not cleared first, since every entry is read into it.
template <class T>
struct Filled {
    std::unique_ptr<T[]> data;
    std::size_t size = 0;

    void Make(std::size_t count) {
        data = std::make_unique_for_overwrite<T[]>(count);
        size = count;
    }
    T* begin() const { return data.get(); }
};
using Table = Filled<uint32_t>;

// Sectors of a file: bounds and ownership.  Every sector belongs to at most
// one chain (FAT, DIFAT, directory, mini FAT, mini stream, one stream): a
// second claim means a loop or two owners, and the file is damaged.
class SectorMap {
public:
    explicit SectorMap(uint64_t count) : count_(count), owned_(static_cast<std::size_t>((count + 63) / 64), 0) {}
    uint64_t Count() const { return count_; }
    bool Claim(uint32_t sector) { return Claim(sector, 1); }
    // Claims sectors [first, first + count), all or none.
    bool Claim(uint64_t first, uint64_t count) {
        if (first >= count_ || count > count_ - first) return false;
        const uint64_t end = first + count;
        for (int pass = 0; pass < 2; ++pass) {
            for (uint64_t at = first; at < end;) {
                const unsigned bit = static_cast<unsigned>(at & 63);
                const uint64_t n = std::min<uint64_t>(64 - bit, end - at);
                const uint64_t mask = (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1) << bit;
                uint64_t& word = owned_[static_cast<std::size_t>(at >> 6)];
                if (pass == 0 && (word & mask) != 0) return false;
                if (pass == 1) word |= mask;
                at += n;
            }
        }
        return true;
    }

private:
    uint64_t count_;
    std::vector<uint64_t> owned_;
};

// Follows a chain through a table, claiming every link.  An empty chain
// starts with kEndOfChain.
HRESULT FollowChain(const Table& table, SectorMap& map, uint32_t start, Chain& chain) {
    chain.Clear();
    const uint32_t* links = table.begin();
    const uint64_t size = table.size;
    uint64_t sector = start;
    while (sector != kEndOfChain) {
        if (sector >= size) return STG_E_DOCFILECORRUPT;
        // The run of links that each lead to the next sector: it cannot
        // loop on itself, so it is claimed as a whole.
        uint64_t end = sector + 1;
        while (end < size && links[end - 1] == end) ++end;
        if (!map.Claim(sector, end - sector)) return STG_E_DOCFILECORRUPT;
        chain.Append(static_cast<uint32_t>(sector), end - sector);
        sector = links[end - 1];
    }
    return S_OK;
}

// Reads [offset, offset + count) of the bytes held in `chain` of units of
// 1 << unitShift bytes, where unit u of the container lies at
// `containerOffset(u)` in the underlying reader; each run of units that
// follow each other is read in one piece.
template <class ReadUnderlying>
HRESULT ReadChain(const Chain& chain, unsigned unitShift, uint64_t offset, uint8_t* out, std::size_t count,
                  ReadUnderlying&& readUnderlying) {
    if (count == 0) return S_OK;
    const uint64_t index = offset >> unitShift;
    if (index >= chain.units) return STG_E_DOCFILECORRUPT;
    // The extent that holds the first unit: the last one that starts at or
    // before it.
    auto extent = std::upper_bound(chain.extents.begin(), chain.extents.end(), index,
                                   [](uint64_t i, const Extent& e) { return i < e.index; });
    --extent;
    while (count > 0) {
        if (extent == chain.extents.end()) return STG_E_DOCFILECORRUPT;
        const uint64_t end = (extent->index + extent->count) << unitShift;  // stream offset past the extent
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(count, end - offset));
        const uint64_t at = (uint64_t{extent->first} << unitShift) + (offset - (extent->index << unitShift));
        const HRESULT hr = readUnderlying(at, out, take);
        if (FAILED(hr)) return hr;
        out += take;
        offset += take;
        count -= take;
        ++extent;
    }
    return S_OK;
}

}  // namespace

char16_t FoldUnit(char16_t u) {
    if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - 0x20);
    if (u < 0x80) return u;
    // Latin-1 small letters (not the division sign), and the letters of
    // Windows-1252 beyond Latin-1.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 0x20);
    switch (u) {
        case 0xFF: return 0x178;
        case 0x153: return 0x152;
        case 0x161: return 0x160;
        case 0x17E: return 0x17D;
        default: break;
    }
    // Latin Extended-A pairs (even upper, odd lower) and basic Greek and
    // Cyrillic.
    if (u >= 0x100 && u <= 0x137 && (u & 1) != 0) return static_cast<char16_t>(u - 1);
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<char16_t>(u - 0x20);
    if (u >= 0x430 && u <= 0x44F) return static_cast<char16_t>(u - 0x20);
    if (u >= 0x450 && u <= 0x45F) return static_cast<char16_t>(u - 0x50);
    return u;
}

std::u16string FoldName(const std::u16string& name) {
    std::u16string folded(name);
    for (char16_t& u : folded) u = FoldUnit(u);
    return folded;
}

HRESULT CheckName(const OLECHAR* name, std::u16string& out) {
    if (name == nullptr) return STG_E_INVALIDPOINTER;
    out.clear();
    for (const OLECHAR* p = name; *p != 0; ++p) {
        if (out.size() == kMaxNameUnits) return STG_E_INVALIDNAME;
        const char16_t u = static_cast<char16_t>(*p);
        if (u == u'/' || u == u'\\' || u == u':' || u == u'!') return STG_E_INVALIDNAME;
        out.push_back(u);
    }
    return out.empty() ? STG_E_INVALIDNAME : S_OK;
}

// ---------------------------------------------------------------------------
// Stream bytes in memory

Scratch::~Scratch() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t Scratch::Allocate(const void* owner, std::size_t wanted, std::size_t& got) {
    got = 0;
    if (fd_ < 0 && !failed_) {
        for (const std::string& folder : {folder_, std::string("/tmp")}) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            inFolder_ = fd_ >= 0 && folder == folder_;
            if (fd_ >= 0) break;
        }
        failed_ = fd_ < 0;
    }
    if (fd_ < 0) return -1;
    if (!placed_) {
        const ScratchPlace place = place_ ? place_() : ScratchPlace{};
        first_ = end_ = written_ = static_cast<int64_t>(place.offset);
        owner_ = owner;
        behind_ = inFolder_ && place.stream != nullptr && place.stream == owner;
        placed_ = true;
    }
    if (!free_.empty()) {
        const int64_t slot = free_.back();
        free_.pop_back();
        got = 1;
        return slot;
    }
    if (owner != owner_) behind_ = false;
    const int64_t first = end_;
    got = std::max<std::size_t>(wanted, 1);
    end_ += static_cast<int64_t>(got * kSlot);
    return first;
}

void Scratch::Free(int64_t slot) {
    behind_ = false;
    free_.push_back(slot);
    if (static_cast<int64_t>(free_.size() * kSlot) != end_ - first_) return;
    // No slot is in use: the file is emptied (its pages need no writing
    // out) and the next slot is placed where the commit would want it then.
    // A file that keeps its bytes does no harm: every slot is written
    // before it is read.
    std::vector<int64_t>().swap(free_);
    placed_ = false;
    while (fd_ >= 0 && ::ftruncate(fd_, 0) != 0 && errno == EINTR) {}
}

HRESULT Scratch::WriteAt(uint64_t offset, const void* data, std::size_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    const uint64_t end = offset + count;
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 && (errno == ENOSPC || errno == EDQUOT) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        p += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    // The planned stream's bytes grow at the end of the file: have the
    // kernel start writing what came since the last time, so that the
    // commit's sync waits for little.  Only a hint: the sync still follows.
    if (behind_ && static_cast<int64_t>(end) == end_ && end_ - written_ >= static_cast<int64_t>(kWriteBehind)) {
        ::sync_file_range(fd_, written_, end_ - written_, SYNC_FILE_RANGE_WRITE);
        written_ = end_;
    }
    return S_OK;
}

HRESULT Scratch::ReadAt(uint64_t offset, void* data, std::size_t count) {
    auto* p = static_cast<uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return STG_E_READFAULT;
        p += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return S_OK;
}

namespace {
std::atomic<uint64_t> gCfbKeptBytes{0};
}  // namespace

MemoryClaim MemoryClaim::Take(std::size_t bytes) {
    MemoryClaim claim;
    uint64_t used = gCfbKeptBytes.load(std::memory_order_relaxed);
    do {
        if (bytes > kBudget - std::min(used, kBudget)) return claim;
    } while (!gCfbKeptBytes.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    claim.bytes_ = bytes;
    return claim;
}

uint64_t MemoryClaim::InUse() { return gCfbKeptBytes.load(std::memory_order_relaxed); }

void MemoryClaim::Release() {
    if (bytes_ != 0) gCfbKeptBytes.fetch_sub(bytes_, std::memory_order_relaxed);
    bytes_ = 0;
}

void StreamBytes::Spill(Block& block, Scratch* scratch, bool mayKeep) {
    if (scratch == nullptr || block.slot >= 0 || block.size != kBlock) return;
    if (scratch_ != nullptr && scratch_ != scratch) return;
    // A small stream keeps the block while the budget has room.
    if (!block.claim && mayKeep && size_ <= kKeepLimit) block.claim = MemoryClaim::Take(kBlock);
    if (block.claim) return;
    const int64_t slot = scratch->Allocate(this);
    if (slot < 0) return;
    if (FAILED(scratch->WriteAt(static_cast<uint64_t>(slot), block.bytes.data(), kBlock))) {
        scratch->Free(slot);
        return;
    }
    scratch_ = scratch;
    block.slot = slot;
    std::vector<uint8_t>().swap(block.bytes);
}

void StreamBytes::MoveKept(Scratch* scratch) {
    if (scratch_ != nullptr && scratch_ != scratch) return;
    for (std::size_t i = 0; i < blocks_.size();) {
        if (!blocks_[i].claim) {
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < blocks_.size() && blocks_[i + run].claim) ++run;
        std::size_t got = 0;
        const int64_t first = scratch->Allocate(this, run, got);
        if (first < 0) return;  // no scratch file: the blocks stay
        for (std::size_t k = 0; k < got; ++k) {
            Block& b = blocks_[i + k];
            const int64_t slot = first + static_cast<int64_t>(k * kBlock);
            if (FAILED(scratch->WriteAt(static_cast<uint64_t>(slot), b.bytes.data(), kBlock))) {
                for (std::size_t f = k; f < got; ++f) scratch->Free(first + static_cast<int64_t>(f * kBlock));
                return;
            }
            scratch_ = scratch;
            b.slot = slot;
            std::vector<uint8_t>().swap(b.bytes);
            b.claim = MemoryClaim();
        }
        i += got;
    }
}

HRESULT StreamBytes::Resize(uint64_t size) {
    static constexpr uint8_t kZero[4096] = {};
    const std::size_t count = static_cast<std::size_t>((size + kBlock - 1) / kBlock);
    for (std::size_t i = count; i < blocks_.size(); ++i)
        if (blocks_[i].slot >= 0) scratch_->Free(blocks_[i].slot);
    const std::size_t from = std::min(blocks_.size(), count) - (count > 0 && !blocks_.empty() ? 1 : 0);
    blocks_.resize(count);
    for (std::size_t i = from; i < count; ++i) {
        Block& b = blocks_[i];
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBlock, size - uint64_t{i} * kBlock));
        if (b.slot >= 0) {
            // A slot may hold old bytes beyond the block's size.
            for (std::size_t at = b.size; at < want; at += sizeof kZero) {
                const HRESULT hr =
                    scratch_->WriteAt(static_cast<uint64_t>(b.slot) + at, kZero, std::min(sizeof kZero, want - at));
                if (FAILED(hr)) return hr;
            }
        } else {
            b.bytes.resize(want);
            // Only full blocks count as kept.
            if (want != kBlock) b.claim = MemoryClaim();
        }
        b.size = want;
    }
    size_ = size;
    return S_OK;
}

void StreamBytes::Clear() {
    for (const Block& b : blocks_)
        if (b.slot >= 0) scratch_->Free(b.slot);
    std::vector<Block>().swap(blocks_);
    size_ = 0;
    scratch_ = nullptr;
}

HRESULT StreamBytes::Read(uint64_t offset, void* out, std::size_t count) const {
    auto* to = static_cast<uint8_t*>(out);
    while (count > 0) {
        const Block& b = blocks_[static_cast<std::size_t>(offset / kBlock)];
        const std::size_t within = static_cast<std::size_t>(offset % kBlock);
        const std::size_t n = std::min(count, b.size - within);
        if (b.slot >= 0) {
            const HRESULT hr = scratch_->ReadAt(static_cast<uint64_t>(b.slot) + within, to, n);
            if (FAILED(hr)) return hr;
        } else {
            std::memcpy(to, b.bytes.data() + within, n);
        }
        to += n;
        offset += n;
        count -= n;
    }
    return S_OK;
}

HRESULT StreamBytes::Write(uint64_t offset, const void* in, std::size_t count, Scratch* scratch) {
    const auto* from = static_cast<const uint8_t*>(in);
    if (offset > size_) {
        const HRESULT hr = Resize(offset);
        if (FAILED(hr)) return hr;
    }
    // Over bytes the stream has.
    while (count > 0 && offset < size_) {
        Block& b = blocks_[static_cast<std::size_t>(offset / kBlock)];
        const std::size_t within = static_cast<std::size_t>(offset % kBlock);
        const std::size_t n = std::min<uint64_t>(count, std::min<uint64_t>(b.size - within, size_ - offset));
        if (b.slot >= 0) {
            const HRESULT hr = scratch_->WriteAt(static_cast<uint64_t>(b.slot) + within, from, n);
            if (FAILED(hr)) return hr;
        } else {
            std::memcpy(b.bytes.data() + within, from, n);
        }
        from += n;
        offset += n;
        count -= n;
    }
    // Appended.  A stream that grows past the limit for kept blocks moves
    // them to the scratch file first, where the rest of it follows.
    const bool crossing = count > 0 && size_ <= kKeepLimit && size_ + count > kKeepLimit;
    if (crossing && scratch != nullptr) MoveKept(scratch);
    while (count > 0) {
        // Whole blocks of a small stream are kept in memory while the
        // budget has room; others go from the caller's bytes to consecutive
        // slots of the scratch file in one write, not through memory first.
        if ((blocks_.empty() || blocks_.back().size == kBlock) && count >= kBlock && scratch != nullptr &&
            (scratch_ == nullptr || scratch_ == scratch)) {
            if (!crossing && size_ + kBlock <= kKeepLimit) {
                if (MemoryClaim claim = MemoryClaim::Take(kBlock)) {
                    Block block;
                    block.bytes.assign(from, from + kBlock);
                    block.size = kBlock;
                    block.claim = std::move(claim);
                    blocks_.push_back(std::move(block));
                    from += kBlock;
                    size_ += kBlock;
                    count -= kBlock;
                    continue;
                }
            }
            if (blocks_.capacity() < blocks_.size() + count / kBlock)
                blocks_.reserve(std::max(blocks_.size() + count / kBlock, 2 * blocks_.capacity()));
            std::size_t got = 0;
            const int64_t first = scratch->Allocate(this, count / kBlock, got);
            if (first >= 0 && SUCCEEDED(scratch->WriteAt(static_cast<uint64_t>(first), from, got * kBlock))) {
                scratch_ = scratch;
                for (std::size_t i = 0; i < got; ++i)
                    blocks_.push_back(Block{{}, first + static_cast<int64_t>(i * kBlock), kBlock, {}});
                from += got * kBlock;
                size_ += got * kBlock;
                count -= got * kBlock;
                continue;
            }
            // No scratch to be had: the block stays in memory.
            for (std::size_t i = 0; first >= 0 && i < got; ++i) scratch->Free(first + static_cast<int64_t>(i * kBlock));
        }
        if (blocks_.empty() || blocks_.back().size == kBlock) {
            blocks_.emplace_back();
            // A stream past its first block is a large one: whole blocks.
            blocks_.back().bytes.reserve(blocks_.size() > 1 ? kBlock : std::min(count, kBlock));
        }
        Block& last = blocks_.back();
        const std::size_t n = std::min(count, kBlock - last.size);
        if (last.slot >= 0) {
            const HRESULT hr = scratch_->WriteAt(static_cast<uint64_t>(last.slot) + last.size, from, n);
            if (FAILED(hr)) return hr;
        } else {
            last.bytes.insert(last.bytes.end(), from, from + n);
        }
        last.size += n;
        from += n;
        size_ += n;
        count -= n;
        Spill(last, scratch, !crossing);
    }
    return S_OK;
}

int64_t StreamBytes::SlotsFrom(const Scratch& scratch, uint64_t offset) const {
    if (scratch_ != nullptr && scratch_ != &scratch) return -1;
    int64_t slots = 0;
    for (const Block& b : blocks_) {
        if (b.slot < 0) continue;
        if (b.slot != static_cast<int64_t>(offset + static_cast<uint64_t>(slots) * kBlock) ||
            &b != &blocks_[static_cast<std::size_t>(slots)])
            return -1;
        ++slots;
    }
    return slots;
}

HRESULT StreamBytes::ForEach(const std::function<HRESULT(const uint8_t*, std::size_t)>& inMemory,
                             const std::function<HRESULT(Scratch&, uint64_t, std::size_t)>& inScratch) const {
    for (const Block& b : blocks_) {
        const HRESULT hr = b.slot >= 0 ? inScratch(*scratch_, static_cast<uint64_t>(b.slot), b.size)
                                       : inMemory(b.bytes.data(), b.size);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// What the header says, checked against itself and the file's size.
struct Header {
    unsigned major = 3;
    unsigned shift = 9;
    uint64_t sectorSize = 512;
    uint64_t entriesPerSector = 128;  // 32-bit entries of a table sector
    uint64_t sectorCount = 0;         // sectors that start inside the file
    uint32_t fatCount = 0;
    uint32_t firstDirectory = kEndOfChain;
    uint32_t firstMiniFat = kEndOfChain;
    uint32_t firstDifat = kEndOfChain;
    uint32_t difat[kHeaderDifatEntries] = {};  // the FAT's first sectors
};

// STG_E_FILEALREADYEXISTS when the bytes are not a compound file,
// STG_E_DOCFILECORRUPT when the header is damaged or the file too short for
// it, its first sector or its FAT.
HRESULT ReadHeader(Source& source, Header& out) {
    const uint64_t fileSize = source.Size();
    uint8_t header[kHeaderBytes];
    if (fileSize < sizeof kSignature) return STG_E_FILEALREADYEXISTS;
    HRESULT hr = source.ReadAt(0, header, sizeof kSignature);
    if (FAILED(hr)) return hr;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) return STG_E_FILEALREADYEXISTS;
    if (fileSize < kHeaderBytes) return STG_E_DOCFILECORRUPT;
    hr = source.ReadAt(0, header, kHeaderBytes);
    if (FAILED(hr)) return hr;

    out.major = Get16(header + 26);
    out.shift = Get16(header + 30);
    if (Get16(header + 28) != 0xFFFE) return STG_E_DOCFILECORRUPT;
    if (!((out.major == 3 && out.shift == 9) || (out.major == 4 && out.shift == 12))) return STG_E_DOCFILECORRUPT;
    if (Get16(header + 32) != 6 || Get32(header + 56) != kMiniStreamCutoff) return STG_E_DOCFILECORRUPT;
    out.sectorSize = uint64_t{1} << out.shift;
    if (fileSize < out.sectorSize) return STG_E_DOCFILECORRUPT;
    out.entriesPerSector = out.sectorSize / 4;
    // A last sector may be cut short.
    out.sectorCount = std::min<uint64_t>((fileSize - out.sectorSize + out.sectorSize - 1) / out.sectorSize,
                                         uint64_t{kMaxRegularSector} + 1);

    out.fatCount = Get32(header + 44);
    out.firstDirectory = Get32(header + 48);
    out.firstMiniFat = Get32(header + 60);
    out.firstDifat = Get32(header + 68);
    if (out.fatCount > out.sectorCount) return STG_E_DOCFILECORRUPT;
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) out.difat[i] = Get32(header + 76 + 4 * i);
    return S_OK;
}

// Reads sector s of the file, which lies at (s + 1) << shift: the header
// comes first.
HRESULT ReadSector(Source& source, const Header& header, uint32_t sector, uint8_t* out) {
    return source.ReadAt((static_cast<uint64_t>(sector) + 1) << header.shift, out,
                         static_cast<std::size_t>(header.sectorSize));
}

// Reads `count` sectors that follow each other in the file from `first` on.
HRESULT ReadSectors(Source& source, const Header& header, uint32_t first, std::size_t count, uint8_t* out) {
    return source.ReadAt((static_cast<uint64_t>(first) + 1) << header.shift, out,
                         count * static_cast<std::size_t>(header.sectorSize));
}

// Reads the sectors of `chain` in chain order into `out` (room for all of
// them), each run of sectors that follow each other in the file with one
// read.
HRESULT ReadChainSectors(Source& source, const Header& header, const Chain& chain, uint8_t* out) {
    for (const Extent& e : chain.extents) {
        const HRESULT hr = ReadSectors(source, header, e.first, e.count,
                                       out + static_cast<std::size_t>(e.index * header.sectorSize));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The table held in the sectors of `chain` (FAT, mini FAT): the sectors'
// bytes are read straight into the table and turned into numbers in place.
HRESULT ReadTable(Source& source, const Header& header, const Chain& chain, Table& table) {
    table.Make(static_cast<std::size_t>(chain.units * header.entriesPerSector));
    const HRESULT hr = ReadChainSectors(source, header, chain, reinterpret_cast<uint8_t*>(table.begin()));
    if (FAILED(hr)) return hr;
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < table.size; ++i)
            table.data[i] = Get32(reinterpret_cast<const uint8_t*>(table.begin() + i));
    }
    return S_OK;
}

// The FAT: its sectors are listed 109 in the header and the rest in the
// DIFAT chain; every DIFAT and FAT sector is claimed.  Links never lead
// beyond the file.
HRESULT ReadFat(Source& source, const Header& header, SectorMap& map, Table& fat) {
    Chain fatSectors;
    fatSectors.extents.reserve(8);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.units < header.fatCount; ++i) {
        if (!map.Claim(header.difat[i])) return STG_E_DOCFILECORRUPT;
        fatSectors.Append(header.difat[i]);
    }
    std::vector<uint8_t> sector(static_cast<std::size_t>(header.sectorSize));
    uint32_t difat = header.firstDifat;
    while (fatSectors.units < header.fatCount) {
        if (!map.Claim(difat)) return STG_E_DOCFILECORRUPT;
        const HRESULT hr = ReadSector(source, header, difat, sector.data());
        if (FAILED(hr)) return hr;
        for (uint64_t i = 0; i + 1 < header.entriesPerSector && fatSectors.units < header.fatCount; ++i) {
            const uint32_t f = Get32(sector.data() + 4 * i);
            if (!map.Claim(f)) return STG_E_DOCFILECORRUPT;
            fatSectors.Append(f);
        }
        difat = Get32(sector.data() + 4 * (header.entriesPerSector - 1));
    }
    const HRESULT hr = ReadTable(source, header, fatSectors, fat);
    if (FAILED(hr)) return hr;
    fat.size = static_cast<std::size_t>(std::min<uint64_t>(fat.size, header.sectorCount));
    return S_OK;
}

// The directory's bytes, from its chain (which must not be empty).
HRESULT ReadDirectory(Source& source, const Header& header, const Table& fat, SectorMap& map,
                      Filled<uint8_t>& directory) {
    Chain chain;
    HRESULT hr = FollowChain(fat, map, header.firstDirectory, chain);
    if (FAILED(hr)) return hr;
    if (chain.units == 0) return STG_E_DOCFILECORRUPT;
    directory.Make(static_cast<std::size_t>(chain.units * header.sectorSize));
    return ReadChainSectors(source, header, chain, directory.begin());
}

// The mini FAT, from its chain (empty when the file has none).
HRESULT ReadMiniFat(Source& source, const Header& header, const Table& fat, SectorMap& map, Table& miniFat) {
    Chain chain;
    const HRESULT hr = FollowChain(fat, map, header.firstMiniFat, chain);
    if (FAILED(hr)) return hr;
    return ReadTable(source, header, chain, miniFat);
}

// The tables and sector maps the directory's chains go through.
struct Chains {
    const Header& header;
    const Table& fat;
    SectorMap& map;
    Table miniFat;
    SectorMap miniMap;
};

uint64_t EntrySize(const Header& header, const uint8_t* entry) {
    return header.major == 3 ? uint64_t{Get32(entry + 120)} : Get64(entry + 120);
}

void FillTimesAndClass(Node& node, const uint8_t* entry) {
    std::memcpy(&node.clsid, entry + 80, sizeof node.clsid);
    node.stateBits = Get32(entry + 96);
    node.ctime = {Get32(entry + 100), Get32(entry + 104)};
    node.mtime = {Get32(entry + 108), Get32(entry + 112)};
}

// The root entry (the directory's first) and the mini stream it holds,
// whose chain must cover its size; the mini FAT is cut to the mini stream's
// sectors.
HRESULT ReadRootEntry(const uint8_t* rootEntry, Chains& chains, Layout& layout, Node& root) {
    if (rootEntry[66] != kTypeRoot) return STG_E_DOCFILECORRUPT;
    layout.major = chains.header.major;
    layout.sectorShift = chains.header.shift;
    layout.miniStreamSize = EntrySize(chains.header, rootEntry);
    layout.miniStreamChain.Clear();
    if (layout.miniStreamSize > 0) {
        const HRESULT hr = FollowChain(chains.fat, chains.map, Get32(rootEntry + 116), layout.miniStreamChain);
        if (FAILED(hr)) return hr;
        if (layout.miniStreamSize > layout.miniStreamChain.units * chains.header.sectorSize)
            return STG_E_DOCFILECORRUPT;
    }
    const uint64_t miniSectorCount = (layout.miniStreamSize + kMiniSectorSize - 1) / kMiniSectorSize;
    chains.miniFat.size = static_cast<std::size_t>(std::min<uint64_t>(chains.miniFat.size, miniSectorCount));
    chains.miniMap = SectorMap(miniSectorCount);
    root.type = kTypeRoot;
    root.name = u"Root Entry";
    FillTimesAndClass(root, rootEntry);
    return S_OK;
}

// A storage or stream entry: its type, name, and for a stream the chain
// (in the mini stream below the cutoff) that must cover its size.
HRESULT ReadEntry(const uint8_t* entry, Chains& chains, Node& node) {
    const uint8_t type = entry[66];
    if (type != kTypeStorage && type != kTypeStream) return STG_E_DOCFILECORRUPT;
    const unsigned nameBytes = Get16(entry + 64);
    if (nameBytes < 4 || nameBytes > 64 || nameBytes % 2 != 0) return STG_E_DOCFILECORRUPT;
    node.type = type;
    for (unsigned i = 0; i + 1 < nameBytes / 2; ++i) node.name.push_back(static_cast<char16_t>(Get16(entry + 2 * i)));
    FillTimesAndClass(node, entry);
    if (type != kTypeStream) return S_OK;
    node.size = EntrySize(chains.header, entry);
    node.loaded = node.size == 0;
    if (node.size == 0) return S_OK;
    const uint32_t start = Get32(entry + 116);
    if (node.size < kMiniStreamCutoff) {
        node.location.mini = true;
        const HRESULT hr = FollowChain(chains.miniFat, chains.miniMap, start, node.location.chain);
        if (FAILED(hr)) return hr;
        if (node.size > node.location.chain.units * uint64_t{kMiniSectorSize}) return STG_E_DOCFILECORRUPT;
    } else {
        const HRESULT hr = FollowChain(chains.fat, chains.map, start, node.location.chain);
        if (FAILED(hr)) return hr;
        if (node.size > node.location.chain.units * chains.header.sectorSize) return STG_E_DOCFILECORRUPT;
    }
    return S_OK;
}

// The tree below the root: every entry is reached once, through the child
// link of its storage and the sibling links below it, and storages nest at
// most kMaxDepth deep (the tree is torn down, and searched by callers,
// recursively).  Names are unique within a storage.
HRESULT ReadDirectoryTree(const Filled<uint8_t>& directory, Chains& chains, Node& root) {
    const std::size_t entryCount = directory.size / kEntryBytes;
    std::vector<uint8_t> visited(entryCount, 0);
    visited[0] = 1;
    struct Pending {
        Node* storage;
        uint32_t first;
        unsigned depth;
    };
    std::deque<Pending> storages{{&root, Get32(directory.begin() + 76), 0}};
    std::vector<uint32_t> pending;
    while (!storages.empty()) {
        const auto [parent, first, depth] = storages.front();
        storages.pop_front();
        if (depth > kMaxDepth) return STG_E_DOCFILECORRUPT;
        pending.assign(1, first);
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoStream) continue;
            if (id >= entryCount || visited[id] != 0) return STG_E_DOCFILECORRUPT;
            visited[id] = 1;
            const uint8_t* entry = directory.begin() + static_cast<std::size_t>(id) * kEntryBytes;
            auto node = std::make_shared<Node>();
            const HRESULT hr = ReadEntry(entry, chains, *node);
            if (FAILED(hr)) return hr;
            if (node->type == kTypeStorage) storages.push_back({node.get(), Get32(entry + 76), depth + 1});
            if (!parent->children.emplace(FoldName(node->name), node).second) return STG_E_DOCFILECORRUPT;
            pending.push_back(Get32(entry + 68));
            pending.push_back(Get32(entry + 72));
        }
    }
    return S_OK;
}

}  // namespace

HRESULT ReadStructure(Source& source, std::shared_ptr<Node>& rootOut, Layout& layout) {
    Header header;
    HRESULT hr = ReadHeader(source, header);
    if (FAILED(hr)) return hr;
    SectorMap map(header.sectorCount);
    try {
        Table fat;
        hr = ReadFat(source, header, map, fat);
        if (FAILED(hr)) return hr;
        Filled<uint8_t> directory;
        hr = ReadDirectory(source, header, fat, map, directory);
        if (FAILED(hr)) return hr;
        Chains chains{header, fat, map, {}, SectorMap(0)};
        hr = ReadMiniFat(source, header, fat, map, chains.miniFat);
        if (FAILED(hr)) return hr;
        auto root = std::make_shared<Node>();
        hr = ReadRootEntry(directory.begin(), chains, layout, *root);
        if (FAILED(hr)) return hr;
        hr = ReadDirectoryTree(directory, chains, *root);
        if (FAILED(hr)) return hr;
        rootOut = std::move(root);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

HRESULT ReadStreamBytes(Source& source, const Layout& layout, const Node& stream, uint64_t offset, void* buffer,
                        std::size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    const unsigned shift = layout.sectorShift;
    const auto readFile = [&source, shift](uint64_t at, uint8_t* to, std::size_t n) {
        // Sector s lies at (s + 1) << shift: the header comes first.
        return source.ReadAt(at + (uint64_t{1} << shift), to, n);
    };
    if (!stream.location.mini) return ReadChain(stream.location.chain, shift, offset, out, count, readFile);
    return ReadChain(stream.location.chain, 6, offset, out, count, [&](uint64_t at, uint8_t* to, std::size_t n) {
        if (at + n > layout.miniStreamSize) return STG_E_DOCFILECORRUPT;
        return ReadChain(layout.miniStreamChain, shift, at, to, n, readFile);
    });
}

// ---------------------------------------------------------------------------
// Writing

namespace {

struct DirectoryEntry {
    Node* node;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    bool red = false;
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
};

// A size-balanced tree over ids [lo, hi) (in name order): every path from
// the top to a missing child passes the same number of nodes, give or take
// the deepest level, which is made red so that the black counts agree.
uint32_t BuildTree(std::vector<DirectoryEntry>& entries, const std::vector<uint32_t>& ids, std::size_t lo,
                   std::size_t hi, unsigned depth, unsigned redDepth) {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    DirectoryEntry& e = entries[ids[mid]];
    e.red = depth == redDepth && depth > 0;
    e.left = BuildTree(entries, ids, lo, mid, depth + 1, redDepth);
    entries[ids[mid]].right = BuildTree(entries, ids, mid + 1, hi, depth + 1, redDepth);
    return ids[mid];
}

uint64_t DivUp(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

class BufferedSink {
public:
    explicit BufferedSink(Sink& sink) : sink_(sink) { buffer_.reserve(kCapacity); }
    HRESULT Write(const void* data, std::size_t count) {
        const auto* p = static_cast<const uint8_t*>(data);
        // Blocks of stream bytes go straight to the sink, not through the
        // buffer.
        if (count >= kDirect) {
            HRESULT hr = Flush();
            if (FAILED(hr)) return hr;
            return sink_.Write(p, count);
        }
        if (buffer_.size() + count > kCapacity) {
            HRESULT hr = Flush();
            if (FAILED(hr)) return hr;
        }
        buffer_.insert(buffer_.end(), p, p + count);
        return S_OK;
    }
    HRESULT Zeros(std::size_t count) {
        static constexpr uint8_t kZero[512] = {};
        while (count > 0) {
            const std::size_t n = std::min(count, sizeof kZero);
            HRESULT hr = Write(kZero, n);
            if (FAILED(hr)) return hr;
            count -= n;
        }
        return S_OK;
    }
    // Appends bytes of a file: the sink copies them where it can, else
    // they are read here and written.
    HRESULT CopyFrom(Scratch& scratch, uint64_t offset, std::size_t count) {
        HRESULT hr = Flush();
        if (FAILED(hr)) return hr;
        hr = sink_.CopyFrom(scratch.Descriptor(), offset, count);
        if (hr != E_NOTIMPL) return hr;
        std::vector<uint8_t> bytes(count);
        if (FAILED(hr = scratch.ReadAt(offset, bytes.data(), count))) return hr;
        return sink_.Write(bytes.data(), count);
    }
    HRESULT Flush() {
        if (buffer_.empty()) return S_OK;
        HRESULT hr = sink_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return hr;
    }

private:
    static constexpr std::size_t kCapacity = 1 << 20;
    static constexpr std::size_t kDirect = StreamBytes::kBlock;
    Sink& sink_;
    std::vector<uint8_t> buffer_;
};

// The directory entries of a tree in the order the writer stores them (the
// root, then each storage's children in name order, storages expanded after
// their siblings) with their sibling trees, and the streams' places: small
// streams in the mini stream, large ones listed in `bigStreams`.  The
// sectors before the first large stream hold the directory, the mini FAT
// and the mini stream, in that order.
struct EntryPlan {
    std::vector<DirectoryEntry> entries;
    std::vector<std::size_t> bigStreams;
    uint64_t miniSectors = 0;
    uint64_t directorySectors = 0;
    uint64_t miniFatSectors = 0;
    uint64_t miniStreamSectors = 0;
};

HRESULT PlanEntries(Node& root, unsigned major, uint64_t sectorSize, EntryPlan& plan) {
    std::vector<DirectoryEntry>& entries = plan.entries;
    entries.push_back({&root});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Node* node = entries[i].node;
        if (node->type == kTypeStream) continue;
        std::vector<uint32_t> ids;
        for (auto& [key, child] : node->children) {
            ids.push_back(static_cast<uint32_t>(entries.size()));
            entries.push_back({child.get()});
        }
        const unsigned redDepth = ids.empty() ? 0 : static_cast<unsigned>(std::bit_width(ids.size()) - 1);
        const uint32_t top = BuildTree(entries, ids, 0, ids.size(), 0, redDepth);
        entries[i].child = top;
    }
    if (entries.size() > kMaxRegularSector) return STG_E_MEDIUMFULL;

    for (std::size_t i = 1; i < entries.size(); ++i) {
        DirectoryEntry& e = entries[i];
        if (e.node->type != kTypeStream) continue;
        e.size = e.node->size;
        if (major == 3 && e.size > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
        if (e.size == 0) continue;
        if (e.size < kMiniStreamCutoff) {
            e.start = static_cast<uint32_t>(plan.miniSectors);
            plan.miniSectors += DivUp(e.size, kMiniSectorSize);
        } else {
            plan.bigStreams.push_back(i);
        }
    }
    plan.directorySectors = DivUp(entries.size() * kEntryBytes, sectorSize);
    plan.miniFatSectors = DivUp(plan.miniSectors * 4, sectorSize);
    plan.miniStreamSectors = DivUp(plan.miniSectors * kMiniSectorSize, sectorSize);
    return S_OK;
}

}  // namespace

FirstLargeStream PlanFirstLargeStream(Node& root, unsigned major) {
    const uint64_t sectorSize = uint64_t{1} << (major == 4 ? 12 : 9);
    FirstLargeStream first;
    try {
        EntryPlan plan;
        if (FAILED(PlanEntries(root, major, sectorSize, plan)) || plan.bigStreams.empty()) return first;
        first.stream = plan.entries[plan.bigStreams.front()].node;
        // The header's sector, then the sectors before the large streams.
        first.offset =
            (1 + plan.directorySectors + plan.miniFatSectors + plan.miniStreamSectors) * sectorSize;
    } catch (const std::bad_alloc&) {
        first = {};
    }
    return first;
}

HRESULT WriteStructure(Node& root, unsigned major,
                       const std::function<HRESULT(const Node&, uint64_t, void*, std::size_t)>& readStream,
                       Sink& sinkOut, Layout& layout, std::vector<Relocation>& relocations) {
    try {
        const unsigned shift = major == 4 ? 12 : 9;
        const uint64_t sectorSize = uint64_t{1} << shift;
        const uint64_t perSector = sectorSize / 4;

        EntryPlan plan;
        if (const HRESULT planned = PlanEntries(root, major, sectorSize, plan); FAILED(planned)) return planned;
        std::vector<DirectoryEntry>& entries = plan.entries;
        const std::vector<std::size_t>& bigStreams = plan.bigStreams;
        const uint64_t miniSectors = plan.miniSectors;
        const uint64_t miniStreamSize = miniSectors * kMiniSectorSize;

        uint64_t next = 0;
        const uint64_t directoryStart = next;
        const uint64_t directorySectors = plan.directorySectors;
        next += directorySectors;
        const uint64_t miniFatStart = next;
        const uint64_t miniFatSectors = plan.miniFatSectors;
        next += miniFatSectors;
        const uint64_t miniStreamStart = next;
        const uint64_t miniStreamSectors = plan.miniStreamSectors;
        next += miniStreamSectors;
        for (std::size_t i : bigStreams) {
            entries[i].start = static_cast<uint32_t>(std::min<uint64_t>(next, kMaxRegularSector));
            next += DivUp(entries[i].size, sectorSize);
        }
        // FAT and DIFAT sectors cover every sector, their own included.
        uint64_t fatSectors = 0, difatSectors = 0;
        for (;;) {
            const uint64_t f = DivUp(next + fatSectors + difatSectors, perSector);
            const uint64_t d = f > kHeaderDifatEntries ? DivUp(f - kHeaderDifatEntries, perSector - 1) : 0;
            if (f == fatSectors && d == difatSectors) break;
            fatSectors = f;
            difatSectors = d;
        }
        const uint64_t fatStart = next;
        const uint64_t difatStart = fatStart + fatSectors;
        const uint64_t total = difatStart + difatSectors;
        if (total > kMaxRegularSector) return STG_E_MEDIUMFULL;

        std::vector<uint32_t> fat(static_cast<std::size_t>(fatSectors * perSector), kFreeSector);
        const auto chainRun = [](std::vector<uint32_t>& table, uint64_t start, uint64_t count) {
            for (uint64_t s = start; s < start + count; ++s)
                table[static_cast<std::size_t>(s)] = s + 1 < start + count ? static_cast<uint32_t>(s + 1) : kEndOfChain;
        };
        chainRun(fat, directoryStart, directorySectors);
        chainRun(fat, miniFatStart, miniFatSectors);
        chainRun(fat, miniStreamStart, miniStreamSectors);
        for (std::size_t i : bigStreams) chainRun(fat, entries[i].start, DivUp(entries[i].size, sectorSize));
        for (uint64_t s = fatStart; s < difatStart; ++s) fat[static_cast<std::size_t>(s)] = kFatSector;
        for (uint64_t s = difatStart; s < total; ++s) fat[static_cast<std::size_t>(s)] = kDifatSector;

        std::vector<uint32_t> miniFat(static_cast<std::size_t>(miniFatSectors * perSector), kFreeSector);
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const DirectoryEntry& e = entries[i];
            if (e.node->type == kTypeStream && e.size > 0 && e.size < kMiniStreamCutoff)
                chainRun(miniFat, e.start, DivUp(e.size, kMiniSectorSize));
        }
        entries[0].start = miniStreamSize > 0 ? static_cast<uint32_t>(miniStreamStart) : kEndOfChain;
        entries[0].size = miniStreamSize;

        BufferedSink sink(sinkOut);
        HRESULT hr;
        // Header.
        uint8_t header[kHeaderBytes] = {};
        std::memcpy(header, kSignature, sizeof kSignature);
        Put16(header + 24, 0x003E);
        Put16(header + 26, static_cast<uint16_t>(major));
        Put16(header + 28, 0xFFFE);
        Put16(header + 30, static_cast<uint16_t>(shift));
        Put16(header + 32, 6);
        Put32(header + 40, major == 4 ? static_cast<uint32_t>(directorySectors) : 0);
        Put32(header + 44, static_cast<uint32_t>(fatSectors));
        Put32(header + 48, static_cast<uint32_t>(directoryStart));
        Put32(header + 56, kMiniStreamCutoff);
        Put32(header + 60, miniFatSectors > 0 ? static_cast<uint32_t>(miniFatStart) : kEndOfChain);
        Put32(header + 64, static_cast<uint32_t>(miniFatSectors));
        Put32(header + 68, difatSectors > 0 ? static_cast<uint32_t>(difatStart) : kEndOfChain);
        Put32(header + 72, static_cast<uint32_t>(difatSectors));
        for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
            Put32(header + 76 + 4 * i, i < fatSectors ? static_cast<uint32_t>(fatStart + i) : kFreeSector);
        if (FAILED(hr = sink.Write(header, sizeof header))) return hr;
        if (FAILED(hr = sink.Zeros(static_cast<std::size_t>(sectorSize - kHeaderBytes)))) return hr;

        // Directory.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(directorySectors * sectorSize), 0);
        for (std::size_t i = 0; i < bytes.size() / kEntryBytes; ++i) {
            uint8_t* p = bytes.data() + i * kEntryBytes;
            Put32(p + 68, kNoStream);
            Put32(p + 72, kNoStream);
            Put32(p + 76, kNoStream);
            if (i >= entries.size()) continue;
            const DirectoryEntry& e = entries[i];
            const Node& n = *e.node;
            const std::u16string name = i == 0 ? std::u16string(u"Root Entry") : n.name;
            for (std::size_t k = 0; k < name.size(); ++k) Put16(p + 2 * k, name[k]);
            Put16(p + 64, static_cast<uint16_t>((name.size() + 1) * 2));
            p[66] = i == 0 ? kTypeRoot : n.type;
            p[67] = e.red ? 0 : 1;
            Put32(p + 68, e.left);
            Put32(p + 72, e.right);
            Put32(p + 76, n.type == kTypeStream ? kNoStream : e.child);
            std::memcpy(p + 80, &n.clsid, sizeof n.clsid);
            Put32(p + 96, n.stateBits);
            Put32(p + 100, n.ctime.dwLowDateTime);
            Put32(p + 104, n.ctime.dwHighDateTime);
            Put32(p + 108, n.mtime.dwLowDateTime);
            Put32(p + 112, n.mtime.dwHighDateTime);
            const bool hasData = i == 0 || n.type == kTypeStream;
            Put32(p + 116, hasData ? e.start : 0);
            Put64(p + 120, hasData ? e.size : 0);
        }
        if (FAILED(hr = sink.Write(bytes.data(), bytes.size()))) return hr;

        const auto writeTable = [&sink](const std::vector<uint32_t>& table) {
            std::vector<uint8_t> out(table.size() * 4);
            for (std::size_t i = 0; i < table.size(); ++i) Put32(out.data() + 4 * i, table[i]);
            return sink.Write(out.data(), out.size());
        };
        if (FAILED(hr = writeTable(miniFat))) return hr;

        // Stream bytes, padded to their unit.
        std::vector<uint8_t> chunk;
        const auto writeStream = [&](const Node& n, uint64_t unit) -> HRESULT {
            HRESULT r = S_OK;
            if (n.loaded) {
                r = n.data.ForEach([&sink](const uint8_t* p, std::size_t len) { return sink.Write(p, len); },
                                   [&sink](Scratch& scratch, uint64_t offset, std::size_t len) {
                                       return sink.CopyFrom(scratch, offset, len);
                                   });
            } else {
                chunk.resize(static_cast<std::size_t>(std::min<uint64_t>(n.size, 1 << 20)));
                for (uint64_t at = 0; at < n.size && SUCCEEDED(r); at += chunk.size()) {
                    const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), n.size - at));
                    r = readStream(n, at, chunk.data(), take);
                    if (SUCCEEDED(r)) r = sink.Write(chunk.data(), take);
                }
            }
            if (FAILED(r)) return r;
            return sink.Zeros(static_cast<std::size_t>(DivUp(n.size, unit) * unit - n.size));
        };
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const DirectoryEntry& e = entries[i];
            if (e.node->type == kTypeStream && e.size > 0 && e.size < kMiniStreamCutoff)
                if (FAILED(hr = writeStream(*e.node, kMiniSectorSize))) return hr;
        }
        if (FAILED(hr = sink.Zeros(static_cast<std::size_t>(miniStreamSectors * sectorSize - miniStreamSize))))
            return hr;
        for (std::size_t i : bigStreams)
            if (FAILED(hr = writeStream(*entries[i].node, sectorSize))) return hr;

        if (FAILED(hr = writeTable(fat))) return hr;
        std::vector<uint32_t> difat(static_cast<std::size_t>(difatSectors * perSector), kFreeSector);
        for (uint64_t f = kHeaderDifatEntries; f < fatSectors; ++f) {
            const uint64_t k = f - kHeaderDifatEntries;
            difat[static_cast<std::size_t>(k / (perSector - 1) * perSector + k % (perSector - 1))] =
                static_cast<uint32_t>(fatStart + f);
        }
        for (uint64_t d = 0; d < difatSectors; ++d)
            difat[static_cast<std::size_t>(d * perSector + perSector - 1)] =
                d + 1 < difatSectors ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain;
        if (FAILED(hr = writeTable(difat))) return hr;
        if (FAILED(hr = sink.Flush())) return hr;

        // Where everything now lies.
        layout.major = major;
        layout.sectorShift = shift;
        layout.miniStreamSize = miniStreamSize;
        layout.miniStreamChain = Chain::Run(static_cast<uint32_t>(miniStreamStart), miniStreamSectors);
        relocations.clear();
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const DirectoryEntry& e = entries[i];
            if (e.node->type != kTypeStream || e.size == 0) continue;
            Relocation r{e.node, {}};
            r.location.mini = e.size < kMiniStreamCutoff;
            const uint64_t count = DivUp(e.size, r.location.mini ? kMiniSectorSize : sectorSize);
            r.location.chain = Chain::Run(e.start, count);
            relocations.push_back(std::move(r));
        }
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
}

}  // namespace platform::cfb
