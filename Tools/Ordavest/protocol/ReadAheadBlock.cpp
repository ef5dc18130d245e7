#include "Tools/Ordavest/protocol/ReadAheadBlock.h"

#include <cstring>

namespace ordavest::protocol {

namespace {

template <class T>
void Put(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

void PutText(std::string& bytes, const std::string& text) {
    Put<uint32_t>(bytes, static_cast<uint32_t>(text.size()));
    bytes += text;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (m_bytes.size() - m_at < sizeof(T)) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool GetText(std::string& text) {
        uint32_t size = 0;
        if (!Get(size) || m_bytes.size() - m_at < size) return false;
        text.assign(m_bytes.data() + m_at, size);
        m_at += size;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

void EncodeBlock(const ReadAheadBlock& block, std::string& bytes) {
    bytes.clear();
    std::size_t size = 16;
    for (const std::string& field : block.fields) size += 4 + field.size();
    for (const BlockEntry& entry : block.entries) {
        size += 12;
        for (const BlockValue& value : entry.values) size += 9 + value.text.size() + 4;
    }
    bytes.reserve(size);
    Put<uint64_t>(bytes, block.generation);
    Put<uint32_t>(bytes, static_cast<uint32_t>(block.fields.size()));
    for (const std::string& field : block.fields) PutText(bytes, field);
    Put<uint32_t>(bytes, static_cast<uint32_t>(block.entries.size()));
    for (const BlockEntry& entry : block.entries) {
        Put<int32_t>(bytes, entry.hr);
        Put<double>(bytes, entry.bookmark);
        for (const BlockValue& value : entry.values) {
            Put<uint8_t>(bytes, value.kind);
            switch (value.kind) {
                case BlockValue::kInteger: Put<int64_t>(bytes, value.integer); break;
                case BlockValue::kReal: Put<double>(bytes, value.real); break;
                case BlockValue::kText: PutText(bytes, value.text); break;
                default: break;
            }
        }
    }
}

bool DecodeBlock(std::string_view bytes, ReadAheadBlock& block) {
    block = ReadAheadBlock{};
    Reader reader(bytes);
    uint32_t fieldCount = 0;
    if (!reader.Get(block.generation) || !reader.Get(fieldCount) || fieldCount > kMaxBlockFields) return false;
    block.fields.resize(fieldCount);
    for (std::string& field : block.fields)
        if (!reader.GetText(field)) return false;
    uint32_t entryCount = 0;
    if (!reader.Get(entryCount) || entryCount > kMaxBlockEntries) return false;
    for (uint32_t e = 0; e < entryCount; ++e) {
        BlockEntry entry;
        int32_t hr = 0;
        if (!reader.Get(hr) || !reader.Get(entry.bookmark)) return false;
        entry.hr = hr;
        if (SUCCEEDED(hr)) {
            entry.values.resize(fieldCount);
            for (BlockValue& value : entry.values) {
                uint8_t kind = 0;
                if (!reader.Get(kind)) return false;
                value.kind = static_cast<BlockValue::Kind>(kind);
                switch (kind) {
                    case BlockValue::kNull:
                    case BlockValue::kOther: break;
                    case BlockValue::kInteger:
                        if (!reader.Get(value.integer)) return false;
                        break;
                    case BlockValue::kReal:
                        if (!reader.Get(value.real)) return false;
                        break;
                    case BlockValue::kText:
                        if (!reader.GetText(value.text)) return false;
                        break;
                    default: return false;
                }
            }
        }
        block.entries.push_back(std::move(entry));
    }
    return reader.AtEnd();
}

}  // namespace ordavest::protocol
