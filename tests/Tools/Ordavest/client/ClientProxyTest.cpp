// The client library's proxies against a scripted listener: every kind of
// value in and out, one proxy per handle, local reference counts with a
// one-way release, cut-off and broken connections, and the monitor mutex.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Platform/com/LocalServer.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/client/FakeServer.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ordavest;
using ordavesttest::Answer;
using ordavesttest::FakeServer;
using ordavesttest::Text;
using protocol::ObjectHandle;
using protocol::Position;
using protocol::Request;

// Result of the call under way when its connection breaks; calls made after that return
// RPC_E_DISCONNECTED instead.
constexpr HRESULT kCallFailed = static_cast<HRESULT>(0x800706BEu);

std::string ValueText(const protocol::Value& v) { return std::get<std::string>(v); }

class ClientProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client keeps its connection for the next CreateServerObject; without this a test
        // could be handed one left by the test before.
        client::ForgetCurrentConnection();
        options_.socketPath = folder_ / "server";
        options_.spawnLockPath = folder_ / "spawn.lock";
        options_.startTimeout = std::chrono::milliseconds(2000);
    }
    void TearDown() override { client::ForgetCurrentConnection(); }

    // Returns one reference for the caller to release, or null after a reported failure.
    IADOEngine* NewEngine() {
        IADOEngine* engine = nullptr;
        EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine, reinterpret_cast<void**>(&engine), options_),
                  S_OK);
        return engine;
    }

    // Must stand before runtime_, whose initializer reads its path: members are built in the order
    // of declaration.
    testsupport::TempFolder folder_;
    // Named mutexes of this test only.
    testsupport::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.path().c_str()};
    client::ClientOptions options_;
};

// The script of a small database server.
Answer Script(const Request& r) {
    using namespace protocol;
    const uint16_t m = r.header.method;
    switch (r.header.interfaceId) {
    case kEngine:
        // The same handle for whatever name is asked, which lets a test reach one database twice.
        if (m == 7) return {S_OK, {ObjectHandle{7}}};                   // OpenDatabase
        if (m == 8) return {E_FAIL};                                    // CreateDatabase
        if (m == 12) return {S_OK, {std::string("Fehler \xe4\x80")}};  // GetErrorText
        if (m == 13) return {S_OK};                                     // AddInstance
        // An empty optional stands for a number the server leaves out, so the caller's variable
        // keeps what it had.
        if (m == 14) return {S_OK, {std::optional<int32_t>()}};        // ReleaseInstance
        break;
    case kDatabase:
        if (m == 7) return {S_OK, {ObjectHandle{8}}};  // GetTable
        if (m == 8) return {S_FALSE, {ObjectHandle{8}}};  // AddTable of an existing table
        if (m == 10) return {S_OK, {int32_t{3}, int32_t{4}}};
        if (m == 12) return {S_OK, {std::optional<int32_t>(4242)}};
        break;
    case kTable:
        // CreateQuery, told by its four arguments: the comparison adds 1 for the name "b", so "a"
        // gives handle 9 and "b" gives handle 10.
        if (m == 8)
            return {S_OK, {ObjectHandle{9 + static_cast<uint32_t>(r.ins.size() == 4 && ValueText(r.ins[0]) == "b")}}};
        if (m == 16) return {S_OK, {int32_t{77}}};
        break;
    case kQuery:
        // The bits of the double: exponent 0x400 - 0x3FF = 1 and fraction 4/16, so 1.25 * 2 = 2.5.
        if (m == 14) return {S_OK, {Position{VT_R8, 0x4004000000000000ull}}};  // 2.5
        if (m == 15 || m == 11) return {S_OK};
        if (m == 25) return {E_FAIL};
        if (m == 28) return {S_OK, {2.25}};
        if (m == 31) return {S_OK, {int32_t{1234}}};
        break;
    }
    // Calls without a line above fail with no out values, yet the listener has recorded them, so a
    // test can still check what was sent.
    return {E_NOTIMPL};
}

