// Fuzz entry for the database server's wire frames: the input is a byte
// stream from a peer, handed to the frame reader in pieces (the first byte
// sets their size), and every body it yields is read as a request and, for
// the call it names (or the first one), as a reply.  A request read is
// written again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Tools/Ordavest/protocol/WireCodec.h"
#include "tests/fuzz/support/FuzzProcess.h"

using namespace ordavest::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::FuzzProcess::Get();
    const std::size_t piece = 1 + data[0] % 64;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    FrameReader reader;
    std::vector<uint8_t> body;
    int frames = 0;
    for (std::size_t at = 0; at < stream.size() && frames < 64; at += piece) {
        reader.Append(stream.subspan(at, std::min(piece, stream.size() - at)));
        static_cast<void>(reader.Missing());
        FrameReader::Status status;
        while ((status = reader.Next(body)) == FrameReader::Status::kFrame && ++frames < 64) {
            const std::optional<Request> request = DecodeRequest(body);
            const Signature* signature = nullptr;
            if (request) {
                signature = request->signature;
                std::vector<uint8_t> frame;
                static_cast<void>(EncodeRequest(request->header, request->ins, frame));
            } else if (body.size() >= kRequestHeaderSize) {
                signature = FindSignature(static_cast<uint16_t>(body[8] | body[9] << 8),
                                          static_cast<uint16_t>(body[10] | body[11] << 8));
            }
            if (signature == nullptr && !InterfaceSignatures().empty()) signature = &InterfaceSignatures().front();
            static_cast<void>(ReplyCallId(body));
            if (signature != nullptr) {
                const std::optional<Reply> reply = DecodeReply(body, *signature);
                if (reply) {
                    std::vector<uint8_t> frame;
                    static_cast<void>(EncodeReply(reply->header, *signature, reply->outs, frame));
                }
            }
        }
        if (status == FrameReader::Status::kBad) break;
    }
    return 0;
}
