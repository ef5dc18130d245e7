// The server's objects and the dispatch of requests to them: the bound
// methods against the wire's table, the engine's instance count, the
// directly created objects, handles and their references.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Interfaces/Ordavest.h"
#include "Platform/process/Process.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/OrdavestCallList.h"
#include "Tools/Ordavest/protocol/WireSignatures.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/process/CallDispatcher.h"
#include "Tools/Ordavest/process/ServerModule.h"

namespace {

namespace wire = ordavest::protocol;
using ordavest::CallOutcome;
using ordavest::HandleTable;
using ordavest::ServerModule;

// The tests play the part of a connected client: a Session holds the handle table and the hello
// flag, and its Request hands ready-made values to DispatchRequest, which finds the object behind
// the handle and calls the bound method. The hello has to come before Create, and Create before
// any call on an object, because handles live in the session's table. Leaks and early releases
// show in the module's lock count, which is compared with its value before the test. The first two
// tests need no session: they hold the bound methods and the call lists against the wire's
// signatures and the vtables.
TEST(ServerDispatch, EveryMethodOfTheWireIsBoundWithItsKinds) {
    const auto bound = ordavest::BoundMethods();
    // The loop below walks only the bound methods, so a signature of the wire that nothing is
    // bound to would show up only in this count.
    ASSERT_EQ(bound.size(), wire::InterfaceSignatures().size());
    // A number out that the method may leave untouched is a LONG* as well.
    auto same = [](const wire::ValueSpec& a, const wire::ValueSpec& b) {
        auto kind = [](wire::ValueKind k) { return k == wire::ValueKind::kOptionalI32 ? wire::ValueKind::kI32 : k; };
        // The object's interface matters only for object values. Testing the kind of a alone is
        // enough, since the first comparison has already found both kinds equal.
        return kind(a.kind) == kind(b.kind) && (a.kind != wire::ValueKind::kObject || a.object == b.object);
    };
    for (const auto& method : bound) {
        const wire::Signature* signature = wire::FindSignature(method.interfaceId, method.method);
        ASSERT_NE(signature, nullptr) << method.interfaceId << "/" << method.method;
        // Both sizes are asserted, not just expected, because the loops below index the
        // signature's lists by the bound method's length.
        ASSERT_EQ(method.ins.size(), signature->In().size()) << signature->name;
        ASSERT_EQ(method.outs.size(), signature->Out().size()) << signature->name;
        for (std::size_t i = 0; i < method.ins.size(); ++i)
            EXPECT_TRUE(same(method.ins[i], signature->In()[i])) << signature->name << " in " << i;
        for (std::size_t i = 0; i < method.outs.size(); ++i)
            EXPECT_TRUE(same(method.outs[i], signature->Out()[i])) << signature->name << " out " << i;
    }
}

// The call lists number each interface method by its place in the
// interface's vtable.  A pointer to a virtual member holds, in the Itanium
// C++ ABI, one plus the method's byte offset in the vtable.
template <class M>
std::size_t VtableSlotOf(M method) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjust;
    };
    // Fails the build where a member pointer is not two machine words, since the copy below would
    // then read a wrong layout.
    static_assert(sizeof(M) == sizeof(Representation));
    Representation r{};
    // The bytes are copied because the language has no cast from a member pointer to an integer or
    // a struct.
    std::memcpy(&r, &method, sizeof r);
    if ((r.pointer & 1) == 0) return 0;  // not virtual
    // With 8-byte pointers, slot 13 lies at offset 104 and is held as 105; (105 - 1) / 8 gives 13
    // again.
    return (r.pointer - 1) / sizeof(void*);
}

TEST(ServerDispatch, CallListSlotsAreTheInterfacesVtableSlots) {
    // Counts the rows really compared. Without it the test would also pass if a list were empty or
    // the class filter below skipped too much.
    std::size_t checked = 0;
// Each list calls this macro once per row, so every row becomes its own expectation. Rows that
// name CADOQuery as their class are neither compared nor counted, which accounts for the 3
// subtracted at the end.
#define SERVER_OBJECTS_SLOT_ROW(cls, slot, method, ins, outs)                               \
    if constexpr (!std::is_same_v<cls, CADOQuery>) {                                         \
        EXPECT_EQ(VtableSlotOf(&cls::method), std::size_t{slot}) << #cls "::" #method;       \
        ++checked;                                                                           \
    }
    ORDAVEST_ENGINE_CALLS(SERVER_OBJECTS_SLOT_ROW)
    ORDAVEST_DATABASE_CALLS(SERVER_OBJECTS_SLOT_ROW)
    ORDAVEST_TABLE_CALLS(SERVER_OBJECTS_SLOT_ROW)
    ORDAVEST_QUERY_CALLS(SERVER_OBJECTS_SLOT_ROW)
#undef SERVER_OBJECTS_SLOT_ROW
    EXPECT_EQ(checked, wire::InterfaceSignatures().size() - 3);  // all but the read-ahead calls
}

