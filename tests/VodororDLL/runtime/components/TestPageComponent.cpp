/*
 * Implements a COM component that takes part in a page's life and keeps a record of what the page
 * asks of it. Link fills the interface pointers that Show and Close work through, so it comes
 * first. Show hands the page and its dispatcher pointers to the component; Close takes them back
 * and then drops the references. Two file-wide variables, kept by constructor and destructor, let
 * a test reach a component that the class factory made on its behalf.
 */
#include "tests/VodororDLL/runtime/components/TestPageComponent.h"

#include <cstring>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/win32/GdiTypes.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace testing_components {

namespace {

TestPageComponent* g_last = nullptr;
int g_alive = 0;

HRESULT Create(REFIID iid, void** object) {
    auto* component = new TestPageComponent;
    // On success the caller's reference is the one QueryInterface gave out. On failure nobody
    // holds one, so the object is deleted directly.
    const HRESULT hr = component->QueryInterface(iid, object);
    if (FAILED(hr)) delete component;
    return hr;
}

// Interface and iid must name the same interface, as the cast hides a mismatch. A non-null result
// carries a reference that the caller must release.
template <class Interface>
Interface* Query(IUnknown* object, REFIID iid) {
    Interface* face = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&face)))) return nullptr;
    return face;
}

// A 24-bit DIB of 4 x 2 pixels and its 8-bit mask, in one block each.
std::vector<unsigned char> MakeDib(int bits) {
    // Rows are padded to whole 32-bit units: 24 bits give (96 + 31) / 32 * 4 = 12 bytes, 8 bits
    // give 4.
    const int stride = ((bits * 4 + 31) / 32) * 4;
    const int colours = bits == 8 ? 256 : 0;
    std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + colours * 4 + stride * 2, 0x40);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    // Clears the 0x40 fill from the header only, so fields not set below are 0 while palette and
    // pixels keep the fill.
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = 4;
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biClrUsed = static_cast<DWORD>(colours);
    header->biSizeImage = static_cast<DWORD>(stride * 2);
    return block;
}

}  // namespace

TestPageComponent::TestPageComponent() {
    g_last = this;
    ++g_alive;
}

TestPageComponent::~TestPageComponent() {
    ReleaseFaces();
    // Destroying the newest component leaves null, even if an older one still lives; destroying an
    // older one leaves the newest in place.
    if (g_last == this) g_last = nullptr;
    --g_alive;
}

void TestPageComponent::Register() {
    IClassFactory* factory = platform::com::CreateClassFactory(&Create);
    platform::com::RegisterClassObject({.clsid = kTestPageComponent}, factory);
    factory->Release();
}

void TestPageComponent::Unregister() { platform::com::UnregisterClassObject(kTestPageComponent); }

TestPageComponent* TestPageComponent::Last() { return g_last; }

int TestPageComponent::Alive() { return g_alive; }

HRESULT STDMETHODCALLTYPE TestPageComponent::Link(IUnknown* pageObject, LONG*) {
    if (pageObject == nullptr) return E_POINTER;
    // Each pointer is null if the page lacks that interface, and otherwise holds a reference until
    // ReleaseFaces.
    page = Query<IAnimPage>(pageObject, IID_IAnimPage);
    compiler = Query<IAnimCompilerPage>(pageObject, IID_IAnimCompilerPage);
    objects = Query<IAnimPageObjects>(pageObject, IID_IAnimPageObjects);
    dispatcher = Query<IAnimMessageDispatcher>(pageObject, IID_IAnimMessageDispatcher);
    fonts = Query<IAnimEnumFonts>(pageObject, IID_IAnimEnumFonts);
    if (page != nullptr) {
        std::vector<unsigned char> dib = MakeDib(24);
        std::vector<unsigned char> mask = MakeDib(8);
        page->AddPictureFromPdib(kComponentPicture, dib.data(), mask.data(), 1, 2);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestPageComponent::CallFunction(const char* function, const char* parameter, void* result,
                                                          int resultSize, int* status) {
    const std::string name = function != nullptr ? function : "";
    if (name == "TimerCallback") {
        offered.push_back(name + " " + (parameter != nullptr ? parameter : "(null)"));
        *status = 0;
    } else if (name == "Ask" && resultSize == static_cast<int>(sizeof(LONG))) {
        // The size check keeps the copy below within the caller's buffer. "Ask" with another size
        // is recorded just the same, but result and status stay untouched.
        offered.push_back(name);
        const LONG answer = 42;
        std::memcpy(result, &answer, sizeof answer);
        *status = 0;
    } else {
        offered.push_back(name);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestPageComponent::ReceiveEvent(COEvent* event, bool* handled) {
    received.push_back(event != nullptr ? event->message : 0);
    *handled = true;
    return S_OK;
}

// Needs a Link that found both the page and the dispatcher.
void TestPageComponent::Show(const char* name, const char* dispatcherName) {
    page->AddRunnable(name, static_cast<IAnimRunnable*>(this));
    dispatcher->Request(dispatcherName, &dispatcherId);
    dispatcher->SetReceiver(static_cast<IAnimLinkable*>(this));
}

void TestPageComponent::Close(const char* name, const char* dispatcherName) {
    bool done = false;
    if (dispatcher != nullptr) {
        dispatcher->Unrequest(dispatcherName, &done);
        // The receiver is withdrawn while the dispatcher reference is still held; ReleaseFaces
        // must stay last.
        dispatcher->SetReceiver(nullptr);
    }
    if (page != nullptr) page->RemoveRunnable(name);
    ReleaseFaces();
}

// Runs from Close and again from the destructor; setting each pointer to null makes the second run
// do nothing.
void TestPageComponent::ReleaseFaces() {
    for (IUnknown** face : {reinterpret_cast<IUnknown**>(&page), reinterpret_cast<IUnknown**>(&compiler),
                            reinterpret_cast<IUnknown**>(&objects), reinterpret_cast<IUnknown**>(&dispatcher),
                            reinterpret_cast<IUnknown**>(&fonts)}) {
        if (*face != nullptr) (*face)->Release();
        *face = nullptr;
    }
}

}  // namespace testing_components
