#pragma once
// What the test component library and the programs that load it share: an
// interface that tells which side made the object, the classes of both
// sides, and the library's exports.
#include <atomic>

#include "Platform/com/Unknown.h"

namespace testsupport::component {

constexpr IID IID_ISide = platform::GuidFromText("{3D5B7A90-6E21-4C8F-A1B4-5F0E9C2D7A10}");
// Registered by the library, created by the host, and the other way round.
constexpr CLSID kLibraryClass = platform::GuidFromText("{3D5B7A90-6E21-4C8F-A1B4-5F0E9C2D7A11}");
constexpr CLSID kHostClass = platform::GuidFromText("{3D5B7A90-6E21-4C8F-A1B4-5F0E9C2D7A12}");
constexpr const char* kLibraryProgId = "OzmarTest.LibrarySide.1";
constexpr int kLibrarySide = 1;
constexpr int kHostSide = 2;

struct ISide : IUnknown {
    virtual int STDMETHODCALLTYPE Side() = 0;

protected:
    ~ISide() = default;
};

template <int kSide>
class SideObject final : public ISide {
public:
    static HRESULT Create(REFIID riid, void** ppv) {
        auto* object = new SideObject;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_ISide) {
            *ppv = static_cast<ISide*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --refs_;
        if (refs == 0) delete this;
        return refs;
    }
    int STDMETHODCALLTYPE Side() override { return kSide; }

private:
    std::atomic<ULONG> refs_{1};
};

// The library's exports (extern "C", looked up with GetProcAddress).
// Registers / unregisters kLibraryClass.
using RegisterClassFn = HRESULT (*)();
using UnregisterClassFn = HRESULT (*)();
// Creates kHostClass through CoCreateInstance and answers its side, or -1.
using CreateHostObjectFn = int (*)();
// Empties the clipboard and puts the text on it as CF_TEXT; FALSE on failure.
using PutTextFn = BOOL (*)(const char* text);
// Copies the clipboard's CF_TEXT into the buffer; its length, or -1.
using ReadTextFn = int (*)(char* buffer, int size);
// RegisterClipboardFormatA and RegisterClassA as the library calls them.
using RegisterFormatFn = UINT (*)(const char* name);
using RegisterWindowClassFn = BOOL (*)(const char* name);

}  // namespace testsupport::component
