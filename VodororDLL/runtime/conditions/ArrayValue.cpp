// Array values: the cycle through the values and the archive form.
#include "VodororDLL/runtime/conditions/ArrayValue.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"

#include <climits>

#include "Platform/mfc/Exceptions.h"

// Hands out a list of numbers in a cycle and loads or stores that list. An index and a repeat
// counter hold the place in the cycle, so each evaluation may move it. Loading replaces the list
// and starts the cycle again.
IMPLEMENT_SERIAL_VERSION(ArrayValue);

IMPLEMENT_SERIAL(ArrayValue, Value, 1)

namespace {

constexpr short kArrayValueVersion = 2;
constexpr short kArrayValueOldest = 1;
constexpr short kArrayValuePerObject = 1;

}  // namespace

LONG ArrayValue::GetValue(Page*) {
    if (m_nCount <= 0) return 0;
    if (m_nIndex < 0 || m_nIndex >= m_nCount) m_nIndex = 0;
    const LONG value = m_pValues[m_nIndex];
    bool advance = true;
    if (m_pRepeats) {
        ++m_nRepeat;
        // The index still points at the value being given. Values 5, 7 with repeats 2, 0 yield 5,
        // 5, 7, 5.
        advance = m_nRepeat >= (*m_pRepeats)[m_nIndex];
        if (advance) m_nRepeat = 0;
    }
    if (advance && ++m_nIndex >= m_nCount) m_nIndex = 0;
    return value;
}

void ArrayValue::Reset() {
    m_nIndex = 0;
    m_nRepeat = 0;
}

int ArrayValue::GetAnzValuesWithRepeat() const {
    if (!m_pRepeats) return m_nCount;
    int sum = 0;
    // Repeats 2, 0, 3 add up to 2 + 1 + 3 = 6, matching what GetValue gives.
    for (short repeat : *m_pRepeats) sum += repeat < 1 ? 1 : repeat;
    return sum;
}

void ArrayValue::Serialize(CArchive& ar) {
    Value::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionArrayValue, kArrayValueVersion);
        ar << m_nCount;
        if (m_nCount == 0) return;
        for (LONG value : m_pValues) ar << value;
        ar << static_cast<short>(m_pRepeats ? m_nCount : 0);
        if (m_pRepeats) {
            for (short repeat : *m_pRepeats) ar << repeat;
        }
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionArrayValue, kArrayValuePerObject, kArrayValueOldest, kArrayValueVersion);
    short count = 0;
    ar >> count;
    // Checked before the cast below, which would turn -1 into an enormous size.
    if (count < 0) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    std::vector<LONG> values(static_cast<size_t>(count));
    std::optional<std::vector<short>> repeats;
    if (count != 0) {
        // The archive throws endOfFile for a block cut short.
        for (LONG& value : values) ar >> value;
        short withRepeats = 0;
        ar >> withRepeats;
        if (withRepeats != 0) {
            // The word serves as a flag; the number of repeats read is the value count.
            repeats.emplace(values.size());
            for (short& repeat : *repeats) ar >> repeat;
        }
    }
    // Reading went into locals, so an exception leaves the old list intact.
    m_pValues = std::move(values);
    m_pRepeats = std::move(repeats);
    m_nCount = count;
    Reset();
}
