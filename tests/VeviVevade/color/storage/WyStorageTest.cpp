/*
 * Exercises the storage kept in a compound file, from creation to retries. The fixture replaces
 * the sleep between attempts with a recorder and captures the monitor output, so a test can count
 * attempts without waiting. Files are checked in both directions against libgsf. Sharing conflicts
 * come from a forked process that holds the file, or from elements opened twice, and chosen
 * failures come from a wrapper around a storage in memory. WyCompoundStorage, which does not
 * retry, is set against WyStorage throughout. Objects have to be closed before another reader
 * takes the file, hence the many resets.
 */
#include "VeviVevade/color/storage/WyStorage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/process/Process.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VeviVevade/color/storage/WyCompoundStorage.h"
#include "VeviVevade/color/storage/WyOleMapping.h"
#include "VeviVevade/color/storage/WyStorageStream.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storagetest;
using testsupport::TempFolder;
using Entry = platform::DebugMonitorCapture::Entry;

// Global because the sleep hook is given a plain function, which cannot carry a fixture pointer.
// SetUp empties it, so counts do not leak from one test to the next.
std::vector<DWORD> g_sleeps;
void RecordSleep(DWORD milliseconds) { g_sleeps.push_back(milliseconds); }

// Temporary files, sleeps between attempts recorded instead of waited, and
// the channel "WyStorage_Talvo" listed for the debug monitor.
class WyStorageFiles : public ::testing::Test {
protected:
    // Comes before file_, whose initialiser asks it for a name.
    TempFolder folder_;
    std::string file_ = folder_.SystemName("Album.box");
    std::vector<std::string> output_;
    platform::DebugOutputSink previousSink_;

    void SetUp() override {
        g_sleeps.clear();
        filter_testing::SetStorageRetrySleep(RecordSleep);
        // The list has to be in the folder before the monitor is pointed there.
        testsupport::WriteFile(folder_ / "QVDebug.txt", "WyStorage_Talvo\n");
        platform::SetDebugMonitorFolder(folder_.path().c_str());
        // The sink captures this fixture, so it must be taken out again before output_ is
        // destroyed; the previous one is kept for that.
        previousSink_ = platform::SetDebugOutputSink([this](const char* text) { output_.emplace_back(text); });
    }
    void TearDown() override {
        // Puts the old sink back first, then detaches the monitor from the temporary folder and
        // restores the sleep.
        platform::SetDebugOutputSink(previousSink_);
        platform::SetDebugMonitorFolder(nullptr);
        filter_testing::SetStorageRetrySleep(nullptr);
    }

    // A file holding "Scripts" with the stream "color.strings" of these bytes.
    void MakeAlbum(const std::string& strings) {
        // The pointers are destroyed in reverse order on return: stream, sub-storage, then file,
        // so callers find a finished, closed album. A failed ASSERT leaves just this helper, not
        // the test that called it.
        StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
        ASSERT_NE(album, nullptr);
        StoragePtr scripts(album->CreateStorage("Scripts", 11, false, false));
        ASSERT_NE(scripts, nullptr);
        StreamPtr stream(scripts->CreateStream("color.strings", 11));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->stWrite(strings.data(), static_cast<DWORD>(strings.size())), strings.size());
    }
};

TEST_F(WyStorageFiles, CreatesMissingFileOnlyWithCreateBit) {
    EXPECT_EQ(StoragePtr(WyStorage::CreateNewWyStorage(file_.c_str(), 1, false, false)), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Album.box"));
    // A missing file is a lasting failure and is not retried.
    EXPECT_TRUE(g_sleeps.empty());

    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->GetType(), 3);
    EXPECT_EQ(std::string(album->GetPath()) + "\\", folder_.SystemName(""));  // the folder, no separator at its end
    EXPECT_EQ(std::string(album->GetName()), file_);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Album.box"));

    StoragePtr child(album->CreateStorage("Scripts", 11, false, false));
    ASSERT_NE(child, nullptr);
    // A child has no file of its own, so name and path are empty although the type is the same as
    // the root's.
    EXPECT_STREQ(child->GetName(), "");
    EXPECT_STREQ(child->GetPath(), "");
    EXPECT_EQ(child->GetType(), 3);
}

