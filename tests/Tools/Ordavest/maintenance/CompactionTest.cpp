// Compaction through the engine: the copy, its checks and the swap (with
// and without hard links), the fall-back to the second backend, the box when
// the database is held, the injected failures of a copy and of the swap, the
// installer records, a holder in another process, a swap stopped halfway
// and a read-only file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoRecordCursor.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"
#include "Tools/Ordavest/maintenance/VacuumIntoBackend.h"
#include "tests/Tools/Ordavest/maintenance/CompactionFixture.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/support/FaultInjector.h"

extern char** environ;

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;
using testsupport::ReadFile;

// A first backend that leaves an empty copy and reports success.
class EmptyCopyBackend : public CompactionBackend {
public:
    HRESULT Compact(const WyString&, const WyString& destination, std::vector<CompactionRecord>&) override {
        testsupport::WriteFile(platform::NativePath(static_cast<const char*>(destination)), "");
        return S_OK;
    }
};

// A backend that fails with records, or throws.
class FailingBackend : public CompactionBackend {
public:
    FailingBackend(int records, std::size_t length, bool throws) : records_(records), length_(length), throws_(throws) {}
    HRESULT Compact(const WyString&, const WyString&, std::vector<CompactionRecord>& records) override {
        if (throws_) throw std::runtime_error("backend broke");
        for (int i = 0; i < records_; ++i) records.push_back({0x100 + i, std::string(length_, static_cast<char>('a' + i))});
        return E_FAIL;
    }

private:
    int records_;
    std::size_t length_;
    bool throws_;
};

// A real backend whose copy loses its last page afterwards.
class CutShortBackend : public CompactionBackend {
public:
    explicit CutShortBackend(CompactionBackend& inner) : inner_(inner) {}
    HRESULT Compact(const WyString& source, const WyString& destination,
                    std::vector<CompactionRecord>& records) override {
        const HRESULT hr = inner_.Compact(source, destination, records);
        const std::string native = platform::NativePath(static_cast<const char*>(destination));
        std::filesystem::resize_file(native, std::filesystem::file_size(native) - 512);
        return hr;
    }

private:
    CompactionBackend& inner_;
};

// A backend whose copy is the given bytes.
class BytesCopyBackend : public CompactionBackend {
public:
    explicit BytesCopyBackend(std::string bytes) : bytes_(std::move(bytes)) {}
    HRESULT Compact(const WyString&, const WyString& destination, std::vector<CompactionRecord>&) override {
        testsupport::WriteFile(platform::NativePath(static_cast<const char*>(destination)), bytes_);
        return S_OK;
    }

private:
    std::string bytes_;
};

// Fails one step of the swap with an errno value.
class FailStep : public CompactionHooks {
public:
    FailStep(CompactionStep step, int error) : step_(step), error_(error) {}
    int Before(CompactionStep step) override { return step == step_ ? error_ : 0; }

private:
    CompactionStep step_;
    int error_;
};

class CompactionTest : public ordavesttest::CompactionFixture {};

// Runs the compaction child with these arguments: its wait status and what
// it wrote to standard output.
std::pair<int, std::string> RunCompactionChild(std::vector<std::string> arguments) {
    std::string program = OZMAR_COMPACTION_CHILD;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    return {status, output};
}

// A database object in another process: the compaction child holding the
// database until its standard input ends.
class OtherProcessHolder {
public:
    explicit OtherProcessHolder(const std::string& database) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = OZMAR_COMPACTION_CHILD, path = database, mode = "hold";
        char* argv[] = {program.data(), path.data(), mode.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        // "held" once it holds the database; nothing when it failed.
        char answer[8] = {};
        std::size_t got = 0;
        for (ssize_t n; got < 5 && (n = read(out[0], answer + got, 5 - got)) > 0;) got += static_cast<std::size_t>(n);
        close(out[0]);
        held_ = pid_ > 0 && std::string(answer, got) == "held\n";
    }
    ~OtherProcessHolder() {
        if (pid_ > 0) End(true);
        if (input_ >= 0) close(input_);
    }

