#include "VeviVevade/color/framework/ParameterTable.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"

namespace {

unsigned char* TableMemberOf(void* set, const ParameterKey& key) {
    return static_cast<unsigned char*>(set) + key.offset;
}

const unsigned char* TableMemberOf(const void* set, const ParameterKey& key) {
    return static_cast<const unsigned char*>(set) + key.offset;
}

int32_t TableValueOf(const void* set, const ParameterKey& key) {
    switch (key.type) {
        case ParameterType::kInt: {
            int32_t value;
            std::memcpy(&value, TableMemberOf(set, key), sizeof value);
            return value;
        }
        case ParameterType::kByte: return *TableMemberOf(set, key);
        case ParameterType::kBool: {
            bool value;
            std::memcpy(&value, TableMemberOf(set, key), sizeof value);
            return value ? 1 : 0;
        }
    }
    return 0;
}

}  // namespace

HRESULT ReadTableParameters(const ParameterTable& table, const char* text, void* set, const char* filterName) {
    if (text == nullptr) return E_POINTER;
    // The first key, the table's then the class's own, whose number is out of range.
    const auto outOfRange = [text](const char* key) {
        return filter_text::ReadIntAfterKey(text, key, nullptr) == filter_text::KeyValue::kOutOfRange;
    };
    const char* refusedKey = nullptr;
    for (const ParameterKey& key : table.keys) {
        if (outOfRange(key.key)) {
            refusedKey = key.key;
            break;
        }
    }
    for (std::size_t k = 0; refusedKey == nullptr && k < table.ownKeys.size(); ++k) {
        if (outOfRange(table.ownKeys[k])) refusedKey = table.ownKeys[k];
    }
    if (refusedKey != nullptr) filter_text::TraceOutOfRangeValue(filterName, refusedKey, text);
    bool changed = false;
    for (const ParameterKey& key : table.keys) {
        switch (key.type) {
            case ParameterType::kInt: {
                int32_t value;
                std::memcpy(&value, TableMemberOf(set, key), sizeof value);
                ScanIntParam(text, key.key, &value, &changed);
                std::memcpy(TableMemberOf(set, key), &value, sizeof value);
                break;
            }
            case ParameterType::kByte: ScanByteParam(text, key.key, TableMemberOf(set, key), &changed); break;
            case ParameterType::kBool: {
                bool value;
                std::memcpy(&value, TableMemberOf(set, key), sizeof value);
                ScanBoolParam(text, key.key, &value, &changed);
                std::memcpy(TableMemberOf(set, key), &value, sizeof value);
                break;
            }
        }
    }
    return S_OK;
}

HRESULT WriteTableParameters(const ParameterTable& table, const void* set, char* buffer, int length,
                             const char* more) {
    if (length <= table.minimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    std::string text;
    for (const ParameterKey& key : table.keys) {
        char value[16];
        std::snprintf(value, sizeof value, "%.*d", key.digits, static_cast<int>(TableValueOf(set, key)));
        text.append(key.lead).append(key.key).append("=").append(value);
    }
    text.append(table.tail).append(more);
    // A text that does not fit the caller's buffer is not written at all (the
    // same bound as CVeviVevade::WriteParameterText, whose own buffer holds
    // 4095 characters).
    if (text.size() >= static_cast<std::size_t>(length) || text.size() >= 4096) return S_OK;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return S_OK;
}

void SetTableDefaults(const ParameterTable& table, void* set) {
    for (const ParameterKey& key : table.keys) {
        switch (key.type) {
            case ParameterType::kInt: {
                const int32_t value = key.defaultValue;
                std::memcpy(TableMemberOf(set, key), &value, sizeof value);
                break;
            }
            case ParameterType::kByte: *TableMemberOf(set, key) = static_cast<unsigned char>(key.defaultValue); break;
            case ParameterType::kBool: {
                const bool value = key.defaultValue != 0;
                std::memcpy(TableMemberOf(set, key), &value, sizeof value);
                break;
            }
        }
    }
}