TEST_F(WyStorageFiles, ReopenedFileReadsAsWrittenAndLibgsfAgrees) {
    const std::string strings = Pattern(44960);
    MakeAlbum(strings);

    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 1, false, false));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(Elements(*album), (std::vector<std::pair<std::string, int>>{{"Scripts", 16}}));
    // Opening ignores case, unlike Exists, which wants the stored spelling.
    StoragePtr scripts(album->OpenStorage("scripts", 1, false, false));
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(Elements(*scripts), (std::vector<std::pair<std::string, int>>{{"color.strings", 32}}));
    StreamPtr stream(scripts->OpenStream("COLOR.STRINGS", 1));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->stLength(), 44960u);
    EXPECT_EQ(ReadAll(*stream), strings);

    STATSTG stat{};
    ASSERT_EQ(static_cast<WyStorageStream&>(*stream).Stat(&stat), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 44960u);
    EXPECT_EQ(WyFromOleName(stat.pwcsName), WyString("color.strings"));
    // Stat allocates the name with the COM allocator and leaves it to the caller to free.
    CoTaskMemFree(stat.pwcsName);

    // Writing into a file opened for reading fails.
    EXPECT_EQ(stream->stWrite("x", 1), 0u);
    // The refusal comes from the mode the file was opened with, even though this call asks for 11.
    EXPECT_EQ(StreamPtr(scripts->CreateStream("new", 11)), nullptr);
    // Closes from the inside out so that libgsf reads a file nobody holds.
    stream.reset();
    scripts.reset();
    album.reset();

    EXPECT_EQ(GsfRead(folder_ / "Album.box", {"Scripts", "color.strings"}), strings);
}

TEST_F(WyStorageFiles, ReadsWhatLibgsfWrites) {
    // The two sector sizes the compound file format uses. The 44960 bytes fill neither evenly: 87
    // sectors of 512 leave 416 bytes, and 10 of 4096 leave 4000, so the partly filled last sector
    // is read as well.
    for (const unsigned sectorSize : {512u, 4096u}) {
        const std::string big = Pattern(44960, sectorSize);
        // Streams under 4096 bytes are kept in the mini stream, which is reached through its own
        // allocation table; the big one uses ordinary sectors.
        const std::string small = Pattern(300, 2);  // in the mini stream
        ASSERT_TRUE(GsfWrite(folder_ / "Album.box", sectorSize, {{"color.strings", big}, {"a.seq", small}}, "top"));

        StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 1, false, false));
        ASSERT_NE(album, nullptr) << sectorSize;
        StoragePtr scripts(album->OpenStorage("Scripts", 1, false, false));
        ASSERT_NE(scripts, nullptr) << sectorSize;
        StreamPtr stream(scripts->OpenStream("color.strings", 1));
        ASSERT_NE(stream, nullptr) << sectorSize;
        EXPECT_EQ(ReadAll(*stream), big) << sectorSize;
        stream.reset(scripts->OpenStream("A.SEQ", 1));
        ASSERT_NE(stream, nullptr) << sectorSize;
        EXPECT_EQ(ReadAll(*stream), small) << sectorSize;
        stream.reset(album->OpenStream("Top", 1));
        ASSERT_NE(stream, nullptr) << sectorSize;
        EXPECT_EQ(ReadAll(*stream), "top") << sectorSize;
    }
}

TEST_F(WyStorageFiles, ExistsOnlyForTheExactName) {
    MakeAlbum("x");
    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 1, false, false));
    ASSERT_NE(album, nullptr);
    EXPECT_TRUE(album->Exists("Scripts", nullptr));
    // The same spelling would succeed in OpenStorage, so Exists cannot predict whether an open
    // will work.
    EXPECT_FALSE(album->Exists("SCRIPTS", nullptr));
    EXPECT_FALSE(album->Exists("Script", nullptr));

    StoragePtr compound(new WyCompoundStorage(file_.c_str(), 1));
    // WyCompoundStorage answers false even for the exact name of an element that it lists.
    EXPECT_FALSE(compound->Exists("Scripts", nullptr));
    EXPECT_EQ(Elements(*compound).size(), 1u);  // it does open the file
}

TEST_F(WyStorageFiles, EmptyStorageEnumeratesNothing) {
    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
    ASSERT_NE(album, nullptr);
    // Both outputs start with recognisable values, because a listing that finds nothing must not
    // touch them.
    WyString name = "unchanged";
    int attributes = 99;
    EXPECT_FALSE(album->FindFirst(name, attributes));
    EXPECT_FALSE(album->FindNext(name, attributes));
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(attributes, 99);
}

