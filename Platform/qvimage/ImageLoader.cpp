#include "Platform/qvimage/ImageLoader.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/PictureLimits.h"
#include "Platform/qvimage/TiffCodec.h"

// libjpeg and libpng report errors by longjmp.  Every function that calls
// setjmp keeps its state in a struct owned by its caller (so nothing of it
// is an automatic object changed between setjmp and longjmp), creates no
// object with a destructor after setjmp, and lets the caller's destructors
// release what the libraries allocated.  The callbacks that the libraries
// call never throw: allocation failures inside them are reported through
// the library's own error path.

namespace {

using Bytes = std::span<const unsigned char>;
using Block = std::unique_ptr<BYTE[]>;

constexpr const char* kTraceChannel = "ImageLoader";
constexpr std::size_t kHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kBmpFileHeaderSize = 14;

std::uint64_t RowBytes(std::uint64_t width, unsigned bits) {
    return platform::DibRowBytes(bits, static_cast<int64_t>(width));
}

BITMAPINFOHEADER* HeaderOf(const Block& block) { return reinterpret_cast<BITMAPINFOHEADER*>(block.get()); }

// The bytes NewDib takes for a DIB of that size.
std::uint64_t DibBytes(std::uint64_t width, std::uint64_t height, unsigned bits) {
    return kHeaderSize + (bits == 8 ? 256 * sizeof(RGBQUAD) : 0) + RowBytes(width, bits) * height;
}

// A new bottom-up DIB of 24 bits (no colour table) or 8 bits (256 greys),
// zeroed; null when it would exceed ImageLoader::kMaxImageBytes or memory
// runs out.  new BYTE[] so that DibFree can release it.
Block NewDib(std::uint64_t width, std::uint64_t height, unsigned bits) {
    const std::uint64_t stride = RowBytes(width, bits);
    if (width == 0 || height == 0 || stride * height > ImageLoader::kMaxImageBytes) return {};
    const std::size_t colours = bits == 8 ? 256 : 0;
    const std::size_t imageBytes = static_cast<std::size_t>(stride * height);
    Block block(new (std::nothrow) BYTE[kHeaderSize + colours * sizeof(RGBQUAD) + imageBytes]());
    if (!block) return {};
    BITMAPINFOHEADER* header = HeaderOf(block);
    header->biSize = kHeaderSize;
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(imageBytes);
    header->biClrUsed = static_cast<DWORD>(colours);
    auto* table = reinterpret_cast<RGBQUAD*>(block.get() + kHeaderSize);
    for (std::size_t i = 0; i < colours; ++i) {
        const auto grey = static_cast<BYTE>(i);
        table[i] = RGBQUAD{grey, grey, grey, 0};
    }
    return block;
}

BYTE* DibRow(const Block& block, std::size_t y) {
    const BITMAPINFOHEADER* header = HeaderOf(block);
    const std::size_t stride = static_cast<std::size_t>(RowBytes(header->biWidth, header->biBitCount));
    return block.get() + header->biSize + header->biClrUsed * sizeof(RGBQUAD) + y * stride;
}

// Where the parts of a BI_RGB DIB of 1, 4, 8, 24 or 32 bits lie.
struct DibView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    unsigned bits = 0;
    std::size_t stride = 0;
    std::uint32_t colourCount = 0;
    const unsigned char* colours = nullptr;  // RGBQUADs
    const unsigned char* pixels = nullptr;

    std::size_t ImageBytes() const { return stride * height; }
    // Row y counted from the bottom.
    const unsigned char* Row(std::uint32_t y) const {
        return pixels + static_cast<std::size_t>(topDown ? height - 1 - y : y) * stride;
    }
};

