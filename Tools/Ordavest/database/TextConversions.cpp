/*
 * Converts between BSTRs and 8-bit text, and refuses names that the conversion would cut short at
 * a zero character.
 */
#include "Tools/Ordavest/database/TextConversions.h"

#include <cstring>
#include <string>

#include "Platform/com/Guid.h"

WyString WyStringFromBSTR(BSTR text) {
    const std::string converted = platform::com::Cp1252FromBstr(text);
    return WyString(converted.c_str());
}

std::string TextFromBSTR(BSTR text) { return platform::com::Cp1252FromBstr(text); }

bool NameFromBSTR(BSTR text, WyString& name) {
    // SysStringLen answers 0 for a null BSTR, so null passes as an empty name.
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i) {
        if (text[i] == 0) {
            name.Empty();
            return false;
        }
    }
    name = WyStringFromBSTR(text);
    return true;
}

bool IndexNamesFromBSTRs(BSTR first, BSTR second, BSTR third, BSTR fourth, std::array<std::string, 4>& names) {
    const BSTR given[4] = {first, second, third, fourth};
    for (std::size_t i = 0; i < names.size(); ++i) {
        WyString name;
        // The names before a refused one are already filled in, so the array is of use only after
        // true.
        if (!NameFromBSTR(given[i], name)) return false;
        names[i] = static_cast<const char*>(name);
    }
    return true;
}

WyString WyStringFromBSTRAndFree(BSTR& text) {
    // Converted before the free, as the text is gone afterwards; the null keeps the caller from
    // freeing it twice.
    WyString converted = WyStringFromBSTR(text);
    SysFreeString(text);
    text = nullptr;
    return converted;
}

char* DuplicateText(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // One more byte for the closing zero, which the copy below takes along.
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

BSTR BSTRFromGuid(const GUID& guid) { return platform::com::BstrFromCp1252(platform::GuidToString(guid)); }
