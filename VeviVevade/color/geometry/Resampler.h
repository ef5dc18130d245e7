#pragma once
// The resampler the two scaling filters share (Scale100Filter.h scales by
// percentages, ScaleFilter.h into a maximum box): both compute the whole
// scaled picture once per change into work block 2 and copy every asked
// rectangle out of it.
//
// The resampler has two methods, chosen by the scale factors:
//   - reduction (both factors at most 1): each output pixel is a Gaussian
//     weighted mean of the source pixels within about one output pixel of
//     its centre (integer weights from GaussWeightTable, the grid anchored
//     at the hotspot), then sharpened with a four-neighbour cross;
//   - enlargement (a factor above 1): separable cubic convolution (Keys,
//     a = -0.5), positions in fiftieths, 12-bit weights, colours weighted
//     by opacity.
// Threads: the pull of the source, the reduction with its sharpening (one
// pass) and both enlargement passes run in row bands; the bytes do not
// depend on it.
#include <cstdint>
#include <memory>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/WorkBlockPool.h"

// The taps of one output column or row of the reduction.  first = the
// first source index (may be negative); taps first .. first + count - 1.
struct ScaleSpan {
    int32_t pictureOffset;  // horizontal: first x 3; vertical: first x picture row stride
    int32_t maskOffset;     // horizontal: first; vertical: first x mask row stride
    int32_t lead;           // taps before source index 0
    int32_t trail;          // taps after the last source index
    int32_t count;          // number of taps
    int32_t* indexes;       // count weight indexes inside the axis's index array
};

// One output column or row of the enlargement: weights (1/4096) of source
// indexes pos - 1 .. pos + 2.
struct CubicTap {
    int32_t pos, w0, w1, w2, w3;
};

// The process-wide Gaussian weight table: 21293 entries, entry m =
// trunc(65535 x exp(-m / 1024)) up to 10645, 1 beyond.  Built once.
constexpr int kGaussWeightCount = 21293;
const int32_t* GaussWeightTable();

// The resampler and the output geometry shared by both scaling filters.
class CResamplingFilter : public CVeviVevade {
public:
    // Keys cubic weight (a = -0.5), single precision.
    static float CubicKernel(float x);
    // The taps of one enlargement axis: count = outputLength.
    static void BuildCubicTaps(int sourceLength, int outputLength, CubicTap* taps);
    // A copy of the rows with one pixel in front and two behind, the front
    // one a copy of pixel 0 and the back ones copies of pixel width - 1;
    // rows of (width + 3) x bytesPerPixel bytes rounded up to 4.  Null when
    // the rows are missing, width < 1 or height < 1, or memory runs out.
    // Large copies come from the work-block pool and go back to it.
    static workblocks::PooledBytes PadSourceRows(unsigned char** rows, int* stride, int width, int height,
                                                          bool mask);

    // One reduction axis: spans for outputLength output pixels (computed
    // from the factor when 0 on entry), the effective factor, the output
    // anchor; the spans point into the index array.
    void BuildAxisSpans(std::vector<ScaleSpan>& spans, int sourceLength, int& outputLength, double& factor, int step,
                        int anchor, int& outputAnchor, std::vector<int32_t>& indexes) const;
    // Both axes' spans for a width x height source anchored at the hotspot;
    // the output size comes in (0: from the axis factor) and goes out.
    void BuildScaleTables(int sourceWidth, int sourceHeight, int anchorX, int anchorY, int& outputWidth,
                          int& outputHeight);

    // Reduction or enlargement of work block 1 into work block 2 (output
    // size = the output geometry's); true when complete.
    virtual bool ResampleBlock(PDibBlock& source, PDibBlock& output);
    // The Gaussian reduction and its sharpening cross, in one pass of row
    // bands: each band reduces its rows (and the row on either side of
    // them) into a window of three rows and sharpens from there into the
    // output, copying each finished row to the asked rectangle when Blit
    // handed one over.
    bool ReduceAndSharpen(PDibBlock& source, PDibBlock& output);
    bool CubicEnlarge(PDibBlock& source, PDibBlock& output);

    // State the tests read.
    double FactorX() const { return m_dFactorX; }
    double FactorY() const { return m_dFactorY; }
    const std::vector<ScaleSpan>& HorizontalSpans() const { return m_horizontalSpans; }
    const std::vector<ScaleSpan>& VerticalSpans() const { return m_verticalSpans; }
    int SourceWidth() const { return m_nSourceWidth; }
    int SourceHeight() const { return m_nSourceHeight; }

protected:
    CResamplingFilter();

    // Differences of the scaling filter from the percentage filter.
    // Reduction of an all-opaque source: mask 0 written directly and the
    // colour of spans with 256 or more inside taps shifted per source row.
    bool m_bOpaqueRowShift = false;
    // Enlargement opacity divided by the weight sum (else shifted by 12).
    bool m_bOpacityByWeightSum = false;

    // Sets the output geometry from the kept factors and the accepted input
    // geometry: output size, orig size, hotspot; builds the spans.
    void SetScaledGeometry(int outputWidth, int outputHeight);
    // The work of Blit once the pass-through case is handled: computes the
    // whole picture when a change flag is set (or block 2 is missing), then
    // copies the rectangle out.  Without a source link, without the work
    // blocks or after a stop: S_FALSE with the output flag set.
    HRESULT ComputeAndCopy(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows);
    // ResampleBlock with exceptions caught: a computation that threw is
    // incomplete (the box filter also logs it).
    virtual bool ResampleGuarded(PDibBlock& source, PDibBlock& output);

    // Whether some mask byte of the source block is not 0: looked at by the
    // pull as the rows come in (for the block it pulled), else on its own.
    bool SourceHasMask(const PDibBlock& source) const;

    double m_dFactorX = 1.0;
    double m_dFactorY = 1.0;
    std::vector<ScaleSpan> m_horizontalSpans;
    std::vector<ScaleSpan> m_verticalSpans;
    double m_dGaussConstant = 5.0;
    int m_nSourceWidth = 0;
    int m_nSourceHeight = 0;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
    std::vector<int32_t> m_horizontalIndexes;
    std::vector<int32_t> m_verticalIndexes;
    // During a computation of Blit: the pulled block and what its pull found
    // in its mask, and the rectangle to copy out as the rows are done (null
    // when it does not lie inside the result); whether the rows were copied.
    const PDibBlock* m_pScannedSource = nullptr;
    bool m_bScannedSourceHasMask = false;
    const BlockRowCopy* m_pCopyOut = nullptr;
    bool m_bCopiedInBands = false;
};
