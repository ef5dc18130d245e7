/*
 * Turns the pictures and masks of a screen into one archive of 8-bit data. Entries are gathered
 * first; CompressCompile then takes them through passes that must keep their order: the colours of
 * the pictures are collected, the pictures are reduced to the shared palette, the half-transparent
 * mask and colour pairs are counted, and the masks are rewritten with numbers from the tables made
 * of those counts. After that each entry's rows are run-length packed. The results go to side
 * files named after the output path, which are then moved into the compressed archive and deleted.
 */
#include "VodororDLL/compiler/AlphaAnim.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/fs/Io.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/ole/DataObject.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/Dib.h"
#include "Sources/SystemHelpers.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/EngineChannels.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/compiler/CompiledFileWords.h"
#include "VodororDLL/compiler/GammaAnim.h"
#include "VodororDLL/compiler/OptimizePalette.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/SteinbergDither.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

namespace {

// The optimised colours of a screen and the entries kept free at each end.
constexpr int kScreenColours = 236;
constexpr int kReservedEntries = 20;
// The pieces a screen compile writes beside its archive and packs into it.
constexpr const char* kPieceExtensions[] = {".PAL", ".DAT", ".BIN", ".AAT"};

}  // namespace

// ---- AlphaAnim::BitmapObject --------------------------------------------------------

AlphaAnim::BitmapObject::BitmapObject(AlphaAnim* owner, const char* picturePath, const char* maskPath,
                                      ObjectPicture* picture, unsigned long weight)
    : PicturePreparation(kScreen, owner != nullptr ? owner->GetProgress() : nullptr, picturePath, maskPath,
                         picture),
      m_nWeight(weight) {}

// UnlockPic8 does nothing when the block is not locked, so it can be called here in either state;
// it comes first so that the block is not freed while locked.
AlphaAnim::BitmapObject::~BitmapObject() {
    UnlockPic8();
    if (m_hPic8 != nullptr) GlobalFree(m_hPic8);
}

// A picture object without a name gives an empty string and not null, as the result goes straight
// into a "%s" of the status text.
const char* AlphaAnim::BitmapObject::Name() const {
    if (m_pPicture != nullptr) return m_pPicture->GetName() != nullptr ? m_pPicture->GetName() : "";
    return m_PicturePath;
}

// Each call moves the progress bar one step, which is why Compile sets the position back to 0
// before its passes. The format must hold exactly one "%s", for the name.
void AlphaAnim::BitmapObject::Status(const char* format) {
    if (m_pProgress == nullptr) return;
    m_pProgress->StepIt();
    CString text;
    text.Format(format, Name());
    m_pProgress->SetStatus(text);
}

// With the default of 255, ReplaceAlpha sends each mask value from 1 to 254 through the tables and
// makes none of them fully transparent.
int AlphaAnim::BitmapObject::MaskTolerance16() const {
    // Entries made from bare file names keep the default tolerance.
    return m_pPicture != nullptr ? m_pPicture->GetMaskTolerance() : 255;
}

// Feeds the picture's colours, with the entry's weight, to the optimizer. An entry with a mask
// alone adds nothing, and one whose picture cannot be locked is passed over. The antialiasing is
// undone before the colours are counted, and SteinDith does the same, so that the palette is built
// from the pixels that are later reduced.
void AlphaAnim::BitmapObject::AddToOptPal(OptimizePalette* optimizer) {
    if (!HasPicturePath()) return;
    Status("Palette: Adding picture %s");
    if (LockPic() != 0) return;
    if (m_pPicture != nullptr && m_pPicture->GetUndoAntialiasing()) UndoAntialiasing();
    optimizer->AddPicture(m_pPicDib, m_nWeight);
    UnlockPic();
}

