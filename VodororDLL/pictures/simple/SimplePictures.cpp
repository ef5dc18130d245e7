/*
 * Draws pictures that store few or no pixels of their own: blank areas, inversion of what the
 * target already shows, one uniform colour, a repeated tile, a nearest-pixel scaling of a bitmap,
 * and a column assembled from up to three parts. The uniform and scaled pictures pick a line
 * operation from a table, by their own and the target's pixel kind, and run it row by row;
 * mirrored drawing uses a parallel table in the same order. The tiled and scaled pictures wrap
 * another picture and poll its version in Changed, so its changes count as their own. The column
 * is composed into its own bitmap when it is built or its height changes, not when it is drawn.
 * The Reinit and ParametricResize methods take -1 as "keep the current value".
 */
#include "VodororDLL/pictures/simple/SimplePictures.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

using u8 = unsigned char;
using AlphaTables = BitmapPicture::AlphaTables;

// The new value, or the old one for -1.
inline int32_t Keep(int32_t value, int32_t old) { return value == -1 ? old : value; }

// Floor of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Guards the inverting pictures, which read and write three bytes per pixel in the target's colour
// rows. A null, palette or mask-only target gives false.
bool IsTrueColourTarget(const BitmapPicture* target) {
    return target && (target->GetFlags() & Picture::kTrueColour) && !(target->GetFlags() & Picture::kMaskOnly);
}

// Its own inverse: 200 becomes 55, and a second call brings back 200. Drawing an inverting picture
// twice at the same place therefore restores the target.
void InvertPixel(u8* pixel) {
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<u8>(255 - pixel[c]);
}

}  // namespace

// ---- EmptyPicture ----------------------------------------------------------

EmptyPicture::EmptyPicture(int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
    SetGeometry(width, height);
    m_nHotX = hotX;
    m_nHotY = hotY;
}

// The original size always follows the current one. No change of version is reported from here, so
// callers get the new size without a SetChanged.
void EmptyPicture::SetGeometry(int32_t width, int32_t height) {
    m_nXSize = Keep(width, m_nXSize);
    m_nYSize = Keep(height, m_nYSize);
    // Copied after both Keep calls, so that a dimension passed as -1 still carries its kept value
    // into the original size.
    m_nOrigXSize = m_nXSize;
    m_nOrigYSize = m_nYSize;
}

// A size of -1 keeps that dimension; no size is refused.
bool EmptyPicture::ParametricResize(int32_t width, int32_t height) {
    SetGeometry(width, height);
    return true;
}

void EmptyPicture::Reinit(int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
    SetGeometry(width, height);
    m_nHotX = Keep(hotX, m_nHotX);
    m_nHotY = Keep(hotY, m_nHotY);
}

// While m_bKeepIn is set and the primary mouse button stays down, every point counts as inside,
// even one beyond the rectangle, so a drag does not lose the picture. The first call that finds
// the button up clears the state and goes back to the plain rectangle test. The state is thus
// changed by a query, although the method is const.
int EmptyPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* limit) const {
    if (m_bKeepIn) {
        // With swapped buttons the primary one is the right button.
        const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        // The state is a signed short whose high bit is set while the key is down, so a value of 0
        // or more means released.
        if (GetKeyState(button) >= 0) m_bKeepIn = false;
    }
    return m_bKeepIn ? 1 : IsPointWithinRect(x, y, limit);
}

// ---- InvertPicture ---------------------------------------------------------

InvertPicture::InvertPicture(int32_t width, int32_t height) { Reinit(width, height); }

// The test below looks at the arguments, not at the stored size: passing the present size again
// still reports a change, while -1 for both reports none.
void InvertPicture::Reinit(int32_t width, int32_t height) {
    m_nXSize = Keep(width, m_nXSize);
    m_nYSize = Keep(height, m_nYSize);
    m_nFlags = (m_nFlags | kTrueColour) & ~kNoAlpha;
    if (width != -1 || height != -1) SetChanged();
}

// Source coordinates are ignored because the result depends on the target pixels alone. Drawing is
// not repeatable: a block drawn twice in one pass looks untouched.
void InvertPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t, int32_t, int32_t width,
                          int32_t height, void*) {
    if (!IsTrueColourTarget(target)) return;
    for (int32_t i = 0; i < height; ++i) {
        u8* row = target->GetDataRow(dstY + i, dstX);
        // A row the target does not supply is skipped and the remaining rows are still drawn.
        if (!row) continue;
        for (int32_t k = 0; k < width; ++k) InvertPixel(row + 3 * k);
    }
}

