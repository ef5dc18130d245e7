/*
 * Converts text between BSTRs and 8-bit strings, handing raw results over to the caller to free.
 */
#include "Tools/Ordavest/server/TextConversions.h"

#include <cstring>
#include <string>

#include "Platform/com/Guid.h"

WyString WyStringFromBSTR(BSTR text) {
    const std::string converted = platform::com::Cp1252FromBstr(text);
    // c_str() carries no length, so the text ends at the first null character.
    return WyString(converted.c_str());
}

WyString WyStringFromBSTRAndFree(BSTR& text) {
    WyString converted = WyStringFromBSTR(text);
    SysFreeString(text);
    // A later SysFreeString on the caller's variable then does nothing.
    text = nullptr;
    return converted;
}

char* DuplicateText(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // Room for the terminator: "abc" takes 4 bytes, an empty text 1.
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

BSTR BSTRFromGuid(const GUID& guid) { return platform::com::BstrFromCp1252(platform::GuidToString(guid)); }
