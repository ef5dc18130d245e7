#pragma once
// Compressed streams over the stream interfaces: data in the zlib format
// (header, deflate data, Adler-32 check value) at zlib's default level.
//
// WyZlib moves a whole stream from a source to a sink; WyZlibRead is a read
// stream that inflates its source; WyZlibWrite a write stream that deflates
// into its sink.  Errors throw WyStreamException by value with a code from
// -4 to -11 and the text "Zlib-Fehler"; exceptions of the underlying streams
// pass through.
#include <cstdint>
#include <memory>

#include "Platform/zlib/ZlibStream.h"
#include "Sources/WyStream.h"

// The zlib stream and staging buffer shared by the compressors.  One object
// does one stream at a time: idle -> deflating -> idle, or
// idle -> inflating -> (ended) -> idle.
class ZlibImplementation {
public:
    // What an inflate that stopped early reports when its source ran out
    // before the end of the compressed data (zlib's "no progress possible").
    static constexpr int kSourceEnded = platform::zlib::kBufferError;

    virtual ~ZlibImplementation();

    ZlibImplementation(const ZlibImplementation&) = delete;
    ZlibImplementation& operator=(const ZlibImplementation&) = delete;

protected:
    enum State { kIdle = 0, kDeflating = 1, kInflating = 2, kInflateEnded = 3 };

    // Allocates the staging buffer (-10 when that fails).
    explicit ZlibImplementation(uint32_t bufferSize);

    State GetState() const { return m_state; }

    // Deflating.  Output goes to the sink whenever the staging buffer holds
    // some; FinishDeflate writes the rest, the end of the deflate data and
    // the check value.  A failing finish leaves the object idle.
    void StartDeflate();
    void DeflateWrite(IWyWrite& sink, const void* data, DWORD count);
    void FinishDeflate(IWyWrite& sink);

    // Inflating.  InflateRead fills up to `count` bytes and returns how many
    // it produced; once the compressed stream has ended (regularly, on
    // damaged data or because the source ran out) it returns 0 without
    // touching the source.
    void StartInflate();
    DWORD InflateRead(IWyRead& source, void* buffer, DWORD count);
    void EndInflate();
    // 0 while inflating or after a regular end, kSourceEnded when the source
    // ran out early, zlib's error result otherwise.  Kept until the next start.
    int InflateError() const { return m_inflateError; }

    // Releases whatever stream is open without judging zlib's result; idle after.
    void Abandon() noexcept;

private:
    void WriteOutput(IWyWrite& sink);

    platform::zlib::Stream m_stream;
    std::unique_ptr<BYTE[]> m_buffer;
    const uint32_t m_bufferSize;
    State m_state = kIdle;
    int m_inflateError = 0;
};

class IWyCompressor {
public:
    // Inflates the source into the sink, at most `limit` bytes (0: no limit);
    // returns the bytes written to the sink.
    virtual DWORD stInflate(IWyWrite& sink, IWyRead& source, DWORD limit) = 0;
    // Deflates at most `limit` bytes (0: no limit) of the source into the
    // sink as one complete stream; returns the bytes read from the source.
    virtual DWORD stDeflate(IWyWrite& sink, IWyRead& source, DWORD limit) = 0;

protected:
    ~IWyCompressor() = default;
};

class WyZlib : public IWyCompressor, public ZlibImplementation {
public:
    WyZlib();
    ~WyZlib() override = default;

    DWORD stInflate(IWyWrite& sink, IWyRead& source, DWORD limit) override;
    DWORD stDeflate(IWyWrite& sink, IWyRead& source, DWORD limit) override;

    // How the last stInflate ended, as WyZlibRead::GetError: 0 when the
    // compressed stream was complete (or the limit was reached first).
    int GetLastError() const { return InflateError(); }

private:
    // Moves pieces with `step` until `limit` bytes (0: no limit) are moved or
    // a step moves none; answers the bytes moved.  When anything throws, the
    // zlib stream is abandoned before the exception goes on.
    template <class Step>
    DWORD MovePieces(DWORD limit, Step step);
};

class WyZlibRead : public IWyRead, public ZlibImplementation {
public:
    // Starts inflating `source`, which must outlive this object.
    explicit WyZlibRead(IWyRead& source);
    // Ends inflating; a failure is traced, not thrown.
    ~WyZlibRead() override;

    // The next decompressed bytes; 0 once the compressed stream has ended.
    // Damaged or truncated data ends the stream quietly; GetError tells.
    DWORD stRead(void* buffer, DWORD count) override;

    // Ends inflating (-9 when zlib reports a failure); reads then throw -11.
    void Close();

    // 0 while running or after the regular end of the compressed stream,
    // kSourceEnded when the source ended early, zlib's result (such as
    // platform::zlib::kDataError) when the data was damaged.
    int GetError() const { return InflateError(); }

private:
    IWyRead& m_source;
};

class WyZlibWrite : public IWyWrite, public ZlibImplementation {
public:
    // Starts deflating into `sink`, which must outlive this object.
    explicit WyZlibWrite(IWyWrite& sink);
    // Finishes the stream when Close was not called; a failure is traced,
    // not thrown.
    ~WyZlibWrite() override;

    // Compresses the bytes and writes whatever output is ready; returns 0.
    DWORD stWrite(const void* buffer, DWORD count) override;

    // Finishes the stream: the rest of the output, the end of the deflate
    // data and the check value go to the sink (-6, -8 on failure).  Writes
    // then throw -11.
    void Close();

private:
    IWyWrite& m_sink;
};
