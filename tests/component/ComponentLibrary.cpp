// A component library for the tests: it links the platform library as every
// deliverable does, and the test programs load it at run time to see that
// both sides share the platform's process-wide state.
#include <cstring>

#include "Platform/com/ClassRegistry.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "tests/component/ComponentFace.h"

using namespace testsupport::component;

extern "C" {

HRESULT ComponentRegisterClass() {
    IClassFactory* factory = platform::com::CreateClassFactory(&SideObject<kLibrarySide>::Create);
    const HRESULT hr = platform::com::RegisterClassObject({.clsid = kLibraryClass, .progId = kLibraryProgId}, factory);
    // Gives up this function's own reference to the factory, whether or not the registration
    // succeeded.
    factory->Release();
    return hr;
}

HRESULT ComponentUnregisterClass() { return platform::com::UnregisterClassObject(kLibraryClass); }

// The host must have registered kHostClass before this call. The answer -1 cannot be mistaken for
// a side, as those are 1 and 2.
int ComponentCreateHostObject() {
    ISide* object = nullptr;
    if (FAILED(CoCreateInstance(kHostClass, nullptr, CLSCTX_INPROC_SERVER, IID_ISide,
                                reinterpret_cast<void**>(&object)))) {
        return -1;
    }
    // Read before Release, which may delete the object.
    const int side = object->Side();
    object->Release();
    return side;
}

BOOL ComponentPutText(const char* text) {
    if (!OpenClipboard(nullptr)) return FALSE;
    EmptyClipboard();
    // Counts the terminating zero, which CF_TEXT needs to mark the end of the text.
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text, size);
        GlobalUnlock(block);
    }
    // Once SetClipboardData succeeds the clipboard owns the block, so it is not freed here.
    const bool put = block != nullptr && SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return put ? TRUE : FALSE;
}

int ComponentReadText(char* buffer, int size) {
    if (!OpenClipboard(nullptr)) return -1;
    int length = -1;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const char* text = static_cast<const char*>(GlobalLock(block));
        // The search stops at the block's size, in case the text has no terminating zero.
        const std::size_t found = strnlen(text, GlobalSize(block));
        // Strictly less, to leave room for the zero: a buffer of 4 takes "abc", while "abcd"
        // answers -1 and leaves the buffer untouched.
        if (found < static_cast<std::size_t>(size)) {
            std::memcpy(buffer, text, found);
            buffer[found] = '\0';
            length = static_cast<int>(found);
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    return length;
}

UINT ComponentRegisterFormat(const char* name) { return RegisterClipboardFormatA(name); }

BOOL ComponentRegisterWindowClass(const char* name) {
    // Fields other than the procedure and the name stay zero, as the class is only registered
    // here.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0 ? TRUE : FALSE;
}

}  // extern "C"
