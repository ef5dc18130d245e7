#pragma once
// A script number that gives a cyclic list of values, one per evaluation,
// each value possibly several times in a row.
//
// Archive form: the Value part (its constant, 0, plays no part), version 2
// (accepted 1..2, per object while <= 1); the count (16 bits); when it is not
// 0, that many values (32-bit signed), then a 16-bit word (the count when
// repeat counts follow, 0 when not) and, when that word is not 0, the count's
// number of repeat counts (16 bits).  A negative count and a block cut short
// are archive exceptions.
#include <optional>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

class ArrayValue : public Value {
    DECLARE_SERIAL(ArrayValue)
public:
    ArrayValue() : Value(0) {}
    ~ArrayValue() override = default;

    // The value at the current index (0 with no values); then the index moves
    // on once the value has been given its repeat count of times (a count
    // below 1 gives it once), wrapping to the first value.  The page is not
    // used.
    LONG GetValue(Page* page) override;
    int IsArrayValue() const override { return 1; }
    int IsRegularValue() const override { return 0; }

    // Appends a value to be given `repeat` times in a row.  Once a value has a
    // repeat other than 1, every value carries a count (1 for the earlier
    // ones).  A list already holding 32,767 values takes no more.
    void AddValue(LONG value, short repeat);
    // Starts the cycle again at the first value.
    void Reset();
    // The values one full cycle gives: the count without repeat counts, else
    // the sum of the repeat counts (each at least 1).
    int GetAnzValuesWithRepeat() const;
    short GetCount() const { return m_nCount; }

    void Serialize(CArchive& ar) override;

    static short sm_versionArrayValue;

protected:
    std::vector<LONG> m_pValues;
    // None when every value is given once.
    std::optional<std::vector<short>> m_pRepeats;
    short m_nCount = 0;
    short m_nIndex = 0;
    short m_nRepeat = 0;
};
