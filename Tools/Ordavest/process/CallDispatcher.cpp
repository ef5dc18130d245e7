#include "Tools/Ordavest/process/CallDispatcher.h"

#include <tuple>
#include <type_traits>

#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"

namespace ordavest {

namespace {

using protocol::InterfaceId;
using protocol::ObjectHandle;
using protocol::Position;
using protocol::Value;
using protocol::ValueKind;
using protocol::ValueSpec;

// What one call of a method works with.
struct CallContext {
    HandleTable& table;
    const protocol::Signature& signature;
    std::span<const Value> ins;
    std::vector<Value>& outs;
    std::size_t nextIn = 0;
    std::size_t nextOut = 0;
    bool tableFull = false;

    // The next in as T; null when the ins run short or the kind differs
    // (the bound method and the wire's table disagree).
    template <class T>
    const T* NextIn() {
        if (nextIn >= ins.size()) return nullptr;
        return std::get_if<T>(&ins[nextIn++]);
    }
    ValueKind NextOutKind() {
        const auto outSpecs = signature.Out();
        return nextOut < outSpecs.size() ? outSpecs[nextOut++].kind : ValueKind::kI32;
    }
};

template <class I>
constexpr InterfaceId kInterfaceOf = protocol::kControl;
template <>
constexpr InterfaceId kInterfaceOf<IADOEngine> = protocol::kEngine;
template <>
constexpr InterfaceId kInterfaceOf<IADODatabase> = protocol::kDatabase;
template <>
constexpr InterfaceId kInterfaceOf<IADOTable> = protocol::kTable;
template <>
constexpr InterfaceId kInterfaceOf<IADOQuery> = protocol::kQuery;

// How a C++ parameter travels: Load before the call (ins from the request,
// outs made ready), Get as the argument, Store after the call (outs of a
// success into the reply), and clean-up in the destructor.
template <class T>
struct Arg;

template <>
struct Arg<BSTR> {
    BSTR value = nullptr;
    ~Arg() { SysFreeString(value); }
    static void Describe(BoundMethod& b) { b.ins.push_back({ValueKind::kText}); }
    HRESULT Load(CallContext& c) {
        const std::string* text = c.NextIn<std::string>();
        if (text == nullptr) return E_FAIL;
        value = platform::com::BstrFromCp1252(*text);
        return value != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    BSTR Get() { return value; }
    void Store(CallContext&, HRESULT&) {}
};

template <>
struct Arg<LONG> {
    LONG value = 0;
    static void Describe(BoundMethod& b) { b.ins.push_back({ValueKind::kI32}); }
    HRESULT Load(CallContext& c) {
        const int32_t* number = c.NextIn<int32_t>();
        if (number == nullptr) return E_FAIL;
        value = *number;
        return S_OK;
    }
    LONG Get() { return value; }
    void Store(CallContext&, HRESULT&) {}
};

template <>
struct Arg<VARIANT> {
    VARIANT value{};
    static void Describe(BoundMethod& b) { b.ins.push_back({ValueKind::kPosition}); }
    HRESULT Load(CallContext& c) {
        const Position* position = c.NextIn<Position>();
        if (position == nullptr) return E_FAIL;
        VariantInit(&value);
        value.vt = position->vt;
        value.ullVal = position->bits;
        return S_OK;
    }
    VARIANT Get() { return value; }
    void Store(CallContext&, HRESULT&) {}
};

// An object in: the connection's object behind the handle (0: null), held
// for the length of the call.
template <class I>
struct ObjectIn {
    I* value = nullptr;
    ~ObjectIn() {
        if (value != nullptr) value->Release();
    }
    static void Describe(BoundMethod& b) { b.ins.push_back({ValueKind::kObject, kInterfaceOf<I>}); }
    HRESULT Load(CallContext& c) {
        const ObjectHandle* handle = c.NextIn<ObjectHandle>();
        if (handle == nullptr) return E_FAIL;
        if (handle->handle == 0) return S_OK;
        const HandleEntry* entry = c.table.Find(handle->handle);
        if (entry == nullptr || entry->interfaceId != kInterfaceOf<I>) return E_INVALIDARG;
        value = static_cast<I*>(entry->face);
        value->AddRef();
        return S_OK;
    }
    I* Get() { return value; }
    void Store(CallContext&, HRESULT&) {}
};
template <>
struct Arg<IADOQuery*> : ObjectIn<IADOQuery> {};

template <>
struct Arg<BSTR*> {
    BSTR value = nullptr;
    ~Arg() { SysFreeString(value); }
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kText}); }
    HRESULT Load(CallContext& c) {
        c.NextOutKind();
        return S_OK;
    }
    BSTR* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (SUCCEEDED(hr)) c.outs.emplace_back(platform::com::Cp1252FromBstr(value));
    }
};

