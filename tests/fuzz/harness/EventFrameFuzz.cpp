// Fuzz entry for the frames of the event channel between processes: the
// input is a byte stream from a peer, handed to the frame reader in pieces
// (the first byte sets their size); every event it yields is encoded again
// and must read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Platform/ipc/EventFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::span<const unsigned char> stream(data + 1, size - 1);
    platform::EventFrameReader reader;
    int events = 0;
    for (std::size_t at = 0; at < stream.size() && events < 256; at += piece) {
        reader.Append(stream.subspan(at, std::min(piece, stream.size() - at)));
        platform::ChannelEvent event;
        while (reader.Next(event) == platform::EventFrameReader::Status::kEvent && ++events < 256) {
            const auto frame = platform::EncodeEventFrame(event.message, event.data.data(),
                                                          static_cast<uint32_t>(event.data.size()), event.dataWord);
            platform::EventFrameReader again;
            again.Append(frame);
            platform::ChannelEvent back;
            if (again.Next(back) != platform::EventFrameReader::Status::kEvent || back.message != event.message ||
                back.data != event.data || (event.data.empty() && back.dataWord != event.dataWord)) {
                std::abort();
            }
        }
    }
    return 0;
}