// With dstX 10 and width 4 the block is columns 7 to 10, so Blit_ gets 7.
void InvertPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void* context) {
    // Inverting is the same in either direction: the block's columns are
    // dstX - width + 1 ... dstX.
    Blit_(target, dstX - width + 1, dstY, srcX, srcY, width, height, context);
}

// ---- InvertPatternPicture --------------------------------------------------

InvertPatternPicture::InvertPatternPicture(int32_t width, int32_t height, int32_t patternWidth, int32_t patternHeight,
                                           const unsigned char* pattern) {
    Reinit(width, height, patternWidth, patternHeight, pattern);
}

// The pattern is held by pointer, one code byte per pixel in rows of patternWidth bytes, so the
// caller must keep the array alive as long as the picture uses it. A null pattern keeps the
// previous one.
void InvertPatternPicture::Reinit(int32_t width, int32_t height, int32_t patternWidth, int32_t patternHeight,
                                  const unsigned char* pattern) {
    m_nXSize = Keep(width, m_nXSize);
    m_nYSize = Keep(height, m_nYSize);
    m_nPatternWidth = Keep(patternWidth, m_nPatternWidth);
    m_nPatternHeight = Keep(patternHeight, m_nPatternHeight);
    if (pattern) m_pPattern = pattern;
    m_nFlags = (m_nFlags | kTrueColour) & ~kNoAlpha;
    if (width != -1 || height != -1) SetChanged();
}

void InvertPatternPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                 int32_t width, int32_t height, void*) {
    Draw(target, dstX, dstY, srcX, srcY, width, height, false);
}

void InvertPatternPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                    int32_t width, int32_t height, void*) {
    Draw(target, dstX, dstY, srcX, srcY, width, height, true);
}

// Unmirrored, code 1 inverts the pixel, code 2 recolours it and other codes leave it alone.
// Mirrored, every code except 0 inverts, so the recolouring branch is reached only in unmirrored
// drawing. Without a pattern or with a pattern dimension of 0 nothing is drawn, which also keeps
// the remainders below from dividing by zero.
void InvertPatternPicture::Draw(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height, bool mirrored) const {
    if (!IsTrueColourTarget(target) || !m_pPattern || m_nPatternWidth <= 0 || m_nPatternHeight <= 0) return;
    for (int32_t i = 0; i < height; ++i) {
        u8* row = target->GetDataRow(dstY + i, dstX);
        if (!row) continue;
        // The pattern is anchored to the picture's own coordinates, not to the block drawn, so
        // partial repaints join without a seam. With a pattern height of 8 and srcY 6 the rows
        // used are 6, 7, 0, 1 and so on.
        const u8* codes = m_pPattern + static_cast<size_t>((srcY + i) % m_nPatternHeight) * m_nPatternWidth;
        for (int32_t k = 0; k < width; ++k) {
            const u8 code = codes[(srcX + k) % m_nPatternWidth];
            // In mirrored drawing dstX is the rightmost target column: the target runs leftwards
            // while the pattern columns still run upwards.
            u8* pixel = row + 3 * (mirrored ? -k : k);
            if (mirrored ? code != 0 : code == 1) {
                InvertPixel(pixel);
            } else if (code == 2) {
                // Cyan over pixels with more red than green and blue, else red.
                const bool reddish = pixel[2] - pixel[1] - pixel[0] > 0;
                // Pixels are stored blue, green, red. Red 200, green 50, blue 40 leaves 110, so
                // the pixel turns cyan; a grey of 100 in each leaves -100 and turns red.
                pixel[0] = reddish ? 255 : 0;
                pixel[1] = reddish ? 255 : 0;
                pixel[2] = reddish ? 0 : 255;
            }
        }
    }
}

// ---- UniPicture ------------------------------------------------------------

namespace {

// One row of a uniform picture through the bitmap operation Op: every pixel
// has the picture's colour and mask.
template <BitmapPicture::BlitLineOp* Op, int Bytes, bool Mirrored>
void UniformLine(u8* dst, u8* dstMask, const UniPicture& picture, int32_t width, const AlphaTables& tables) {
    // The order is red, green, blue, mask; a palette picture has its index in the first byte and
    // does not use the next two.
    const u8* colour = picture.GetColourBytes();
    // The generator ignores its first argument, the column, since all pixels are alike.
    GeneratedLine::Draw(Op, Mirrored, Bytes, dst, dstMask, width, tables,
                        [colour](int32_t, int32_t count, u8* pixels, u8* mask) {
                            for (int32_t k = 0; k < count; ++k) {
                                if constexpr (Bytes == 3) {
                                    // The picture keeps red first but bitmap rows hold blue first,
                                    // hence the reversed order.
                                    pixels[3 * k] = colour[2];
                                    pixels[3 * k + 1] = colour[1];
                                    pixels[3 * k + 2] = colour[0];
                                } else {
                                    pixels[k] = colour[0];
                                }
                            }
                            // The mask is filled for opaque pictures too, where its value is 0.
                            std::memset(mask, colour[3], static_cast<size_t>(count));
                        });
}

}  // namespace

