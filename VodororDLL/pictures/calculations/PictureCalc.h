#pragma once
// The framework behind every computed picture: an operation reads a source
// (a colour DIB and a mask DIB, inside a PDibPicture or as plain DIBs) and
// writes a destination whose size the operation decides.  The framework finds
// or makes the destination, hands the operation row tables of both sides and
// carries the hotspot and the original size over to a destination picture.
//
// An operation overrides up to four steps:
// - NeedDestSize decides the destination's depth, size and parts; a negative
//   result refuses the source, and the destination is then left untouched;
// - Calculate fills the destination;
// - SetNewOrigSize and SetNewHotspot map the original size and the hotspot
//   (only destinations that are pictures have them).
// Its public entry points store their parameters and call one of the four
// Do forms, which answer Calculate's result (or the refusal).
//
// Row tables run bottom-up: entry 0 is the bottom row.  A mask row holds one
// byte per pixel (0 opaque ... 255 transparent); a mask DIB is either a
// picture's grey mask (biBitCount 0xFFF8) or an ordinary 8-bit DIB.
//
// Destinations: *destination may be null on entry (one is made) or hold a
// picture or DIB to reuse; DIB destinations are made by
// PDibPicture::CreateDib and released with PDibPicture::DeleteDib.  The
// destination may be the source itself as long as it need not be made anew
// (the operation is refused otherwise).  Running out of memory throws
// CMemoryException: when new destination DIBs cannot be made, the caller's
// stay as they were; a destination the call had already made (or put in
// place of the caller's) is freed and its pointer set to null.
#include "Platform/win32/GdiTypes.h"

class PDibPicture;

class PictureCalc {
public:
    PictureCalc() = default;
    virtual ~PictureCalc() = default;

    // Bytes of a row of `bits` per pixel (the grey-mask marker counting as
    // 8), padded to 4 bytes.
    static int RowBytes(int bits, int width);
    // The number of rows of a DIB, whatever its row order.
    static int RowCount(const BITMAPINFOHEADER* dib);

protected:
    PictureCalc(const PictureCalc&) = default;
    PictureCalc& operator=(const PictureCalc&) = default;

    // ---- Virtual steps, in slot order ----

    // Decides the destination.  Default: the depth and size of the source
    // colour DIB (of the mask DIB without colour), the parts the source has;
    // result 0.
    virtual int NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows,
                             BITMAPINFOHEADER* sourceMask, unsigned char** sourceMaskRows, int hotX, int hotY,
                             int origWidth, int origHeight, int& bits, int& width, int& height, int& withPicture,
                             int& withMask);
    // Fills the destination.  Default: copies every colour and mask row that
    // both sides have; result 0.
    virtual int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                          unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                          unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                          unsigned char** destinationMaskRows);
    // Default: passes the values through; result 0.
    virtual int SetNewOrigSize(int width, int height, int& newWidth, int& newHeight);
    virtual int SetNewHotspot(int x, int y, int& newX, int& newY);

    // ---- Running an operation ----
    // Either source DIB may be null, not both (the operation is refused with
    // -1 then).

    // Picture to picture: the destination gets the source's hotspot and
    // original size through SetNewHotspot and SetNewOrigSize.
    int Do(PDibPicture* source, PDibPicture** destination);
    // DIBs to picture: hotspot (0, 0); the original size is the
    // destination's size, through SetNewOrigSize.
    int Do(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination);
    // Picture to DIBs: no hotspot or original size is carried.
    int Do(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask);
    // DIBs to DIBs.
    int Do(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, BITMAPINFOHEADER** destinationPicture,
           BITMAPINFOHEADER** destinationMask);

private:
    // The source as the steps see it.
    struct Source {
        BITMAPINFOHEADER* picture;
        unsigned char** rows;
        BITMAPINFOHEADER* mask;
        unsigned char** maskRows;
        int hotX;
        int hotY;
        int origWidth;
        int origHeight;
    };

    // Asks NeedDestSize and makes *destination fit: a missing picture is
    // made, one of another depth, size or parts is re-initialised.  Answers
    // NeedDestSize's result; a negative one leaves *destination untouched,
    // and so does a destination that is the source picture and would have to
    // be re-initialised (-1).  `made` tells whether *destination is new.
    int CheckDestSize(const Source& source, const PDibPicture* sourcePicture, PDibPicture** destination,
                      bool& made);
    // The same for DIBs: each wanted part is kept when its depth and size
    // fit, else replaced by a new DIB; a part not wanted is freed and its
    // pointer set to null.  A source DIB is never freed (-1 instead).
    // `madePicture` and `madeMask` tell which DIBs are new.
    int CheckDestSize(const Source& source, BITMAPINFOHEADER** destinationPicture,
                      BITMAPINFOHEADER** destinationMask, bool& madePicture, bool& madeMask);

    // The common course of the picture destinations (`sourcePicture` null
    // for DIB sources) and of the DIB destinations.
    int IntoPicture(const Source& source, const PDibPicture* sourcePicture, PDibPicture** destination);
    int IntoDibs(const Source& source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask);
};