// Checks a header and fills the view's sizes (not its pointers); false for
// a header that describes no picture this library converts.
bool DescribeDib(const BITMAPINFOHEADER& header, DibView& view) {
    const unsigned bits = header.biBitCount;
    if (header.biSize < kHeaderSize || header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const std::uint32_t tableMax = bits <= 8 ? 1u << bits : 0;
    if (header.biClrUsed > tableMax) return false;
    view.width = static_cast<std::uint32_t>(header.biWidth);
    view.height = static_cast<std::uint32_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    view.topDown = header.biHeight < 0;
    view.bits = bits;
    const std::uint64_t stride = RowBytes(view.width, bits);
    if (stride * view.height > ImageLoader::kMaxImageBytes) return false;
    view.stride = static_cast<std::size_t>(stride);
    view.colourCount = header.biClrUsed != 0 ? header.biClrUsed : tableMax;
    return true;
}

// Row y (from the bottom) as packed blue, green, red bytes: the row itself
// for 24 bits, else converted into `scratch` (3 x width bytes).  Palette
// indexes beyond the colour table give black.
const unsigned char* BgrRow(const DibView& view, std::uint32_t y, unsigned char* scratch) {
    const unsigned char* source = view.Row(y);
    if (view.bits == 24) return source;
    unsigned char* out = scratch;
    for (std::uint32_t x = 0; x < view.width; ++x, out += 3) {
        if (view.bits == 32) {
            std::memcpy(out, source + 4 * static_cast<std::size_t>(x), 3);
            continue;
        }
        const std::size_t bit = static_cast<std::size_t>(x) * view.bits;
        const unsigned shift = 8 - view.bits - static_cast<unsigned>(bit % 8);
        const unsigned index = (source[bit / 8] >> shift) & ((1u << view.bits) - 1);
        if (index < view.colourCount)
            std::memcpy(out, view.colours + 4 * static_cast<std::size_t>(index), 3);
        else
            std::memset(out, 0, 3);
    }
    return scratch;
}

// Why a decoder refused a picture that its header declares, before
// allocating for it; kNone for damaged data.
enum class Refusal {
    kNone,
    kOverLimit,       // more pixels than the decompression-bomb limit
    kDataCannotHold,  // more pixels than the file's data can decode to
    kOverCap,         // the decode would take more than kMaxImageBytes
};

struct Verdict {
    Refusal refusal = Refusal::kNone;
    std::uint64_t width = 0;  // as declared
    std::uint64_t height = 0;

    // Records the declared size; false (with the refusal) above the limit.
    bool Admit(std::uint64_t declaredWidth, std::uint64_t declaredHeight) {
        width = declaredWidth;
        height = declaredHeight;
        return platform::WithinPictureLimit(width, height) || Refuse(Refusal::kOverLimit);
    }
    bool Refuse(Refusal why) {
        refusal = why;
        return false;
    }
};

struct Decoded {
    Block image;
    Block mask;
    Verdict verdict;
};

// ---- BMP -----------------------------------------------------------------

bool DecodeBmp(Bytes file, Decoded& out) {
    if (file.size() < kBmpFileHeaderSize + kHeaderSize) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, file.data() + kBmpFileHeaderSize, kHeaderSize);
    std::uint32_t pixelOffset;
    std::memcpy(&pixelOffset, file.data() + 10, sizeof pixelOffset);
    const std::int64_t declaredHeight = header.biHeight;
    if (!out.verdict.Admit(header.biWidth > 0 ? static_cast<std::uint64_t>(header.biWidth) : 0,
                           static_cast<std::uint64_t>(declaredHeight < 0 ? -declaredHeight : declaredHeight)))
        return false;
    DibView view;
    if (!DescribeDib(header, view)) return false;
    const std::uint64_t tableStart = kBmpFileHeaderSize + std::uint64_t{header.biSize};
    const std::uint64_t tableEnd = tableStart + std::uint64_t{view.colourCount} * sizeof(RGBQUAD);
    if (tableEnd > file.size() || pixelOffset < tableEnd || pixelOffset > file.size()) return false;
    if (view.ImageBytes() > file.size() - pixelOffset) return out.verdict.Refuse(Refusal::kDataCannotHold);
    view.colours = file.data() + tableStart;
    view.pixels = file.data() + pixelOffset;

    out.image = NewDib(view.width, view.height, 24);
    Block scratch(new (std::nothrow) BYTE[3 * std::size_t{view.width}]);
    if (!out.image || !scratch) return false;
    for (std::uint32_t y = 0; y < view.height; ++y)
        std::memcpy(DibRow(out.image, y), BgrRow(view, y, scratch.get()), 3 * std::size_t{view.width});
    return true;
}

// ---- Output buffer shared by the encoders ----------------------------------

// A malloc'd byte buffer that the encoders' callbacks fill; Reserve never
// throws, so it is safe inside the libraries.
struct OutBuffer {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;
    ~OutBuffer() { std::free(data); }

    bool Reserve(std::size_t needed) noexcept {
        if (needed <= capacity) return true;
        const std::size_t grown = std::max({needed, capacity * 2, std::size_t{64 * 1024}});
        void* moved = std::realloc(data, grown);
        if (!moved) return false;
        data = static_cast<unsigned char*>(moved);
        capacity = grown;
        return true;
    }
};

