// A string pool for the engine's tests: every text is written in full (a
// presence byte, then the text), and the texts read live as long as the
// program.
#include "VodororDLL/runtime/StringPool.h"

#include <deque>
#include <string>

#include "Platform/mfc/String.h"

void StringPool::Store(CArchive& ar, const char* text) {
    ar << static_cast<BYTE>(text ? 1 : 0);
    if (text) ar << CString(text);
}

const char* StringPool::Load(CArchive& ar) {
    static std::deque<std::string> texts;
    BYTE present = 0;
    ar >> present;
    if (!present) return nullptr;
    CString text;
    ar >> text;
    return texts.emplace_back(static_cast<const char*>(text)).c_str();
}
