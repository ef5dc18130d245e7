/*
 * Turns a parameter set into text and back by walking a table of keys, with each member reached as
 * raw bytes at its offset in the set. Reading first looks for one out-of-range number to trace,
 * then scans the keys in table order into the set. Writing builds the whole text in a local string
 * and copies it out only if it fits, so the caller's buffer never holds part of a text. A table
 * that names a record hands reading and writing of the set to that record's functions instead. No
 * state is kept here and no lock is taken; CTableParameterFilter holds its parameter lock around
 * its read and write calls.
 */
#include "VeviVevade/color/framework/ParameterTable.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"

namespace {

// A key's member, copied in and out whole: the set is raw bytes at the key's
// offset, whatever its alignment.
template <class T>
T LoadTableMember(const void* set, const ParameterKey& key) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(set) + key.offset, sizeof value);
    return value;
}

template <class T>
void StoreTableMember(void* set, const ParameterKey& key, T value) {
    // The width copied is that of T, so T must be the member's exact type; a wider one would
    // overwrite the neighbouring member.
    std::memcpy(static_cast<unsigned char*>(set) + key.offset, &value, sizeof value);
}

// The member read with its scanner: left as it was when the key is absent.
template <class T>
void ScanTableMember(const char* text, const ParameterKey& key, void* set,
                     bool (*scan)(const char*, const char*, T*, bool*), bool* changed) {
    // The old value is loaded first because the scanner may leave it untouched, and the store
    // below writes it back regardless.
    T value = LoadTableMember<T>(set, key);
    scan(text, key.key, &value, changed);
    StoreTableMember(set, key, value);
}

// The double scanner: a finite number after the key is stored as read (so
// "-0" stays -0.000 when written).
bool ScanTableDouble(const char* text, const char* key, double* value, bool* changed) {
    double read;
    if (filter_text::ReadDoubleAfterKey(text, key, &read) != filter_text::KeyValue::kNumber) return false;
    // 0.0 and -0.0 compare equal, so a switch between them is stored without counting as a change.
    if (read != *value) *changed = true;
    *value = read;
    return true;
}

// Only the kind of result matters here, hence the null destination. Byte and bool keys are judged
// as 32-bit integers: 300 for a byte key is not out of range by this test.
bool TableKeyOutOfRange(const char* text, const ParameterKey& key) {
    const filter_text::KeyValue read = key.type == ParameterType::kDouble
                                           ? filter_text::ReadDoubleAfterKey(text, key.key, nullptr)
                                           : filter_text::ReadIntAfterKey(text, key.key, nullptr);
    return read == filter_text::KeyValue::kOutOfRange;
}

// The key's value as written: "%.*d" of the whole number, "%.*f" of a double.
std::string TableValueText(const void* set, const ParameterKey& key) {
    int32_t whole = 0;
    switch (key.type) {
        case ParameterType::kInt: whole = LoadTableMember<int32_t>(set, key); break;
        case ParameterType::kByte: whole = LoadTableMember<unsigned char>(set, key); break;
        case ParameterType::kBool: whole = LoadTableMember<bool>(set, key) ? 1 : 0; break;
        case ParameterType::kDouble: {
            const double value = LoadTableMember<double>(set, key);
            // The first call only measures, since a large double can need hundreds of characters:
            // 12.5 with 3 digits gives "12.500", so needed is 6 and the string gets 7 bytes for
            // the terminator, which the resize drops again.
            const int needed = std::snprintf(nullptr, 0, "%.*f", key.digits, value);
            if (needed <= 0) return {};
            std::string text(static_cast<std::size_t>(needed) + 1, '\0');
            std::snprintf(text.data(), text.size(), "%.*f", key.digits, value);
            text.resize(static_cast<std::size_t>(needed));
            return text;
        }
    }
    char value[16];
    // The precision is a minimum digit count, not a width: with 3 digits, 20 becomes "020" and -5
    // becomes "-005". The buffer has room for 15 characters.
    std::snprintf(value, sizeof value, "%.*d", key.digits, static_cast<int>(whole));
    return value;
}

}  // namespace

