// The platform is one shared library: a component library loaded into a
// process meets the same class registry, clipboard and window classes as
// the program that loads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/com/ClassRegistry.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/Window.h"
#include "tests/component/ComponentFace.h"

namespace {

using namespace testsupport::component;

class SharedPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryA(OZMAR_TEST_COMPONENT_LIBRARY);
        ASSERT_NE(library_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (library_ != nullptr) {
            EXPECT_TRUE(FreeLibrary(library_));
        }
    }

    template <class Function>
    Function Export(const char* name) {
        FARPROC address = GetProcAddress(library_, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    }

    HMODULE library_ = nullptr;
};

TEST_F(SharedPlatform, OneClassRegistry) {
    // The library's class, created by the host by class id and by ProgID.
    ASSERT_EQ(Export<RegisterClassFn>("ComponentRegisterClass")(), S_OK);
    ISide* object = nullptr;
    ASSERT_EQ(
        CoCreateInstance(kLibraryClass, nullptr, CLSCTX_INPROC_SERVER, IID_ISide, reinterpret_cast<void**>(&object)),
        S_OK);
    EXPECT_EQ(object->Side(), kLibrarySide);
    object->Release();
    CLSID byName{};
    EXPECT_EQ(platform::com::ClsidFromProgId(kLibraryProgId, byName), S_OK);
    EXPECT_EQ(byName, kLibraryClass);
    ASSERT_EQ(Export<UnregisterClassFn>("ComponentUnregisterClass")(), S_OK);
    EXPECT_FALSE(platform::com::FindClass(kLibraryClass).has_value());

    // The host's class, created by the library.
    const auto createHostObject = Export<CreateHostObjectFn>("ComponentCreateHostObject");
    EXPECT_EQ(createHostObject(), -1);
    IClassFactory* factory = platform::com::CreateClassFactory(&SideObject<kHostSide>::Create);
    ASSERT_EQ(platform::com::RegisterClassObject({.clsid = kHostClass}, factory), S_OK);
    factory->Release();
    EXPECT_EQ(createHostObject(), kHostSide);
    EXPECT_EQ(platform::com::UnregisterClassObject(kHostClass), S_OK);
}

TEST_F(SharedPlatform, OneClipboardAndGlobalMemoryTable) {
    // The library's block is read by the host.
    ASSERT_TRUE(Export<PutTextFn>("ComponentPutText")("from the library"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL block = GetClipboardData(CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "from the library");
    GlobalUnlock(block);

    // The host's block is read by the library.
    EmptyClipboard();
    const char text[] = "from the host";
    HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    ASSERT_NE(mine, nullptr);
    std::memcpy(GlobalLock(mine), text, sizeof text);
    GlobalUnlock(mine);
    ASSERT_EQ(SetClipboardData(CF_TEXT, mine), mine);
    // One opener at a time, process-wide: the library cannot open it now.
    char read[64] = {};
    EXPECT_EQ(Export<ReadTextFn>("ComponentReadText")(read, sizeof read), -1);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(Export<ReadTextFn>("ComponentReadText")(read, sizeof read), static_cast<int>(std::strlen(text)));
    EXPECT_STREQ(read, text);

    // Registered format names are numbered once for the process.
    const UINT format = RegisterClipboardFormatA("Ozmar Shared Platform Format");
    EXPECT_NE(format, 0u);
    EXPECT_EQ(Export<RegisterFormatFn>("ComponentRegisterFormat")("OZMAR SHARED PLATFORM FORMAT"), format);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(SharedPlatform, OneWindowLayer) {
    ASSERT_TRUE(Export<RegisterWindowClassFn>("ComponentRegisterWindowClass")("OzmarSharedPlatformClass"));
    WNDCLASSA found{};
    EXPECT_TRUE(GetClassInfoA(nullptr, "OzmarSharedPlatformClass", &found));
    EXPECT_TRUE(UnregisterClassA("OzmarSharedPlatformClass", nullptr));
}

}  // namespace
