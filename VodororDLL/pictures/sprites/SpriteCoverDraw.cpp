// Sprite pictures in a screen's redraw by visible stretches: what CoverDirty
// finds from front to back, DrawVisible draws from back to front.
#include <algorithm>

#include "Platform/simd/PixelKernels.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

bool ObjectPicture::DrawsByStretches(const BitmapPicture* target) const {
    if (!target || !target->IsAllocated() || !IsLoaded() || !m_ppDataRows || !m_ppMaskRows) return false;
    const uint32_t targetFlags = target->GetFlags();
    if ((targetFlags & kMaskOnly) || ((targetFlags ^ m_nFlags) & kTrueColour)) return false;
    return BitmapPicture::BlitLineIndex(targetFlags, m_nFlags) == BitmapPicture::BlitLineIndex(kNoAlpha, kTrueColour);
}

const uint64_t* ObjectPicture::CoverMasks() {
    if (m_nXSize > 64) return nullptr;
    const auto rows = static_cast<size_t>(m_nYSize);
    if (m_CoverMasks.size() == 4 * rows && m_nCoverMasksWidth == m_nXSize) return m_CoverMasks.data();
    m_CoverMasks.assign(4 * rows, 0);
    m_nCoverMasksWidth = m_nXSize;
    const int32_t width = m_nXSize;
    // Bits from..from + n - 1, n >= 1, within the width.
    const auto bits = [](int32_t from, int32_t n) {
        const uint64_t ones = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
        return ones << from;
    };
    const auto mirror = [width](uint64_t m) {
        uint64_t r = 0;
        for (int32_t b = 0; b < width; ++b)
            if (m >> b & 1) r |= uint64_t{1} << (width - 1 - b);
        return r;
    };
    for (size_t row = 0; row < rows; ++row) {
        uint64_t* masks = m_CoverMasks.data() + 4 * row;
        const unsigned char* p = m_ppMaskRows[row];
        for (int32_t pos = 0; pos < width;) {
            const unsigned code = *p++;
            int32_t n = 0;
            if (code >= 0xC0) {
                pos += static_cast<int32_t>(code & 0x3F) + 1;
                continue;
            }
            if (code >= 0x80) {
                n = static_cast<int32_t>(code & 0x3F) + 1;
                p += n;
            } else {
                n = static_cast<int32_t>(code) + 2;
                if (*p++ == 0) masks[1] |= bits(pos, std::min(n, width - pos));
            }
            masks[0] |= bits(pos, std::min(n, width - pos));
            pos += n;
        }
        masks[2] = mirror(masks[0]);
        masks[3] = mirror(masks[1]);
    }
    return m_CoverMasks.data();
}

bool ObjectPicture::CoverDirty(SpriteCover& cover, BitmapPicture* target, int32_t x, int32_t y, bool mirrored,
                               short zOrder, const CRectWithZOrderList& dirty, const CRect2* clip) {
    if (!DrawsByStretches(target)) return false;
    struct Covering {
        SpriteCover* cover;
        unsigned char* const* codes;
        int64_t x0, y0;
        int32_t width;
        bool mirrored;
        const uint64_t* masks;
    } covering{&cover,   m_ppMaskRows.get(), int64_t{x} - m_nHotX, int64_t{y} - m_nHotY,
               m_nXSize, mirrored,           CoverMasks()};
    if (covering.masks) {
        // Up to 64 pixels wide: a row's pixels are bit b for target column
        // x0 + b, mirrored too.
        DirtyBlocks(
            target, x, y, zOrder, dirty, clip,
            [](void* data, int32_t left, int32_t bottom, int32_t right, int32_t top) {
                const auto& c = *static_cast<const Covering*>(data);
                const auto first = static_cast<int32_t>(c.x0);
                const int lo = left - first;
                const int hi = right - first;  // < 64
                const uint64_t block = (hi >= 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1) & ~uint64_t{0} << lo;
                const size_t which = c.mirrored ? 2 : 0;
                for (int32_t row = bottom; row <= top; ++row) {
                    const uint64_t* masks = c.masks + 4 * static_cast<size_t>(row - c.y0) + which;
                    c.cover->TakeRow64(row, first, masks[0] & block, masks[1] & block);
                }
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
            // The sprite columns the block shows, a walk along a row stops past them.
            const int64_t stop = c.mirrored ? base - left : right - base;
            for (int32_t row = bottom; row <= top; ++row) {
                c.cover->AddVisible(row, left, right);
                // Runs sharing transparency 0 are copied: they replace what is under them.
                const unsigned char* p = c.codes[row - c.y0];
                int64_t pos = 0;
                while (pos <= stop) {
                    const unsigned code = *p++;
                    if (code >= 0xC0) {
                        pos += (code & 0x3F) + 1;
                        continue;
                    }
                    if (code >= 0x80) {
                        const int n = static_cast<int>(code & 0x3F) + 1;
                        p += n;
                        pos += n;
                        continue;
                    }
                    const int n = static_cast<int>(code) + 2;
                    if (*p++ == 0) {
                        int64_t a = c.mirrored ? base - (pos + n - 1) : base + pos;
                        int64_t b = c.mirrored ? base - pos : base + pos + n - 1;
                        a = std::max<int64_t>(a, left);
                        b = std::min<int64_t>(b, right);
                        if (a <= b) c.cover->Cover(row, static_cast<int32_t>(a), static_cast<int32_t>(b));
                    }
                    pos += n;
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
    for (const SpriteSegment* s = visible.begin; s != visible.end; ++s) {
        const int32_t last = s->first + s->count - 1;
        unsigned char* row = target->GetDataRow(s->row);
        targets[n] = row ? row + 3 * static_cast<ptrdiff_t>(mirrored ? last : s->first) : nullptr;
        const auto source = static_cast<size_t>(s->row - y0);
        codes[n] = m_ppMaskRows[source];
        colours[n] = m_ppDataRows[source];
        skips[n] = static_cast<int32_t>(mirrored ? base - last : s->first - base);
        counts[n] = s->count;
        if (++n == kBatch) flush();
    }
    if (n > 0) flush();
}
