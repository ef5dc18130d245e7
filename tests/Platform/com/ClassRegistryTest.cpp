/*
 * Registers a small widget class under fixed class ids and checks how it is then found, created
 * and removed. Register wraps a create function in a class factory and hands it to the registry; a
 * ProgID resolves to a class id, and creation by that id ends in Widget::Create. The registrations
 * outlast the call that made them, so the fixture removes them after each test and expects no
 * widget to be left alive. The last test stands apart and follows the per-thread counting of
 * CoInitialize.
 */
#include "Platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/com/Guid.h"
#include "Platform/text/Cp1252.h"
#include "tests/Platform/com/WideText.h"

namespace {

using comtest::Wide;

constexpr CLSID kWidgetV1 = platform::GuidFromText("{6B0E2D10-3C41-4F7A-9D52-0A1B2C3D4E01}");
constexpr CLSID kWidgetV2 = platform::GuidFromText("{6B0E2D10-3C41-4F7A-9D52-0A1B2C3D4E02}");
// Not registered by any test, so lookups of it must fail. It also serves as a start value that a
// lookup has to overwrite.
constexpr CLSID kUnknownClass = platform::GuidFromText("{6B0E2D10-3C41-4F7A-9D52-0A1B2C3D4EFF}");
constexpr IID IID_IWidget = platform::GuidFromText("{6B0E2D10-3C41-4F7A-9D52-0A1B2C3D4E10}");

// The protected, non-virtual destructor stops callers from deleting through the interface; they
// can only call Release.
struct IWidget : IUnknown {
    virtual const std::string& Name() = 0;

protected:
    ~IWidget() = default;
};

// Atomic because several threads create and release widgets at once in
// CreatesWhileOtherThreadsRegister.
std::atomic<int> g_liveWidgets{0};

}  // namespace

// A specialisation has to stand outside the unnamed namespace, which is why that one is closed and
// reopened around it. It must also come before Widget, which derives from ComObject<IWidget>.
template <>
struct platform::com::InterfaceTraits<IWidget> : platform::com::InterfaceIs<IID_IWidget> {};

namespace {

// Looks up its own ProgID while it is built, as a filter does, so creating
// one calls back into the registry.
template <const CLSID& kClsid>
class Widget final : public platform::com::ComObject<IWidget> {
public:
    // The registry must not hold a non-recursive lock while it runs a create function, or this
    // lookup would deadlock. The name is stored here, so it shows what the registry held at
    // construction.
    Widget() : name_(platform::com::ProgIdFromClsid(kClsid)) { ++g_liveWidgets; }

    // A new object has a count of 0. The AddRef keeps it alive through QueryInterface, and the
    // Release then either leaves the caller's single reference or, if the interface was refused,
    // deletes the widget.
    static HRESULT Create(REFIID riid, void** ppv) {
        auto* widget = new Widget;
        widget->AddRef();
        const HRESULT hr = widget->QueryInterface(riid, ppv);
        widget->Release();
        return hr;
    }

    const std::string& Name() override { return name_; }

private:
    // Private, so a widget ends only through its last Release and cannot be put on the stack.
    ~Widget() override { --g_liveWidgets; }

    std::string name_;
};

// Every registration names the same version-independent ProgID, so two versions compete for it.
// The factory reference is given up here whether or not registration worked; the registry has to
// hold one of its own.
HRESULT Register(const CLSID& clsid, const char* progId, platform::com::CreateFunction create) {
    IClassFactory* factory = platform::com::CreateClassFactory(create);
    const HRESULT hr = platform::com::RegisterClassObject(
        {.clsid = clsid, .progId = progId, .versionIndependentProgId = "OzTest.Widget", .description = "Test widget"},
        factory);
    factory->Release();
    return hr;
}

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Register(kWidgetV1, "OzTest.Widget.1", &Widget<kWidgetV1>::Create), S_OK); }
    void TearDown() override {
        // The results are ignored, since a test may have registered only one of the two versions.
        platform::com::UnregisterClassObject(kWidgetV1);
        platform::com::UnregisterClassObject(kWidgetV2);
        // Catches a leaked reference, and also a widget left behind by a creation that failed.
        EXPECT_EQ(g_liveWidgets, 0);
    }
};

TEST_F(ClassRegistryTest, CreatesRegisteredClassByClsidAndProgId) {
    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID(Wide("OzTest.Widget.1").data(), &byProgId), S_OK);
    EXPECT_EQ(byProgId, kWidgetV1);

    // The second pass uses the id that came from the ProgID, so both ways of naming the class are
    // taken through to an object.
    for (const CLSID& clsid : {kWidgetV1, byProgId}) {
        IWidget* widget = nullptr;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget, reinterpret_cast<void**>(&widget)),
            S_OK);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->Name(), "OzTest.Widget.1");

        // Starts as a non-null address, so the check below proves that the refused query wrote
        // null.
        void* other = &byProgId;
        EXPECT_EQ(widget->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
        EXPECT_EQ(other, nullptr);
        widget->Release();
    }

    // The class object itself, and what the registration recorded.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(kWidgetV1, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();
    factory->Release();
    const auto info = platform::com::FindClass(kWidgetV1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "Test widget");

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kWidgetV1, &progId), S_OK);
    EXPECT_EQ(platform::Utf16ToCp1252(progId), "OzTest.Widget.1");
    // The string was allocated for the caller, who frees it with the COM task allocator.
    CoTaskMemFree(progId);
}