    bool Held() const { return held_; }
    // Lets the database go (or is killed) and ends: the process's wait status.
    int End(bool kill) {
        if (kill) {
            ::kill(pid_, SIGKILL);
        } else {
            close(input_);
            input_ = -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool held_ = false;
};

TEST_F(CompactionTest, ACompactedDatabaseTakesTheName) {
    MakeDatabase(10000, 9000);
    testsupport::WriteFile(path_ + ".safe", "stale");
    const std::uintmax_t before = std::filesystem::file_size(path_);
    EXPECT_EQ(Compact(), S_OK);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_LT(std::filesystem::file_size(path_), before / 2);
    EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
    ExpectRows(1000);
    const std::string log = Log();
    EXPECT_NE(log.find("########### CADOEngine::Compacting database " + path_ + " ###########"), std::string::npos);
    EXPECT_NE(log.find("Compacting database " + path_ + " via ODBC with success!"), std::string::npos);
    EXPECT_NE(log.find("Compacting database " + path_ + " with success! now renaming files..."), std::string::npos);
    EXPECT_NE(log.find("Rera.mdb, "), std::string::npos) << "the folder listing";
    EXPECT_NE(log.find("Free space: "), std::string::npos);
}

TEST_F(CompactionTest, AnEmptyFirstCopyGoesToTheSecondBackend) {
    MakeDatabase(300, 100);
    EmptyCopyBackend empty;
    SetCompactionBackends(&empty, nullptr);
    EXPECT_EQ(Compact(), S_OK) << ErrorText();
    EXPECT_NE(Log().find("via ODBC returned OK, but destination file " + path_ + "-comp.mdb is 0 bytes long!"),
              std::string::npos);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
    ExpectRows(200);
}

TEST_F(CompactionTest, AFailingOrThrowingFirstBackendGoesToTheSecond) {
    for (const bool throws : {false, true}) {
        MakeDatabase(50, 10);
        FailingBackend failing(1, 20, throws);
        SetCompactionBackends(&failing, nullptr);
        EXPECT_EQ(Compact(), S_OK);
        const std::string log = Log();
        if (throws) {
            EXPECT_NE(log.find("ODBC compression threw an exception and failed, trying OLEDB now"), std::string::npos);
            EXPECT_EQ(log.find("ODBC compression failed, trying OLEDB now"), std::string::npos);
        } else {
            EXPECT_NE(log.find("Rec: 1: 0, 100 (" + std::string(20, 'a') + ")"), std::string::npos);
            EXPECT_NE(log.find("ODBC compression failed, trying OLEDB now"), std::string::npos);
        }
        ExpectRows(40);
        EXPECT_TRUE(boxes_.Shown().empty());
        Reset();
    }
}

TEST_F(CompactionTest, InstallerRecordsAreEightCutTo99) {
    MakeDatabase(5, 0);
    FailingBackend failing(10, 150, false);
    SetCompactionBackends(&failing, nullptr);
    EXPECT_EQ(Compact(), S_OK);
    const std::string log = Log();
    for (int i = 0; i < 10; ++i) {
        const std::string line = "Rec: " + std::to_string(i + 1) + ": 0, " + std::to_string(100 + i) + " (";
        const std::size_t at = log.find(line);
        if (i >= 8) {
            EXPECT_EQ(at, std::string::npos) << line;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(log.substr(at + line.size(), 101), std::string(99, static_cast<char>('a' + i)) + ")\n") << line;
    }
}

TEST_F(CompactionTest, AHeldDatabaseOffersRetryAndCancelKeepsItWhole) {
    MakeDatabase(100, 50);
    const std::string before = ReadFile(path_);
    IADODatabase* held = nullptr;
    ASSERT_EQ(engine_->OpenDatabase(Text(path_), &held), S_OK);
    // No answer scripted: the box's default, Cancel.
    EXPECT_EQ(Compact(), E_FAIL);
    const std::vector<platform::ShownMessageBox> shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, MB_RETRYCANCEL);
    EXPECT_EQ(platform::MessageBoxDefaultButton(shown[0].type), IDCANCEL);
    EXPECT_EQ(shown[0].caption, "Database Compact Failed");
    // The box and the error text name the lock file that is held.
    EXPECT_EQ(shown[0].text, "IJetCompact::Compact returned DB_E_OBJECTOPEN - database cannot be opened exclusively: "
                             "The lock file '" + path_ + ".sem' is held: the database is open.");
    EXPECT_EQ(ErrorText(), shown[0].text);
    EXPECT_NE(Log().find("Compacting database " + path_ + " failed finally!"), std::string::npos);
    EXPECT_NE(Log().find("List of all loaded modules:"), std::string::npos);
    held->Release();
    EXPECT_EQ(ReadFile(path_), before);

    // Retry once the holder has let go.
    ASSERT_EQ(engine_->OpenDatabase(Text(path_), &held), S_OK);
    ReleaseOnRetry release(held);
    platform::ScopedMessageBoxBackend installed(&release);
    EXPECT_EQ(Compact(), S_OK);
    EXPECT_EQ(release.shown, 1);
    ExpectRows(50);
}

// The lock of a database object in another process is the same obstacle:
// the box, Cancel leaving the file as it was, and a Retry that succeeds
// once the holder has let go or was killed.
TEST_F(CompactionTest, ADatabaseHeldByAnotherProcessOffersRetry) {
    MakeDatabase(100, 50);
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the holder is killed" : "the holder lets go");
        boxes_.Clear();
        OtherProcessHolder holder(path_);
        ASSERT_TRUE(holder.Held());
        const std::string before = ReadFile(path_);
        EXPECT_EQ(Compact(), E_FAIL);
        const std::vector<platform::ShownMessageBox> shown = boxes_.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].type & MB_TYPEMASK, MB_RETRYCANCEL);
        EXPECT_EQ(ReadFile(path_), before);
        EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));

        struct EndHolderOnRetry : platform::MessageBoxBackend {
            EndHolderOnRetry(OtherProcessHolder& holder, bool kill) : holder(holder), kill(kill) {}
            int Show(HWND, const char*, const char*, UINT) override {
                if (shown++ == 0) status = holder.End(kill);
                return IDRETRY;
            }
            OtherProcessHolder& holder;
            bool kill;
            int shown = 0;
            int status = -1;
        } retry(holder, killed);
        platform::ScopedMessageBoxBackend installed(&retry);
        EXPECT_EQ(Compact(), S_OK) << ErrorText();
        EXPECT_EQ(retry.shown, 1);
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(retry.status) && WEXITSTATUS(retry.status) == 0);
        }
        ExpectRows(50);
    }
}

