// The run-length rows of sprite pictures: measuring them in the sprite
// buffer (LoadData), the hit test, and the line operations that draw them.
//
// One decoder per row format turns the codes into spans (transparent,
// opaque, translucent, covered), cut to the block's columns.  Opaque runs and
// transparent spans are filled or passed over in one go; spans with colours
// of their own go through the bitmap pictures' line operations, so sprites
// and bitmaps mix their pixels by the same rules.  The only rule of their
// own is a translucent 256-colour pixel drawn into a mask-only target, which
// gives mask 127.
//
// True-colour sprites with masks into true-colour targets without masks (the
// back buffers every moving object is drawn into) take a shorter way: the
// platform's sprite-row kernel walks the codes and mixes or copies each
// stretch in place, a whole block per call.  Into such a target the bitmap
// rule is the plain mix (s (255 - a) + t a) / 255, which is what it computes.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/simd/PixelKernels.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/SpriteCover.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

using u8 = unsigned char;
using AlphaTables = BitmapPicture::AlphaTables;

// The longest run a code describes (format C: 0x7F + 2).
constexpr int32_t kMaxRun = 129;

// The formats that a decoder walks code by code.
enum class Format { kA, kB, kC, kE };

// A stretch of pixels with one treatment.  `colour` and `mask` advance by
// their step per pixel; step 0 means one value for every pixel.
struct Span {
    enum Kind { kSkip, kOpaque, kMasked, kCovered } kind;
    int32_t n;
    const u8* colour;
    int colourStep;
    const u8* mask;
    int maskStep;
};

enum class WalkResult { kDone, kPastBuffer, kPastWidth };

// Walks the codes of one row from `codes` until `limit` pixels are covered,
// calling visit(first pixel, span) with each whole run.  Format C takes its
// colours from `colours` (3 bytes per pixel that is not transparent).
// Checked walks read nothing but the codes and stop, rather than step past
// `end` or past `limit`; `codes` then ends behind the row's last code and
// `colourBytes` counts the colours.
template <Format F, bool Checked, class Visit>
WalkResult Walk(const u8*& codes, const u8* colours, int32_t limit, const u8* end, Visit&& visit,
                size_t* colourBytes = nullptr) {
    const u8* p = codes;
    int32_t pos = 0;
    while (pos < limit) {
        if constexpr (Checked) {
            if (p >= end) return WalkResult::kPastBuffer;
        }
        const unsigned c = *p++;
        Span span{Span::kSkip, 0, nullptr, 0, nullptr, 0};
        ptrdiff_t bytes = 0;  // behind the code
        if constexpr (F == Format::kA) {
            if (c < 0x40) {
                span = {Span::kOpaque, static_cast<int32_t>(c & 0x3F) + 2, p, 0, nullptr, 0};
                bytes = 1;
            } else if (c < 0x80) {
                span = {Span::kOpaque, static_cast<int32_t>(c & 0x3F) + 1, p, 1, nullptr, 0};
                bytes = span.n;
            } else if (c < 0xA0) {
                span = {Span::kMasked, static_cast<int32_t>(c & 0x1F) + 2, p, 0, p, 0};
                bytes = 1;
            } else if (c < 0xC0) {
                span = {Span::kMasked, static_cast<int32_t>(c & 0x1F) + 1, p, 1, p, 1};
                bytes = span.n;
            } else {
                span.n = static_cast<int32_t>(c & 0x3F) + 1;
            }
        } else if constexpr (F == Format::kB) {
            if (c < 0x80) {
                span = {Span::kOpaque, static_cast<int32_t>(c & 0x7F) + 2, p, 0, nullptr, 0};
                bytes = 1;
            } else {
                span = {Span::kOpaque, static_cast<int32_t>(c & 0x7F) + 1, p, 1, nullptr, 0};
                bytes = span.n;
            }
        } else if constexpr (F == Format::kC) {
            if (c < 0x80) {
                span = {Span::kMasked, static_cast<int32_t>(c & 0x7F) + 2, colours, 3, p, 0};
                bytes = 1;
            } else if (c < 0xC0) {
                span = {Span::kMasked, static_cast<int32_t>(c & 0x3F) + 1, colours, 3, p, 1};
                bytes = span.n;
            } else {
                span.n = static_cast<int32_t>(c & 0x3F) + 1;
            }
            if (span.kind != Span::kSkip) {
                if (colours) colours += 3 * span.n;
                if (colourBytes) *colourBytes += 3 * static_cast<size_t>(span.n);
            }
        } else {
            span.kind = (c & 0x80) ? Span::kSkip : Span::kCovered;
            span.n = static_cast<int32_t>(c & 0x7F) + 1;
        }
        if constexpr (Checked) {
            if (end - p < bytes) return WalkResult::kPastBuffer;
            if (span.n > limit - pos) return WalkResult::kPastWidth;
        }
        p += bytes;
        visit(pos, span);
        pos += span.n;
    }
    codes = p;
    return WalkResult::kDone;
}