// A number out.  Where the wire allows the method to leave it untouched, a
// value the method cannot give (no process id, count or position is the
// smallest 32-bit number) tells that it did.
// Bytes out as they are (the read-ahead block).
template <>
struct Arg<std::string*> {
    std::string value;
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kText}); }
    HRESULT Load(CallContext& c) {
        c.NextOutKind();
        return S_OK;
    }
    std::string* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (SUCCEEDED(hr)) c.outs.emplace_back(std::move(value));
    }
};

template <>
struct Arg<LONG*> {
    static constexpr LONG kUntouched = INT32_MIN;
    LONG value = 0;
    bool optional = false;
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kI32}); }
    HRESULT Load(CallContext& c) {
        optional = c.NextOutKind() == ValueKind::kOptionalI32;
        if (optional) value = kUntouched;
        return S_OK;
    }
    LONG* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (FAILED(hr)) return;
        if (!optional) {
            c.outs.emplace_back(int32_t{value});
        } else {
            c.outs.emplace_back(value != kUntouched ? std::optional<int32_t>(value) : std::nullopt);
        }
    }
};

template <>
struct Arg<double*> {
    double value = 0;
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kF64}); }
    HRESULT Load(CallContext& c) {
        c.NextOutKind();
        return S_OK;
    }
    double* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (SUCCEEDED(hr)) c.outs.emplace_back(value);
    }
};

template <>
struct Arg<VARIANT*> {
    VARIANT value{};
    Arg() { VariantInit(&value); }
    ~Arg() { VariantClear(&value); }
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kPosition}); }
    HRESULT Load(CallContext& c) {
        c.NextOutKind();
        return S_OK;
    }
    VARIANT* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (FAILED(hr)) return;
        // Only scalar positions travel; a position of another type cannot
        // reach the client.
        if (!protocol::PositionTypeAllowed(value.vt)) {
            hr = DISP_E_BADVARTYPE;
            return;
        }
        c.outs.emplace_back(Position{value.vt, value.ullVal});
    }
};

// An object out: handed to the client through the table.
template <class I>
struct ObjectOut {
    I* value = nullptr;
    ~ObjectOut() {
        if (value != nullptr) value->Release();
    }
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kObject, kInterfaceOf<I>}); }
    HRESULT Load(CallContext& c) {
        c.NextOutKind();
        return S_OK;
    }
    I** Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (FAILED(hr)) return;
        uint32_t handle = 0;
        if (value != nullptr) {
            I* object = value;
            value = nullptr;  // the table takes the reference
            handle = c.table.HandOut(object, kInterfaceOf<I>);
            if (handle == 0) c.tableFull = true;
        }
        c.outs.emplace_back(ObjectHandle{handle});
    }
};
template <>
struct Arg<IADODatabase**> : ObjectOut<IADODatabase> {};
template <>
struct Arg<IADOTable**> : ObjectOut<IADOTable> {};
template <>
struct Arg<IADOQuery**> : ObjectOut<IADOQuery> {};