TEST_F(CompactionTest, ACopyCutShortIsNoCopy) {
    MakeDatabase(2000, 500);
    const std::string before = ReadFile(path_);
    VacuumIntoBackend vacuum;
    CutShortBackend first(vacuum), second(SecondCompactionBackend());
    SetCompactionBackends(&first, &second);
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_NE(Log().find("-comp.mdb failed its check: The compacted copy '" + path_ + "-comp.mdb' is not whole"),
              std::string::npos);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_NE(boxes_.Shown()[0].text.find("is not whole"), std::string::npos) << boxes_.Shown()[0].text;
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
    EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb")) << "a copy that failed its check goes";
}

// The copy of the reproducer: whole by its header, its tables and their
// records those of the database, but an index page damaged.  It never takes
// the name; the database keeps its content and the copy goes.
TEST_F(CompactionTest, ADamagedCopyIsRefusedAndTheDatabaseKeepsItsContent) {
    {
        // The database of that copy: "t" with 60 records and the index "ib".
        ado::Catalog catalog;
        ado::Connection connection;
        ASSERT_EQ(catalog.Create(path_, connection), S_OK);
        ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"), S_OK);
        ASSERT_EQ(connection.Execute("CREATE INDEX ib ON t (b)"), S_OK);
        for (int row = 0; row < 60; ++row)
            ASSERT_EQ(connection.ExecuteBound(
                          "INSERT INTO t (b) VALUES (?1)",
                          {ado::FieldValue::Text("row " + std::to_string(row) + " " + std::string(40, 'x'))}),
                      S_OK);
    }
    const std::string before = ReadFile(path_);
    BytesCopyBackend damaged(ReadFile(OZMAR_COMPACTION_REPRO));
    SetCompactionBackends(&damaged, &damaged);
    EXPECT_EQ(Compact(), E_FAIL);
    const std::string finding = "The compacted copy '" + path_ + "-comp.mdb' is damaged: On tree page 3 cell 0: ";
    EXPECT_NE(
        Log().find("via ODBC returned OK, but destination file " + path_ + "-comp.mdb failed its check: " + finding),
        std::string::npos);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_NE(boxes_.Shown()[0].text.find("failed its check: " + finding), std::string::npos) << boxes_.Shown()[0].text;
    EXPECT_EQ(ErrorText(), boxes_.Shown()[0].text);
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(ado::CheckIntegrity(path_), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
}

TEST_F(CompactionTest, AFailedSwapLeavesTheDatabaseUntouched) {
    MakeDatabase(300, 100);
    const std::string before = ReadFile(path_);
    FailStep renameFails(CompactionStep::RenameCopy, EACCES);
    SetCompactionHooks(&renameFails);
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
    EXPECT_TRUE(std::filesystem::exists(path_ + "-comp.mdb")) << "the copy stays";
    const std::string expected = "Sorry, could not replace <" + path_ + "> with compressed DB <" + path_ +
                                 "-comp.mdb>,\nbut restored prevoius state (no compacting was done):\n";
    EXPECT_EQ(ErrorText().substr(0, expected.size()), expected);
    EXPECT_GT(ErrorText().size(), expected.size()) << "the system's text follows";
    EXPECT_TRUE(boxes_.Shown().empty());

    // A failing link keeps everything as it was, with the first message.
    FailStep linkFails(CompactionStep::LinkSafe, EACCES);
    SetCompactionHooks(&linkFails);
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_EQ(ErrorText().rfind("Sorry, could not rename '" + path_ + "' to '" + path_ + ".safe',\n", 0), 0u);
    EXPECT_EQ(ReadFile(path_), before);

    // The next call succeeds.
    SetCompactionHooks(nullptr);
    EXPECT_EQ(Compact(), S_OK);
    ExpectRows(200);
}

// Where the file system has no hard links the database moves to the safety
// name and the copy takes its name, with the same outcome; a copy that
// cannot take the name puts the database back under it.
TEST_F(CompactionTest, WithoutHardLinksTheSwapRenames) {
    MakeDatabase(300, 100);
    {
        testsupport::FaultInjector noLinks(platform::IoOperation::Link, 1, EPERM);
        EXPECT_EQ(Compact(), S_OK) << ErrorText();
        EXPECT_TRUE(noLinks.Fired());
    }
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
    EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
    ExpectRows(200);

    const std::string before = ReadFile(path_);
    testsupport::FaultInjector noLinks(platform::IoOperation::Link, 1, EPERM);
    FailStep renameFails(CompactionStep::RenameCopy, EACCES);
    SetCompactionHooks(&renameFails);
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_EQ(ErrorText().rfind("Sorry, could not replace <" + path_ + "> with compressed DB <", 0), 0u) << ErrorText();
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
    EXPECT_TRUE(std::filesystem::exists(path_ + "-comp.mdb")) << "the copy stays";
}

// A swap stopped between its two renames leaves only "<db>.safe" and the
// copy.  The next open, create or compaction gives the database its name
// back before anything else (a create makes nothing over it); nothing is
// removed while the name is empty, and a compaction holding the lock is
// left to end its own swap.
TEST_F(CompactionTest, AStoppedSwapIsUndoneByTheNextOpenCreateOrCompaction) {
    for (const char* next : {"open", "create", "compaction"}) {
        SCOPED_TRACE(next);
        MakeDatabase(300, 100);
        const std::string before = ReadFile(path_);
        ASSERT_EQ(ado::CompactInto(path_, path_ + "-comp.mdb"), S_OK);
        ASSERT_EQ(std::rename(path_.c_str(), (path_ + ".safe").c_str()), 0);

        IADODatabase* opened = nullptr;
        {
            ado::DatabaseCompactionLock running;
            ASSERT_EQ(running.TryAcquire(path_ + ".sem"), S_OK);
            EXPECT_EQ(engine_->OpenDatabase(Text(path_), &opened), E_FAIL);
            EXPECT_EQ(ErrorText(), "The database '" + path_ + "' is being compacted: its content is kept as '" + path_ +
                                       ".safe' until the compaction ends.");
            EXPECT_FALSE(std::filesystem::exists(path_));
        }

        if (std::string(next) == "open") {
            ASSERT_EQ(engine_->OpenDatabase(Text(path_), &opened), S_OK) << ErrorText();
            opened->Release();
        } else if (std::string(next) == "create") {
            EXPECT_EQ(engine_->CreateDatabase(Text(path_), &opened), E_FAIL);
            EXPECT_EQ(opened, nullptr);
        } else {
            EXPECT_EQ(Compact(), S_OK) << ErrorText();
        }
        EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
        if (std::string(next) != "compaction") {
            EXPECT_EQ(ReadFile(path_), before);
            EXPECT_TRUE(std::filesystem::exists(path_ + "-comp.mdb")) << "the copy waits for the next compaction";
        } else {
            EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
        }
        ExpectRows(200);
        Reset();
    }
}

// On a read-only file system (a read-only mount in a process of its own)
// the compaction is refused for want of rights, and the system's reason
// follows the text after ": ".
TEST_F(CompactionTest, AReadOnlyFileSystemAnswersPermissionDenied) {
    const std::string folder = environment_.folder() / "readonly";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string database = folder + "/Rera.mdb";
    ASSERT_NO_FATAL_FAILURE(ordavesttest::MakeCompactionDatabase(engine_, database, 50, 10));
    const std::string before = ReadFile(database);
    const auto [status, output] = RunCompactionChild({database, "readonly"});
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(output.rfind("IJetCompact::Compact returned DB_SEC_E_PERMISSIONDENIED - user does not have sufficient "
                           "rights to compress the database: Could not open the lock file '" +
                               database + ".sem': Read-only file system",
                           0),
              0u)
        << output;
    EXPECT_EQ(ReadFile(database), before);
}

// Fails steps of the swap, each with its own errno value.
class FailSteps : public CompactionHooks {
public:
    explicit FailSteps(std::map<CompactionStep, int> errors) : errors_(std::move(errors)) {}
    int Before(CompactionStep step) override {
        const auto found = errors_.find(step);
        return found != errors_.end() ? found->second : 0;
    }

private:
    std::map<CompactionStep, int> errors_;
};

// The files beside the database whose names begin with its own.
std::vector<std::string> FilesBeside(const std::string& database) {
    const std::filesystem::path path(database);
    const std::string stem = path.filename().string();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0) names.push_back(name.substr(stem.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every failure's last error text says what was done, on which file, and
// why in the system's words; and a failed run leaves no file of its own
// but the compacted copy that a failed swap keeps.
TEST_F(CompactionTest, EveryFailureNamesItsStepFileAndReason) {
    const std::string db = path_, copy = path_ + "-comp.mdb", safe = path_ + ".safe";
    const std::string notRenamed =
        "Sorry, could not rename '" + db + "' to '" + safe + "',\nso no compacting was done because of system error:\n";
    const std::string restored = "Sorry, could not replace <" + db + "> with compressed DB <" + copy +
                                 ">,\nbut restored prevoius state (no compacting was done):\n";
    struct Case {
        const char* kind;
        std::map<CompactionStep, int> faults;
        std::string text;
    };
    const Case cases[] = {
        {"link EIO", {{CompactionStep::LinkSafe, EIO}},
         notRenamed + "linking '" + db + "' to '" + safe + "': Input/output error"},
        {"fsync of the copy EIO", {{CompactionStep::SyncCopy, EIO}},
         restored + "syncing '" + copy + "': Input/output error"},
        {"rename of the copy EIO", {{CompactionStep::RenameCopy, EIO}},
         restored + "renaming '" + copy + "' to '" + db + "': Input/output error"},
        {"rename of the copy on a full disk", {{CompactionStep::RenameCopy, ENOSPC}},
         restored + "renaming '" + copy + "' to '" + db + "': No space left on device"},
        {"no hard links, rename of the database EIO",
         {{CompactionStep::LinkSafe, EPERM}, {CompactionStep::RenameSafe, EIO}},
         notRenamed + "renaming '" + db + "' to '" + safe + "': Input/output error"},
    };
    MakeDatabase(300, 100);
    const std::string before = ReadFile(path_);
    const std::vector<std::string> files = FilesBeside(path_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FailSteps hooks(c.faults);
        SetCompactionHooks(&hooks);
        EXPECT_EQ(Compact(), E_FAIL);
        EXPECT_EQ(ErrorText(), c.text);
        EXPECT_EQ(ReadFile(path_), before);
        // The copy a failed swap keeps, and nothing else new.
        std::vector<std::string> expected = files;
        expected.push_back("-comp.mdb");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBeside(path_), expected);
        std::remove(copy.c_str());
    }
    SetCompactionHooks(nullptr);

    // What the layer meets on the files themselves: a missing database and a
    // file that is no database, through both attempts; nothing is left.
    const std::string unspecified =
        "IJetCompact::Compact returned E_FAIL - an (unspecified) error occurred during compaction: ";
    Reset();
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_EQ(ErrorText(), unspecified + "Could not open the database '" + db + "': No such file or directory");
    EXPECT_EQ(FilesBeside(path_), std::vector<std::string>{});
    testsupport::WriteFile(path_, std::string(8192, 'x'));
    EXPECT_EQ(Compact(), E_FAIL);
    EXPECT_EQ(ErrorText(), unspecified + "Could not open the database '" + db + "': file is not a database");
    EXPECT_EQ(FilesBeside(path_), std::vector<std::string>{""});
}

// A disk too full for the compacted copy: the system's words through the
// database layer, and neither the copy nor its journal is left.
TEST_F(CompactionTest, AFullDiskIsNamedAndLeavesNothing) {
    MakeDatabase(8000, 0);
    const auto [status, output] = RunCompactionChild({path_, "full"});
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << output;
    const std::string text = output.substr(0, output.find("\n--\n"));
    EXPECT_EQ(text.rfind("IJetCompact::Compact returned 80070070", 0) == 0 ||
                  text.rfind("IJetCompact::Compact failed with return code 80070070", 0) == 0,
              true)
        << text;
    EXPECT_NE(text.find("'" + path_ + "-comp.mdb': No space left on device"), std::string::npos) << text;
    const std::string files = output.substr(output.find("\n--\n") + 4);
    EXPECT_EQ(files.find("-comp.mdb"), std::string::npos) << files;
    EXPECT_EQ(files.find(".safe"), std::string::npos) << files;
}

}  // namespace
