// A compound file held by another process: writers hold it alone, readers
// share it, and the file is free again when the holder ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/TempFolder.h"

extern char** environ;

using namespace cfbtest;

namespace {

// The holder program with the file open; it lets go when destroyed.
class HoldingProcess {
public:
    HoldingProcess(const std::string& path, const char* access) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::string program = OZMAR_CFB_HOLDER;
        std::string file = path;
        std::string mode = access;
        char* argv[] = {program.data(), file.data(), mode.data(), nullptr};
        const int err = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        toChild_ = input[1];
        fromChild_ = output[0];
        if (err != 0) throw std::runtime_error("spawn");
        char c;
        while (read(fromChild_, &c, 1) == 1 && c != '\n') answer_.push_back(c);
    }
    ~HoldingProcess() {
        close(toChild_);
        close(fromChild_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    const std::string& Answer() const { return answer_; }

private:
    pid_t pid_ = 0;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string answer_;
};

HRESULT TryOpen(const std::string& path, DWORD mode) {
    Ref<IStorage> root;
    return StgOpenStorage(W(Wide(path)), nullptr, mode, nullptr, 0, &root);
}

TEST(CompoundFileSharing, AnotherProcessHoldingTheFile) {
    testsupport::TempFolder folder;
    const std::string path = folder / "held.cfb";
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"data", "payload"), S_OK);
    }
    {
        HoldingProcess writer(path, "write");
        ASSERT_EQ(writer.Answer(), "ok");
        EXPECT_EQ(TryOpen(path, kRead), STG_E_SHAREVIOLATION);
        EXPECT_EQ(TryOpen(path, kReadWrite), STG_E_SHAREVIOLATION);
        Ref<IStorage> root;
        EXPECT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), STG_E_SHAREVIOLATION);
        // A second holder is refused as well.
        HoldingProcess second(path, "read");
        EXPECT_EQ(second.Answer(), "fail 80030020");
    }
    {
        HoldingProcess reader(path, "read");
        ASSERT_EQ(reader.Answer(), "ok");
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root), S_OK);
        EXPECT_EQ(ReadStream(root.get(), u"data"), "payload");
        EXPECT_EQ(TryOpen(path, kReadWrite), STG_E_SHAREVIOLATION);
    }
    // Free again once the holder has gone; our commits keep the file locked
    // against the other process across the new file that replaces it.
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
    ASSERT_EQ(WriteStream(root.get(), u"more", "x"), S_OK);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    HoldingProcess late(path, "read");
    EXPECT_EQ(late.Answer(), "fail 80030020");
}

}  // namespace
