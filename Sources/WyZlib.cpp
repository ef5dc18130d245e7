/*
 * Drives zlib in both directions behind the stream interfaces. ZlibImplementation holds the zlib
 * stream, a state that its operations check, and a staging buffer for the compressed side: output
 * on its way to the sink, or input fetched from the source. WyZlib runs start, pieces and end
 * within one call. WyZlibRead and WyZlibWrite start in their constructors and end in Close or,
 * failing that, in the destructor.
 */
#include "Sources/WyZlib.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Platform/qvimage/DebugMonitor.h"

namespace {

constexpr uint32_t kWyZlibBufferSize = 113;
constexpr uint32_t kStreamBufferSize = 100;
// The piece size WyZlib moves between the streams.
constexpr DWORD kPieceSize = 100;

[[noreturn]] void ThrowZlib(int code) { throw WyStreamException(code, "Zlib-Fehler"); }

// Zero becomes the largest DWORD, so the loop in MovePieces needs no separate case for it.
DWORD RemainingFor(DWORD limit) { return limit != 0 ? limit : std::numeric_limits<DWORD>::max(); }

}  // namespace

ZlibImplementation::ZlibImplementation(uint32_t bufferSize)
    : m_buffer(new (std::nothrow) BYTE[bufferSize]), m_bufferSize(bufferSize) {
    // The non-throwing new gives null on failure, which lets callers see a WyStreamException
    // instead of std::bad_alloc.
    if (!m_buffer) ThrowZlib(WyStreamException::kNoMemory);
}

ZlibImplementation::~ZlibImplementation() { Abandon(); }

void ZlibImplementation::Abandon() noexcept {
    m_stream.End();
    m_state = kIdle;
}

void ZlibImplementation::WriteOutput(IWyWrite& sink) {
    // What is not left is filled: a 113-byte buffer with 40 bytes left has 73 to write.
    const uint32_t have = m_bufferSize - m_stream.OutputLeft();
    if (have != 0) sink.stWrite(m_buffer.get(), have);
    m_stream.SetOutput(m_buffer.get(), m_bufferSize);
}

void ZlibImplementation::StartDeflate() {
    if (m_state != kIdle) ThrowZlib(WyStreamException::kWrongState);
    if (m_stream.StartDeflate() != platform::zlib::kOk) ThrowZlib(WyStreamException::kDeflateInitFailed);
    m_state = kDeflating;
}

void ZlibImplementation::DeflateWrite(IWyWrite& sink, const void* data, DWORD count) {
    if (m_state != kDeflating) ThrowZlib(WyStreamException::kWrongState);
    m_stream.SetInput(data, count);
    // Runs until zlib has taken all the input, so the caller's data is not needed after a normal
    // return. Zlib may hold compressed bytes back, so the sink may get nothing until a later write
    // or FinishDeflate.
    while (m_stream.InputLeft() != 0) {
        m_stream.SetOutput(m_buffer.get(), m_bufferSize);
        if (m_stream.Deflate(false) != platform::zlib::kOk) ThrowZlib(WyStreamException::kDeflateFailed);
        WriteOutput(sink);
    }
}

void ZlibImplementation::FinishDeflate(IWyWrite& sink) {
    if (m_state != kDeflating) ThrowZlib(WyStreamException::kWrongState);
    try {
        // Input a failed write left unconsumed is the caller's and may be gone.
        m_stream.SetInput(nullptr, 0);
        int result;
        // OK means the buffer was too small for the rest: 250 pending bytes in a 100-byte buffer
        // go out as 100, 100 and 50.
        do {
            m_stream.SetOutput(m_buffer.get(), m_bufferSize);
            result = m_stream.Deflate(true);
            if (result != platform::zlib::kOk && result != platform::zlib::kStreamEnd)
                ThrowZlib(WyStreamException::kDeflateFailed);
            WriteOutput(sink);
        } while (result != platform::zlib::kStreamEnd);
    } catch (...) {
        Abandon();
        throw;
    }
    // Set before the result of End is judged, so the object is idle even when this throws and
    // WyZlibWrite's destructor does not finish a second time.
    m_state = kIdle;
    if (m_stream.End() != platform::zlib::kOk) ThrowZlib(WyStreamException::kDeflateEndFailed);
}

void ZlibImplementation::StartInflate() {
    if (m_state != kIdle) ThrowZlib(WyStreamException::kWrongState);
    if (m_stream.StartInflate() != platform::zlib::kOk) ThrowZlib(WyStreamException::kInflateInitFailed);
    m_state = kInflating;
    m_inflateError = 0;
}