// Reduces the true-colour picture to 8 bits and keeps the result in m_hPic8, which the later
// passes read through LockPic8. The optimizer must already hold the colours of the other pictures
// too, since they share one palette.
void AlphaAnim::BitmapObject::SteinDith(OptimizePalette* optimizer) {
    if (!HasPicturePath()) return;
    Status("Dithering picture %s");
    if (LockPic() != 0) return;
    if (m_pPicture != nullptr && m_pPicture->GetUndoAntialiasing()) UndoAntialiasing();

    const int width = m_nWidth;
    const int height = m_nHeight;
    HGLOBAL block = nullptr;
    if (width > 0 && height > 0) {
        if (m_pPicture != nullptr && m_pPicture->IsNoDither()) {
            // Nearest colours only: the picture goes over in a global block.
            HGLOBAL source = CreateDIBTrueColor(width, height);
            // When this allocation fails, block stays null and the common test below throws.
            if (source != nullptr) {
                auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(source));
                const auto stride = dib::RowSize(header);
                // Rows are copied one at a time because DIB rows are padded to four bytes: at a
                // width of 5, 15 bytes of pixels are copied into a row of 16.
                for (int y = 0; y < height; ++y) {
                    std::memcpy(dib::Pixels(header) + stride * static_cast<size_t>(y), GetPicXY(0, y),
                                3 * static_cast<size_t>(width));
                }
                GlobalUnlock(source);
                block = static_cast<HGLOBAL>(NearestColorUsingPalette(source, optimizer));
                GlobalFree(source);
            }
        } else if (BITMAPINFOHEADER* dithered =
                       SteinbergDitherUsingPalette(m_pPicDib, nullptr, nullptr, optimizer, nullptr)) {
            // Kept as header, a colour table of 256 entries and the rows.
            const size_t rows = static_cast<size_t>(compiled_files::Stride8(width)) * static_cast<size_t>(height);
            // The 1024 bytes are 256 colours of 4 bytes each. The zero fill matters when the
            // dithered DIB has fewer: with 200 colours, 800 bytes are copied and the other 224
            // stay zero.
            block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 1024 + rows);
            if (block != nullptr) {
                auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
                *header = *dithered;
                // The header just copied may name another size, but only a plain header is stored
                // here, and LockPic8 finds the colours and rows by counting from biSize.
                header->biSize = sizeof(BITMAPINFOHEADER);
                header->biClrUsed = 256;
                header->biSizeImage = static_cast<DWORD>(rows);
                const DWORD colours = std::min<DWORD>(dib::ColorCount(dithered), 256);
                std::memcpy(header + 1, dib::Colors(dithered), colours * sizeof(RGBQUAD));
                // The rows go over in one block, which relies on the dithered DIB having the row
                // length that Stride8 gives.
                std::memcpy(reinterpret_cast<BYTE*>(header + 1) + 1024, dib::Pixels(dithered), rows);
                GlobalUnlock(block);
            }
            DibFree(dithered);
        }
        // Reached by both ways of reducing: a null here means that an allocation or the reduction
        // itself failed. The picture is unlocked before the throw, for nothing after it would do
        // so.
        if (block == nullptr) {
            UnlockPic();
            AfxThrowMemoryException();
        }
    } else {
        // An empty box: no rows to reduce.
        block = CreateDIB256Color(width, height);
        if (block == nullptr) AfxThrowMemoryException();
    }
    // The earlier block is freed only once the new one exists, so a repeated reduction replaces
    // the result without leaking it.
    if (m_hPic8 != nullptr) GlobalFree(m_hPic8);
    m_hPic8 = block;
    UnlockPic();
}

// Locks are not counted: a second call does nothing, and one UnlockPic8 ends them all. After a
// return the pointers are valid, since failure throws.
void AlphaAnim::BitmapObject::LockPic8() {
    if (m_pPic8Locked != nullptr) return;
    auto* header = m_hPic8 != nullptr ? static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hPic8)) : nullptr;
    // This also covers an entry that was never reduced and so has no block. The user is told
    // before the exception goes up.
    if (header == nullptr) {
        const std::string text = compiler_reports::Format("Fehler beim GlobalLock von \n%s - 8 bit",
                                                          static_cast<LPCSTR>(m_PicturePath));
        compiler_reports::Show(text, DialogMode());
        AfxThrowUserException();
    }
    m_pPic8Locked = reinterpret_cast<BYTE*>(header);
    // The colour table has 256 entries however many are used, so the rows start at a fixed
    // distance: 40 bytes of header plus 1024 makes 1064.
    m_pPic8Rows = m_pPic8Locked + header->biSize + 1024;
    m_nPic8Stride = compiled_files::Stride8(header->biWidth);
}

void AlphaAnim::BitmapObject::UnlockPic8() {
    if (m_pPic8Locked == nullptr) return;
    GlobalUnlock(m_hPic8);
    m_pPic8Locked = nullptr;
    m_pPic8Rows = nullptr;
}

// Answers null outside the picture or while the block is not locked, so callers test the pointer
// and not the coordinates. Row 0 is the first row in memory; with a stride of 8, the pixel (2, 1)
// lies at offset 10.
BYTE* AlphaAnim::BitmapObject::GetPic8XY(int x, int y) {
    if (m_pPic8Locked == nullptr) return nullptr;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_pPic8Locked);
    if (x < 0 || y < 0 || x >= header->biWidth || y >= header->biHeight) return nullptr;
    return m_pPic8Rows + static_cast<size_t>(y) * m_nPic8Stride + static_cast<size_t>(x);
}