// The entries are the bitmap operations of the same names fed with the
// picture's colour: own kind in the low two bits, target kind above.
const UniPicture::BlitLineFunc UniPicture::sm_pBlitLineFuncs[16] = {
    UniformLine<BitmapPicture::BlitLine_256_PM_PM, 1, false>,
    UniformLine<BitmapPicture::BlitLine_256_P_PM, 1, false>,
    UniformLine<BitmapPicture::BlitLine_16M_PM_PM, 3, false>,
    UniformLine<BitmapPicture::BlitLine_16M_P_PM, 3, false>,
    UniformLine<BitmapPicture::BlitLine_256_PM_M, 1, false>,
    UniformLine<BitmapPicture::BlitLine_256_P_M, 1, false>,
    UniformLine<BitmapPicture::BlitLine_16M_PM_M, 3, false>,
    UniformLine<BitmapPicture::BlitLine_16M_P_M, 3, false>,
    UniformLine<BitmapPicture::BlitLine_256_PM_P, 1, false>,
    UniformLine<BitmapPicture::BlitLine_256_P_P, 1, false>,
    UniformLine<BitmapPicture::BlitLine_16M_PM_P, 3, false>,
    UniformLine<BitmapPicture::BlitLine_16M_P_P, 3, false>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
// Must keep the order of the unmirrored table, because DrawRows computes one index for both. The
// last four entries belong to targets with neither colour nor mask and stay null, which DrawRows
// takes as nothing to draw.
const UniPicture::BlitLineFunc UniPicture::sm_pBlitLineInvFuncs[16] = {
    UniformLine<BitmapPicture::BlitLine_Inv_256_PM_PM, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_256_P_PM, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_PM_PM, 3, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_P_PM, 3, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_256_PM_M, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_256_P_M, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_PM_M, 3, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_P_M, 3, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_256_PM_P, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_256_P_P, 1, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_PM_P, 3, true>,
    UniformLine<BitmapPicture::BlitLine_Inv_16M_P_P, 3, true>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

UniPicture::UniPicture(int32_t width, int32_t height, int red, int green, int blue, int mask) {
    Reinit(width, height, red, green, blue, mask);
}

UniPicture::UniPicture(int32_t width, int32_t height, int index, int mask) { Reinit(width, height, index, mask); }

// Makes the picture true colour. Each argument of -1 keeps its old value, and a change is reported
// as soon as one argument is given, even if it equals the stored value.
void UniPicture::Reinit(int32_t width, int32_t height, int red, int green, int blue, int mask) {
    if (Store(width, height, {red, green, blue, mask}, true)) SetChanged();
}

// Makes the picture a palette one. The index shares the byte that holds red in true colour, and
// the two -1 entries leave the old green and blue bytes in place.
void UniPicture::Reinit(int32_t width, int32_t height, int index, int mask) {
    if (Store(width, height, {index, -1, -1, mask}, false)) SetChanged();
}

bool UniPicture::ParametricResize(int32_t width, int32_t height) {
    if (width != -1 || height != -1) {
        m_nXSize = Keep(width, m_nXSize);
        m_nYSize = Keep(height, m_nYSize);
        SetChanged();
    }
    return true;
}

// Returns whether the caller gave at least one value, which decides if the picture counts as
// changed. The pixel kind is set in either case, as it comes from the Reinit overload and not from
// the values.
bool UniPicture::Store(int32_t width, int32_t height, const int (&values)[4], bool trueColour) {
    bool given = width != -1 || height != -1;
    m_nXSize = Keep(width, m_nXSize);
    m_nYSize = Keep(height, m_nYSize);
    for (int i = 0; i < 4; ++i) {
        if (values[i] == -1) continue;
        // Just the low byte is kept, so 256 is stored as 0.
        m_color[i] = static_cast<u8>(values[i]);
        given = true;
    }
    m_nFlags &= ~(kTrueColour | kNoAlpha);
    if (trueColour) m_nFlags |= kTrueColour;
    // Tested after the loop because the mask may have been kept from before. Mask 0 is fully
    // opaque, so such a picture can use the operations without source alpha.
    if (m_color[3] == 0) m_nFlags |= kNoAlpha;
    return given;
}

// Mask in the top byte, then red, green and blue. Red 255, green 128, blue 0 and mask 0 give
// 0x00FF8000. The top byte is a transparency, with 0 for opaque, not an opacity.
DWORD UniPicture::GetColor() const {
    return (DWORD{m_color[3]} << 24) | (DWORD{m_color[0]} << 16) | (DWORD{m_color[1]} << 8) | DWORD{m_color[2]};
}

void UniPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t, int32_t, int32_t width,
                       int32_t height, void*) {
    DrawRows(sm_pBlitLineFuncs, target, dstX, dstY, width, height);
}

void UniPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t, int32_t, int32_t width,
                          int32_t height, void*) {
    DrawRows(sm_pBlitLineInvFuncs, target, dstX, dstY, width, height);
}