TEST_F(ClientProxyTest, ValuesTravelBothWays) {
    FakeServer server(options_.socketPath, Script);
    ASSERT_TRUE(server.Start());
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);

    EXPECT_EQ(engine->AddInstance(), S_OK);
    LONG pid = -7;
    EXPECT_EQ(engine->ReleaseInstance(&pid), S_OK);
    EXPECT_EQ(pid, -7);  // the server gave no number

    BSTR error = nullptr;
    ASSERT_EQ(engine->GetErrorText(&error), S_OK);
    // "Fehler " is 7 characters and two bytes follow, so 9. Read as Windows-1252, 0xE4 stays
    // U+00E4 and 0x80 becomes U+20AC, the euro sign.
    EXPECT_EQ(SysStringLen(error), 9u);
    EXPECT_EQ(error[7], 0xE4);
    EXPECT_EQ(error[8], 0x20AC);
    SysFreeString(error);

    // BSTRs go as Windows-1252 up to their first zero; others become '?'.
    IADODatabase* db = nullptr;
    // 0x0416 has no Windows-1252 byte and becomes '?', 0xE9 keeps its value, and the zero cuts off
    // the 'x': four bytes arrive.
    ASSERT_EQ(engine->OpenDatabase(Text({'C', ':', 0x0416, 0xE9, 0, 'x'}), &db), S_OK);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(ValueText(server.Requests(protocol::kEngine, 7).at(0).ins[0]), "C:?\xe9");
    EXPECT_EQ(server.Requests(protocol::kEngine, 7).at(0).header.handle, 1001u);

    // Starts as a live pointer to show that a failed call sets it to null. The copy holds no
    // reference of its own, so db stays usable.
    IADODatabase* failed = db;
    EXPECT_EQ(engine->CreateDatabase(Text("new"), &failed), E_FAIL);
    EXPECT_EQ(failed, nullptr);

    LONG instances = 0, recordsets = 0;
    EXPECT_EQ(db->UsedInstances(&instances, &recordsets), S_OK);
    EXPECT_EQ(instances, 3);
    EXPECT_EQ(recordsets, 4);
    EXPECT_EQ(db->ReleaseInstance(&pid), S_OK);
    EXPECT_EQ(pid, 4242);

    IADOTable* table = nullptr;
    EXPECT_EQ(db->AddTable(Text("Img"), &table), S_FALSE);  // a success keeps its own code
    ASSERT_NE(table, nullptr);
    // The script has no answer for this call; what counts is the request. The null BSTR arrives as
    // an empty string, and the numbers keep their places.
    EXPECT_EQ(table->AddFieldStringInit(Text("Name"), 0, 64, 1, nullptr), E_NOTIMPL);
    const Request add = server.Requests(protocol::kTable, 13).at(0);
    EXPECT_EQ(add.header.handle, 8u);
    EXPECT_EQ(add.ins, (std::vector<protocol::Value>{std::string("Name"), 0, 64, 1, std::string()}));
    LONG next = 0;
    EXPECT_EQ(table->GetIDFieldCounter(&next), S_OK);
    EXPECT_EQ(next, 77);

    IADOQuery* a = nullptr;
    IADOQuery* b = nullptr;
    ASSERT_EQ(table->CreateQuery(Text("a"), nullptr, nullptr, nullptr, &a), S_OK);
    ASSERT_EQ(table->CreateQuery(Text("b"), nullptr, nullptr, nullptr, &b), S_OK);
    ASSERT_NE(a, b);

    VARIANT pos;
    VariantInit(&pos);
    ASSERT_EQ(a->GetRecordPos(&pos), S_OK);
    EXPECT_EQ(pos.vt, VT_R8);
    EXPECT_EQ(pos.dblVal, 2.5);
    // Only lVal is written, so the union's upper half still holds 0x40040000 from 2.5. The request
    // must carry the low 32 bits alone: -2 goes as 0xFFFFFFFE, not sign-extended, and the reserved
    // field is not sent.
    pos.vt = VT_I4;
    pos.lVal = -2;
    pos.wReserved1 = 0xFFFF;
    EXPECT_EQ(a->GoToRecord(pos), S_OK);
    EXPECT_EQ(server.Requests(protocol::kQuery, 15).at(0).ins[0], protocol::Value(Position{VT_I4, 0xFFFFFFFEu}));
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // A string cannot be a position: the proxy refuses it itself, and the empty list below shows
    // that IsValidRecordPos sent nothing.
    EXPECT_EQ(a->GoToRecord(text), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(a->IsValidRecordPos(text), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(server.Requests(protocol::kQuery, 17).empty());

    double d = 0;
    EXPECT_EQ(a->GetDoubleData(Text("f"), &d), S_OK);
    EXPECT_EQ(d, 2.25);
    LONG value = 99;
    // Unlike the object pointer of CreateDatabase, a number's variable is not cleared when the
    // call fails.
    EXPECT_EQ(a->GetLongData(Text("f"), &value), E_FAIL);
    EXPECT_EQ(value, 99);  // left as it was
    LONG id = 0;
    EXPECT_EQ(a->WriteBuffer(1, 0, Text("f1"), Text("v1"), &id), S_OK);
    EXPECT_EQ(id, 1234);

    // Objects in: a proxy of this connection by its handle, null as 0.
    EXPECT_EQ(a->Union(b), S_OK);
    EXPECT_EQ(a->Union(nullptr), S_OK);
    const std::vector<Request> unions = server.Requests(protocol::kQuery, 11);
    ASSERT_EQ(unions.size(), 2u);
    EXPECT_EQ(unions[0].ins[0], protocol::Value(ObjectHandle{10}));
    EXPECT_EQ(unions[1].ins[0], protocol::Value(ObjectHandle{0}));

    // The IDispatch slots answer locally; QueryInterface knows the
    // proxy's own interface only.
    UINT count = 5;
    EXPECT_EQ(a->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(a->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
    void* face = nullptr;
    EXPECT_EQ(a->QueryInterface(IID_IDispatch, &face), S_OK);
    EXPECT_EQ(face, static_cast<void*>(a));
    static_cast<IDispatch*>(face)->Release();
    EXPECT_EQ(a->QueryInterface(IID_IADOTable, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(a->QueryInterface(IID_IADOQueryInternal, &face), E_NOINTERFACE);

    for (IUnknown* object : std::initializer_list<IUnknown*>{a, b, table, db, engine}) object->Release();
}

// Two counts are kept apart: the caller's references, which stay local, and how often the server
// handed out the handle, which the last Release reports back.
TEST_F(ClientProxyTest, ObjectReachedTwiceIsOneProxyReleasedOnce) {
    FakeServer server(options_.socketPath, Script);
    ASSERT_TRUE(server.Start());
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    IADODatabase* first = nullptr;
    IADODatabase* second = nullptr;
    // The script answers 7 to both names, and the client must find the proxy it already has for
    // that handle.
    ASSERT_EQ(engine->OpenDatabase(Text("a"), &first), S_OK);
    ASSERT_EQ(engine->OpenDatabase(Text("A"), &second), S_OK);
    EXPECT_EQ(first, second);

    // References are counted here: AddRef and Release send nothing until
    // the last Release, which tells how many times the handle came.
    first->AddRef();
    first->Release();
    first->Release();
    EXPECT_TRUE(server.Requests(protocol::kControl, protocol::kRelease).empty());
    IADOTable* table = nullptr;
    ASSERT_EQ(second->GetTable(Text("t"), &table), S_OK);
    second->Release();
    table->Release();
    engine->Release();

    // The releases are one-way: wait (15,000 looks 2 ms apart) until the listener has read them.
    for (int i = 0; i < 15000 && server.Requests(protocol::kControl, protocol::kRelease).size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::vector<Request> releases = server.Requests(protocol::kControl, protocol::kRelease);
    ASSERT_EQ(releases.size(), 3u);
    EXPECT_EQ(releases[0].header.handle, 7u);
    // The count is 2 for the two opens, though three references were held; AddRef does not show in
    // it.
    EXPECT_EQ(releases[0].ins[0], protocol::Value(int32_t{2}));
    EXPECT_EQ(releases[1].header.handle, 8u);
    EXPECT_EQ(releases[1].ins[0], protocol::Value(int32_t{1}));
    EXPECT_EQ(releases[2].header.handle, 1001u);

    // A handle that comes back after its release is a new proxy.
    IADOEngine* again = NewEngine();
    IADODatabase* third = nullptr;
    ASSERT_EQ(again->OpenDatabase(Text("a"), &third), S_OK);
    third->Release();
    again->Release();
}

// Four ways to spoil a reply. The call that meets one fails, and from then on the other proxies of
// that connection are cut off too.
TEST_F(ClientProxyTest, CutOffCallFailsAndLaterCallsAreDisconnected) {
    struct Case {
        const char* name;
        Answer::Action action;
    };
    for (const Case& c : {Case{"closed", Answer::kClose}, Case{"off signature", Answer::kOffSignature},
                          Case{"other call id", Answer::kWrongCallId}, Case{"huge frame", Answer::kHugeFrame}}) {
        SCOPED_TRACE(c.name);
        client::ForgetCurrentConnection();
        FakeServer server(options_.socketPath, [&](const Request& r) {
            if (r.header.interfaceId == protocol::kEngine && r.header.method == 10) return Answer{S_OK, {}, c.action};
            return Script(r);
        });
        ASSERT_TRUE(server.Start());
        IADOEngine* engine = NewEngine();
        ASSERT_NE(engine, nullptr);
        IADODatabase* db = nullptr;
        ASSERT_EQ(engine->OpenDatabase(Text("x"), &db), S_OK);

        EXPECT_EQ(engine->WaitForMutex(), kCallFailed);
        EXPECT_EQ(engine->AddInstance(), RPC_E_DISCONNECTED);
        // Starts non-null to show that the proxy clears the out pointer even when it is
        // disconnected.
        BSTR name = reinterpret_cast<BSTR>(&name);
        EXPECT_EQ(db->GetDatabaseName(&name), RPC_E_DISCONNECTED);
        EXPECT_EQ(name, nullptr);

        // The next engine comes over a new connection; the old proxies stay
        // disconnected.
        IADOEngine* fresh = NewEngine();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->AddInstance(), S_OK);
        EXPECT_EQ(engine->AddInstance(), RPC_E_DISCONNECTED);
        // One connection for the old proxies and one for the new engine: a call on a disconnected
        // proxy does not connect again.
        EXPECT_EQ(server.Accepted(), 2);
        db->Release();
        engine->Release();
        fresh->Release();
        server.Stop();
    }
}

TEST_F(ClientProxyTest, ConnectionHoldsMonitorMutexWhileObjectsLive) {
    FakeServer server(options_.socketPath, Script);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(OpenMutexA(0, FALSE, "OrdavestMonitorMutex"), nullptr);
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    IADODatabase* db = nullptr;
    ASSERT_EQ(engine->OpenDatabase(Text("x"), &db), S_OK);
    // Leaves db as the connection's only object, so the checks below show that a database alone
    // keeps it open.
    engine->Release();

    HANDLE held = OpenMutexA(0, FALSE, "OrdavestMonitorMutex");
    EXPECT_NE(held, nullptr);
    // Must come before the last check: a named mutex lives while any handle to it is open, this
    // one included.
    CloseHandle(held);
    EXPECT_EQ(server.Open(), 1);

    // The last object gone, the connection and the mutex go with it.
    db->Release();
    // Looked at without waiting, as the mutex is given up within the last Release itself.
    EXPECT_EQ(OpenMutexA(0, FALSE, "OrdavestMonitorMutex"), nullptr);
    // The listener sees the end on its thread: wait (15,000 looks 2 ms apart) for it.
    for (int i = 0; i < 15000 && server.Open() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(server.Open(), 0);
}

TEST_F(ClientProxyTest, ObjectsOfAnotherConnectionAreRefused) {
    FakeServer server(options_.socketPath, Script);
    ASSERT_TRUE(server.Start());
    IADOEngine* engine = NewEngine();
    IADODatabase* db = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* here = nullptr;
    ASSERT_EQ(engine->OpenDatabase(Text("x"), &db), S_OK);
    ASSERT_EQ(db->GetTable(Text("t"), &table), S_OK);
    ASSERT_EQ(table->CreateQuery(Text("a"), nullptr, nullptr, nullptr, &here), S_OK);

    // Drops the connection as the current one while its objects live on, so the next engine opens
    // a second.
    client::ForgetCurrentConnection();
    IADOEngine* other = NewEngine();
    IADODatabase* otherDb = nullptr;
    IADOTable* otherTable = nullptr;
    IADOQuery* there = nullptr;
    ASSERT_EQ(other->OpenDatabase(Text("x"), &otherDb), S_OK);
    ASSERT_EQ(otherDb->GetTable(Text("t"), &otherTable), S_OK);
    ASSERT_EQ(otherTable->CreateQuery(Text("a"), nullptr, nullptr, nullptr, &there), S_OK);
    EXPECT_EQ(server.Accepted(), 2);

    // Both queries came as handle 9, so the number alone would name this connection's own query.
    // The proxy must tell the connections apart and refuse before anything is sent.
    EXPECT_EQ(here->Union(there), E_INVALIDARG);
    EXPECT_TRUE(server.Requests(protocol::kQuery, 11).empty());

    for (IUnknown* object : std::initializer_list<IUnknown*>{here, table, db, engine, there, otherTable, otherDb, other})
        object->Release();
}

}  // namespace

namespace {

TEST_F(ClientProxyTest, ServerGoneBetweenCallsIsNoticedByTheNextEngine) {
    auto server = std::make_unique<FakeServer>(options_.socketPath, Script);
    ASSERT_TRUE(server->Start());
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->AddInstance(), S_OK);
    // Joins the listener's thread, closes the connection and removes the socket file, so the next
    // listener can take the same path.
    server.reset();  // the server is killed while the client is idle

    server = std::make_unique<FakeServer>(options_.socketPath, Script);
    ASSERT_TRUE(server->Start());
    // There is no ForgetCurrentConnection before this: the client must find out by itself that its
    // current connection has ended, and make a new one.
    IADOEngine* fresh = NewEngine();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->AddInstance(), S_OK);
    // The old proxy is not carried over to the new server, where handle 1001 now names the fresh
    // engine.
    EXPECT_EQ(engine->AddInstance(), RPC_E_DISCONNECTED);
    engine->Release();
    fresh->Release();
}

}  // namespace

namespace {

// A listener that runs under another account is not this account's server.
// Only root can listen as another account; others skip.
TEST_F(ClientProxyTest, ServerOfAnotherAccountIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another account";
    const std::string shared = folder_ / "shared";
    // Search permission for others lets the second account reach the folder inside without listing
    // this one.
    chmod(folder_.path().c_str(), 0711);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // mkdir's mode is cut down by the umask, so the write permission is set again.
    chmod(shared.c_str(), 0777);
    options_.socketPath = shared + "/server";
    FakeServer server(options_.socketPath, Script);
    // The kernel records the listener's account when it starts listening.
    ASSERT_EQ(seteuid(65534), 0);
    // Kept in a variable and checked only after the return to root: a failed ASSERT here would
    // leave the process under the other account.
    const bool started = server.Start();
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_TRUE(started);

    void* out = &out;
    EXPECT_EQ(client::CreateServerObject(CLSID_ADOEngine, IID_IUnknown, &out, options_), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    // Gives the listener's thread up to about a second to take the connection before its requests
    // are looked at; running out is no failure.
    for (int i = 0; i < 500 && server.Accepted() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(server.Requests().empty());  // not even a hello
}

}  // namespace