// ---- JPEG ----------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    QVDebugMonitor(kTraceChannel, "JPEG: %s", message);
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings that mean the data are cut short or damaged end the decode;
// libjpeg would otherwise fill the missing rows with grey and succeed.
void JpegEmitMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
        info->err->error_exit(info);
}

jpeg_error_mgr* SetUpJpegErrors(JpegErrors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = JpegErrorExit;
    manager->emit_message = JpegEmitMessage;
    return manager;
}

// 1, 2, 4 or 8: the smallest scale whose size is not below the asked size
// (sides of 0 or less set no bound).
unsigned JpegScaleDenominator(std::uint32_t width, std::uint32_t height, int askedWidth, int askedHeight) {
    if (askedWidth <= 0 && askedHeight <= 0) return 1;
    for (unsigned denominator : {8u, 4u, 2u}) {
        const std::uint64_t scaledWidth = (std::uint64_t{width} + denominator - 1) / denominator;
        const std::uint64_t scaledHeight = (std::uint64_t{height} + denominator - 1) / denominator;
        if ((askedWidth <= 0 || scaledWidth >= static_cast<std::uint64_t>(askedWidth)) &&
            (askedHeight <= 0 || scaledHeight >= static_cast<std::uint64_t>(askedHeight)))
            return denominator;
    }
    return 1;
}

struct JpegDecoder {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    Bytes file;
    int askedWidth = 0;
    int askedHeight = 0;
    Verdict* verdict = nullptr;
    Block image;
    Block inkRow;  // one decoded row of a CMYK picture, 4 bytes a pixel

    JpegDecoder() = default;
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder() { jpeg_destroy_decompress(&info); }
};

// Whether the file can hold the first scan that its header announces.  With
// Huffman coding every block of the scan's components takes one bit at least
// (its DC code), so the scan's blocks may not exceed 8 per byte of file.  A
// progressive first scan must be a DC scan.  Arithmetic coding has no such
// bound; the cap on the whole decode holds it.
bool JpegDataCanHold(const jpeg_decompress_struct& info, std::size_t fileBytes) {
    if (info.progressive_mode && info.Ss != 0) return false;
    if (info.arith_code) return true;
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan; ++i)
        blocks += std::uint64_t{info.cur_comp_info[i]->width_in_blocks} * info.cur_comp_info[i]->height_in_blocks;
    return blocks <= 8 * std::uint64_t{fileBytes};
}

// The coefficient arrays libjpeg keeps for the whole image when it comes in
// several scans (progressive, or components in scans of their own).
std::uint64_t JpegCoefficientBytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    std::uint64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::uint64_t n, std::uint64_t step) { return (n + step - 1) / step * step; };
        total += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
                 roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor)) *
                 sizeof(JBLOCK);
    }
    return total;
}

// Product of two 0..255 values, scaled back to 0..255 and rounded.
unsigned char Times(unsigned a, unsigned b) {
    const unsigned product = a * b + 128;
    return static_cast<unsigned char>((product + (product >> 8)) >> 8);
}

// One row of CMYK pixels as blue, green, red.  Adobe's programs store the
// inks inverted (0 is full ink) and mark their files with an Adobe segment;
// other CMYK files store the inks as they are.  Each colour is its
// complementary ink's absence times the black's absence.
void InksToBgr(const unsigned char* inks, std::uint32_t width, bool inverted, unsigned char* bgr) {
    for (std::uint32_t x = 0; x < width; ++x, inks += 4, bgr += 3) {
        const unsigned c = inverted ? inks[0] : 255u - inks[0];
        const unsigned m = inverted ? inks[1] : 255u - inks[1];
        const unsigned y = inverted ? inks[2] : 255u - inks[2];
        const unsigned k = inverted ? inks[3] : 255u - inks[3];
        bgr[0] = Times(y, k);
        bgr[1] = Times(m, k);
        bgr[2] = Times(c, k);
    }
}