// Walks the runs that meet columns offset ... offset + count - 1 and hands
// each cut piece to emit(position within the block, span).
template <Format F, class Emit>
void WalkBlock(const u8* codes, const u8* colours, int32_t offset, int32_t count, Emit&& emit) {
    const int32_t stop = offset + count;
    Walk<F, false>(codes, colours, stop, nullptr, [&](int32_t pos, Span span) {
        const int32_t first = std::max(pos, offset);
        const int32_t last = std::min(pos + span.n, stop);
        if (first >= last) return;
        const int32_t skipped = first - pos;
        span.n = last - first;
        if (span.colour) span.colour += span.colourStep * skipped;
        if (span.mask) span.mask += span.maskStep * skipped;
        emit(first - offset, span);
    });
}

// ---- Writing spans into a target row --------------------------------------

enum class Target { kColourMask = 0, kMaskOnly = 1, kColourOnly = 2 };

// Where the span's pixels land: forward from the block's first pixel, or
// leftwards from its rightmost.  `lowest` is the leftmost of them, `first`
// the one that receives the span's first pixel.
template <bool Mirrored>
struct Placement {
    static u8* lowest(u8* row, int32_t pos, int32_t n, int bytes) {
        return Mirrored ? row - static_cast<ptrdiff_t>(pos + n - 1) * bytes : row + static_cast<ptrdiff_t>(pos) * bytes;
    }
    static u8* first(u8* row, int32_t pos, int bytes) {
        return Mirrored ? row - static_cast<ptrdiff_t>(pos) * bytes : row + static_cast<ptrdiff_t>(pos) * bytes;
    }
};

