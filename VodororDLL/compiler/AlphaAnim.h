#pragma once
// The 256-colour screen compiler: packs the pictures of one screen into the
// screen's archive (the path with ".WYA" appended).  All pictures share one
// palette optimised for them (236 colours, 20 reserved entries); each is
// reduced to it, cropped to its visible box and run-length coded row by row.
// Partly transparent pixels are stored as alpha indices 1..count (at most
// 254), clusters of the (mask value, palette index) pairs found in the
// pictures; the alpha index table gives the palette entry each alpha index
// draws over each palette colour, the alpha-alpha table the alpha index that
// stands for two of them on top of each other.
//
// The compile writes the pieces to path + ".PAL", ".DAT", ".BIN" and ".AAT",
// packs them into the archive, one zlib stream of (u32 length, bytes) pieces,
// and deletes them.  A compile that fails leaves none of them behind and no
// archive.
//
// Row codes of the sprite data (c the control byte):
//  plain rows (no transparency): 0x00..0x7F a run of c + 2 equal pixels (the
//    pixel follows); 0x80..0xFF (c & 0x7F) + 1 single pixels follow.
//  alpha rows: 0x00..0x3F a run of c + 2 opaque pixels (pixel follows);
//    0x40..0x7F (c & 0x3F) + 1 opaque pixels follow; 0x80..0x9F a run of
//    (c & 0x1F) + 2 pixels of one alpha index (index follows); 0xA0..0xBF
//    (c & 0x1F) + 1 alpha indices follow; 0xC0..0xFF (c & 0x3F) + 1
//    transparent pixels.
//  shape rows (mask without picture): 0x00..0x7F c + 1 covered pixels,
//    0x80..0xFF (c & 0x7F) + 1 transparent ones.
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/GdiTypes.h"
#include "VodororDLL/compiler/PicturePreparation.h"

class CompileScreen;
class CProgressDlg;
class IWyWrite;
class ObjectPicture;
class OptimizePalette;

class AlphaAnim : public CObject {
public:
    using PicInfo = PicturePreparation::PicInfo;
    // Per mask value 1..254 (slots 0 and 255 unused) 256 counters by palette
    // index; after clustering they hold each pair's alpha index.
    using AlphaArrays = uint32_t**;

    // A cluster of (mask value, palette index) pairs with its representative
    // colour and transparency.  Merge costs are 64-bit: a cluster's pixel
    // count times a colour distance does not fit 32 bits on large screens.
    class AlphaIndex {
    public:
        using List = std::list<AlphaIndex*>;

        // `count` pixels of palette entry `paletteIndex` at mask value `alpha`.
        AlphaIndex(BYTE alpha, BYTE paletteIndex, uint32_t count, const RGBQUAD* palette);
        // Layer `a` over layer `b`: only colour and transparency are set.
        AlphaIndex(const AlphaIndex* a, const AlphaIndex* b);

        // Cost of merging this cluster with `other`.
        uint64_t Weight(const AlphaIndex* other) const;
        // Distance of the two representatives.
        uint64_t SimpleWeight(const AlphaIndex* other) const;
        // Distance of the representative to a colour and transparency.
        uint32_t Distance(int red, int green, int blue, int alpha) const;
        // Finds the nearest partner in the list (and offers itself as
        // partner to the elements it is nearer to than their own).
        void CalcWeight(List* list);
        void CalcWeightAndStepIt(List* list, CProgressDlg* progress);
        // Inserts itself before the first element whose weight is not below
        // its own.
        void SortIntoList(List* list);
        void SortIntoListAndStepIt(List* list, CProgressDlg* progress);
        // The partner absorbs this cluster; answers the partner.
        AlphaIndex* Merge();
        // Adds this cluster to the front of `list` when its partner is `merged`.
        void Collect4Recalc(List* list, AlphaIndex* merged);
        // Leaves the sorted list, finds its partner anew and sorts back in.
        void RecalcWeight(List* list);
        // The palette index this cluster draws over palette entry `background`.
        BYTE CalcAlphaPalindex(BYTE background, const RGBQUAD* palette, OptimizePalette* optimizer) const;
        void Kill() { delete this; }

        BYTE GetPairAlpha() const { return m_nPairAlpha; }
        BYTE GetPaletteIndex() const { return m_nPaletteIndex; }
        uint32_t GetCount() const { return m_nCount; }
        uint64_t GetWeight() const { return m_nWeight; }
        AlphaIndex* GetPartner() const { return m_pPartner; }
        BYTE GetRed() const { return m_nRed; }
        BYTE GetGreen() const { return m_nGreen; }
        BYTE GetBlue() const { return m_nBlue; }
        BYTE GetAlpha() const { return m_nAlpha; }

        // min(d², 10000) for d = -255..255, addressed through the middle.
        static const std::array<uint16_t, 511> _weights;
        static uint32_t W(int d) { return _weights[static_cast<size_t>(d + 255)]; }

    private:
        BYTE m_nPairAlpha = 0;
        BYTE m_nPaletteIndex = 0;
        uint32_t m_nCount = 0;
        uint64_t m_nWeight = 0;
        AlphaIndex* m_pPartner = nullptr;
        BYTE m_nRed = 0;
        BYTE m_nGreen = 0;
        BYTE m_nBlue = 0;
        BYTE m_nAlpha = 0;
        uint64_t m_nSumRed = 0;
        uint64_t m_nSumGreen = 0;
        uint64_t m_nSumBlue = 0;
        uint64_t m_nSumAlpha = 0;
    };

    // One picture of the screen: its preparation, its reduced 8-bit picture
    // and where its rows begin in the sprite data.
    class BitmapObject : public PicturePreparation {
    public:
        BitmapObject(AlphaAnim* owner, const char* picturePath, const char* maskPath, ObjectPicture* picture,
                     unsigned long weight);
        ~BitmapObject() override;

