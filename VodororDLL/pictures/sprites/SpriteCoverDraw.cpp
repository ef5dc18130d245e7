// Sprite pictures in a screen's redraw by visible stretches: what CoverDirty
// finds from front to back, DrawVisible draws from back to front.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/simd/PixelKernels.h"
#include "Platform/simd/SpriteCodes.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

bool ObjectPicture::DrawsByStretches(const BitmapPicture* target) const {
    if (!target || !target->IsAllocated() || !IsLoaded() || !m_ppDataRows || !m_ppMaskRows) return false;
    const uint32_t targetFlags = target->GetFlags();
    if ((targetFlags & kMaskOnly) || ((targetFlags ^ m_nFlags) & kTrueColour)) return false;
    return BitmapPicture::BlitLineIndex(targetFlags, m_nFlags) == BitmapPicture::BlitLineIndex(kNoAlpha, kTrueColour);
}

const ObjectPicture::CoverRows& ObjectPicture::CoverRowsOf() {
    CoverRows& cover = m_CoverRows;
    if (m_nXSize > 0 && cover.width.load(std::memory_order_acquire) == m_nXSize) return cover;
    // Made once, by the first thread that draws the picture this way: a
    // page draws it while the job thread may pull it into a filter.
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    if (m_nXSize > 0 && cover.width.load(std::memory_order_relaxed) == m_nXSize) return cover;
    MakeCoverRows(cover);
    cover.width.store(m_nXSize, std::memory_order_release);
    return cover;
}

void ObjectPicture::MakeCoverRows(CoverRows& cover) const {
    cover.masks.clear();
    cover.runs.clear();
    cover.rowRuns.clear();
    const int32_t width = m_nXSize;
    const auto rows = static_cast<size_t>(std::max(m_nYSize, 0));
    cover.rowRuns.reserve(2 * rows + 1);
    cover.opaque = rows > 0;
    // Each row's stretches drawn, then those copied, neighbours joined.
    std::vector<CoverRun> copied;
    // Neighbouring pixels that are not transparent have their colours side
    // by side, so a joined run keeps the colours of its first pixel.
    const auto extend = [](std::vector<CoverRun>& runs, size_t from, int32_t first, int32_t last, uint32_t colours) {
        if (runs.size() > from && runs.back().last + 1 == first) {
            runs.back().last = last;
        } else {
            runs.push_back({first, last, colours});
        }
    };
    for (size_t row = 0; row < rows; ++row) {
        cover.rowRuns.push_back(static_cast<uint32_t>(cover.runs.size()));
        const size_t drawnFrom = cover.runs.size();
        copied.clear();
        const unsigned char* p = m_ppMaskRows[row];
        uint32_t colours = 0;  // colour bytes of the row before pos
        for (int32_t pos = 0; pos < width;) {
            platform::simd::SpriteCode code;
            p = platform::simd::ReadSpriteCode(p, code);
            const int32_t last = std::min(pos + code.pixels, width) - 1;
            if (code.kind != platform::simd::SpriteCode::kTransparent) {
                extend(cover.runs, drawnFrom, pos, last, colours);
                if (code.kind == platform::simd::SpriteCode::kShared && *code.weights == 0)
                    extend(copied, 0, pos, last, colours);
                colours += 3 * static_cast<uint32_t>(code.pixels);
            }
            pos += code.pixels;
        }
        cover.rowRuns.push_back(static_cast<uint32_t>(cover.runs.size()));
        cover.runs.insert(cover.runs.end(), copied.begin(), copied.end());
        if (copied.size() != 1 || copied[0].first != 0 || copied[0].last != width - 1) cover.opaque = false;
    }
    cover.rowRuns.push_back(static_cast<uint32_t>(cover.runs.size()));
    if (width > 64) return;
    // Narrow pictures: the stretches as bits.
    const auto mirror = [width](uint64_t m) {
        uint64_t r = 0;
        for (int32_t b = 0; b < width; ++b)
            if (m >> b & 1) r |= uint64_t{1} << (width - 1 - b);
        return r;
    };
    cover.masks.assign(4 * rows, 0);
    cover.spans.assign(rows, -1);
    for (size_t row = 0; row < rows; ++row) {
        uint64_t* masks = cover.masks.data() + 4 * row;
        for (size_t kind = 0; kind < 2; ++kind) {
            for (uint32_t i = cover.rowRuns[2 * row + kind]; i < cover.rowRuns[2 * row + kind + 1]; ++i)
                masks[kind] |= SpriteColumnBits(cover.runs[i].first, cover.runs[i].last);
        }
        masks[2] = mirror(masks[0]);
        masks[3] = mirror(masks[1]);
        if (cover.rowRuns[2 * row + 1] - cover.rowRuns[2 * row] == 1)
            cover.spans[row] = cover.runs[cover.rowRuns[2 * row]].first;
    }
    // The weights, 255 where transparent and in the sixteen bytes past each row.
    cover.weightStride = static_cast<size_t>(width) + 16;
    cover.weights.assign(cover.weightStride * rows, 255);
    for (size_t row = 0; row < rows; ++row) {
        uint8_t* weights = cover.weights.data() + cover.weightStride * row;
        const unsigned char* p = m_ppMaskRows[row];
        uint32_t colours = 0;
        for (int32_t pos = 0; pos < width;) {
            platform::simd::SpriteCode code;
            p = platform::simd::ReadSpriteCode(p, code);
            const int32_t n = std::min(code.pixels, width - pos);
            if (code.kind == platform::simd::SpriteCode::kShared) {
                std::fill(weights + pos, weights + pos + n, *code.weights);
            } else if (code.kind == platform::simd::SpriteCode::kOwn) {
                std::copy(code.weights, code.weights + n, weights + pos);
            }
            if (code.kind != platform::simd::SpriteCode::kTransparent)
                colours += 3 * static_cast<uint32_t>(code.pixels);
            pos += code.pixels;
        }
        if (row + 1 == rows) cover.end = m_ppDataRows[row] + colours;
    }
    cover.runs.clear();
    cover.rowRuns.clear();
}