// `out` must have room for 256 entries. The unlock at the end also ends a lock the caller already
// held, so pointers from GetPic8XY are no longer valid after this call.
void AlphaAnim::BitmapObject::GetPalette(RGBQUAD* out) {
    LockPic8();
    std::memcpy(out, m_pPic8Locked + reinterpret_cast<const BITMAPINFOHEADER*>(m_pPic8Locked)->biSize,
                256 * sizeof(RGBQUAD));
    UnlockPic8();
}

// Counts how often each half-transparent mask value meets each palette index: a pixel with mask
// 128 over colour 17 adds one to arrays[128][17]. It needs the 8-bit picture, so it runs after
// SteinDith.
void AlphaAnim::BitmapObject::BuildAlphaArray(AlphaArrays arrays) {
    if (!HasPicturePath() || !HasMaskPath()) return;
    Status("Alpha channel table: adding picture %s");
    LockPic8();
    LockMask();
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            const BYTE* m = GetMaskXY(x, y);
            const BYTE* p = GetPic8XY(x, y);
            // Values 0 (opaque) and 255 (transparent) must be kept out: AllocateAlphaArrays makes
            // no tables for them.
            if (m != nullptr && p != nullptr && *m != 0 && *m != 255) ++arrays[*m][*p];
        }
    }
    UnlockMask();
    UnlockPic8();
}

// Overwrites the mask in memory with the numbers the arrays hold by now; they are no longer the
// counts of BuildAlphaArray. The mask is left locked on purpose of the next step: CompressSave
// reads these changed values and unlocks it afterwards.
void AlphaAnim::BitmapObject::ReplaceAlpha(AlphaArrays arrays) {
    if (!HasPicturePath() || !HasMaskPath()) return;
    Status("Adapting Alpha channel values of picture %s");
    LockPic8();
    LockMask();
    const int tolerance = MaskTolerance16();
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            BYTE* m = GetMaskXY(x, y);
            const BYTE* p = GetPic8XY(x, y);
            // Opaque pixels keep their 0. With a tolerance of 200, a mask value of 120 becomes its
            // table number, while 230 counts as fully transparent and becomes 255.
            if (m == nullptr || p == nullptr || *m == 0) continue;
            *m = (*m < tolerance && *m != 255) ? static_cast<BYTE>(arrays[*m][*p]) : 255;
        }
    }
    UnlockPic8();
}

// Packs one row of colour indices. A control byte below 0x80 means a run of that value plus 2
// equal pixels and is followed by the colour; from 0x80 on, the low seven bits plus 1 give the
// number of single colours that follow. The row 5 5 5 7 8 becomes 01 05 81 07 08.
size_t AlphaAnim::BitmapObject::PlainRow(const BYTE* p, int w, BYTE* out) {
    BYTE* o = out;
    int x = 0;
    while (x < w) {
        if (x < w - 1 && p[x] == p[x + 1]) {
            int n = 2;
            while (n < 129 && x + n < w && p[x + n] == p[x]) ++n;
            *o++ = static_cast<BYTE>(n - 2);
            *o++ = p[x];
            x += n;
        } else {
            int n = 1;
            while (x + n < w && n < 128) {
                // Single colours stop only before three equal ones, as breaking off for a pair
                // costs more: 1 2 2 3 takes 5 bytes in one piece (83 01 02 02 03) but 6 when split
                // around the pair.
                if (x + n + 2 < w && p[x + n] == p[x + n + 1] && p[x + n] == p[x + n + 2]) break;
                ++n;
            }
            *o++ = static_cast<BYTE>(0x80 | (n - 1));
            std::memcpy(o, p + x, static_cast<size_t>(n));
            o += n;
            x += n;
        }
    }
    return static_cast<size_t>(o - out);
}

