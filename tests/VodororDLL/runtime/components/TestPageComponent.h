#pragma once
// A page component of the tests, registered in the in-process class
// registry as a page script names it: when linked it queries and keeps the
// page's faces and adds its picture; it answers "TimerCallback" as a
// runnable and records what it is offered and the events it receives.
#include <string>
#include <vector>

#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"

namespace testing_components {

inline constexpr CLSID kTestPageComponent = platform::GuidFromText("{5A17C0DE-0022-4000-8000-0000000C0A22}");
inline constexpr const char* kTestPageComponentName = "{5A17C0DE-0022-4000-8000-0000000C0A22}";
// The picture the component adds when it is linked (4 x 2 pixels).
inline constexpr const char* kComponentPicture = "TestComponent.Picture";

class TestPageComponent
    : public platform::com::ComObject<IAnimLinkable, IAnimComPage, IAnimRunnable, IAnimMessageReceiver> {
public:
    TestPageComponent();
    ~TestPageComponent() override;

    // Registers (unregisters) the class; the last component made is Last().
    static void Register();
    static void Unregister();
    static TestPageComponent* Last();
    static int Alive();

    HRESULT STDMETHODCALLTYPE Link(IUnknown* pageObject, LONG* result) override;
    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PageInitialized() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PageStarted() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EventKey(UINT) override { return S_OK; }
    // Takes "TimerCallback" (recording its parameter as text) and "Ask"
    // (answering 42); offers of other functions are recorded only.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* function, const char* parameter, void* result, int resultSize,
                                           int* status) override;
    // Takes every event, recording its message.
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override;

    // Shown: runnable under `name`, the dispatcher requested, receiver set.
    // Closed: the reverse, and the faces released.
    void Show(const char* name, const char* dispatcher);
    void Close(const char* name, const char* dispatcher);

    IAnimPage* page = nullptr;
    IAnimCompilerPage* compiler = nullptr;
    IAnimPageObjects* objects = nullptr;
    IAnimMessageDispatcher* dispatcher = nullptr;
    IAnimEnumFonts* fonts = nullptr;
    LONG dispatcherId = 0;
    std::vector<std::string> offered;
    std::vector<UINT> received;

private:
    void ReleaseFaces();
};

}  // namespace testing_components
