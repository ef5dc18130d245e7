/*
 * Turns a decoded request into a C++ call on the object its handle names, and the call's results
 * into reply values. The conversion comes from each method's own signature: one Arg holder per
 * parameter loads an in, lends itself as the argument and stores an out, with CallMethod driving
 * these steps. The call lists expand twice, into compile-time checks of the signatures and into
 * kBindings, which is searched by interface and slot. DispatchRequest insists on the hello, serves
 * the control calls itself and passes the rest to InvokeInterfaceMethod.
 */
#include "Tools/Ordavest/process/CallDispatcher.h"

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>

#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/protocol/OrdavestCallList.h"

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
    // The two cursors move separately: for a method (BSTR, LONG*) the text is in 0 and the number
    // is out 0, although the number is the second parameter.
    std::size_t nextIn = 0;
    std::size_t nextOut = 0;
    // Set by an object out that got no handle; InvokeInterfaceMethod turns it into closing the
    // connection.
    bool tableFull = false;

    // The next in as T; null when the ins run short or the kind differs
    // (the bound method and the wire's table disagree).
    template <class T>
    const T* NextIn() {
        // The cursor moves on even when the kind differs. That does no harm, because the null
        // makes Load fail and CallMethod then loads nothing more.
        if (nextIn >= ins.size()) return nullptr;
        return std::get_if<T>(&ins[nextIn++]);
    }
    ValueKind NextOutKind() {
        // Past the end of the listed outs this answers a plain number, so a LONG* without a spec
        // is treated as one that the method must fill.
        const auto outSpecs = signature.Out();
        return nextOut < outSpecs.size() ? outSpecs[nextOut++].kind : ValueKind::kI32;
    }
};

// The value for an interface without a specialization below. The control interface has no objects,
// so a forgotten specialization would not match a real object's entry in ObjectIn.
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
    // Starts as null so that the destructor can run after a failed Load; SysFreeString ignores
    // null.
    BSTR value = nullptr;
    ~Arg() { SysFreeString(value); }
    static void Describe(BoundMethod& b) { b.ins.push_back({ValueKind::kText}); }
    HRESULT Load(CallContext& c) {
        const std::string* text = c.NextIn<std::string>();
        if (text == nullptr) return E_FAIL;
        // The holder keeps ownership and frees the string once the call is over, so the method has
        // to copy a text that it wants to keep.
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
        // ullVal spans the eight value bytes of the union, so the bits of a narrower scalar arrive
        // unchanged and vt tells how to read them.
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
        // Handle 0 is a valid null object: the method is called with a null pointer. An unknown
        // handle, in contrast, fails the load and the method is not called.
        if (handle->handle == 0) return S_OK;
        const HandleEntry* entry = c.table.Find(handle->handle);
        // The interface test must come before the cast below, since static_cast does not check
        // that the face really is an I.
        if (entry == nullptr || entry->interfaceId != kInterfaceOf<I>) return E_INVALIDARG;
        value = static_cast<I*>(entry->face);
        // Taken only once the entry is accepted, and matched by the destructor, which releases
        // whenever value is set.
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
        // The kind is not needed here, but the cursor has to step over this out. With outs {text,
        // optional number}, the LONG* after this one would otherwise read the text's spec and miss
        // that it is optional.
        c.NextOutKind();
        return S_OK;
    }
    BSTR* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        // A failed call adds nothing to the reply; the destructor still frees a string that the
        // method set before it failed.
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
        // Moving saves a copy of the block; the holder is not read again after Store.
        if (SUCCEEDED(hr)) c.outs.emplace_back(std::move(value));
    }
};

