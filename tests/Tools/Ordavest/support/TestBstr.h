#pragma once
// A BSTR made from Windows-1252 text for the length of a call, for the
// database server's tests.
#include <string>

#include "Platform/com/Bstr.h"

namespace ordavesttest {

class Text {
public:
    explicit Text(const std::string& text) : m_bstr(platform::com::BstrFromCp1252(text)) {}
    ~Text() { SysFreeString(m_bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

}  // namespace ordavesttest
