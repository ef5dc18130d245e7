#pragma once
// Rotation of a 24-bit DIB with an optional grey mask about a hotspot by any
// angle, and left-right mirroring of a DIB with its mask.
//
// RotateImage crops the source to its visible part (mask bytes below the
// tolerance) and resamples it in one step: every destination pixel is mapped
// back into the source and filtered from a 6 x 6 neighbourhood with Gaussian
// weights (a table at 1/64-pixel resolution), colours weighted by opacity.
// Quarter turns, and angles so close to one that the cropped box stays
// axis-parallel, are copied exactly (RotateSimple).
//
// Coordinates: x to the right, y upwards, row 0 the bottom row; positive
// angles turn counter-clockwise.
#include <memory>

#include "Platform/win32/GdiTypes.h"

class PDibPicture;
class Project;

class RotateImage {
public:
    // Fills the weight table on first use.
    RotateImage();
    virtual ~RotateImage();
    RotateImage(const RotateImage&) = delete;
    RotateImage& operator=(const RotateImage&) = delete;

    // Takes a 24-bit picture and an optional mask (8 bits, or the grey-mask
    // marker) of the same size; the DIBs stay the caller's and must outlive
    // the rotations.  0, or with a message box: -3 the picture is not 24-bit
    // (or null), -1 the mask has another size, -2 the mask is not grey.  On
    // failure the object holds no image.
    int SetImage(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask);
    void SetQuality(int quality) { m_nQuality = quality; }
    // Takes effect at the next SetImage.
    void SetMaskTolerance(int tolerance) { m_nMaskTolerance = tolerance; }

    // Rotates by `degrees` about (hotX, hotY) of the source.  On return the
    // hotspot is the one in the destination and picture/mask are new DIBs the
    // caller frees with PDibPicture::DeleteDib (mask null without a source
    // mask).  -4 without an image; any quality but 0 does nothing (0).
    int Rotate(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask);
    // The exact copy by the nearest quarter turn.  -4 without an image.
    int RotateSimple(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask);

    // The Gaussian weight of the neighbour at column offset i - 2 and row
    // offset j - 2 for a sample point at fractions (fx/64, fy/64):
    // trunc(65535 * e^(-1.8 * distance^2)).  All indexes in range.
    static int Weight(int fy, int fx, int j, int i);

protected:
    // Makes the destination of width x height (negative sizes become 0): a
    // 24-bit DIB and, with a source mask, an 8-bit mask DIB, every byte 255
    // (white, transparent), with row tables.
    virtual void CreateNewDibs(int width, int height);

    int m_bHasMask = 0;
    BITMAPINFOHEADER* m_pPictureHeader = nullptr;
    unsigned char** m_pDestRows = nullptr;      // rows of the destination colour DIB
    unsigned char** m_pDestMaskRows = nullptr;  // rows of the destination mask DIB
    BITMAPINFOHEADER* m_pMaskHeader = nullptr;
    unsigned char** m_pSrcRows = nullptr;
    unsigned char** m_pSrcMaskRows = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    int m_nMaskStride = 0;
    BITMAPINFOHEADER* m_pDestPicture = nullptr;
    BITMAPINFOHEADER* m_pDestMask = nullptr;
    int m_nDestWidth = 0;
    int m_nDestHeight = 0;
    int m_nMinX = 0;
    int m_nMinY = 0;
    int m_nMaxX = 0;
    int m_nMaxY = 0;
    int m_nMaskTolerance = 245;
    int m_nQuality = 0;

    // Frees the destination row tables this object made (not the DIBs).
    void FreeDestRows();

private:
    int RotateGood(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask);
    int RotateFast(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask);
    void ShrinkPic();
    void FreeSourceRows();
    void HandOut(BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask) const;

    // The destination row tables made here (CreateNewDibs of a derived class
    // may point m_pDestRows at rows it owns instead).
    std::unique_ptr<unsigned char*[]> m_ownedDestRows;
    std::unique_ptr<unsigned char*[]> m_ownedDestMaskRows;
};

// Rotates PDibPictures: the result goes into a destination picture (made
// when null), with the hotspot carried along.
class RotatePDibPic : public RotateImage {
public:
    explicit RotatePDibPic(Project* project) : m_pProject(project) {}

    // Takes the picture's hotspot and its colour and mask DIBs (see
    // RotateImage::SetImage); the picture must outlive the rotations.
    int SetImage(PDibPicture* picture);
    void SetHotspot(PDibPicture* picture);
    // Rotates into *destination (created when null; it must not be the
    // source picture) and sets its hotspot.  The destination has a mask
    // exactly when the source has one.
    int Rotate(double degrees, PDibPicture*& destination);

protected:
    void CreateNewDibs(int width, int height) override;

private:
    Project* m_pProject;  // kept for the caller, not used
    PDibPicture** m_ppDest = nullptr;
    int m_nHotX = 0;
    int m_nHotY = 0;
};

// Mirrors a DIB and its mask (may be null) left to right, in place, in the
// constructor.  Whole-byte depths only; other DIBs are left alone.
class MirrorImage {
public:
    MirrorImage(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask);
};
