#pragma once
// Tests through the client library against the built server program: the
// program registers itself first, the library starts it on activation, and
// the process's connection is forgotten at the end.
#include <gtest/gtest.h>

#include <cstdint>

#include "Interfaces/Ordavest.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"

namespace ordavesttest {

class RegisteredServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerProcess registration({"/RegServer"});
        ASSERT_EQ(registration.Wait(), 0);
        ordavest::client::InstallLocalServerActivator();
    }
    void TearDown() override { ordavest::client::ForgetCurrentConnection(); }
};

// The process id of the engine's server, through a count of one; -1 when it
// cannot be asked (callers check it before signalling the process).
inline int32_t ServerPidOf(IADOEngine* engine) {
    LONG pid = -1;
    if (engine == nullptr || engine->AddInstance() != S_OK || engine->ReleaseInstance(&pid) != S_OK) return -1;
    return pid;
}

}  // namespace ordavesttest
