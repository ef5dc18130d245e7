/*
 * Loads a picture and its transparency mask as DIBs, scales them, and measures the box around the
 * visible pixels and the hotspot for the compilers. LockPic loads the picture and, where a mask
 * exists, briefly locks it so that ShrinkPic can fill m_Box; variants that crop then cut the
 * picture to that box, and later mask locks are cut the same way. The picture therefore has to be
 * locked before a mask that belongs to it. The mask may be borrowed from the picture's loader,
 * which decides who frees it. In a mask, low values are visible and high values transparent.
 */
#include "VodororDLL/compiler/PicturePreparation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/EngineChannels.h"
#include "VodororDLL/compiler/CompileNotes.h"
#include "VodororDLL/compiler/CompiledFileWords.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/pictures/calculations/PicScale.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

// The two texts are formats that each take one path. The five switches after them are positional,
// so a changed field order in Variant has to be carried through all three tables.
const PicturePreparation::Variant PicturePreparation::kScreen = {
    "alphaani: Can't read image %s", "alphaani: Maske <%s> nicht OK!", false, true, true, false, true};
const PicturePreparation::Variant PicturePreparation::kQuick = {
    "betaani: Can't read image %s", "betaani: Maske <%s> nicht OK!", true, false, false, true, false};
const PicturePreparation::Variant PicturePreparation::kTrueColor = {
    "Can't read image %s", "Maske <%s> nicht OK!", false, true, false, false, false};