void UniPicture::DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t width,
                          int32_t height) {
    if (!target) return;
    // The target's low two flag bits choose a group of four entries; the picture's no-alpha and
    // true-colour bits, shifted down by one, choose within it. An opaque true-colour picture on a
    // target without alpha gives 2 * 4 + 3 = 11, the 16M_P_P operation.
    const BlitLineFunc op = table[(target->GetFlags() & 3) * 4 + ((m_nFlags / 2) & 3)];
    if (!op) return;
    // The pixel size is the picture's own: colours of the other depth would
    // be written past the target's rows.
    if (!(target->GetFlags() & kMaskOnly) && ((target->GetFlags() ^ m_nFlags) & kTrueColour)) return;
    const AlphaTables tables = BitmapPicture::TablesOf(m_pScreen);
    for (int32_t i = 0; i < height; ++i) {
        op(target->GetDataRow(dstY + i, dstX), target->GetMaskRow(dstY + i, dstX), *this, width, tables);
    }
}

// ---- TiledPicture ----------------------------------------------------------

TiledPicture::TiledPicture(Picture* tile, int32_t width, int32_t height) : m_pTile(tile) {
    // Here a negative size, -1 included, becomes 0, whereas Reinit and SetSize read -1 as "keep".
    m_nXSize = std::max(width, 0);
    m_nYSize = std::max(height, 0);
}

// A null tile keeps the present one. Unlike UniPicture, a size equal to the stored one does not
// count as a change. The result is always 1.
int TiledPicture::Reinit(Picture* tile, int32_t width, int32_t height) {
    // Compared before m_pTile is overwritten; afterwards the two would always be equal.
    bool changed = tile && tile != m_pTile;
    if (tile) m_pTile = tile;
    // Forgets the tile version last seen, since it may belong to a different tile.
    m_nTileVersion = 0;
    if (width != -1 && width != m_nXSize) changed = true;
    if (height != -1 && height != m_nYSize) changed = true;
    m_nXSize = Keep(width, m_nXSize);
    m_nYSize = Keep(height, m_nYSize);
    if (changed) SetChanged();
    return 1;
}

void TiledPicture::SetSize(int32_t width, int32_t height) {
    const int32_t newWidth = Keep(width, m_nXSize);
    const int32_t newHeight = Keep(height, m_nYSize);
    if (newWidth == m_nXSize && newHeight == m_nYSize) return;
    m_nXSize = newWidth;
    m_nYSize = newHeight;
    SetChanged();
}

bool TiledPicture::ParametricResize(int32_t width, int32_t height) {
    SetSize(width, height);
    return true;
}

// Clears the tile object itself, so other pictures that draw the same tile are affected too.
void TiledPicture::Clear() {
    if (m_pTile) m_pTile->Clear();
}

// Without a tile the picture calls itself not opaque, mask-only and not loaded.
int TiledPicture::IsNoAlpha() const { return m_pTile ? m_pTile->IsNoAlpha() : 0; }
int TiledPicture::IsMaskOnly() const { return m_pTile ? m_pTile->IsMaskOnly() : 1; }
int TiledPicture::IsLoaded() const { return m_pTile ? m_pTile->IsLoaded() : 0; }

// The tile is polled first, against the version this picture last saw. If it changed, SetChanged
// marks this picture, and only then is the caller's version compared; in the other order the
// caller would learn of the tile's change one call late.
Picture::eChanged TiledPicture::Changed(int32_t& version, DWORD& nextChange) {
    if (m_pTile && m_pTile->Changed(m_nTileVersion, nextChange) != eUnchanged) SetChanged();
    return Picture::Changed(version, nextChange);
}

// The part of the picture that lies on the target, with inclusive edges and row 0 at the bottom.
// At x 10 with hotspot 3 and width 20 on a target 100 wide, the columns are 7 to 26. The 64-bit
// sums cannot overflow for extreme positions, and a picture wholly off the target gives a right
// edge below the left one.
TiledPicture::Box TiledPicture::VisibleBox(const BitmapPicture* target, int32_t x, int32_t y) const {
    const int64_t x0 = int64_t{x} - m_nHotX;
    const int64_t y0 = int64_t{y} - m_nHotY;
    return Box{std::max<int64_t>(x0, 0), std::max<int64_t>(y0, 0),
               std::min<int64_t>(x0 + m_nXSize, target->GetXSize()) - 1,
               std::min<int64_t>(y0 + m_nYSize, target->GetYSize()) - 1};
}