TEST_F(ClassRegistryTest, ProgIdsResolveWithoutRegardToCase) {
    struct Case {
        const char* progId;
        HRESULT hr;
        CLSID clsid;
    };
    const Case cases[] = {
        {"OzTest.Widget.1", S_OK, kWidgetV1},
        {"oztest.WIDGET.1", S_OK, kWidgetV1},
        {"OzTest.Widget", S_OK, kWidgetV1},  // through its CurVer
        {"OzTest.Widget.2", CO_E_CLASSSTRING, CLSID_NULL},
        {"OzTest", CO_E_CLASSSTRING, CLSID_NULL},
        {"", CO_E_CLASSSTRING, CLSID_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        // A start value that no case expects, so a failed lookup must actively write CLSID_NULL to
        // pass.
        CLSID clsid = kUnknownClass;
        EXPECT_EQ(CLSIDFromProgID(Wide(c.progId).data(), &clsid), c.hr);
        EXPECT_EQ(clsid, c.clsid);
        clsid = kUnknownClass;
        // This call accepts a ProgID too, and must give the same result as CLSIDFromProgID for
        // each case.
        EXPECT_EQ(CLSIDFromString(Wide(c.progId).data(), &clsid), c.hr);
        EXPECT_EQ(clsid, c.clsid);
    }
}

TEST_F(ClassRegistryTest, VersionIndependentProgIdFollowsTheLatestVersion) {
    ASSERT_EQ(Register(kWidgetV2, "OzTest.Widget.2", &Widget<kWidgetV2>::Create), S_OK);
    CLSID clsid{};
    // The second registration has taken over the shared name, while the first version still
    // answers to its own.
    ASSERT_EQ(platform::com::ClsidFromProgId("OzTest.Widget", clsid), S_OK);
    EXPECT_EQ(clsid, kWidgetV2);
    ASSERT_EQ(platform::com::ClsidFromProgId("OzTest.Widget.1", clsid), S_OK);
    EXPECT_EQ(clsid, kWidgetV1);

    // Removing the version that CurVer names leaves no name behind that leads
    // to a class that is gone; the other version keeps its own ProgID.
    ASSERT_EQ(platform::com::UnregisterClassObject(kWidgetV2), S_OK);
    EXPECT_EQ(platform::com::ClsidFromProgId("OzTest.Widget.2", clsid), CO_E_CLASSSTRING);
    // The shared name is not handed back to the remaining version; it stops resolving until a
    // class is registered with it again.
    EXPECT_EQ(platform::com::ClsidFromProgId("OzTest.Widget", clsid), CO_E_CLASSSTRING);
    ASSERT_EQ(platform::com::ClsidFromProgId("OzTest.Widget.1", clsid), S_OK);
    EXPECT_EQ(clsid, kWidgetV1);

    // A class registered again under the same class id takes the new names.
    ASSERT_EQ(Register(kWidgetV1, "OzTest.Gadget.1", &Widget<kWidgetV1>::Create), S_OK);
    EXPECT_EQ(platform::com::ClsidFromProgId("OzTest.Widget.1", clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(platform::com::ProgIdFromClsid(kWidgetV1), "OzTest.Gadget.1");
}

TEST_F(ClassRegistryTest, FailuresLeaveNullResults) {
    // Any non-null address will do. The output is reset to it before the creation calls, so a null
    // afterwards must come from the call itself.
    void* const stale = &g_liveWidgets;
    void* out = stale;
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    out = stale;
    EXPECT_EQ(CoGetClassObject(kUnknownClass, CLSCTX_ALL, nullptr, IID_IClassFactory, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    // Every class is an in-process server.
    out = stale;
    EXPECT_EQ(CoCreateInstance(kWidgetV1, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    // No aggregation, and no interface the object lacks.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&out);
    out = stale;
    EXPECT_EQ(CoCreateInstance(kWidgetV1, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    out = stale;
    // The class is found but lacks the interface, so an object may be built and must be destroyed
    // again; TearDown checks the count.
    EXPECT_EQ(CoCreateInstance(kWidgetV1, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    LPOLESTR progId = reinterpret_cast<LPOLESTR>(stale);
    EXPECT_EQ(ProgIDFromCLSID(kUnknownClass, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
    EXPECT_EQ(platform::com::UnregisterClassObject(kUnknownClass), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(platform::com::RegisterClassObject({.clsid = kWidgetV2}, nullptr), E_INVALIDARG);
}

// Three threads create 300 widgets each while a fourth keeps adding and removing the other
// version. Those changes also move the shared name, but the first version's class id and own
// ProgID must stay usable throughout.
TEST_F(ClassRegistryTest, CreatesWhileOtherThreadsRegister) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                IWidget* widget = nullptr;
                // The name is read only if creation succeeded, because the pointer is null
                // otherwise.
                if (FAILED(CoCreateInstance(kWidgetV1, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget,
                                            reinterpret_cast<void**>(&widget))) ||
                    widget->Name() != "OzTest.Widget.1")
                    ++failures;
                if (widget) widget->Release();
            }
        });
    threads.emplace_back([] {
        for (int i = 0; i < 300; ++i) {
            // The result is not checked: the test is about what the creating threads see.
            Register(kWidgetV2, "OzTest.Widget.2", &Widget<kWidgetV2>::Create);
            platform::com::UnregisterClassObject(kWidgetV2);
        }
    });
    // The creating threads refer to failures by reference, so they must all end before it is read
    // and goes out of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

TEST(CoInitializeTest, CountsPerThread) {
    // A fresh thread starts with a count of zero, whatever the thread running the tests has
    // already done.
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE means the thread was already initialised, yet the call still counts and needs
        // its own CoUninitialize.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // not counted
        // Another thread starts from nothing.
        std::thread([] {
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        }).join();
        CoUninitialize();
        // The count went from 2 to 1 just above, so this is still a repeated call. It brings the
        // count back to 2, hence the two calls that follow.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        // Fully uninitialised: the next call is a first one again, in any model.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
}

}  // namespace
