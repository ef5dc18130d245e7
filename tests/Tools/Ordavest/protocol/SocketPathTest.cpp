// The server's socket lies in a private folder "ordavest" of the account's
// lock folder, with the spawn lock beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Tools/Ordavest/protocol/SocketPath.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(SocketPath, PrivateFolderInTheLockFolder) {
    testsupport::TempFolder runtime;
    chmod(runtime.path().c_str(), 0700);
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
    EXPECT_EQ(ordavest::protocol::SocketPath(), runtime / "ozmar/ordavest/server");
    EXPECT_EQ(ordavest::protocol::SpawnLockPath(), runtime / "ozmar/ordavest/spawn.lock");
    EXPECT_EQ(testsupport::ModeOf(runtime / "ozmar/ordavest"), 0700u);

    // A folder that others may enter is not used.
    chmod((runtime / "ozmar/ordavest").c_str(), 0750);
    EXPECT_EQ(ordavest::protocol::SocketPath(), "");
    EXPECT_EQ(ordavest::protocol::SpawnLockPath(), "");
}

}  // namespace