void FillColour(u8* lowest, int32_t n, const u8* colour, int bytes) {
    if (bytes == 1) {
        std::memset(lowest, *colour, static_cast<size_t>(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i) std::memcpy(lowest + 3 * i, colour, 3);
}

// The bitmap line operation for a source of the sprite's depth with (or
// without) a mask, into the target kind.
template <bool TrueColour, bool WithMask, Target T, bool Mirrored>
BitmapPicture::BlitLineFunc BitmapOp() {
    const uint32_t depth = TrueColour ? uint32_t{Picture::kTrueColour} : 0u;
    const uint32_t sourceFlags = depth | (WithMask ? 0u : uint32_t{Picture::kNoAlpha});
    const int index = BitmapPicture::BlitLineIndex(static_cast<uint32_t>(T), sourceFlags);
    return Mirrored ? BitmapPicture::sm_pBlitLineInvFuncs[index] : BitmapPicture::sm_pBlitLineFuncs[index];
}

// Applies spans to a target row with colours (T colour with mask or colour
// only) of the sprite's depth.
template <bool TrueColour, Target T, bool Mirrored>
struct ColourWriter {
    static constexpr int kBytes = TrueColour ? 3 : 1;
    u8* dst;
    u8* dstMask;
    const AlphaTables& tables;

    void operator()(int32_t pos, const Span& span) const {
        using Place = Placement<Mirrored>;
        switch (span.kind) {
            case Span::kSkip:
            case Span::kCovered: return;
            case Span::kOpaque: DrawOpaque(pos, span); return;
            case Span::kMasked: {
                // A run sharing mask 0 draws as an opaque run, one sharing
                // 255 draws nothing: what the line operations give them.
                if (span.maskStep == 0 && (*span.mask == 0 || *span.mask == 255)) {
                    if (*span.mask == 0) DrawOpaque(pos, span);
                    return;
                }
                u8 colours[kMaxRun];
                u8 masks[kMaxRun];
                const u8* colour = span.colour;
                const u8* mask = span.mask;
                if (span.colourStep == 0) {  // a 256-colour run of one alpha level
                    std::memset(colours, *colour, static_cast<size_t>(span.n));
                    colour = colours;
                }
                if (span.maskStep == 0) {
                    std::memset(masks, *mask, static_cast<size_t>(span.n));
                    mask = masks;
                }
                BitmapOp<TrueColour, true, T, Mirrored>()(Place::first(dst, pos, kBytes), MaskAt(pos), colour, mask,
                                                          span.n, tables);
                return;
            }
        }
    }

    void DrawOpaque(int32_t pos, const Span& span) const {
        using Place = Placement<Mirrored>;
        if (span.colourStep == 0) {
            FillColour(Place::lowest(dst, pos, span.n, kBytes), span.n, span.colour, kBytes);
            if (T == Target::kColourMask) std::memset(Place::lowest(dstMask, pos, span.n, 1), 0, span.n);
        } else {
            BitmapOp<TrueColour, false, T, Mirrored>()(Place::first(dst, pos, kBytes), MaskAt(pos), span.colour, nullptr,
                                                       span.n, tables);
        }
    }

    u8* MaskAt(int32_t pos) const { return dstMask ? Placement<Mirrored>::first(dstMask, pos, 1) : nullptr; }
};

// Applies spans to a mask-only target row: transparent 255, opaque and
// covered 0, translucent 127 for 256 colours and the mask values for true
// colour.
template <bool TrueColour, bool Mirrored>
struct MaskWriter {
    u8* dstMask;

    void operator()(int32_t pos, const Span& span) const {
        u8* lowest = Placement<Mirrored>::lowest(dstMask, pos, span.n, 1);
        const size_t n = static_cast<size_t>(span.n);
        switch (span.kind) {
            case Span::kSkip: std::memset(lowest, 255, n); return;
            case Span::kOpaque:
            case Span::kCovered: std::memset(lowest, 0, n); return;
            case Span::kMasked:
                if (!TrueColour) {
                    std::memset(lowest, 127, n);
                } else if (span.maskStep == 0) {
                    std::memset(lowest, *span.mask, n);
                } else if (Mirrored) {
                    std::reverse_copy(span.mask, span.mask + n, lowest);
                } else {
                    std::memcpy(lowest, span.mask, n);
                }
                return;
        }
    }
};

// ---- Line operations --------------------------------------------------------

// Rows of a true-colour sprite with mask (codes in `codes`, colours in
// `colours`) into a true-colour target without mask, through the platform's
// sprite-row kernel.  Rows with a null pointer draw nothing.
void DrawTrueColourRows(u8* const* targets, const u8* const* colours, const u8* const* codes, int32_t rows,
                        int32_t offset, int32_t width, bool mirrored) {
    if (rows <= 0 || width <= 0) return;
    platform::simd::DrawSpriteRows24({targets, codes, colours, static_cast<size_t>(rows), offset, width, mirrored});
}

// The line operation of one table index: sprite kind (flags & 7) and target
// kind (target flags & 3).
template <int Index, bool Mirrored>
struct SpriteLine {
    static constexpr Target kTarget = static_cast<Target>(Index / 8);
    static constexpr int kSprite = Index % 8;
    static constexpr bool kMaskOnly = (kSprite & 1) != 0;
    static constexpr bool kNoAlpha = (kSprite & 2) != 0;
    static constexpr bool kTrueColour = (kSprite & 4) != 0;

    // A mask-only sprite draws only into mask-only targets; a target that is
    // mask-only and without alpha receives nothing.
    static constexpr bool kExists = Index < 24 && (kTarget == Target::kMaskOnly || !kMaskOnly);

    static void Run(u8* dst, u8* dstMask, const u8* data, const u8* mask, int32_t offset, int32_t width,
                    const AlphaTables& tables) {
        if (width <= 0) return;
        if constexpr (kTarget == Target::kColourOnly && kTrueColour && !kNoAlpha && !kMaskOnly) {
            DrawTrueColourRows(&dst, &data, &mask, 1, offset, width, Mirrored);
        } else if constexpr (kTarget == Target::kMaskOnly) {
            if (!dstMask) return;
            const MaskWriter<kTrueColour, Mirrored> write{dstMask};
            if constexpr (kMaskOnly && kNoAlpha) {
                write(0, Span{Span::kCovered, width, nullptr, 0, nullptr, 0});  // no data
            } else if constexpr (kMaskOnly) {
                if (mask) WalkBlock<Format::kE>(mask, nullptr, offset, width, write);
            } else if constexpr (kNoAlpha) {
                write(0, Span{Span::kOpaque, width, nullptr, 0, nullptr, 0});
            } else if constexpr (kTrueColour) {
                if (mask) WalkBlock<Format::kC>(mask, data, offset, width, write);
            } else {
                if (data) WalkBlock<Format::kA>(data, nullptr, offset, width, write);
            }
        } else {
            if (!dst || !data || (kTarget == Target::kColourMask && !dstMask)) return;
            const ColourWriter<kTrueColour, kTarget, Mirrored> write{dst, dstMask, tables};
            if constexpr (kNoAlpha && kTrueColour) {
                write(0, Span{Span::kOpaque, width, data + 3 * static_cast<ptrdiff_t>(offset), 3, nullptr, 0});
            } else if constexpr (kNoAlpha) {
                WalkBlock<Format::kB>(data, nullptr, offset, width, write);
            } else if constexpr (kTrueColour) {
                if (mask) WalkBlock<Format::kC>(mask, data, offset, width, write);
            } else {
                WalkBlock<Format::kA>(data, nullptr, offset, width, write);
            }
        }
    }

    static void Plain(u8* dst, u8* dstMask, const u8* data, const u8* mask, int32_t width, const AlphaTables& tables) {
        Run(dst, dstMask, data, mask, 0, width, tables);
    }
};

template <int Index, bool Mirrored>
constexpr ObjectPicture::SpriteLineFunc PlainOf() {
    if constexpr (SpriteLine<Index, Mirrored>::kExists) return &SpriteLine<Index, Mirrored>::Plain;
    return nullptr;
}

template <int Index, bool Mirrored>
constexpr ObjectPicture::SpriteLineOffsetFunc WithOffsetOf() {
    if constexpr (SpriteLine<Index, Mirrored>::kExists) return &SpriteLine<Index, Mirrored>::Run;
    return nullptr;
}

template <bool Mirrored, int... I>
constexpr ObjectPicture::SpriteLineTable PlainTable(std::integer_sequence<int, I...>) {
    return {PlainOf<I, Mirrored>()...};
}

template <bool Mirrored, int... I>
constexpr ObjectPicture::SpriteLineOffsetTable OffsetTable(std::integer_sequence<int, I...>) {
    return {WithOffsetOf<I, Mirrored>()...};
}

constexpr auto kIndexes = std::make_integer_sequence<int, 32>();

// Where the next row starts behind a row at `row`, or the walk's failure.
struct Measured {
    WalkResult result;
    const u8* next;
    const u8* colours;  // format C: the row's colour bytes
};

template <Format F>
Measured MeasureRow(const u8* row, int32_t width, const u8* end) {
    const u8* p = row;
    size_t colourBytes = 0;
    const WalkResult result = Walk<F, true>(
        p, nullptr, width, end, [](int32_t, const Span&) {}, &colourBytes);
    if (result != WalkResult::kDone) return {result, nullptr, nullptr};
    if (static_cast<size_t>(end - p) < colourBytes) return {WalkResult::kPastBuffer, nullptr, nullptr};
    return {WalkResult::kDone, p + colourBytes, p};
}

}  // namespace

const ObjectPicture::SpriteLineTable ObjectPicture::sm_pBlitLineFuncs = PlainTable<false>(kIndexes);
const ObjectPicture::SpriteLineOffsetTable ObjectPicture::sm_pBlitLineFuncsWithOffset = OffsetTable<false>(kIndexes);
const ObjectPicture::SpriteLineTable ObjectPicture::sm_pBlitLineInvFuncs = PlainTable<true>(kIndexes);
const ObjectPicture::SpriteLineOffsetTable ObjectPicture::sm_pBlitLineInvFuncsWithOffset = OffsetTable<true>(kIndexes);

void ObjectPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                          int32_t height, void*) {
    DrawRows(false, target, dstX, dstY, srcX, srcY, width, height);
}

void ObjectPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void*) {
    DrawRows(true, target, dstX, dstY, srcX, srcY, width, height);
}

void ObjectPicture::DrawRows(bool mirrored, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                             int32_t srcY, int32_t width, int32_t height) {
    if (!target) return;
    const uint32_t targetFlags = target->GetFlags();
    // Colours are written at the sprite's pixel size: a target with colour
    // rows of the other depth would be written past its rows.
    if (!(targetFlags & kMaskOnly) && ((targetFlags ^ m_nFlags) & kTrueColour)) return;
    const int index = BitmapPicture::BlitLineIndex(targetFlags, m_nFlags);
    const SpriteLineFunc plain = (mirrored ? sm_pBlitLineInvFuncs : sm_pBlitLineFuncs)[index];
    const SpriteLineOffsetFunc withOffset =
        (mirrored ? sm_pBlitLineInvFuncsWithOffset : sm_pBlitLineFuncsWithOffset)[index];
    if (!plain) return;
    if (index == BitmapPicture::BlitLineIndex(kNoAlpha, kTrueColour)) {
        // True colour with mask into colour only: forward by stretches
        // (DrawForward), mirrored whole blocks of rows at a time through
        // the sprite-row kernel.
        if (!m_ppDataRows || !m_ppMaskRows || width <= 0) return;
        if (dstX < 0 || dstX >= target->GetXSize()) return;  // no target pixel in any row
        if (!mirrored && srcX >= 0 && srcY >= 0 && srcX + width <= m_nXSize && srcY + height <= m_nYSize &&
            DrawsByStretches(target)) {
            DrawForward(target, dstX, dstY, srcX, srcY, width, height);
            return;
        }
        constexpr int32_t kBatch = 64;
        unsigned char* targets[kBatch];
        for (int32_t i0 = 0; i0 < height; i0 += kBatch) {
            const int32_t rows = std::min(kBatch, height - i0);
            for (int32_t i = 0; i < rows; ++i) {
                unsigned char* row = target->GetDataRow(dstY + i0 + i);
                targets[i] = row ? row + 3 * static_cast<ptrdiff_t>(dstX) : nullptr;
            }
            DrawTrueColourRows(targets, m_ppDataRows.get() + srcY + i0, m_ppMaskRows.get() + srcY + i0, rows, srcX,
                               width, mirrored);
        }
        return;
    }
    const AlphaTables tables = BitmapPicture::TablesOf(m_pScreen);
    for (int32_t i = 0; i < height; ++i) {
        unsigned char* dst = target->GetDataRow(dstY + i, dstX);
        unsigned char* dstMask = target->GetMaskRow(dstY + i, dstX);
        const unsigned char* data = GetDataRow(srcY + i);
        const unsigned char* mask = GetMaskRow(srcY + i);
        if (srcX != 0) {
            withOffset(dst, dstMask, data, mask, srcX, width, tables);
        } else {
            plain(dst, dstMask, data, mask, width, tables);
        }
    }
}