        // Adds the picture's pixels to the palette optimiser.
        void AddToOptPal(OptimizePalette* optimizer);
        // Makes the reduced picture against the optimiser's palette.
        void SteinDith(OptimizePalette* optimizer);
        // Lock and unlock the reduced picture; locking a picture that has
        // none reports "Fehler beim GlobalLock von \n%s - 8 bit" and throws
        // CUserException.
        void LockPic8();
        void UnlockPic8();
        // The reduced pixel (x, y), or null outside or when not locked.
        BYTE* GetPic8XY(int x, int y);
        // The 256 colour-table entries of the reduced picture.
        void GetPalette(RGBQUAD* out);
        // Counts the partly transparent pixels into the arrays.
        void BuildAlphaArray(AlphaArrays arrays);
        // Turns the mask values into alpha indices (or 255 from the
        // tolerance on); the mask stays loaded for CompressSave.
        void ReplaceAlpha(AlphaArrays arrays);
        // Writes the picture's rows at the end of the file.
        void CompressSave(CFile* file, const CString& path, CompileScreen* screen);
        // Writes the data offset (pictures with a picture object only).
        void WriteOffsets(CFile* file);

        unsigned long GetWeight() const { return m_nWeight; }
        DWORD GetDataOffset() const { return m_nDataOffset; }
        bool HasReducedPicture() const { return m_hPic8 != nullptr; }

    private:
        const char* Name() const;
        void Status(const char* format);
        int MaskTolerance16() const;
        // The row encoders: `p` reduced pixels (null for shape rows), `m`
        // mask values; they answer the bytes written to `out`.
        static size_t PlainRow(const BYTE* p, int w, BYTE* out);
        static size_t AlphaRow(const BYTE* p, const BYTE* m, int w, BYTE* out);
        static size_t ShapeRow(const BYTE* m, int w, BYTE* out);

        unsigned long m_nWeight;
        HGLOBAL m_hPic8 = nullptr;
        BYTE* m_pPic8Locked = nullptr;
        BYTE* m_pPic8Rows = nullptr;
        int m_nPic8Stride = 0;
        DWORD m_nDataOffset = 0;
    };

    // Reports to the dialog; none is allowed (console mode).
    explicit AlphaAnim(CProgressDlg* progress = nullptr);
    ~AlphaAnim() override;
    AlphaAnim(const AlphaAnim&) = delete;
    AlphaAnim& operator=(const AlphaAnim&) = delete;

    // Queues a project picture with its palette weight.  A picture file, or
    // a mask file the picture needs, that is named but not found stops the
    // compile: "alphaani: Picture for %s not found" / "alphaani: Mask for %s
    // not found" and CUserException.
    void AddPicture(ObjectPicture* picture, unsigned long weight);
    // Queues a picture by its files (null: none), without a picture object.
    void AddPicture(const char* picturePath, const char* maskPath, unsigned long weight);
    // The background colour, weighed as width x height pixels.
    void AddPicture(short width, short height, unsigned char red, unsigned char green, unsigned char blue);
    // Compiles everything into path + ".WYA"; answers the length of the
    // sprite data, 0 (and no file) when no picture is queued.  The folders
    // of the path are made in either case.
    DWORD CompressCompile(const char* path, CompileScreen* screen);

    CProgressDlg* GetProgress() const { return m_pProgress; }

protected:
    // The steps, reachable by the tests.
    void WritePalette();
    // Packs the alpha index table (rows 1..count) in place; answers its
    // stored length (count x 256 when packing would not shrink it).
    DWORD CompressAlphaIndex();
    // Packs `length` bytes in place; `length` becomes the packed length
    // unless packing would not shrink them.
    static void RunlengthCompress(BYTE* data, DWORD& length);
    // Pure forms of the two codes: the packed bytes, or the input unchanged
    // when packing would not shrink it.
    static std::vector<BYTE> PackAlphaIndex(const std::vector<BYTE>& data);
    static std::vector<BYTE> PackRunlength(const std::vector<BYTE>& data);
    DWORD Move2WYArchive(IWyWrite* writer, const char* path, const char* extension);

    void BuildAlphaList();
    void BuildAlphaIndices();
    BYTE GetNearestAlphaIndex(BYTE alpha, BYTE paletteIndex);
    void RedoAlphaArray();
    void BuildAlphaPalindex();
    DWORD BuildAlphaAlphaTab();

    // Makes the arrays (every counter 0) when there are none.
    void AllocateAlphaArrays();
    void FreeAlphaArrays();
    void FreeClusters();
    DWORD Compile(const char* path);

    OptimizePalette* m_pOptimizer = nullptr;
    CProgressDlg* m_pProgress;
    uint32_t m_nBackgroundWeight = 0;
    BYTE m_nBackgroundRed = 0;  // black unless set
    BYTE m_nBackgroundGreen = 0;
    BYTE m_nBackgroundBlue = 0;
    CString m_Path;
    CFile* m_pDatFile = nullptr;
    std::list<BitmapObject*> m_Pictures;
    uint32_t* m_AlphaArrays[256] = {};
    AlphaIndex::List m_PairList;
    AlphaIndex::List m_SortedList;
    int m_bSortedListOwns = 0;
    RGBQUAD m_ScreenPalette[256] = {};
    AlphaIndex* m_AlphaIndices[255] = {};
    uint16_t m_nCount = 0;
    std::vector<BYTE> m_AlphaPalindex;  // (count + 1) x 256; row 0 unused
    std::vector<BYTE> m_AlphaAlphaTab;  // count (count + 1) / 2, packed or not
};