template <class M>
struct MethodTraits;
template <class I, class... Args>
struct MethodTraits<HRESULT (I::*)(Args...)> {
    using Interface = I;
    using Holders = std::tuple<Arg<Args>...>;
};

// The object behind a face of its interface; the query's own calls reach
// the query object through its IADOQuery face.
template <class I>
I* FaceAs(IUnknown* face) {
    return static_cast<I*>(face);
}
template <>
CADOQuery* FaceAs<CADOQuery>(IUnknown* face) {
    return static_cast<CADOQuery*>(static_cast<IADOQuery*>(face));
}

template <auto kMethod>
HRESULT CallMethod(IUnknown* target, CallContext& c) {
    using Traits = MethodTraits<decltype(kMethod)>;
    typename Traits::Holders holders;
    HRESULT hr = std::apply(
        [&c](auto&... h) {
            HRESULT r = S_OK;
            ((r = SUCCEEDED(r) ? h.Load(c) : r), ...);
            return r;
        },
        holders);
    if (FAILED(hr)) return hr;
    auto* object = FaceAs<typename Traits::Interface>(target);
    hr = std::apply([object](auto&... h) { return (object->*kMethod)(h.Get()...); }, holders);
    std::apply([&c, &hr](auto&... h) { (h.Store(c, hr), ...); }, holders);
    if (FAILED(hr)) c.outs.clear();
    return hr;
}

template <auto kMethod>
BoundMethod DescribeMethod() {
    using Holders = typename MethodTraits<decltype(kMethod)>::Holders;
    BoundMethod b{};
    [&b]<class... H>(std::tuple<H...>*) { (H::Describe(b), ...); }(static_cast<Holders*>(nullptr));
    return b;
}

struct Binding {
    uint16_t interfaceId;
    uint16_t method;
    HRESULT (*call)(IUnknown*, CallContext&);
    BoundMethod (*describe)();
};

template <auto kMethod>
constexpr Binding Bind(uint16_t interfaceId, uint16_t method) {
    return {interfaceId, method, &CallMethod<kMethod>, &DescribeMethod<kMethod>};
}

using protocol::kDatabase;
using protocol::kEngine;
using protocol::kQuery;
using protocol::kTable;

constexpr uint16_t kNextAheadSlot = 41;

