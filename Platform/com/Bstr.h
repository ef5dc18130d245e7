#pragma once
// Automation strings.  A BSTR points at 16-bit text (UTF-16) that is
// preceded by a 4-byte length in bytes (without the terminator) and followed
// by a 16-bit terminator; the text may itself hold zero units.  A null BSTR
// is the empty text everywhere a BSTR is read.
#include <initializer_list>
#include <string>
#include <string_view>

#include "Platform/com/Unknown.h"

typedef OLECHAR* BSTR;

// A new string with a copy of the text up to its terminator; null text or
// no memory gives null.
BSTR SysAllocString(const OLECHAR* text);
// A new string of `length` units copied from `text`, or left zero when
// `text` is null; null when no memory can be had or the length does not fit
// the 32-bit byte count.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a string from SysAlloc*; null is ignored.
void SysFreeString(BSTR text);
// The number of units before the terminator as the prefix records it; 0 for
// null.
UINT SysStringLen(BSTR text);
// The prefix itself: the length in bytes.
UINT SysStringByteLen(BSTR text);

namespace platform::com {

// Windows-1252 text as a new BSTR (one unit per byte, zero bytes kept);
// null when no memory can be had.
BSTR BstrFromCp1252(std::string_view text);

// The text of a BSTR up to its first terminator as Windows-1252: characters
// the code page lacks become '?'.  Null gives the empty text.
std::string Cp1252FromBstr(BSTR text);

// A BSTR owned for the length of a call, freed with the object: made from
// Windows-1252 text (a null C string gives the empty text; a std::string
// keeps its zero bytes) or from UTF-16 units as they are.  Null when no
// memory could be had, which reads as the empty text.
class ScopedBstr {
public:
    explicit ScopedBstr(const char* text) : m_bstr(BstrFromCp1252(text != nullptr ? text : "")) {}
    explicit ScopedBstr(const std::string& text) : m_bstr(BstrFromCp1252(text)) {}
    explicit ScopedBstr(std::initializer_list<OLECHAR> units)
        : m_bstr(SysAllocStringLen(units.begin(), static_cast<UINT>(units.size()))) {}
    ~ScopedBstr() { SysFreeString(m_bstr); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

}  // namespace platform::com
