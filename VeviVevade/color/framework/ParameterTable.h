#pragma once
// The parameter text of a filter whose keys are described by a table
// (ParameterTable, FilterDescriptor.h): read into and written from a
// parameter set by the table alone, so that such a class writes no
// SetParameters, GetParameters or GetAcceptedParameters of its own.
//
// CTableParameterFilter<Params> is the base of such a class: it keeps the
// current and the accepted set (Params: a plain struct with operator==,
// whose members the table names by offset, or a shared record whose reader
// and writer the table names) and answers the four parameter operations and
// IsParamChanged/AcceptParams from them.  Base is the class it derives from:
// CVeviVevade, or a filter base that derives from it (a resampling filter).
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"

// Reads the table's keys found in text into set, each with its scanner
// (FilterParameterText.h); keys not in the text leave their member alone.
// A key whose number does not fit 32 bits (a double key's: is not finite)
// is read as absent, and the first such key (the table's, then its own
// keys) is traced with the filter's name.  A record table reads the whole
// record with its reader (every member set) and traces the first malformed
// key the reader names.  E_POINTER for null text, else S_OK.
HRESULT ReadTableParameters(const ParameterTable& table, const char* text, void* set, const char* filterName);
// Writes set as the table's text ("Brightness=020, Contrast=000, …", or the
// record's text), then `more` (what the class adds after the tail, such as
// sizes it computes), when length is greater than the table's minimum and
// the whole text fits; otherwise writes nothing.  S_OK (E_POINTER for a
// null buffer that would be written).
HRESULT WriteTableParameters(const ParameterTable& table, const void* set, char* buffer, int length,
                             const char* more = "");
// The set of a new filter: every key's default written into set.
void SetTableDefaults(const ParameterTable& table, void* set);

// The form of a parameter text that is one Record, read with Parse and
// written with Format (ParameterRecords.h), and the table of a class whose
// sets are such records: nothing is written into a buffer of at most
// minimumLength characters.
template <class Record, bool (*Parse)(const char*, Record&, const char**), bool (*Format)(char*, int, const Record&)>
inline constexpr ParameterRecordForm kParameterRecordForm{
    [](const char* text, void* record, const char** refusedKey) {
        return Parse(text, *static_cast<Record*>(record), refusedKey);
    },
    [](char* buffer, int length, const void* record) {
        return Format(buffer, length, *static_cast<const Record*>(record));
    }};

constexpr ParameterTable RecordParameterTable(const ParameterRecordForm& form, int minimumLength) {
    return {{}, minimumLength, "", {}, &form};
}

template <class Params, class Base = CVeviVevade>
class CTableParameterFilter : public Base {
public:
    bool IsParamChanged() override {
        auto lock = this->LockParameters();
        return !(m_current == m_accepted);
    }
    void AcceptParams() override {
        auto lock = this->LockParameters();
        m_accepted = m_current;
    }
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int /*flag*/) override {
        auto lock = this->LockParameters();
        return ReadTableParameters(m_descriptor.parameters, text, &m_current, static_cast<const char*>(this->Name()));
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        auto lock = this->LockParameters();
        return WriteTableParameters(m_descriptor.parameters, &m_current, buffer, length);
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        auto lock = this->LockParameters();
        return WriteTableParameters(m_descriptor.parameters, &m_accepted, buffer, length);
    }

protected:
    // The current set starts at the table's defaults; the accepted set at
    // `accepted` (a set that differs, so that the first change test accepts
    // the parameters).
    CTableParameterFilter(const FilterDescriptor& descriptor, const Params& accepted)
        : m_descriptor(descriptor), m_accepted(accepted) {
        SetTableDefaults(descriptor.parameters, &m_current);
        this->SetClassId(descriptor.identity.clsid);
    }

    const FilterDescriptor& m_descriptor;
    Params m_accepted;
    Params m_current{};
};
