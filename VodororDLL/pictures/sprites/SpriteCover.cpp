#include "VodororDLL/pictures/sprites/SpriteCover.h"

#include <algorithm>

namespace {

// Bits lo ... 63 of a word.
inline uint64_t SpriteCoverFrom(int lo) { return ~uint64_t{0} << lo; }
// Bits 0 ... hi of a word.
inline uint64_t SpriteCoverTo(int hi) { return hi >= 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1; }

// Column c of a row is bit c + 64: a word of guard on either side lets a
// 64-column window start left of the target or end right of it.
constexpr int32_t kSpriteCoverGuard = 64;

}  // namespace

void SpriteCover::Reset(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    words_ = (static_cast<size_t>(width_) + 63) / 64 + 2;
    bits_.assign(words_ * static_cast<size_t>(height_), 0);
    segments_.clear();
}

void SpriteCover::AddVisible(int32_t row, int32_t first, int32_t last) {
    const uint64_t* bits = bits_.data() + static_cast<size_t>(row) * words_;
    const size_t end = static_cast<size_t>(last + kSpriteCoverGuard);  // bit of the last column
    size_t x = static_cast<size_t>(first + kSpriteCoverGuard);
    while (x <= end) {
        // The next uncovered pixel from x on.
        size_t w = x / 64;
        uint64_t open = ~bits[w] & SpriteCoverFrom(static_cast<int>(x % 64));
        while (open == 0 && (w + 1) * 64 <= end) open = ~bits[++w];
        if (open == 0) return;
        const size_t start = w * 64 + static_cast<size_t>(__builtin_ctzll(open));
        if (start > end) return;
        // The next covered pixel from there on.
        uint64_t shut = bits[w] & SpriteCoverFrom(static_cast<int>(start % 64));
        while (shut == 0 && (w + 1) * 64 <= end) shut = bits[++w];
        const size_t stop =
            shut == 0 ? end + 1 : std::min(w * 64 + static_cast<size_t>(__builtin_ctzll(shut)), end + 1);
        segments_.push_back({row, static_cast<int32_t>(start) - kSpriteCoverGuard, static_cast<int32_t>(stop - start)});
        x = stop;
    }
}

void SpriteCover::Cover(int32_t row, int32_t first, int32_t last) {
    if (first > last) return;
    uint64_t* bits = bits_.data() + static_cast<size_t>(row) * words_;
    const auto from = static_cast<size_t>(first + kSpriteCoverGuard);
    const auto to = static_cast<size_t>(last + kSpriteCoverGuard);
    const size_t a = from / 64;
    const size_t b = to / 64;
    if (a == b) {
        bits[a] |= SpriteCoverFrom(static_cast<int>(from % 64)) & SpriteCoverTo(static_cast<int>(to % 64));
        return;
    }
    bits[a] |= SpriteCoverFrom(static_cast<int>(from % 64));
    for (size_t w = a + 1; w < b; ++w) bits[w] = ~uint64_t{0};
    bits[b] |= SpriteCoverTo(static_cast<int>(to % 64));
}

void SpriteCover::TakeRow64(int32_t row, int32_t first, uint64_t draws, uint64_t copies) {
    if (draws == 0) return;  // copies lie within draws
    uint64_t* bits = bits_.data() + static_cast<size_t>(row) * words_;
    const auto at = static_cast<size_t>(first + kSpriteCoverGuard);
    const size_t w = at / 64;
    const int shift = static_cast<int>(at % 64);
    const uint64_t covered = shift ? bits[w] >> shift | bits[w + 1] << (64 - shift) : bits[w];
    uint64_t open = draws & ~covered;
    while (open != 0) {
        const int start = __builtin_ctzll(open);
        const uint64_t rest = ~(open >> start);  // zero over the stretch
        const int length = rest == 0 ? 64 - start : __builtin_ctzll(rest);
        segments_.push_back({row, first + start, length});
        if (start + length >= 64) break;
        open &= ~uint64_t{0} << (start + length);
    }
    if (copies == 0) return;
    bits[w] |= copies << shift;
    if (shift) bits[w + 1] |= copies >> (64 - shift);
}
