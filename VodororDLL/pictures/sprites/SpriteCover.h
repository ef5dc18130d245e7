#pragma once
// Which pixels of a screen's redraw still show, found before drawing: the
// objects are visited from front to back, each takes the stretches of its
// blocks that nothing in front of it hides, then hides the pixels it will
// draw opaque.  Drawn from back to front, each object then draws only its
// stretches: what it would have drawn elsewhere an opaque pixel in front
// replaces anyway, so the picture comes out the same, byte for byte.
//
// Covered pixels are bits, one per target pixel (64 to a word); the
// stretches of all objects sit in one list, each object's as one range.
// Owned by one screen and used by its page thread only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Bits first ... last of a word (0 <= first <= last <= 63).
inline uint64_t SpriteColumnBits(int first, int last) {
    return (last >= 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1) & ~uint64_t{0} << first;
}

// One stretch of a target row: `count` pixels from column `first` on.
struct SpriteSegment {
    int32_t row;
    int32_t first;
    int32_t count;
};

// The stretches one object draws.
struct SpriteSegments {
    const SpriteSegment* begin;
    const SpriteSegment* end;
};

class SpriteCover {
public:
    // Nothing covered, no stretches, for a target of this size.
    void Reset(int32_t width, int32_t height);

    // Appends the stretches of columns first ... last of `row` that no
    // pixel covers.  The row and columns lie within the target.
    void AddVisible(int32_t row, int32_t first, int32_t last);
    // Covers columns first ... last of `row` (within the target).
    void Cover(int32_t row, int32_t first, int32_t last);
    // AddVisible, then Cover, of the same columns (a stretch drawn opaque).
    void AddVisibleAndCover(int32_t row, int32_t first, int32_t last);
    // Calls open(first, last) for each stretch of columns first ... last of
    // `row` (within the target) that no pixel covers, left to right.
    template <class Open>
    void ForEachOpen(int32_t row, int32_t first, int32_t last, Open&& open);
    // Both for the 64 columns of `row` from `first` on (first > -64, first
    // + 63 < width + 64): appends the stretches of the set bits of `draws`
    // (bit b for column first + b; only columns within the target) that no
    // pixel covers, then covers the columns of the set bits of `copies`.
    // Inline: narrow pictures call it for every row of every object.
    void TakeRow64(int32_t row, int32_t first, uint64_t draws, uint64_t copies);

    // Stretches appended so far; stretches from..to - 1 as a range (valid
    // until the next append or reset).
    size_t Count() const { return segments_.size(); }
    SpriteSegments Range(size_t from, size_t to) const { return {segments_.data() + from, segments_.data() + to}; }

    // Per object of the draw, by its place in the draw order: the range of
    // its stretches, and whether it draws by them (else it draws whole).
    struct Record {
        size_t from = 0;
        size_t to = 0;
        bool stretches = false;
    };
    std::vector<Record>& Records() { return records_; }

private:
    template <class Open>
    static void ForEachOpenIn(const uint64_t* bits, size_t step, int32_t first, int32_t last, Open&& open);
    static void CoverIn(uint64_t* bits, size_t step, int32_t first, int32_t last);

    // Column c of a row is bit c + 64: a word of guard on either side lets a
    // 64-column window start left of the target or end right of it.
    static constexpr int32_t kGuard = 64;

    // The row's first word, the others following `step_` words apart; a
    // row not yet used since the reset is cleared first (a reset thus costs
    // nothing for rows no dirty area reaches).  The words lie column by
    // column, each word's rows side by side: an object's rows take few
    // cache lines.
    uint64_t* RowBits(int32_t row) {
        uint64_t* bits = bits_.data() + static_cast<size_t>(row);
        if (rowStamps_[static_cast<size_t>(row)] != stamp_) {
            rowStamps_[static_cast<size_t>(row)] = stamp_;
            for (size_t w = 0; w < words_; ++w) bits[w * step_] = 0;
        }
        return bits;
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    size_t words_ = 0;  // per row
    size_t step_ = 0;   // between a row's words: the number of rows
    std::vector<uint64_t> bits_;
    std::vector<uint32_t> rowStamps_;  // per row: the reset it was cleared after
    uint32_t stamp_ = 0;
    std::vector<SpriteSegment> segments_;
    std::vector<Record> records_;
};

inline void SpriteCover::TakeRow64(int32_t row, int32_t first, uint64_t draws, uint64_t copies) {
    if (draws == 0) return;  // copies lie within draws
    uint64_t* bits = RowBits(row);
    const auto at = static_cast<size_t>(first + kGuard);
    const size_t w = at / 64;
    const int shift = static_cast<int>(at % 64);
    uint64_t* const a = bits + w * step_;
    uint64_t* const b = a + step_;
    const uint64_t covered = shift ? *a >> shift | *b << (64 - shift) : *a;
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
    *a |= copies << shift;
    if (shift) *b |= copies >> (64 - shift);
}

template <class Open>
void SpriteCover::ForEachOpen(int32_t row, int32_t first, int32_t last, Open&& open) {
    ForEachOpenIn(RowBits(row), step_, first, last, open);
}

template <class Open>
void SpriteCover::ForEachOpenIn(const uint64_t* bits, size_t step, int32_t first, int32_t last, Open&& open) {
    const auto end = static_cast<size_t>(last + kGuard);  // bit of the last column
    auto x = static_cast<size_t>(first + kGuard);
    while (x <= end) {
        // The next uncovered pixel from x on.
        size_t w = x / 64;
        uint64_t free = ~bits[w * step] & (~uint64_t{0} << (x % 64));
        while (free == 0 && (w + 1) * 64 <= end) free = ~bits[++w * step];
        if (free == 0) return;
        const size_t start = w * 64 + static_cast<size_t>(__builtin_ctzll(free));
        if (start > end) return;
        // The next covered pixel from there on.
        uint64_t shut = bits[w * step] & (~uint64_t{0} << (start % 64));
        while (shut == 0 && (w + 1) * 64 <= end) shut = bits[++w * step];
        const size_t stop =
            shut == 0 ? end + 1 : std::min(w * 64 + static_cast<size_t>(__builtin_ctzll(shut)), end + 1);
        open(static_cast<int32_t>(start) - kGuard, static_cast<int32_t>(stop) - 1 - kGuard);
        x = stop;
    }
}