// Packs one row of colours and mask together. The top two bits of a control byte choose the kind:
// 00 a run of one opaque colour, 01 single opaque colours, 10 half-transparent pixels, 11
// transparent pixels, which carry no data. Half-transparent pixels store their mask value and not
// their colour, since ReplaceAlpha has already worked the colour into it. Colours 9 9 9 9 9 under
// mask 0 0 7 7 255 become 00 09 80 07 C0.
size_t AlphaAnim::BitmapObject::AlphaRow(const BYTE* p, const BYTE* m, int w, BYTE* out) {
    BYTE* o = out;
    int x = 0;
    while (x < w) {
        if (m[x] == 255) {
            int n = 1;
            while (n < 64 && x + n < w && m[x + n] == 255) ++n;
            *o++ = static_cast<BYTE>(0xC0 | (n - 1));
            x += n;
        } else if (m[x] == 0) {
            if (x < w - 1 && p[x + 1] == p[x] && m[x + 1] == 0) {
                int n = 2;
                while (n < 65 && x + n < w && m[x + n] == 0 && p[x + n] == p[x]) ++n;
                *o++ = static_cast<BYTE>(n - 2);
                *o++ = p[x];
                x += n;
            } else {
                int n = 1;
                while (n < 64 && x + n < w && m[x + n] == 0) {
                    // The mask is tested along with the colours: three equal colours are worth a
                    // new run only if all three pixels are opaque, since a run may not reach into
                    // other kinds.
                    if (x + n + 2 < w && p[x + n] == p[x + n + 1] && p[x + n] == p[x + n + 2] && m[x + n + 1] == 0 &&
                        m[x + n + 2] == 0) {
                        break;
                    }
                    ++n;
                }
                *o++ = static_cast<BYTE>(0x40 | (n - 1));
                std::memcpy(o, p + x, static_cast<size_t>(n));
                o += n;
                x += n;
            }
        } else if (x < w - 1 && m[x + 1] == m[x]) {
            // Bit 0x20 separates runs from single values here, which leaves five bits for the
            // length: runs of 2 to 33 are stored as 0 to 31.
            int n = 2;
            while (n < 33 && x + n < w && m[x + n] == m[x]) ++n;
            *o++ = static_cast<BYTE>(0x80 | (n - 2));
            *o++ = m[x];
            x += n;
        } else {
            int n = 1;
            // A 0 or 255 ends the list of single values, because opaque and transparent pixels
            // have codes of their own.
            while (n < 32 && x + n < w && m[x + n] != 0 && m[x + n] != 255) {
                if (x + n + 2 < w && m[x + n] == m[x + n + 1] && m[x + n] == m[x + n + 2]) break;
                ++n;
            }
            *o++ = static_cast<BYTE>(0xA0 | (n - 1));
            std::memcpy(o, m + x, static_cast<size_t>(n));
            o += n;
            x += n;
        }
    }
    return static_cast<size_t>(o - out);
}

// Packs a mask without a picture, where only transparent or not counts: any value but 255 is
// solid. Bit 7 marks a transparent run and the low bits hold its length less 1, so 255 255 0 40
// becomes 81 01.
size_t AlphaAnim::BitmapObject::ShapeRow(const BYTE* m, int w, BYTE* out) {
    BYTE* o = out;
    int x = 0;
    while (x < w) {
        const bool transparent = m[x] == 255;
        int n = 1;
        while (n < 128 && x + n < w && (m[x + n] == 255) == transparent) ++n;
        *o++ = static_cast<BYTE>((transparent ? 0x80 : 0x00) | (n - 1));
        x += n;
    }
    return static_cast<size_t>(o - out);
}

// Appends the entry's packed rows to the data file and passes the size and hotspot to the picture
// object. For pictures with a mask, ReplaceAlpha must have run if there are half-transparent
// pixels.
void AlphaAnim::BitmapObject::CompressSave(CFile* file, const CString&, CompileScreen*) {
    const bool hasPicture = HasPicturePath();
    if (hasPicture) {
        LockPic8();
    } else {
        // The mask alone, uncropped: its box gives size and hotspot.
        LockMask();
        ShrinkPic(&m_Box);
    }
    Status("Saving picture %s");
    // An entry without any file has no box: it is written as 0 x 0.
    if (m_Box.left == -1) m_Box = PicInfo{0, 0, 0, 0, 0, 0, 0};
    const int w = m_Box.width;
    const int h = m_Box.height;
    // Two bytes for each pixel is the worst the row packers produce: a control byte and one value.
    std::vector<BYTE> buffer(2 * static_cast<size_t>(w) + 1);
    // Taken before any row is written. An entry that writes none still gets an offset, the same as
    // that of the entry after it.
    m_nDataOffset = file->GetPosition();
    if (m_pPicture != nullptr) {
        m_pPicture->SetPicGeometry(static_cast<short>(w), static_cast<short>(h), static_cast<short>(m_Box.hotX),
                                   static_cast<short>(m_Box.hotY), static_cast<short>(m_nUncroppedWidth),
                                   static_cast<short>(m_nUncroppedHeight));
    }
    // A mask still loaded from ReplaceAlpha is used as it is, since it holds the replaced values.
    if (!IsMaskLoaded()) LockMask();

    // The mask row of box row y: the picture's mask is cropped, a shape's not.
    auto maskRow = [&](int y) -> const BYTE* {
        return hasPicture ? GetMaskXY(0, y) : GetMaskXY(m_Box.left, m_Box.top + y);
    };
    // One mask value other than 0 is enough. A mask that is 0 throughout the box hides nothing,
    // and the picture is then stored as plain colours.
    bool transparency = false;
    if (IsMaskLoaded() && w > 0) {
        for (int y = 0; y < h && !transparency; ++y) {
            const BYTE* m = maskRow(y);
            for (int x = 0; m != nullptr && x < w && !transparency; ++x) transparency = m[x] != 0;
        }
    }
    enum class Kind { kNone, kPlain, kAlpha, kShape } kind = Kind::kNone;
    if (HasMaskPath() && h > 0 && transparency) {
        kind = hasPicture ? Kind::kAlpha : Kind::kShape;
    } else {
        // The rows carry no mark of how they were packed, so the picture object has to be told
        // that its data has no alpha codes.
        if (m_pPicture != nullptr) m_pPicture->SetNoAlpha();
        kind = hasPicture ? Kind::kPlain : Kind::kNone;
    }
    // Each row is packed on its own, so no run goes on into the next row. A mask alone that hides
    // nothing has the kind kNone and writes no rows.
    if (kind != Kind::kNone && w > 0) {
        for (int y = 0; y < h; ++y) {
            const BYTE* p = hasPicture ? GetPic8XY(0, y) : nullptr;
            const BYTE* m = kind != Kind::kPlain ? maskRow(y) : nullptr;
            size_t length = 0;
            if (kind == Kind::kPlain) {
                length = PlainRow(p, w, buffer.data());
            } else if (kind == Kind::kAlpha) {
                length = AlphaRow(p, m, w, buffer.data());
            } else {
                length = ShapeRow(m, w, buffer.data());
            }
            file->Write(buffer.data(), static_cast<UINT>(length));
        }
    }
    UnlockMask();
    UnlockPic8();
}

