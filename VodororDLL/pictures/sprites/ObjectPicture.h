#pragma once
// The sprite picture of a project's base objects.  The project archive holds
// only its geometry, flags and name; the pixels stay in a sprite buffer that
// the owning screen or base object fills, and LoadData points the picture's
// row tables into it.  Rows stay run-length coded and are drawn by line
// operations chosen per block from what the sprite and the target carry.
//
// Row formats in the sprite buffer (rows from row 0 upwards; the codes of a
// row cover exactly the picture's width; c is the code byte):
//  A  256 colours with mask, in the data row:
//     0x00-0x3F run of (c & 0x3F) + 2 of one index (1 byte follows)
//     0x40-0x7F (c & 0x3F) + 1 indices follow
//     0x80-0x9F run of (c & 0x1F) + 2 of one alpha level (1 byte follows)
//     0xA0-0xBF (c & 0x1F) + 1 alpha levels follow
//     0xC0-0xFF (c & 0x3F) + 1 transparent pixels
//  B  256 colours without alpha, in the data row:
//     0x00-0x7F run of (c & 0x7F) + 2 of one index; 0x80-0xFF (c & 0x7F) + 1
//     indices follow
//  C  true colour with mask: control codes in the mask row, followed by the
//     data row of 3 colour bytes per pixel that is not transparent:
//     0x00-0x7F (c & 0x7F) + 2 pixels sharing the mask value that follows
//     0x80-0xBF (c & 0x3F) + 1 pixels, one mask value each follows
//     0xC0-0xFF (c & 0x3F) + 1 transparent pixels
//  D  true colour without alpha: width x 3 bytes in the data row
//  E  mask only, in the mask row: (c & 0x7F) + 1 pixels, transparent when
//     0x80 is set, covered otherwise
// An alpha level k (1 ... N) of format A selects the screen's alpha tables
// and doubles as the pixel's mask value.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/sprites/SpriteCover.h"

class LiveScreen;
class Project;
class AlphaAnim;
class BetaAnim;
class GammaAnim;

class ObjectPicture : public Picture {
    DECLARE_SERIAL(ObjectPicture)
public:
    // Flag bits of the sprite kind, beside Picture's.
    enum : uint32_t {
        kLoadOnDemand = 0x0010,
        kNoDither = 0x0020,
        kGeometryUnknown = 0x0080,
        kUndoAntialiasing = 0x0400,
    };

    // One row of a block: (target colour, target mask, sprite data row,
    // sprite mask row, width, alpha tables); the offset form takes the
    // sprite column to start at before the width.  Mirrored operations get
    // the block's rightmost target pixel and write leftwards while the
    // sprite is read from left to right.
    using AlphaTables = BitmapPicture::AlphaTables;
    using SpriteLineFunc = void (*)(unsigned char* dst, unsigned char* dstMask, const unsigned char* data,
                                    const unsigned char* mask, int32_t width, const AlphaTables& tables);
    using SpriteLineOffsetFunc = void (*)(unsigned char* dst, unsigned char* dstMask, const unsigned char* data,
                                          const unsigned char* mask, int32_t offset, int32_t width,
                                          const AlphaTables& tables);
    // Index = (target flags & 3) x 8 + (sprite flags & 7), as for bitmaps
    // (BitmapPicture::BlitLineIndex); null where no operation exists.
    using SpriteLineTable = std::array<SpriteLineFunc, 32>;
    using SpriteLineOffsetTable = std::array<SpriteLineOffsetFunc, 32>;
    static const SpriteLineTable sm_pBlitLineFuncs;
    static const SpriteLineOffsetTable sm_pBlitLineFuncsWithOffset;
    static const SpriteLineTable sm_pBlitLineInvFuncs;
    static const SpriteLineOffsetTable sm_pBlitLineInvFuncsWithOffset;

    static short sm_versionObjectPicture;

    // Flags: geometry unknown, hotspot and original size to calculate, plus
    // mask only without a picture file and no alpha without a mask file.
    ObjectPicture(Project* project, const char* name, const char* picFile, const char* maskFile);
    ~ObjectPicture() override;