// Adds a brightness offset to every byte of the colour data (for 8 bits, to
// the colour indices), clamping to 0 ... 255.
class PicBrightness : public PictureCalc {
public:
    // The result is 1 when some byte reached 0 or 255 (was clipped or already
    // at a limit), else 0; -1 when the source has nothing to work on.
    int Brightness(PDibPicture* source, PDibPicture** destination, int offset);
    int Brightness(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
                   int offset);
    int Brightness(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
                   int offset);
    int Brightness(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                   BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, int offset);

protected:
    int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                  unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                  unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                  unsigned char** destinationMaskRows) override;

    int m_nBrightness = 0;
};

// What every scaling operation shares: the wanted size or factor, given in
// the four source/destination forms, and the source size of the run.
class PictureScaling : public PictureCalc {
public:
    // To width x height.  A width of 0 keeps the source width; a height of 0
    // follows the width's factor.
    int Scale(PDibPicture* source, PDibPicture** destination, int width, int height);
    int Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination, int width,
              int height);
    int Scale(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
              int width, int height);
    int Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, BITMAPINFOHEADER** destinationPicture,
              BITMAPINFOHEADER** destinationMask, int width, int height);
    // By a factor: each size becomes round(size x factor), at least 1.
    int Scale(PDibPicture* source, PDibPicture** destination, double factor);
    int Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
              double factor);
    int Scale(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
              double factor);
    int Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, BITMAPINFOHEADER** destinationPicture,
              BITMAPINFOHEADER** destinationMask, double factor);

protected:
    int m_nDestWidth = 0;   // wanted size, 0: derived from the factor
    int m_nDestHeight = 0;
    int m_nSrcWidth = 0;    // source size of the current run
    int m_nSrcHeight = 0;
    double m_dScale = 1.0;  // the factor

private:
    void SetWanted(int width, int height, double factor);
};

// Nearest-neighbour scaling of a 24-bit picture and its mask with integer
// error terms; filtered pictures use it to follow a size change.  The result
// of Scale is 0, or -1 when refused (no source, an empty one, or colour data
// of another depth than 24 bits).
class PicQuickScale : public PictureScaling {
protected:
    int NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                     unsigned char** sourceMaskRows, int hotX, int hotY, int origWidth, int origHeight, int& bits,
                     int& width, int& height, int& withPicture, int& withMask) override;
    int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                  unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                  unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                  unsigned char** destinationMaskRows) override;
    // Scales the hotspot, rounding to the nearest with halves rounded down.
    int SetNewHotspot(int x, int y, int& newX, int& newY) override;
};

// Crops a picture to the pixels whose mask byte is below a threshold.
class PicShrink : public PictureCalc {
public:
    // The result is always 0.  A source without colour data or without mask
    // is refused: the destination is then left untouched.  A source without
    // a visible pixel gives a 1 x 1 destination into which nothing is copied.
    int Shrink(PDibPicture* source, PDibPicture** destination, int threshold);
    int Shrink(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
               int threshold);
    int Shrink(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
               int threshold);
    int Shrink(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, BITMAPINFOHEADER** destinationPicture,
               BITMAPINFOHEADER** destinationMask, int threshold);

    // The crop window of the last run, inclusive source indices ("top" is
    // the lowest row index, rows counting from the bottom).
    void GetOffsets(int& left, int& top, int& right, int& bottom) const;

protected:
    int NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                     unsigned char** sourceMaskRows, int hotX, int hotY, int origWidth, int origHeight, int& bits,
                     int& width, int& height, int& withPicture, int& withMask) override;
    int Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                  unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                  unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                  unsigned char** destinationMaskRows) override;
    // Moves the hotspot with the crop window.
    int SetNewHotspot(int x, int y, int& newX, int& newY) override;

    int m_nThreshold = 0;
    int m_nLeft = 0;
    int m_nRight = -1;
    int m_nTop = 0;
    int m_nBottom = -1;
};