// Valid only after CompressSave has set the offset. Entries made from bare file names have no
// picture object and are left out.
void AlphaAnim::BitmapObject::WriteOffsets(CFile* file) {
    if (m_pPicture != nullptr) compiled_files::WriteU32(file, m_nDataOffset);
}

// ---- AlphaAnim ----------------------------------------------------------------------

AlphaAnim::AlphaAnim(CProgressDlg* progress) : m_pProgress(progress) {}

// The optimizer and the data file are normally gone by now, as Compile deletes and nulls them; an
// optimizer is still here when a compile ended in an exception.
AlphaAnim::~AlphaAnim() {
    for (BitmapObject* entry : m_Pictures) entry->Kill();
    delete m_pOptimizer;
    delete m_pDatFile;
    FreeAlphaArrays();
    FreeClusters();
}

// The sorted list may hold objects that it does not own, so its entries are killed only when the
// flag says so. The flag is cleared with the lists, so that a second call finds nothing to kill.
void AlphaAnim::FreeClusters() {
    for (AlphaIndex* pair : m_PairList) pair->Kill();
    m_PairList.clear();
    if (m_bSortedListOwns) {
        for (AlphaIndex* cluster : m_SortedList) cluster->Kill();
    }
    m_SortedList.clear();
    m_bSortedListOwns = 0;
}

// Makes 256 zeroed counters for each half-transparent mask value, 254 tables in all. Tables that
// already exist are kept with their contents.
void AlphaAnim::AllocateAlphaArrays() {
    for (int a = 1; a <= 254; ++a) {
        if (m_AlphaArrays[a] == nullptr) m_AlphaArrays[a] = new uint32_t[256]();
    }
}

void AlphaAnim::FreeAlphaArrays() {
    // The loop takes references so that the nulls reach the member array; without them a second
    // call would delete the same tables again.
    for (uint32_t*& array : m_AlphaArrays) {
        delete[] array;
        array = nullptr;
    }
}

// Checks the file names before an entry is made, so a picture with a missing file stops the
// compile early. Only a mask-only picture may lack the picture file, and only one without alpha
// may lack the mask.
void AlphaAnim::AddPicture(ObjectPicture* picture, unsigned long weight) {
    const CString picturePath = picture->GetPicFilename();
    const CString maskPath = picture->GetMaskFilename();
    const char* name = picture->GetName() != nullptr ? picture->GetName() : "";
    // Reports and then throws, so the code after a failed check is not reached and no entry is
    // added.
    auto stop = [&](const char* format) {
        const std::string text = compiler_reports::Format(format, name);
        QVDebugMonitor(kEngineErrorChannel, "%s", text.c_str());
        compiler_reports::Show(text, m_pProgress != nullptr);
        AfxThrowUserException();
    };
    if (!picture->IsMaskOnly() && picturePath.IsEmpty()) stop("alphaani: Picture for %s not found");
    if (!picture->IsNoAlpha() && maskPath.IsEmpty()) stop("alphaani: Mask for %s not found");
    m_Pictures.push_back(new BitmapObject(this, picturePath.IsEmpty() ? nullptr : static_cast<LPCSTR>(picturePath),
                                          maskPath.IsEmpty() ? nullptr : static_cast<LPCSTR>(maskPath), picture,
                                          weight));
}