namespace {

// A zeroed DIB of the size; an empty one (a side of 0) is a bare header with
// its colour table, which DibCreate does not make.
BITMAPINFOHEADER* MakeDib(int bits, int width, int height) {
    if (width > 0 && height > 0) return DibCreate(bits, width, height);
    // A negative side gives null, so callers have one failure value to test; only a side of
    // exactly 0 goes on to the bare header.
    if (width < 0 || height < 0) return nullptr;
    BITMAPINFOHEADER* dib = dib::Allocate(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    if (dib != nullptr) dib::InitHeader(dib, bits, width, height);
    return dib;
}

// Bytes per row of a 24-bit DIB, rounded up to a multiple of 4: width 5 needs 15 bytes and gives
// 16, width 4 gives 12.
int Stride24(int width) { return (3 * width + 3) & ~3; }

// Copies the box (left, top, width x height) of a DIB's rows into a new DIB
// of the box size; null when it cannot be made.
BITMAPINFOHEADER* CropRows(const BYTE* rows, int stride, int bytesPerPixel, int left, int top, int width, int height) {
    BITMAPINFOHEADER* cropped = MakeDib(8 * bytesPerPixel, width, height);
    if (cropped == nullptr) return nullptr;
    BYTE* target = dib::Pixels(cropped);
    const int targetStride = static_cast<int>(dib::RowSize(cropped));
    // Rows are taken in memory order, so top counts from the first stored row. Only the pixel
    // bytes are copied, because source and target strides differ when the box is narrower than the
    // picture.
    for (int r = 0; r < height; ++r) {
        std::memcpy(target + static_cast<size_t>(r) * targetStride,
                    rows + static_cast<size_t>(top + r) * stride + static_cast<size_t>(left) * bytesPerPixel,
                    static_cast<size_t>(width) * bytesPerPixel);
    }
    return cropped;
}

}  // namespace

// Nothing is loaded here. A null path becomes an empty one, which the methods treat as "no
// picture" or "no mask"; without an ObjectPicture the scale is 100, meaning unscaled.
PicturePreparation::PicturePreparation(const Variant& variant, CProgressDlg* progress, const char* picturePath,
                                       const char* maskPath, ObjectPicture* picture)
    : m_Variant(variant),
      m_pProgress(progress),
      m_pPicture(picture),
      m_PicturePath(picturePath != nullptr ? picturePath : ""),
      m_MaskPath(maskPath != nullptr ? maskPath : ""),
      m_nScale(picture != nullptr ? picture->GetScale() : 100) {}

// UnlockMask leaves a mask borrowed from the picture's loader alone, and UnlockPic then frees it
// together with that loader, so it is released exactly once.
PicturePreparation::~PicturePreparation() {
    UnlockMask();
    UnlockPic();
}

// A mask value below this limit counts as visible. Without an ObjectPicture the limit is 255, so
// only pure 255 is transparent; a tolerance of 0 makes no pixel visible.
int PicturePreparation::Tolerance() const {
    return m_pPicture != nullptr ? (m_pPicture->GetMaskTolerance() & 0xFF) : 255;
}

// True for a mask that is only borrowed from the picture's loader. It compares addresses, so it
// gives an answer only while that loader exists.
bool PicturePreparation::IsLoaderMask(const BITMAPINFOHEADER* dib) const {
    return dib != nullptr && m_pPicLoader != nullptr && !m_Variant.maskOwnLoader && dib == m_pPicLoader->MaskDIB();
}

// Every release of a mask in LockMask and UnlockMask goes through here: a borrowed mask has to
// survive, since the next LockMask takes it from the loader again.
void PicturePreparation::FreeMaskDib(BITMAPINFOHEADER* dib) {
    if (dib != nullptr && !IsLoaderMask(dib)) DibFree(dib);
}

int PicturePreparation::GetMaskWidth() const { return m_pMaskDib != nullptr ? m_pMaskDib->biWidth : 0; }
// The sign of biHeight only tells the row order of a DIB, hence the absolute value. Both sizes are
// those of the locked mask, cropped or not, and 0 while none is locked.
int PicturePreparation::GetMaskHeight() const { return m_pMaskDib != nullptr ? std::abs(m_pMaskDib->biHeight) : 0; }

// Answers 0 when the picture is locked, also when it already was, and -1 after reporting a picture
// that cannot be used. Locks are not counted: one UnlockPic releases the picture however often it
// was locked.
int PicturePreparation::LockPic() {
    if (m_pPicDib != nullptr) return 0;

    m_pPicLoader = new ImageLoader(m_PicturePath, 0, false);
    if (m_pPicLoader->HasAlphaChannel()) {
        CompileNotes::AlphaChannel(m_PicturePath, DialogMode());
    }
    int width = m_pPicLoader->Width();
    int height = m_pPicLoader->Height();
    m_nLoadedWidth = width;
    m_nLoadedHeight = height;
    BITMAPINFOHEADER* picture = m_pPicLoader->ImageDIB();
    // From here on the loader's DIBs belong to this object, so each way out below has to free the
    // picture, and UnlockPic frees the loader's mask.
    m_pPicLoader->KeepDibMemory();

    // Positions and sizes are 16-bit in the compilers' records: a larger
    // picture counts as unreadable.
    const bool scaled = m_nScale != 100;
    // The product is formed in 64 bits so that a large side cannot overflow before the limit is
    // tested. The division truncates: 333 at 50 percent gives 166.
    const long long scaledWidth = scaled ? static_cast<long long>(width) * m_nScale / 100 : width;
    const long long scaledHeight = scaled ? static_cast<long long>(height) * m_nScale / 100 : height;
    if (picture == nullptr || scaledWidth > kMaxSide || scaledHeight > kMaxSide) {
        const std::string text =
            compiler_reports::Format(m_Variant.cannotReadImage, static_cast<LPCSTR>(m_PicturePath));
        QVDebugMonitor(kEngineErrorChannel, "%s", text.c_str());
        VuzMessageBox(text.c_str());
        if (picture != nullptr) DibFree(picture);
        // m_pPicDib is still null here, so UnlockPic releases just the loader and its mask; the
        // picture itself had to be freed separately.
        UnlockPic();
        return -1;
    }
    dib::FillSizes(picture);

    if (scaled) {
        BITMAPINFOHEADER* target = DibCreate(24, static_cast<int>(scaledWidth), static_cast<int>(scaledHeight));
        if (target == nullptr) {
            DibFree(picture);
            UnlockPic();
            AfxThrowMemoryException();
        }
        PicScale scaler(5.0);
        // Only the picture is scaled. The loader's mask keeps its loaded size, and LockMask scales
        // it by the same percentage.
        scaler.Scale(picture, nullptr, &target, nullptr, static_cast<int>(scaledWidth), static_cast<int>(scaledHeight));
        DibFree(picture);
        picture = target;
        width = static_cast<int>(scaledWidth);
        height = static_cast<int>(scaledHeight);
    }
    m_pPicDib = picture;
    m_nWidth = width;
    m_nHeight = height;
    m_nPicStride = Stride24(width);
    m_pPicRows = dib::Pixels(picture);

    if (m_Variant.boxAtEveryLock) {
        // The uncropped size has to be set before LockMask, which compares the mask with it and
        // uses it for the opaque replacement.
        m_nUncroppedWidth = width;
        m_nUncroppedHeight = height;
        if (!m_MaskPath.IsEmpty()) {
            LockMask();
            ShrinkPic(&m_Box);
            UnlockMask();
        } else {
            m_Box.flags = 2;
            m_Box.width = width;
            m_Box.height = height;
            m_Box.hotX = 0;
            m_Box.hotY = 0;
        }
    } else if (m_pPicture != nullptr && !m_MaskPath.IsEmpty()) {
        // A left of -1 marks a box not measured yet; ShrinkPic stores 0 or more, so this branch
        // measures once and later locks reuse the result. While it is -1, LockMask delivers the
        // whole mask, which the measuring needs. Unlocking afterwards lets the next LockMask
        // deliver the cropped one.
        if (m_Box.left == -1) {
            m_nUncroppedWidth = width;
            m_nUncroppedHeight = height;
            LockMask();
            ShrinkPic(&m_Box);
            UnlockMask();
        }
    } else {
        m_Box.width = width;
        m_Box.height = height;
        m_Box.hotX = 0;
        m_Box.hotY = 0;
        m_Box.left = 0;
        m_Box.top = 0;
        m_nUncroppedWidth = width;
        m_nUncroppedHeight = height;
    }

    // Comparing the sizes is enough: a box as large as the picture can only start at 0, 0.
    if (m_Variant.cropToBox && (m_Box.width != m_nUncroppedWidth || m_Box.height != m_nUncroppedHeight)) {
        BITMAPINFOHEADER* cropped =
            CropRows(m_pPicRows, m_nPicStride, 3, m_Box.left, m_Box.top, m_Box.width, m_Box.height);
        if (cropped == nullptr) {
            const std::string text =
                compiler_reports::Format("Fehler beim GlobalLock von \n%s", static_cast<LPCSTR>(m_PicturePath));
            UnlockPic();
            // Nothing can go on without the cropped picture: the compile
            // stops in either mode.
            compiler_reports::Show(text, DialogMode());
            AfxThrowUserException();
        }
        // The old DIB is freed only after the copy, since m_pPicRows points into it. From here on
        // m_nWidth and m_nHeight are the box size, and GetPicXY counts from the box corner.
        DibFree(m_pPicDib);
        m_pPicDib = cropped;
        m_nWidth = m_Box.width;
        m_nHeight = m_Box.height;
        m_nPicStride = Stride24(m_nWidth);
        m_pPicRows = dib::Pixels(cropped);
    }
    return 0;
}

// Leaves an 8-bit mask in m_pMaskDib, taken through load, scaling, conversion to grey, size check
// and crop in that order. Does nothing when a mask is already locked or there is no mask path.
// Locks do not nest: the first UnlockMask releases the mask for every user.
void PicturePreparation::LockMask() {
    if (m_pMaskDib != nullptr || m_MaskPath.IsEmpty()) return;

    BITMAPINFOHEADER* mask = nullptr;
    int width = 0;
    int height = 0;
    // The same path for both means that the mask is the one the loader finds inside the picture
    // file. The comparison is exact, letter case included.
    const bool samePath = std::strcmp(static_cast<LPCSTR>(m_MaskPath), static_cast<LPCSTR>(m_PicturePath)) == 0;
    if (samePath && !m_Variant.maskOwnLoader && m_pPicLoader != nullptr) {
        // The loader's picture may be gone (scaled or cropped): its size
        // was kept when it was loaded.
        mask = m_pPicLoader->MaskDIB();
        width = m_nLoadedWidth;
        height = m_nLoadedHeight;
    }
    // Reached for a separate mask file, for a variant with its own mask loader, and when the
    // picture's loader has no mask. In the last case the file's image itself serves as the mask.
    if (mask == nullptr) {
        m_pMaskLoader = new ImageLoader(m_MaskPath, 0, false);
        if (samePath && m_Variant.maskOwnLoader) mask = m_pMaskLoader->MaskDIB();
        if (mask == nullptr) mask = m_pMaskLoader->ImageDIB();
        m_pMaskLoader->KeepDibMemory();
        width = m_pMaskLoader->Width();
        height = m_pMaskLoader->Height();
        // The loader handed over both of its DIBs: the one not taken is freed.
        BITMAPINFOHEADER* other =
            mask == m_pMaskLoader->ImageDIB() ? m_pMaskLoader->MaskDIB() : m_pMaskLoader->ImageDIB();
        if (other != nullptr) DibFree(other);
    }

    bool standIn = false;
    if (mask == nullptr) {
        const std::string text = compiler_reports::Format(m_Variant.maskNotOk, static_cast<LPCSTR>(m_MaskPath));
        compiler_reports::Show(text, DialogMode());
        QVDebugMonitor(kEngineErrorChannel, "%s", text.c_str());
        // An opaque mask of the picture's size stands in; it has that size
        // already and is not scaled again.
        mask = MakeDib(8, m_nUncroppedWidth, m_nUncroppedHeight);
        if (mask == nullptr) AfxThrowMemoryException();
        width = m_nUncroppedWidth;
        height = m_nUncroppedHeight;
        standIn = true;
    }
    dib::FillSizes(mask);

    if (!standIn && m_nScale != 100) {
        // The scaler works on 24-bit colours or 8-bit masks.
        if (mask->biBitCount != 8 && mask->biBitCount != 24) {
            // The converted copy is owned by this object even if the source was borrowed, so the
            // source goes through FreeMaskDib before its pointer is replaced.
            BITMAPINFOHEADER* wide = Make24BitDib(mask);
            FreeMaskDib(mask);
            mask = wide;
            if (mask == nullptr) AfxThrowMemoryException();
        }
        // The same truncating formula as in LockPic, so a picture and mask of equal size stay
        // equal after scaling; rounding differently here would trigger the size error below.
        const int scaledWidth = static_cast<int>(static_cast<long long>(width) * m_nScale / 100);
        const int scaledHeight = static_cast<int>(static_cast<long long>(height) * m_nScale / 100);
        BITMAPINFOHEADER* target = DibCreate(mask->biBitCount, scaledWidth, scaledHeight);
        if (target == nullptr) {
            FreeMaskDib(mask);
            AfxThrowMemoryException();
        }
        PicScale scaler(5.0);
        if (mask->biBitCount == 8) {
            scaler.Scale(nullptr, mask, nullptr, &target, scaledWidth, scaledHeight);
        } else {
            scaler.Scale(mask, nullptr, &target, nullptr, scaledWidth, scaledHeight);
        }
        FreeMaskDib(mask);
        mask = target;
        width = scaledWidth;
        height = scaledHeight;
    }

    if (mask->biBitCount != 8) {
        BITMAPINFOHEADER* wide = mask->biBitCount == 24 ? mask : Make24BitDib(mask);
        BITMAPINFOHEADER* grey = wide != nullptr ? GolorGray(wide) : nullptr;
        // The 24-bit step is freed here only when it is a separate copy; otherwise it is the mask
        // itself, which the next line releases.
        if (wide != mask) DibFree(wide);
        FreeMaskDib(mask);
        mask = grey;
        if (mask == nullptr) AfxThrowMemoryException();
        dib::FillSizes(mask);
    }

    // Without a picture the mask sets the dimensions, so that GetMaskXY, which also tests against
    // m_nWidth and m_nHeight, accepts its pixels.
    if (m_PicturePath.IsEmpty()) {
        m_nUncroppedWidth = m_nWidth = width;
        m_nUncroppedHeight = m_nHeight = height;
    } else if (width != m_nUncroppedWidth || height != m_nUncroppedHeight) {
        const std::string text =
            compiler_reports::Format("Fehler: Bild %s und Maske %s sind verschieden gro\xDF!",
                                     static_cast<LPCSTR>(m_PicturePath), static_cast<LPCSTR>(m_MaskPath));
        // Released before the report, because Stop comes back only in console mode.
        FreeMaskDib(mask);
        compiler_reports::Stop(text, DialogMode());
        // Console mode goes on: the mask that does not fit is replaced by an
        // opaque one of the picture's size.
        mask = MakeDib(8, m_nUncroppedWidth, m_nUncroppedHeight);
        if (mask == nullptr) AfxThrowMemoryException();
        width = m_nUncroppedWidth;
        height = m_nUncroppedHeight;
    }

    const int stride = compiled_files::Stride8(width);
    BYTE* rows = dib::Pixels(mask);
    // The whole mask is kept when the variant does not crop, when the box is still to be measured,
    // or when the box covers everything. Otherwise it is cut to the picture's box, so that the
    // same x and y address the same pixel in both.
    if (!m_Variant.cropToBox || m_Box.left == -1 ||
        (m_Box.width == m_nUncroppedWidth && m_Box.height == m_nUncroppedHeight)) {
        m_pMaskDib = mask;
        m_pMaskRows = rows;
        m_nMaskStride = stride;
        return;
    }
    BITMAPINFOHEADER* cropped = CropRows(rows, stride, 1, m_Box.left, m_Box.top, m_Box.width, m_Box.height);
    FreeMaskDib(mask);
    if (cropped == nullptr) {
        const std::string text =
            compiler_reports::Format("Fehler beim GlobalLock von \n%s", static_cast<LPCSTR>(m_PicturePath));
        compiler_reports::Show(text, DialogMode());
        AfxThrowUserException();
    }
    dib::FillSizes(cropped);
    m_pMaskDib = cropped;
    m_pMaskRows = dib::Pixels(cropped);
    m_nMaskStride = compiled_files::Stride8(m_Box.width);
}

void PicturePreparation::UnlockPic() {
    // A mask taken from the picture's loader goes with the picture.
    if (m_pPicLoader != nullptr && m_pPicLoader->MaskDIB() != nullptr) {
        // A borrowed mask is about to be freed with the loader, so the pointers to it are cleared
        // first; UnlockMask would otherwise work on released memory.
        if (m_pMaskDib == m_pPicLoader->MaskDIB() && !m_Variant.maskOwnLoader) {
            m_pMaskDib = nullptr;
            m_pMaskRows = nullptr;
        }
        DibFree(m_pPicLoader->MaskDIB());
    }
    if (m_pPicDib != nullptr) DibFree(m_pPicDib);
    m_pPicDib = nullptr;
    m_pPicRows = nullptr;
    delete m_pPicLoader;
    m_pPicLoader = nullptr;
}

void PicturePreparation::UnlockMask() {
    FreeMaskDib(m_pMaskDib);
    m_pMaskDib = nullptr;
    m_pMaskRows = nullptr;
    delete m_pMaskLoader;
    m_pMaskLoader = nullptr;
}

// Address of the pixel's three bytes, or null outside the current picture or when none is locked.
// With a width of 5 the stride is 16, so (2, 1) lies at byte 16 + 6 = 22.
BYTE* PicturePreparation::GetPicXY(int x, int y) {
    if (m_pPicRows == nullptr || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return nullptr;
    return m_pPicRows + static_cast<size_t>(y) * m_nPicStride + 3 * static_cast<size_t>(x);
}

// Tests the picture's size as well as the mask's, since the two can differ when only one of them
// is cropped. Callers have to expect null.
BYTE* PicturePreparation::GetMaskXY(int x, int y) {
    if (m_pMaskRows == nullptr || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || x >= GetMaskWidth() ||
        y >= GetMaskHeight()) {
        return nullptr;
    }
    return m_pMaskRows + static_cast<size_t>(y) * m_nMaskStride + static_cast<size_t>(x);
}

// Measures the visible box of the locked mask and derives the hotspot relative to its corner. It
// needs the uncropped mask, and uncropped picture rows if a marker pixel is to be found, because
// both are read with the same coordinates. Without a locked mask the info stays unchanged.
void PicturePreparation::ShrinkPic(PicInfo* info) {
    if (m_pMaskRows == nullptr || info == nullptr) return;
    const int t = Tolerance();
    const int width = GetMaskWidth();
    const int height = GetMaskHeight();
    auto row = [&](int y) { return m_pMaskRows + static_cast<size_t>(y) * m_nMaskStride; };
    auto visible = [&](int y) {
        const BYTE* r = row(y);
        for (int x = 0; x < width; ++x) {
            if (r[x] < t) return true;
        }
        return false;
    };

    int top = 0;
    while (top < height && !visible(top)) ++top;
    int bottom = height - 1;
    while (bottom >= top && !visible(bottom)) --bottom;
    // Start values that any visible row improves on. A transparent row between visible ones yields
    // width and -1 and so changes neither side. With a tolerance of 128, the row 255 255 0 40 255
    // gives left 2 and right 3, a width of 2.
    int left = width;
    int right = 0;
    for (int y = top; y <= bottom; ++y) {
        const BYTE* r = row(y);
        int leading = 0;
        while (leading < width && r[leading] >= t) ++leading;
        left = std::min(left, leading);
        int last = width - 1;
        while (last >= 0 && r[last] >= t) --last;
        right = std::max(right, last);
    }
    info->width = right - left + 1;
    info->height = bottom - top + 1;
    // In a fully transparent mask top ends at height and bottom at height - 1, so the height is 0
    // while the width formula gives 1 - width; the box is made properly empty.
    if (info->height == 0) info->width = 0;
    info->left = left;
    info->top = top;

    if (m_Variant.keepNoTransparencyFlag) {
        // Flag 2 survives only if every mask byte in the box is 0. This is stricter than the
        // tolerance: a value of 1 still counts as visible but clears the flag. An empty box keeps
        // it.
        info->flags = 2;
        for (int y = top; y < top + info->height && (info->flags & 2); ++y) {
            for (int x = left; x < left + info->width; ++x) {
                if (row(y)[x] != 0) {
                    info->flags &= ~2;
                    break;
                }
            }
        }
    }

    if (m_pPicture == nullptr || m_pPicture->IsHotspotCalculated()) {
        // The default hotspot is the corner of the uncropped picture seen from the box: with left
        // 10 it is -10. It stays when no marker is found.
        info->hotX = -left;
        info->hotY = -top;
        if (m_PicturePath.IsEmpty() || m_pPicRows == nullptr) return;
        // A marker pixel in the transparent area, clearly brighter or darker
        // than the area's average, gives the hotspot.
        const int w = std::min(width, m_nWidth);
        const int h = std::min(height, m_nHeight);
        auto brightness = [&](int x, int y) {
            const BYTE* p = m_pPicRows + static_cast<size_t>(y) * m_nPicStride + 3 * static_cast<size_t>(x);
            // Weighted from the first and third colour byte, blue and red in a 24-bit DIB, with a
            // result of 0 to 255. Green does not count, so a marker that differs only in green is
            // not found.
            return (p[0] + 2 * p[2]) / 3;
        };
        unsigned long long sum = 0;
        unsigned long long count = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (row(y)[x] >= t) {
                    sum += static_cast<unsigned>(brightness(x, y));
                    ++count;
                }
            }
        }
        if (count == 0) return;
        const int average = static_cast<int>(sum / count);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The first match in row order wins, and the difference has to be at least 64:
                // with an average of 200, a brightness of 136 matches and 137 does not. A marker
                // at (12, 7) with the box at (10, 5) gives the hotspot (2, 2).
                if (row(y)[x] >= t && std::abs(brightness(x, y) - average) > 63) {
                    info->hotX = x - left;
                    info->hotY = y - top;
                    return;
                }
            }
        }
    } else {
        // The picture's own hotspot counts from the uncropped corner, so it is moved by the box
        // offset.
        info->hotX = m_pPicture->GetHotX() - left;
        info->hotY = m_pPicture->GetHotY() - top;
    }
}