bool ObjectPicture::PaintsAllOf(BitmapPicture* target, int32_t x, int32_t y, short zOrder, const CRectWithZOrder& rect,
                                const CRect2* clip) {
    return DrawsByStretches(target) && DrawsIntoAllOf(target, x, y, zOrder, rect, clip) && CoverRowsOf().opaque;
}

bool ObjectPicture::CoverDirty(SpriteCover& cover, BitmapPicture* target, int32_t x, int32_t y, bool mirrored,
                               short zOrder, const CRectWithZOrderList& dirty, const CRect2* clip) {
    if (!DrawsByStretches(target)) return false;
    const CoverRows& rows = CoverRowsOf();
    struct Covering {
        SpriteCover* cover;
        const CoverRows* rows;
        int64_t x0, y0;
        int32_t width;
        bool mirrored;
    } covering{&cover, &rows, int64_t{x} - m_nHotX, int64_t{y} - m_nHotY, m_nXSize, mirrored};
    if (!rows.masks.empty()) {
        // Up to 64 pixels wide: a row's pixels are bit b for target column
        // x0 + b, mirrored too.
        DirtyBlocks(
            target, x, y, zOrder, dirty, clip,
            [](void* data, int32_t left, int32_t bottom, int32_t right, int32_t top) {
                const auto& c = *static_cast<const Covering*>(data);
                const auto first = static_cast<int32_t>(c.x0);
                const int lo = left - first;
                const int hi = right - first;  // < 64
                const uint64_t block = SpriteColumnBits(lo, hi);
                const size_t which = c.mirrored ? 2 : 0;
                // Held in locals: the appends may reallocate, and the
                // compiler would fetch both pointers again for every row.
                SpriteCover& stretches = *c.cover;
                const uint64_t* masks = c.rows->masks.data() + 4 * static_cast<size_t>(bottom - c.y0) + which;
                for (int32_t row = bottom; row <= top; ++row, masks += 4)
                    stretches.TakeRow64(row, first, masks[0] & block, masks[1] & block);
            },
            &covering);
        return true;
    }
    DirtyBlocks(
        target, x, y, zOrder, dirty, clip,
        [](void* data, int32_t left, int32_t bottom, int32_t right, int32_t top) {
            const auto& c = *static_cast<const Covering*>(data);
            // Target column of sprite column s: x0 + s, mirrored x0 + width - 1 - s.
            const int64_t base = c.mirrored ? c.x0 + c.width - 1 : c.x0;
            // A stretch of sprite columns as target columns within the block.
            const auto place = [&](const CoverRun& run, int64_t& a, int64_t& b) {
                a = c.mirrored ? base - run.last : base + run.first;
                b = c.mirrored ? base - run.first : base + run.last;
                a = std::max<int64_t>(a, left);
                b = std::min<int64_t>(b, right);
                return a <= b;
            };
            const CoverRun* runs = c.rows->runs.data();
            for (int32_t row = bottom; row <= top; ++row) {
                const uint32_t* at = c.rows->rowRuns.data() + 2 * static_cast<size_t>(row - c.y0);
                int64_t a = 0, b = 0;
                // A row that copies every pixel it draws (an opaque row of a
                // background): each stretch is taken and covered at once.
                bool opaque = at[1] - at[0] == at[2] - at[1];
                for (uint32_t i = 0; opaque && i < at[1] - at[0]; ++i)
                    opaque =
                        runs[at[0] + i].first == runs[at[1] + i].first && runs[at[0] + i].last == runs[at[1] + i].last;
                if (opaque) {
                    for (uint32_t i = at[0]; i < at[1]; ++i) {
                        if (place(runs[i], a, b))
                            c.cover->AddVisibleAndCover(row, static_cast<int32_t>(a), static_cast<int32_t>(b));
                    }
                    continue;
                }
                // What it draws shows where nothing in front hides it; then the
                // runs sharing transparency 0 replace what is under them.
                for (uint32_t i = at[0]; i < at[1]; ++i) {
                    if (place(runs[i], a, b))
                        c.cover->AddVisible(row, static_cast<int32_t>(a), static_cast<int32_t>(b));
                }
                for (uint32_t i = at[1]; i < at[2]; ++i) {
                    if (place(runs[i], a, b)) c.cover->Cover(row, static_cast<int32_t>(a), static_cast<int32_t>(b));
                }
            }
        },
        &covering);
    return true;
}

