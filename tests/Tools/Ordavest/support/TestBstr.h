#pragma once
// A BSTR made from Windows-1252 text for the length of a call, for the
// database server's tests.
#include <initializer_list>
#include <string>

#include "Platform/com/Bstr.h"

namespace ordavesttest {

class Text {
public:
    explicit Text(const std::string& text) : m_bstr(platform::com::BstrFromCp1252(text)) {}
    // UTF-16 units as they are, for text Windows-1252 cannot hold.
    explicit Text(std::initializer_list<OLECHAR> units)
        : m_bstr(SysAllocStringLen(units.begin(), static_cast<UINT>(units.size()))) {}
    ~Text() { SysFreeString(m_bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

}  // namespace ordavesttest