// Entries made this way have no picture object: the paths are not checked here, and no size,
// hotspot or offset is reported for them.
void AlphaAnim::AddPicture(const char* picturePath, const char* maskPath, unsigned long weight) {
    m_Pictures.push_back(new BitmapObject(this, picturePath, maskPath, nullptr, weight));
}

// Adds no entry but notes the background colour, weighted by its area: 640 x 480 counts as 307200
// pixels. A later call replaces the colour, and an area of 0 keeps it out of the palette.
void AlphaAnim::AddPicture(short width, short height, unsigned char red, unsigned char green, unsigned char blue) {
    m_nBackgroundWeight = static_cast<uint32_t>(width * height);
    m_nBackgroundRed = red;
    m_nBackgroundGreen = green;
    m_nBackgroundBlue = blue;
}

// Answers the length of the packed picture rows before the archive compresses them, or 0 without
// pictures. The target folder is made in either case, but without pictures no file is written.
DWORD AlphaAnim::CompressCompile(const char* path, CompileScreen*) {
    if (!m_Pictures.empty() && m_pProgress != nullptr) m_pProgress->SetRange(0, static_cast<int>(m_Pictures.size()));
    m_Path = path;
    const std::string dat = std::string(path) + ".DAT";
    // The folder is what stands before the last backslash: "work\p1.DAT" gives "work". A bare file
    // name needs no folder.
    const size_t slash = dat.rfind('\\');
    if (slash != std::string::npos && slash > 0) CompileOutputs::MakeFolder(dat.substr(0, slash).c_str());
    if (m_Pictures.empty()) return 0;
    try {
        return Compile(path);
    } catch (...) {
        // A failed compile leaves neither its pieces nor a partial archive:
        // during a compile the archive is a temporary that the compile
        // removes, and the last good archive stays.
        delete m_pDatFile;
        // Nulled so that the destructor does not delete it again. With the file object gone, the
        // .DAT file is no longer held open and can be deleted below.
        m_pDatFile = nullptr;
        for (const char* extension : kPieceExtensions) DeleteFileA((std::string(path) + extension).c_str());
        if (CompileOutputs::Current() == nullptr) DeleteFileA((std::string(path) + ".WYA").c_str());
        throw;
    }
}