void ObjectPicture::DrawForward(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height) {
    const CoverRows& rows = CoverRowsOf();
    // The picture's place in the target, as DrawVisible takes it.
    const int32_t x = dstX - srcX + m_nHotX;
    const int32_t y = dstY - srcY + m_nHotY;
    const bool narrow = !rows.masks.empty();
    // Narrow: the block's columns as bits (srcX + width <= 64 there).
    const int32_t end = srcX + width;
    const uint64_t block = narrow ? SpriteColumnBits(srcX, end - 1) : 0;
    constexpr int32_t kBatch = 64;
    SpriteSegment segments[kBatch];
    for (int32_t i0 = 0; i0 < height; i0 += kBatch) {
        const int32_t n = std::min(kBatch, height - i0);
        int32_t k = 0;
        for (int32_t i = i0; i < i0 + n; ++i) {
            if (!narrow) {
                segments[k++] = {dstY + i, dstX, width};
                continue;
            }
            // From the row's first pixel drawn to its last, within the block.
            const uint64_t drawn = rows.masks[4 * static_cast<size_t>(srcY + i)] & block;
            if (drawn == 0) continue;
            const int first = __builtin_ctzll(drawn);
            const int last = 63 - __builtin_clzll(drawn);
            segments[k++] = {dstY + i, dstX - srcX + first, last - first + 1};
        }
        DrawVisible(target, x, y, false, SpriteSegments{segments, segments + k});
    }
}

