// One table of failing reads, writes, seeks and syncs, driven through every
// writer and reader of files: archives over CFile, zlib over WyFile, the
// trace log, the registry store and ini files.  Each case fails the N-th
// operation of its kind, for N = 1, 2, 3 ... until the operation no longer
// comes, and checks that the subject either reports the failure through its
// own path or completes with the right data, and that a file promised whole
// is never left half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Platform/registry/Profile.h"
#include "Platform/registry/Registry.h"
#include "Sources/TraceLog.h"
#include "Sources/WyFile.h"
#include "Sources/WyZlib.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Streams.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::IoOperation;
using testsupport::FaultInjector;
using testsupport::ReadFile;
using testsupport::ScopedCurrentFolder;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFile;

// An archived object large enough that the archive reads and writes it in
// several transfers (the text bypasses the archive's buffer).
class FaultRecord : public CObject {
    DECLARE_SERIAL(FaultRecord)
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_strText << m_dwCheck;
        } else {
            ar >> m_strText >> m_dwCheck;
        }
    }
    CString m_strText;
    DWORD m_dwCheck = 0;
};
IMPLEMENT_SERIAL(FaultRecord, CObject, 1)

// Bytes that deflate poorly, so that the compressed stream takes many writes.
std::string Payload(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::vector<unsigned char> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Deflated(const std::string& plain) {
    const std::vector<unsigned char> packed = testsupport::Compress(AsBytes(plain));
    return {packed.begin(), packed.end()};
}

// The inflated bytes, or an empty text when the data is not a whole stream.
std::string Inflated(const std::string& packed) {
    testsupport::MemorySource source(AsBytes(packed));
    testsupport::MemorySink sink;
    WyZlib zlib;
    zlib.stInflate(sink, source, 0);
    if (zlib.GetLastError() != 0) return {};
    return {sink.data.begin(), sink.data.end()};
}

// The names in a folder.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

enum class Subject {
    ArchiveWrite,
    ArchiveRead,
    ZlibWrite,
    ZlibRead,
    TraceLog,
    RegistryWrite,
    RegistryRead,
    IniWrite,
    IniRead
};

const char* NameOf(Subject subject) {
    switch (subject) {
        case Subject::ArchiveWrite: return "ArchiveWrite";
        case Subject::ArchiveRead: return "ArchiveRead";
        case Subject::ZlibWrite: return "ZlibWrite";
        case Subject::ZlibRead: return "ZlibRead";
        case Subject::TraceLog: return "TraceLog";
        case Subject::RegistryWrite: return "RegistryWrite";
        case Subject::RegistryRead: return "RegistryRead";
        case Subject::IniWrite: return "IniWrite";
        case Subject::IniRead: return "IniRead";
    }
    return "?";
}

const char* NameOf(IoOperation operation) {
    switch (operation) {
        case IoOperation::Read: return "Read";
        case IoOperation::Write: return "Write";
        case IoOperation::Seek: return "Seek";
        case IoOperation::Sync: return "Sync";
        case IoOperation::Remove: return "Remove";
        case IoOperation::Link: return "Link";
    }
    return "?";
}

struct FaultCase {
    Subject subject;
    IoOperation operation;
    int error;
    std::size_t passed;  // bytes a failing read or write still moves
};

std::string CaseName(const FaultCase& c) {
    std::string name =
        std::string(NameOf(c.subject)) + "_" + NameOf(c.operation) + "_" + (c.error == EIO ? "EIO" : "ENOSPC");
    if (c.passed != 0) name += "_AfterPart";
    return name;
}

void PrintTo(const FaultCase& c, std::ostream* out) { *out << CaseName(c); }

std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    for (Subject subject :
         {Subject::ArchiveWrite, Subject::ArchiveRead, Subject::ZlibWrite, Subject::ZlibRead, Subject::TraceLog,
          Subject::RegistryWrite, Subject::RegistryRead, Subject::IniWrite, Subject::IniRead}) {
        for (IoOperation operation : {IoOperation::Read, IoOperation::Write, IoOperation::Seek, IoOperation::Sync}) {
            cases.push_back({subject, operation, EIO, 0});
            cases.push_back({subject, operation, ENOSPC, 0});
            // A transfer that moves some bytes before the disk fails.
            if (operation == IoOperation::Read || operation == IoOperation::Write)
                cases.push_back({subject, operation, ENOSPC, 5});
        }
    }
    return cases;
}

