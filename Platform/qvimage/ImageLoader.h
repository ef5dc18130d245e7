#pragma once
// The image library's picture loader: reads JPEG, PNG, TIFF and BMP files
// into packed DIBs and writes JPEG, PNG and TIFF files from them.  CMYK and
// YCCK JPEGs are converted to RGB (inks stored inverted when the file has
// Adobe's segment, as Adobe's programs write them, as they are otherwise).
//
// Loaded pictures are bottom-up 24-bit packed DIBs (a 40-byte
// BITMAPINFOHEADER, no colour table, rows padded to 4 bytes).  A PNG with
// transparency (an alpha channel or a tRNS chunk), or a TIFF with an extra
// (alpha) sample, also gives an 8-bit mask
// DIB: 256 grey colours, mask value 255 - alpha (0 opaque, 255 transparent).
// Both blocks come from operator new[] as BYTE arrays, which is how the DIB
// library allocates, so DibFree (delete[]) releases them once the caller has
// taken them over with KeepDibMemory.
//
// Loading is lazy: the constructors read the file's bytes and detect its
// type; the picture is decoded on the first question about it, so that
// PreferedLoadingSize can still ask for a reduced decode.
#include <cstddef>
#include <memory>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/GdiTypes.h"

class ImageLoader {
public:
    // Picture type numbers, as GetType reports them and Save takes them.
    // The loader reads and writes JPEG, TIFF and PNG, and reads BMP; the
    // other numbers name formats it knows by number only (loading or saving
    // them fails through HadError).
    enum : int {
        kTypeNone = 0,
        kTypeJpeg = 1,
        kTypeTiff = 2,
        kTypeKzm = 3,
        kTypePsd = 4,
        kTypeKzn = 5,
        kTypeKzw = 6,
        kTypeBmp = 7,
        kTypeKzn2 = 8,
        kTypeGif = 9,
        kTypePng = 10,
        kTypeQvx = 11,
        kTypeGif2 = 12,
        kTypeJp2 = 13,
        kTypeRas = 14,
        kTypePpm = 15,
        kTypePcd = 16,
    };

    // HadError values.
    enum : int {
        kErrorNone = 0,
        kErrorRead = 1,    // the file could not be read
        kErrorFormat = 2,  // not a format the loader knows (or saves)
        kErrorData = 3,    // damaged, truncated or too large picture data
        kErrorWrite = 4,   // Save had nothing to encode or could not write
    };

    // A picture whose decode would take more than this many bytes in all
    // (picture, mask, staging and the decoder's whole-image buffers), whose
    // header announces more pixels than the file's data can hold, or more
    // than the picture limit (platform::MaxPicturePixels, a setting), is
    // refused (kErrorData) before anything is allocated for it; the reason
    // goes to the trace channel "ImageLoader".
    static constexpr std::size_t kMaxImageBytes = 512u * 1024u * 1024u;

    // An empty loader, for saving.
    ImageLoader();
    // Loads the picture held in `file` from its current position to its end.
    explicit ImageLoader(CFile* file);
    // Loads a picture file by name; `flags` and `reserved` are not used.
    ImageLoader(const char* path, LONG flags, bool reserved);
    // Frees the loaded DIBs unless KeepDibMemory handed them over.
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Asks for a smaller decode where the format can do it cheaply (JPEG:
    // 1/2, 1/4 or 1/8): the smallest scale whose size is not below the asked
    // one.  A side of 0 or less sets no bound.  Takes effect for the next
    // decode (a picture decoded already and not handed over is decoded again).
    void PreferedLoadingSize(int width, int height);

    // Camera raw pictures are not supported: these settings are accepted
    // and change nothing.
    void RAW_SetWhitebalance(bool, bool, double, double, double) {}
    void RAW_SetBrightness(double, double) {}
    void RAW_Initialize() {}

    // kErrorNone, or why loading (or the last Save) failed.
    int HadError();
    // The decoded picture, or null when loading failed.
    BITMAPINFOHEADER* ImageDIB();
    // The transparency mask, or null when the picture has none.
    BITMAPINFOHEADER* MaskDIB();
    // Whether the picture file carries transparency (then MaskDIB is set).
    bool HasAlphaChannel();
    // The decoded size (after a reduced decode); 0 when nothing loaded.
    int Width();
    int Height();
    // Hands both DIBs over to the caller, who frees them with DibFree
    // (delete[]); ImageDIB and MaskDIB still answer them.
    void KeepDibMemory();
    // The type number detected from the file's bytes; kTypeNone for an
    // unknown format or an empty loader.
    int GetType() const { return type_; }

    // Saving.  The DIBs stay the caller's; the image may be a bottom-up or
    // top-down BI_RGB DIB of 1, 4, 8, 24 or 32 bits, the mask an 8-bit DIB
    // of the same size (used for PNG and TIFF, as alpha 255 - mask).
    void SetJpgQuality(int quality) { jpegQuality_ = quality; }
    void SetImage(BITMAPINFOHEADER* image) { saveImage_ = image; }
    void SetMask(BITMAPINFOHEADER* mask) { saveMask_ = mask; }
    // Metadata is not supported: the blocks are accepted and not written.
    void PutExifData(unsigned char*, unsigned int) {}
    void PutIPTCData(unsigned char*, unsigned int) {}
    // Encodes the image as `type` (kTypeJpeg, kTypePng or kTypeTiff) and writes the
    // whole file into `file`; answers the bytes written, 0 on failure (and
    // HadError tells why).
    DWORD Save(CFile* file, int type);

    // Whether the name's extension is one of jpg, jpeg, png, bmp, tif, tiff (any
    // letter case).  `flags` is not used.
    static bool IsImage(CString name, LONG flags);

private:
    void ReadAll(CFile& file);
    void Decode();
    void FreeDibs();

    std::vector<unsigned char> bytes_;
    int type_ = kTypeNone;
    int error_ = kErrorNone;
    bool decoded_ = false;
    bool kept_ = false;
    int preferredWidth_ = 0;
    int preferredHeight_ = 0;
    BITMAPINFOHEADER* image_ = nullptr;
    BITMAPINFOHEADER* mask_ = nullptr;

    int jpegQuality_ = 75;
    BITMAPINFOHEADER* saveImage_ = nullptr;
    BITMAPINFOHEADER* saveMask_ = nullptr;
};
