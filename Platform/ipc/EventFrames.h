#pragma once
// The frames of the event channel between processes (EventChannel.h):
//     u32 frame length (the bytes that follow it), u32 message,
//     u32 data length, then the data (at most kMaxEventData bytes), or the
//     32-bit data word when the data length is 0
// all little-endian.  The reader takes a byte stream in pieces of any size
// and yields whole events; a frame whose length disagrees with its data
// length, or that carries more data, makes the stream malformed for good.
//
// Plain values: one reader per stream, used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

constexpr uint32_t kMaxEventData = 64 * 1024;

struct ChannelEvent {
    uint32_t message = 0;
    int32_t dataWord = 0;              // meaningful when data is empty
    std::vector<unsigned char> data;  // the block, when the event has one
};

// The frame of an event: the data when length > 0 (at most kMaxEventData),
// else the data word.
std::vector<unsigned char> EncodeEventFrame(uint32_t message, const void* data, uint32_t length, int32_t dataWord);

class EventFrameReader {
public:
    enum class Status { kEvent, kMore, kMalformed };

    void Append(std::span<const unsigned char> bytes);
    // The next whole event; kMore until one is complete; kMalformed (from
    // then on) for a frame that breaks the rules.
    Status Next(ChannelEvent& event);

private:
    std::vector<unsigned char> m_buffer;
    std::size_t m_used = 0;  // bytes of m_buffer already taken
    bool m_malformed = false;
};

}  // namespace platform
