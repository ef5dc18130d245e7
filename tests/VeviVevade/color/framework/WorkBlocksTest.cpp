#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;

using Kernel = std::array<double, 9>;

// A neighbourhood filter as the sharpen and blur filters use the engine:
// its Blit is Convolve3x3 with the kernel and offset it is given.
class ConvolveTestFilter : public CVeviVevade {
public:
    ConvolveTestFilter(const Kernel& kernel, int offset) : kernel_(kernel), offset_(offset) {}
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        if (!Convolve3x3(kernel_.data(), offset_, destX, destY, srcX, srcY, width, height, rows, maskRows))
            return S_FALSE;
        ClearChangeFlags();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char*, int) override { return S_OK; }
    // The next pull computes anew.
    void Recompute() { SetOutputChanged(); }

    Kernel kernel_;
    int offset_;
};

// A filter whose result depends on the rectangle it is asked for (as the
// equalisation's does): every pixel it draws is the rectangle's height.
class RectangleHeightFilter : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int, int, int width, int height, unsigned char** rows,
                                   unsigned char**) override {
        for (int y = 0; y < height; ++y)
            std::memset(rows[destY + y] + 3 * destX, height, 3 * static_cast<std::size_t>(width));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char*, int) override { return S_OK; }
};

// A filter that changes the pulled rows in place: each byte inverted.
class InvertRowsFilter : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
            unsigned char* p = rows[y] + 3 * destX;
            for (int b = 0; b < 3 * width; ++b) p[b] = static_cast<unsigned char>(255 - p[b]);
        });
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char*, int) override { return S_OK; }
};

// Pulls the asked rectangle and changes nothing.
class PullOnlyFilter : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
        ClearChangeFlags();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char*, int) override { return S_OK; }
};

