#include "Sources/WyZlib.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Platform/qvimage/DebugMonitor.h"

namespace {

constexpr uInt kWyZlibBufferSize = 113;
constexpr uInt kStreamBufferSize = 100;
// The piece size WyZlib moves between the streams.
constexpr DWORD kPieceSize = 100;

[[noreturn]] void ThrowZlib(int code) { throw WyStreamException(code, "Zlib-Fehler"); }

DWORD RemainingFor(DWORD limit) { return limit != 0 ? limit : std::numeric_limits<DWORD>::max(); }

}  // namespace

ZlibImplementation::ZlibImplementation(uInt bufferSize)
    : buffer_(new (std::nothrow) Bytef[bufferSize]), bufferSize_(bufferSize) {
    if (!buffer_) ThrowZlib(WyStreamException::kNoMemory);
}

ZlibImplementation::~ZlibImplementation() { Abandon(); }

void ZlibImplementation::Abandon() noexcept {
    if (state_ == kDeflating)
        deflateEnd(&stream_);
    else if (state_ != kIdle)
        inflateEnd(&stream_);
    state_ = kIdle;
}

void ZlibImplementation::WriteOutput(IWyWrite& sink) {
    const uInt have = bufferSize_ - stream_.avail_out;
    if (have != 0) sink.stWrite(buffer_.get(), have);
    stream_.next_out = buffer_.get();
    stream_.avail_out = bufferSize_;
}

void ZlibImplementation::StartDeflate() {
    if (state_ != kIdle) ThrowZlib(WyStreamException::kWrongState);
    stream_ = z_stream{};
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK)
        ThrowZlib(WyStreamException::kDeflateInitFailed);
    state_ = kDeflating;
}

void ZlibImplementation::DeflateWrite(IWyWrite& sink, const void* data, DWORD count) {
    if (state_ != kDeflating) ThrowZlib(WyStreamException::kWrongState);
    stream_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream_.avail_in = count;
    while (stream_.avail_in != 0) {
        stream_.next_out = buffer_.get();
        stream_.avail_out = bufferSize_;
        if (deflate(&stream_, Z_NO_FLUSH) != Z_OK) ThrowZlib(WyStreamException::kDeflateFailed);
        WriteOutput(sink);
    }
}

void ZlibImplementation::FinishDeflate(IWyWrite& sink) {
    if (state_ != kDeflating) ThrowZlib(WyStreamException::kWrongState);
    try {
        // Input a failed write left unconsumed is the caller's and may be gone.
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        int result;
        do {
            stream_.next_out = buffer_.get();
            stream_.avail_out = bufferSize_;
            result = deflate(&stream_, Z_FINISH);
            if (result != Z_OK && result != Z_STREAM_END)
                ThrowZlib(WyStreamException::kDeflateFailed);
            WriteOutput(sink);
        } while (result != Z_STREAM_END);
    } catch (...) {
        Abandon();
        throw;
    }
    state_ = kIdle;
    if (deflateEnd(&stream_) != Z_OK) ThrowZlib(WyStreamException::kDeflateEndFailed);
}

void ZlibImplementation::StartInflate() {
    if (state_ != kIdle) ThrowZlib(WyStreamException::kWrongState);
    stream_ = z_stream{};
    if (inflateInit(&stream_) != Z_OK) ThrowZlib(WyStreamException::kInflateInitFailed);
    state_ = kInflating;
    inflateError_ = 0;
}

DWORD ZlibImplementation::InflateRead(IWyRead& source, void* buffer, DWORD count) {
    if (state_ == kInflateEnded) return 0;
    if (state_ != kInflating) ThrowZlib(WyStreamException::kWrongState);
    if (count == 0) return 0;
    stream_.next_out = static_cast<Bytef*>(buffer);
    stream_.avail_out = count;
    for (;;) {
        if (stream_.avail_in == 0) {
            stream_.next_in = buffer_.get();
            stream_.avail_in = std::min<DWORD>(source.stRead(buffer_.get(), bufferSize_), bufferSize_);
        }
        // Anything but OK ends the stream: its regular end, damaged data, or
        // no progress because the source has nothing more.
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result != Z_OK) {
            state_ = kInflateEnded;
            if (result != Z_STREAM_END) inflateError_ = result;
            break;
        }
        if (stream_.avail_out == 0) break;
    }
    return count - stream_.avail_out;
}

void ZlibImplementation::EndInflate() {
    if (state_ != kInflating && state_ != kInflateEnded) ThrowZlib(WyStreamException::kWrongState);
    state_ = kIdle;
    if (inflateEnd(&stream_) != Z_OK) ThrowZlib(WyStreamException::kInflateEndFailed);
}

// WyZlib

WyZlib::WyZlib() : ZlibImplementation(kWyZlibBufferSize) {}

template <class Step>
DWORD WyZlib::MovePieces(DWORD limit, Step step) {
    DWORD total = 0;
    try {
        Bytef piece[kPieceSize];
        for (DWORD remaining = RemainingFor(limit); remaining != 0;) {
            const DWORD moved = step(piece, std::min(remaining, kPieceSize));
            if (moved == 0) break;
            total += moved;
            remaining -= moved;
        }
    } catch (...) {
        Abandon();
        throw;
    }
    return total;
}

DWORD WyZlib::stInflate(IWyWrite& sink, IWyRead& source, DWORD limit) {
    StartInflate();
    const DWORD total = MovePieces(limit, [&](Bytef* piece, DWORD want) {
        const DWORD got = InflateRead(source, piece, want);
        if (got != 0) sink.stWrite(piece, got);
        return got;
    });
    EndInflate();
    return total;
}

DWORD WyZlib::stDeflate(IWyWrite& sink, IWyRead& source, DWORD limit) {
    StartDeflate();
    const DWORD total = MovePieces(limit, [&](Bytef* piece, DWORD want) {
        // A source that answers more than it was asked for is held to the piece.
        const DWORD got = std::min(source.stRead(piece, want), want);
        if (got != 0) DeflateWrite(sink, piece, got);
        return got;
    });
    FinishDeflate(sink);
    return total;
}

// WyZlibRead

WyZlibRead::WyZlibRead(IWyRead& source) : ZlibImplementation(kStreamBufferSize), source_(source) {
    StartInflate();
}

WyZlibRead::~WyZlibRead() {
    if (GetState() == kIdle) return;
    try {
        EndInflate();
    } catch (const WyStreamException& e) {
        QVDebugMonitor("WyZlib", "ending the inflate stream failed (%d)", e.GetCode());
    }
}

DWORD WyZlibRead::stRead(void* buffer, DWORD count) { return InflateRead(source_, buffer, count); }

void WyZlibRead::Close() { EndInflate(); }

// WyZlibWrite

WyZlibWrite::WyZlibWrite(IWyWrite& sink) : ZlibImplementation(kStreamBufferSize), sink_(sink) {
    StartDeflate();
}

WyZlibWrite::~WyZlibWrite() {
    if (GetState() != kDeflating) return;
    try {
        FinishDeflate(sink_);
    } catch (const WyStreamException& e) {
        QVDebugMonitor("WyZlib", "finishing the deflate stream failed (%d)", e.GetCode());
    } catch (...) {
        QVDebugMonitor("WyZlib", "finishing the deflate stream failed: the sink threw");
    }
}

DWORD WyZlibWrite::stWrite(const void* buffer, DWORD count) {
    DeflateWrite(sink_, buffer, count);
    return 0;
}

void WyZlibWrite::Close() { FinishDeflate(sink_); }
