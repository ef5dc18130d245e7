#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/simd/PixelKernels.h"
#include "Platform/testing/ScopedKernelLevels.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/AlphaScreen.h"
#include "tests/VodororDLL/support/PictureFlags.h"

namespace {

using doubles::MemoryBitmap;
using testing_screens::AlphaScreen;
using ByteBuffer = std::vector<unsigned char>;

constexpr uint32_t kM = Picture::kMaskOnly;
constexpr uint32_t kP = Picture::kNoAlpha;
using testing_pictures::k16M;

// Three source pixels with masks 0, 128 and 255.
const ByteBuffer kSourceMask{0, 128, 255};
const ByteBuffer kSource16M{10, 20, 30, 200, 100, 50, 1, 2, 3};
const ByteBuffer kSource256{5, 2, 9};
// A uniform target, so that a mirrored draw gives the forward result with
// its pixels in reverse order.
const ByteBuffer kTarget16M{60, 90, 120, 60, 90, 120, 60, 90, 120};
const ByteBuffer kTarget256{40, 40, 40};

struct SlotCase {
    const char* name;
    uint32_t sourceFlags;
    uint32_t targetFlags;
    unsigned char targetMask;  // initial mask of every target pixel
    ByteBuffer colours;             // expected target colours (empty: the target has none)
    ByteBuffer masks;               // expected target masks (empty: the target has none)
};

std::unique_ptr<MemoryBitmap> MakeBlitSource(uint32_t flags) {
    auto source = std::make_unique<MemoryBitmap>(3, 1, flags);
    if (source->DataRows()) source->SetColourRow(0, (flags & k16M) ? kSource16M : kSource256);
    if (source->MaskRows()) source->SetMaskRow(0, kSourceMask);
    return source;
}

std::unique_ptr<MemoryBitmap> MakeTarget(const SlotCase& c) {
    // Rows of both kinds also for the flags that rule both out (no operation).
    auto target = std::make_unique<MemoryBitmap>(3, 1, c.targetFlags, !(c.targetFlags & kM) || (c.targetFlags & kP),
                                                 !(c.targetFlags & kP) || (c.targetFlags & kM));
    if (target->DataRows()) target->SetColourRow(0, (c.targetFlags & k16M) ? kTarget16M : kTarget256);
    if (target->MaskRows()) target->SetMaskRow(0, ByteBuffer(3, c.targetMask));
    return target;
}

ByteBuffer ReversePixels(const ByteBuffer& bytes, size_t pixelBytes) {
    ByteBuffer reversed;
    for (size_t i = bytes.size(); i >= pixelBytes; i -= pixelBytes) {
        reversed.insert(reversed.end(), bytes.begin() + static_cast<long>(i - pixelBytes),
                        bytes.begin() + static_cast<long>(i));
    }
    return reversed;
}

// Every slot of the operation tables, by source and target flags; slots
// without an operation leave the target as it was.  Partly transparent
// 256-colour pixels draw opaque here, as no screen is set.
const SlotCase kSlotCases[] = {
    {"16M_PM_PM over opaque", k16M, k16M, 0, {10, 20, 30, 129, 94, 85, 60, 90, 120}, {0, 0, 0}},
    {"16M_PM_PM over transparent", k16M, k16M, 255, {10, 20, 30, 200, 100, 50, 60, 90, 120}, {0, 128, 255}},
    {"16M_P_PM", k16M | kP, k16M, 255, {10, 20, 30, 200, 100, 50, 1, 2, 3}, {0, 0, 0}},
    {"16M_PM_M", k16M, kM, 77, {}, {0, 128, 255}},
    {"16M_M_M", k16M | kM, kM, 77, {}, {0, 128, 255}},
    {"16M_P_M", k16M | kP, kM, 77, {}, {0, 0, 0}},
    {"16M__M", k16M | kM | kP, kM, 77, {}, {0, 0, 0}},
    {"16M_PM_P", k16M, k16M | kP, 0, {10, 20, 30, 129, 94, 85, 60, 90, 120}, {}},
    {"16M_P_P", k16M | kP, k16M | kP, 0, {10, 20, 30, 200, 100, 50, 1, 2, 3}, {}},
    {"256_PM_PM", 0, 0, 255, {5, 2, 40}, {0, 0, 255}},
    {"256_P_PM", kP, 0, 255, {5, 2, 9}, {0, 0, 0}},
    {"256_PM_M", 0, kM, 77, {}, {0, 128, 255}},
    {"256_M_M", kM, kM, 77, {}, {0, 128, 255}},
    {"256_P_M", kP, kM, 77, {}, {0, 0, 0}},
    {"256__M", kM | kP, kM, 77, {}, {0, 0, 0}},
    {"256_PM_P", 0, kP, 0, {5, 2, 40}, {}},
    {"256_P_P", kP, kP, 0, {5, 2, 9}, {}},
    {"no operation: mask-only source into colours", k16M | kM, k16M, 255, kTarget16M, {255, 255, 255}},
    {"no operation: 256 mask-only source into colour only", kM, kP, 0, kTarget256, {}},
    {"no operation: target flags 3", k16M, k16M | kM | kP, 77, kTarget16M, {77, 77, 77}},
};

TEST(BlitLineTest, EverySlotDrawsItsRuleForwardAndMirrored) {
    for (const SlotCase& c : kSlotCases) {
        SCOPED_TRACE(c.name);
        const auto source = MakeBlitSource(c.sourceFlags);
        const auto forward = MakeTarget(c);
        source->Blit(forward.get(), 0, 0, nullptr);
        EXPECT_EQ(forward->ColourRow(0), c.colours);
        EXPECT_EQ(forward->MaskRow(0), c.masks);

        const auto mirrored = MakeTarget(c);
        source->BlitInv(mirrored.get(), 0, 0, nullptr);
        EXPECT_EQ(mirrored->ColourRow(0), ReversePixels(c.colours, (c.targetFlags & k16M) ? 3 : 1));
        EXPECT_EQ(mirrored->MaskRow(0), ReversePixels(c.masks, 1));
        EXPECT_TRUE(forward->PaddingIntact() && mirrored->PaddingIntact());
    }
}

TEST(BlitLineTest, TrueColourOverPartlyTransparentTargetWeighsBothMasks) {
    // s = (200, 100, 50), a = 128 over t = (60, 90, 120), d = 100.
    ByteBuffer colour{60, 90, 120};
    ByteBuffer mask{100};
    const ByteBuffer source{200, 100, 50};
    const ByteBuffer sourceMask{128};
    BitmapPicture::BlitLine_16M_PM_PM(colour.data(), mask.data(), source.data(), sourceMask.data(), 1, {});
    EXPECT_EQ(colour, (ByteBuffer{146, 96, 76}));
    EXPECT_EQ(mask, ByteBuffer{50});
}

TEST(BlitLineTest, NullPointerRowsAreLeftAlone) {
    ByteBuffer colour{7, 7, 7};
    const ByteBuffer source{1, 2, 3};
    const ByteBuffer sourceMask{0};
    // A colour-and-mask operation whose target has no mask row writes nothing.
    BitmapPicture::BlitLine_16M_PM_PM(colour.data(), nullptr, source.data(), sourceMask.data(), 1, {});
    BitmapPicture::BlitLine_Inv_16M_P_PM(colour.data(), nullptr, source.data(), nullptr, 1, {});
    EXPECT_EQ(colour, (ByteBuffer{7, 7, 7}));
}

// The true-colour rules written out pixel by pixel, as the oracle of the
// fast row operations.
void ReferenceOver(unsigned char* t, unsigned char* d, const unsigned char* s, unsigned a) {
    if (a == 0) {
        std::copy(s, s + 3, t);
        if (d) *d = 0;
        return;
    }
    if (a == 255) return;
    const unsigned dm = d ? *d : 0;
    if (dm == 0) {
        for (int c = 0; c < 3; ++c) t[c] = static_cast<unsigned char>((s[c] * (255 - a) + t[c] * a) / 255);
    } else if (dm == 255) {
        std::copy(s, s + 3, t);
        *d = static_cast<unsigned char>(a);
    } else {
        const unsigned sw = (255 - a) * 255;
        const unsigned tw = (255 - dm) * a;
        for (int c = 0; c < 3; ++c) t[c] = static_cast<unsigned char>((s[c] * sw + t[c] * tw) / (sw + tw));
        *d = static_cast<unsigned char>(dm * a / 255);
    }
}

TEST(BlitLineTest, LongTrueColourRowsMatchThePixelRules) {
    // 300 pixels in stretches that take each path of the row operations:
    // transparent, opaque, mixed over an opaque target, mixed over a mixed
    // target, with stretch ends off the operations' internal chunk bounds.
    constexpr int kWidth = 300;
    std::mt19937 random(7);
    auto byte = [&] { return static_cast<unsigned char>(random() & 0xFF); };
    ByteBuffer source(kWidth * 3), sourceMask(kWidth), target(kWidth * 3), targetMask(kWidth);
    for (auto& b : source) b = byte();
    for (auto& b : target) b = byte();
    for (int i = 0; i < kWidth; ++i) {
        const unsigned char pick = byte();
        if (i < 70) {
            sourceMask[i] = 255;
        } else if (i < 140) {
            sourceMask[i] = 0;
        } else {
            sourceMask[i] = pick < 40 ? 0 : pick > 215 ? 255 : pick;
        }
        targetMask[i] = (i < 200) ? 0 : (pick % 3 == 0 ? 0 : pick % 3 == 1 ? 255 : byte());
    }

    for (bool withMask : {true, false}) {
        SCOPED_TRACE(withMask ? "PM_PM" : "PM_P");
        ByteBuffer expected = target, expectedMask = targetMask;
        for (int i = 0; i < kWidth; ++i) {
            ReferenceOver(&expected[3 * i], withMask ? &expectedMask[i] : nullptr, &source[3 * i], sourceMask[i]);
        }
        ByteBuffer forward = target, forwardMask = targetMask;
        auto op = withMask ? BitmapPicture::BlitLine_16M_PM_PM : BitmapPicture::BlitLine_16M_PM_P;
        op(forward.data(), forwardMask.data(), source.data(), sourceMask.data(), kWidth, {});
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(forwardMask, withMask ? expectedMask : targetMask);

        // Mirrored: the same target pixels, reached from the right end, with
        // the target reversed so that each pixel meets the same partner.
        ByteBuffer mirrored = ReversePixels(target, 3), mirroredMask = ReversePixels(targetMask, 1);
        auto inv = withMask ? BitmapPicture::BlitLine_Inv_16M_PM_PM : BitmapPicture::BlitLine_Inv_16M_PM_P;
        inv(mirrored.data() + 3 * (kWidth - 1), mirroredMask.data() + kWidth - 1, source.data(), sourceMask.data(),
            kWidth, {});
        EXPECT_EQ(ReversePixels(mirrored, 3), expected);
        EXPECT_EQ(ReversePixels(mirroredMask, 1), withMask ? expectedMask : targetMask);
    }
}

// A screen with three alpha levels: level k shifts the index below by 10 k.
// The alpha-alpha table (entries are levels, at most 3) tells the positions
// the cases use apart: 1 -> 1, 2 -> 2, 3 -> 3, 5 -> 0.
AlphaScreen MakeScreen() {
    ByteBuffer index(3 * 256);
    for (int level = 1; level <= 3; ++level) {
        for (int t = 0; t < 256; ++t) index[(level - 1) * 256 + t] = static_cast<unsigned char>(t + 10 * level);
    }
    return AlphaScreen(3, index, {2, 1, 2, 3, 1, 0});
}

struct Case256 {
    const char* name;
    unsigned char s, a, t, d;    // source colour and mask, target colour and mask before
    unsigned char colour, mask;  // target after
};

TEST(BlitLineTest, TranslucentPalettePixelsMixThroughTheScreenTables) {
    const Case256 cases[] = {
        {"level over opaque: alpha index row s - 1", 2, 2, 40, 0, 60, 0},
        {"level over transparent: mask a, colour kept", 2, 2, 40, 255, 40, 2},
        {"levels 3 and 1 combine at 3 * 2 / 2 + 0", 3, 3, 40, 1, 40, 3},
        {"levels 1 and 2 combine at 2 * 1 / 2 + 0", 1, 1, 40, 2, 40, 1},
        {"levels 2 and 2 combine at 2 * 1 / 2 + 1", 2, 2, 40, 2, 40, 2},
        {"levels above N count as N", 9, 200, 40, 7, 40, 0},
        {"colour 0 counts as level 1", 0, 1, 40, 0, 50, 0},
        {"opaque source", 9, 0, 40, 3, 9, 0},
        {"transparent source", 9, 255, 40, 3, 40, 3},
    };
    AlphaScreen screen = MakeScreen();
    for (const Case256& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBitmap source(1, 1, 0);
        source.SetColourRow(0, {c.s});
        source.SetMaskRow(0, {c.a});
        source.SetScreen(&screen);
        MemoryBitmap target(1, 1, 0);
        target.SetColourRow(0, {c.t});
        target.SetMaskRow(0, {c.d});
        source.Blit(&target, 0, 0, nullptr);
        EXPECT_EQ(target.ColourRow(0), ByteBuffer{c.colour});
        EXPECT_EQ(target.MaskRow(0), ByteBuffer{c.mask});

        // Into a target without mask only the alpha index applies.
        MemoryBitmap opaque(1, 1, kP);
        opaque.SetColourRow(0, {c.t});
        source.Blit(&opaque, 0, 0, nullptr);
        const unsigned char expected = c.a == 0     ? c.s
                                       : c.a == 255 ? c.t
                                                    : static_cast<unsigned char>(c.t + 10 * std::clamp<int>(c.s, 1, 3));
        EXPECT_EQ(opaque.ColourRow(0), ByteBuffer{expected});
    }
}

TEST(BlitLineTest, TranslucentPalettePixelsDrawOpaqueWithoutAlphaTables) {
    AlphaScreen empty(0, {}, {});
    for (LiveScreen* screen : {static_cast<LiveScreen*>(nullptr), static_cast<LiveScreen*>(&empty)}) {
        MemoryBitmap source(1, 1, 0);
        source.SetColourRow(0, {2});
        source.SetMaskRow(0, {2});
        source.SetScreen(screen);
        MemoryBitmap target(1, 1, 0);
        target.SetColourRow(0, {40});
        target.SetMaskRow(0, {1});
        source.Blit(&target, 0, 0, nullptr);
        EXPECT_EQ(target.ColourRow(0), ByteBuffer{2});
        EXPECT_EQ(target.MaskRow(0), ByteBuffer{0});
    }
}

// Every line operation, forward and mirrored, at every level of the pixel
// kernels the processor runs, against the same operation on the scalar
// kernels: random lines of widths 0-67 (and one past two chunks), starting
// at every alignment, with masks drawn in stretches so that whole chunks
// come out transparent, opaque or mixed, and the screen's alpha tables set.
TEST(BlitLineTest, EveryOperationGivesTheScalarPixelsAtEveryKernelLevel) {
    using platform::simd::Isa;
    ByteBuffer alphaIndex(3 * 256);
    for (size_t i = 0; i < alphaIndex.size(); ++i) alphaIndex[i] = static_cast<unsigned char>(i * 7 + 3);
    const ByteBuffer alphaAlpha{2, 1, 2, 3, 1, 0};
    BitmapPicture::AlphaTables tables;
    tables.pAlphaIndex = alphaIndex.data();
    tables.pAlphaAlphaTab = alphaAlpha.data();
    tables.levels = 3;

    std::mt19937 random(66);
    auto byte = [&] { return static_cast<unsigned char>(random() & 0xFF); };
    // Masks in stretches of 0, 255, a few levels or anything.
    auto maskRow = [&](size_t n) {
        ByteBuffer mask(n);
        for (size_t i = 0; i < n;) {
            const unsigned kind = random() % 4;
            const size_t run = std::min<size_t>(n - i, 1 + random() % 90);
            for (size_t k = 0; k < run; ++k, ++i)
                mask[i] = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? static_cast<unsigned char>(random() % 4) : byte();
        }
        return mask;
    };
    constexpr size_t kGuard = 16;
    constexpr size_t kAlignments = 32;
    std::vector<size_t> widths;
    for (size_t n = 0; n <= 67; ++n) widths.push_back(n);
    widths.push_back(150);

    const std::vector<Isa> isas = platform::simd::SupportedIsas();
    for (const bool mirrored : {false, true}) {
        const auto& table = mirrored ? BitmapPicture::sm_pBlitLineInvFuncs : BitmapPicture::sm_pBlitLineFuncs;
        for (int index = 0; index < 32; ++index) {
            if (!table[index]) continue;
            // Colour bytes per pixel: true-colour operations are in the
            // source columns 4-7 of the table.
            const size_t bytes = (index % 8) >= 4 ? 3 : 1;
            for (const size_t n : widths) {
                for (size_t align = 0; align < kAlignments; align += (n > 67 ? 7 : 1)) {
                    SCOPED_TRACE(testing::Message() << (mirrored ? "mirrored " : "forward ") << "index " << index
                                                    << ", width " << n << ", align " << align);
                    ByteBuffer source(n * bytes + kAlignments), sourceMask(n + kAlignments);
                    for (auto& b : source) b = byte();
                    const ByteBuffer mask = maskRow(n);
                    std::copy(mask.begin(), mask.end(), sourceMask.begin() + static_cast<long>((align * 5) % kAlignments));
                    ByteBuffer target(n * bytes + 2 * kGuard + kAlignments), targetMask(n + 2 * kGuard + kAlignments);
                    for (auto& b : target) b = byte();
                    const ByteBuffer dm = maskRow(targetMask.size());
                    std::copy(dm.begin(), dm.end(), targetMask.begin());
                    const auto run = [&](ByteBuffer& t, ByteBuffer& tm) {
                        // Mirrored operations start at the rightmost pixel.
                        const size_t last = (n > 0 && mirrored) ? n - 1 : 0;
                        table[index](&t[kGuard + align + last * bytes], &tm[kGuard + align + last],
                                     &source[(align * 3) % kAlignments], &sourceMask[(align * 5) % kAlignments],
                                     static_cast<int32_t>(n), tables);
                    };
                    ByteBuffer expected = target, expectedMask = targetMask;
                    {
                        const platform::simd::ScopedPixelKernels scalar(Isa::kScalar);
                        run(expected, expectedMask);
                    }
                    for (const Isa isa : isas) {
                        if (isa == Isa::kScalar) continue;
                        const platform::simd::ScopedPixelKernels level(isa);
                        ByteBuffer got = target, gotMask = targetMask;
                        run(got, gotMask);
                        ASSERT_EQ(got, expected) << platform::simd::IsaName(isa);
                        ASSERT_EQ(gotMask, expectedMask) << platform::simd::IsaName(isa);
                    }
                }
            }
        }
    }
}

}  // namespace
