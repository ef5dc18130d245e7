#pragma once
// The stream interfaces through which the library reads and writes its data,
// so that the compression layer can sit between any source and any sink, and
// the exception every stream throws.
//
// Counts, offsets and positions are 32-bit, as on Windows.  The interfaces
// have protected, non-virtual destructors: a stream is never deleted through
// one of them; concrete streams add a virtual destructor.
#include <optional>
#include <string>
#include <utility>

#include "Platform/win32/WinTypes.h"

class IWyRead {
public:
    // Reads up to `count` bytes; returns the number read, 0 at the end.
    virtual DWORD stRead(void* buffer, DWORD count) = 0;

protected:
    ~IWyRead() = default;
};

class IWyWrite {
public:
    // Writes `count` bytes.  What the result counts depends on the stream.
    virtual DWORD stWrite(const void* buffer, DWORD count) = 0;

protected:
    ~IWyWrite() = default;
};

class IWySeek {
public:
    // Seek origins.
    static constexpr int kBegin = 0;
    static constexpr int kCurrent = 1;
    static constexpr int kEnd = 2;

    virtual DWORD stLength() = 0;
    virtual DWORD stPosition() = 0;
    // Returns the new position.
    virtual DWORD stSeek(LONG offset, int origin) = 0;
    // 0 when the range is locked, -1 when not.
    virtual int stLock(DWORD offset, DWORD length, DWORD flags) = 0;
    virtual void stUnlock(DWORD offset, DWORD length) = 0;

protected:
    ~IWySeek() = default;
};

class IWyReadSeek : public IWyRead, public virtual IWySeek {
protected:
    ~IWyReadSeek() = default;
};

class IWyWriteSeek : public IWyWrite, public virtual IWySeek {
protected:
    ~IWyWriteSeek() = default;
};

// A read-write stream is also a read-seek and a write-seek stream (one shared
// seek part), so it serves wherever either of those is asked for.
class IWyReadWrite : public IWyReadSeek, public IWyWriteSeek {
protected:
    ~IWyReadWrite() = default;
};

// What a stream throws: a code and an optional text.  Thrown by value.
class WyStreamException {
public:
    // The codes of the file streams.
    static constexpr int kReadFailed = 1;
    static constexpr int kWriteFailed = 2;
    static constexpr int kShortWrite = 3;
    static constexpr int kSeekFailed = 4;  // also length, position and lock
    static constexpr int kUnlockFailed = 6;
    static constexpr int kOpenFailed = 7;  // the text is the file name
    static constexpr int kCloseFailed = 8;
    // The codes of the compression layer, all with the text "Zlib-Fehler".
    static constexpr int kDeflateInitFailed = -4;
    static constexpr int kInflateInitFailed = -5;
    static constexpr int kDeflateFailed = -6;
    static constexpr int kDeflateEndFailed = -8;
    static constexpr int kInflateEndFailed = -9;
    static constexpr int kNoMemory = -10;
    static constexpr int kWrongState = -11;

    explicit WyStreamException(int code) : m_code(code) {}
    WyStreamException(int code, std::string text) : m_code(code), m_text(std::move(text)) {}
    virtual ~WyStreamException() = default;

    WyStreamException(const WyStreamException&) = default;
    WyStreamException& operator=(const WyStreamException&) = default;

    int GetCode() const { return m_code; }
    // The text, or null when there is none.
    const char* GetText() const { return m_text ? m_text->c_str() : nullptr; }

private:
    int m_code;
    std::optional<std::string> m_text;
};