// Lays tiles on a grid whose step is the tile's original size, which may differ from its stored
// size. Drawing starts with the grid cell that holds the box's lower left corner and goes on to
// the box's end. Each tile is clipped to the box, so partial tiles at the edges need no separate
// handling.
void TiledPicture::DrawTiles(BitmapPicture* target, int32_t x, int32_t y, void* context, const Box& visible) const {
    if (visible.Empty() || !m_pTile) return;
    const int64_t stepX = m_pTile->GetOrigXSize();
    const int64_t stepY = m_pTile->GetOrigYSize();
    // A step of 0 would divide by zero below and never advance the loops.
    if (stepX <= 0 || stepY <= 0) return;
    const int64_t tileHotX = m_pTile->GetHotX();
    const int64_t tileHotY = m_pTile->GetHotY();
    // The grid's offset, -step < phase <= 0.
    int64_t phaseX = 0;
    int64_t phaseY = 0;
    if (!(m_nFlags & kIgnoreHotspot)) {
        // Puts a tile hotspot on the picture's lower left corner; with kIgnoreHotspot a tile
        // corner lies there instead. The remainder takes the sign of the dividend, so it needs
        // folding: for step 10, hotspot 3 gives -3 directly, while hotspot -3 gives 3, which
        // becomes -7.
        phaseX = -tileHotX % stepX;
        if (phaseX > 0) phaseX -= stepX;
        phaseY = -tileHotY % stepY;
        if (phaseY > 0) phaseY -= stepY;
    }
    const int64_t x0 = int64_t{x} - m_nHotX;
    const int64_t y0 = int64_t{y} - m_nHotY;
    // Limits and grid positions are relative to the picture's corner, and the limits are
    // exclusive.
    const int64_t columnLimit = std::min<int64_t>(visible.right - x0 + 1, m_nXSize);
    const int64_t rowLimit = std::min<int64_t>(visible.top - y0 + 1, m_nYSize);
    // The last grid line at or before the visible edge. With phase -3, step 10 and an edge 25
    // columns into the picture, 28 / 10 rounds down to 2 and the first tile starts at 17, covering
    // 17 to 26.
    const int64_t firstColumn = phaseX + FloorDiv(visible.left - x0 - phaseX, stepX) * stepX;
    const int64_t firstRow = phaseY + FloorDiv(visible.bottom - y0 - phaseY, stepY) * stepY;
    // The casts lose nothing: a box that is not empty lies within the target, whose size fits 32
    // bits.
    const CRectWithZOrder area(static_cast<int32_t>(visible.left), static_cast<int32_t>(visible.bottom),
                               static_cast<int32_t>(visible.right), static_cast<int32_t>(visible.top), 0);
    for (int64_t row = firstRow; row < rowLimit; row += stepY) {
        for (int64_t column = firstColumn; column < columnLimit; column += stepX) {
            // The hotspot is added because Blit places the tile's hotspot, not its corner, at the
            // given point.
            m_pTile->Blit(target, static_cast<int32_t>(column + tileHotX + x0),
                          static_cast<int32_t>(row + tileHotY + y0), context, area);
        }
    }
}

void TiledPicture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context) {
    if (!target || !target->IsAllocated()) return;
    DrawTiles(target, x, y, context, VisibleBox(target, x, y));
}

// The edges of rect are inclusive, like those of the box.
void TiledPicture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect) {
    if (!target || !target->IsAllocated()) return;
    Box box = VisibleBox(target, x, y);
    box = Box{std::max<int64_t>(box.left, rect.left), std::max<int64_t>(box.bottom, rect.bottom),
              std::min<int64_t>(box.right, rect.right), std::min<int64_t>(box.top, rect.top)};
    DrawTiles(target, x, y, context, box);
}

// Draws the tiles once for each dirty rectangle, cut to that rectangle, the target and the
// optional clip. A null clip means no further limit.
void TiledPicture::Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                        const CRectWithZOrderList& dirty, const CRect2* clip) {
    if (!target || !target->IsAllocated()) return;
    Box box = VisibleBox(target, x, y);
    if (clip) {
        box = Box{std::max<int64_t>(box.left, clip->left), std::max<int64_t>(box.bottom, clip->bottom),
                  std::min<int64_t>(box.right, clip->right), std::min<int64_t>(box.top, clip->top)};
    }
    if (box.Empty()) return;
    for (POSITION pos = dirty.GetHeadPosition(); pos;) {
        const CRectWithZOrder* element = dirty.GetNext(pos);
        // Rectangles with a higher z-order than the picture are passed over; an equal one is
        // drawn.
        if (element->zOrder > zOrder) continue;
        DrawTiles(target, x, y, context,
                  Box{std::max<int64_t>(box.left, element->left), std::max<int64_t>(box.bottom, element->bottom),
                      std::min<int64_t>(box.right, element->right), std::min<int64_t>(box.top, element->top)});
    }
}