bool RunJpegDecode(JpegDecoder& d) {
    d.info.err = SetUpJpegErrors(d.errors);
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, d.file.data(), d.file.size());
    jpeg_read_header(&d.info, TRUE);
    // The full-size picture bounds what libjpeg allocates for any scale.
    if (!d.verdict->Admit(d.info.image_width, d.info.image_height)) return false;
    const std::uint64_t pixels = std::uint64_t{d.info.image_width} * d.info.image_height;
    if (pixels * 3 > ImageLoader::kMaxImageBytes) return d.verdict->Refuse(Refusal::kOverCap);
    if (!JpegDataCanHold(d.info, d.file.size())) return d.verdict->Refuse(Refusal::kDataCannotHold);
    d.info.mem->max_memory_to_use = static_cast<long>(ImageLoader::kMaxImageBytes);
    // libjpeg turns YCCK into CMYK but converts neither to RGB: those
    // pictures are decoded as inks and converted row by row.
    const bool inks = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGR;
    d.info.scale_num = 1;
    d.info.scale_denom = JpegScaleDenominator(d.info.image_width, d.info.image_height, d.askedWidth, d.askedHeight);
    jpeg_calc_output_dimensions(&d.info);
    // The picture and, for a picture in several scans, libjpeg's coefficients
    // of the whole image (kept until the last scan) stay within the cap.
    if (DibBytes(d.info.output_width, d.info.output_height, 24) + JpegCoefficientBytes(d.info) >
        ImageLoader::kMaxImageBytes)
        return d.verdict->Refuse(Refusal::kOverCap);
    d.image = NewDib(d.info.output_width, d.info.output_height, 24);
    if (!d.image) return false;
    if (inks) {
        d.inkRow.reset(new (std::nothrow) BYTE[4 * std::size_t{d.info.output_width}]);
        if (!d.inkRow) return false;
    }
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        BYTE* target = DibRow(d.image, d.info.output_height - 1 - d.info.output_scanline);
        JSAMPROW row = inks ? d.inkRow.get() : target;
        jpeg_read_scanlines(&d.info, &row, 1);
        if (inks) InksToBgr(d.inkRow.get(), d.info.output_width, d.info.saw_Adobe_marker != 0, target);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

bool DecodeJpeg(Bytes file, int askedWidth, int askedHeight, Decoded& out) {
    JpegDecoder decoder;
    decoder.file = file;
    decoder.askedWidth = askedWidth;
    decoder.askedHeight = askedHeight;
    decoder.verdict = &out.verdict;
    if (!RunJpegDecode(decoder)) return false;
    out.image = std::move(decoder.image);
    return true;
}

struct JpegDestination {
    jpeg_destination_mgr manager;
    OutBuffer* out;
};

JpegDestination& DestinationOf(j_compress_ptr info) { return *reinterpret_cast<JpegDestination*>(info->dest); }

void JpegOutOfMemory(j_compress_ptr info) {
    info->err->msg_code = JERR_OUT_OF_MEMORY;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
}

void JpegInitDestination(j_compress_ptr info) {
    JpegDestination& destination = DestinationOf(info);
    if (!destination.out->Reserve(1)) JpegOutOfMemory(info);
    destination.manager.next_output_byte = destination.out->data;
    destination.manager.free_in_buffer = destination.out->capacity;
}

boolean JpegEmptyBuffer(j_compress_ptr info) {
    JpegDestination& destination = DestinationOf(info);
    OutBuffer& out = *destination.out;
    out.size = out.capacity;  // libjpeg hands over the whole buffer
    if (!out.Reserve(out.capacity + 1)) JpegOutOfMemory(info);
    destination.manager.next_output_byte = out.data + out.size;
    destination.manager.free_in_buffer = out.capacity - out.size;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr info) {
    JpegDestination& destination = DestinationOf(info);
    destination.out->size = destination.out->capacity - destination.manager.free_in_buffer;
}

struct JpegEncoder {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    JpegDestination destination{};
    const DibView* image = nullptr;
    int quality = 75;
    Block scratch;

    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    ~JpegEncoder() { jpeg_destroy_compress(&info); }
};

