/*
 * Turns calls and replies into length-prefixed frames and back, and cuts a received byte stream
 * into frame bodies. Encoding starts from the call's signature, lets ValuesFit check the values
 * and sum the body size, then writes header and values through BodyWriter. Received bytes go into
 * FrameReader::Append, Next hands out one body at a time, and DecodeRequest or DecodeReply reads
 * it in the same order, refusing leftovers. Values carry no tags, so both directions depend on the
 * signature, and WriteValue, ReadValue and ValueSize have to agree byte for byte.
 */
#include "Tools/Ordavest/protocol/WireCodec.h"

#include <cstring>

#include "Platform/com/Variant.h"

namespace ordavest::protocol {
namespace {

// Little-endian writing into a growing frame.
class BodyWriter {
public:
    explicit BodyWriter(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Bytes(v, 2); }
    void U32(uint32_t v) { Bytes(v, 4); }
    void U64(uint64_t v) { Bytes(v, 8); }
    void Raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + size);
    }

private:
    void Bytes(uint64_t v, int count) {
        // Lowest byte first: 0x0102 written with a count of 2 gives the bytes 02 01.
        for (int i = 0; i < count; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t>& out_;
};

// Bounded little-endian reading of a body; every read fails once the
// bytes run out.
class BodyReader {
public:
    explicit BodyReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool U8(uint8_t& v) {
        uint64_t x;
        if (!Bytes(x, 1)) return false;
        v = static_cast<uint8_t>(x);
        return true;
    }
    bool U16(uint16_t& v) {
        uint64_t x;
        if (!Bytes(x, 2)) return false;
        v = static_cast<uint16_t>(x);
        return true;
    }
    bool U32(uint32_t& v) {
        uint64_t x;
        if (!Bytes(x, 4)) return false;
        v = static_cast<uint32_t>(x);
        return true;
    }
    bool U64(uint64_t& v) { return Bytes(v, 8); }
    bool Text(std::string& text, uint32_t size) {
        // Compared with what is left instead of adding size to at_, so a huge size from the wire
        // cannot wrap and is refused before any text is allocated.
        if (size > Left()) return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return true;
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    bool Bytes(uint64_t& v, std::size_t count) {
        // A read that would run past the end fails before anything is consumed, leaving at_ and v
        // as they were.
        if (count > Left()) return false;
        v = 0;
        for (std::size_t i = 0; i < count; ++i) v |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += count;
        return true;
    }
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The number of value bytes of a position type (the rest of the 8 are 0).
int PositionWidth(uint16_t vt) {
    // Zero and -1 mean different things: VT_EMPTY travels with no value bytes, while -1 refuses a
    // type such as VT_BSTR, whose value is a pointer.
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return 0;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    default:
        return -1;
    }
}

// A width of 2 gives 0xFFFF and a width of 0 gives 0. Width 8 is taken apart because shifting a
// 64-bit value by 64 is undefined; a negative width must be refused before this is called.
uint64_t PositionMask(int width) { return width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1; }

void WriteValue(BodyWriter& w, const Value& value) {
    // The case numbers are the places of the alternatives in Value, so reordering that variant
    // means changing this switch and the one in ValueSize. The encoders run ValuesFit first, which
    // keeps a position of a refused type from reaching the mask below.
    switch (value.index()) {
    case 0:
        w.U32(static_cast<uint32_t>(std::get<int32_t>(value)));
        break;
    case 1: {
        uint64_t bits;
        const double d = std::get<double>(value);
        std::memcpy(&bits, &d, sizeof bits);
        w.U64(bits);
        break;
    }
    case 2: {
        const std::string& text = std::get<std::string>(value);
        w.U32(static_cast<uint32_t>(text.size()));
        w.Raw(text.data(), text.size());
        break;
    }
    case 3:
        w.U32(std::get<ObjectHandle>(value).handle);
        break;
    case 4: {
        const Position& p = std::get<Position>(value);
        w.U16(p.vt);
        // Bits beyond the type's width are cleared, since ReadValue refuses a position that has
        // them set: a VT_I2 keeps its low 16 bits.
        w.U64(p.bits & PositionMask(PositionWidth(p.vt)));
        break;
    }
    case 5: {
        const std::optional<int32_t>& o = std::get<std::optional<int32_t>>(value);
        w.U8(o ? 1 : 0);
        w.U32(static_cast<uint32_t>(o.value_or(0)));
        break;
    }
    }
}

bool ReadValue(BodyReader& r, ValueKind kind, Value& value) {
    switch (kind) {
    case ValueKind::kI32: {
        uint32_t v;
        if (!r.U32(v)) return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    case ValueKind::kF64: {
        uint64_t bits;
        if (!r.U64(bits)) return false;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        value = d;
        return true;
    }
    case ValueKind::kText: {
        uint32_t size;
        std::string text;
        if (!r.U32(size) || !r.Text(text, size)) return false;
        value = std::move(text);
        return true;
    }
    case ValueKind::kObject: {
        uint32_t handle;
        if (!r.U32(handle)) return false;
        value = ObjectHandle{handle};
        return true;
    }
    case ValueKind::kPosition: {
        Position p;
        if (!r.U16(p.vt) || !r.U64(p.bits)) return false;
        // Only by-value scalars, with nothing beyond their width.
        const int width = PositionWidth(p.vt);
        if (width < 0 || (p.bits & ~PositionMask(width)) != 0) return false;
        value = p;
        return true;
    }
    case ValueKind::kOptionalI32: {
        uint8_t present;
        uint32_t v;
        // An absent value has one encoding, five zero bytes; a flag above 1 or a number beside a
        // zero flag is refused.
        if (!r.U8(present) || !r.U32(v) || present > 1 || (present == 0 && v != 0)) return false;
        value = present ? std::optional<int32_t>(static_cast<int32_t>(v)) : std::nullopt;
        return true;
    }
    }
    return false;
}

// The encoded size of a value.
std::size_t ValueSize(const Value& value) {
    // The sizes must match what WriteValue puts out, as they become the length prefix: a position
    // is 2 + 8 bytes, an optional 1 + 4, and a text of 3 characters 4 + 3.
    switch (value.index()) {
    case 0:
    case 3:
        return 4;
    case 1:
        return 8;
    case 2:
        return 4 + std::get<std::string>(value).size();
    case 4:
        return 10;
    default:
        return 5;
    }
}

// Checks the values against the places and sums their size; false when they
// do not fit or the body would be too large.
bool ValuesFit(std::span<const ValueSpec> specs, std::span<const Value> values, std::size_t header, std::size_t& body) {
    // The limit is tested after each value, so the sum stays small enough for the u32 length
    // prefix and a text that passes also fits its u32 size.
    if (specs.size() != values.size()) return false;
    body = header;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (!ValueFits(values[i], specs[i].kind)) return false;
        body += ValueSize(values[i]);
        if (body > kMaxBody) return false;
    }
    return body >= kMinBody;
}

bool ReadValues(BodyReader& r, std::span<const ValueSpec> specs, std::vector<Value>& values) {
    values.clear();
    values.reserve(specs.size());
    for (const ValueSpec& spec : specs) {
        Value v;
        if (!ReadValue(r, spec.kind, v)) return false;
        values.push_back(std::move(v));
    }
    return r.Left() == 0;
}

}  // namespace

bool PositionTypeAllowed(uint16_t vt) { return PositionWidth(vt) >= 0; }

int PositionValueWidth(uint16_t vt) { return PositionWidth(vt); }

bool ValueFits(const Value& value, ValueKind kind) {
    switch (kind) {
    case ValueKind::kI32:
        return std::holds_alternative<int32_t>(value);
    case ValueKind::kF64:
        return std::holds_alternative<double>(value);
    case ValueKind::kText:
        return std::holds_alternative<std::string>(value);
    case ValueKind::kObject:
        return std::holds_alternative<ObjectHandle>(value);
    case ValueKind::kPosition:
        return std::holds_alternative<Position>(value) && PositionTypeAllowed(std::get<Position>(value).vt);
    case ValueKind::kOptionalI32:
        return std::holds_alternative<std::optional<int32_t>>(value);
    }
    return false;
}

bool EncodeRequest(const RequestHeader& header, std::span<const Value> ins, std::vector<uint8_t>& frame) {
    // Both checks come before frame is touched, so a refused call leaves its old contents. With a
    // single i32 in, the body is 12 + 4 = 16 bytes and the frame 20.
    const Signature* signature = FindSignature(header.interfaceId, header.method);
    std::size_t body = 0;
    if (signature == nullptr || !ValuesFit(signature->In(), ins, kRequestHeaderSize, body)) return false;
    frame.clear();
    frame.reserve(kLengthPrefix + body);
    BodyWriter w(frame);
    w.U32(static_cast<uint32_t>(body));
    w.U32(header.callId);
    w.U32(header.handle);
    w.U16(header.interfaceId);
    w.U16(header.method);
    for (const Value& v : ins) WriteValue(w, v);
    return true;
}

bool EncodeReply(const ReplyHeader& header, const Signature& signature, std::span<const Value> outs,
                 std::vector<uint8_t>& frame) {
    if (signature.oneWay) return false;
    std::size_t body = kReplyHeaderSize;
    // A failure reply is the bare 8-byte header, exactly kMinBody; the outs have to be empty
    // because DecodeReply expects none after a negative HRESULT.
    if (header.hr < 0) {
        if (!outs.empty()) return false;
    } else if (!ValuesFit(signature.Out(), outs, kReplyHeaderSize, body)) {
        return false;
    }
    frame.clear();
    frame.reserve(kLengthPrefix + body);
    BodyWriter w(frame);
    w.U32(static_cast<uint32_t>(body));
    w.U32(header.callId);
    w.U32(static_cast<uint32_t>(header.hr));
    for (const Value& v : outs) WriteValue(w, v);
    return true;
}

std::optional<Request> DecodeRequest(std::span<const uint8_t> body) {
    if (body.size() < kRequestHeaderSize || body.size() > kMaxBody) return std::nullopt;
    BodyReader r(body);
    Request request;
    // The size check above guarantees the 12 header bytes, so these four reads cannot fail and
    // their results are ignored.
    r.U32(request.header.callId);
    r.U32(request.header.handle);
    r.U16(request.header.interfaceId);
    r.U16(request.header.method);
    request.signature = FindSignature(request.header.interfaceId, request.header.method);
    if (request.signature == nullptr || !ReadValues(r, request.signature->In(), request.ins)) return std::nullopt;
    return request;
}

std::optional<uint32_t> ReplyCallId(std::span<const uint8_t> body) {
    if (body.size() < kReplyHeaderSize) return std::nullopt;
    uint32_t callId;
    BodyReader(body).U32(callId);
    return callId;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> body, const Signature& signature) {
    if (signature.oneWay || body.size() < kReplyHeaderSize || body.size() > kMaxBody) return std::nullopt;
    BodyReader r(body);
    Reply reply;
    uint32_t hr;
    r.U32(reply.header.callId);
    r.U32(hr);
    reply.header.hr = static_cast<int32_t>(hr);
    // The HRESULT decides what may follow: after a negative one no outs are expected, and
    // ReadValues then refuses any further byte.
    const std::span<const ValueSpec> outs =
        reply.header.hr < 0 ? std::span<const ValueSpec>() : signature.Out();
    if (!ReadValues(r, outs, reply.outs)) return std::nullopt;
    return reply;
}

namespace {

// A reader's storage beyond this is given back once its bytes are consumed,
// so that one large frame does not keep its memory for the connection's life.
constexpr std::size_t kKeptCapacity = 256 * 1024;

}  // namespace

void FrameReader::Compact() {
    if (start_ == 0) return;
    // Erasing keeps a vector's capacity, so large storage is released by copying the unread rest
    // into a new vector and swapping; small storage is kept for the next frames.
    if (buffer_.capacity() > kKeptCapacity) {
        std::vector<uint8_t> rest(buffer_.begin() + static_cast<std::ptrdiff_t>(start_), buffer_.end());
        buffer_.swap(rest);
    } else {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    }
    start_ = 0;
}

void FrameReader::Append(std::span<const uint8_t> bytes) {
    // Bytes after a bad length are ignored. Otherwise the consumed part is cut off when it is the
    // whole buffer, or when it is over 64 KiB and over half of it: with 100000 of 150000 bytes
    // consumed, the 50000 left are moved, fewer than were used up.
    if (bad_) return;
    // Drop what was consumed before growing, so the buffer holds at most
    // one frame and a partial next one.
    if (start_ > 0 && (start_ == buffer_.size() || (start_ > (1u << 16) && start_ * 2 > buffer_.size()))) Compact();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    // Once the frame's length is known, its storage is taken whole (the
    // length is at most kMaxBody): the rest of the body then arrives without
    // the frame being moved again, where growing by doubling would copy it
    // at each step, half of it at the last, all in one read.  The pages of
    // the storage are touched only as the bytes come.
    const std::size_t missing = Missing();
    if (missing > 0 && Buffered() >= kLengthPrefix) buffer_.reserve(buffer_.size() + missing);
}

FrameReader::Status FrameReader::Next(std::vector<uint8_t>& body) {
    if (bad_) return Status::kBad;
    if (Buffered() < kLengthPrefix) return Status::kNeedMore;
    uint32_t length;
    BodyReader(std::span<const uint8_t>(buffer_).subspan(start_, kLengthPrefix)).U32(length);
    // A wrong length loses the place where the next frame starts, so the reader stays bad for good
    // and lets its storage go.
    if (length < kMinBody || length > kMaxBody) {
        bad_ = true;
        buffer_ = std::vector<uint8_t>();
        start_ = 0;
        return Status::kBad;
    }
    if (Buffered() - kLengthPrefix < length) return Status::kNeedMore;
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kLengthPrefix);
    body.assign(first, first + length);
    start_ += kLengthPrefix + length;
    if (start_ == buffer_.size()) Compact();
    return Status::kFrame;
}

std::size_t FrameReader::Missing() const {
    // With 2 bytes held it answers 2, the rest of the prefix; with 10 held and a length of 16 it
    // answers 4 + 16 - 10 = 10. A bad length answers 0 and is left for Next to report.
    const std::size_t held = Buffered();
    if (held == 0) return 0;
    if (held < kLengthPrefix) return kLengthPrefix - held;
    uint32_t length;
    BodyReader(std::span<const uint8_t>(buffer_).subspan(start_, kLengthPrefix)).U32(length);
    if (length < kMinBody || length > kMaxBody) return 0;
    const std::size_t want = kLengthPrefix + length;
    return want > held ? want - held : 0;
}

}  // namespace ordavest::protocol
