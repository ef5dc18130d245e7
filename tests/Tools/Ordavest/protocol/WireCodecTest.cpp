// The wire protocol: the signature table, the byte layout of requests and
// replies, round trips of every call, and the refusal of every body that is
// off its signature or beyond the frame limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/com/Variant.h"
#include "Tools/Ordavest/protocol/WireCodec.h"

namespace {

using namespace ordavest::protocol;

// Each int is cut to its low byte, so an expected frame can mix decimal lengths, hex bytes and
// character literals in one list. Comparing a frame with the result checks its length as well as
// its bytes.
std::vector<uint8_t> WireBytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// A value for each kind, with bytes that show their order.
Value Sample(ValueKind kind, int seed) {
    // The seed keeps neighbouring values of one kind apart, so that two swapped arguments would
    // show in a comparison. A position is the exception: it is the same for each seed.
    switch (kind) {
    case ValueKind::kI32:
        return int32_t{-7 - seed};
    case ValueKind::kF64:
        return 1.5 + seed;
    case ValueKind::kText:
        // The explicit length 6 keeps the embedded NUL and the x behind it; without it the text
        // would end after the d. The byte 0xE4 lies outside ASCII, so a codec that converts or
        // cuts text would be caught.
        return std::string("f\xe4ld\0x", 6) + std::to_string(seed);
    case ValueKind::kObject:
        return ObjectHandle{0x01020304u + static_cast<uint32_t>(seed)};
    case ValueKind::kPosition:
        // The bits are those of the double 42.0, carried as a plain 64-bit number beside the type.
        return Position{VT_R8, 0x4045000000000000ull};
    case ValueKind::kOptionalI32:
        // Odd seeds give a value, even ones none; the round trip test picks its seeds by this.
        return seed % 2 ? std::optional<int32_t>(4711) : std::nullopt;
    }
    return int32_t{0};
}

// The seed grows by one for each spec: three numbers from seed 1 become -8, -9 and -10.
std::vector<Value> Samples(std::span<const ValueSpec> specs, int seed) {
    std::vector<Value> values;
    for (const ValueSpec& spec : specs) values.push_back(Sample(spec.kind, seed++));
    return values;
}

// The decoders take a body without its length prefix. The result is a view into the frame, so it
// must not be used after the frame is encoded into again or destroyed.
std::span<const uint8_t> BodyOf(const std::vector<uint8_t>& frame) {
    return std::span<const uint8_t>(frame).subspan(kLengthPrefix);
}

TEST(WireSignatures, TableCoversEveryInterfaceSlotOnce) {
    EXPECT_EQ(InterfaceSignatures().size(), 68u);
    // Indexed by interface id. The slots from 7 up to these last ones number 9 + 9 + 14 + 36 = 68,
    // the table size expected above, so a duplicate or stray row would make that size differ.
    const uint16_t lastSlot[] = {0, 15, 15, 20, 42};
    for (uint16_t i = kEngine; i <= kQuery; ++i) {
        // Slots 0 to 2 belong to IUnknown and 3 to 6 to IDispatch, so an interface's own methods
        // begin at 7.
        EXPECT_EQ(FindSignature(i, 6), nullptr);
        for (uint16_t slot = 7; slot <= lastSlot[i]; ++slot) {
            const Signature* s = FindSignature(i, slot);
            // This has to stop the test on failure, as the next lines dereference the pointer.
            ASSERT_NE(s, nullptr) << i << "/" << slot;
            EXPECT_EQ(s->interfaceId, i);
            EXPECT_EQ(s->method, slot);
        }
        EXPECT_EQ(FindSignature(i, lastSlot[i] + 1), nullptr);
    }
    EXPECT_EQ(FindSignature(5, 7), nullptr);
    EXPECT_EQ(FindSignature(kControl, 3), nullptr);

    // A few that show the kinds.
    EXPECT_STREQ(FindSignature(kEngine, 14)->name, "ReleaseInstance");
    EXPECT_EQ(FindSignature(kEngine, 14)->outs[0].kind, ValueKind::kOptionalI32);
    EXPECT_STREQ(FindSignature(kQuery, 31)->name, "WriteBuffer");
    EXPECT_EQ(FindSignature(kQuery, 31)->inCount, 4);
    // The spec of an object value also names an interface, so a handle's expected type is part of
    // the signature.
    EXPECT_EQ(FindSignature(kQuery, 11)->ins[0].object, kQuery);
    EXPECT_EQ(FindSignature(kTable, 8)->outs[0].object, kQuery);
    EXPECT_EQ(FindSignature(kQuery, 28)->outs[0].kind, ValueKind::kF64);
    EXPECT_EQ(FindSignature(kQuery, 15)->ins[0].kind, ValueKind::kPosition);
    EXPECT_TRUE(FindSignature(kControl, kRelease)->oneWay);
}

TEST(WireCodec, RequestAndReplyLayout) {
    std::vector<uint8_t> frame;
    // SelectLong("ab", -1, 2, 3) on handle 5, call 0x11223344.
    const Value ins[] = {std::string("ab"), int32_t{-1}, int32_t{2}, int32_t{3}};
    // The body is 12 bytes of header (call id 4, handle 4, interface 2, method 2), 4 + 2 for the
    // text and 3 * 4 for the numbers: 30. Numbers go low byte first, and the length does not count
    // its own four bytes.
    ASSERT_TRUE(EncodeRequest({0x11223344u, 5, kQuery, 8}, ins, frame));
    EXPECT_EQ(frame, WireBytes({30, 0, 0, 0,                                        // body length
                                0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 4, 0, 8, 0,  // header
                                2, 0, 0, 0, 'a', 'b',                           // text
                                0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0}));

    // ReleaseInstance's out, present and not; GetRecordPos's position.
    const Signature& release = *FindSignature(kEngine, 14);
    const Value present[] = {std::optional<int32_t>(0x1234)};
    ASSERT_TRUE(EncodeReply({9, S_OK}, release, present, frame));
    EXPECT_EQ(frame, WireBytes({13, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0x34, 0x12, 0, 0}));
    const Value absent[] = {std::optional<int32_t>()};
    ASSERT_TRUE(EncodeReply({9, S_OK}, release, absent, frame));
    // An absent value still takes its presence byte and four zero bytes, so the body stays at 8 +
    // 1 + 4 = 13.
    EXPECT_EQ(frame, WireBytes({13, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const Value position[] = {Position{VT_I4, 0x01020304}};
    ASSERT_TRUE(EncodeReply({1, S_OK}, *FindSignature(kQuery, 14), position, frame));
    // A position is a 2-byte type (VT_I4 is 3) and always 8 bytes of value, even for a 4-byte
    // type: 8 + 2 + 8 = 18.
    EXPECT_EQ(frame, WireBytes({18, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 4, 3, 2, 1, 0, 0, 0, 0}));

    // A failure carries no outs.
    ASSERT_TRUE(EncodeReply({2, E_FAIL}, *FindSignature(kEngine, 7), {}, frame));
    EXPECT_EQ(frame, WireBytes({8, 0, 0, 0, 2, 0, 0, 0, 0x05, 0x40, 0x00, 0x80}));
    const Value object[] = {ObjectHandle{3}};
    // A value handed over with a failure makes the encoding fail; it is not silently dropped.
    EXPECT_FALSE(EncodeReply({2, E_FAIL}, *FindSignature(kEngine, 7), object, frame));
}

TEST(WireCodec, EveryCallRoundTrips) {
    std::vector<std::span<const Signature>> tables = {InterfaceSignatures(), ControlSignatures()};
    for (std::span<const Signature> table : tables) {
        for (const Signature& s : table) {
            SCOPED_TRACE(s.name);
            const std::vector<Value> ins = Samples(s.In(), 1);
            std::vector<uint8_t> frame;
            ASSERT_TRUE(EncodeRequest({77, 12, s.interfaceId, s.method}, ins, frame));
            const std::optional<Request> request = DecodeRequest(BodyOf(frame));
            ASSERT_TRUE(request);
            // The addresses are compared: decoding must lead to the very row of the table, not to
            // an equal copy.
            EXPECT_EQ(request->signature, &s);
            EXPECT_EQ(request->header.callId, 77u);
            EXPECT_EQ(request->header.handle, 12u);
            EXPECT_EQ(request->ins, ins);
            if (s.oneWay) {
                // A one-way call has no reply, so even an empty one is refused, and there is
                // nothing further to round-trip.
                EXPECT_FALSE(EncodeReply({77, S_OK}, s, {}, frame));
                continue;
            }
            // Two seeds, because an optional is absent for 2 and present for 3 when it is the
            // first out.
            for (int seed : {2, 3}) {
                const std::vector<Value> outs = Samples(s.Out(), seed);
                // S_FALSE is a success other than S_OK: it must carry outs and arrive unchanged.
                ASSERT_TRUE(EncodeReply({77, S_FALSE}, s, outs, frame));
                EXPECT_EQ(ReplyCallId(BodyOf(frame)), 77u);
                const std::optional<Reply> reply = DecodeReply(BodyOf(frame), s);
                ASSERT_TRUE(reply);
                EXPECT_EQ(reply->header.hr, S_FALSE);
                EXPECT_EQ(reply->outs, outs);
            }
        }
    }
}

TEST(WireCodec, ValuesOffTheirSignatureAreNotEncoded) {
    std::vector<uint8_t> frame;
    const Value one[] = {int32_t{1}};
    const Value text[] = {std::string("x")};
    EXPECT_FALSE(EncodeRequest({1, 1, kEngine, 7}, one, frame));        // a number for a text
    EXPECT_FALSE(EncodeRequest({1, 1, kEngine, 9}, one, frame));        // one value too many
    EXPECT_FALSE(EncodeRequest({1, 1, kEngine, 6}, {}, frame));         // IDispatch's slot
    EXPECT_FALSE(EncodeRequest({1, 1, kQuery, 40}, text, frame));       // no such slot
    // A BSTR is a pointer, which means nothing in another process.
    const Value bstrPosition[] = {Position{VT_BSTR, 0}};
    EXPECT_FALSE(EncodeRequest({1, 1, kQuery, 15}, bstrPosition, frame));
    // A text that would make the body larger than a frame may be.
    const Value huge[] = {std::string(kMaxBody - kRequestHeaderSize - 4 + 1, 'x')};
    EXPECT_FALSE(EncodeRequest({1, 1, kEngine, 7}, huge, frame));
    // One byte less fills the body to exactly kMaxBody, which is still allowed.
    const Value fits[] = {std::string(kMaxBody - kRequestHeaderSize - 4, 'x')};
    EXPECT_TRUE(EncodeRequest({1, 1, kEngine, 7}, fits, frame));
    EXPECT_EQ(frame.size(), kLengthPrefix + kMaxBody);
}

TEST(WireCodec, BodiesOffTheirSignatureAreRefused) {
    std::vector<uint8_t> frame;
    // Texts at both ends with numbers between them let the shortened bodies below break off inside
    // a length, a text and a number. The whole body is 12 + 8 + 12 + 8 = 40 bytes.
    const Value ins[] = {std::string("name"), int32_t{1}, int32_t{2}, int32_t{3}, std::string("init")};
    ASSERT_TRUE(EncodeRequest({1, 2, kTable, 13}, ins, frame));
    const std::vector<uint8_t> body(frame.begin() + kLengthPrefix, frame.end());
    // Every shortened body, and one byte more.
    for (std::size_t size = 0; size < body.size(); ++size)
        EXPECT_FALSE(DecodeRequest(std::span(body).first(size))) << size;
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    EXPECT_FALSE(DecodeRequest(longer));

    // A text length beyond the body.
    std::vector<uint8_t> badText = body;
    // This is the low byte of the first text's length: 4 becomes 255, while only 24 bytes follow
    // the length.
    badText[kRequestHeaderSize] = 0xFF;
    EXPECT_FALSE(DecodeRequest(badText));
    // An unknown call.
    std::vector<uint8_t> unknown = body;
    // Offset 10 is the low byte of the method, after call id, handle and interface. Method 13
    // becomes 99, beyond the last slot of the table interface.
    unknown[10] = 99;
    EXPECT_FALSE(DecodeRequest(unknown));

    // Positions: only by-value scalars, nothing beyond their width.
    const Value pos[] = {Position{VT_I2, 0x7FFF}};
    // 0x7FFF occupies both bytes of a VT_I2, so the next byte up is the first that must be zero.
    ASSERT_TRUE(EncodeRequest({1, 2, kQuery, 17}, pos, frame));
    std::vector<uint8_t> position(frame.begin() + kLengthPrefix, frame.end());
    ASSERT_TRUE(DecodeRequest(position));
    std::vector<uint8_t> wide = position;
    wide[kRequestHeaderSize + 2 + 2] = 1;  // a third byte for a 2-byte type
    EXPECT_FALSE(DecodeRequest(wide));
    for (uint16_t vt : {uint16_t{VT_BSTR}, uint16_t{VT_DISPATCH}, uint16_t{VT_UNKNOWN}, uint16_t{VT_I4 | VT_BYREF},
                        uint16_t{VT_ARRAY | VT_UI1}, uint16_t{VT_VARIANT}}) {
        std::vector<uint8_t> typed = position;
        typed[kRequestHeaderSize] = static_cast<uint8_t>(vt);
        typed[kRequestHeaderSize + 1] = static_cast<uint8_t>(vt >> 8);
        // The value is cleared so that the type alone can be the reason for the refusal.
        typed[kRequestHeaderSize + 2] = 0;
        typed[kRequestHeaderSize + 3] = 0;
        EXPECT_FALSE(DecodeRequest(typed)) << vt;
    }

    // The optional out: present is 0 or 1, and an absent value is 0.
    const Signature& release = *FindSignature(kDatabase, 12);
    const Value out[] = {std::optional<int32_t>(5)};
    ASSERT_TRUE(EncodeReply({4, S_OK}, release, out, frame));
    std::vector<uint8_t> reply(frame.begin() + kLengthPrefix, frame.end());
    ASSERT_TRUE(DecodeReply(reply, release));
    reply[kReplyHeaderSize] = 2;
    EXPECT_FALSE(DecodeReply(reply, release));
    // The value behind the presence byte is still 5, so this is an absent optional with a leftover
    // value.
    reply[kReplyHeaderSize] = 0;
    EXPECT_FALSE(DecodeReply(reply, release));
    // A failure with outs behind it, a success without them.
    std::vector<uint8_t> failed = {4, 0, 0, 0, 0x05, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0};
    EXPECT_FALSE(DecodeReply(failed, release));
    failed.resize(kReplyHeaderSize);
    EXPECT_TRUE(DecodeReply(failed, release));
    std::vector<uint8_t> bare = {4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(DecodeReply(bare, release));
    // The call id lies whole in the first four bytes, yet a body shorter than the 8-byte reply
    // header gives none.
    EXPECT_FALSE(ReplyCallId(std::span(bare).first(7)));
}

TEST(FrameReader, SplitsStreamsAndRefusesLengthsBeyondLimits) {
    std::vector<uint8_t> a, b;
    const Value text[] = {std::string("db")};
    ASSERT_TRUE(EncodeRequest({1, 1, kEngine, 7}, text, a));
    ASSERT_TRUE(EncodeRequest({2, 1, kEngine, 13}, {}, b));
    std::vector<uint8_t> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());

    // Byte by byte and all at once give the same bodies.
    for (std::size_t step : {std::size_t{1}, stream.size()}) {
        FrameReader reader;
        std::vector<std::vector<uint8_t>> bodies;
        std::vector<uint8_t> body;
        for (std::size_t at = 0; at < stream.size(); at += step) {
            reader.Append(std::span(stream).subspan(at, std::min(step, stream.size() - at)));
            // Next has to be called until it stops giving frames, since one Append may complete
            // several.
            FrameReader::Status status;
            while ((status = reader.Next(body)) == FrameReader::Status::kFrame) bodies.push_back(body);
            ASSERT_EQ(status, FrameReader::Status::kNeedMore);
        }
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0], std::vector<uint8_t>(a.begin() + 4, a.end()));
        EXPECT_EQ(bodies[1], std::vector<uint8_t>(b.begin() + 4, b.end()));
        EXPECT_EQ(reader.Buffered(), 0u);
    }

    // A partial frame tells how much it lacks.
    FrameReader partial;
    partial.Append(std::span(a).first(2));
    // Two of the four prefix bytes are there. Until the length is known, only the rest of the
    // prefix counts as missing.
    EXPECT_EQ(partial.Missing(), 2u);
    partial.Append(std::span(a).subspan(2, 5));
    // Seven bytes are in, so the length is known and the count covers the rest of the frame: 22 -
    // 7 = 15.
    EXPECT_EQ(partial.Missing(), a.size() - 7);

    // Lengths below 8 and above 16 MiB end the stream as soon as the
    // length is read, whatever follows.
    for (uint32_t length : {0u, 7u, kMaxBody + 1, 0xFFFFFFFFu}) {
        FrameReader reader;
        const uint8_t prefix[] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
        reader.Append(prefix);
        std::vector<uint8_t> body;
        EXPECT_EQ(reader.Next(body), FrameReader::Status::kBad) << length;
        reader.Append(a);
        // A bad length is final: a good frame appended afterwards does not revive the reader, as
        // the frame boundaries are lost.
        EXPECT_EQ(reader.Next(body), FrameReader::Status::kBad);
    }
    FrameReader largest;
    const uint32_t max = kMaxBody;
    const uint8_t prefix[] = {static_cast<uint8_t>(max), static_cast<uint8_t>(max >> 8),
                              static_cast<uint8_t>(max >> 16), static_cast<uint8_t>(max >> 24)};
    largest.Append(prefix);
    std::vector<uint8_t> body;
    // A length of exactly kMaxBody is accepted, and with only the prefix read the whole body is
    // still missing.
    EXPECT_EQ(largest.Next(body), FrameReader::Status::kNeedMore);
    EXPECT_EQ(largest.Missing(), kMaxBody);
}

}  // namespace