constexpr int kMostFaults = 400;  // more operations of one kind than any subject makes

class FaultInjection : public testing::TestWithParam<FaultCase> {
protected:
    FaultInjection() {
        // The lock folder of the log's mutex must be private.
        std::filesystem::create_directory(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    }

    void TearDown() override {
        TraceLog::StopLogging(false);
        TraceLog::SetLogLevel(5);
    }

    // Fails the N-th operation of the case's kind while `act` runs: `act`
    // answers whether it reported a failure.  `check` then looks at the
    // result without faults.  Goes on with the next N while the fault fires.
    void Drive(const std::function<void()>& prepare, const std::function<bool()>& act,
               const std::function<void(bool reported, bool fired)>& check) {
        const FaultCase& c = GetParam();
        for (int n = 1; n <= kMostFaults; ++n) {
            SCOPED_TRACE("failing operation " + std::to_string(n));
            prepare();
            bool reported;
            bool fired;
            {
                FaultInjector fault(c.operation, n, c.error, c.passed);
                reported = act();
                fired = fault.Fired();
            }
            check(reported, fired);
            if (!fired || HasFatalFailure()) return;
            if (HasFailure()) return;  // one failing N tells enough
        }
        FAIL() << "the fault still fires after " << kMostFaults << " operations";
    }

    // Subjects that promise nothing when they report: a failure that fired
    // must be reported; a case that completes must have the right data.
    void ExpectReportedWhenFired(bool reported, bool fired) {
        EXPECT_TRUE(reported || !fired) << "a failure passed unreported";
    }

    void ArchiveWrite();
    void ArchiveRead();
    void ZlibWrite();
    void ZlibRead();
    void TraceLogLines();
    void RegistryWrite();
    void RegistryRead();
    void IniWrite();
    void IniRead();

    TempFolder temp_;
    const std::string runtime_ = temp_ / "run";
    const std::string store_ = temp_ / "user/registry";
    ScopedEnv machineStore_{"OZMAR_MACHINE_REGISTRY", (temp_ / "machine/registry").c_str()};
    ScopedEnv userStore_{"OZMAR_USER_REGISTRY", store_.c_str()};
    ScopedEnv stateHome_{"XDG_STATE_HOME", (temp_ / "state").c_str()};
    ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", runtime_.c_str()};
    ScopedCurrentFolder inTemp_{temp_.path()};
    const std::string text_ = Payload(9000);
};

// --- archives over CFile ----------------------------------------------------------------

bool StoreRecord(const std::string& name, const std::string& text) {
    FaultRecord record;
    record.m_strText = CString(text.data(), static_cast<int>(text.size()));
    record.m_dwCheck = 0xC0FFEE;
    CFile file;
    if (!file.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite)) return true;
    CArchive ar(&file, CArchive::store);
    try {
        ar.WriteObject(&record);
        ar.Close();
        file.Flush();
        file.Close();
        return false;
    } catch (const CFileException&) {
    } catch (const CArchiveException&) {}
    ar.Abort();
    file.Abort();
    return true;
}

// The record's text, or why it cannot be loaded.
bool LoadRecord(const std::string& name, std::string& text, DWORD& check) {
    CFile file;
    if (!file.Open(name.c_str(), CFile::modeRead)) return true;
    CArchive ar(&file, CArchive::load);
    try {
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(FaultRecord)));
        ar.Close();
        file.Close();
        const auto* record = dynamic_cast<const FaultRecord*>(object.get());
        if (record == nullptr) return true;
        text.assign(record->m_strText, static_cast<std::size_t>(record->m_strText.GetLength()));
        check = record->m_dwCheck;
        return false;
    } catch (const CFileException&) {
    } catch (const CArchiveException&) {}
    ar.Abort();
    file.Abort();
    return true;
}

void FaultInjection::ArchiveWrite() {
    const std::string name = temp_ / "record.arc";
    Drive([] {}, [&] { return StoreRecord(name, text_); },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              if (reported) return;
              std::string text;
              DWORD check = 0;
              ASSERT_FALSE(LoadRecord(name, text, check));
              EXPECT_EQ(text, text_);
              EXPECT_EQ(check, 0xC0FFEEu);
          });
}

