#pragma once
// One picture of a picture compiler: loads the picture file and its mask
// file, scales both by the picture's scale, finds the visible box and the
// hotspot, crops picture and mask to the box and can take a white matte out
// of the partly transparent pixels.  The screen compiler, the quick compile
// and the base-object compiler each keep one entry per picture; they differ
// only in the points of PicturePreparation::Variant.
//
// Pictures are packed DIBs; rows are counted in the order the DIB stores
// them (the first stored row is row 0), and so are box and hotspot.  Mask
// values: 0 opaque, 255 transparent, values between partly transparent.
//
// Reports follow the compiler's rule: with a progress dialog (dialog mode) a
// message box, and a stopping report raises CUserException; without one
// (console mode) a line on the standard output stream.
#include <cstdint>

#include "Platform/mfc/String.h"
#include "Platform/win32/GdiTypes.h"

class CProgressDlg;
class ImageLoader;
class ObjectPicture;

class PicturePreparation {
public:
    // Where the three compilers' entries differ.
    struct Variant {
        const char* cannotReadImage;  // report for an unreadable picture, %s the path
        const char* maskNotOk;        // report for an unreadable mask, %s the path
        bool boxAtEveryLock;          // the box is measured at every LockPic (no crop)
        bool cropToBox;               // LockPic and LockMask crop to the box
        bool maskOwnLoader;           // a mask from the picture file gets a loader of its own
        bool keepNoTransparencyFlag;  // ShrinkPic keeps flags bit 1 (no transparency in the box)
        bool blackBelow32;            // UndoAntialiasing blackens pixels whose bytes all end below 32
    };
    static const Variant kScreen;     // 256-colour screens
    static const Variant kQuick;      // the quick compile
    static const Variant kTrueColor;  // base objects

    // The visible box: left == -1 while it has not been computed.
    struct PicInfo {
        int32_t flags = 0;  // bit 1: the box holds no transparency (kQuick only)
        int32_t width = 0;
        int32_t height = 0;
        int32_t hotX = 0;
        int32_t hotY = 0;
        int32_t left = -1;
        int32_t top = 0;
    };

    // The largest side a picture may have after scaling.
    static constexpr int kMaxSide = 32767;

    // Paths may be null (no file).  `progress` decides the report mode and
    // may be null; `picture` may be null (scale 100 then).
    PicturePreparation(const Variant& variant, CProgressDlg* progress, const char* picturePath, const char* maskPath,
                       ObjectPicture* picture);
    virtual ~PicturePreparation();
    PicturePreparation(const PicturePreparation&) = delete;
    PicturePreparation& operator=(const PicturePreparation&) = delete;

    // Loads, scales, measures and crops the picture: 0, or -1 when the file
    // cannot be read (or is larger than kMaxSide after scaling).
    int LockPic();
    // Loads, scales, converts to 8 bits and crops the mask.
    void LockMask();
    void UnlockPic();
    void UnlockMask();
    // The 3 bytes of pixel (x, y) / the mask byte, or null outside the
    // current size or when not loaded.
    BYTE* GetPicXY(int x, int y);
    BYTE* GetMaskXY(int x, int y);
    // Box and hotspot from the loaded (uncropped) mask and picture.
    void ShrinkPic(PicInfo* info);
    // Takes a blend with white out of the partly transparent pixels.
    void UndoAntialiasing();
    void Kill() { delete this; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetUncroppedWidth() const { return m_nUncroppedWidth; }
    int GetUncroppedHeight() const { return m_nUncroppedHeight; }
    const PicInfo& GetBox() const { return m_Box; }
    bool HasPicturePath() const { return !m_PicturePath.IsEmpty(); }
    bool HasMaskPath() const { return !m_MaskPath.IsEmpty(); }
    const CString& GetPicturePath() const { return m_PicturePath; }
    const CString& GetMaskPath() const { return m_MaskPath; }
    ObjectPicture* GetPicture() const { return m_pPicture; }
    CProgressDlg* GetProgress() const { return m_pProgress; }
    bool IsPicLoaded() const { return m_pPicDib != nullptr; }
    bool IsMaskLoaded() const { return m_pMaskDib != nullptr; }
    // The loaded mask's row stride and size (the uncropped or the box size).
    int GetMaskStride() const { return m_nMaskStride; }
    int GetMaskWidth() const;
    int GetMaskHeight() const;

protected:
    bool DialogMode() const { return m_pProgress != nullptr; }
    // The mask value from which on a pixel counts as transparent.
    int Tolerance() const;
    // Frees a mask DIB unless it is the one the picture's loader holds.
    void FreeMaskDib(BITMAPINFOHEADER* dib);
    bool IsLoaderMask(const BITMAPINFOHEADER* dib) const;

    const Variant& m_Variant;
    CProgressDlg* m_pProgress;
    ObjectPicture* m_pPicture;
    CString m_PicturePath;
    CString m_MaskPath;
    int m_nWidth = 0;
    int m_nHeight = 0;
    ImageLoader* m_pPicLoader = nullptr;
    int m_nLoadedWidth = 0;  // the picture loader's size, before scaling
    int m_nLoadedHeight = 0;
    ImageLoader* m_pMaskLoader = nullptr;
    BITMAPINFOHEADER* m_pPicDib = nullptr;
    BYTE* m_pPicRows = nullptr;
    int m_nPicStride = 0;
    BITMAPINFOHEADER* m_pMaskDib = nullptr;
    BYTE* m_pMaskRows = nullptr;
    int m_nMaskStride = 0;
    int m_nScale = 100;
    PicInfo m_Box;
    int32_t m_nUncroppedWidth = 0;
    int32_t m_nUncroppedHeight = 0;
};