DWORD ZlibImplementation::InflateRead(IWyRead& source, void* buffer, DWORD count) {
    // Tested before the state check, so reading on after the end answers 0 instead of throwing.
    if (m_state == kInflateEnded) return 0;
    if (m_state != kInflating) ThrowZlib(WyStreamException::kWrongState);
    if (count == 0) return 0;
    m_stream.SetOutput(buffer, count);
    for (;;) {
        // Refilled only when used up: input left over when the caller's buffer was full serves the
        // next call.
        if (m_stream.InputLeft() == 0)
            m_stream.SetInput(m_buffer.get(), std::min<DWORD>(source.stRead(m_buffer.get(), m_bufferSize), m_bufferSize));
        // Anything but OK ends the stream: its regular end, damaged data, or
        // no progress because the source has nothing more.
        const int result = m_stream.Inflate();
        if (result != platform::zlib::kOk) {
            m_state = kInflateEnded;
            // Bytes inflated before the damage are still returned; only the recorded result tells
            // a bad end from a regular one.
            if (result != platform::zlib::kStreamEnd) m_inflateError = result;
            break;
        }
        // The buffer can fill before zlib has seen the end of the stream, so the end may show only
        // in a following call that returns 0.
        if (m_stream.OutputLeft() == 0) break;
    }
    return count - m_stream.OutputLeft();
}

void ZlibImplementation::EndInflate() {
    // Both states are accepted because a caller may stop before the compressed data ends, as
    // stInflate does at its limit.
    if (m_state != kInflating && m_state != kInflateEnded) ThrowZlib(WyStreamException::kWrongState);
    m_state = kIdle;
    if (m_stream.End() != platform::zlib::kOk) ThrowZlib(WyStreamException::kInflateEndFailed);
}

// WyZlib

WyZlib::WyZlib() : ZlibImplementation(kWyZlibBufferSize) {}

template <class Step>
DWORD WyZlib::MovePieces(DWORD limit, Step step) {
    DWORD total = 0;
    try {
        BYTE piece[kPieceSize];
        for (DWORD remaining = RemainingFor(limit); remaining != 0;) {
            // A limit of 250 asks for 100, 100 and 50 bytes; a short piece does not end the loop,
            // only an empty one does.
            const DWORD moved = step(piece, std::min(remaining, kPieceSize));
            if (moved == 0) break;
            total += moved;
            remaining -= moved;
        }
    } catch (...) {
        // Source and sink may throw too; without this the state would stay busy and the next start
        // would fail with kWrongState.
        Abandon();
        throw;
    }
    return total;
}

DWORD WyZlib::stInflate(IWyWrite& sink, IWyRead& source, DWORD limit) {
    StartInflate();
    const DWORD total = MovePieces(limit, [&](BYTE* piece, DWORD want) {
        const DWORD got = InflateRead(source, piece, want);
        if (got != 0) sink.stWrite(piece, got);
        return got;
    });
    // Ending keeps the inflate error, so damaged data does not throw here: the caller gets the
    // count of bytes delivered and has to ask GetLastError.
    EndInflate();
    return total;
}

DWORD WyZlib::stDeflate(IWyWrite& sink, IWyRead& source, DWORD limit) {
    StartDeflate();
    const DWORD total = MovePieces(limit, [&](BYTE* piece, DWORD want) {
        // A source that answers more than it was asked for is held to the piece.
        const DWORD got = std::min(source.stRead(piece, want), want);
        if (got != 0) DeflateWrite(sink, piece, got);
        return got;
    });
    // Stands outside MovePieces because FinishDeflate abandons the stream itself on failure. It
    // also runs for an empty source, which still yields a complete stream.
    FinishDeflate(sink);
    return total;
}

// WyZlibRead

WyZlibRead::WyZlibRead(IWyRead& source) : ZlibImplementation(kStreamBufferSize), m_source(source) { StartInflate(); }

WyZlibRead::~WyZlibRead() {
    // After Close the state is idle, and EndInflate would throw kWrongState.
    if (GetState() == kIdle) return;
    try {
        EndInflate();
    } catch (const WyStreamException& e) {
        QVDebugMonitor("WyZlib", "ending the inflate stream failed (%d)", e.GetCode());
    }
}

DWORD WyZlibRead::stRead(void* buffer, DWORD count) { return InflateRead(m_source, buffer, count); }

void WyZlibRead::Close() { EndInflate(); }

// WyZlibWrite

WyZlibWrite::WyZlibWrite(IWyWrite& sink) : ZlibImplementation(kStreamBufferSize), m_sink(sink) { StartDeflate(); }

WyZlibWrite::~WyZlibWrite() {
    // Covers a stream already finished by Close, whether that succeeded or failed. Otherwise
    // finishing writes to the sink, which must still exist, and whatever it throws is caught
    // because an exception leaving a destructor ends the program.
    if (GetState() != kDeflating) return;
    try {
        FinishDeflate(m_sink);
    } catch (const WyStreamException& e) {
        QVDebugMonitor("WyZlib", "finishing the deflate stream failed (%d)", e.GetCode());
    } catch (...) {
        QVDebugMonitor("WyZlib", "finishing the deflate stream failed: the sink threw");
    }
}

DWORD WyZlibWrite::stWrite(const void* buffer, DWORD count) {
    DeflateWrite(m_sink, buffer, count);
    return 0;
}

void WyZlibWrite::Close() { FinishDeflate(m_sink); }
