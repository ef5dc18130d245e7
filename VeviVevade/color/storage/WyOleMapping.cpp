/*
 * Translates between the storage interface's terms and those of the compound-file layer: mode
 * bits, 8-bit and 16-bit names, result codes and enumerated elements. WyFirstElement starts an
 * enumeration and hands over to WyNextElement, which also ends it. The caller owns the enumerator
 * pointer between calls, and null means that no enumeration is running.
 */
#include "VeviVevade/color/storage/WyOleMapping.h"

#include <cstring>

#include "Platform/com/ClassRegistry.h"
#include "Platform/kernel/FormatMessage.h"
#include "Platform/kernel/Security.h"
#include "Platform/text/Cp1252.h"
#include "VeviVevade/color/storage/IWyStorage.h"

namespace {

DWORD Access(unsigned mode) {
    const bool read = (mode & WyOpenMode::kRead) != 0;
    const bool write = (mode & WyOpenMode::kWrite) != 0;
    if (read && write) return STGM_READWRITE;
    if (write) return STGM_WRITE;
    return STGM_READ;
}

}  // namespace

DWORD WyStgOpenMode(unsigned mode) { return Access(mode) | STGM_SHARE_EXCLUSIVE; }

DWORD WyStgCreateMode(unsigned mode) {
    // Mode 11 (8 + 2 + 1) gives STGM_READWRITE, STGM_SHARE_EXCLUSIVE and STGM_CREATE; mode 1 gives
    // STGM_READ and STGM_SHARE_EXCLUSIVE.
    return WyStgOpenMode(mode) | ((mode & WyOpenMode::kCreate) ? STGM_CREATE : 0);
}

WyOleName::WyOleName(const char* name) {
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    // The terminator needs one of the 256 units, so 255 characters is the longest name accepted.
    if (length >= static_cast<std::size_t>(kWyOleNameUnits)) return;
    platform::Cp1252ToUtf16(std::string_view(name, length), m_units);
    m_bValid = true;
}

WyString WyFromOleName(const OLECHAR* name) { return WyString(platform::Utf16ToCp1252(name).c_str()); }

WyString WySystemMessage(HRESULT code) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(code),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0, nullptr);
    WyString message;
    if (length != 0 && text != nullptr) message = WyString(text, static_cast<int>(length));
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which the caller must
    // free with LocalFree.
    if (text != nullptr) LocalFree(text);
    return message;
}

bool WyNextElement(IEnumSTATSTG*& enumerator, WyString& name, int& attributes) {
    if (enumerator == nullptr) return false;
    STATSTG element{};
    ULONG fetched = 0;
    const HRESULT result = enumerator->Next(1, &element, &fetched);
    if (result != S_OK || fetched != 1) {
        if (fetched != 0 && element.pwcsName != nullptr) CoTaskMemFree(element.pwcsName);
        // Nulling the caller's pointer makes further calls answer false until WyFirstElement
        // starts again.
        WyRelease(enumerator);
        return false;
    }
    name = WyFromOleName(element.pwcsName);
    // The enumerator allocates the name for its caller, so it is freed once the converted copy
    // exists.
    CoTaskMemFree(element.pwcsName);
    attributes = element.type == STGTY_STORAGE  ? WyAttribute::kFolder
                 : element.type == STGTY_STREAM ? WyAttribute::kFile
                                                : 0;
    return true;
}

bool WyFirstElement(IStorage* root, IEnumSTATSTG*& enumerator, WyString& name, int& attributes) {
    WyRelease(enumerator);
    if (root == nullptr || FAILED(root->EnumElements(0, nullptr, 0, &enumerator))) {
        enumerator = nullptr;
        return false;
    }
    enumerator->Reset();
    return WyNextElement(enumerator, name, attributes);
}