// The weights the sharpen and blur filters give at strength s (percent):
// the identity blended with their kernels, both summing to 1.
Kernel Sharpen(int s) {
    const double f = s / 100.0;
    Kernel k{};
    const int base[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    for (int i = 0; i < 9; ++i) k[i] = (1 - f) * (i == 4) + f * base[i] / 1.0;
    return k;
}
Kernel Blur(int s) {
    const double f = s / 100.0;
    Kernel k{};
    const int base[9] = {4, 4, 4, 4, 5, 4, 4, 4, 4};
    for (int i = 0; i < 9; ++i) k[i] = (1 - f) * (i == 4) + f * (base[i] / 37.0);
    return k;
}

// Runs the kernel over the picture and pulls the whole result.
HRESULT Convolve(RowPicture& in, RowPicture& out, const Kernel& kernel, int offset = 0) {
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<ConvolveTestFilter>(kernel, offset);
    filtertest::LinkAndAccept(*filter, source);
    const HRESULT hr = filtertest::PullAll(*filter, out);
    filter->SetSource(nullptr);
    return hr;
}

TEST(Convolve3x3, SumOneKernelsKeepUniformPicturesToTheBorder) {
    filter_testing::SetRowBandThreads(1);
    for (int s = 0; s <= 100; ++s) {
        for (const Kernel& kernel : {Sharpen(s), Blur(s)}) {
            for (unsigned char level : {0, 1, 2, 77, 128, 254, 255}) {
                RowPicture in(5, 4, level), out(5, 4);
                ASSERT_EQ(Convolve(in, out, kernel), S_OK);
                for (std::size_t i = 0; i < out.pixels.size(); ++i)
                    ASSERT_EQ(out.pixels[i], level) << "strength " << s << " level " << int(level) << " byte " << i;
                for (unsigned char m : out.mask) ASSERT_EQ(m, 0);
            }
        }
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(Convolve3x3, MaskedNeighboursMoveTheirWeightToThePixel) {
    // A pixel whose neighbours are all absent keeps its colour plus the
    // offset; the mask passes through.
    RowPicture in(3, 3, 200, 255), out(3, 3);
    unsigned char* centre = in.Pixel(1, 1);
    centre[0] = 10, centre[1] = 20, centre[2] = 30;
    in.Mask(1, 1) = 40;
    ASSERT_EQ(Convolve(in, out, Sharpen(100), 7), S_OK);
    EXPECT_EQ((std::array{out.Pixel(1, 1)[0], out.Pixel(1, 1)[1], out.Pixel(1, 1)[2]}),
              (std::array<unsigned char, 3>{17, 27, 37}));
    EXPECT_EQ(out.Mask(1, 1), 40);
    EXPECT_EQ(out.Mask(0, 0), 255);

    // A 1 x 1 picture: offset + pixel x the kernel's sum, limited to 0..255.
    struct Case {
        Kernel kernel;
        int offset;
        unsigned char pixel, expected;
    } cases[] = {
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 3, 20, 3 + 90},
        {{0, 0, 0, 0, 2, 0, 0, 0, 1}, 0, 100, 255},
        {{0, -1, 0, -1, 1, -1, 0, -1, 0}, 10, 100, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 100, 50, 100},
    };
    for (const Case& c : cases) {
        RowPicture one(1, 1, c.pixel), result(1, 1);
        ASSERT_EQ(Convolve(one, result, c.kernel, c.offset), S_OK);
        EXPECT_EQ(result.pixels[0], c.expected);
    }
}

TEST(Convolve3x3, InnerPixelWeighsItsNeighbours) {
    // Sharpen at 100 on a lone bright pixel: centre 5 x, side neighbours -1 x.
    RowPicture in(3, 3, 10), out(3, 3);
    in.Pixel(1, 1)[0] = 40;
    ASSERT_EQ(Convolve(in, out, Sharpen(100)), S_OK);
    EXPECT_EQ(out.Pixel(1, 1)[0], 5 * 40 - 4 * 10);
    // Its lower neighbour: the missing row's -1 moves to the pixel (4 x 10),
    // less two side neighbours of 10 and the bright one: below 0.
    EXPECT_EQ(out.Pixel(1, 0)[0], 0);
    EXPECT_EQ(out.Pixel(0, 1)[0], 0);
}

TEST(Convolve3x3, CopiesTheAskedRectangleFromTheComputedPicture) {
    RowPicture in(6, 5);
    in.Randomize(3, false);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<ConvolveTestFilter>(Sharpen(0), 0);  // identity
    filtertest::LinkAndAccept(*filter, source);
    // 5 x 5 from (3, 1) is clipped to the 3 x 4 that the picture has there.
    RowPicture out(8, 8, 9, 9);
    ASSERT_EQ(filter->Blit(1, 2, 3, 1, 5, 5, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(source.blitCalls, 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 6;
            const unsigned char expected = inside ? in.Pixel(x - 1 + 3, y - 2 + 1)[1] : 9;
            EXPECT_EQ(out.Pixel(x, y)[1], expected) << x << "," << y;
        }
    }
    // A second pull with no change is served from the computed picture.
    RowPicture again(6, 5);
    ASSERT_EQ(filtertest::PullAll(*filter, again), S_OK);
    EXPECT_EQ(source.blitCalls, 1);
    EXPECT_EQ(again.pixels, in.pixels);
    EXPECT_EQ(filter->WorkBlock1(), nullptr);
    filter->SetSource(nullptr);
}

TEST(Convolve3x3, StopAndSourceFailureKeepTheFlags) {
    RowPicture in(4, 4, 50), out(4, 4);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<ConvolveTestFilter>(Blur(50), 0);
    filtertest::LinkAndAccept(*filter, source);

    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->InputChanged() || filter->OutputChanged());
    filter->StopBlit(false);

    source.blitResult = E_FAIL;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged());

    source.blitResult = S_OK;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_FALSE(filter->InputChanged() || filter->OutputChanged());
    for (unsigned char b : out.pixels) EXPECT_EQ(b, 50);
    filter->SetSource(nullptr);
}

TEST(Convolve3x3, ThreadsGiveTheBytesOfOneThread) {
    RowPicture in(97, 211);
    in.Randomize(11, true);
    const Kernel kernels[] = {Sharpen(100), Blur(70), {2, 0, 0, 0, 0.5, 0, 0, 0, -2}};
    for (const Kernel& kernel : kernels) {
        RowPicture one(97, 211), many(97, 211);
        filter_testing::SetRowBandThreads(1);
        ASSERT_EQ(Convolve(in, one, kernel, 5), S_OK);
        filter_testing::SetRowBandThreads(4);
        ASSERT_EQ(Convolve(in, many, kernel, 5), S_OK);
        filter_testing::SetRowBandThreads(0);
        EXPECT_EQ(one.pixels, many.pixels);
        EXPECT_EQ(one.mask, many.mask);
        EXPECT_EQ(one.mask, in.mask);
    }
}

// The picture is pulled in chunks of rows (beside the bands with several
// threads).  A source that fails on a later chunk leaves the filter as a
// failed whole pull does; one that answers S_OK without drawing gives no
// pixels, whatever the reused memory of the last pull held.
TEST(Convolve3x3, PullInChunksFailsOrDrawsNothingAsOneBlitWould) {
    RowPicture in(600, 500);  // work block 1 large enough to come from the reused memory
    in.Randomize(5, true);
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        BandSourcePicture source(in);
        auto filter = filtertest::MakeFilter<ConvolveTestFilter>(Sharpen(0), 0);  // identity
        filtertest::LinkAndAccept(*filter, source);
        RowPicture out(600, 500);

        source.failFromCall = 2;
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE) << threads;
        EXPECT_TRUE(filter->OutputChanged());
        EXPECT_EQ(filter->WorkBlock1(), nullptr);
        EXPECT_EQ(source.blitCalls, 3) << "no pull after the failing chunk";

        source.failFromCall = -1;
        source.blitCalls = 0;
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK) << threads;
        EXPECT_GT(source.blitCalls, 1);
        EXPECT_EQ(out.pixels, in.pixels) << threads;
        EXPECT_EQ(out.mask, in.mask) << threads;

        source.drawNothing = true;
        filter->Recompute();
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK) << threads;
        EXPECT_EQ(out.pixels, std::vector<unsigned char>(out.pixels.size(), 0)) << threads;
        EXPECT_EQ(out.mask, std::vector<unsigned char>(out.mask.size(), 255)) << threads;
        filter->SetSource(nullptr);
    }
    filter_testing::SetRowBandThreads(0);
}

