#pragma once
// A named value of a page script (DynaValue): when the page starts, the page
// enters it into its value table, which refers to it without owning it; the
// value lives as long as the declaration.
//
// Archive form (little-endian; the version word goes before the first value
// of an archive, and before every value while the version read is 2;
// versions 2 and 3 are accepted): the name (a pooled text in a CAS project,
// else a CObString object or null), then the value (a Value object of any
// kind, or null).
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;
class Value;

class DynaValue : public DObject {
    DECLARE_SERIAL(DynaValue)
public:
    // Takes the value over; a null name gives a value without name.
    DynaValue(const char* name, Value* value);
    ~DynaValue() override;
    DynaValue(const DynaValue&) = delete;
    DynaValue& operator=(const DynaValue&) = delete;

    // The name ("" for none).
    const char* GetName() const;
    Value* GetValue() const { return m_pValue; }

    // Enters the value into the page's value table under the name, not
    // owned by the page.
    void SetValues(Page* page);

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionDynaValue;

protected:
    DynaValue() = default;

    CObString* m_pName = nullptr;
    Value* m_pValue = nullptr;
};