// A connection's state without a socket: its table and its hello.
struct Session {
    HandleTable table;
    bool hello = false;

    // Passes the session's own table and flag to the dispatcher, so what one request changes, such
    // as the hello or a new handle, is there for the next. The values are not encoded or decoded
    // on the way, so they must already have the kinds the method's signature names.
    CallOutcome Request(uint32_t handle, uint16_t interfaceId, uint16_t method, std::vector<wire::Value> ins = {}) {
        wire::Request request;
        request.header = {1, handle, interfaceId, method};
        request.signature = wire::FindSignature(interfaceId, method);
        request.ins = std::move(ins);
        CallOutcome outcome;
        ordavest::DispatchRequest(table, hello, request, outcome);
        return outcome;
    }
    // Handle 0 addresses the connection itself and not an object. A result of 0 means that the
    // creation failed, so the tests check for it before they use the handle.
    uint32_t Create(uint16_t interfaceId) {
        const CallOutcome outcome = Request(0, wire::kControl, wire::kCreateInstance, {int32_t{interfaceId}});
        return outcome.hr == S_OK ? std::get<wire::ObjectHandle>(outcome.outs.at(0)).handle : 0;
    }
};

// A request before the hello is not answered with an error code: the connection is to be closed
// without a reply, and no object is left in the table. The same session then still accepts a
// hello.
TEST(ServerDispatch, NothingButTheHelloComesFirst) {
    Session session;
    CallOutcome outcome = session.Request(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kEngine}});
    EXPECT_TRUE(outcome.closeConnection);
    EXPECT_FALSE(outcome.reply);
    EXPECT_EQ(session.table.size(), 0u);

    outcome = session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(std::get<int32_t>(outcome.outs.at(0)), wire::kProtocolVersion);
    EXPECT_FALSE(outcome.closeConnection);
}

TEST(ServerDispatch, ReleaseInstanceGivesTheProcessIdOnlyFromACountOfOne) {
    // The count belongs to the whole process, so it is compared with its value at the start and
    // not with 0.
    const LONG before = ServerModule::Instance().GetLockCount();
    {
        // The session lives in an inner block so that its handle table is destroyed, and the
        // engine released, before the last check of the lock count.
        Session session;
        session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
        const uint32_t engine = session.Create(wire::kEngine);
        ASSERT_NE(engine, 0u);
        EXPECT_EQ(ServerModule::Instance().GetLockCount(), before + 1);

        // The engine's instance count is separate from its COM references. This call takes it from
        // 0 to 1, so the release that follows starts from one and must answer with the process id.
        EXPECT_EQ(session.Request(engine, wire::kEngine, 13).hr, S_OK);    // AddInstance
        CallOutcome outcome = session.Request(engine, wire::kEngine, 14);  // ReleaseInstance
        ASSERT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(std::get<std::optional<int32_t>>(outcome.outs.at(0)),
                  std::optional<int32_t>(static_cast<int32_t>(GetCurrentProcessId())));

        // Two more calls bring the count to 2. Of the three releases after them only the middle
        // one starts from one; the others succeed too but carry an empty optional.
        session.Request(engine, wire::kEngine, 13);
        session.Request(engine, wire::kEngine, 13);
        outcome = session.Request(engine, wire::kEngine, 14);
        EXPECT_EQ(std::get<std::optional<int32_t>>(outcome.outs.at(0)), std::nullopt);  // 2 -> 1
        outcome = session.Request(engine, wire::kEngine, 14);
        EXPECT_NE(std::get<std::optional<int32_t>>(outcome.outs.at(0)), std::nullopt);  // 1 -> 0
        outcome = session.Request(engine, wire::kEngine, 14);
        EXPECT_EQ(std::get<std::optional<int32_t>>(outcome.outs.at(0)), std::nullopt);  // 0 -> -1

        outcome = session.Request(engine, wire::kEngine, 12);  // GetErrorText
        EXPECT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(std::get<std::string>(outcome.outs.at(0)), "");
        outcome = session.Request(engine, wire::kEngine, 7, {std::string("c:\\a.mdb")});  // OpenDatabase
        EXPECT_EQ(outcome.hr, E_FAIL);  // no such file
        // A failed call has no out values, so outs must not be indexed before the result code is
        // known to be a success.
        EXPECT_TRUE(outcome.outs.empty());
    }
    // The connection's end released the engine.
    EXPECT_EQ(ServerModule::Instance().GetLockCount(), before);
}

