#pragma once
// The one table of every call the wire carries, made from the call lists
// (OrdavestCallList.h): for each interface and slot
// the kinds of the values that travel in (after the request header) and out
// (after the reply header, only when the call succeeded).  Values are
// untagged: both sides know the kinds from this table.
#include <array>
#include <cstdint>
#include <span>

namespace ordavest::protocol {

// Interface numbers of the request header.  kControl carries the calls of
// the connection itself (hello, create instance, release).
enum InterfaceId : uint16_t {
    kControl = 0,
    kEngine = 1,
    kDatabase = 2,
    kTable = 3,
    kQuery = 4,
};
constexpr uint16_t kInterfaceCount = 5;

// Methods of kControl.
enum ControlMethod : uint16_t {
    // in: i32 protocol version; out: i32 protocol version of the server.
    // The first request of a connection; the server refuses other requests
    // before it.
    kHello = 0,
    // in: i32 interface of the class (kEngine ... kQuery); out: object of
    // that interface.
    kCreateInstance = 1,
    // Header handle: the object; in: i32 count of the references the
    // client received for the handle.  One-way: no reply.  The server drops
    // that many references; at none the handle is gone.
    kRelease = 2,
};

constexpr int32_t kProtocolVersion = 1;

// The first slot of each interface's own methods (0-6 are IUnknown's and
// IDispatch's, never sent).
constexpr uint16_t kFirstMethodSlot = 7;

enum class ValueKind : uint8_t {
    kI32,          // i32
    kF64,          // f64 (IEEE double)
    kText,         // u32 n, then n Windows-1252 bytes
    kObject,       // u32 handle, 0 for null; `object` names its interface
    kPosition,     // u16 VARIANT type, then 8 bytes of value
    kOptionalI32,  // u8 present (0 or 1), then i32 (0 when not present)
};

struct ValueSpec {
    ValueKind kind = ValueKind::kI32;
    InterfaceId object = kControl;  // for kObject: the object's interface;
                                    // kControl: as the request's i32 says
};

// The kinds by the names the call lists (OrdavestCallList.h) give them.
namespace kinds {
constexpr ValueSpec I32{ValueKind::kI32};
constexpr ValueSpec OptI32{ValueKind::kOptionalI32};
constexpr ValueSpec F64{ValueKind::kF64};
constexpr ValueSpec Text{ValueKind::kText};
constexpr ValueSpec Pos{ValueKind::kPosition};
constexpr ValueSpec Database{ValueKind::kObject, kDatabase};
constexpr ValueSpec Table{ValueKind::kObject, kTable};
constexpr ValueSpec Query{ValueKind::kObject, kQuery};
}  // namespace kinds

constexpr std::size_t kMaxIns = 5;
constexpr std::size_t kMaxOuts = 2;

struct Signature {
    InterfaceId interfaceId;
    uint16_t method;
    const char* name;
    uint8_t inCount;
    std::array<ValueSpec, kMaxIns> ins;
    uint8_t outCount;
    std::array<ValueSpec, kMaxOuts> outs;
    bool oneWay;  // no reply (kRelease)

    std::span<const ValueSpec> In() const { return {ins.data(), inCount}; }
    std::span<const ValueSpec> Out() const { return {outs.data(), outCount}; }
};

// The calls of the four interfaces, in interface and slot order (65 of
// them, then the query's three read-ahead calls), and the three control
// calls.
std::span<const Signature> InterfaceSignatures();
std::span<const Signature> ControlSignatures();

// The signature of a call, or null when the wire has no such call.
const Signature* FindSignature(uint16_t interfaceId, uint16_t method);

}  // namespace ordavest::protocol
