/*
 * Keeps a process-wide table of drawing objects behind opaque handles and carries out GDI calls on
 * pixel memory. Handles are resolved under one mutex; shared pointers then keep the objects alive
 * while pixels are drawn with the lock released. A drawing call wraps the context's selected
 * bitmap, or the area lent by its surface, in a Target, lets the block functions of PixelCopy
 * change it, and reports the changed rectangle through Finish. The mutex is not recursive, so a
 * function must release it before calling another that takes it.
 */
#include "Platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/gdi/PixelCopy.h"
#include "Platform/kernel/Error.h"
#include "Platform/ui/Window.h"

using platform::gdi::Raster;

namespace {

// ---- Objects ---------------------------------------------------------------

struct GdiObject {
    explicit GdiObject(DWORD type) : type(type) {}
    // A virtual member makes the type polymorphic, which the dynamic_pointer_cast in Find needs to
    // tell the kinds of object apart.
    virtual ~GdiObject() = default;
    // Constant for the object's life, because SelectObject, GetObjectA, DeleteObject and GdiFlush
    // choose a static_cast by it. A new derived type must pass a value that no other type uses.
    const DWORD type;  // OBJ_*
    // Stock objects stay in the table for good: DeleteObject answers TRUE for them but leaves them
    // in place, and SetPaletteEntries refuses to change them.
    bool stock = false;
};

// Pixels plus the description needed to read them. Both DIB sections and device-dependent bitmaps
// use this type; dibSection tells them apart where callers may see the pixel address or change the
// colour table.
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    BITMAPINFOHEADER header{};  // as created (biHeight negative for top-down)
    bool dibSection = false;
    int width = 0;
    int height = 0;
    int bits = 1;
    bool topDown = false;
    // Bytes from one stored row to the next, padding included. It is kept positive for both row
    // orders; View supplies the sign.
    size_t stride = 0;
    // Sized once at creation and not resized afterwards. CreateDIBSection and GetObjectA hand out
    // the address of this storage, so reallocating it would leave callers with a dangling pointer.
    std::vector<BYTE> pixels;
    std::vector<RGBQUAD> colours;  // indexed bitmaps
    std::array<DWORD, 3> masks{};
    // Set by SelectObject and cleared when another bitmap replaces this one or the DC is deleted.
    // While it is set, DeleteObject refuses the bitmap and no other DC can select it.
    HDC selectedIn = nullptr;  // memory DC holding it (not for the stock bitmap)

    Raster View() {
        Raster raster;
        BYTE* first = pixels.data();
        const auto step = static_cast<ptrdiff_t>(stride);
        // The raster starts at the top visible row whatever the storage order. For a bottom-up
        // bitmap of 3 rows with a stride of 8, top is first + 16 and the stride is -8, so stepping
        // down the image walks backwards through memory. The signed copy of the stride makes that
        // negation possible.
        raster.top = topDown ? first : first + step * (height - 1);
        raster.stride = topDown ? step : -step;
        raster.width = width;
        raster.height = height;
        raster.bits = bits;
        raster.masks = masks;
        raster.colourCount = static_cast<int>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i) {
            const RGBQUAD& c = colours[i];
            // Packs the entry as 0x00RRGGBB: red 192, green 220, blue 192 becomes 0xC0DCC0.
            // FromColorRef yields the same layout, so table colours and fill colours can be
            // compared directly.
            raster.colours[i] = c.rgbBlue | (c.rgbGreen << 8) | (static_cast<uint32_t>(c.rgbRed) << 16);
        }
        return raster;
    }
};