void FaultInjection::ArchiveRead() {
    const std::string name = temp_ / "record.arc";
    ASSERT_FALSE(StoreRecord(name, text_));
    std::string text;
    DWORD check = 0;
    Drive(
        [&] {
            text.clear();
            check = 0;
        },
        [&] { return LoadRecord(name, text, check); },
        [&](bool reported, bool fired) {
            ExpectReportedWhenFired(reported, fired);
            if (reported) return;
            EXPECT_EQ(text, text_);
            EXPECT_EQ(check, 0xC0FFEEu);
        });
}

// --- zlib over WyFile -------------------------------------------------------------------

void FaultInjection::ZlibWrite() {
    const std::string source = temp_ / "plain.bin";
    const std::string target = temp_ / "packed.z";
    WriteFile(source, text_);
    Drive([] {},
          [&] {
              try {
                  WyFile in(source.c_str(), WyFile::modeRead);
                  WyFile out(target.c_str(), WyFile::modeCreate | WyFile::modeWrite);
                  if (in.stLength() != text_.size()) return true;
                  WyZlib zlib;
                  const DWORD read = zlib.stDeflate(out, in, 0);
                  out.Close();
                  in.Close();
                  return read != text_.size();
              } catch (const WyStreamException&) {
                  return true;
              }
          },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              if (!reported) {
                  EXPECT_EQ(Inflated(ReadFile(target)), text_);
              }
          });
}

void FaultInjection::ZlibRead() {
    const std::string packed = temp_ / "packed.z";
    WriteFile(packed, Deflated(text_));
    std::string plain;
    Drive([&] { plain.clear(); },
          [&] {
              try {
                  WyFile in(packed.c_str(), WyFile::modeRead);
                  if (in.stLength() == 0) return true;
                  WyZlibRead reader(in);
                  char piece[1000];
                  while (const DWORD got = reader.stRead(piece, sizeof piece)) plain.append(piece, got);
                  // A stream that ended early or damaged is the reader's error state.
                  const int error = reader.GetError();
                  reader.Close();
                  in.Close();
                  return error != 0;
              } catch (const WyStreamException&) {
                  return true;
              }
          },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              if (!reported) {
                  EXPECT_EQ(plain, text_);
              }
          });
}

// --- the trace log ----------------------------------------------------------------------

// The trace log has nowhere to report a failed write: a line is lost, but
// the file holds whole lines only, in order.  A failed sync loses nothing.
void FaultInjection::TraceLogLines() {
    const std::string appended = temp_ / "appended.txt";
    std::string payload;
    for (int i = 0; i < 40; ++i) payload += "appended line " + std::to_string(i) + "\r\n";  // one piece
    WriteFile(appended, payload);
    const std::string dashes(63, '-');
    std::vector<std::string> expected = {"one", "two", dashes, "Appending File " + appended, dashes, dashes};
    for (const std::string& line : testsupport::CrLfLines(payload)) expected.push_back(line);
    for (const char* line : {dashes.c_str(), dashes.c_str(), "three"}) expected.push_back(line);

    Drive(
        [&] {
            TraceLog::StopLogging(true);
            TraceLog::sf_InitTrace(nullptr, false);
        },
        [&] {
            TraceLog(2) << "one";
            TraceLog(2) << "two";
            TraceLog(4).AppendFileToLog(appended.c_str());
            TraceLog(4) << "three";
            return false;
        },
        [&](bool, bool fired) {
            const std::string text = ReadFile(TraceLog::LogFileName());
            ASSERT_TRUE(text.empty() || text.ends_with("\r\n")) << "a line was cut";
            std::vector<std::string> lines;
            for (const std::string& line : testsupport::CrLfLines(text)) {
                const std::size_t tab = line.find('\t');
                lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
            }
            if (!fired) {
                EXPECT_EQ(lines, expected);
                return;
            }
            // What is there is a part of what was written, in order.
            std::size_t at = 0;
            for (const std::string& line : lines) {
                while (at < expected.size() && expected[at] != line) ++at;
                ASSERT_LT(at, expected.size()) << "unexpected line: " << line;
                ++at;
            }
            // The appended file comes whole or not at all.
            const std::size_t copied = static_cast<std::size_t>(std::count_if(
                lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("appended line"); }));
            EXPECT_TRUE(copied == 0 || copied == 40) << copied;
        });
}