TEST(ServerDispatch, WaitForMutexSetsTheModulesFlag) {
    Session session;
    session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
    const uint32_t engine = session.Create(wire::kEngine);
    // The flag belongs to the module and outlives the session. It is cleared first so that the
    // call must be what sets it, and cleared again at the end for the tests that follow.
    ServerModule::Instance().SetWaitForMonitor(false);
    EXPECT_EQ(session.Request(engine, wire::kEngine, 10).hr, S_OK);
    EXPECT_TRUE(ServerModule::Instance().WaitForMonitor());
    ServerModule::Instance().SetWaitForMonitor(false);
}

// The two error codes tell how far a request came: E_INVALIDARG means a handle or class was
// refused before the method ran, E_FAIL that the method itself ran and failed.
TEST(ServerDispatch, HandlesOfOtherConnectionsOrInterfacesAreInvalidArguments) {
    Session session;
    session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
    const uint32_t engine = session.Create(wire::kEngine);
    const uint32_t query = session.Create(wire::kQuery);
    ASSERT_NE(query, 0u);

    EXPECT_EQ(session.Request(engine + 1000, wire::kEngine, 13).hr, E_INVALIDARG);  // unknown handle
    EXPECT_EQ(session.Request(engine, wire::kQuery, 12).hr, E_INVALIDARG);          // engine as a query
    // Union's argument: unknown, of another interface, null, a query.
    EXPECT_EQ(session.Request(query, wire::kQuery, 11, {wire::ObjectHandle{4711}}).hr, E_INVALIDARG);
    EXPECT_EQ(session.Request(query, wire::kQuery, 11, {wire::ObjectHandle{engine}}).hr, E_INVALIDARG);
    // Handle 0 stands for a null object and passes the handle check, as does a handle of the right
    // interface in the next line. Both reach the method, which fails because this query was
    // created directly and has no table behind it.
    EXPECT_EQ(session.Request(query, wire::kQuery, 11, {wire::ObjectHandle{0}}).hr, E_FAIL);
    EXPECT_EQ(session.Request(query, wire::kQuery, 11, {wire::ObjectHandle{query}}).hr, E_FAIL);
    // An unknown class.
    const CallOutcome outcome = session.Request(0, wire::kControl, wire::kCreateInstance, {int32_t{9}});
    EXPECT_EQ(outcome.hr, E_INVALIDARG);
}

TEST(ServerDispatch, DirectlyCreatedObjectsFailEveryCallButTheirErrorText) {
    Session session;
    session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
    // Each row holds a call with its arguments and, last, the number of the same interface's error
    // text method, which is asked after the failure.
    const struct {
        uint16_t interfaceId;
        uint16_t method;
        std::vector<wire::Value> ins;
        uint16_t errorText;
    } cases[] = {
        {wire::kDatabase, 7, {std::string("Bilder")}, 13},  // GetTable
        {wire::kDatabase, 12, {}, 13},                      // ReleaseInstance
        {wire::kTable, 8, {std::string("$ID$"), std::string(), std::string(), std::string()}, 14},
        {wire::kTable, 16, {}, 14},                       // GetIDFieldCounter
        {wire::kQuery, 14, {}, 37},                       // GetRecordPos
        {wire::kQuery, 15, {wire::Position{3, 17}}, 37},  // GoToRecord
        {wire::kQuery, 28, {std::string("Wert")}, 37},    // GetDoubleData
    };
    for (const auto& c : cases) {
        // Every row gets a fresh object, so an error text cannot stem from an earlier row.
        const uint32_t handle = session.Create(c.interfaceId);
        ASSERT_NE(handle, 0u);
        const CallOutcome outcome = session.Request(handle, c.interfaceId, c.method, c.ins);
        EXPECT_EQ(outcome.hr, E_FAIL) << c.interfaceId << "/" << c.method;
        EXPECT_TRUE(outcome.outs.empty());
        const CallOutcome text = session.Request(handle, c.interfaceId, c.errorText);
        EXPECT_EQ(text.hr, S_OK);
        EXPECT_EQ(text.outs.size(), 1u);
    }
}