HRESULT ReadTableParameters(const ParameterTable& table, const char* text, void* set, const char* filterName) {
    if (text == nullptr) return E_POINTER;
    if (table.record != nullptr) {
        const char* refusedKey = nullptr;
        // A refused key is only traced; the record has been filled by then and the call still
        // succeeds.
        if (!table.record->read(text, set, &refusedKey) && refusedKey != nullptr)
            filter_text::TraceOutOfRangeValue(filterName, refusedKey, text);
        return S_OK;
    }
    // The first key, the table's then the class's own, whose number is out of range.
    const char* refusedKey = nullptr;
    for (const ParameterKey& key : table.keys) {
        if (TableKeyOutOfRange(text, key)) {
            refusedKey = key.key;
            break;
        }
    }
    // Skipped once a table key was refused, so at most one key is traced per call. The class's own
    // keys are checked as integers but not stored; the class reads them itself.
    for (std::size_t k = 0; refusedKey == nullptr && k < table.ownKeys.size(); ++k) {
        if (filter_text::ReadIntAfterKey(text, table.ownKeys[k], nullptr) == filter_text::KeyValue::kOutOfRange)
            refusedKey = table.ownKeys[k];
    }
    if (refusedKey != nullptr) filter_text::TraceOutOfRangeValue(filterName, refusedKey, text);
    bool changed = false;
    for (const ParameterKey& key : table.keys) {
        switch (key.type) {
            case ParameterType::kInt: ScanTableMember<int32_t>(text, key, set, &ScanIntParam, &changed); break;
            case ParameterType::kByte: ScanTableMember<unsigned char>(text, key, set, &ScanByteParam, &changed); break;
            case ParameterType::kBool: ScanTableMember<bool>(text, key, set, &ScanBoolParam, &changed); break;
            case ParameterType::kDouble: ScanTableMember<double>(text, key, set, &ScanTableDouble, &changed); break;
        }
    }
    return S_OK;
}

HRESULT WriteTableParameters(const ParameterTable& table, const void* set, char* buffer, int length,
                             const char* more) {
    // Tested before the buffer, so a null buffer with a short length still gives S_OK. With a
    // minimum of 100, a length of 100 writes nothing and 101 goes on.
    if (length <= table.minimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    std::string text;
    if (table.record != nullptr) {
        char record[4096];
        if (!table.record->write(record, sizeof record, set)) return S_OK;
        text = record;
    }
    // A table from RecordParameterTable has no keys and an empty tail, so its text is the record's
    // plus `more`.
    for (const ParameterKey& key : table.keys)
        text.append(key.lead).append(key.key).append("=").append(TableValueText(set, key));
    text.append(table.tail).append(more);
    // A text that does not fit the caller's buffer is not written at all (the
    // same bound as CVeviVevade::WriteParameterText, whose own buffer holds
    // 4095 characters).
    if (text.size() >= static_cast<std::size_t>(length) || text.size() >= 4096) return S_OK;
    // The size is below length here, so the terminator copied with the text still fits.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return S_OK;
}

// A record table without keys leaves the set as it is; its defaults are then the member
// initializers of the record.
void SetTableDefaults(const ParameterTable& table, void* set) {
    for (const ParameterKey& key : table.keys) {
        switch (key.type) {
            case ParameterType::kInt: StoreTableMember<int32_t>(set, key, key.defaultValue); break;
            case ParameterType::kByte: StoreTableMember(set, key, static_cast<unsigned char>(key.defaultValue)); break;
            case ParameterType::kBool: StoreTableMember(set, key, key.defaultValue != 0); break;
            case ParameterType::kDouble: StoreTableMember(set, key, static_cast<double>(key.defaultValue)); break;
        }
    }
}
