#pragma once
// Turns a 24-bit picture and its mask by any angle about the picture's
// centre.  Whole quarter turns are exact copies; the rest, between -45 and
// +45 degrees, is three shears (rows, columns, rows), so that every pass
// moves whole lines by a sub-pixel amount and needs only one-dimensional
// interpolation.  Neighbours of equal transparency are interpolated through
// a table; where transparencies differ, colours are weighted by opacity,
// which gives anti-aliased, transparent edges.  The destination hotspot is
// the image of the source hotspot's pixel: its sub-pixel remainder is folded
// into the shears.
//
// Positive angles turn counter-clockwise (x to the right, y upwards).  The
// destination is a 24-bit picture with mask, large enough for the turned
// picture with a transparent margin; an existing destination picture that is
// at least that large keeps its size, the turned picture then lying in its
// lower-left part.  A source without mask turns as fully opaque.  The result
// is always larger than the source, so a picture cannot be its own
// destination (refused).
//
// The rotator keeps its work picture between runs and grows it by half again
// when it is too small, so repeated rotations of one size allocate once.  One
// rotator serves one thread at a time.
#include <memory>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/calculations/PictureCalc.h"

class PicRotate : public PictureCalc {
public:
    PicRotate();
    ~PicRotate() override;
    PicRotate(const PicRotate&) = delete;
    PicRotate& operator=(const PicRotate&) = delete;

    // By `angle` degrees.  The result is 0, or -1 when refused (no 24-bit
    // colour data, or an angle that is no finite number); the destination is
    // then left untouched.
    int Rotate(PDibPicture* source, PDibPicture** destination, double angle);
    int Rotate(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
               double angle);
    int Rotate(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
               double angle);
    int Rotate(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, BITMAPINFOHEADER** destinationPicture,
               BITMAPINFOHEADER** destinationMask, double angle);

protected:
    int NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                     unsigned char** sourceMaskRows, int hotX, int hotY, int origWidth, int origHeight, int& bits,
                     int& width, int& height, int& withPicture, int& withMask) override;
    int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                  unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                  unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                  unsigned char** destinationMaskRows) override;
    int SetNewHotspot(int x, int y, int& newX, int& newY) override;

    double m_dAngle = 0;
    // The hotspot's displacement by the turn, integer and fractional parts.
    int m_nHotShiftX = 0;
    int m_nHotShiftY = 0;
    double m_dHotFracX = 0;
    double m_dHotFracY = 0;
    int m_nQuarter = 0;      // quarter turns taken out of the angle, 0 ... 3
    double m_dShearX = 0;    // -tan(residual / 2)
    double m_dShearY = 0;    // sin(residual)
    int m_nExtraX = 0;       // widening by the first row shear (signed, even)
    int m_nExtraY = 0;       // widening by the column shear (signed, even)
    int m_nTurnedWidth = 0;  // the source's size after the quarter turns
    int m_nTurnedHeight = 0;
    int m_nCropX = 0;  // the destination's origin in the work picture
    int m_nCropY = 0;
    // [f][d + 255] = trunc(d x f / 32 + 0.5): what moves a byte the fraction
    // f / 32 towards a byte d higher.
    int m_aLerp[32][512];
    std::unique_ptr<PDibPicture> m_pWork;
    // The size of an existing destination offered by the caller (0 x 0: none).
    int m_nDestWidthHint = 0;
    int m_nDestHeightHint = 0;

private:
    // One line (row or column) of a picture: the colour bytes and the mask
    // byte of its pixel 0, and the distances between successive pixels.
    struct Line {
        unsigned char* colour;
        std::ptrdiff_t colourStep;
        unsigned char* mask;
        std::ptrdiff_t maskStep;
    };
    // Inclusive indices along a line; empty when lo > hi.
    struct Span {
        int lo;
        int hi;
    };

    void SetHint(int width, int height);
    // Copies the source, turned by m_nQuarter quarter turns, into the work
    // picture with its lower-left pixel at (left, bottom).
    void Nmal90(const BITMAPINFOHEADER* sourcePicture, unsigned char* const* sourceRows,
                unsigned char* const* sourceMaskRows, int left, int bottom);
    // The shear passes.  A pass moves every line of `spans` (line index
    // first + n) by factor x (line - centre) - fraction along itself and
    // records in `written` the pixels it wrote.  XShear works on rows: from
    // the work picture into itself, or into the destination rows (at the
    // crop offset) when they are given; YShear works on the work columns.
    void XShear(int first, double centre, double factor, double fraction, unsigned char* const* destinationRows,
                unsigned char* const* destinationMaskRows, int destinationWidth, int destinationHeight);
    void YShear(int first, double centre, double factor, double fraction);
    // Moves the pixels lo ... hi of `from` by `shift` into `to`, whose pixel
    // 0 is `offset` along `from` and which has `length` pixels.  Answers the
    // span written, along `from`.
    Span ShearLine(const Line& from, Span span, const Line& to, int offset, int length, double shift) const;
    // From the spans of the lines first ... the spans across them, into
    // m_aCross (whose first line becomes crossFirst).
    void CrossSpans(int first, int& crossFirst);

    // Pass scratch, kept between runs.
    std::vector<Span> m_aSpans;    // the lines of the coming pass
    std::vector<Span> m_aWritten;  // what the last pass wrote
    std::vector<Span> m_aCross;
};
