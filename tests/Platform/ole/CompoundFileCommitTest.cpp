// Writing a compound file out never leaves it half written: a writer killed
// at any step of a commit leaves the old content whole until the new file
// takes the name, and the new content whole from then on.  A commit through
// a symbolic link replaces the file the link leads to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/TempFolder.h"

extern char** environ;

using namespace cfbtest;

namespace {

// Big enough for the new file to be written in several parts.
constexpr std::size_t kDataSize = 3u << 20;

// Runs the writer program until it reports `step` (or ends), kills it there
// and answers what it printed.
std::string KillWriterAt(const std::string& path, const std::string& step, const std::string& contentFile) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return "<pipe>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::string program = OZMAR_CFB_WRITER;
    std::string file = path, stop = step, content = contentFile;
    char* argv[] = {program.data(), file.data(), stop.data(), content.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (err != 0) {
        close(output[0]);
        return "<spawn>";
    }
    std::string line;
    char c;
    while (read(output[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(output[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return line;
}

// "old" or "new" when the file opens and holds one of the two contents
// whole; otherwise what is wrong.
std::string ContentOf(const std::string& path) {
    Ref<IStorage> root;
    const HRESULT hr = StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root);
    if (FAILED(hr)) return "does not open: " + std::to_string(static_cast<unsigned>(hr));
    const std::string data = ReadStream(root.get(), u"data");
    const std::vector<Element> elements = Elements(root.get());
    if (data == Pattern(kDataSize, 1) && elements.size() == 2 && ReadStream(root.get(), u"old") == "old") return "old";
    if (data == Pattern(kDataSize, 2) && elements.size() == 2 && ReadStream(root.get(), u"new") == "new") return "new";
    return "neither content (" + std::to_string(elements.size()) + " elements, data of " + std::to_string(data.size()) +
           " bytes)";
}

TEST(CompoundFileCommit, WriterKilledAtEachStepLeavesOneWholeContent) {
    testsupport::TempFolder inputs;
    const std::string contentFile = inputs / "content";
    {
        std::ofstream out(contentFile, std::ios::binary);
        out << Pattern(kDataSize, 2);
    }
    const struct {
        const char* step;
        const char* content;
    } cases[] = {
        {"temp-created", "old"}, {"temp-writing", "old"},  {"temp-written", "old"}, {"temp-synced", "old"},
        {"renamed", "new"},      {"folder-synced", "new"}, {"done", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        testsupport::TempFolder folder;
        const std::string path = folder / "doc.cfb";
        {
            Ref<IStorage> root;
            ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
            ASSERT_EQ(WriteStream(root.get(), u"data", Pattern(kDataSize, 1)), S_OK);
            ASSERT_EQ(WriteStream(root.get(), u"old", "old"), S_OK);
        }
        ASSERT_EQ(KillWriterAt(path, c.step, contentFile), c.step);
        EXPECT_EQ(ContentOf(path), c.content);
        // The killed writer's lock went with it: the file takes a new commit.
        {
            Ref<IStorage> root;
            ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
            ASSERT_EQ(WriteStream(root.get(), u"later", "x"), S_OK);
            EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        }
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root), S_OK);
        EXPECT_EQ(ReadStream(root.get(), u"later"), "x");
    }
}

TEST(CompoundFileCommit, CommitLeavesOnlyTheFileInItsFolder) {
    testsupport::TempFolder folder;
    const std::string path = folder / "doc.cfb";
    testsupport::TempFolder inputs;
    const std::string contentFile = inputs / "content";
    {
        std::ofstream out(contentFile, std::ios::binary);
        out << Pattern(kDataSize, 2);
    }
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"data", Pattern(kDataSize, 1)), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"old", "old"), S_OK);
    }
    // A writer that is not stopped commits and ends.
    EXPECT_EQ(KillWriterAt(path, "no-such-step", contentFile), "committed");
    EXPECT_EQ(ContentOf(path), "new");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"doc.cfb"});
}

TEST(CompoundFileCommit, CommitThroughALinkReplacesTheFileItLeadsTo) {
    testsupport::TempFolder folder;
    const std::filesystem::path real = folder / "real.cfb";
    std::filesystem::create_directory(folder / "links");
    const std::string link = folder / "links/link.cfb";
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(real.string())), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"data", "before"), S_OK);
    }
    std::filesystem::create_symlink(real, link);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(Wide(link)), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"data", "after"), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(Wide(real.string())), nullptr, kRead, nullptr, 0, &root), S_OK);
        EXPECT_EQ(ReadStream(root.get(), u"data"), "after");
    }
    // A new file made through the link replaces the file it leads to, too.
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(link)), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"fresh", "1"), S_OK);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(Wide(real.string())), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(ReadStream(root.get(), u"fresh"), "1");
    EXPECT_EQ(ReadStream(root.get(), u"data"), "<error>");
    // Nothing was left beside the link.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder / "links"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
