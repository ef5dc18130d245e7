/*
 * Wraps one z_stream that either deflates or inflates, and remembers which so that it is closed by
 * the matching zlib call. A start closes whatever was open and empties both buffers, so input and
 * output have to be set after it. Deflate and Inflate then advance those buffers, and the
 * remaining counts show how far each call got.
 */
#include "Platform/zlib/ZlibStream.h"

#include <zlib.h>

namespace platform::zlib {

static_assert(kOk == Z_OK && kStreamEnd == Z_STREAM_END && kDataError == Z_DATA_ERROR &&
              kMemoryError == Z_MEM_ERROR && kBufferError == Z_BUF_ERROR);

struct Stream::State {
    z_stream z{};
    enum { kNone, kDeflating, kInflating } open = kNone;
};

Stream::Stream() : state_(std::make_unique<State>()) {}

Stream::~Stream() { End(); }

int Stream::StartDeflate() {
    End();
    // Zeroed allocator fields make zlib use its own allocation functions.
    state_->z = z_stream{};
    const int result = deflateInit(&state_->z, Z_DEFAULT_COMPRESSION);
    if (result == Z_OK) state_->open = State::kDeflating;
    return result;
}

int Stream::StartInflate() {
    End();
    state_->z = z_stream{};
    const int result = inflateInit(&state_->z);
    if (result == Z_OK) state_->open = State::kInflating;
    return result;
}

// Once finish is passed, repeat it with fresh output space until kStreamEnd.
int Stream::Deflate(bool finish) { return deflate(&state_->z, finish ? Z_FINISH : Z_NO_FLUSH); }

int Stream::Inflate() { return inflate(&state_->z, Z_NO_FLUSH); }

int Stream::End() {
    const auto open = state_->open;
    // Cleared before closing, so a second End, or the destructor after it, does nothing.
    state_->open = State::kNone;
    if (open == State::kDeflating) return deflateEnd(&state_->z);
    if (open == State::kInflating) return inflateEnd(&state_->z);
    return Z_OK;
}

void Stream::SetInput(const void* data, uint32_t count) {
    // zlib reads through a pointer to non-const bytes but does not write them.
    state_->z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    state_->z.avail_in = count;
}

uint32_t Stream::InputLeft() const { return state_->z.avail_in; }

void Stream::SetOutput(void* data, uint32_t count) {
    state_->z.next_out = static_cast<Bytef*>(data);
    state_->z.avail_out = count;
}

uint32_t Stream::OutputLeft() const { return state_->z.avail_out; }

}  // namespace platform::zlib