// A source that is a filter is pulled whole in one Blit: a result that
// depends on the asked rectangle comes out as for the whole picture.
TEST(Convolve3x3, PullsAFilterSourceWhole) {
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        auto upstream = filtertest::MakeFilter<RectangleHeightFilter>();
        auto filter = filtertest::MakeFilter<ConvolveTestFilter>(Sharpen(0), 0);  // identity
        filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(upstream.get()));
        upstream->SetSize(20, 100);  // passed down by the change test
        upstream->SetOrigsize(20, 100);
        bool changed = false;
        int version = 0;
        filter->IsChanged(&changed, version, true);
        RowPicture out(20, 100);
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
        EXPECT_EQ(out.pixels, std::vector<unsigned char>(out.pixels.size(), 100)) << threads;
        filter->SetSource(nullptr);
    }
    filter_testing::SetRowBandThreads(0);
}

TEST(PrepareWorkBlocks, KeepsBlocksThatAreLargeEnoughButNotFourTimesTooLarge) {
    auto filter = filtertest::MakeFilter<ConvolveTestFilter>(Sharpen(0), 0);
    struct Step {
        int width, height;
        bool kept;
    } steps[] = {{200, 200, true}, {100, 100, false}, {301, 10, false}, {300, 301, false}, {0, 0, true}};
    for (const Step& step : steps) {
        filter->PrepareWorkBlocks(0, 0, 300, 300);
        filter->WorkBlock2()->PixelRows()[0][0] = 77;  // marks the block
        filter->PrepareWorkBlocks(0, 0, step.width, step.height);
        EXPECT_EQ(filter->WorkBlock2()->PixelRows()[0][0] == 77, step.kept) << step.width << "x" << step.height;
        EXPECT_GE(filter->WorkBlock2()->Width(), step.width);
        // start each step from a fresh 300 x 300 block
        filter->PrepareWorkBlocks(0, 0, 1, 1);
    }
    EXPECT_EQ(filter->WorkBlock1(), nullptr);  // 0 x 0: never made
}

}  // namespace

// The rows are pulled in chunks, beside the bands that map them (on one
// thread each chunk mapped right after its pull): the same bytes as one
// Blit gives, for the whole picture and for a rectangle placed inside the
// caller's rows (whose rows above it the source clears, as with one Blit).
// A failing chunk ends the pull; a stop ends the mapping, leaves the rows as
// the source drew them and marks the output changed.
TEST(PullAndMapRows, ChunkedPullsGiveTheBytesOfOneBlit) {
    RowPicture in(300, 400);
    in.Randomize(9, true);
    const struct {
        int destX, destY, srcX, srcY, width, height;
    } rectangles[] = {{0, 0, 0, 0, 300, 400}, {7, 45, 20, 13, 250, 333}};
    for (const auto& r : rectangles) {
        std::vector<unsigned char> pixels[2], masks[2];
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            BandSourcePicture source(in);
            auto filter = filtertest::MakeFilter<InvertRowsFilter>();
            filtertest::LinkAndAccept(*filter, source);
            RowPicture out(r.destX + r.width, r.destY + r.height, 77, 77);
            ASSERT_EQ(filter->Blit(r.destX, r.destY, r.srcX, r.srcY, r.width, r.height, out.Rows(), out.MaskRows()),
                      S_OK);
            EXPECT_FALSE(filter->InputChanged() || filter->OutputChanged());
            EXPECT_GT(source.blitCalls, 1) << "chunked with " << threads << " threads";
            pixels[threads > 1] = out.pixels;
            masks[threads > 1] = out.mask;
            filter->SetSource(nullptr);
        }
        EXPECT_EQ(pixels[0], pixels[1]);
        EXPECT_EQ(masks[0], masks[1]);
        EXPECT_EQ(255 - pixels[0][3 * ((r.destY + 5) * (r.destX + r.width) + r.destX + 2)],
                  in.Pixel(r.srcX + 2, r.srcY + 5)[0]);
    }

    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        BandSourcePicture source(in);
        auto filter = filtertest::MakeFilter<InvertRowsFilter>();
        filtertest::LinkAndAccept(*filter, source);
        RowPicture out(300, 400);
        source.failFromCall = 2;
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
        EXPECT_EQ(source.blitCalls, 3) << "no pull after the failing chunk, threads " << threads;
        source.failFromCall = -1;
        filter->StopBlit(true);
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
        EXPECT_TRUE(filter->OutputChanged());
        EXPECT_EQ(out.pixels, in.pixels) << "threads " << threads;
        filter->StopBlit(false);
        filter->SetSource(nullptr);
    }
    filter_testing::SetRowBandThreads(0);
}

