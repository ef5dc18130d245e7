#pragma once
// What the compound-file storages share: the open-mode word as compound-file
// mode flags, element names as the layer's 16-bit names and back, the
// system's text of a result code, and reporting enumerated elements.
#include "Platform/ole/Storage.h"
#include "Sources/WyString.h"

// The layer's names are held in buffers of this many units, terminator
// included: longer names and paths are refused.
constexpr int kWyOleNameUnits = 256;

// Read-write when bits 1 and 2 are set, write with bit 2 alone, read
// otherwise; always exclusive sharing.  The open form drops bit 8, the
// create form turns it into STGM_CREATE.
DWORD WyStgOpenMode(unsigned mode);
DWORD WyStgCreateMode(unsigned mode);

// A Windows-1252 name as a 16-bit name.  Holds false (and the layer is not
// asked) for a null name or one of 256 characters or more.
class WyOleName {
public:
    explicit WyOleName(const char* name);
    bool IsValid() const { return m_bValid; }
    const OLECHAR* Get() const { return m_units; }

private:
    OLECHAR m_units[kWyOleNameUnits] = {};
    bool m_bValid = false;
};

// A name the layer handed out, as Windows-1252.
WyString WyFromOleName(const OLECHAR* name);

// The system's message text of a result code ("" when it has none).
WyString WySystemMessage(HRESULT code);

// Reports the next element of a running enumeration: its name and its
// attributes (16 storage, 32 stream, 0 other).  When the enumerator does not
// deliver exactly one element, it is released and set to null, and the
// answer is false (the name and attributes are left alone).
bool WyNextElement(IEnumSTATSTG*& enumerator, WyString& name, int& attributes);

// Starts an enumeration of the storage's elements in `enumerator` (releasing
// the one it held) and gives the first element as WyNextElement does; false,
// with `enumerator` null, when there is no storage or it cannot enumerate.
bool WyFirstElement(IStorage* root, IEnumSTATSTG*& enumerator, WyString& name, int& attributes);

// Releases an interface pointer and sets it to null.
template <class Interface>
void WyRelease(Interface*& pointer) {
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}
