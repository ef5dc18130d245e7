#pragma once
// The quality scaler of a picture and its mask.  It writes a 24-bit
// destination with the parts the source has, by one of two methods:
// - when the picture grows in either direction, separable bicubic
//   interpolation (the Keys cubic, a = -0.5) through per-column and per-row
//   lookup tables whose fractions are quantised to fiftieths;
// - otherwise Gaussian-weighted area sampling: every destination pixel
//   averages the source pixels within one destination pixel of its centre,
//   weighted 65535 e^(-g d^2) (d in destination pixels), followed by a light
//   sharpening that grows as the picture shrinks.
// With a mask both methods weight colours by opacity, so transparent pixels
// do not bleed their colour into their neighbours.  Area sampling scales
// about the hotspot; the bicubic method maps pixel centres from row 0 and
// column 0.  Either way the destination hotspot is the source's times the
// factor, rounded to the nearest with halves rounded down.
//
// A scaler is reusable: every run rebuilds its grids in the size step and
// keeps them until the next.  One scaler serves one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "VodororDLL/pictures/calculations/PictureCalc.h"

// The sharpening strength at scale 0.5; at factor f the strength is
// 2 x this x (1 - f).
extern double SHARPEN_AT_50_PERCENT;

class PicScale : public PictureScaling {
public:
    // The source window of one destination column or row of area sampling.
    struct Grid {
        // Horizontal: the window's first source column x 3 (the byte offset
        // in a colour row); vertical: its first source row.
        int nFirstOffset = 0;
        // The window's first source column or row (the offset in a mask row).
        int nSecondOffset = 0;
        // Taps before nFirstValid and from nEndValid on lie outside the source.
        int nFirstValid = 0;
        int nEndValid = 0;
        int nTaps = 0;
        // nTaps indices into the exponential table.
        const int* pWeights = nullptr;
    };

    // One destination column or row of the bicubic method: the weights of
    // source samples nIndex - 1 ... nIndex + 2, 4096 = 1.0.
    struct LUTENTRY {
        int nIndex;
        int nWeight[4];
    };

    // Frees the shared exponential table at program exit.
    class Initializer {
    public:
        Initializer() = default;
        ~Initializer();
        Initializer(const Initializer&) = delete;
        Initializer& operator=(const Initializer&) = delete;
    };

    // The shared table: entry k = trunc(65535 e^(-k/1024)) up to
    // kLastExpIndex - 1, then 1; long enough for the sum of two indices.
    static constexpr int kLastExpIndex = 10646;
    static constexpr int kExpTableSize = 2 * kLastExpIndex + 1;

    // `gauss` is the factor g of the area sampling's weights.  The first
    // scaler builds the shared table.
    explicit PicScale(double gauss = 5.0);
    ~PicScale() override;
    PicScale(const PicScale&) = delete;
    PicScale& operator=(const PicScale&) = delete;

    // Scale (of PictureScaling) answers 0, or 1 when the bicubic method
    // could not get its working memory or has fewer than 2 source columns to
    // work on (the destination is then made but not filled).  -1, with the
    // destination untouched, refuses a source without colour or mask, a
    // colour part of another depth than 24 bits, a mask of another depth than
    // 8 bits or of another size than the colours, and a factor that is no
    // positive number or gives sizes or windows beyond int.

protected:
    int NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                     unsigned char** sourceMaskRows, int hotX, int hotY, int origWidth, int origHeight, int& bits,
                     int& width, int& height, int& withPicture, int& withMask) override;
    int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                  unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                  unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                  unsigned char** destinationMaskRows) override;
    int SetNewHotspot(int x, int y, int& newX, int& newY) override;

private:
    friend struct PicScaleTestAccess;

    // Row tables of the parts that take part (null for a missing part).
    struct Image {
        unsigned char* const* colour;
        unsigned char* const* mask;
        int width;
        int height;
    };
    struct WorkRows;

    static void BuildExpTable();

    // Builds the grid of one direction for a source of sourceSize pixels:
    // derives the destination size from the factor when none is wanted, else
    // the factor from both sizes, and moves the hotspot.  False, with nothing
    // built, for an empty source, a factor that is no positive number or one
    // so small that the windows cannot be indexed.
    bool PrepareGrid(int sourceSize, int& destinationSize, double& factor, int multiplier, int hotspot,
                     std::unique_ptr<Grid[]>& grid, int& newHotspot, std::unique_ptr<int[]>& weights) const;
    // Area sampling with the sharpening.
    void SampleArea(const Image& source, const Image& destination) const;

    // The bicubic method.  The tables are null when memory is missing.
    static double GetCubicCoeff(double t);
    static std::unique_ptr<LUTENTRY[]> MakeHorzLUT(int sourceSize, int destinationSize);
    static std::unique_ptr<LUTENTRY[]> MakeVertLUT(int sourceSize, int destinationSize);
    // Copies the source rows into rows one pixel wider on the left and two
    // on the right that repeat the edge columns.  False for fewer than 2
    // columns or no row, or without memory.
    static bool AugmentSrcHorz(unsigned char* const* sourceRows, int width, int height, int bytesPerPixel,
                               WorkRows& padded);
    static void CopyColumn(WorkRows& rows, int height, int to, int from, int bytesPerPixel);
    static void CopyRow(WorkRows& rows, int to, int from);
    static void ExtendRows(WorkRows& rows, int height);
    static int ScaleImageBicubic(const Image& source, const Image& destination);
    static int ScaleMaskBicubic(const Image& source, const Image& destination);
    static int ScaleBicubic(const Image& source, const Image& destination);
    static void ScaleImageCubicHorz(const WorkRows& padded, WorkRows& intermediate, const LUTENTRY* lut, int width,
                                    int height);
    static void ScaleImageCubicVert(const WorkRows& intermediate, unsigned char* const* rows, const LUTENTRY* lut,
                                    int width, int height);
    static void ScaleMaskCubicHorz(const WorkRows& padded, WorkRows& intermediate, const LUTENTRY* lut, int width,
                                   int height);
    static void ScaleMaskCubicVert(const WorkRows& intermediate, unsigned char* const* rows, const LUTENTRY* lut,
                                   int width, int height);
    static void ScaleCubicHorz(const WorkRows& paddedColour, const WorkRows& paddedMask, WorkRows& colour,
                               WorkRows& mask, const LUTENTRY* lut, int width, int height);
    static void ScaleCubicVert(const WorkRows& colour, const WorkRows& mask, unsigned char* const* colourRows,
                               unsigned char* const* maskRows, const LUTENTRY* lut, int width, int height);

    // The pixel-centre mapping from a size a to a size b.
    static constexpr double Transform(int a, int b, double x) { return (x + 0.5) * b / a - 0.5; }

    std::unique_ptr<Grid[]> m_pHorzGrid;
    std::unique_ptr<Grid[]> m_pVertGrid;
    double m_dGauss;
    int m_nNewHotX = 0;
    int m_nNewHotY = 0;
    std::unique_ptr<int[]> m_pHorzWeights;
    std::unique_ptr<int[]> m_pVertWeights;

    static int32_t* sm_pExpTab;
    static Initializer sm_Initializer;
};