template <>
struct Arg<LONG*> {
    // Lies outside the values a method can give, so it can mark "not written" without a second
    // flag from the method.
    static constexpr LONG kUntouched = INT32_MIN;
    LONG value = 0;
    bool optional = false;
    static void Describe(BoundMethod& b) { b.outs.push_back({ValueKind::kI32}); }
    HRESULT Load(CallContext& c) {
        optional = c.NextOutKind() == ValueKind::kOptionalI32;
        // Only an optional out gets the marker. A plain one keeps 0, so a method that succeeds
        // without writing it sends 0 rather than the marker.
        if (optional) value = kUntouched;
        return S_OK;
    }
    LONG* Get() { return &value; }
    void Store(CallContext& c, HRESULT& hr) {
        if (FAILED(hr)) return;
        if (!optional) {
            c.outs.emplace_back(int32_t{value});
        } else {
            // For an optional out, a method that writes 0 sends the number 0, while one that
            // leaves it alone sends an empty optional.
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
    // Also frees what a position of a refused type owns, such as the string of a VT_BSTR, since
    // Store leaves value in place then.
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
            // hr is shared by the Store calls of one method: changing it here stops the outs after
            // this one from being added and makes CallMethod clear those before it.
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
    // Releases an object that did not reach the table, for example when the method set it and then
    // reported a failure.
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
            // Cleared before the hand-over so that the destructor does not release a reference
            // that now belongs to the table.
            value = nullptr;  // the table takes the reference
            handle = c.table.HandOut(object, kInterfaceOf<I>);
            if (handle == 0) c.tableFull = true;
        }
        // A success without an object sends handle 0, the same number that ObjectIn reads as null.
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
// Takes a member function pointer apart: HRESULT (IADOQuery::*)(BSTR, LONG*) gives the interface
// IADOQuery and the holders Arg<BSTR> and Arg<LONG*>. A parameter type that has no Arg
// specialization does not compile.
template <class I, class... Args>
struct MethodTraits<HRESULT (I::*)(Args...)> {
    using Interface = I;
    using Holders = std::tuple<Arg<Args>...>;
};

// The object behind a face of its interface; the query's own calls reach
// the query object through its IADOQuery face.
template <class I>
I* FaceAs(IUnknown* face) {
    // An unchecked downcast. It holds because DispatchRequest compares the entry's interface with
    // the request's before a call gets here.
    return static_cast<I*>(face);
}
template <>
CADOQuery* FaceAs<CADOQuery>(IUnknown* face) {
    // Goes down in two steps because the stored pointer is the object's IADOQuery face, and the
    // cast to the class has to start from there.
    return static_cast<CADOQuery*>(static_cast<IADOQuery*>(face));
}

// Runs one bound method in the order load, call, store. The holders live until the return, so
// strings and object references last through the call and are given back on each way out.
template <auto kMethod>
HRESULT CallMethod(IUnknown* target, CallContext& c) {
    using Traits = MethodTraits<decltype(kMethod)>;
    typename Traits::Holders holders;
    HRESULT hr = std::apply(
        [&c](auto&... h) {
            // The comma fold works from left to right, which keeps the cursors in step with the
            // parameters. After the first failure the remaining holders are not loaded and the
            // method is not called.
            HRESULT r = S_OK;
            ((r = SUCCEEDED(r) ? h.Load(c) : r), ...);
            return r;
        },
        holders);
    if (FAILED(hr)) return hr;
    auto* object = FaceAs<typename Traits::Interface>(target);
    hr = std::apply([object](auto&... h) { return (object->*kMethod)(h.Get()...); }, holders);
    // Stores in parameter order, so the reply's outs follow the signature. A Store may turn hr
    // into a failure, which is why hr is tested once more below.
    std::apply([&c, &hr](auto&... h) { (h.Store(c, hr), ...); }, holders);
    if (FAILED(hr)) c.outs.clear();
    return hr;
}

template <auto kMethod>
BoundMethod DescribeMethod() {
    using Holders = typename MethodTraits<decltype(kMethod)>::Holders;
    BoundMethod b{};
    // The null tuple pointer only lets the compiler deduce the holder types; nothing is read
    // through it because Describe is static. The interface and method numbers stay 0 here and
    // BoundMethods fills them in.
    [&b]<class... H>(std::tuple<H...>*) { (H::Describe(b), ...); }(static_cast<Holders*>(nullptr));
    return b;
}

// One row of the lookup table. The two function pointers have the same type for each method, so
// methods with different signatures fit in one array.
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

// The wire kinds of a method's parameters, as its C++ signature gives them,
// at compile time: the check that the call lists name each method with its
// own parameters.
namespace kinds {
using protocol::ValueSpec;
using namespace protocol::kinds;

// The kind of a parameter and whether it travels in (false: out).
template <class T>
struct KindOf;
template <> struct KindOf<BSTR> { static constexpr ValueSpec kSpec = Text; static constexpr bool kIn = true; };
template <> struct KindOf<LONG> { static constexpr ValueSpec kSpec = I32; static constexpr bool kIn = true; };
template <> struct KindOf<VARIANT> { static constexpr ValueSpec kSpec = Pos; static constexpr bool kIn = true; };
template <> struct KindOf<IADOQuery*> { static constexpr ValueSpec kSpec = Query; static constexpr bool kIn = true; };
template <> struct KindOf<BSTR*> { static constexpr ValueSpec kSpec = Text; static constexpr bool kIn = false; };
template <> struct KindOf<std::string*> { static constexpr ValueSpec kSpec = Text; static constexpr bool kIn = false; };
template <> struct KindOf<LONG*> { static constexpr ValueSpec kSpec = I32; static constexpr bool kIn = false; };
template <> struct KindOf<double*> { static constexpr ValueSpec kSpec = F64; static constexpr bool kIn = false; };
template <> struct KindOf<VARIANT*> { static constexpr ValueSpec kSpec = Pos; static constexpr bool kIn = false; };
template <> struct KindOf<IADODatabase**> { static constexpr ValueSpec kSpec = Database; static constexpr bool kIn = false; };
template <> struct KindOf<IADOTable**> { static constexpr ValueSpec kSpec = Table; static constexpr bool kIn = false; };
template <> struct KindOf<IADOQuery**> { static constexpr ValueSpec kSpec = Query; static constexpr bool kIn = false; };

// Two objects agree only when their interfaces do too: a query does not match a table although
// both are of kind kObject.
constexpr bool SameKind(ValueSpec a, ValueSpec b) {
    // A number out that the method may leave untouched is a LONG* as well.
    auto plain = [](ValueKind k) { return k == ValueKind::kOptionalI32 ? ValueKind::kI32 : k; };
    return plain(a.kind) == plain(b.kind) && (a.kind != ValueKind::kObject || a.object == b.object);
}

template <class M>
struct Params;
template <class I, class... Args>
struct Params<HRESULT (I::*)(Args...)> {
    // The additional last element keeps the array from having length zero when a method takes no
    // parameters. kCount leaves it out, so Matches does not look at it.
    static constexpr ValueSpec kSpecs[sizeof...(Args) + 1] = {KindOf<Args>::kSpec..., I32};
    static constexpr bool kIns[sizeof...(Args) + 1] = {KindOf<Args>::kIn..., false};
    static constexpr std::size_t kCount = sizeof...(Args);
};

// Whether the method's parameters are the listed ins followed by the
// listed outs.
template <auto kMethod>
constexpr bool Matches(std::initializer_list<ValueSpec> ins, std::initializer_list<ValueSpec> outs) {
    using P = Params<decltype(kMethod)>;
    // For (BSTR, LONG*) against ins {Text} and outs {I32}, 2 equals 1 + 1, then index 0 must
    // travel in and index 1 out. A method with an out ahead of an in does not match.
    if (P::kCount != ins.size() + outs.size()) return false;
    std::size_t i = 0;
    for (const ValueSpec& in : ins) {
        if (!P::kIns[i] || !SameKind(P::kSpecs[i], in)) return false;
        ++i;
    }
    for (const ValueSpec& out : outs) {
        if (P::kIns[i] || !SameKind(P::kSpecs[i], out)) return false;
        ++i;
    }
    return true;
}
}  // namespace kinds

// The bindings of the call lists (OrdavestCallList.h), each checked against
// its method's parameters.
#define ORDAVEST_BIND_ROW(interfaceId, cls, slot, method, ins, outs)                                   \
    Bind<&cls::method>(interfaceId, slot),
// Stops the build when a list row and its method drift apart, where NextIn could only fail the
// call at run time. The class and method names go into the message.
#define ORDAVEST_CHECK_ROW(cls, slot, method, ins, outs)                                              \
    static_assert(kinds::Matches<&cls::method>({ORDAVEST_CALL_UNPAREN ins}, {ORDAVEST_CALL_UNPAREN outs}), \
                  #cls "::" #method " does not take the kinds its call list gives");
// A list row carries no interface number, so each of these wrappers adds the one for its list.
#define ORDAVEST_ENGINE_BIND(cls, slot, method, ins, outs) ORDAVEST_BIND_ROW(kEngine, cls, slot, method, ins, outs)
#define ORDAVEST_DATABASE_BIND(cls, slot, method, ins, outs) ORDAVEST_BIND_ROW(kDatabase, cls, slot, method, ins, outs)
#define ORDAVEST_TABLE_BIND(cls, slot, method, ins, outs) ORDAVEST_BIND_ROW(kTable, cls, slot, method, ins, outs)
#define ORDAVEST_QUERY_BIND(cls, slot, method, ins, outs) ORDAVEST_BIND_ROW(kQuery, cls, slot, method, ins, outs)

namespace kinds {
// Expanded inside this namespace so that the rows' kind names resolve; the bindings below drop the
// ins and outs and do not need them.
ORDAVEST_ENGINE_CALLS(ORDAVEST_CHECK_ROW)
ORDAVEST_DATABASE_CALLS(ORDAVEST_CHECK_ROW)
ORDAVEST_TABLE_CALLS(ORDAVEST_CHECK_ROW)
ORDAVEST_QUERY_CALLS(ORDAVEST_CHECK_ROW)
}  // namespace kinds

// The one query method that keeps a prepared block; DispatchRequest drops it for the others.
constexpr uint16_t kNextAheadSlot = protocol::QuerySlot::NextAhead;

const Binding kBindings[] = {
    ORDAVEST_ENGINE_CALLS(ORDAVEST_ENGINE_BIND)
    ORDAVEST_DATABASE_CALLS(ORDAVEST_DATABASE_BIND)
    ORDAVEST_TABLE_CALLS(ORDAVEST_TABLE_BIND)
    ORDAVEST_QUERY_CALLS(ORDAVEST_QUERY_BIND)
};

// A linear search by both numbers, since a slot number alone does not tell the interface. Null
// means that no list names the method.
const Binding* FindBinding(uint16_t interfaceId, uint16_t method) {
    for (const Binding& binding : kBindings)
        if (binding.interfaceId == interfaceId && binding.method == method) return &binding;
    return nullptr;
}

// Converts the new object to IUnknown by way of I, so the stored face is the one that FaceAs later
// casts back to I.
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
        // An unbound method is answered with an error, and the connection stays open.
        outcome.hr = E_NOTIMPL;
        return;
    }
    // The context refers to outcome.outs directly, so the holders write into the reply and
    // CallMethod's clear on failure empties it.
    CallContext context{table, signature, ins, outcome.outs};
    outcome.hr = binding->call(target, context);
    if (context.tableFull) outcome.closeConnection = true;
}

HRESULT CreateServerInstance(uint16_t interfaceId, IUnknown** face) {
    *face = nullptr;
    // The control interface has no class behind it and ends in the default branch like an unknown
    // number.
    switch (interfaceId) {
        case protocol::kEngine: return Create<IADOEngine, CADOEngine>(face);
        case protocol::kDatabase: return Create<IADODatabase, CADODatabase>(face);
        case protocol::kTable: return Create<IADOTable, CADOTable>(face);
        case protocol::kQuery: return Create<IADOQuery, CADOQuery>(face);
        default: return E_INVALIDARG;
    }
}

void DispatchRequest(HandleTable& table, bool& helloDone, const protocol::Request& request, CallOutcome& outcome) {
    // Starts from a fresh outcome, so nothing from an earlier request is left when the caller
    // reuses the object.
    outcome = CallOutcome{};
    const protocol::RequestHeader& header = request.header;
    outcome.reply = !request.signature->oneWay;
    if (!helloDone) {
        // Anything else before the hello closes the connection without an answer, even if the
        // request expects a reply.
        if (header.interfaceId != protocol::kControl || header.method != protocol::kHello) {
            outcome.reply = false;
            outcome.closeConnection = true;
            return;
        }
        helloDone = true;
    }
    if (header.interfaceId == protocol::kControl) {
        // The control calls take a number as their first in. One of another kind breaks the
        // protocol and closes the connection.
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
                // The range is tested on the full 32-bit number before it is narrowed: 65537 cast
                // to uint16_t would become 1 and pass for a valid interface.
                outcome.hr = *number > 0 && *number < protocol::kInterfaceCount
                                 ? CreateServerInstance(static_cast<uint16_t>(*number), &face)
                                 : E_INVALIDARG;
                if (FAILED(outcome.hr)) return;
                const uint32_t handle = table.HandOut(face, static_cast<uint16_t>(*number));
                // Without a handle the client could not name the object, so the connection closes
                // and no reply is sent.
                if (handle == 0) {
                    outcome.reply = false;
                    outcome.closeConnection = true;
                    return;
                }
                outcome.outs.emplace_back(ObjectHandle{handle});
                return;
            }
            case protocol::kRelease:
                // Zero and negative counts are ignored; converted to unsigned, -1 would otherwise
                // ask for 4294967295 releases.
                if (*number > 0) table.Release(header.handle, static_cast<uint32_t>(*number));
                return;
            default:
                outcome.reply = false;
                outcome.closeConnection = true;
                return;
        }
    }
    const HandleEntry* entry = table.Find(header.handle);
    // A stale handle or one of another interface only fails this request. The test also backs the
    // unchecked casts in FaceAs.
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
    // Only target is used from here on. The call can hand out objects and a release can be served
    // meanwhile, so entry may no longer describe this object.
    InvokeInterfaceMethod(table, target, *request.signature, request.ins, outcome);
    target->Release();
}

bool WalkAheadWaiting() { return CADOQuery::NextToPrepare() != nullptr; }

void PrepareWalkAhead() {
    // Asks for the query again instead of relying on an earlier WalkAheadWaiting; with none
    // waiting, nothing happens.
    if (CADOQuery* query = CADOQuery::NextToPrepare()) query->PrepareAhead();
}

// Builds the list anew on each call, in the order of kBindings: engine, database, table, query.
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