bool RunJpegEncode(JpegEncoder& e) {
    e.info.err = SetUpJpegErrors(e.errors);
    if (setjmp(e.errors.jump)) return false;
    jpeg_create_compress(&e.info);
    e.destination.manager.init_destination = JpegInitDestination;
    e.destination.manager.empty_output_buffer = JpegEmptyBuffer;
    e.destination.manager.term_destination = JpegTermDestination;
    e.info.dest = &e.destination.manager;
    e.info.image_width = e.image->width;
    e.info.image_height = e.image->height;
    e.info.input_components = 3;
    e.info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, e.quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // Encoded rows run top-down.
        const unsigned char* bgr = BgrRow(*e.image, e.image->height - 1 - e.info.next_scanline, e.scratch.get());
        JSAMPROW row = const_cast<JSAMPROW>(bgr);
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

bool EncodeJpeg(const DibView& image, int quality, OutBuffer& out) {
    JpegEncoder encoder;
    encoder.destination.out = &out;
    encoder.image = &image;
    encoder.quality = quality;
    encoder.scratch.reset(new (std::nothrow) BYTE[3 * std::size_t{image.width}]);
    return encoder.scratch && RunJpegEncode(encoder);
}

// ---- PNG -----------------------------------------------------------------

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    QVDebugMonitor(kTraceChannel, "PNG: %s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Bytes file;
    std::size_t position = 0;
    Verdict* verdict = nullptr;
    Block image;
    Block mask;
    Block pixels;  // top-down blue, green, red, alpha when there is a mask
    std::unique_ptr<png_bytep[]> rows;

    PngDecoder() = default;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
    ~PngDecoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto& d = *static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (count > d.file.size() - d.position) png_error(png, "the file ends early");
    std::memcpy(out, d.file.data() + d.position, count);
    d.position += count;
}

// Deflate codes at most 1032 bytes per byte of compressed data (a match of
// 258 bytes in two one-bit codes), so image data of n bytes inflate to at
// most 1032 n bytes.
constexpr std::uint64_t kDeflateMostPerByte = 1032;

// The bytes of image data (IDAT) in the chunks that the file holds whole.
std::uint64_t PngImageDataBytes(Bytes file) {
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kChunkFrame = 12;  // length, type, CRC
    std::uint64_t total = 0;
    for (std::size_t at = kSignature; at <= file.size() && file.size() - at >= kChunkFrame;) {
        const unsigned char* chunk = file.data() + at;
        const std::uint32_t length =
            std::uint32_t{chunk[0]} << 24 | std::uint32_t{chunk[1]} << 16 | std::uint32_t{chunk[2]} << 8 | chunk[3];
        if (length > file.size() - at - kChunkFrame) break;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) total += length;
        at += kChunkFrame + length;
    }
    return total;
}

bool RunPngDecode(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d, PngRead);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (!d.verdict->Admit(width, height)) return false;
    // The pixels the header announces must fit into what the image data can
    // inflate to, or nothing is allocated for them.
    const std::uint64_t sourceBits = std::uint64_t{png_get_bit_depth(d.png, d.info)} * png_get_channels(d.png, d.info);
    if (std::uint64_t{width} * height * sourceBits / 8 > kDeflateMostPerByte * PngImageDataBytes(d.file))
        return d.verdict->Refuse(Refusal::kDataCannotHold);
    const int colourType = png_get_color_type(d.png, d.info);
    const bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (png_get_bit_depth(d.png, d.info) == 16) png_set_scale_16(d.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(d.png);
        png_set_gray_to_rgb(d.png);
    }
    if (transparency) png_set_tRNS_to_alpha(d.png);
    png_set_bgr(d.png);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const unsigned channels = alpha ? 4 : 3;
    if (png_get_channels(d.png, d.info) != channels || png_get_bit_depth(d.png, d.info) != 8) return false;
    // Picture, mask, staging rows and row table together stay within the cap.
    const std::uint64_t total = DibBytes(width, height, 24) + std::uint64_t{height} * sizeof(png_bytep) +
                                (alpha ? DibBytes(width, height, 8) + std::uint64_t{width} * channels * height : 0);
    if (total > ImageLoader::kMaxImageBytes) return d.verdict->Refuse(Refusal::kOverCap);

    d.image = NewDib(width, height, 24);
    if (!d.image) return false;
    if (alpha) {
        d.mask = NewDib(width, height, 8);
        d.pixels.reset(new (std::nothrow) BYTE[std::size_t{width} * channels * height]);
        if (!d.mask || !d.pixels) return false;
    }
    d.rows.reset(new (std::nothrow) png_bytep[height]);
    if (!d.rows) return false;
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = alpha ? d.pixels.get() + std::size_t{y} * width * channels : DibRow(d.image, height - 1 - y);
    png_read_image(d.png, d.rows.get());
    png_read_end(d.png, nullptr);
    if (!alpha) return true;
    for (png_uint_32 y = 0; y < height; ++y) {
        const unsigned char* source = d.rows[y];
        unsigned char* colour = DibRow(d.image, height - 1 - y);
        unsigned char* mask = DibRow(d.mask, height - 1 - y);
        for (png_uint_32 x = 0; x < width; ++x, source += 4, colour += 3) {
            std::memcpy(colour, source, 3);
            mask[x] = static_cast<unsigned char>(255 - source[3]);
        }
    }
    return true;
}