    void Serialize(CArchive& ar) override;

    void Clear() override {}
    int IsLoaded() const override;
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;

    void SetProject(Project* project);
    void SetNoAlpha() { m_nFlags |= kNoAlpha; }
    int IsLoadedOnDemand() const { return (m_nFlags & kLoadOnDemand) ? 1 : 0; }
    int IsNoDither() const { return (m_nFlags & kNoDither) ? 1 : 0; }

    // Points the row tables at the rows that start at *cursor and moves
    // *cursor behind them; `end` is the end of the sprite buffer.  True
    // colour sets 0x0004 and forgets the screen; 256 colours clear it and
    // keep the screen for its alpha tables.  Rows whose codes do not cover
    // exactly the width inside the buffer throw CArchiveException and leave
    // the picture unloaded and the cursor where it was.
    void LoadData(LiveScreen* screen, int trueColour, unsigned char** cursor, const unsigned char* end);
    // The rows are gone: the picture counts as not loaded, its tables stay.
    void UnloadData();

    // Before a screen's redraw, objects from front to back: appends to
    // `cover` the stretches of the blocks that the dirty-list Blit (BlitInv
    // when mirrored) at (x, y) draws that nothing in front hides, then
    // covers the pixels it draws opaque in them.  False, with nothing
    // appended or covered, when the picture does not draw into the target
    // by stretches; it is then drawn by Blit.
    bool CoverDirty(SpriteCover& cover, BitmapPicture* target, int32_t x, int32_t y, bool mirrored, short zOrder,
                    const CRectWithZOrderList& dirty, const CRect2* clip);
    // Draws the stretches that CoverDirty gave, the picture at the same place.
    void DrawVisible(BitmapPicture* target, int32_t x, int32_t y, bool mirrored, const SpriteSegments& visible);
    // Whether the dirty-list Blit (or BlitInv) at (x, y) gives every pixel
    // of `rect` within the target an opaque pixel of the picture's: it
    // draws by stretches, each of its pixels is opaque, and it lies over
    // all of `rect`.  Whatever was there before is then painted over.
    bool PaintsAllOf(BitmapPicture* target, int32_t x, int32_t y, short zOrder, const CRectWithZOrder& rect,
                     const CRect2* clip);

    int IsGeometryKnown() const { return (m_nFlags & kGeometryUnknown) ? 0 : 1; }
    int GetUndoAntialiasing() const { return (m_nFlags & kUndoAntialiasing) ? 1 : 0; }
    void SetLoadOnDemand(int on) { SetFlag(kLoadOnDemand, on); }
    void SetNoDither(int on) { SetFlag(kNoDither, on); }
    void SetUndoAntialiasing(int on) { SetFlag(kUndoAntialiasing, on); }

    // Called by the picture compilers: sets the size, the hotspot while it
    // is still to be calculated, the original size likewise; the geometry
    // is then known.
    void SetPicGeometry(short width, short height, short hotX, short hotY, short origWidth, short origHeight);

    // The full path of the file along the project's search paths; empty
    // without a name, a project, or when it is not found.
    CString GetPicFilename() const;
    CString GetMaskFilename() const;

    short GetWeight() const { return m_sWeight; }
    short GetScale() const { return m_sScale; }
    short GetMaskTolerance() const { return m_sMaskTolerance; }
    short GetJPegQuality() const { return m_sJPegQuality; }
    void SetJPegQuality(short quality) { m_sJPegQuality = quality; }
    // Set by the compiler's picture lines.
    void SetWeight(short weight) { m_sWeight = weight; }
    void SetScale(short scale) { m_sScale = scale; }
    void SetMaskTolerance(short tolerance) { m_sMaskTolerance = tolerance; }
    const CObString* GetPicFile() const { return m_pPicFile; }
    const CObString* GetMaskFile() const { return m_pMaskFile; }
    Project* GetProject() const { return m_pProject; }

