/*
 * Converts events to length-prefixed little-endian frames and cuts a received byte stream back
 * into events. The reader collects bytes through Append, and Next takes one frame at a time from
 * the front by moving an offset, so it is to be called until it stops yielding events. Once a
 * header breaks the rules, the reader drops its buffer, ignores further bytes and keeps answering
 * kMalformed.
 */
#include "Platform/ipc/EventFrames.h"

#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 12;  // frame length, message, data length

// Written byte by byte, so the result does not depend on the machine's byte order: 0x0102 becomes
// 02 01 00 00.
void PutU32(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t GetU32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

std::vector<unsigned char> EncodeEventFrame(uint32_t message, const void* data, uint32_t length, int32_t dataWord) {
    const uint32_t payload = length > 0 ? length : 4;
    std::vector<unsigned char> frame(kHeaderSize + payload);
    // The length field does not count itself. Five data bytes give 8 + 5 = 13 in a frame of 17
    // bytes; a data word gives 12 in a frame of 16.
    PutU32(frame.data(), 8 + payload);
    PutU32(frame.data() + 4, message);
    PutU32(frame.data() + 8, length);
    if (length > 0) {
        std::memcpy(frame.data() + kHeaderSize, data, length);
    } else {
        PutU32(frame.data() + kHeaderSize, static_cast<uint32_t>(dataWord));
    }
    return frame;
}

void EventFrameReader::Append(std::span<const unsigned char> bytes) {
    if (m_malformed) return;
    if (m_used > 0 && m_used == m_buffer.size()) {
        m_buffer.clear();
        m_used = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

EventFrameReader::Status EventFrameReader::Next(ChannelEvent& event) {
    if (m_malformed) return Status::kMalformed;
    const std::size_t left = m_buffer.size() - m_used;
    if (left < kHeaderSize) return Status::kMore;
    const unsigned char* at = m_buffer.data() + m_used;
    const uint32_t frameLength = GetU32(at);
    const uint32_t length = GetU32(at + 8);
    // Judged from the header alone, before the data has arrived, so a wrong length is not waited
    // for. Testing the limit first also keeps 8 + length from overflowing.
    if (length > kMaxEventData || frameLength != 8 + (length > 0 ? length : 4)) {
        m_malformed = true;
        m_buffer.clear();
        m_used = 0;
        return Status::kMalformed;
    }
    if (left < 4 + static_cast<std::size_t>(frameLength)) return Status::kMore;
    // Clears what an earlier call left in the caller's event.
    event = ChannelEvent{};
    event.message = GetU32(at + 4);
    if (length > 0) {
        event.data.assign(at + kHeaderSize, at + kHeaderSize + length);
    } else {
        event.dataWord = static_cast<int32_t>(GetU32(at + kHeaderSize));
    }
    m_used += 4 + static_cast<std::size_t>(frameLength);
    // Keep the buffer from growing without end on a busy stream.
    if (m_used > 65536 && m_used * 2 > m_buffer.size()) {
        // More than half is taken by now, so fewer bytes move than are dropped: with 70000 of
        // 100000 taken, 30000 move. The erase invalidates `at`, so it comes after the event is
        // copied out.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_used));
        m_used = 0;
    }
    return Status::kEvent;
}

}  // namespace platform
