#pragma once
// Frames and their bodies.  A frame is a little-endian u32 body length
// (kMinBody to kMaxBody) and the body.  A request body is the header
//   u32 call id, u32 handle, u16 interface, u16 method
// and the ins of the call's signature; a reply body is
//   u32 call id, i32 HRESULT
// and, when the HRESULT is a success, the outs.  Every reader is bounded
// and refuses a body that is shorter or longer than its signature, or holds
// a value that the kind does not allow.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "Tools/Ordavest/protocol/WireSignatures.h"

namespace ordavest::protocol {

constexpr uint32_t kMinBody = 8;
constexpr uint32_t kMaxBody = 16u * 1024 * 1024;
constexpr std::size_t kLengthPrefix = 4;
constexpr std::size_t kRequestHeaderSize = 12;
constexpr std::size_t kReplyHeaderSize = 8;

struct RequestHeader {
    uint32_t callId = 0;
    uint32_t handle = 0;
    uint16_t interfaceId = 0;
    uint16_t method = 0;
};

struct ReplyHeader {
    uint32_t callId = 0;
    int32_t hr = 0;
};

// A record position: the VARIANT type and the 8 bytes of its value.  Only
// the by-value scalar types travel (VT_EMPTY, VT_NULL, the integers, the
// floating-point types, currency, date, error and boolean).
struct Position {
    uint16_t vt = 0;
    uint64_t bits = 0;
    bool operator==(const Position&) const = default;
};

// An object on the wire: its handle (0 null).
struct ObjectHandle {
    uint32_t handle = 0;
    bool operator==(const ObjectHandle&) const = default;
};

// One value; the alternative must match the kind of its place:
// kI32 int32_t, kF64 double, kText std::string, kObject ObjectHandle,
// kPosition Position, kOptionalI32 std::optional<int32_t>.
using Value = std::variant<int32_t, double, std::string, ObjectHandle, Position, std::optional<int32_t>>;

bool ValueFits(const Value& value, ValueKind kind);
// Whether the VARIANT type may travel as a position.
bool PositionTypeAllowed(uint16_t vt);
// The number of value bytes of a position type (the rest of the 8 are 0);
// -1 for a type that does not travel.
int PositionValueWidth(uint16_t vt);

// Builds a whole frame (length prefix and body) into `frame` (replacing its
// contents).  False when the call is unknown, the values do not match the
// signature, or the body would exceed kMaxBody.
bool EncodeRequest(const RequestHeader& header, std::span<const Value> ins, std::vector<uint8_t>& frame);
// The outs are written only for a success; on failure they must be empty.
bool EncodeReply(const ReplyHeader& header, const Signature& signature, std::span<const Value> outs,
                 std::vector<uint8_t>& frame);

// Reads a request body.  Nothing when it is off its signature (unknown call,
// short, long, a bad value).
struct Request {
    RequestHeader header;
    const Signature* signature = nullptr;
    std::vector<Value> ins;
};
std::optional<Request> DecodeRequest(std::span<const uint8_t> body);

// Reads only the call id of a reply body (to find the call it answers);
// nothing when the body is too short.
std::optional<uint32_t> ReplyCallId(std::span<const uint8_t> body);
// Reads a reply body for a call of `signature`.  Nothing when it is off the
// signature.
struct Reply {
    ReplyHeader header;
    std::vector<Value> outs;
};
std::optional<Reply> DecodeReply(std::span<const uint8_t> body, const Signature& signature);

// Takes a byte stream apart into frame bodies.
class FrameReader {
public:
    enum class Status {
        kNeedMore,  // no whole frame yet
        kFrame,     // `body` holds the next body
        kBad,       // a length outside kMinBody..kMaxBody: the stream is unusable
    };

    // Adds received bytes.
    void Append(std::span<const uint8_t> bytes);
    // The next whole body.  Once kBad, always kBad.
    Status Next(std::vector<uint8_t>& body);
    // Bytes held that are not yet a whole frame.
    std::size_t Buffered() const { return buffer_.size() - start_; }
    // How many bytes the frame being read still lacks (at least 1 when it
    // lacks any; 0 when a whole frame is there or nothing is buffered and no
    // frame started).
    std::size_t Missing() const;

private:
    // Drops the consumed bytes (and large storage with them).
    void Compact();

    std::vector<uint8_t> buffer_;
    std::size_t start_ = 0;
    bool bad_ = false;
};

}  // namespace ordavest::protocol