void ObjectPicture::DrawVisible(BitmapPicture* target, int32_t x, int32_t y, bool mirrored,
                                const SpriteSegments& visible) {
    if (!DrawsByStretches(target)) return;
    const int64_t x0 = int64_t{x} - m_nHotX;
    const int64_t y0 = int64_t{y} - m_nHotY;
    const int64_t base = mirrored ? x0 + m_nXSize - 1 : x0;
    constexpr size_t kBatch = 64;
    unsigned char* targets[kBatch];
    const unsigned char* codes[kBatch];
    const unsigned char* colours[kBatch];
    int32_t skips[kBatch];
    int32_t counts[kBatch];
    size_t n = 0;
    const auto flush = [&] {
        platform::simd::DrawSpriteRows24({targets, codes, colours, n, 0, 0, mirrored, skips, counts});
        n = 0;
    };
    const CoverRows& rows = CoverRowsOf();
    // A row's stretches come one after the other: its start is looked up once.
    int32_t rowAt = -1;
    unsigned char* row = nullptr;
    if (!mirrored && !rows.spans.empty()) {
        // A narrow picture drawn forward: the stretches of a row whose drawn
        // pixels lie side by side are mixed by the row's weights, without
        // walking its codes; the other rows' stretches walk them.
        const int32_t targetWidth = target->GetXSize();
        unsigned char* mixTargets[kBatch];
        const unsigned char* mixColours[kBatch];
        const unsigned char* mixWeights[kBatch];
        int32_t mixCounts[kBatch];
        int32_t mixSpare[kBatch];
        size_t mixes = 0;
        const auto flushMixes = [&] {
            platform::simd::MixPixelStretches24({mixTargets, mixColours, mixWeights, mixCounts, mixSpare, mixes});
            mixes = 0;
        };
        // The kernel fetches the target bytes of the stretches a few ahead
        // of the one it mixes; those of a batch's first few are fetched
        // here, while the rest of the batch is gathered.
        constexpr size_t kFetchedWhileFilling = 8;
        const int32_t* const spanOf = rows.spans.data();
        const uint8_t* const weightRows = rows.weights.data();
        const size_t stride = rows.weightStride;
        const unsigned char* const* const data = m_ppDataRows.get();
        const unsigned char* const* const masks = m_ppMaskRows.get();
        const unsigned char* const end = rows.end;
        for (const SpriteSegment* s = visible.begin; s != visible.end; ++s) {
            if (s->row != rowAt) {
                rowAt = s->row;
                row = target->GetDataRow(rowAt);
            }
            const auto source = static_cast<size_t>(s->row - y0);
            const auto first = static_cast<int32_t>(s->first - base);  // picture column
            const int32_t count = s->count;
            const int32_t span = spanOf[source];
            if (span >= 0 && row) {
                const unsigned char* colours = data[source] + 3 * static_cast<ptrdiff_t>(first - span);
                // Spare pixels: within the target's row and the picture's bytes.
                int32_t spare = std::min(targetWidth - s->first - count, 16);
                const ptrdiff_t coloursAfter = end - colours - 3 * static_cast<ptrdiff_t>(count);
                if (coloursAfter < 3 * spare) spare = static_cast<int32_t>(coloursAfter / 3);
                mixTargets[mixes] = row + 3 * static_cast<ptrdiff_t>(s->first);
                mixColours[mixes] = colours;
                mixWeights[mixes] = weightRows + stride * source + static_cast<size_t>(first);
                mixCounts[mixes] = count;
                mixSpare[mixes] = spare;
                if (mixes < kFetchedWhileFilling) {
                    __builtin_prefetch(mixTargets[mixes], 1);
                    __builtin_prefetch(mixTargets[mixes] + 3 * count - 1, 1);
                }
                if (++mixes == kBatch) flushMixes();
                continue;
            }
            targets[n] = row ? row + 3 * static_cast<ptrdiff_t>(s->first) : nullptr;
            codes[n] = masks[source];
            colours[n] = data[source];
            skips[n] = first;
            counts[n] = count;
            if (++n == kBatch) flush();
        }
        if (n > 0) flush();
        if (mixes > 0) flushMixes();
        return;
    }
    // A wide picture's stretches that lie within one run it copies (a still
    // background behind moving sprites, cut around them) are copied from
    // the run's colours at once, without walking the row's codes.
    const bool copies = !mirrored && rows.masks.empty() && !rows.rowRuns.empty();
    if (copies && rows.opaque) {
        // Every row of an opaque picture is one run copying all its pixels:
        // a stretch is its row's colours from its first column on.
        const unsigned char* const* const data = m_ppDataRows.get();
        for (const SpriteSegment* s = visible.begin; s != visible.end; ++s) {
            unsigned char* to = target->GetDataRow(s->row);
            const int64_t first = s->first - base;  // picture column
            if (to == nullptr || first < 0 || first + s->count > m_nXSize) continue;
            std::memcpy(to + 3 * static_cast<ptrdiff_t>(s->first), data[static_cast<size_t>(s->row - y0)] + 3 * first,
                        3 * static_cast<size_t>(s->count));
        }
        return;
    }
    // The copies lie a whole row apart in both pictures, too far for the
    // processor to see them coming: every cache line of the stretch a few
    // ahead is fetched, on both sides (its colours from where they start in
    // an opaque row: a hint only).  Its first and last lines alone leave
    // the middle of a stretch of a few hundred bytes to wait; past 1 KB the
    // processor sees the rest coming.
    constexpr ptrdiff_t kCopiesAhead = 8;
    int32_t aheadRowAt = -1;
    unsigned char* aheadRow = nullptr;
    for (const SpriteSegment* s = visible.begin; s != visible.end; ++s) {
        if (copies && visible.end - s > kCopiesAhead) {
            const SpriteSegment& ahead = s[kCopiesAhead];
            const size_t bytes = 3 * static_cast<size_t>(ahead.count);
            const size_t lines = bytes <= 1024 ? bytes : 1;  // fetched one by one up to here
            if (ahead.row != aheadRowAt) {
                aheadRowAt = ahead.row;
                aheadRow = target->GetDataRow(aheadRowAt);
            }
            if (unsigned char* to = aheadRow) {
                to += 3 * static_cast<ptrdiff_t>(ahead.first);
                for (size_t b = 0; b < lines; b += 64) __builtin_prefetch(to + b, 1);
                __builtin_prefetch(to + bytes - 1, 1);
            }
            const unsigned char* from =
                m_ppDataRows[static_cast<size_t>(ahead.row - y0)] + 3 * static_cast<ptrdiff_t>(ahead.first - base);
            for (size_t b = 0; b < lines; b += 64) __builtin_prefetch(from + b);
            __builtin_prefetch(from + bytes - 1);
        }
        const int32_t last = s->first + s->count - 1;
        if (s->row != rowAt) {
            rowAt = s->row;
            row = target->GetDataRow(rowAt);
        }
        const auto source = static_cast<size_t>(s->row - y0);
        if (copies && row) {
            const auto first = static_cast<int32_t>(s->first - base);  // picture columns
            const int32_t end = first + s->count - 1;
            const CoverRun* run = rows.runs.data() + rows.rowRuns[2 * source + 1];
            const CoverRun* const runsEnd = rows.runs.data() + rows.rowRuns[2 * source + 2];
            while (run != runsEnd && run->last < first) ++run;
            if (run != runsEnd && run->first <= first && end <= run->last) {
                std::memcpy(row + 3 * static_cast<ptrdiff_t>(s->first),
                            m_ppDataRows[source] + run->colours + 3 * static_cast<size_t>(first - run->first),
                            3 * static_cast<size_t>(s->count));
                continue;
            }
        }
        targets[n] = row ? row + 3 * static_cast<ptrdiff_t>(mirrored ? last : s->first) : nullptr;
        codes[n] = m_ppMaskRows[source];
        colours[n] = m_ppDataRows[source];
        skips[n] = static_cast<int32_t>(mirrored ? base - last : s->first - base);
        counts[n] = s->count;
        if (++n == kBatch) flush();
    }
    if (n > 0) flush();
}