bool DecodePng(Bytes file, Decoded& out) {
    PngDecoder decoder;
    decoder.file = file;
    decoder.verdict = &out.verdict;
    decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!decoder.png) return false;
    decoder.info = png_create_info_struct(decoder.png);
    if (!decoder.info || !RunPngDecode(decoder)) return false;
    out.image = std::move(decoder.image);
    out.mask = std::move(decoder.mask);
    return true;
}

struct PngEncoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    OutBuffer* out = nullptr;
    const DibView* image = nullptr;
    const DibView* mask = nullptr;
    Block scratch;
    Block row;

    PngEncoder() = default;
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    ~PngEncoder() { png_destroy_write_struct(&png, &info); }
};

void PngWrite(png_structp png, png_bytep data, png_size_t count) {
    OutBuffer& out = *static_cast<PngEncoder*>(png_get_io_ptr(png))->out;
    if (!out.Reserve(out.size + count)) png_error(png, "out of memory");
    std::memcpy(out.data + out.size, data, count);
    out.size += count;
}

void PngFlush(png_structp) {}

bool RunPngEncode(PngEncoder& e) {
    if (setjmp(png_jmpbuf(e.png))) return false;
    png_set_write_fn(e.png, &e, PngWrite, PngFlush);
    png_set_IHDR(e.png, e.info, e.image->width, e.image->height, 8,
                 e.mask ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e.png, e.info);
    png_set_bgr(e.png);
    for (std::uint32_t line = 0; line < e.image->height; ++line) {
        const std::uint32_t y = e.image->height - 1 - line;  // encoded rows run top-down
        const unsigned char* bgr = BgrRow(*e.image, y, e.scratch.get());
        if (e.mask) {
            const unsigned char* mask = e.mask->Row(y);
            unsigned char* out = e.row.get();
            for (std::uint32_t x = 0; x < e.image->width; ++x, bgr += 3, out += 4) {
                std::memcpy(out, bgr, 3);
                out[3] = static_cast<unsigned char>(255 - mask[x]);
            }
            bgr = e.row.get();
        }
        png_write_row(e.png, bgr);
    }
    png_write_end(e.png, e.info);
    return true;
}

bool EncodePng(const DibView& image, const DibView* mask, OutBuffer& out) {
    PngEncoder encoder;
    encoder.out = &out;
    encoder.image = &image;
    encoder.mask = mask;
    encoder.scratch.reset(new (std::nothrow) BYTE[3 * std::size_t{image.width}]);
    encoder.row.reset(new (std::nothrow) BYTE[4 * std::size_t{image.width}]);
    if (!encoder.scratch || !encoder.row) return false;
    encoder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!encoder.png) return false;
    encoder.info = png_create_info_struct(encoder.png);
    return encoder.info && RunPngEncode(encoder);
}

// ---- TIFF ------------------------------------------------------------------

// The bytes the loader allocates for a TIFF beside libtiff's: its staging
// of 4 bytes a pixel, the picture and the mask.
std::uint64_t TiffDecodeBytes(std::uint32_t width, std::uint32_t height, bool alpha) {
    return std::uint64_t{width} * height * 4 + DibBytes(width, height, 24) + (alpha ? DibBytes(width, height, 8) : 0);
}

bool DecodeTiff(Bytes file, Decoded& out) {
    platform::tiff::Decoded decoded;
    const auto admit = [&out](std::uint32_t width, std::uint32_t height, bool alpha) {
        if (!out.verdict.Admit(width, height)) return false;
        return TiffDecodeBytes(width, height, alpha) <= ImageLoader::kMaxImageBytes || out.verdict.Refuse(Refusal::kOverCap);
    };
    switch (platform::tiff::Decode(file, admit, decoded)) {
        case platform::tiff::Outcome::kDecoded: break;
        case platform::tiff::Outcome::kDataCannotHold: return out.verdict.Refuse(Refusal::kDataCannotHold);
        default: return false;
    }
    out.image = NewDib(decoded.width, decoded.height, 24);
    if (!out.image) return false;
    if (decoded.hasAlpha) {
        out.mask = NewDib(decoded.width, decoded.height, 8);
        if (!out.mask) return false;
    }
    const unsigned char* source = decoded.bgra.data();
    for (std::uint32_t y = 0; y < decoded.height; ++y) {
        unsigned char* colour = DibRow(out.image, y);
        unsigned char* mask = out.mask ? DibRow(out.mask, y) : nullptr;
        for (std::uint32_t x = 0; x < decoded.width; ++x, source += 4, colour += 3) {
            std::memcpy(colour, source, 3);
            if (mask) mask[x] = static_cast<unsigned char>(255 - source[3]);
        }
    }
    return true;
}