struct Palette : GdiObject {
    Palette() : GdiObject(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct Brush : GdiObject {
    Brush() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
};

struct Pen : GdiObject {
    Pen() : GdiObject(OBJ_PEN) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Font : GdiObject {
    Font() : GdiObject(OBJ_FONT) {}
    // Shared with whoever asks through FontObjectOf, so the face outlives the handle while it is
    // in use.
    std::shared_ptr<platform::FontObject> face;  // null for stock fonts
};

struct DeviceContext : GdiObject {
    // The base class is initialised before the members, so the test reads the parameter before it
    // is moved from. As a result OBJ_DC goes with a non-null surface and OBJ_MEMDC with a null
    // one, which GdiFlush relies on.
    explicit DeviceContext(std::shared_ptr<platform::DeviceSurface> surface)
        : GdiObject(surface ? OBJ_DC : OBJ_MEMDC), surface(std::move(surface)) {}
    std::shared_ptr<platform::DeviceSurface> surface;  // null: memory DC
    // Null for a surface DC, which draws into its surface instead. Memory DCs start with the
    // shared stock bitmap, so they have something to draw on from the beginning.
    HGDIOBJ bitmap = nullptr;
    // This and the three handles below stay null until something is selected. GetCurrentObject
    // turns null into the matching stock object, so the defaults need not be stored in every DC.
    HGDIOBJ palette = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    // A palette device's reserved system entries; -1 for the desktop (no
    // palette).
    int paletteReserved = -1;
};

// The 20 static colours of the system palette (the default palette).
constexpr PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// The array is indexed directly by the stock constants, so it reaches up to DEFAULT_GUI_FONT.
// Indexes that the constructor does not fill stay null, and GetStockObject returns them as null.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

struct Objects {
    std::mutex mutex;
    uintptr_t next = 0x1000000;  // handles are never reused
    // The table holds one reference to each object. Erasing an entry makes the handle unknown at
    // once, but the object itself lives on until any operation still holding a reference has
    // ended.
    std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> table;
    HGDIOBJ stock[kStockCount] = {};
    // Shared by all new memory DCs at the same time, which is why SelectObject does not record an
    // owner for stock bitmaps.
    HGDIOBJ stockBitmap = nullptr;  // the 1 x 1 monochrome bitmap of new memory DCs

    // Called with the mutex held.
    HGDIOBJ Add(std::shared_ptr<GdiObject> object) {
        const uintptr_t key = next;
        // Keys start above zero and grow by 4, giving 0x1000000, 0x1000004 and so on. A null
        // handle is therefore never found, and a stale handle cannot come to mean a newer object.
        next += 4;
        table.emplace(key, std::move(object));
        return reinterpret_cast<HGDIOBJ>(key);
    }
    HGDIOBJ AddStock(std::shared_ptr<GdiObject> object) {
        object->stock = true;
        return Add(std::move(object));
    }

    // Resolves a handle to an object of the wanted type, or null when the handle is unknown or
    // names another kind. Call it with the mutex held; the returned reference stays valid after
    // the lock is released.
    template <class T>
    std::shared_ptr<T> Find(HGDIOBJ handle) {
        auto it = table.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.end()) return nullptr;
        return std::dynamic_pointer_cast<T>(it->second);
    }

    // Runs once, inside the initialisation of the static in State. Other threads wait there until
    // it is done, so AddStock can be used here without taking the mutex.
    Objects() {
        auto brush = [](UINT style, COLORREF colour) {
            auto b = std::make_shared<Brush>();
            b->style = style;
            b->colour = colour;
            return b;
        };
        stock[WHITE_BRUSH] = AddStock(brush(BS_SOLID, RGB(255, 255, 255)));
        stock[LTGRAY_BRUSH] = AddStock(brush(BS_SOLID, RGB(192, 192, 192)));
        stock[GRAY_BRUSH] = AddStock(brush(BS_SOLID, RGB(128, 128, 128)));
        stock[DKGRAY_BRUSH] = AddStock(brush(BS_SOLID, RGB(64, 64, 64)));
        stock[BLACK_BRUSH] = AddStock(brush(BS_SOLID, RGB(0, 0, 0)));
        stock[NULL_BRUSH] = AddStock(brush(BS_NULL, 0));
        auto pen = [](UINT style, COLORREF colour) {
            auto p = std::make_shared<Pen>();
            p->style = style;
            p->colour = colour;
            return p;
        };
        stock[WHITE_PEN] = AddStock(pen(PS_SOLID, RGB(255, 255, 255)));
        stock[BLACK_PEN] = AddStock(pen(PS_SOLID, RGB(0, 0, 0)));
        stock[NULL_PEN] = AddStock(pen(PS_NULL, 0));
        for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                         SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
            // Stock fonts get no face, so GetObjectA answers 0 for them and FontObjectOf answers
            // null.
            stock[font] = AddStock(std::make_shared<Font>());
        }
        auto palette = std::make_shared<Palette>();
        palette->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
        stock[DEFAULT_PALETTE] = AddStock(std::move(palette));

        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = bitmap->height = 1;
        bitmap->bits = 1;
        bitmap->topDown = true;
        // One pixel needs a single bit, but the row still takes 4 bytes, as DIB rows are padded to
        // a multiple of 4. The pixel buffer below has the same size.
        bitmap->stride = 4;
        bitmap->pixels.assign(4, 0);
        bitmap->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        stockBitmap = AddStock(std::move(bitmap));
    }
};

Objects& State() {
    // The language makes this initialisation happen once even when several threads arrive
    // together.
    static auto* state = new Objects;  // outlives static destructors
    return *state;
}

// ---- Helpers -----------------------------------------------------------------

uint32_t FromColorRef(COLORREF colour) {
    // A COLORREF holds red in its lowest byte, rasters hold blue there. RGB(255, 128, 0) is
    // 0x000080FF as a COLORREF and becomes 0xFF8000. The top byte of the input is dropped.
    return GetBValue(colour) | (GetGValue(colour) << 8) | (static_cast<uint32_t>(GetRValue(colour)) << 16);
}

bool SupportedDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rows beyond this many bytes are refused: no DIB needs more.
constexpr size_t kMaxImageBytes = size_t{1} << 31;

// What a packed DIB header says, checked.
struct DibFormat {
    int width = 0;
    int height = 0;  // rows
    bool topDown = false;
    int bits = 0;
    int colourCount = 0;
    // Points into the caller's header block, so it is valid only while that block is.
    const BYTE* colourTable = nullptr;
    std::array<DWORD, 3> masks{};
};

// Validates a header and spreads it into a DibFormat. The format is usable only after true, since
// a late refusal can leave it partly filled. Both the functions that create DIBs and those that
// draw them pass through here, so the arithmetic after it can count on a positive size and a
// supported depth.
bool ReadDibFormat(const BITMAPINFO* info, DibFormat& format) {
    if (info == nullptr) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is refused because a negative height marks a top-down image and is negated below,
    // and that one value has no positive counterpart in 32 bits.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
        h.biPlanes != 1 || !SupportedDepth(h.biBitCount)) {
        return false;
    }
    const int bits = h.biBitCount;
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    format.masks = platform::gdi::DefaultMasks(bits);
    if (h.biCompression == BI_BITFIELDS) {
        // Colour masks make sense only for the depths whose pixels hold packed channels; other
        // depths with this compression are refused.
        if (bits != 16 && bits != 32) return false;
        // The masks follow a plain header; larger headers hold them inside.
        const BYTE* masks = h.biSize == sizeof(BITMAPINFOHEADER) ? after
                                                                 : reinterpret_cast<const BYTE*>(info) + 40;
        std::memcpy(format.masks.data(), masks, sizeof(format.masks));
        // With a plain header the masks take up the space right after it, so anything that follows
        // starts 12 bytes later.
        if (h.biSize == sizeof(BITMAPINFOHEADER)) after += sizeof(format.masks);
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    format.width = h.biWidth;
    format.topDown = h.biHeight < 0;
    format.height = format.topDown ? -h.biHeight : h.biHeight;
    format.bits = bits;
    if (bits <= 8) {
        const DWORD maxColours = DWORD{1} << bits;
        // Zero means a full table, and a larger count is cut to what the depth can address. At 8
        // bits, 0 gives 256, 16 gives 16 and 300 gives 256. Deeper formats keep a count of 0 and
        // have no table to read.
        format.colourCount = static_cast<int>(h.biClrUsed == 0 ? maxColours : std::min(h.biClrUsed, maxColours));
    }
    format.colourTable = after;
    // The product is formed in size_t, since width and height that each fit an int can multiply to
    // far more. The limit bounds the allocation made from this format.
    if (platform::gdi::DibRowBytes(bits, format.width) * static_cast<size_t>(format.height) > kMaxImageBytes) {
        return false;
    }
    return true;
}

// The colour table of a DIB: RGBQUADs, or with DIB_PAL_COLORS indexes into
// the palette selected in the DC.  Called with the mutex held.
bool ReadColourTable(Objects& state, const DibFormat& format, UINT usage, HDC dc, std::vector<RGBQUAD>& colours) {
    colours.resize(static_cast<size_t>(format.colourCount));
    // Formats without a table still have their usage checked, so a bad value fails at every depth.
    if (colours.empty()) return usage == DIB_RGB_COLORS || usage == DIB_PAL_COLORS;
    if (usage == DIB_RGB_COLORS) {
        std::memcpy(colours.data(), format.colourTable, colours.size() * sizeof(RGBQUAD));
        for (RGBQUAD& c : colours) c.rgbReserved = 0;
        return true;
    }
    if (usage != DIB_PAL_COLORS) return false;
    auto context = state.Find<DeviceContext>(dc);
    // A DC without a palette of its own uses the default one. The handle stored in a DC can also
    // outlive its palette, because DeleteObject does not look for DCs that have it selected; the
    // next line then falls back to the default.
    auto palette = state.Find<Palette>(context && context->palette ? context->palette : state.stock[DEFAULT_PALETTE]);
    if (!palette) palette = state.Find<Palette>(state.stock[DEFAULT_PALETTE]);
    for (size_t i = 0; i < colours.size(); ++i) {
        WORD index;
        // The indexes are 16-bit values at an address that need not be aligned for them, so they
        // are copied out instead of being read through a cast pointer.
        std::memcpy(&index, format.colourTable + 2 * i, 2);
        // Indexes past the end use the last entry: with the 20 static colours, index 300 reads
        // entry 19. The subtraction cannot wrap, as CreatePalette refuses an empty palette and no
        // function shrinks one.
        const PALETTEENTRY& e = palette->entries[std::min<size_t>(index, palette->entries.size() - 1)];
        colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    return true;
}

// Allocates a bitmap with zeroed pixels and the default masks for its depth; null when the pixel
// memory cannot be had. Callers must have checked depth and size before, and must add the colour
// table and, for DIB sections, the header and their own masks.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bits, bool topDown) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bits = bits;
    bitmap->topDown = topDown;
    bitmap->stride = platform::gdi::DibRowBytes(bits, width);
    bitmap->masks = platform::gdi::DefaultMasks(bits);
    try {
        bitmap->pixels.assign(bitmap->stride * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return bitmap;
}

// The standard table of a new indexed device-dependent bitmap: black and
// white for monochrome, the static colours (padded with black) otherwise.
std::vector<RGBQUAD> DefaultColours(int bits) {
    // Index 0 is black and index 1 white, so the zeroed pixels of a new monochrome bitmap show as
    // black.
    if (bits == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    std::vector<RGBQUAD> colours(size_t{1} << bits);
    for (size_t i = 0; i < colours.size() && i < 20; ++i) {
        // 0-9 then 246-255 of the system palette, spread over both ends.
        const size_t slot = i < 10 ? i : colours.size() - 20 + i;
        const PALETTEENTRY& e = kStaticColours[i];
        colours[slot] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    return colours;
}

// The pixels a DC draws into, fixed for one operation.  A surface DC's area is
// held (BeginDraw) until Finish.
class Target {
public:
    // Called without the mutex.
    Target(std::shared_ptr<DeviceContext> dc, std::shared_ptr<Bitmap> bitmap)
        : dc_(std::move(dc)), bitmap_(std::move(bitmap)) {
        // With no DC the target simply stays invalid; callers test valid() before touching the
        // raster.
        if (!dc_) return;
        if (dc_->surface) {
            platform::DeviceView view;
            // A refusal returns before drawing_ is set, so Finish will not call EndDraw for a
            // drawing that never began.
            if (!dc_->surface->BeginDraw(view)) return;
            drawing_ = true;
            raster_.top = view.bits;
            raster_.stride = view.stride;
            raster_.width = view.width;
            raster_.height = view.height;
            // Surface pixels are handled as 24 bits each, so neither a colour table nor masks are
            // filled in.
            raster_.bits = 24;
            valid_ = true;
        } else if (bitmap_) {
            // The raster points into the bitmap's own pixels. The bitmap_ member keeps them alive
            // even if the handle is deleted while drawing goes on.
            raster_ = bitmap_->View();
            valid_ = true;
        }
    }
    // Ends the drawing on early returns too. The null rectangle tells the surface that nothing
    // changed.
    ~Target() { Finish(nullptr); }
    // A copy would carry drawing_ along and end the same drawing twice.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool valid() const { return valid_; }
    const Raster& raster() const { return raster_; }
    void Finish(const RECT* changed) {
        if (drawing_) {
            // Cleared first, so the destructor's call after an explicit Finish does nothing and
            // EndDraw runs once for each successful BeginDraw.
            drawing_ = false;
            dc_->surface->EndDraw(changed);
        }
    }

private:
    std::shared_ptr<DeviceContext> dc_;
    std::shared_ptr<Bitmap> bitmap_;
    Raster raster_;
    bool valid_ = false;
    bool drawing_ = false;
};

// A DC and its selected bitmap, looked up together.
struct Snapshot {
    std::shared_ptr<DeviceContext> dc;
    std::shared_ptr<Bitmap> bitmap;
};

// Resolves a DC and its bitmap under one lock, so the pair belongs together even if another thread
// selects a different bitmap right after. The lock is released on return, which lets callers
// construct a Target. An unknown handle leaves both members null.
Snapshot Look(HDC handle) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Snapshot snap;
    snap.dc = state.Find<DeviceContext>(handle);
    if (snap.dc && !snap.dc->surface) snap.bitmap = state.Find<Bitmap>(snap.dc->bitmap);
    return snap;
}

// The changed block of a copy onto a target of the given size, clipped.
RECT Changed(int x, int y, int width, int height, const Raster& raster) {
    const auto clip = [](long long v, int hi) { return static_cast<LONG>(std::clamp<long long>(v, 0, hi)); };
    // The sums are made in 64 bits, because x + width can exceed an int.
    long long left = x, top = y, right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    // A negative extent runs from x towards the left and includes x itself. For x 10 and width -3
    // the swap gives 7 to 10, and the increments make it 8 to 11, which covers pixels 8, 9 and 10
    // with an exclusive right edge.
    if (right < left) std::swap(left, right), ++left, ++right;
    if (bottom < top) std::swap(top, bottom), ++top, ++bottom;
    // Every edge is clamped by itself, so a block wholly outside the target collapses to an empty
    // rectangle instead of an inverted one.
    return RECT{clip(left, raster.width), clip(top, raster.height), clip(right, raster.width),
                clip(bottom, raster.height)};
}

// A raster over `rows` stored rows of a DIB's pixels.
Raster DibRaster(const DibFormat& format, const std::vector<RGBQUAD>& colours, const void* bits, int rows) {
    Raster raster;
    const auto stride = static_cast<ptrdiff_t>(platform::gdi::DibRowBytes(format.bits, format.width));
    // The raster type holds a writable pointer, so const is cast away. This raster serves only as
    // the source of a copy; do not pass it as a target, since the pixels belong to the caller.
    BYTE* first = static_cast<BYTE*>(const_cast<void*>(bits));
    // Counts from the rows actually given and not from the height in the header, because
    // SetDIBitsToDevice may supply only a band. For 10 rows of a 100-row bottom-up image, the top
    // row is the tenth one in the buffer.
    raster.top = format.topDown ? first : first + stride * (rows - 1);
    raster.stride = format.topDown ? stride : -stride;
    raster.width = format.width;
    raster.height = rows;
    raster.bits = format.bits;
    raster.masks = format.masks;
    raster.colourCount = static_cast<int>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        raster.colours[i] = colours[i].rgbBlue | (colours[i].rgbGreen << 8) |
                            (static_cast<uint32_t>(colours[i].rgbRed) << 16);
    }
    return raster;
}

// Draws a DIB's rows onto a DC.  sourceY is in the raster's top-down rows.
int DrawDib(HDC dc, int x, int y, int width, int height, const DibFormat& format, const void* bits, UINT usage,
            int rasterRows, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int answer) {
    // The colour table and the DC are resolved in one locked block, and the Target is made after
    // it, as its constructor calls into the surface. The caller's answer is returned once the
    // target is valid, even if the copy touched no pixel; 0 means a bad argument or a DC that
    // cannot be drawn on.
    if (bits == nullptr) return 0;
    std::vector<RGBQUAD> colours;
    Snapshot snap;
    {
        Objects& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        snap.dc = state.Find<DeviceContext>(dc);
        if (!snap.dc) return 0;
        if (!snap.dc->surface) snap.bitmap = state.Find<Bitmap>(snap.dc->bitmap);
        if (!ReadColourTable(state, format, usage, dc, colours)) return 0;
    }
    Target target(snap.dc, snap.bitmap);
    if (!target.valid()) return 0;
    const Raster source = DibRaster(format, colours, bits, rasterRows);
    const bool drawn =
        platform::gdi::CopyBlock(target.raster(), x, y, width, height, source, sourceX, sourceY, sourceWidth,
                                 sourceHeight);
    const RECT changed = Changed(x, y, width, height, target.raster());
    // Finish is still called when nothing was drawn, so that the surface gets its area back, but
    // without a rectangle to update.
    target.Finish(drawn ? &changed : nullptr);
    return answer;
}

}  // namespace

// ---- Device contexts and objects ---------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Null is accepted as a request for a DC like the screen's. Another handle is only checked for
    // being a DC; nothing is copied from it.
    if (dc != nullptr && !state.Find<DeviceContext>(dc)) return nullptr;
    auto context = std::make_shared<DeviceContext>(nullptr);
    context->bitmap = state.stockBitmap;
    return static_cast<HDC>(state.Add(std::move(context)));
}

BOOL DeleteDC(HDC dc) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    if (!context) return FALSE;
    // Releases the bitmap along with the DC. Handles are not reused, so a bitmap left marked with
    // a dead DC could never again be deleted or selected elsewhere. The selectedIn test also skips
    // the stock bitmap, which has no owner.
    if (auto bitmap = state.Find<Bitmap>(context->bitmap); bitmap && bitmap->selectedIn == dc) {
        bitmap->selectedIn = nullptr;
    }
    state.table.erase(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    // Cleared before any check, so each failing path leaves the caller with null and not with an
    // old address.
    if (bits != nullptr) *bits = nullptr;
    DibFormat format;
    // Only memory allocated here can back the bitmap; a file mapping section or an offset into one
    // is refused.
    if (section != nullptr || offset != 0 || !ReadDibFormat(info, format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Allocated before the mutex is taken, so clearing a large image does not hold up other
    // threads.
    auto bitmap = MakeBitmap(format.width, format.height, format.bits, format.topDown);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->dibSection = true;
    // Replaces the defaults set by MakeBitmap, as the header may have brought masks of its own.
    bitmap->masks = format.masks;
    // GetObjectA returns this header. It is brought down to the plain size whatever larger header
    // came in, and its image size and colour count are set to the values in use, for instance 256
    // where the caller passed 0 colours at 8 bits.
    bitmap->header = info->bmiHeader;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(bitmap->pixels.size());
    bitmap->header.biClrUsed = static_cast<DWORD>(format.colourCount);
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (dc != nullptr && !state.Find<DeviceContext>(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!ReadColourTable(state, format, usage, dc, bitmap->colours)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Read before the next line moves the pointer away. The address stays good as long as the
    // bitmap exists, because the table entry shares the same object.
    if (bits != nullptr) *bits = bitmap->pixels.data();
    return static_cast<HBITMAP>(state.Add(std::move(bitmap)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    // The depth is tested before the row size is computed from it, and the size limit is the same
    // as for DIBs.
    if (width <= 0 || height <= 0 || planes != 1 || !SupportedDepth(static_cast<int>(bitCount)) ||
        platform::gdi::DibRowBytes(static_cast<int>(bitCount), width) * static_cast<size_t>(height) > kMaxImageBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = MakeBitmap(width, height, static_cast<int>(bitCount), true);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bitCount <= 8) bitmap->colours = DefaultColours(static_cast<int>(bitCount));
    if (bits != nullptr) {
        // The caller's rows are padded to a multiple of 2 bytes.
        const size_t sourceRow = (static_cast<size_t>(width) * bitCount + 15) / 16 * 2;
        for (int row = 0; row < height; ++row) {
            std::memcpy(bitmap->pixels.data() + bitmap->stride * row,
                        static_cast<const BYTE*>(bits) + sourceRow * row, sourceRow);
        }
    }
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HBITMAP>(state.Add(std::move(bitmap)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    const Snapshot snap = Look(dc);
    if (!snap.dc) return nullptr;
    // A surface DC has no bitmap and yields 24 bits. A memory DC passes on the depth of its
    // selected bitmap, so a fresh one, still holding the stock bitmap, yields a monochrome bitmap.
    const int bits = snap.bitmap ? snap.bitmap->bits : 24;
    return CreateBitmap(width, height, 1, static_cast<UINT>(bits), nullptr);
}

// Puts an object into the DC slot for its kind, found from the object itself and not from the
// caller. Null is returned for an unknown handle or a refused selection, and the DC is then
// unchanged.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    auto it = state.table.find(reinterpret_cast<uintptr_t>(object));
    if (!context || it == state.table.end()) return nullptr;
    GdiObject& chosen = *it->second;
    switch (chosen.type) {
        case OBJ_BITMAP: {
            if (context->surface) return nullptr;  // only memory DCs hold bitmaps
            auto& bitmap = static_cast<Bitmap&>(chosen);
            // A bitmap can be in one DC at a time; selecting it again into the DC that already
            // holds it is allowed.
            if (!bitmap.stock && bitmap.selectedIn != nullptr && bitmap.selectedIn != dc) return nullptr;
            HGDIOBJ previous = context->bitmap;
            // The old bitmap is released before the new one is marked. When both are the same
            // bitmap, the mark is cleared and set again; in the opposite order it would end up
            // cleared while still selected.
            if (auto old = state.Find<Bitmap>(previous); old && old->selectedIn == dc) old->selectedIn = nullptr;
            if (!bitmap.stock) bitmap.selectedIn = dc;
            context->bitmap = object;
            return previous;
        }
        case OBJ_BRUSH: return std::exchange(context->brush, object);
        case OBJ_PEN: return std::exchange(context->pen, object);
        case OBJ_FONT: {
            // A DC starts with the stock font, which is what the first selection answers.
            const HGDIOBJ previous = std::exchange(context->font, object);
            return previous ? previous : state.stock[SYSTEM_FONT];
        }
        // Palettes end up here as well, since they are selected through SelectPalette.
        default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.table.find(reinterpret_cast<uintptr_t>(object));
    if (it == state.table.end()) return FALSE;
    GdiObject& found = *it->second;
    // Deleting a stock object counts as success but removes nothing, so code that deletes whatever
    // it was handed does no damage to shared objects.
    if (found.stock) return TRUE;
    if (found.type == OBJ_DC || found.type == OBJ_MEMDC) return FALSE;  // DeleteDC's
    // The caller has to select another bitmap into the DC, or delete the DC, before this one can
    // go.
    if (found.type == OBJ_BITMAP && static_cast<Bitmap&>(found).selectedIn != nullptr) return FALSE;
    state.table.erase(it);
    return TRUE;
}

// Describes an object in the structure that belongs to its kind and returns the number of bytes. A
// null buffer asks for the needed size only. For the fixed structures a buffer that is too small
// gets nothing written and the answer 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.table.find(reinterpret_cast<uintptr_t>(object));
    if (it == state.table.end() || size < 0) return 0;
    const auto fits = [&](size_t needed) { return buffer == nullptr || static_cast<size_t>(size) >= needed; };
    switch (it->second->type) {
        case OBJ_BITMAP: {
            auto& bitmap = static_cast<Bitmap&>(*it->second);
            // The pixel address is given only for DIB sections; for other bitmaps it is null.
            BITMAP bm{0,
                      bitmap.width,
                      bitmap.height,
                      static_cast<LONG>(bitmap.stride),
                      1,
                      static_cast<WORD>(bitmap.bits),
                      bitmap.dibSection ? bitmap.pixels.data() : nullptr};
            // A DIB section answers with the longer structure if it fits. With a buffer that holds
            // only a BITMAP it falls through to the short form below, so callers who know just
            // that structure still get an answer.
            if (bitmap.dibSection && (buffer == nullptr || static_cast<size_t>(size) >= sizeof(DIBSECTION))) {
                if (buffer == nullptr) return sizeof(DIBSECTION);
                DIBSECTION ds{};
                ds.dsBm = bm;
                ds.dsBmih = bitmap.header;
                // The masks are reported only when the header says they apply; otherwise the
                // fields stay zero.
                if (bitmap.header.biCompression == BI_BITFIELDS) {
                    std::copy(bitmap.masks.begin(), bitmap.masks.end(), ds.dsBitfields);
                }
                std::memcpy(buffer, &ds, sizeof(ds));
                return sizeof(DIBSECTION);
            }
            if (!fits(sizeof(BITMAP))) return 0;
            if (buffer != nullptr) std::memcpy(buffer, &bm, sizeof(bm));
            return sizeof(BITMAP);
        }
        case OBJ_PAL: {
            if (!fits(sizeof(WORD))) return 0;
            // Fits a WORD, since CreatePalette admits at most 1024 entries.
            const auto count = static_cast<WORD>(static_cast<Palette&>(*it->second).entries.size());
            if (buffer != nullptr) std::memcpy(buffer, &count, sizeof(count));
            return sizeof(WORD);
        }
        case OBJ_BRUSH: {
            if (!fits(sizeof(LOGBRUSH))) return 0;
            const auto& brush = static_cast<Brush&>(*it->second);
            const LOGBRUSH logBrush{brush.style, brush.colour, 0};
            if (buffer != nullptr) std::memcpy(buffer, &logBrush, sizeof(logBrush));
            return sizeof(LOGBRUSH);
        }
        case OBJ_PEN: {
            if (!fits(sizeof(LOGPEN))) return 0;
            const auto& pen = static_cast<Pen&>(*it->second);
            const LOGPEN logPen{pen.style, POINT{pen.width, 0}, pen.colour};
            if (buffer != nullptr) std::memcpy(buffer, &logPen, sizeof(logPen));
            return sizeof(LOGPEN);
        }
        case OBJ_FONT: {
            const auto& font = static_cast<Font&>(*it->second);
            // The face fills its own description, and is called with the mutex held, so its
            // Describe must not call back into functions that take the mutex.
            return font.face ? font.face->Describe(size, buffer) : 0;
        }
        default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.table.find(reinterpret_cast<uintptr_t>(object));
    return it == state.table.end() ? 0 : it->second->type;
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    // Read without the mutex, as the array is written only while the state is being built.
    return State().stock[index];  // fixed once the state exists
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    if (!context) return nullptr;
    switch (type) {
        case OBJ_BITMAP: return context->bitmap;
        case OBJ_PAL: return context->palette ? context->palette : state.stock[DEFAULT_PALETTE];
        case OBJ_BRUSH: return context->brush ? context->brush : state.stock[WHITE_BRUSH];
        case OBJ_PEN: return context->pen ? context->pen : state.stock[BLACK_PEN];
        case OBJ_FONT: return context->font ? context->font : state.stock[SYSTEM_FONT];
        default: return nullptr;
    }
}

// ---- Brushes -------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto brush = std::make_shared<Brush>();
    // Keeps the three colour bytes and drops the top byte, so GetObjectA reports a plain RGB
    // value.
    brush->colour = colour & 0x00FFFFFF;
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HBRUSH>(state.Add(std::move(brush)));
}

// ---- Pens ------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) return nullptr;
    auto pen = std::make_shared<Pen>();
    pen->style = static_cast<UINT>(style);
    // Zero and negative widths become 1, matching the GDI convention that a pen of width 0 draws
    // one pixel wide.
    pen->width = std::max(width, 1);
    pen->colour = colour & 0x00FFFFFF;
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HPEN>(state.Add(std::move(pen)));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    Snapshot snap;
    // Style and colour are copied out under the lock, so the fill needs no reference to the brush
    // once the lock is released.
    Brush fill;
    {
        Objects& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.Find<Brush>(brush);
        snap.dc = state.Find<DeviceContext>(dc);
        if (!found || !snap.dc) return 0;
        if (!snap.dc->surface) snap.bitmap = state.Find<Bitmap>(snap.dc->bitmap);
        fill.style = found->style;
        fill.colour = found->colour;
    }
    Target target(snap.dc, snap.bitmap);
    if (!target.valid()) return 0;
    // An empty rectangle or a null brush counts as success with nothing to do. The test comes
    // after the target check, so an unusable DC still answers 0, and the Target's destructor ends
    // the drawing.
    if (fill.style == BS_NULL || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    // Differences are taken in 64 bits: from -2000000000 to 2000000000 is 4000000000, too much for
    // an int, and is then capped at INT32_MAX.
    const long long width = static_cast<long long>(rect->right) - rect->left;
    const long long height = static_cast<long long>(rect->bottom) - rect->top;
    const auto w = static_cast<int>(std::min<long long>(width, INT32_MAX));
    const auto h = static_cast<int>(std::min<long long>(height, INT32_MAX));
    platform::gdi::FillBlock(target.raster(), rect->left, rect->top, w, h, FromColorRef(fill.colour));
    const RECT changed = Changed(rect->left, rect->top, w, h, target.raster());
    target.Finish(&changed);
    return 1;
}

// ---- Block copies ----------------------------------------------------------------

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    const Snapshot to = Look(target);
    if (!to.dc) return FALSE;
    // These two operations use no source, so they are handled before the source handle is looked
    // up, and it may be null.
    if (rop == BLACKNESS || rop == WHITENESS) {
        Target drawn(to.dc, to.bitmap);
        if (!drawn.valid()) return FALSE;
        platform::gdi::FillBlock(drawn.raster(), x, y, width, height, rop == BLACKNESS ? 0 : 0xFFFFFF);
        const RECT changed = Changed(x, y, width, height, drawn.raster());
        drawn.Finish(&changed);
        return TRUE;
    }
    if (rop != SRCCOPY) return FALSE;
    const Snapshot from = Look(source);
    if (!from.dc) return FALSE;
    // The source is opened as a Target as well, because a surface's pixels are reachable only
    // between BeginDraw and EndDraw. Finish is not called on it here; its destructor reports no
    // change.
    Target read(from.dc, from.bitmap);
    if (!read.valid()) return FALSE;
    Target drawn(to.dc, to.bitmap);
    if (!drawn.valid()) return FALSE;
    const bool copied = platform::gdi::CopyBlock(drawn.raster(), x, y, width, height, read.raster(), sourceX, sourceY,
                                                 width, height);
    const RECT changed = Changed(x, y, width, height, drawn.raster());
    // A copy that drew nothing reports no rectangle, yet the call still succeeds.
    drawn.Finish(copied ? &changed : nullptr);
    return TRUE;
}

namespace platform {

// Copies several rectangles, each to the same coordinates it has in the source. Both sides are
// opened once for the whole list, so a surface sees a single drawing with one combined rectangle
// instead of one update per block.
BOOL CopyBlocks(HDC target, HDC source, const RECT* blocks, size_t count) {
    const Snapshot to = Look(target);
    const Snapshot from = Look(source);
    if (!to.dc || !from.dc) return FALSE;
    Target read(from.dc, from.bitmap);
    if (!read.valid()) return FALSE;
    Target drawn(to.dc, to.bitmap);
    if (!drawn.valid()) return FALSE;
    RECT changed{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const RECT& block = blocks[i];
        const long long width = static_cast<long long>(block.right) - block.left;
        const long long height = static_cast<long long>(block.bottom) - block.top;
        // Empty, inverted or oversized blocks are passed over and do not fail the rest of the
        // list.
        if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) continue;
        const auto w = static_cast<int>(width), h = static_cast<int>(height);
        if (!platform::gdi::CopyBlock(drawn.raster(), block.left, block.top, w, h, read.raster(), block.left, block.top,
                                      w, h))
            continue;
        const RECT part = Changed(block.left, block.top, w, h, drawn.raster());
        if (part.right <= part.left || part.bottom <= part.top) continue;
        // The first block replaces the empty start value; uniting with it would stretch the result
        // to the origin. Blocks (10, 10, 20, 20) and (50, 5, 60, 15) unite to (10, 5, 60, 20),
        // which may cover pixels that no block touched.
        changed = changed.right <= changed.left
                      ? part
                      : RECT{std::min(changed.left, part.left), std::min(changed.top, part.top),
                             std::max(changed.right, part.right), std::max(changed.bottom, part.bottom)};
    }
    drawn.Finish(changed.right > changed.left ? &changed : nullptr);
    return TRUE;
}

}  // namespace platform

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DibFormat format;
    if (rop != SRCCOPY || !ReadDibFormat(info, format)) return 0;
    // A bottom-up DIB's source rectangle starts at its bottom-left pixel.
    int top = sourceY;
    if (!format.topDown) {
        // With 100 rows, sourceY 10 and height 20, the rectangle covers rows 10 to 29 from the
        // bottom, so its top row is 100 - 10 - 20 = 70 counted from the top. The 64-bit result is
        // clamped before it is narrowed to an int.
        const long long first = static_cast<long long>(format.height) - sourceY - sourceHeight;
        top = static_cast<int>(std::clamp<long long>(first, INT32_MIN, INT32_MAX));
    }
    return DrawDib(dc, x, y, width, height, format, bits, usage, format.height, sourceX, top, sourceWidth,
                   sourceHeight, format.height);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DibFormat format;
    // The band must lie within the image height. The sum is formed in 64 bits so that a huge
    // startScan cannot wrap round to a small value.
    if (!ReadDibFormat(info, format) || width > INT32_MAX || height > INT32_MAX ||
        static_cast<unsigned long long>(startScan) + lines > static_cast<unsigned long long>(format.height)) {
        return 0;
    }
    // With no rows, the start address computed in DibRaster would lie before a bottom-up buffer.
    if (lines == 0) return 0;
    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    const auto rows = static_cast<int>(lines);
    // The given rows are stored rows startScan.. (counted from the bottom for
    // a bottom-up DIB); turn the source rectangle into rows of that raster.
    long long top;
    if (format.topDown) {
        top = static_cast<long long>(sourceY) - startScan;
    } else {
        const long long bottomRow = static_cast<long long>(sourceY) - startScan;  // lowest row, from the bottom
        top = static_cast<long long>(rows) - bottomRow - h;
    }
    const int sourceTop = static_cast<int>(std::clamp<long long>(top, INT32_MIN, INT32_MAX));
    return DrawDib(dc, x, y, w, h, format, bits, usage, rows, sourceX, sourceTop, w, h, rows);
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    auto bitmap = context ? state.Find<Bitmap>(context->bitmap) : nullptr;
    // Only a DIB section in a memory DC has a table that may be changed. The start test also
    // refuses bitmaps without a table and keeps the subtraction below from wrapping.
    if (!bitmap || !bitmap->dibSection || colours == nullptr || start >= bitmap->colours.size()) return 0;
    // Entries past the end are left out: with 256 colours, start 250 and count 20, six are written
    // and 6 is returned.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(bitmap->colours.size()) - start);
    for (UINT i = 0; i < n; ++i) {
        // Only the table changes; the pixels keep their indexes and take on the new colours the
        // next time the bitmap is read.
        bitmap->colours[start + i] = colours[i];
        bitmap->colours[start + i].rgbReserved = 0;
    }
    return n;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    auto bitmap = context ? state.Find<Bitmap>(context->bitmap) : nullptr;
    if (!bitmap || !bitmap->dibSection || colours == nullptr || start >= bitmap->colours.size()) return 0;
    // Cut to the end of the table in the same way as in SetDIBColorTable, so the caller's array
    // needs room for no more than count entries.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(bitmap->colours.size()) - start);
    std::copy_n(bitmap->colours.begin() + start, n, colours);
    return n;
}

// ---- Palettes --------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // 0x300 is the version number GDI defines for this structure. Refusing zero entries upholds
    // the rule that palettes are never empty, which ReadColourTable depends on.
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto created = std::make_shared<Palette>();
    created->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HPALETTE>(state.Add(std::move(created)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.Find<Palette>(palette);
    if (!found) return 0;
    const auto size = static_cast<UINT>(found->entries.size());
    // A null array asks for the palette's size, whatever start and count say.
    if (entries == nullptr) return size;
    if (start >= size) return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(found->entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.Find<Palette>(palette);
    // The default palette is stock and serves every DC that has none of its own, so changing it
    // would recolour them all.
    if (!found || found->stock || entries == nullptr || start >= found->entries.size()) return 0;
    // The number of entries stays as created; anything beyond the end is ignored.
    const UINT n = std::min(count, static_cast<UINT>(found->entries.size()) - start);
    std::copy_n(entries, n, found->entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.Find<Palette>(palette);
    if (!found) return CLR_INVALID;
    // Entries are converted to the raster layout first, because PALETTEENTRY starts with red and
    // the search compares 0x00RRGGBB values.
    std::vector<uint32_t> colours(found->entries.size());
    std::transform(found->entries.begin(), found->entries.end(), colours.begin(), [](const PALETTEENTRY& e) {
        return e.peBlue | (e.peGreen << 8) | (static_cast<uint32_t>(e.peRed) << 16);
    });
    return static_cast<UINT>(
        platform::gdi::NearestColour(colours.data(), static_cast<int>(colours.size()), FromColorRef(colour)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*forceBackground*/) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    // Checking the type here means that only a palette can enter the DC's palette slot.
    if (!context || !state.Find<Palette>(palette)) return nullptr;
    HGDIOBJ previous = std::exchange(context->palette, palette);
    // The first selection answers the default palette, so a caller can hand the result back later
    // to restore the DC.
    return static_cast<HPALETTE>(previous ? previous : state.stock[DEFAULT_PALETTE]);
}

UINT RealizePalette(HDC dc) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // For a known DC the answer is 0, meaning that no entry had to be remapped.
    return state.Find<DeviceContext>(dc) ? 0 : GDI_ERROR;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
    constexpr UINT kSize = 256;
    {
        Objects& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.Find<DeviceContext>(dc)) return 0;
    }
    if (entries == nullptr) return kSize;
    if (start >= kSize) return 0;
    const UINT n = std::min(count, kSize - start);
    for (UINT i = 0; i < n; ++i) {
        const UINT index = start + i;
        // The static colours sit at both ends of the 256 entries: index 9 reads static colour 9,
        // index 246 reads 246 - 236 = 10 and index 255 reads 19. Those between are black.
        entries[i] = index < 10 ? kStaticColours[index]
                     : index >= 246 ? kStaticColours[index - 236]
                                    : PALETTEENTRY{0, 0, 0, 0};
    }
    return n;
}

UINT GetSystemPaletteUse(HDC dc) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.Find<DeviceContext>(dc) ? SYSPAL_STATIC : SYSPAL_ERROR;
}

// ---- Device --------------------------------------------------------------------

int GetDeviceCaps(HDC dc, int index) {
    int paletteReserved = -1;
    {
        Objects& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto context = state.Find<DeviceContext>(dc);
        if (!context) return 0;
        // Copied out so that the mutex is free again before GetSystemMetrics is called below.
        paletteReserved = context->paletteReserved;
    }
    constexpr int kDotsPerInch = 96;
    constexpr int kDesktopRaster =
        RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    // A palette device overrides only the values listed here. Other indexes leave the switch and
    // get the desktop's answers from the one below.
    if (paletteReserved >= 0) {
        // An 8-bit device with a 256-entry hardware palette, of which the
        // reserved entries are the static colours.
        switch (index) {
            case BITSPIXEL: return 8;
            case NUMCOLORS: return paletteReserved;
            case RASTERCAPS: return kDesktopRaster | RC_PALETTE;
            case SIZEPALETTE: return 256;
            case NUMRESERVED: return paletteReserved;
            case COLORRES: return 18;
            default: break;
        }
    }
    switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
        // Millimetres at 96 dots per inch, with 25.4 mm to the inch written as 254 / 10 to stay in
        // integers: 1920 pixels give 1920 * 254 / 960 = 508.
        case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / (kDotsPerInch * 10);
        case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / (kDotsPerInch * 10);
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case RASTERCAPS: return kDesktopRaster;
        case LOGPIXELSX:
        case LOGPIXELSY: return kDotsPerInch;
        case SIZEPALETTE:
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        default: return 0;
    }
}

BOOL GdiFlush() {
    std::vector<std::shared_ptr<platform::DeviceSurface>> surfaces;
    {
        Objects& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        for (const auto& [key, object] : state.table) {
            // The type test alone is enough for the cast and for a non-null surface, because
            // CreateSurfaceDC refuses null and a DC without a surface is OBJ_MEMDC.
            if (object->type == OBJ_DC) surfaces.push_back(static_cast<DeviceContext&>(*object).surface);
        }
    }
    // Flushed after the lock is released, so a slow surface does not block other calls. The
    // collected references keep the surfaces alive if their DCs are deleted meanwhile.
    for (const auto& surface : surfaces) surface->Flush();
    return TRUE;
}

namespace platform {

HDC CreatePaletteDeviceDC(int reservedEntries) {
    if (reservedEntries < 0 || reservedEntries > 256) return nullptr;
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = std::make_shared<DeviceContext>(nullptr);
    // It is a memory DC in all respects but one: the reserved count set next makes GetDeviceCaps
    // describe an 8-bit palette device.
    context->bitmap = state.stockBitmap;
    context->paletteReserved = reservedEntries;
    return static_cast<HDC>(state.Add(std::move(context)));
}

HDC CreateSurfaceDC(std::shared_ptr<DeviceSurface> surface) {
    if (!surface) return nullptr;
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HDC>(state.Add(std::make_shared<DeviceContext>(std::move(surface))));
}

HFONT AddFontObject(std::shared_ptr<FontObject> face) {
    // Refused because a font object without a face stands for a stock font.
    if (!face) return nullptr;
    auto font = std::make_shared<Font>();
    font->face = std::move(face);
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HFONT>(state.Add(std::move(font)));
}

std::shared_ptr<FontObject> FontObjectOf(HGDIOBJ handle) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto font = state.Find<Font>(handle);
    // Null covers both an unknown handle and a stock font, so callers cannot tell the two apart
    // here.
    return font ? font->face : nullptr;
}

std::shared_ptr<DeviceSurface> SurfaceOfDC(HDC dc) {
    Objects& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto context = state.Find<DeviceContext>(dc);
    // Memory DCs also answer null, as they have no surface.
    return context ? context->surface : nullptr;
}

}  // namespace platform