const Binding kBindings[] = {
    Bind<&IADOEngine::OpenDatabase>(kEngine, 7),
    Bind<&IADOEngine::CreateDatabase>(kEngine, 8),
    Bind<&IADOEngine::IsADO21Installed>(kEngine, 9),
    Bind<&IADOEngine::WaitForMutex>(kEngine, 10),
    Bind<&IADOEngine::CompactDatabase>(kEngine, 11),
    Bind<&IADOEngine::GetErrorText>(kEngine, 12),
    Bind<&IADOEngine::AddInstance>(kEngine, 13),
    Bind<&IADOEngine::ReleaseInstance>(kEngine, 14),
    Bind<&IADOEngine::RepairDatabase>(kEngine, 15),

    Bind<&IADODatabase::GetTable>(kDatabase, 7),
    Bind<&IADODatabase::AddTable>(kDatabase, 8),
    Bind<&IADODatabase::FirstTimeCalled>(kDatabase, 9),
    Bind<&IADODatabase::UsedInstances>(kDatabase, 10),
    Bind<&IADODatabase::AddInstance>(kDatabase, 11),
    Bind<&IADODatabase::ReleaseInstance>(kDatabase, 12),
    Bind<&IADODatabase::GetErrorText>(kDatabase, 13),
    Bind<&IADODatabase::GetDatabaseName>(kDatabase, 14),
    Bind<&IADODatabase::ExecSQL>(kDatabase, 15),

    Bind<&IADOTable::AddField>(kTable, 7),
    Bind<&IADOTable::CreateQuery>(kTable, 8),
    Bind<&IADOTable::AddIndex>(kTable, 9),
    Bind<&IADOTable::CreateSQLQuery>(kTable, 10),
    Bind<&IADOTable::DelField>(kTable, 11),
    Bind<&IADOTable::AddFieldLongInit>(kTable, 12),
    Bind<&IADOTable::AddFieldStringInit>(kTable, 13),
    Bind<&IADOTable::GetErrorText>(kTable, 14),
    Bind<&IADOTable::SetIDFieldCounter>(kTable, 15),
    Bind<&IADOTable::GetIDFieldCounter>(kTable, 16),
    Bind<&IADOTable::ExecuteUpdatingSQLQuery>(kTable, 17),
    Bind<&IADOTable::ExecuteSQLQuery>(kTable, 18),
    Bind<&IADOTable::TryTableLock>(kTable, 19),
    Bind<&IADOTable::TableUnlock>(kTable, 20),

    Bind<&IADOQuery::SelectAll>(kQuery, 7),
    Bind<&IADOQuery::SelectLong>(kQuery, 8),
    Bind<&IADOQuery::SelectString>(kQuery, 9),
    Bind<&IADOQuery::ClearSelection>(kQuery, 10),
    Bind<&IADOQuery::Union>(kQuery, 11),
    Bind<&IADOQuery::First>(kQuery, 12),
    Bind<&IADOQuery::Next>(kQuery, 13),
    Bind<&IADOQuery::GetRecordPos>(kQuery, 14),
    Bind<&IADOQuery::GoToRecord>(kQuery, 15),
    Bind<&IADOQuery::GetInvalidRecordPos>(kQuery, 16),
    Bind<&IADOQuery::IsValidRecordPos>(kQuery, 17),
    Bind<&IADOQuery::SetIndex>(kQuery, 18),
    Bind<&IADOQuery::SeekGuid>(kQuery, 19),
    Bind<&IADOQuery::SeekLong>(kQuery, 20),
    Bind<&IADOQuery::SeekString>(kQuery, 21),
    Bind<&IADOQuery::SetLongData>(kQuery, 22),
    Bind<&IADOQuery::SetStringData>(kQuery, 23),
    Bind<&IADOQuery::SetGUIDData>(kQuery, 24),
    Bind<&IADOQuery::GetLongData>(kQuery, 25),
    Bind<&IADOQuery::GetStringData>(kQuery, 26),
    Bind<&IADOQuery::GetGUIDData>(kQuery, 27),
    Bind<&IADOQuery::GetDoubleData>(kQuery, 28),
    Bind<&IADOQuery::NewRecord>(kQuery, 29),
    Bind<&IADOQuery::RemoveRecord>(kQuery, 30),
    Bind<&IADOQuery::WriteBuffer>(kQuery, 31),
    Bind<&IADOQuery::TryTableLock>(kQuery, 32),
    Bind<&IADOQuery::TableUnlock>(kQuery, 33),
    Bind<&IADOQuery::HasValidBuffer>(kQuery, 34),
    Bind<&IADOQuery::GetMaxFiltered>(kQuery, 35),
    Bind<&IADOQuery::SetMaxFiltered>(kQuery, 36),
    Bind<&IADOQuery::GetErrorText>(kQuery, 37),
    Bind<&IADOQuery::WriteBufferInternal>(kQuery, 38),
    Bind<&IADOQuery::SetLogReadFailuresMode>(kQuery, 39),
    Bind<&CADOQuery::FirstAhead>(kQuery, 40),
    Bind<&CADOQuery::NextAhead>(kQuery, kNextAheadSlot),
    Bind<&CADOQuery::StandOn>(kQuery, 42),
};

const Binding* FindBinding(uint16_t interfaceId, uint16_t method) {
    for (const Binding& binding : kBindings)
        if (binding.interfaceId == interfaceId && binding.method == method) return &binding;
    return nullptr;
}

template <class I, class Object>
HRESULT Create(IUnknown** face) {
    I* object = nullptr;
    const HRESULT hr = Object::CreateInstance(&object);
    *face = object;
    return hr;
}

}  // namespace