// Runs the passes one after the other over all entries, not entry by entry, because the palette
// and the alpha tables are shared and must be complete before the first picture uses them.
DWORD AlphaAnim::Compile(const char* path) {
    const std::string base(path);
    m_pOptimizer = new OptimizePalette();
    if (m_nBackgroundWeight != 0) {
        m_pOptimizer->AddPicture(m_nBackgroundRed, m_nBackgroundGreen, m_nBackgroundBlue, m_nBackgroundWeight);
    }
    if (m_pProgress != nullptr) m_pProgress->SetPos(0);
    for (BitmapObject* entry : m_Pictures) entry->AddToOptPal(m_pOptimizer);
    if (m_pProgress != nullptr) m_pProgress->SetPos(0);
    for (BitmapObject* entry : m_Pictures) entry->SteinDith(m_pOptimizer);

    // The alpha tables are computed against the final palette, with every
    // colour the dithering added, as the palette piece receives it.
    m_pOptimizer->CreatePalette(m_ScreenPalette, nullptr, kScreenColours, kReservedEntries);

    AllocateAlphaArrays();
    if (m_pProgress != nullptr) m_pProgress->SetPos(0);
    for (BitmapObject* entry : m_Pictures) entry->BuildAlphaArray(m_AlphaArrays);
    BuildAlphaList();
    // The count is kept in 16 bits, as the .BIN piece stores it in two bytes.
    m_nCount = static_cast<uint16_t>(m_SortedList.size());
    DWORD alphaAlphaLength = 0;
    // Without half-transparent pixels there are no tables to build, and the masks can stay as they
    // are.
    if (m_nCount > 0) {
        BuildAlphaIndices();
        RedoAlphaArray();
        BuildAlphaPalindex();
        if (m_pProgress != nullptr) {
            m_pProgress->SetRange(0, static_cast<int>(m_Pictures.size()));
            m_pProgress->SetPos(0);
        }
        // Must come after RedoAlphaArray, which puts the replacement numbers in place of the
        // counts.
        for (BitmapObject* entry : m_Pictures) entry->ReplaceAlpha(m_AlphaArrays);
        alphaAlphaLength = BuildAlphaAlphaTab();
        // The length is passed by reference and comes back smaller when packing helped; the resize
        // then cuts the table to the bytes that belong in the .AAT piece.
        RunlengthCompress(m_AlphaAlphaTab.data(), alphaAlphaLength);
        m_AlphaAlphaTab.resize(alphaAlphaLength);
    }
    WritePalette();

    m_pDatFile = new CFile((base + ".DAT").c_str(), CFile::modeCreate | CFile::modeWrite);
    if (m_pProgress != nullptr) m_pProgress->SetPos(0);
    for (BitmapObject* entry : m_Pictures) entry->CompressSave(m_pDatFile, m_Path, nullptr);
    m_pDatFile->Close();
    delete m_pDatFile;
    m_pDatFile = nullptr;
    delete m_pOptimizer;
    m_pOptimizer = nullptr;

    {
        CFile bin((base + ".BIN").c_str(), CFile::modeCreate | CFile::modeWrite);
        // Low byte first: a count of 300 is written as 2C 01.
        const BYTE count[2] = {static_cast<BYTE>(m_nCount), static_cast<BYTE>(m_nCount >> 8)};
        bin.Write(count, 2);
        if (m_nCount > 0) {
            const DWORD n = CompressAlphaIndex();
            // The first 256 bytes of the table are skipped, so the rows written are those numbered
            // from 1 to m_nCount.
            bin.Write(m_AlphaPalindex.data() + 256, n);
        }
        bin.Close();
    }
    // Written only when there are clusters. A reader can tell from a count of 0 in the .BIN piece
    // that no .AAT piece follows.
    if (m_nCount > 0) {
        CFile aat((base + ".AAT").c_str(), CFile::modeCreate | CFile::modeWrite);
        aat.Write(m_AlphaAlphaTab.data(), static_cast<UINT>(m_AlphaAlphaTab.size()));
        aat.Close();
    }

    CFile archive(CompileOutputs::WriteName((base + ".WYA").c_str()), CFile::modeCreate | CFile::modeWrite);
    DWORD spriteLength = 0;
    {
        WyCFile file(&archive);
        WyZlibWrite zlib(file);
        // The archive holds no piece names, only lengths and contents, so this order is part of
        // the file format.
        Move2WYArchive(&zlib, path, ".PAL");
        spriteLength = Move2WYArchive(&zlib, path, ".DAT");
        Move2WYArchive(&zlib, path, ".BIN");
        if (m_nCount > 0) Move2WYArchive(&zlib, path, ".AAT");
        // The compressor is closed before the archive file beneath it, so that its last output
        // still has somewhere to go.
        zlib.Close();
    }
    archive.Close();
    return spriteLength;
}

void AlphaAnim::WritePalette() {
    m_pOptimizer->CreatePalette(m_ScreenPalette, nullptr, kScreenColours, kReservedEntries);
    // 256 colours of three bytes make 768, and one more byte holds the palette index nearest to
    // the background colour.
    BYTE bytes[769];
    for (int i = 0; i < 256; ++i) {
        // Stored as blue, green, red: the colour with index 2 takes the bytes 6, 7 and 8.
        bytes[3 * i] = m_ScreenPalette[i].rgbBlue;
        bytes[3 * i + 1] = m_ScreenPalette[i].rgbGreen;
        bytes[3 * i + 2] = m_ScreenPalette[i].rgbRed;
    }
    int distance = 0;
    bytes[768] = static_cast<BYTE>(
        m_pOptimizer->GetNearestColor(m_nBackgroundRed, m_nBackgroundGreen, m_nBackgroundBlue, &distance));
    CFile file((std::string(static_cast<LPCSTR>(m_Path)) + ".PAL").c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes, sizeof bytes);
    file.Close();
}

