#pragma once
// In-memory streams, zlib data and the stream exception as a value, for the
// tests of the stream classes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Sources/WyStream.h"

namespace testsupport {

// A source over bytes that counts its reads and can be told to fail with a
// stream exception of the code `failWith`.
class MemorySource : public IWyRead {
public:
    explicit MemorySource(std::vector<unsigned char> data) : data_(std::move(data)) {}
    DWORD stRead(void* buffer, DWORD count) override {
        ++reads;
        if (failWith != 0) throw WyStreamException(failWith);
        const DWORD n = static_cast<DWORD>(std::min<size_t>(count, data_.size() - pos_));
        if (n != 0) std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    int reads = 0;
    int failWith = 0;

private:
    std::vector<unsigned char> data_;
    size_t pos_ = 0;
};

// A sink that keeps what it is given and can be told to fail like MemorySource.
class MemorySink : public IWyWrite {
public:
    DWORD stWrite(const void* buffer, DWORD count) override {
        if (failWith != 0) throw WyStreamException(failWith);
        const auto* p = static_cast<const unsigned char*>(buffer);
        data.insert(data.end(), p, p + count);
        return count;
    }
    std::vector<unsigned char> data;
    int failWith = 0;
};

// The data in zlib format, as zlib itself compresses it.
inline std::vector<unsigned char> Compress(const std::vector<unsigned char>& data) {
    uLongf size = compressBound(data.size());
    std::vector<unsigned char> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

// The code and text of the stream exception an operation throws: code 0 when
// it throws none, text "(null)" when the exception has none.
struct Thrown {
    int code = 0;
    std::string text;
};

inline Thrown ThrownBy(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const WyStreamException& e) {
        return {e.GetCode(), e.GetText() ? e.GetText() : "(null)"};
    }
    return {};
}

inline int CodeOf(const std::function<void()>& operation) { return ThrownBy(operation).code; }

}  // namespace testsupport