TEST_F(WyStorageFiles, ElementOperations) {
    MakeAlbum("strings");
    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
    ASSERT_NE(album, nullptr);
    auto& storage = static_cast<WyStorage&>(*album);
    // DestroyStorage removes nothing here, even for an existing sub-storage; DestroyStream below
    // does that work.
    EXPECT_FALSE(album->DestroyStorage("Scripts"));
    EXPECT_EQ(storage.DestroyElement("missing"), STG_E_FILENOTFOUND);

    STATSTG stat{};
    EXPECT_EQ(storage.Stat(&stat), S_OK);
    EXPECT_EQ(stat.type, STGTY_STORAGE);
    CoTaskMemFree(stat.pwcsName);

    const std::string copyName = folder_.SystemName("Copy.box");
    StoragePtr copy(WyStorage::CreateNewWyStorage(copyName.c_str(), 11, false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(storage.CopyTo(static_cast<WyStorage*>(copy.get())));
    // Closes the copy so that its file is complete before libgsf opens it.
    copy.reset();
    EXPECT_EQ(GsfRead(folder_ / "Copy.box", {"Scripts", "color.strings"}), "strings");

    EXPECT_TRUE(album->DestroyStream("Scripts"));  // sub-storages go as well
    EXPECT_TRUE(Elements(*album).empty());
    // The second removal fails because the element has already gone.
    EXPECT_FALSE(album->DestroyStream("Scripts"));

    // A name longer than the conversion buffer is refused before the layer.
    const std::string longName(300, 'n');
    EXPECT_EQ(StreamPtr(album->OpenStream(longName.c_str(), 1)), nullptr);
    EXPECT_EQ(StoragePtr(WyStorage::CreateNewWyStorage((folder_.SystemName("") + longName).c_str(), 11, false, false)),
              nullptr);
}

// A child process that holds the compound file open for writing while the
// object lives.
class FileHolder {
public:
    // Two pipes join the processes: the child reports on ready whether it got the file, then waits
    // on release until the parent closes its end. The constructor returns after the report, so the
    // file is already held when the test goes on.
    explicit FileHolder(const std::string& file) {
        int ready[2];
        int release[2];
        // On failure the members keep their defaults, and Held answers false.
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // the end of the pipe.
            close(release[1]);
            // Never deleted: the file is to stay open until the process ends.
            IWyStorage* held = WyStorage::CreateNewWyStorage(file.c_str(), 3, false, false);
            const char answer = held != nullptr ? 1 : 0;
            if (write(ready[1], &answer, 1) != 1) _exit(1);
            char ignored;
            // Blocks until the parent closes the pipe; read then returns 0.
            while (read(release[0], &ignored, 1) > 0) {
            }
            // Leaves without running destructors or exit handlers, which belong to the parent's
            // copy of the test.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early ends the read below instead
        // of leaving it waiting.
        close(ready[1]);
        close(release[0]);
        char answer = 0;
        // Needs both a byte received and the value 1; a child that could not open the file sends
        // 0.
        held_ = read(ready[0], &answer, 1) == 1 && answer == 1;
        close(ready[0]);
        release_ = release[1];
    }
    ~FileHolder() {
        // Has to come before waitpid: the child leaves when this end closes, and waiting first
        // would hang.
        if (release_ >= 0) close(release_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

TEST_F(WyStorageFiles, FileHeldByAnotherProcessIsTriedHundredTimes) {
    MakeAlbum("x");
    FileHolder holder(file_);
    // Without a real conflict the open below would succeed and the counts would mean nothing.
    ASSERT_TRUE(holder.Held());
    // Drops what MakeAlbum may have printed, so the indices below start at this open.
    output_.clear();
    platform::DebugMonitorCapture capture;

    EXPECT_EQ(StoragePtr(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false)), nullptr);
    // One sleep of 10 milliseconds follows each of the hundred attempts, the last included.
    EXPECT_EQ(g_sleeps, std::vector<DWORD>(100, 10));
    const std::vector<Entry> entries = capture.Entries();
    ASSERT_EQ(entries.size(), 300u);
    const std::string message(WySystemMessage(STG_E_SHAREVIOLATION));
    EXPECT_FALSE(message.empty());
    // Each attempt writes three lines, so 100 attempts give 300 and the steps of 3 land on the
    // system message.
    for (std::size_t i = 0; i < entries.size(); i += 3) {
        EXPECT_EQ(entries[i], Entry("WyStorage_Talvo", message));
        EXPECT_EQ(entries[i + 1], Entry("WyStorage_Talvo", file_));
        EXPECT_EQ(entries[i + 2], Entry("WyStorage_Talvo", " in new WYStorage\n "));
    }
    ASSERT_EQ(output_.size(), 300u);
    // The sink gets the channel and a marker in front and a line break behind; the text's own
    // break and blank stay in between.
    EXPECT_EQ(output_[2], "WyStorage_Talvo [QVDeMon]:  in new WYStorage\n \n");

    // Without retries: one attempt, no report.
    g_sleeps.clear();
    StoragePtr compound(new WyCompoundStorage(file_.c_str(), 1));
    EXPECT_TRUE(Elements(*compound).empty());
    EXPECT_TRUE(g_sleeps.empty());
    // The same capture is still running, so an unchanged total shows that nothing was added.
    EXPECT_EQ(capture.Entries().size(), 300u);
}

TEST_F(WyStorageFiles, OpenElementsAreRetriedAsTheOperationSays) {
    MakeAlbum("x");
    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
    ASSERT_NE(album, nullptr);
    StoragePtr scripts(album->OpenStorage("Scripts", 11, false, false));
    ASSERT_NE(scripts, nullptr);
    // Stays open, like scripts, for the rest of the test: these two handles cause the denials
    // below.
    StreamPtr open(scripts->OpenStream("color.strings", 11));
    ASSERT_NE(open, nullptr);
    const std::string denied(WySystemMessage(STG_E_ACCESSDENIED));

    // Opening a sub-storage: three attempts, four lines after each.
    {
        platform::DebugMonitorCapture capture;
        g_sleeps.clear();
        EXPECT_EQ(StoragePtr(album->OpenStorage("Scripts", 11, false, false)), nullptr);
        EXPECT_EQ(g_sleeps.size(), 3u);
        const std::vector<Entry> lines = {{"WyStorage_Talvo", denied},
                                          {"WyStorage_Talvo", " on OpenStorage with "},
                                          {"WyStorage_Talvo", "Scripts"},
                                          {"WyStorage_Talvo", "\n"}};
        std::vector<Entry> expected;
        // Three rounds of four lines make twelve, compared in full to fix their order too.
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), lines.begin(), lines.end());
        EXPECT_EQ(capture.Entries(), expected);
    }
    // Creating a stream: a hundred attempts, three lines after each.
    {
        platform::DebugMonitorCapture capture;
        g_sleeps.clear();
        EXPECT_EQ(StreamPtr(scripts->CreateStream("color.strings", 11)), nullptr);
        EXPECT_EQ(g_sleeps.size(), 100u);
        const std::vector<Entry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 300u);
        EXPECT_EQ(entries[0], Entry("WyStorage_Talvo", denied));
        EXPECT_EQ(entries[1], Entry("WyStorage_Talvo", "color.strings"));
        EXPECT_EQ(entries[2], Entry("WyStorage_Talvo", "\n"));
    }
    // Opening a stream: a hundred quiet attempts.
    {
        platform::DebugMonitorCapture capture;
        g_sleeps.clear();
        // Takes as many attempts as creating does, but leaves no trace in the monitor.
        EXPECT_EQ(StreamPtr(scripts->OpenStream("color.strings", 11)), nullptr);
        EXPECT_EQ(g_sleeps.size(), 100u);
        EXPECT_TRUE(capture.Entries().empty());
    }
    // A lasting failure ends at once, with its report.
    {
        platform::DebugMonitorCapture capture;
        g_sleeps.clear();
        // The sub-storage is open and the name is absent, so waiting could not help; the error is
        // reported once without a sleep.
        EXPECT_EQ(StreamPtr(scripts->OpenStream("missing", 1)), nullptr);
        EXPECT_TRUE(g_sleeps.empty());
        EXPECT_EQ(capture.Entries(), (std::vector<Entry>{{"WyStorage_Talvo", std::string(WySystemMessage(
                                                                                 STG_E_FILENOTFOUND))},
                                                         {"WyStorage_Talvo", "missing"},
                                                         {"WyStorage_Talvo", "\n"}}));
    }
}

// A storage in memory whose OpenStream answers a chosen failure; everything
// else goes to the real storage.
class FailingOpenStorage : public IStorage {
public:
    // Takes over the caller's reference to the real storage, which the destructor gives back.
    FailingOpenStorage(IStorage* real, HRESULT openFailure) : real_(real), openFailure_(openFailure) {}
    virtual ~FailingOpenStorage() { real_->Release(); }

    // Refuses every interface, so a holder cannot get past the wrapper to the real storage.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied before the delete, since the member is gone afterwards.
        const ULONG count = --refs_;
        if (count == 0) delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* name, DWORD mode, DWORD r1, DWORD r2,
                                           IStream** stream) override {
        // Counts the request before passing it on, so a create that fails is counted too.
        ++creates;
        return real_->CreateStream(name, mode, r1, r2, stream);
    }
    // Ignores name and mode and gives the chosen failure, with the output cleared as COM expects.
    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR*, void*, DWORD, DWORD, IStream** stream) override {
        *stream = nullptr;
        return openFailure_;
    }
    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* n, DWORD m, DWORD a, DWORD b, IStorage** s) override {
        return real_->CreateStorage(n, m, a, b, s);
    }
    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* n, IStorage* p, DWORD m, SNB x, DWORD r,
                                          IStorage** s) override {
        return real_->OpenStorage(n, p, m, x, r, s);
    }
    HRESULT STDMETHODCALLTYPE CopyTo(DWORD c, const IID* i, SNB x, IStorage* d) override {
        return real_->CopyTo(c, i, x, d);
    }
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* n, IStorage* d, const OLECHAR* nn, DWORD f) override {
        return real_->MoveElementTo(n, d, nn, f);
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD f) override { return real_->Commit(f); }
    HRESULT STDMETHODCALLTYPE Revert() override { return real_->Revert(); }
    HRESULT STDMETHODCALLTYPE EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** e) override {
        return real_->EnumElements(a, b, c, e);
    }
    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* n) override { return real_->DestroyElement(n); }
    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* o, const OLECHAR* n) override {
        return real_->RenameElement(o, n);
    }
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* n, const FILETIME* c, const FILETIME* a,
                                              const FILETIME* m) override {
        return real_->SetElementTimes(n, c, a, m);
    }
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID c) override { return real_->SetClass(c); }
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD b, DWORD m) override { return real_->SetStateBits(b, m); }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* s, DWORD f) override { return real_->Stat(s, f); }

    int creates = 0;

