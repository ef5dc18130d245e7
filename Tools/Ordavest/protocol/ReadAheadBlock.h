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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/com/Unknown.h"

namespace ordavest::protocol {

constexpr uint32_t kMaxBlockFields = 1024;
constexpr uint32_t kMaxBlockEntries = 1025;

struct BlockValue {
    enum Kind : uint8_t { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kOther = 4 };
    Kind kind = kNull;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

struct BlockEntry {
    HRESULT hr = S_OK;
    double bookmark = 0;
    std::vector<BlockValue> values;  // one per field for a success, else none
};

struct ReadAheadBlock {
    uint64_t generation = 0;
    std::vector<std::string> fields;
    std::vector<BlockEntry> entries;
};

void EncodeBlock(const ReadAheadBlock& block, std::string& bytes);
// False for bytes off the format (short, long, counts over the limits, an
// entry's values not one per field, an unknown kind).
bool DecodeBlock(std::string_view bytes, ReadAheadBlock& block);

}  // namespace ordavest::protocol