bool EncodeTiff(const DibView& image, const DibView* mask, OutBuffer& out) {
    Block scratch(new (std::nothrow) BYTE[3 * std::size_t{image.width}]);
    if (!scratch) return false;
    std::vector<unsigned char> bytes;
    try {
        const bool ok = platform::tiff::Encode(
            image.width, image.height, mask != nullptr, [&](std::uint32_t line, unsigned char* target) {
                const std::uint32_t y = image.height - 1 - line;  // encoded rows run top-down
                const unsigned char* bgr = BgrRow(image, y, scratch.get());
                const unsigned char* alpha = mask ? mask->Row(y) : nullptr;
                for (std::uint32_t x = 0; x < image.width; ++x, bgr += 3) {
                    *target++ = bgr[2];
                    *target++ = bgr[1];
                    *target++ = bgr[0];
                    if (alpha) *target++ = static_cast<unsigned char>(255 - alpha[x]);
                }
            },
            bytes);
        if (!ok || !out.Reserve(bytes.size())) return false;
    } catch (...) {
        return false;
    }
    std::memcpy(out.data, bytes.data(), bytes.size());
    out.size = bytes.size();
    return true;
}

// The reason of a failed decode, on the loader's trace channel.
void TraceRefusal(int type, const Verdict& verdict) {
    const auto width = static_cast<unsigned long long>(verdict.width);
    const auto height = static_cast<unsigned long long>(verdict.height);
    switch (verdict.refusal) {
        case Refusal::kOverLimit:
            QVDebugMonitor(kTraceChannel,
                           "picture refused (type %d): %llu x %llu pixels exceed the limit of %llu pixels (setting %s)",
                           type, width, height, static_cast<unsigned long long>(platform::MaxPicturePixels()),
                           platform::kPictureLimitValue);
            break;
        case Refusal::kDataCannotHold:
            QVDebugMonitor(kTraceChannel, "picture refused (type %d): the file's data cannot hold %llu x %llu pixels",
                           type, width, height);
            break;
        case Refusal::kOverCap:
            QVDebugMonitor(kTraceChannel, "picture refused (type %d): %llu x %llu pixels would take more than %llu MiB",
                           type, width, height, static_cast<unsigned long long>(ImageLoader::kMaxImageBytes >> 20));
            break;
        case Refusal::kNone: QVDebugMonitor(kTraceChannel, "damaged or unsupported picture (type %d)", type); break;
    }
}

// ---- Type detection --------------------------------------------------------

int DetectType(Bytes bytes) {
    static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto startsWith = [&](std::span<const unsigned char> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (startsWith(kJpeg)) return ImageLoader::kTypeJpeg;
    if (startsWith(kPng)) return ImageLoader::kTypePng;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageLoader::kTypeBmp;
    if (platform::tiff::LooksLikeTiff(bytes)) return ImageLoader::kTypeTiff;
    return ImageLoader::kTypeNone;
}

// A caller's DIB to encode, with its colour table and pixels behind the
// header.
bool ViewOfDib(const BITMAPINFOHEADER* header, DibView& view) {
    if (!header || !DescribeDib(*header, view)) return false;
    view.colours = reinterpret_cast<const unsigned char*>(header) + header->biSize;
    view.pixels = view.colours + std::size_t{view.colourCount} * sizeof(RGBQUAD);
    return true;
}

}  // namespace

ImageLoader::ImageLoader() = default;

ImageLoader::ImageLoader(CFile* file) {
    if (!file) {
        error_ = kErrorRead;
        return;
    }
    ReadAll(*file);
}

ImageLoader::ImageLoader(const char* path, LONG, bool) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        error_ = kErrorRead;
        return;
    }
    ReadAll(file);
}

ImageLoader::~ImageLoader() {
    if (!kept_) FreeDibs();
}

void ImageLoader::ReadAll(CFile& file) {
    constexpr std::size_t kChunk = 64 * 1024;
    try {
        // The first read asks for one byte more than the file should hold,
        // so a file of known length is read in one step.
        const DWORD length = file.GetLength();
        const DWORD position = file.GetPosition();
        std::size_t step = length > position ? std::min<std::size_t>(length - position, kMaxImageBytes) + 1 : kChunk;
        for (;;) {
            const std::size_t had = bytes_.size();
            if (had > kMaxImageBytes) {
                bytes_ = {};
                error_ = kErrorData;
                return;
            }
            bytes_.resize(had + step);
            const UINT got = file.Read(bytes_.data() + had, static_cast<UINT>(step));
            bytes_.resize(had + got);
            if (got < step) break;
            step = kChunk;
        }
    } catch (const CException&) {
        bytes_ = {};
        error_ = kErrorRead;
        return;
    }
    type_ = DetectType(bytes_);
    if (type_ == kTypeNone) error_ = kErrorFormat;
}

