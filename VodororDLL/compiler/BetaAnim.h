#pragma once
// The quick compile (authoring build only).  A project recompiled with only
// some of its screens and base objects chosen keeps the archives of an
// earlier compile for the others; BetaAnim serves that path:
// - the geometry cache (path + ".PIN") keeps the geometry of every picture
//   of the project's own base objects, so that a later compile gives the
//   pictures their geometry without loading them (QuickCompile reads it,
//   QuickCompile1 writes it anew);
// - QuickCompile2 reads the sprite-data length of a screen archive (".WYA");
// - QuickCompile3 reads the data length of a base-object archive (".WYC").
//
// The cache is a sequence of records, one per picture in the order the
// pictures were added, with no header (little-endian, 16-bit values signed):
// i16 n, the picture's name and a zero byte (n + 1 bytes), u32 flags (bit 1:
// the picture holds no transparency), then width, height, hotspot x and y
// of the visible box, its left and top in the uncropped picture and the
// uncropped width and height (i16 each).  Records are read strictly in
// order: a record is used up only by the picture whose name it carries
// (compared byte for byte, with its case).
#include <cstdint>
#include <list>
#include <memory>

#include "Platform/mfc/File.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/compiler/PicturePreparation.h"

class CProgressDlg;
class ObjectPicture;

class BetaAnim : public CObject {
public:
    using PicInfo = PicturePreparation::PicInfo;

    // One picture: its preparation and its cache record.
    class BitmapObject : public PicturePreparation {
    public:
        BitmapObject(BetaAnim* owner, const char* picturePath, const char* maskPath, ObjectPicture* picture);
        // Reads the next record when it carries this picture's name and
        // gives the picture its geometry unless it has one; otherwise the
        // record stays for the next picture.
        void CalcPicGeometry();
        // Writes this picture's record, computing the geometry when the
        // picture does not know it yet.
        void WritePicGeometry();

    private:
        // The progress step and status of both.
        void Report();
        BetaAnim* m_pOwner;
    };

    // The length of a record's fixed part behind the name.
    static constexpr int kRecordTail = 20;

    // Reports to the dialog; none is allowed.
    explicit BetaAnim(CProgressDlg* progress);
    ~BetaAnim() override;
    BetaAnim(const BetaAnim&) = delete;
    BetaAnim& operator=(const BetaAnim&) = delete;

    // Queues the picture.  A picture file (unless the picture is mask-only)
    // or a needed mask file (unless it has no alpha) that is not found stops
    // the compile: a message box, the debug channel "VodororDLL_Error" and
    // CUserException.
    void AddPicture(ObjectPicture* picture);
    // Reads path + ".PIN" and gives geometry to the pictures that have none.
    void QuickCompile(const char* path);
    // Writes path + ".PIN" anew; a file that cannot be created throws
    // CFileException at the first write.
    void QuickCompile1(const char* path);
    // The sprite-data length stored in path + ".WYA"; 0 without one.
    DWORD QuickCompile2(const char* path);
    // The first 4 bytes of path + ".WYC" (the archive's content size); 0
    // when the file cannot be opened or is shorter.
    DWORD QuickCompile3(const char* path);

    CProgressDlg* GetProgress() const { return m_pProgress; }
    CFile* GetCacheFile() const { return m_pCacheFile.get(); }
    bool HasNoCache() const { return m_bNoCache != 0; }

private:
    // QuickCompile's and QuickCompile1's start: the bar's range, the path;
    // false when there are no pictures.
    bool Begin(const char* path);

    std::unique_ptr<CFile> m_pCacheFile;
    int32_t m_bNoCache = 0;
    CProgressDlg* m_pProgress;
    CString m_Path;
    std::list<BitmapObject*> m_Pictures;
};