// ---- ScaledPicture ---------------------------------------------------------

namespace {

// One row of a scaled picture through the true-colour bitmap operation Op:
// target pixel k shows source column map[srcX + k].
template <BitmapPicture::BlitLineOp* Op, bool Mirrored>
void ScaledLine(u8* dst, u8* dstMask, const ScaledPicture& picture, const u8* srcRow, const u8* srcMaskRow,
                int32_t srcX, int32_t width, const AlphaTables& tables) {
    // The map is advanced to the first source column once, so the generator's columns count from
    // the start of the drawn block.
    const int32_t* map = picture.GetColumnMap().data() + srcX;
    GeneratedLine::Draw(Op, Mirrored, 3, dst, dstMask, width, tables,
                        [map, srcRow, srcMaskRow](int32_t first, int32_t count, u8* pixels, u8* mask) {
                            for (int32_t k = 0; k < count; ++k) {
                                const int32_t column = map[first + k];
                                if (srcRow) std::memcpy(pixels + 3 * k, srcRow + 3 * column, 3);
                                // A source without mask rows is opaque everywhere, which is mask
                                // 0.
                                mask[k] = srcMaskRow ? srcMaskRow[column] : 0;
                            }
                        });
}

}  // namespace

// Index: 1 for a source without alpha plus 2 for a target without alpha, as DrawRows computes it.
const ScaledPicture::BlitLineFunc ScaledPicture::sm_pBlitLineFuncs[4] = {
    ScaledLine<BitmapPicture::BlitLine_16M_PM_PM, false>,
    ScaledLine<BitmapPicture::BlitLine_16M_P_PM, false>,
    ScaledLine<BitmapPicture::BlitLine_16M_PM_P, false>,
    ScaledLine<BitmapPicture::BlitLine_16M_P_P, false>,
};
// Same order as the table above, since both are read with one index.
const ScaledPicture::BlitLineFunc ScaledPicture::sm_pBlitLineInvFuncs[4] = {
    ScaledLine<BitmapPicture::BlitLine_Inv_16M_PM_PM, true>,
    ScaledLine<BitmapPicture::BlitLine_Inv_16M_P_PM, true>,
    ScaledLine<BitmapPicture::BlitLine_Inv_16M_PM_P, true>,
    ScaledLine<BitmapPicture::BlitLine_Inv_16M_P_P, true>,
};

// For each target pixel, the source pixel under its centre, found with integer steps and a carried
// remainder instead of a division per pixel. Shrinking 10 to 4 gives 1, 3, 6, 8; enlarging 2 to 5
// gives 0, 0, 1, 1, 1. Every entry lies within 0 to source - 1. A size of 0 or less on either side
// gives an empty map, which DrawRows takes as nothing to draw.
std::vector<int32_t> ScaledPicture::BuildMap(int32_t source, int32_t target) {
    std::vector<int32_t> map;
    if (source <= 0 || target <= 0) return map;
    map.resize(static_cast<size_t>(target));
    const int64_t q = source / target;
    const int64_t r = source % target;
    int64_t e = q / 2;
    // f is the fraction of the source position in units of 1 / target. It stays within 0 to target
    // - 1, and r is below target, so a single carry per step is enough. For 10 to 4 the start is e
    // = 1 and f = 1, that is 1.25.
    int64_t f = (source - 2 * int64_t{target} * e) / 2;
    for (int32_t i = 0; i < target; ++i) {
        map[static_cast<size_t>(i)] = static_cast<int32_t>(e);
        f += r;
        if (f >= target) {
            f -= target;
            ++e;
        }
        e += q;
    }
    return map;
}

ScaledPicture::ScaledPicture(BitmapPicture* source, int32_t width, int32_t height, bool ownsSource) {
    Reinit(source, width, height, ownsSource);
}

ScaledPicture::~ScaledPicture() { ReleaseSource(); }

// Kills the source only if it is owned. Both fields are reset, so a second call, or the destructor
// after it, does nothing.
void ScaledPicture::ReleaseSource() {
    if (m_bOwnsSource && m_pSource) m_pSource->Kill();
    m_pSource = nullptr;
    m_bOwnsSource = false;
}

