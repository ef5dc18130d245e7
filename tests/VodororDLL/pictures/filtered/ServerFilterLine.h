#pragma once
// The filter server as the engine meets it in a test: the library registers
// itself in a registry of the test's own, objects are made by ProgID (which
// loads the library by its registered path), and a chain links a filter
// between the ends of a filtered picture.
#include <gtest/gtest.h>

#include <string>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/process/LoadLibrary.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace filtertest {

class ServerFilterLineTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    testsupport::ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    testsupport::ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    void SetUp() override {
        HMODULE library = LoadLibraryA(OZMAR_FILTER_LIBRARY);
        ASSERT_NE(library, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // An object of a server class by ProgID, queried for the interface.
    template <class Interface>
    static Interface* Make(const char* progId) {
        CLSID clsid{};
        if (FAILED(platform::com::ClsidFromProgId(progId, clsid))) return nullptr;
        Interface* object = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, platform::com::InterfaceTraits<Interface>::iid,
                                    reinterpret_cast<void**>(&object))))
            return nullptr;
        return object;
    }
};

// A chain linking one filter between the picture's ends; at the end the
// chain lets go of the picture before the picture goes, then the chain
// releases the filter.
struct ServerFilterLine {
    ServerFilterLine(ComFilterPicture* picture, IAnimFilterChain* chain, IAnimFilter* filter)
        : picture(picture), chain(chain), filter(filter) {
        IUnknown* face = static_cast<IAnimFilterSrcCallsThis*>(picture);
        chain->SetDest(face);
        chain->SetSource(face);
        EXPECT_EQ(chain->InsertByPriority(filter), S_OK);
        picture->SetFilterChain(chain);
    }
    ~ServerFilterLine() {
        chain->SetDest(nullptr);
        chain->SetSource(nullptr);
        delete picture;
        chain->Release();
        filter->Release();
    }
    ServerFilterLine(const ServerFilterLine&) = delete;
    ServerFilterLine& operator=(const ServerFilterLine&) = delete;

    ComFilterPicture* picture;
    IAnimFilterChain* chain;
    IAnimFilter* filter;
};

}  // namespace filtertest
