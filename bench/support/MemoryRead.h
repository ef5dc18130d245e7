#pragma once
// A reader over bytes held in memory, for benchmarks that load archives
// without touching the disk in the timed loop.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Sources/WyStream.h"

namespace bench_support {

class MemoryRead : public IWyRead {
public:
    explicit MemoryRead(const std::vector<unsigned char>& data) : data_(data) {}
    DWORD stRead(void* buffer, DWORD count) override {
        const DWORD n = static_cast<DWORD>(std::min<size_t>(count, data_.size() - pos_));
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    const std::vector<unsigned char>& data_;
    size_t pos_ = 0;
};

}  // namespace bench_support