private:
    IStorage* real_;
    HRESULT openFailure_;
    // Starts at 1 for the code that creates the object.
    ULONG refs_ = 1;
};

// A new compound file in memory.
IStorage* MemoryRoot() {
    // Lays a new compound file over growing global memory and returns its root with one reference
    // for the caller, or null if either step fails.
    ILockBytes* bytes = nullptr;
    IStorage* root = nullptr;
    // TRUE ties the memory to the lock bytes, so it is freed with their last release.
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return nullptr;
    if (FAILED(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root)))
        root = nullptr;
    // The root keeps its own reference to the bytes; after a failure this release frees them.
    bytes->Release();
    return root;
}

// Runs four failures through both storages, eight rounds in all. For STG_E_INVALIDFUNCTION,
// WyCompoundStorage still creates the stream and the count is 1, while the retrying storage gives
// up and it stays 0.
TEST_F(WyStorageFiles, OpenStreamCreatesAfterWhichFailures) {
    StoragePtr album(WyStorage::CreateNewWyStorage(file_.c_str(), 11, false, false));
    ASSERT_NE(album, nullptr);
    const struct {
        HRESULT failure;
        bool retryingCreates;  // the compound storage creates after any failure
    } cases[] = {
        {STG_E_FILENOTFOUND, true},
        {STG_E_PATHNOTFOUND, true},
        {STG_E_INVALIDFUNCTION, false},
        {STG_E_DOCFILECORRUPT, false},
    };
    for (const auto& c : cases) {
        for (const bool retrying : {false, true}) {
            // A new root for each round, so that no stream "s" is left over from the round before.
            IStorage* real = MemoryRoot();
            ASSERT_NE(real, nullptr);
            auto* failing = new FailingOpenStorage(real, c.failure);
            // WrapChild makes the retrying kind of storage; the casts give both branches the
            // interface type.
            StoragePtr storage(retrying ? static_cast<WyStorage&>(*album).WrapChild(failing)
                                        : static_cast<IWyStorage*>(new WyCompoundStorage(failing)));
            StreamPtr stream(storage->OpenStream("s", 11));
            const bool expected = retrying ? c.retryingCreates : true;
            EXPECT_EQ(stream != nullptr, expected) << std::hex << c.failure << " retrying " << retrying;
            // Read through the raw pointer, which is valid while storage holds the object.
            EXPECT_EQ(failing->creates, expected ? 1 : 0);
            // Without the create bit nothing is created.
            EXPECT_EQ(StreamPtr(storage->OpenStream("t", 1)), nullptr);
            // An unchanged count shows that mode 1 did not even try to create.
            EXPECT_EQ(failing->creates, expected ? 1 : 0);
        }
    }
    // None of the four failures counts as temporary, so there was no wait in any round.
    EXPECT_TRUE(g_sleeps.empty());
}

}  // namespace