void ImageLoader::Decode() {
    if (decoded_) return;
    decoded_ = true;
    if (type_ == kTypeNone) return;
    Decoded out;
    bool ok = false;
    switch (type_) {
        case kTypeJpeg: ok = DecodeJpeg(bytes_, preferredWidth_, preferredHeight_, out); break;
        case kTypePng: ok = DecodePng(bytes_, out); break;
        case kTypeBmp: ok = DecodeBmp(bytes_, out); break;
        case kTypeTiff: ok = DecodeTiff(bytes_, out); break;
        default: break;
    }
    if (!ok) {
        TraceRefusal(type_, out.verdict);
        error_ = kErrorData;
        return;
    }
    error_ = kErrorNone;
    image_ = HeaderOf(out.image);
    out.image.release();
    mask_ = HeaderOf(out.mask);
    out.mask.release();
}

void ImageLoader::FreeDibs() {
    delete[] reinterpret_cast<BYTE*>(image_);
    delete[] reinterpret_cast<BYTE*>(mask_);
    image_ = nullptr;
    mask_ = nullptr;
}

void ImageLoader::PreferedLoadingSize(int width, int height) {
    preferredWidth_ = width;
    preferredHeight_ = height;
    // Only JPEG decodes smaller; a picture decoded already is decoded again.
    if (type_ == kTypeJpeg && decoded_ && image_ && !kept_) {
        FreeDibs();
        decoded_ = false;
    }
}

int ImageLoader::HadError() {
    Decode();
    return error_;
}

BITMAPINFOHEADER* ImageLoader::ImageDIB() {
    Decode();
    return image_;
}

BITMAPINFOHEADER* ImageLoader::MaskDIB() {
    Decode();
    return mask_;
}

bool ImageLoader::HasAlphaChannel() { return MaskDIB() != nullptr; }

int ImageLoader::Width() { return ImageDIB() ? image_->biWidth : 0; }

int ImageLoader::Height() { return ImageDIB() ? image_->biHeight : 0; }

void ImageLoader::KeepDibMemory() {
    Decode();
    kept_ = true;
    bytes_ = {};  // nothing can be decoded again
}

DWORD ImageLoader::Save(CFile* file, int type) {
    DibView image;
    DibView mask;
    const bool withMask = (type == kTypePng || type == kTypeTiff) && saveMask_;
    if (type != kTypeJpeg && type != kTypePng && type != kTypeTiff) {
        error_ = kErrorFormat;
        return 0;
    }
    if (!file || !ViewOfDib(saveImage_, image) ||
        (withMask &&
         (!ViewOfDib(saveMask_, mask) || mask.bits != 8 || mask.width != image.width || mask.height != image.height))) {
        error_ = kErrorWrite;
        return 0;
    }
    OutBuffer encoded;
    bool ok = false;
    switch (type) {
        case kTypeJpeg: ok = EncodeJpeg(image, jpegQuality_, encoded); break;
        case kTypeTiff: ok = EncodeTiff(image, withMask ? &mask : nullptr, encoded); break;
        default: ok = EncodePng(image, withMask ? &mask : nullptr, encoded); break;
    }
    if (!ok || encoded.size > UINT32_MAX) {
        error_ = kErrorWrite;
        return 0;
    }
    try {
        file->Write(encoded.data, static_cast<UINT>(encoded.size));
    } catch (const CException&) {
        error_ = kErrorWrite;
        return 0;
    }
    error_ = kErrorNone;
    return static_cast<DWORD>(encoded.size);
}

bool ImageLoader::IsImage(CString name, LONG) {
    const std::string_view text(name, static_cast<std::size_t>(name.GetLength()));
    const std::size_t dot = text.find_last_of('.');
    const std::size_t separator = text.find_last_of("/\\");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot)) return false;
    const std::string_view extension = text.substr(dot + 1);
    for (std::string_view known : {"jpg", "jpeg", "png", "bmp", "tif", "tiff"}) {
        if (extension.size() == known.size() &&
            std::equal(extension.begin(), extension.end(), known.begin(),
                       [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; }))
            return true;
    }
    return false;
}
