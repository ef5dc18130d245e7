#pragma once
// A zlib stream (the zlib format: header, deflate data, Adler-32 check
// value) over the system's zlib, without its header: one object deflates at
// zlib's default level or inflates, one stream at a time.  The caller hands
// it input and output space and calls Deflate or Inflate until the stream
// has taken or produced what it wants; results are zlib's numbers (kOk,
// kStreamEnd, and negative ones such as kDataError and kBufferError).
#include <cstdint>
#include <memory>

namespace platform::zlib {

constexpr int kOk = 0;
constexpr int kStreamEnd = 1;
constexpr int kDataError = -3;
constexpr int kMemoryError = -4;
// No progress possible: inflate needs input that is not there.
constexpr int kBufferError = -5;

class Stream {
public:
    Stream();
    // Ends a stream that is still open.
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Starts a new stream; kOk or zlib's failure.  Input and output are
    // empty after a start.
    int StartDeflate();
    int StartInflate();
    // One zlib call over the current input and output: Deflate with
    // `finish` writes the end of the stream (kStreamEnd once all of it is
    // out), Inflate answers kStreamEnd at the end of the compressed data.
    int Deflate(bool finish);
    int Inflate();
    // Ends the open stream (kOk, or zlib's failure); a stream that is not
    // open answers kOk.
    int End();

    // The bytes the next call reads; the caller keeps them alive.
    void SetInput(const void* data, uint32_t count);
    uint32_t InputLeft() const;
    // Where the next call writes.
    void SetOutput(void* data, uint32_t count);
    uint32_t OutputLeft() const;

private:
    struct State;  // zlib's stream
    std::unique_ptr<State> state_;
};

}  // namespace platform::zlib
