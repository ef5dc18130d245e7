/*
 * Keeps a bitmap of hidden pixels and lists the gaps found in it. Reset must run first, because
 * the other calls index the rows it sizes without checking bounds. Queries only append to the
 * list; covering only sets bits.
 */
#include "VodororDLL/pictures/sprites/SpriteCover.h"

#include <algorithm>

void SpriteCover::Reset(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const size_t words = (static_cast<size_t>(width_) + 63) / 64 + 2;
    const auto rows = static_cast<size_t>(height_);
    // The stamp advances only when the size is unchanged. Row stamps of 0 never match a live
    // stamp, so 0 forces a refill.
    if (words != words_ || rows != rowStamps_.size() || ++stamp_ == 0) {
        // Another size (or the stamps wrapped): every row counts as used.
        words_ = words;
        step_ = rows;
        bits_.assign(words_ * rows, 0);
        rowStamps_.assign(rows, 0);
        stamp_ = 1;
    }
    segments_.clear();
}

void SpriteCover::AddVisible(int32_t row, int32_t first, int32_t last) {
    ForEachOpen(row, first, last, [this, row](int32_t from, int32_t to) {
        segments_.push_back({row, from, to - from + 1});
    });
}

void SpriteCover::Cover(int32_t row, int32_t first, int32_t last) {
    // A reversed range spanning two words would otherwise set wrong bits.
    if (first > last) return;
    CoverIn(RowBits(row), step_, first, last);
}

void SpriteCover::AddVisibleAndCover(int32_t row, int32_t first, int32_t last) {
    if (first > last) return;
    uint64_t* bits = RowBits(row);
    ForEachOpenIn(bits, step_, first, last, [this, row](int32_t from, int32_t to) {
        segments_.push_back({row, from, to - from + 1});
    });
    // Covering comes last, or the stretch would hide itself.
    CoverIn(bits, step_, first, last);
}

void SpriteCover::CoverIn(uint64_t* bits, size_t step, int32_t first, int32_t last) {
    const auto from = static_cast<size_t>(first + kGuard);
    const auto to = static_cast<size_t>(last + kGuard);
    const size_t a = from / 64;
    const size_t b = to / 64;
    if (a == b) {
        bits[a * step] |= SpriteColumnBits(static_cast<int>(from % 64), static_cast<int>(to % 64));
        return;
    }
    // Columns 60 to 70 are bits 124 to 134: bits 60 to 63 of word 1, then 0 to 6 of word 2.
    bits[a * step] |= SpriteColumnBits(static_cast<int>(from % 64), 63);
    for (size_t w = a + 1; w < b; ++w) bits[w * step] = ~uint64_t{0};
    bits[b * step] |= SpriteColumnBits(0, static_cast<int>(to % 64));
}