// --- the registry store -----------------------------------------------------------------

LONG SetFaultValue(const char* value) {
    HKEY key = nullptr;
    LONG result =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fault", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(strlen(value) + 1));
    const LONG closed = RegCloseKey(key);
    return result != ERROR_SUCCESS ? result : closed;
}

LONG GetFaultValue(std::string& value) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fault", 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) return result;
    char data[64] = "";
    DWORD size = sizeof data;
    DWORD type = 0;
    result = RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result == ERROR_SUCCESS) value = data;
    return result;
}

void FaultInjection::RegistryWrite() {
    ASSERT_EQ(SetFaultValue("old"), ERROR_SUCCESS);
    const std::string folder = std::filesystem::path(store_).parent_path();
    const std::string before = ReadFile(store_);
    const std::set<std::string> names = Entries(folder);
    Drive([&] { WriteFile(store_, before); }, [&] { return SetFaultValue("new") != ERROR_SUCCESS; },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              EXPECT_EQ(Entries(folder), names) << "a temporary file was left";
              std::string value;
              ASSERT_EQ(GetFaultValue(value), ERROR_SUCCESS);
              if (reported) {
                  EXPECT_EQ(ReadFile(store_), before) << "a failed change altered the store";
              } else {
                  EXPECT_EQ(value, "new");
              }
          });
}

void FaultInjection::RegistryRead() {
    ASSERT_EQ(SetFaultValue("old"), ERROR_SUCCESS);
    std::string value;
    Drive([&] { value.clear(); }, [&] { return GetFaultValue(value) != ERROR_SUCCESS; },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              if (!reported) {
                  EXPECT_EQ(value, "old");
              }
          });
}

// --- ini files --------------------------------------------------------------------------

void FaultInjection::IniWrite() {
    const std::string ini = temp_ / "fault.ini";
    const std::string before = "[s]\r\nk=old\r\n";
    Drive([&] { WriteFile(ini, before); },
          [&] {
              SetLastError(0);
              const BOOL written = WritePrivateProfileStringA("s", "k", "new", ini.c_str());
              EXPECT_EQ(written == FALSE, GetLastError() != 0);
              return written == FALSE;
          },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              EXPECT_EQ(Entries(temp_.path()).count("fault.ini"), 1u);
              for (const std::string& name : Entries(temp_.path()))
                  EXPECT_FALSE(name.starts_with("fault.ini.")) << "a temporary file was left: " << name;
              if (reported) {
                  EXPECT_EQ(ReadFile(ini), before) << "a failed change altered the file";
              } else {
                  char value[16] = "";
                  GetPrivateProfileStringA("s", "k", "", value, sizeof value, ini.c_str());
                  EXPECT_STREQ(value, "new");
              }
          });
}

void FaultInjection::IniRead() {
    const std::string ini = temp_ / "fault.ini";
    WriteFile(ini, "[s]\r\nk=old\r\n");
    char value[16] = "";
    Drive([&] { value[0] = '\0'; },
          [&] {
              // The default is the answer when the file cannot be read; the
              // last error tells why.
              SetLastError(0);
              GetPrivateProfileStringA("s", "k", "default", value, sizeof value, ini.c_str());
              return GetLastError() != 0 && std::string(value) == "default";
          },
          [&](bool reported, bool fired) {
              ExpectReportedWhenFired(reported, fired);
              if (!reported) {
                  EXPECT_STREQ(value, "old");
              }
          });
}

TEST_P(FaultInjection, ReportsTheFailureOrCompletesWhole) {
    switch (GetParam().subject) {
        case Subject::ArchiveWrite: ArchiveWrite(); break;
        case Subject::ArchiveRead: ArchiveRead(); break;
        case Subject::ZlibWrite: ZlibWrite(); break;
        case Subject::ZlibRead: ZlibRead(); break;
        case Subject::TraceLog: TraceLogLines(); break;
        case Subject::RegistryWrite: RegistryWrite(); break;
        case Subject::RegistryRead: RegistryRead(); break;
        case Subject::IniWrite: IniWrite(); break;
        case Subject::IniRead: IniRead(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultInjection, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return CaseName(info.param); });

}  // namespace