    void Add2AlphaAnim(AlphaAnim* anim);
    void Add2BetaAnim(BetaAnim* anim);
    void Add2GammaAnim(GammaAnim* anim);
    void Store(CArchive& ar);

protected:
    // The serial factory's construction: no project, name or files.
    ObjectPicture() : ObjectPicture(nullptr, nullptr, nullptr, nullptr) {}

    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

private:
    using RowTable = std::unique_ptr<unsigned char*[]>;

    unsigned char* GetDataRow(int32_t row) const { return m_ppDataRows ? m_ppDataRows[row] : nullptr; }
    unsigned char* GetMaskRow(int32_t row) const { return m_ppMaskRows ? m_ppMaskRows[row] : nullptr; }
    void SetFlag(uint32_t flag, int on) { m_nFlags = on ? (m_nFlags | flag) : (m_nFlags & ~flag); }
    void DrawRows(bool mirrored, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                  int32_t width, int32_t height);
    // A block drawn forward by the kernel's rules, row by row as stretches
    // through DrawVisible: a wide picture's rows within one opaque run are
    // copied, a narrow one's rows mixed by their weights, without walking
    // the codes.  For pictures DrawsByStretches allows.
    void DrawForward(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                     int32_t height);
    // True colour with mask into true colour without mask, rows loaded:
    // the kernel's blocks, which CoverDirty and DrawVisible take apart.
    bool DrawsByStretches(const BitmapPicture* target) const;
    // Per row, the pixels the picture draws (not transparent) and those it
    // copies (runs sharing transparency 0), read from the rows' codes at
    // the first CoverDirty or forward draw after they were loaded.  Up to 64 pixels wide as
    // bits (`masks`: per row drawn, copied, and both mirrored, bit b for
    // the b-th pixel from the left); wider as stretches of columns (`runs`:
    // row r's drawn stretches from runs[rowRuns[2r]] on, its copied ones
    // from runs[rowRuns[2r + 1]] on, up to runs[rowRuns[2r + 2]]; a run's
    // pixels have their colours side by side in the row's colour bytes,
    // from byte `colours` on).  Up to 64 pixels wide, the rows' weights
    // too, for drawing without the codes: `weights` holds one byte per
    // pixel (255 transparent) in rows of `weightStride` (the width and
    // sixteen readable bytes more); `spans` per row the first pixel that is
    // not transparent when those pixels lie side by side (their colours
    // then run from the row's first colour byte on), else -1; `end` is the
    // end of the last row's colours, where the picture's bytes end;
    // `opaque` whether every row copies all its pixels.
    struct CoverRun {
        int32_t first;
        int32_t last;
        uint32_t colours;
    };
    struct CoverRows {
        // The width they were made for; 0 until made.  Set last, once the
        // rest is made: a thread that reads it made may read the rest.
        std::atomic<int32_t> width{0};
        std::vector<uint64_t> masks;
        std::vector<CoverRun> runs;
        std::vector<uint32_t> rowRuns;
        std::vector<uint8_t> weights;
        size_t weightStride = 0;
        std::vector<int32_t> spans;
        const unsigned char* end = nullptr;
        bool opaque = false;
    };
    const CoverRows& CoverRowsOf();
    void MakeCoverRows(CoverRows& cover) const;
    void Load(CArchive& ar);

    // Makes both tables hold `rows` entries (kept while the height stays).
    void EnsureRowTables(bool data, bool mask);

    RowTable m_ppDataRows;
    RowTable m_ppMaskRows;
    int32_t m_nTableRows = 0;  // entries of the tables that exist
    CoverRows m_CoverRows;     // see CoverRowsOf
    CObString* m_pPicFile = nullptr;
    CObString* m_pMaskFile = nullptr;
    Project* m_pProject = nullptr;
    short m_sWeight = 1;
    short m_sScale = 100;
    short m_sMaskTolerance = 255;
    short m_sJPegQuality = -1;
    LiveScreen* m_pScreen = nullptr;
};