void ObjectPicture::LoadData(LiveScreen* screen, int trueColour, unsigned char** cursor, const unsigned char* end) {
    if (trueColour) {
        m_nFlags |= kTrueColour;
        m_pScreen = nullptr;
    } else {
        m_nFlags &= ~kTrueColour;
        m_pScreen = screen;
    }
    if (m_nXSize == 0 && m_nYSize == 0) return;
    const bool maskOnly = (m_nFlags & kMaskOnly) != 0;
    const bool noAlpha = (m_nFlags & kNoAlpha) != 0;
    if (maskOnly && noAlpha) return;
    if (m_nXSize < 0 || m_nYSize < 0) AfxThrowArchiveException(CArchiveException::generic);

    const bool colours = !maskOnly;
    const bool codesInMask = maskOnly || (trueColour && !noAlpha);
    EnsureRowTables(colours, codesInMask);

    const u8* p = *cursor;
    for (int32_t row = 0; row < m_nYSize; ++row) {
        Measured measured{WalkResult::kDone, nullptr, nullptr};
        if (maskOnly) {
            measured = MeasureRow<Format::kE>(p, m_nXSize, end);
            measured.colours = nullptr;
        } else if (noAlpha && trueColour) {
            const size_t bytes = static_cast<size_t>(m_nXSize) * 3;
            measured = static_cast<size_t>(end - p) < bytes ? Measured{WalkResult::kPastBuffer, nullptr, nullptr}
                                                            : Measured{WalkResult::kDone, p + bytes, p};
        } else if (noAlpha) {
            measured = MeasureRow<Format::kB>(p, m_nXSize, end);
            measured.colours = p;
        } else if (trueColour) {
            measured = MeasureRow<Format::kC>(p, m_nXSize, end);
        } else {
            measured = MeasureRow<Format::kA>(p, m_nXSize, end);
            measured.colours = p;
        }
        if (measured.result != WalkResult::kDone) {
            UnloadData();
            AfxThrowArchiveException(measured.result == WalkResult::kPastBuffer ? CArchiveException::endOfFile
                                                                                : CArchiveException::generic);
        }
        if (codesInMask) m_ppMaskRows[row] = const_cast<u8*>(p);
        if (colours) m_ppDataRows[row] = const_cast<u8*>(measured.colours);
        p = measured.next;
    }
    *cursor = const_cast<u8*>(p);
}

int ObjectPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const {
    if (IsNoAlpha()) return IsPointWithinRect(x, y, limit);
    if (!IsPointWithinRect(x, y, limit)) return 0;
    if (!IsLoaded()) return 1;
    int32_t column = x + m_nHotX;
    if (mirror == 1) column = m_nXSize - 1 - column;
    const int32_t row = y + m_nHotY;
    if (column < 0 || column >= m_nXSize || row < 0 || row >= m_nYSize) return 0;

    bool hit = false;
    const auto note = [&hit](int32_t, const Span& span) { hit = span.kind != Span::kSkip; };
    if (m_nFlags & kMaskOnly) {
        const u8* codes = GetMaskRow(row);
        if (!codes) return 1;
        WalkBlock<Format::kE>(codes, nullptr, column, 1, note);
    } else if (m_nFlags & kTrueColour) {
        const u8* codes = GetMaskRow(row);
        if (!codes) return 1;
        WalkBlock<Format::kC>(codes, nullptr, column, 1, note);
    } else {
        const u8* codes = GetDataRow(row);
        if (!codes) return 1;
        WalkBlock<Format::kA>(codes, nullptr, column, 1, note);
    }
    return hit ? 1 : 0;
}
