/*
 * Packs query results into one flat byte buffer and reads them back in place. The writer appends
 * values in call order and fills in the entry count at the end. Assign walks the whole block once,
 * checking lengths and noting where each value starts, so that Value can jump there directly. The
 * field names and texts handed out point into the view's own bytes and must not be used after the
 * next Assign.
 */
#include "Tools/Ordavest/protocol/ReadAheadBlock.h"

#include <cstring>

namespace ordavest::protocol {

template <class T>
void BlockWriter::Put(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    m_bytes->append(raw, sizeof(T));
}

void BlockWriter::Begin(std::string& bytes, uint64_t generation, std::span<const std::string> fields) {
    m_bytes = &bytes;
    m_bytes->clear();
    m_entries = 0;
    Put<uint64_t>(generation);
    Put<uint32_t>(static_cast<uint32_t>(fields.size()));
    for (const std::string& field : fields) {
        Put<uint32_t>(static_cast<uint32_t>(field.size()));
        m_bytes->append(field);
    }
    // The number of entries is not known yet, so its place is remembered and a zero holds it. With
    // a single field named ID that place is 8 + 4 + 4 + 2 = 18.
    m_countAt = m_bytes->size();
    Put<uint32_t>(0);
}

void BlockWriter::Entry(HRESULT hr, double bookmark) {
    Put<int32_t>(hr);
    Put<double>(bookmark);
    ++m_entries;
}

void BlockWriter::Integer(int64_t value) {
    Kind(BlockKind::kInteger);
    Put<int64_t>(value);
}

void BlockWriter::Real(double value) {
    Kind(BlockKind::kReal);
    Put<double>(value);
}

void BlockWriter::Text(std::string_view text) {
    Kind(BlockKind::kText);
    Put<uint32_t>(static_cast<uint32_t>(text.size()));
    m_bytes->append(text);
}

// Uses an offset, not a pointer, because appending may have moved the buffer since Begin.
void BlockWriter::Finish() { std::memcpy(m_bytes->data() + m_countAt, &m_entries, sizeof m_entries); }

namespace {

class BlockReader {
public:
    explicit BlockReader(std::string_view bytes) : m_bytes(bytes) {}
    template <class T>
    bool Get(T& value) {
        // Compares with what is left instead of adding to m_at; the subtraction cannot wrap, since
        // m_at never passes the end.
        if (m_bytes.size() - m_at < sizeof(T)) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool Skip(std::size_t size) {
        if (m_bytes.size() - m_at < size) return false;
        m_at += size;
        return true;
    }
    bool GetText(std::string_view& text) {
        uint32_t size = 0;
        if (!Get(size) || m_bytes.size() - m_at < size) return false;
        text = m_bytes.substr(m_at, size);
        m_at += size;
        return true;
    }
    std::size_t At() const { return m_at; }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

void BlockView::Clear() {
    m_generation = 0;
    m_fields.clear();
    m_entries.clear();
    m_values.clear();
}

bool BlockView::Assign(std::string& bytes) {
    Clear();
    // Swapped before parsing, because the views stored in m_fields must point into m_bytes.
    m_bytes.swap(bytes);
    BlockReader reader(m_bytes);
    uint32_t fieldCount = 0;
    uint32_t entryCount = 0;
    bool ok = reader.Get(m_generation) && reader.Get(fieldCount) && fieldCount <= kMaxBlockFields;
    for (uint32_t f = 0; ok && f < fieldCount; ++f) {
        std::string_view field;
        ok = reader.GetText(field);
        m_fields.push_back(field);
    }
    ok = ok && reader.Get(entryCount) && entryCount <= kMaxBlockEntries;
    for (uint32_t e = 0; ok && e < entryCount; ++e) {
        EntryAt entry;
        int32_t hr = 0;
        ok = reader.Get(hr) && reader.Get(entry.bookmark);
        entry.hr = hr;
        // A failed entry adds no values and shares its index with the next one: with 3 fields and
        // the results success, failure, success, firstValue is 0, 3, 3.
        entry.firstValue = static_cast<uint32_t>(m_values.size());
        m_entries.push_back(entry);
        if (!SUCCEEDED(hr)) continue;
        for (uint32_t f = 0; ok && f < fieldCount; ++f) {
            m_values.push_back(static_cast<uint32_t>(reader.At()));
            uint8_t kind = 0;
            ok = reader.Get(kind);
            if (!ok) break;
            switch (static_cast<BlockKind>(kind)) {
                case BlockKind::kNull:
                // These two kinds consist of the kind byte alone, so there is nothing to skip.
                case BlockKind::kOther: break;
                case BlockKind::kInteger:
                case BlockKind::kReal: ok = reader.Skip(8); break;
                case BlockKind::kText: {
                    std::string_view text;
                    ok = reader.GetText(text);
                    break;
                }
                default: ok = false; break;
            }
        }
    }
    // Bytes left over after the last entry are refused too. Clear then removes whatever was
    // gathered before the error.
    if (ok && reader.AtEnd()) return true;
    Clear();
    return false;
}

// Needs an entry that succeeded and indexes in range, as neither is checked here. With 3 fields
// and only entry 1 failed, field 1 of entry 2 is found through m_values[3 + 1].
BlockValue BlockView::Value(std::size_t entry, std::size_t field) const {
    const char* at = m_bytes.data() + m_values[m_entries[entry].firstValue + field];
    BlockValue value;
    value.kind = static_cast<BlockKind>(*at++);
    switch (value.kind) {
        case BlockKind::kInteger: std::memcpy(&value.integer, at, 8); break;
        case BlockKind::kReal: std::memcpy(&value.real, at, 8); break;
        case BlockKind::kText: {
            uint32_t size = 0;
            // Copied with memcpy because the size can lie at any address in the block and need not
            // be aligned.
            std::memcpy(&size, at, 4);
            value.text = std::string_view(at + 4, size);
            break;
        }
        default: break;
    }
    return value;
}

}  // namespace ordavest::protocol