TEST(ServerDispatch, AnObjectHandedOutTwiceKeepsItsHandleUntilEveryReferenceIsReleased) {
    const LONG before = ServerModule::Instance().GetLockCount();
    HandleTable table;
    IADOEngine* engine = nullptr;
    ASSERT_EQ(CADOEngine::CreateInstance(&engine), S_OK);
    engine->AddRef();  // a second reference, handed out again below
    // The table takes over the reference it is given: the test never releases the engine itself.
    // The second call finds the same object and raises clientRefs to 2 instead of using another
    // handle.
    const uint32_t handle = table.HandOut(engine, wire::kEngine);
    EXPECT_EQ(table.HandOut(engine, wire::kEngine), handle);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.Find(handle)->clientRefs, 2u);
    // The first release takes clientRefs from 2 to 1 and leaves the engine alive, as the lock
    // count shows. The second takes it to 0, which removes the entry and destroys the engine.
    EXPECT_TRUE(table.Release(handle, 1));
    EXPECT_EQ(ServerModule::Instance().GetLockCount(), before + 1);
    EXPECT_TRUE(table.Release(handle, 1));
    EXPECT_EQ(table.Find(handle), nullptr);
    EXPECT_EQ(ServerModule::Instance().GetLockCount(), before);
    // A handle that is already gone is reported as false and changes nothing.
    EXPECT_FALSE(table.Release(handle, 1));
}

TEST(ServerDispatch, AnObjectBeyondTheHandleLimitClosesTheConnection) {
    const LONG before = ServerModule::Instance().GetLockCount();
    Session session;
    session.Request(0, wire::kControl, wire::kHello, {int32_t{1}});
    for (std::size_t i = 0; i < HandleTable::kMaxHandles; ++i) ASSERT_NE(session.Create(wire::kQuery), 0u);
    // Sent with Request and not with Create, because the outcome's flags are what matters here and
    // Create would reduce them to a handle.
    const CallOutcome outcome = session.Request(0, wire::kControl, wire::kCreateInstance, {int32_t{wire::kQuery}});
    EXPECT_TRUE(outcome.closeConnection);
    EXPECT_FALSE(outcome.reply);
    // The refused object is gone at once, the others with the connection.
    EXPECT_EQ(ServerModule::Instance().GetLockCount(), before + LONG{HandleTable::kMaxHandles});
    // Called by hand so that the count can be checked while the session still exists; its end then
    // finds an empty table.
    session.table.ReleaseAll();
    EXPECT_EQ(ServerModule::Instance().GetLockCount(), before);
}

TEST(ServerObjects, TheEngineTracesItsBirthAndEnd) {
    TraceLog::sf_InitTrace(nullptr, false);
    IADOEngine* engine = nullptr;
    ASSERT_EQ(CADOEngine::CreateInstance(&engine), S_OK);
    // Only the latest entry is looked at, so nothing that traces may come between the creation and
    // this line.
    EXPECT_NE(std::string(TraceLog::GetLastLogEntry()).find("Creating CADOEngine"), std::string::npos);
    engine->Release();
    EXPECT_NE(std::string(TraceLog::GetLastLogEntry()).find("Destroying CADOEngine"), std::string::npos);
}

TEST(ServerObjects, QueriesAnswerTheirInterfacesAndNoTypeInformation) {
    IADOQuery* query = nullptr;
    ASSERT_EQ(CADOQuery::CreateInstance(&query), S_OK);
    IADOQueryInternal* internal = nullptr;
    ASSERT_EQ(query->QueryInterface(IID_IADOQueryInternal, reinterpret_cast<void**>(&internal)), S_OK);
    void* object = nullptr;
    EXPECT_EQ(internal->GetQueryObject(&object), S_OK);
    // The void pointer must be the address of the CADOQuery object itself. A pointer to one of its
    // interface parts could differ, and a caller casting it back would then work on a wrong
    // address.
    EXPECT_EQ(object, static_cast<CADOQuery*>(query));
    internal->Release();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(query->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // Starts at a value other than 0, so the check below proves that the method wrote the count.
    UINT count = 7;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    dispatch->Release();
    IUnknown* other = nullptr;
    // A refused interface hands out no reference, so there is nothing to release for it.
    EXPECT_EQ(query->QueryInterface(IID_IADOEngine, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    query->Release();
}

}  // namespace