// Takes the white share out of half-transparent edge pixels, changing the locked picture in place.
// The picture has to be locked already, as only the mask is locked here. A second call would alter
// the same pixels again.
void PicturePreparation::UndoAntialiasing() {
    if (m_PicturePath.IsEmpty() || m_MaskPath.IsEmpty()) return;
    LockMask();
    if (m_pPicRows != nullptr && m_pMaskRows != nullptr) {
        for (int y = 0; y < m_nHeight; ++y) {
            for (int x = 0; x < m_nWidth; ++x) {
                const BYTE* m = GetMaskXY(x, y);
                // Fully visible pixels hold no background to remove, and 255 would make the
                // divisor below zero.
                if (m == nullptr || *m == 0 || *m == 255) continue;
                const int level = *m;
                BYTE* p = GetPicXY(x, y);
                bool dark = true;
                for (int c = 0; c < 3; ++c) {
                    // Reverses a blend with white in which the mask level is the white share: at
                    // level 128 a value of 200 becomes 72 * 255 / 127 = 144. Values below the
                    // level are raised to it first and end at 0 instead of going negative.
                    const int value = ((std::max<int>(p[c], level) - level) * 255) / (255 - level);
                    p[c] = static_cast<BYTE>(std::clamp(value, 0, 255));
                    dark = dark && p[c] < 32;
                }
                if (m_Variant.blackBelow32 && dark) p[0] = p[1] = p[2] = 0;
            }
        }
    }
    // Also releases a mask that the caller had locked before, so mask addresses obtained earlier
    // are no longer valid after this method.
    UnlockMask();
}
