// Local-server activation: CoCreateInstance hands a class without an
// in-process server to the activator registered for it, only when the
// context asks for a local server.
#include <gtest/gtest.h>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"

namespace {

constexpr CLSID kRemoteClass = platform::GuidFromText("{5C1D9E20-7A43-4B8E-A1F0-1B2C3D4E5F60}");

// Counts the activations; its address also serves as the object handed out, which the test can
// recognise.
int g_calls = 0;
IID g_lastIid{};

// Stands in for a real activator: it records the requested interface and returns a marker address.
// That address is no COM object, so the test compares it and must not call or release it.
HRESULT FakeActivator(REFCLSID clsid, REFIID riid, void** ppv) {
    ++g_calls;
    g_lastIid = riid;
    *ppv = clsid == kRemoteClass ? &g_calls : nullptr;
    return clsid == kRemoteClass ? S_OK : E_FAIL;
}

TEST(LocalServer, ActivatorServesLocalServerContextsOnly) {
    // The counter is global, so it is reset for repeated runs in one process.
    g_calls = 0;
    ASSERT_EQ(platform::com::RegisterLocalServerActivator(kRemoteClass, &FakeActivator), S_OK);
    EXPECT_EQ(platform::com::FindLocalServerActivator(kRemoteClass), &FakeActivator);

    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(kRemoteClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, &g_calls);
    EXPECT_EQ(g_lastIid, IID_IUnknown);
    out = nullptr;
    // CLSCTX_ALL includes the local-server bit, so the activator is reached here too.
    EXPECT_EQ(CoCreateInstance(kRemoteClass, nullptr, CLSCTX_ALL, IID_IClassFactory, &out), S_OK);
    EXPECT_EQ(g_lastIid, IID_IClassFactory);
    EXPECT_EQ(g_calls, 2);

    // Any non-null value will do; the call has to clear it when it fails.
    out = &out;
    EXPECT_EQ(CoCreateInstance(kRemoteClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    IUnknown* outer = reinterpret_cast<IUnknown*>(&out);
    // Aggregation is refused before the activator runs, as the count staying at 2 shows.
    EXPECT_EQ(CoCreateInstance(kRemoteClass, outer, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(g_calls, 2);

    // Registering null takes the activator away again, which also keeps it from outliving the
    // test.
    ASSERT_EQ(platform::com::RegisterLocalServerActivator(kRemoteClass, nullptr), S_OK);
    EXPECT_EQ(CoCreateInstance(kRemoteClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(platform::com::RegisterLocalServerActivator(CLSID_NULL, &FakeActivator), E_INVALIDARG);
}

}  // namespace
