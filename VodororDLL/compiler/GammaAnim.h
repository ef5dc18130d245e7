#pragma once
// The true-colour picture compiler of base objects: packs the pictures of one
// base object into its archive (the path with ".WYC" appended).  Each picture
// is cropped to its visible box and stored as raw rows or, when the picture
// asks for a JPEG quality, as a JPEG image with its transparency as control
// bytes.  The content is first written to path + ".DAT", then packed into
// the archive behind its length and the ".DAT" file deleted.
//
// Content (little-endian): u32 expand size (sprite-buffer bytes of all
// pictures), then per picture a 20-byte header (u32 data length, u32 expand
// size, u8 flags: 1 pixels, 2 control bytes; u8 storage form: 0 raw, 1 JPEG;
// i16 width, height, hotspot x, hotspot y of the box; 2 bytes unused) and
// its data.  Control bytes of a row with transparency: 0x00..0x7F a run of
// control + 2 pixels of one mask value (the value follows), 0x80..0xBF
// (control & 0x3F) + 1 pixels each with its mask value, 0xC0..0xFF
// (control & 0x3F) + 1 transparent pixels.  Shape rows of a mask-only
// picture: 0x00..0x7F (control + 1) covered pixels, 0x80..0xFF
// (control & 0x7F) + 1 transparent ones.
#include <list>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/compiler/PicturePreparation.h"

class CProgressDlg;
class ObjectPicture;

class GammaAnim : public CObject {
public:
    using PicInfo = PicturePreparation::PicInfo;

    // One picture: its preparation and its record.
    class BitmapObject : public PicturePreparation {
    public:
        BitmapObject(GammaAnim* owner, const char* picturePath, const char* maskPath, ObjectPicture* picture);
        // Writes the picture's record at the end of the file; no record when
        // the picture cannot be read.  `path` is not used.
        void CompressSave(CFile* file, const char* path);

    private:
        // The mask value of box pixel (x, y); 0 without a mask.
        int MaskAt(int x, int y);
        // The control bytes of one box row (and how many pixels they do not
        // skip); the mask values are taken from MaskAt.
        void RowControls(int y, std::vector<BYTE>& controls, int& shown);
        // The rows of storage form 0.
        void WriteRaw(CFile* file, int flags);
    };

    // Reports to the dialog; none is allowed.
    explicit GammaAnim(CProgressDlg* progress);
    ~GammaAnim() override;
    GammaAnim(const GammaAnim&) = delete;
    GammaAnim& operator=(const GammaAnim&) = delete;

    // Reports missing files on the standard output stream and queues the
    // picture.
    void AddPicture(ObjectPicture* picture);
    // Writes path + ".WYC"; answers the length of the uncompressed content,
    // 0 (nothing written) when no picture is queued.
    DWORD CompressCompile(const char* path);

    CProgressDlg* GetProgress() const { return m_pProgress; }

private:
    // Packs path + extension into the archive behind its length and deletes
    // it; answers the bytes packed.
    DWORD Move2WYArchive(CFile* archive, const char* path, const char* extension);

    CProgressDlg* m_pProgress;
    CString m_Path;
    CFile* m_pDatFile = nullptr;
    std::list<BitmapObject*> m_Pictures;
};

// The sprite-buffer bytes of the archive being written.
extern DWORD s_nExpandSize;

// Empty bitmaps in movable global memory blocks (not locked), or null.  The
// 8-bit one carries the standard palette as its colour table and 1024 bytes
// more than it needs.
HGLOBAL CreateDIBTrueColor(int width, int height);
HGLOBAL CreateDIB256Color(int width, int height);
