#pragma once
// The read-ahead block of a query's walk: the record a First or Next
// stands on and the results of the Next calls that follow it, computed at
// one write generation of the server.  While the generation is unchanged,
// the client answers Next, the getters and GetRecordPos from it.
//
// Bytes (little-endian): u64 generation; u32 field count, each field's name
// as u32 n and n bytes; u32 entry count, each entry as i32 HRESULT, f64
// bookmark, and for a success one value per field: u8 kind (0 NULL,
// 1 integer: i64, 2 real: f64, 3 text: u32 n and n bytes, 4 another type).
// Entry 0 is the record of the call itself.
//
// Both sides work on the bytes in place: the server writes values straight
// into its reply buffer, the client keeps the reply and reads a value where
// it lies, so a walk allocates per block at most, never per value.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/com/Unknown.h"

namespace ordavest::protocol {

constexpr uint32_t kMaxBlockFields = 1024;
constexpr uint32_t kMaxBlockEntries = 1025;

enum class BlockKind : uint8_t { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kOther = 4 };

// A value as it lies in a block; `text` points into the block's bytes.
struct BlockValue {
    BlockKind kind = BlockKind::kNull;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

// Writes a block into a buffer whose capacity is kept from block to block.
// Begin, then per entry Entry and, for a success, one value per field, then
// Finish.
class BlockWriter {
public:
    void Begin(std::string& bytes, uint64_t generation, std::span<const std::string> fields);
    void Entry(HRESULT hr, double bookmark);
    void Null() { Kind(BlockKind::kNull); }
    void Other() { Kind(BlockKind::kOther); }
    void Integer(int64_t value);
    void Real(double value);
    void Text(std::string_view text);
    // Writes the entry count; the bytes are then complete.
    void Finish();
    std::size_t Entries() const { return m_entries; }
    std::size_t Size() const { return m_bytes->size(); }

private:
    void Kind(BlockKind kind) { m_bytes->push_back(static_cast<char>(kind)); }
    template <class T>
    void Put(T value);

    std::string* m_bytes = nullptr;
    std::size_t m_countAt = 0;
    uint32_t m_entries = 0;
};

// A received block, checked once and then read in place.  Its storage is
// kept from block to block.
class BlockView {
public:
    // Takes the bytes (swapped in: the caller gets the old buffer back) and
    // checks them; false for bytes off the format (short, long, counts over
    // the limits, an unknown kind), the view then empty.
    bool Assign(std::string& bytes);
    void Clear();

    uint64_t Generation() const { return m_generation; }
    std::size_t FieldCount() const { return m_fields.size(); }
    std::string_view Field(std::size_t field) const { return m_fields[field]; }
    std::size_t EntryCount() const { return m_entries.size(); }
    HRESULT Result(std::size_t entry) const { return m_entries[entry].hr; }
    double Bookmark(std::size_t entry) const { return m_entries[entry].bookmark; }
    // A value of an entry that succeeded.
    BlockValue Value(std::size_t entry, std::size_t field) const;

private:
    struct EntryAt {
        HRESULT hr = S_OK;
        double bookmark = 0;
        uint32_t firstValue = 0;  // into m_values
    };
    std::string m_bytes;
    uint64_t m_generation = 0;
    std::vector<std::string_view> m_fields;
    std::vector<EntryAt> m_entries;
    std::vector<uint32_t> m_values;  // where each value's kind byte lies
};

}  // namespace ordavest::protocol