// A source that draws on several threads is pulled by the bands themselves:
// the bytes of one Blit on one thread, whether the filter maps the rows or
// only pulls them, within the shared face's rules (one Begin .. End around
// calls that never draw the same rows at once).  A failing band's pull, and
// a source that cannot deliver at all, answer S_FALSE; a stop ends the
// mapping and leaves the source's rows.
TEST(PullAndMapRows, ASharedSourceIsPulledByTheBands) {
    RowPicture in(300, 400);
    in.Randomize(11, true);
    const struct {
        int destX, destY, srcX, srcY, width, height;
    } rectangles[] = {{0, 0, 0, 0, 300, 400}, {7, 45, 20, 13, 250, 333}};
    for (bool mapping : {true, false}) {
        for (const auto& r : rectangles) {
            std::vector<unsigned char> pixels[2], masks[2];
            for (int threads : {1, 4}) {
                filter_testing::SetRowBandThreads(threads);
                BandSourcePicture source(in);
                source.shares = true;
                filtertest::FilterPtr<CVeviVevade> filter(
                    mapping ? static_cast<CVeviVevade*>(filtertest::MakeFilter<InvertRowsFilter>().release())
                            : static_cast<CVeviVevade*>(filtertest::MakeFilter<PullOnlyFilter>().release()));
                filtertest::LinkAndAccept(*filter, source);
                RowPicture out(r.destX + r.width, r.destY + r.height, 77, 77);
                ASSERT_EQ(filter->Blit(r.destX, r.destY, r.srcX, r.srcY, r.width, r.height, out.Rows(), out.MaskRows()),
                          S_OK);
                EXPECT_FALSE(filter->InputChanged() || filter->OutputChanged());
                EXPECT_EQ(source.sharedPulls, threads > 1 ? 1 : 0);
                // One thread: chunk by chunk when mapping, else one Blit.
                if (threads > 1) {
                    EXPECT_EQ(source.blitCalls, 0);
                } else {
                    EXPECT_EQ(source.blitCalls > 1, mapping);
                }
                EXPECT_EQ(source.sharedCalls > 1, threads > 1);
                EXPECT_FALSE(source.sharedRulesBroken);
                pixels[threads > 1] = out.pixels;
                masks[threads > 1] = out.mask;
                filter->SetSource(nullptr);
            }
            EXPECT_EQ(pixels[0], pixels[1]) << mapping;
            EXPECT_EQ(masks[0], masks[1]) << mapping;
        }
    }

    filter_testing::SetRowBandThreads(4);
    BandSourcePicture source(in);
    source.shares = true;
    auto filter = filtertest::MakeFilter<InvertRowsFilter>();
    filtertest::LinkAndAccept(*filter, source);
    RowPicture out(300, 400);
    source.failSharedAtRow = 250;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_FALSE(source.sharedRulesBroken);
    source.failSharedAtRow = -1;
    source.beginAnswer = S_FALSE;  // cannot deliver: no Blit either
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_EQ(source.blitCalls, 0);
    source.beginAnswer = S_OK;
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged());
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_EQ(out.mask, in.mask);
    filter->StopBlit(false);
    filter->SetSource(nullptr);
    filter_testing::SetRowBandThreads(0);
}

// A source that is a filter is pulled whole, as for the neighbourhood engine.
TEST(PullAndMapRows, PullsAFilterSourceWhole) {
    filter_testing::SetRowBandThreads(4);
    auto upstream = filtertest::MakeFilter<RectangleHeightFilter>();
    auto filter = filtertest::MakeFilter<InvertRowsFilter>();
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(upstream.get()));
    RowPicture out(20, 100);
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(out.pixels, std::vector<unsigned char>(out.pixels.size(), 255 - 100));
    filter->SetSource(nullptr);
    filter_testing::SetRowBandThreads(0);
}