void ScaledPicture::Reinit(BitmapPicture* source, int32_t width, int32_t height, bool ownsSource) {
    // Releasing the owned source first would leave the picture on freed memory.
    if (source && source == m_pSource && m_bOwnsSource) return;
    // Both facts are recorded before ReleaseSource and the assignments below overwrite the fields
    // they come from.
    const bool sourceChanged = source != m_pSource;
    const bool ownedOld = m_bOwnsSource;
    if (sourceChanged) ReleaseSource();
    m_pSource = source;
    m_bOwnsSource = ownsSource;
    if (Keep(width, m_nXSize) != m_nXSize || Keep(height, m_nYSize) != m_nYSize) {
        // Builds the maps for the new source as well.
        if (ParametricResize(width, height)) return;
    }
    // Reached with an unchanged size, or when ParametricResize refused a negative one; a new
    // source still needs its maps and flags then.
    if (sourceChanged || ownedOld) {
        SourceChanged();
        m_nSourceVersion = 0;
        SetChanged();
    }
}

// An unchanged size succeeds without a new version. A negative size other than -1 is refused and
// leaves the picture as it was.
bool ScaledPicture::ParametricResize(int32_t width, int32_t height) {
    width = Keep(width, m_nXSize);
    height = Keep(height, m_nYSize);
    if (width == m_nXSize && height == m_nYSize) return true;
    if (width < 0 || height < 0) return false;
    m_nXSize = width;
    m_nYSize = height;
    SourceChanged();
    m_nSourceVersion = 0;
    SetChanged();
    return true;
}

// Records the source size the maps are built for, rebuilds both maps and takes over the source's
// pixel kind, so that this picture reports the same one. It does not report a change; callers that
// need a new version call SetChanged themselves.
void ScaledPicture::SourceChanged() {
    m_nMappedWidth = m_pSource ? m_pSource->GetXSize() : 0;
    m_nMappedHeight = m_pSource ? m_pSource->GetYSize() : 0;
    m_pColumnMap = BuildMap(m_nMappedWidth, m_nXSize);
    m_pRowMap = BuildMap(m_nMappedHeight, m_nYSize);
    m_nFlags &= ~(kMaskOnly | kNoAlpha | kTrueColour);
    if (m_pSource) m_nFlags |= m_pSource->GetFlags() & (kMaskOnly | kNoAlpha | kTrueColour);
}

// Replaces the source by an owned blank bitmap of one pixel and leaves the former source's pixels
// alone. The picture keeps its size, as both maps then point at pixel 0 throughout.
void ScaledPicture::Clear() {
    auto* blank = new PDibPicture(24, 1, 1, 1, 1);
    blank->Clear();
    ReleaseSource();
    m_pSource = blank;
    m_bOwnsSource = true;
    SourceChanged();
    m_nSourceVersion = 0;
    SetChanged();
}

Picture::eChanged ScaledPicture::Changed(int32_t& version, DWORD& nextChange) {
    if (m_pSource && m_pSource->Changed(m_nSourceVersion, nextChange) != eUnchanged) SetChanged();
    return Picture::Changed(version, nextChange);
}

// Only the rectangle counts: transparent source pixels are hit as well.
int ScaledPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* limit) const {
    return IsPointWithinRect(x, y, limit);
}

void ScaledPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                          int32_t height, void*) {
    DrawRows(sm_pBlitLineFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

void ScaledPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void*) {
    DrawRows(sm_pBlitLineInvFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

// srcX, srcY and the block size must lie within the picture, because they index the maps directly.
void ScaledPicture::DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                             int32_t srcY, int32_t width, int32_t height) {
    if (!target || !m_pSource) return;
    // The source can be resized without this picture being told. Maps for the old size could then
    // point outside its rows, so they are rebuilt before use.
    if (m_pSource->GetXSize() != m_nMappedWidth || m_pSource->GetYSize() != m_nMappedHeight) SourceChanged();
    if (m_pColumnMap.empty() || m_pRowMap.empty()) return;
    // The pixel rules are those of true colour, on both sides.
    if (!(m_pSource->GetFlags() & kTrueColour) || (m_pSource->GetFlags() & kMaskOnly)) return;
    if (!(target->GetFlags() & kMaskOnly) && !(target->GetFlags() & kTrueColour)) return;
    const BlitLineFunc op = table[(target->IsNoAlpha() ? 2 : 0) + (m_pSource->IsNoAlpha() ? 1 : 0)];
    const AlphaTables none;
    for (int32_t i = 0; i < height; ++i) {
        // When enlarging, neighbouring target rows can share one source row; when shrinking,
        // source rows are skipped.
        const int32_t sourceRow = m_pRowMap[static_cast<size_t>(srcY + i)];
        op(target->GetDataRow(dstY + i, dstX), target->GetMaskRow(dstY + i, dstX), *this,
           m_pSource->GetDataRow(sourceRow), m_pSource->GetMaskRow(sourceRow), srcX, width, none);
    }
}

// ---- MergedVerticalPict ----------------------------------------------------

MergedVerticalPict::MergedVerticalPict(Picture* top, Picture* bottom, Picture* middle, int32_t height)
    : PDibPicture(24, top ? top->GetXSize() : 0, std::max(height, 0), 1, 0),
      m_pTop(top),
      m_pBottom(bottom),
      m_pMiddle(middle),
      m_nHeight(std::max(height, 0)) {
    // The width given to the base above is provisional; Reset sets the one that fits all parts.
    Reset();
}

void MergedVerticalPict::SetHeight(int32_t height) {
    height = std::max(height, 0);
    if (height == m_nHeight) return;
    m_nHeight = height;
    Reset();
}

// Draws a part with its lowest row at `row` and its hotspot column at hotColumn. The part's
// vertical hotspot is set to 0 for the call and put back afterwards, so the part itself is altered
// for a moment and must not be drawn elsewhere meanwhile. A null limit draws it whole.
void MergedVerticalPict::DrawPart(Picture* picture, int32_t hotColumn, int32_t row, const CRectWithZOrder* limit) {
    const int32_t hotX = picture->GetHotX();
    const int32_t hotY = picture->GetHotY();
    picture->SetHotspot(hotX, 0);
    if (limit) {
        picture->Blit(this, hotColumn, row, nullptr, *limit);
    } else {
        picture->Blit(this, hotColumn, row, nullptr);
    }
    picture->SetHotspot(hotX, hotY);
}

// Recomposes the whole bitmap from the bottom up: bottom part, repeated middle, then the top part
// last, so that it covers middles reaching into its rows. Missing parts are skipped.
void MergedVerticalPict::Reset() {
    Picture* const parts[] = {m_pTop, m_pBottom, m_pMiddle};
    int32_t width = 0;
    // The starting values are crossed on purpose: lowestHot stays above highestHot exactly when
    // there is no part, which the tests below rely on.
    int32_t lowestHot = std::numeric_limits<int32_t>::max();
    int32_t highestHot = std::numeric_limits<int32_t>::min();
    for (Picture* part : parts) {
        if (!part) continue;
        width = std::max(width, part->GetXSize());
        lowestHot = std::min(lowestHot, part->GetHotX());
        highestHot = std::max(highestHot, part->GetHotX());
    }
    // With hotspots 3 and 8 and a width of 20, the extra is 5 and the bitmap 25 wide. The hotspots
    // meet in column 8, so one part covers columns 5 to 24 and the other 0 to 19.
    m_nDeltaX = lowestHot <= highestHot ? highestHot - lowestHot : 0;
    PDibPicture::Reinit(24, width + m_nDeltaX, m_nHeight, 1, 1, 0);
    BitmapPicture::Clear();
    // Every part's hotspot lands on one column, so each lies within the
    // deltaX extra columns.
    const int32_t hotColumn = lowestHot <= highestHot ? highestHot : 0;

    int32_t y = 0;
    if (m_pBottom) {
        DrawPart(m_pBottom, hotColumn, 0, nullptr);
        y = m_pBottom->GetYSize();
    }
    // A middle of height 0 would never advance.
    if (m_pMiddle && m_pMiddle->GetYSize() > 0) {
        const int32_t middleHeight = m_pMiddle->GetYSize();
        // Whole middles are drawn while more than one middle height remains. With height 100,
        // bottom 10 and middle 30 they start at rows 10 and 40; the loop ends at 70, and the last
        // one is drawn there with a limit.
        for (; y < m_nHeight - middleHeight; y += middleHeight) DrawPart(m_pMiddle, hotColumn, y, nullptr);
        const int32_t topHeight = m_pTop ? m_pTop->GetYSize() : 0;
        // The upper edge is the row where the top part begins: 80 for height 100 and a top part of
        // 20.
        const CRectWithZOrder limit(0, y, m_nXSize, m_nHeight - topHeight, CRectWithZOrder::kLowestZOrder);
        DrawPart(m_pMiddle, hotColumn, y, &limit);
    }
    // Negative when the top part is taller than the picture; its lowest rows then fall below the
    // bitmap.
    m_nTopOffset = m_nHeight - (m_pTop ? m_pTop->GetYSize() : 0);
    if (m_pTop) DrawPart(m_pTop, hotColumn, m_nTopOffset, nullptr);
}