void InvokeInterfaceMethod(HandleTable& table, IUnknown* target, const protocol::Signature& signature,
                           std::span<const Value> ins, CallOutcome& outcome) {
    outcome.outs.clear();
    const Binding* binding = FindBinding(signature.interfaceId, signature.method);
    if (binding == nullptr) {
        outcome.hr = E_NOTIMPL;
        return;
    }
    CallContext context{table, signature, ins, outcome.outs};
    outcome.hr = binding->call(target, context);
    if (context.tableFull) outcome.closeConnection = true;
}

HRESULT CreateServerInstance(uint16_t interfaceId, IUnknown** face) {
    *face = nullptr;
    switch (interfaceId) {
        case protocol::kEngine: return Create<IADOEngine, CADOEngine>(face);
        case protocol::kDatabase: return Create<IADODatabase, CADODatabase>(face);
        case protocol::kTable: return Create<IADOTable, CADOTable>(face);
        case protocol::kQuery: return Create<IADOQuery, CADOQuery>(face);
        default: return E_INVALIDARG;
    }
}

void DispatchRequest(HandleTable& table, bool& helloDone, const protocol::Request& request, CallOutcome& outcome) {
    outcome = CallOutcome{};
    const protocol::RequestHeader& header = request.header;
    outcome.reply = !request.signature->oneWay;
    if (!helloDone) {
        if (header.interfaceId != protocol::kControl || header.method != protocol::kHello) {
            outcome.reply = false;
            outcome.closeConnection = true;
            return;
        }
        helloDone = true;
    }
    if (header.interfaceId == protocol::kControl) {
        const int32_t* number = std::get_if<int32_t>(&request.ins.at(0));
        if (number == nullptr) {
            outcome.reply = false;
            outcome.closeConnection = true;
            return;
        }
        switch (header.method) {
            case protocol::kHello: outcome.outs.emplace_back(protocol::kProtocolVersion); return;
            case protocol::kCreateInstance: {
                IUnknown* face = nullptr;
                outcome.hr = *number > 0 && *number < protocol::kInterfaceCount
                                 ? CreateServerInstance(static_cast<uint16_t>(*number), &face)
                                 : E_INVALIDARG;
                if (FAILED(outcome.hr)) return;
                const uint32_t handle = table.HandOut(face, static_cast<uint16_t>(*number));
                if (handle == 0) {
                    outcome.reply = false;
                    outcome.closeConnection = true;
                    return;
                }
                outcome.outs.emplace_back(ObjectHandle{handle});
                return;
            }
            case protocol::kRelease:
                if (*number > 0) table.Release(header.handle, static_cast<uint32_t>(*number));
                return;
            default:
                outcome.reply = false;
                outcome.closeConnection = true;
                return;
        }
    }
    const HandleEntry* entry = table.Find(header.handle);
    if (entry == nullptr || entry->interfaceId != header.interfaceId) {
        outcome.hr = E_INVALIDARG;
        return;
    }
    // The call holds its object: a release that a drain serves meanwhile
    // must not end it under the running method.
    IUnknown* target = entry->face;
    // A prepared walk block serves only the NextAhead it was made for.
    if (header.interfaceId == protocol::kQuery && header.method != kNextAheadSlot)
        FaceAs<CADOQuery>(target)->DropPrepared();
    target->AddRef();
    InvokeInterfaceMethod(table, target, *request.signature, request.ins, outcome);
    target->Release();
}

bool WalkAheadWaiting() { return CADOQuery::NextToPrepare() != nullptr; }

void PrepareWalkAhead() {
    if (CADOQuery* query = CADOQuery::NextToPrepare()) query->PrepareAhead();
}

std::vector<BoundMethod> BoundMethods() {
    std::vector<BoundMethod> methods;
    for (const Binding& binding : kBindings) {
        BoundMethod method = binding.describe();
        method.interfaceId = binding.interfaceId;
        method.method = binding.method;
        methods.push_back(std::move(method));
    }
    return methods;
}

}  // namespace ordavest