// Packs bytes with three codes: 0x80 and up repeats one value, 0xC0 and up counts upward from a
// value, both for 3 to 66 bytes, and anything below 0x80 announces 1 to 128 single bytes. So 5 6 7
// 8 becomes C1 05. Empty input gives empty output.
std::vector<BYTE> AlphaAnim::PackAlphaIndex(const std::vector<BYTE>& d) {
    const size_t length = d.size();
    auto equalRun = [&](size_t x) { return x + 2 < length && d[x] == d[x + 1] && d[x] == d[x + 2]; };
    // The sums are made in int and do not wrap, so 254 255 0 is not a rising run.
    auto risingRun = [&](size_t x) { return x + 2 < length && d[x + 1] == d[x] + 1 && d[x + 2] == d[x] + 2; };
    std::vector<BYTE> out;
    size_t x = 0;
    while (x < length) {
        if (equalRun(x)) {
            size_t n = 3;
            while (n < 66 && x + n < length && d[x + n] == d[x]) ++n;
            out.push_back(static_cast<BYTE>(0x80 | (n - 3)));
            out.push_back(d[x]);
            x += n;
        } else if (risingRun(x)) {
            size_t n = 3;
            while (n < 66 && x + n < length && d[x + n] == d[x] + n) ++n;
            out.push_back(static_cast<BYTE>(0xC0 | (n - 3)));
            out.push_back(d[x]);
            x += n;
        } else {
            size_t n = 1;
            while (x + n < length && n < 128 && !equalRun(x + n) && !risingRun(x + n)) ++n;
            out.push_back(static_cast<BYTE>(n - 1));
            out.insert(out.end(), d.begin() + static_cast<std::ptrdiff_t>(x),
                       d.begin() + static_cast<std::ptrdiff_t>(x + n));
            x += n;
        }
        // Gives up as soon as packing saves nothing and answers the input unchanged. A packed
        // result is therefore shorter than the input, and one of full length is the plain bytes.
        if (out.size() >= length) return d;
    }
    return out;
}

// The same scheme without rising runs, which frees a bit for the length: repeats reach from 3 to
// 130. The bytes 9 9 9 9 2 become 81 09 00 02.
std::vector<BYTE> AlphaAnim::PackRunlength(const std::vector<BYTE>& d) {
    const size_t length = d.size();
    auto equalRun = [&](size_t x) { return x + 2 < length && d[x] == d[x + 1] && d[x] == d[x + 2]; };
    std::vector<BYTE> out;
    size_t x = 0;
    while (x < length) {
        if (equalRun(x)) {
            size_t n = 3;
            while (n < 130 && x + n < length && d[x + n] == d[x]) ++n;
            out.push_back(static_cast<BYTE>(0x80 | (n - 3)));
            out.push_back(d[x]);
            x += n;
        } else {
            size_t n = 1;
            while (x + n < length && n < 128 && !equalRun(x + n)) ++n;
            out.push_back(static_cast<BYTE>(n - 1));
            out.insert(out.end(), d.begin() + static_cast<std::ptrdiff_t>(x),
                       d.begin() + static_cast<std::ptrdiff_t>(x + n));
            x += n;
        }
        if (out.size() >= length) return d;
    }
    return out;
}

// Packs the rows in place, which is possible because the result is never longer than they are.
// Afterwards the table holds packed bytes and can no longer be read by row, so this runs once, at
// the time of writing.
DWORD AlphaAnim::CompressAlphaIndex() {
    const size_t length = size_t{m_nCount} * 256;
    const std::vector<BYTE> rows(m_AlphaPalindex.begin() + 256,
                                 m_AlphaPalindex.begin() + 256 + static_cast<std::ptrdiff_t>(length));
    const std::vector<BYTE> packed = PackAlphaIndex(rows);
    std::copy(packed.begin(), packed.end(), m_AlphaPalindex.begin() + 256);
    return static_cast<DWORD>(packed.size());
}

// Works on a copy, as the result goes back over the source. When packing saves nothing, both the
// data and the length stay as they were.
void AlphaAnim::RunlengthCompress(BYTE* data, DWORD& length) {
    const std::vector<BYTE> bytes(data, data + length);
    const std::vector<BYTE> packed = PackRunlength(bytes);
    if (packed.size() >= length) return;
    std::copy(packed.begin(), packed.end(), data);
    length = static_cast<DWORD>(packed.size());
}

// Appends one piece as its length, in four bytes with the low byte first, and its contents, then
// deletes the side file. The 769 bytes of the palette piece get the length 01 03 00 00.
DWORD AlphaAnim::Move2WYArchive(IWyWrite* writer, const char* path, const char* extension) {
    const std::string name = std::string(path) + extension;
    DWORD length = 0;
    {
        CFile source(name.c_str(), CFile::modeRead);
        length = static_cast<DWORD>(source.GetLength());
        BYTE bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(length >> (8 * i));
        writer->stWrite(bytes, 4);
        if (length > 0) {
            std::vector<BYTE> content(length);
            // A short read must stop the compile, since the length written above already promises
            // the full content.
            if (source.Read(content.data(), length) != length) AfxThrowFileException(CFileException::endOfFile);
            writer->stWrite(content.data(), length);
        }
        source.Close();
    }
    // Reached only when the whole piece was handed over and its file closed; if something throws
    // before, CompressCompile deletes the side files.
    DeleteFileA(name.c_str());
    return length;
}
