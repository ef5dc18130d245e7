// The picture box: loading pictures (GetPic) and inspecting them
// (GetJPegHeader, GetImageFileInfo, AnalyzeFile, DetectFileType).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/TraceLog.h"
#include "Sources/WyZlib.h"
#include "VeviVevade/color/storage/WyError.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/picturebox/WyPicBoxDetail.h"

using namespace picbox_detail;

namespace {

// Deflate turns one byte into at most 1032 bytes (a 258-byte match in two
// one-bit codes): no size inside a zlib part may exceed that many times the
// compressed bytes it is read from.
constexpr std::uint64_t kDeflateMostPerByte = 1032;

// The bytes left in a stream, in one block (the stream's length bounds them).
std::vector<unsigned char> ReadRest(IWyStorageStream& stream, DWORD count) {
    // The smaller of the two counts is used, so a length taken from the stream's own header cannot
    // make this allocate more than the bytes really left.
    count = std::min(count, Remaining(stream));
    std::vector<unsigned char> bytes(count);
    // A short read is no error here: the block shrinks to what arrived, and callers look at its
    // size.
    if (count != 0) bytes.resize(stream.stRead(bytes.data(), count));
    return bytes;
}

// Colour count filled in where a DIB of 8 bits or less leaves it 0.
void FixColoursUsed(BITMAPINFOHEADER* dib) {
    // An 8-bit DIB with a count of 0 gets 256; a 24-bit one keeps 0, since it needs no colour
    // table.
    if (dib != nullptr && dib->biClrUsed == 0 && dib->biBitCount <= 8) dib->biClrUsed = 1u << dib->biBitCount;
}

// The size a loader-made DIB occupies (it made it consistent).
std::uint64_t LoaderDibSize(const BITMAPINFOHEADER* dib) { return dib != nullptr ? PackedSize(*dib) : 0; }

// A size-prefixed packed DIB of `bits` from the zlib part.  Throws
// ShortTransfer when its size is impossible for the compressed bytes behind
// it, when the data end early, or when the DIB does not pass the check.
DibPtr ReadSizedDib(IWyRead& zlib, std::uint64_t compressedBytes, int bits) {
    const std::int32_t size = Read32(zlib);
    // A negative prefix fails the first test, so the casts behind it see positive sizes. With 100
    // compressed bytes, a prefix above 103200 is refused before anything is allocated.
    if (size < static_cast<std::int32_t>(sizeof(BITMAPINFOHEADER)) ||
        static_cast<std::uint64_t>(size) > kDeflateMostPerByte * compressedBytes ||
        static_cast<std::uint64_t>(size) > ImageLoader::kMaxImageBytes)
        throw ShortTransfer{};
    // Allocated as BYTE[] because DibDeleter and the callers' DibFree release it that way; the
    // smart pointer frees it when the read or the check below throws.
    DibPtr dib(reinterpret_cast<BITMAPINFOHEADER*>(new BYTE[static_cast<std::size_t>(size)]));
    ReadExact(zlib, dib.get(), static_cast<DWORD>(size));
    // The header can be judged only now that it is read: a small block may still announce rows or
    // colours that would reach past its end.
    if (!IsValidDib(dib.get(), static_cast<std::uint64_t>(size), bits)) throw ShortTransfer{};
    return dib;
}

// Where GetJPegHeader reads: a file or a stream.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual DWORD Read(void* buffer, DWORD count) = 0;
    virtual DWORD Position() = 0;
    virtual DWORD Length() = 0;
    virtual void SeekTo(DWORD position) = 0;
};

// Borrows an open file, which must outlive the source.
class FileSource : public ByteSource {
public:
    explicit FileSource(CFile& file) : m_file(file) {}
    DWORD Read(void* buffer, DWORD count) override { return m_file.Read(buffer, count); }
    DWORD Position() override { return m_file.GetPosition(); }
    DWORD Length() override { return m_file.GetLength(); }
    void SeekTo(DWORD position) override { m_file.Seek(static_cast<LONG>(position), CFile::begin); }

private:
    CFile& m_file;
};

// Positions are those of the whole storage stream, so a JPEG embedded behind a header does not
// start at 0 here.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(IWyStorageStream& stream) : m_stream(stream) {}
    DWORD Read(void* buffer, DWORD count) override { return m_stream.stRead(buffer, count); }
    DWORD Position() override { return m_stream.stPosition(); }
    DWORD Length() override { return m_stream.stLength(); }
    void SeekTo(DWORD position) override { m_stream.stSeek(static_cast<LONG>(position), IWySeek::kBegin); }

private:
    IWyStorageStream& m_stream;
};

// kNotJpeg means the start marker is missing, and GetJPegHeader answers 0 without an error;
// kBroken means a JPEG that ends early or has impossible segments, and there the error flag is
// set.
enum class JpegScan { kFound, kNotJpeg, kBroken };

// Walks the JPEG's segments from the source's position to the end of its
// start-of-scan segment; `end` is the position there.
JpegScan ScanJpegHeader(ByteSource& source, DWORD& end) {
    const DWORD length = source.Length();
    unsigned char soi[2] = {};
    if (source.Read(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return JpegScan::kNotJpeg;
    for (int segments = 0;; ++segments) {
        // Gives up after 40 segments without a start of scan, which bounds the loop on damaged
        // data.
        if (segments == 40) return JpegScan::kBroken;
        unsigned char marker = 0xFF;
        int run = 0;
        // A marker is a 0xFF followed by a code, and further 0xFF bytes may pad it. Up to six of
        // them are skipped; a seventh byte that is still 0xFF counts as broken.
        do {
            if (source.Read(&marker, 1) != 1) return JpegScan::kBroken;
            ++run;
        } while (marker == 0xFF && run < 7);
        if (marker == 0xFF) return JpegScan::kBroken;
        unsigned char size[2] = {};
        if (source.Read(size, 2) != 2) return JpegScan::kBroken;
        // JPEG sizes are big-endian, unlike the box's own integers, and count their own two bytes:
        // 00 10 is 16, so 14 bytes follow. A size below 2 would make the subtraction below wrap
        // around.
        const DWORD segment = DWORD{size[0]} << 8 | size[1];
        if (segment < 2) return JpegScan::kBroken;
        const DWORD here = source.Position();
        // The min keeps the unsigned difference from wrapping when the position lies behind the
        // length; a segment reaching past the end is refused before the seek.
        if (segment - 2 > length - std::min(here, length)) return JpegScan::kBroken;
        // For a JPEG at position 0 whose first segment has size 16, `here` is 6 (start marker 2,
        // marker 2, size 2) and the seek goes to 20, the next marker.
        source.SeekTo(here + segment - 2);
        // Tested after the seek, so `end` lies behind the start-of-scan segment, where the
        // compressed image data begin.
        if (marker == 0xDA) {
            end = source.Position();
            return JpegScan::kFound;
        }
    }
}

// The bytes from `start` to `end` in a new block for the caller.
int HandOutHeader(ByteSource& source, DWORD start, DWORD end, void** header) {
    const DWORD count = end - start;
    source.SeekTo(start);
    // Owned here until the read has succeeded, so a short read leaks nothing and leaves the
    // caller's pointer null.
    std::unique_ptr<BYTE[]> block(new BYTE[count]);
    if (source.Read(block.get(), count) != count) return 0;
    // Without a `header` pointer the block is freed on return and the caller still learns the
    // length.
    if (header != nullptr) *header = block.release();
    return static_cast<int>(count);
}

}  // namespace

const char* wyPicBox::ExtensionOfType(int type) {
    // The index is the loader's type number. Two extensions occur twice (\"kzn\" at 5 and 8,
    // \"gif\" at 9 and 12), so an extension cannot be turned back into one number.
    static const char* const kExtensions[] = {"",    "jpg", "tif", "kzm", "psd", "kzn", "kzw", "bmp", "kzn",
                                              "gif", "png", "qvx", "gif", "jp2", "ras", "ppm", "pcd"};
    return type >= 1 && type <= 16 ? kExtensions[type] : "";
}

// ---- GetPic ----------------------------------------------------------------------------

void wyPicBox::GetPic(const char* name, const char* type, BITMAPINFOHEADER** picture, BITMAPINFOHEADER** mask,
                      int preferredWidth, int preferredHeight, int* hotspotX, int* hotspotY) {
    // Cleared before any early return, so a caller can test the outputs after every failure. The
    // hotspot outputs are not cleared: they keep the caller's values unless a hotspot is read from
    // a zlib part.
    if (picture != nullptr) *picture = nullptr;
    if (mask != nullptr) *mask = nullptr;
    if (m_pPictures == nullptr) return;
    PicBoxStreamInfo info;
    StreamPtr stream(FindPictureStream(name, type, info));
    if (!stream) return;
    // The short overload passes -1 for both sides and so gets the full size.
    const bool reduced = preferredWidth >= 0 && preferredHeight >= 0;
    DibPtr image;
    DibPtr imageMask;
    try {
        if (info.isFile) {
            const WyString upperType = WyString(type != nullptr ? type : "");
            std::unique_ptr<ImageLoader> loader;
            std::vector<unsigned char> bytes;
            std::unique_ptr<CMemFile> memory;
            // PCD and PSD go to the loader by path, either when the stream found has that type or
            // when the caller asked for it. Other types are decoded from a copy in memory.
            if (info.type.CompareNoCase("PCD") == 0 || info.type.CompareNoCase("PSD") == 0 ||
                upperType.CompareNoCase("PCD") == 0 || upperType.CompareNoCase("PSD") == 0) {
                // The stream is closed before the loader gets the path of the same file; nothing
                // below in this branch may use it again.
                stream.reset();
                loader = std::make_unique<ImageLoader>(info.path, 0, false);
            } else {
                bytes = ReadRest(*stream, stream->stLength());
                memory = std::make_unique<CMemFile>(bytes.data(), static_cast<UINT>(bytes.size()));
                loader = std::make_unique<ImageLoader>(memory.get());
            }
            m_nLoaderValue = 0;  // our loader reports no fifth value
            if (reduced) loader->PreferedLoadingSize(preferredWidth, preferredHeight);
            // A first white value below 0 (the initial -1.0) means no raw settings were given, and
            // the loader is left with its own. Otherwise they are set both before and after
            // RAW_Initialize.
            if (m_dRawWhite[0] >= 0.0) {
                loader->RAW_SetWhitebalance(m_bRawFlag1, m_bRawFlag2, m_dRawWhite[0], m_dRawWhite[1], m_dRawWhite[2]);
                loader->RAW_SetBrightness(m_dRawBrightness[0], m_dRawBrightness[1]);
            }
            loader->RAW_Initialize();
            if (m_dRawWhite[0] >= 0.0) {
                loader->RAW_SetWhitebalance(m_bRawFlag1, m_bRawFlag2, m_dRawWhite[0], m_dRawWhite[1], m_dRawWhite[2]);
                loader->RAW_SetBrightness(m_dRawBrightness[0], m_dRawBrightness[1]);
            }
            // The DIBs are fetched first and KeepDibMemory called afterwards; from then on they
            // belong to this method and no longer to the loader.
            image.reset(loader->ImageDIB());
            FixColoursUsed(image.get());
            if (mask != nullptr) imageMask.reset(loader->MaskDIB());
            loader->KeepDibMemory();
            // With no mask wanted nobody has taken the loader's mask, and the loader no longer
            // frees it, so it must be freed here.
            if (mask == nullptr) FreeDib(loader->MaskDIB());
            m_nLastType = loader->GetType();
            // Worked out before `image` is released below, because the mask test still needs it. A
            // picture that is not a valid 24-bit DIB leaves both outputs null, and the smart
            // pointers free the blocks.
            const bool withPicture = image && IsValidDib(image.get(), LoaderDibSize(image.get()), 24);
            if (picture != nullptr && withPicture) *picture = image.release();
            if (mask != nullptr && withPicture && imageMask &&
                IsValidDib(imageMask.get(), LoaderDibSize(imageMask.get()), 8))
                *mask = imageMask.release();
            return;
        }

        // A picture stream: an embedded file, then the zlib part.
        const bool embedded = info.embeddedFlag != 0;
        if (embedded && info.embeddedLength > 0) {
            // The announced length is cut to the stream length, then to the bytes left. Reading
            // exactly the embedded file leaves the stream at the start of the zlib part.
            const DWORD count = std::min(static_cast<DWORD>(info.embeddedLength), stream->stLength());
            std::vector<unsigned char> bytes = ReadRest(*stream, count);
            if (!bytes.empty()) {
                CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
                ImageLoader loader(&memory);
                if (reduced) loader.PreferedLoadingSize(preferredWidth, preferredHeight);
                // Returns before the zlib part is touched, so the outputs stay null and the
                // hotspot unchanged.
                if (loader.HadError() != 0) {
                    m_bError = true;
                    WY_TRACE(1, "PicBox::GetPic(): Fehler %d beim Lesen des Bildes %s",
                             static_cast<int>(GetLastError()), name);
                    return;
                }
                image.reset(loader.ImageDIB());
                // The embedded file's own mask is dropped: the box's mask comes from the zlib
                // part.
                BITMAPINFOHEADER* unusedMask = loader.MaskDIB();
                loader.KeepDibMemory();
                FreeDib(unusedMask);
                FixColoursUsed(image.get());
                if (image && !IsValidDib(image.get(), LoaderDibSize(image.get()), 24)) {
                    image.reset();
                    m_bError = true;
                }
            }
        }
        // Must be taken before the zlib reader exists, since its reads move the stream and would
        // make the size limit too small.
        const std::uint64_t compressed = Remaining(*stream);
        {
            // The inner block ends the reader's life before stream.reset() below, because the
            // reader works on that stream.
            WyZlibRead zlib(*stream);
            std::int32_t hotspot[2] = {};
            bool hotspotRead = false;
            // A missing or short zlib part is tolerated: an embedded picture is still handed out,
            // only without hotspot and mask.
            try {
                ReadExact(zlib, hotspot, sizeof hotspot);
                hotspotRead = true;
            } catch (const ShortTransfer&) {
            }
            if (hotspotRead) {
                if (hotspotX != nullptr) *hotspotX = hotspot[0];
                if (hotspotY != nullptr) *hotspotY = hotspot[1];
                const int kind = info.kind;
                // The order is fixed by the format: hotspot, picture, mask. With an embedded file
                // the zlib part holds no picture, and the mask follows the hotspot directly.
                if (!embedded && (kind == kKindPicMask || kind == kKindPicture)) {
                    try {
                        image = ReadSizedDib(zlib, compressed, 24);
                    } catch (const ShortTransfer&) {
                        m_bError = true;
                    }
                }
                // After a failed picture read the position inside the zlib data is unknown, so the
                // mask behind it is not tried.
                if (!m_bError && (kind == kKindPicMask || kind == kKindMask)) {
                    try {
                        imageMask = ReadSizedDib(zlib, compressed, 8);
                    } catch (const ShortTransfer&) {
                        m_bError = true;
                    }
                }
            }
        }
        stream.reset();
        // The mask goes out only with a picture.
        const bool withPicture = image != nullptr;
        // For a mask-only stream (kind 3) `image` is null, so both outputs stay null although the
        // hotspot has been delivered.
        if (picture != nullptr && image) *picture = image.release();
        if (mask != nullptr && imageMask && withPicture) *mask = imageMask.release();
        if (m_bError)
            WY_TRACE(1, "PicBox::GetPic(): Fehler %d beim Lesen des Bildes %s", static_cast<int>(GetLastError()),
                     name);
    } catch (const CStorageFileError& e) {
        WY_TRACE(1, "wyPicBox::GetQuick CStream-Exception %s", static_cast<const char*>(e.GetMessage()));
        m_bError = true;
    } catch (...) {
        WY_TRACE(1, "CStream-Exception: unexpected Error in wyPicBox::GetQuick");
        m_bError = true;
    }
}

// ---- Inspecting -------------------------------------------------------------------------

int wyPicBox::GetJPegHeader(const char* name, void** header, const char* type) {
    if (header != nullptr) *header = nullptr;
    // Checked before the name becomes part of a path or stream name.
    if (!IsComponent(name) || !TypeOk(type)) return 0;
    DWORD end = 0;
    if (m_bPlainFolder) {
        try {
            CFile file;
            if (!file.Open(PlainPath(name), CFile::modeRead | CFile::shareDenyNone)) {
                m_bError = true;
                return 0;
            }
            FileSource source(file);
            const JpegScan scan = ScanJpegHeader(source, end);
            if (scan == JpegScan::kBroken) m_bError = true;
            // In a plain folder the file is the JPEG itself, so the header starts at 0.
            return scan == JpegScan::kFound ? HandOutHeader(source, 0, end, header) : 0;
        } catch (...) {
            m_bError = true;
            return 0;
        }
    }
    if (m_pPictures == nullptr) return 0;
    try {
        StreamPtr stream;
        bool isFile = false;
        // Picture files are tried first (the given type in file mode, then \".JPG\"), then the
        // bare name, then the sub-storages. This order belongs to this method and does not go
        // through FindPictureStream.
        if (m_bFileMode && HasText(type)) stream.reset(m_pPictures->OpenStream(WyString(name) + "." + type, 1));
        if (!stream) stream.reset(m_pPictures->OpenStream(WyString(name) + ".JPG", 1));
        isFile = stream != nullptr;
        if (!stream) {
            stream.reset(m_pPictures->OpenStream(name, 1));
            if (stream) {
                bool picture = false;
                bool mask = false;
                WyString word;
                ReadPictureKind(stream.get(), &picture, &mask, &word);
                isFile = word.IsEmpty();  // no header: a picture file from its start
            }
        }
        // Streams in the sub-storages begin at the length block, without kind and type word, so
        // `isFile` stays false. \"OnlyMask\" is left out because it holds no pictures.
        if (!stream) stream.reset(m_pPicMask != nullptr ? m_pPicMask->OpenStream(name, 1) : nullptr);
        if (!stream) stream.reset(m_pOnlyPic != nullptr ? m_pOnlyPic->OpenStream(name, 1) : nullptr);
        if (!stream) return 0;
        if (!isFile) {
            int flag = 0;
            // No length block or a zero flag means the picture is a DIB in the zlib part, so there
            // is no JPEG header to return; this is not an error.
            if (Read8(*stream) == 0) return 0;
            flag = Read32(*stream);
            if (flag == 0) return 0;
            const std::int32_t length = Read32(*stream);
            if (length < 0 || static_cast<DWORD>(length) > stream->stLength()) {
                m_bError = true;
                return 0;
            }
        }
        StreamSource source(*stream);
        // Under \"Pictures\" an embedded JPEG starts at 14 (kind 1, type word 4, marker 1, flag 4,
        // length 4), in a sub-storage at 9, and a picture file at 0.
        const DWORD start = stream->stPosition();
        const JpegScan scan = ScanJpegHeader(source, end);
        if (scan == JpegScan::kBroken) m_bError = true;
        return scan == JpegScan::kFound ? HandOutHeader(source, start, end, header) : 0;
    } catch (const CStorageFileError& e) {
        WY_TRACE(1, "CStream-Exception WyPicBox::GetJPegHeader: %s", static_cast<const char*>(e.GetMessage()));
        m_bError = true;
    } catch (...) {
        WY_TRACE(1, "CStream-Exception: unexpected Error in WyPicBox :: GetJPegHeader");
        m_bError = true;
    }
    return 0;
}

// On entry exactly one of `picture` and `mask` is true and names the part wanted, and `length` is
// the buffer's capacity. On success `length` is the part's full size. An embedded or separate
// picture comes as file bytes, otherwise as a packed DIB without its size prefix.
bool wyPicBox::GetImageFileInfo(const char* name, bool* picture, bool* mask, int* length, void* buffer,
                                const char* type) {
    if (!IsComponent(name) || !TypeOk(type) || picture == nullptr || mask == nullptr || length == nullptr)
        return false;
    // Saved because `length` is overwritten later. With 0 or less nothing is copied and the caller
    // only learns the size.
    const DWORD capacity = *length > 0 ? static_cast<DWORD>(*length) : 0;
    const auto copyOut = [&](IWyRead& from, DWORD size) {
        // A buffer of 100 bytes and a part of 5000 give 100 bytes copied and a length of 5000, so
        // the caller can see that it needs a larger buffer.
        const DWORD count = std::min(capacity, size);
        if (count != 0 && buffer != nullptr) ReadExact(from, buffer, count);
        *length = static_cast<int>(size);
        return true;
    };
    if (m_bPlainFolder) {
        try {
            CFile file;
            if (!file.Open(PlainPath(name), CFile::modeRead | CFile::shareDenyNone)) return false;
            // Here the whole file is the answer; the picture and mask flags are neither checked
            // nor changed.
            const DWORD size = file.GetLength();
            const DWORD count = std::min(capacity, size);
            if (count != 0 && buffer != nullptr && file.Read(buffer, count) != count) return false;
            *length = static_cast<int>(size);
            return true;
        } catch (...) {
            return false;
        }
    }
    // Both or neither requested is refused.
    if (*picture == *mask || m_pPictures == nullptr) return false;
    try {
        const bool wantPicture = *picture;
        StreamPtr stream;
        if (wantPicture) {
            *mask = false;
            if (m_bFileMode && HasText(type)) stream.reset(m_pPictures->OpenStream(WyString(name) + "." + type, 1));
            if (!stream) stream.reset(m_pPictures->OpenStream(WyString(name) + ".JPG", 1));
            if (stream) return copyOut(*stream, stream->stLength());
        }
        bool hasPicture = false;
        bool hasMask = false;
        stream.reset(m_pPictures->OpenStream(name, 1));
        if (stream) {
            WyString word;
            ReadPictureKind(stream.get(), &hasPicture, &hasMask, &word);
            if (word.IsEmpty()) {
                // A picture file under the bare name.
                *picture = true;
                *mask = false;
                // A picture file has no separate mask to give, so a mask request fails, with the
                // flags telling that only a picture is there.
                return wantPicture ? copyOut(*stream, stream->stLength()) : false;
            }
        } else {
            // These streams carry no kind byte, so the place they are found in decides what they
            // hold. The first storage that has the name wins.
            const struct {
                IWyStorage* storage;
                bool picture;
                bool mask;
            } places[] = {{m_pPicMask, true, true}, {m_pOnlyPic, true, false}, {m_pOnlyMask, false, true}};
            for (const auto& place : places) {
                if (place.storage == nullptr) continue;
                stream.reset(place.storage->OpenStream(name, 1));
                if (!stream) continue;
                hasPicture = place.picture;
                hasMask = place.mask;
                break;
            }
        }
        if (!stream) return false;
        // The wanted part is missing: the flags now tell what the stream does hold, so the caller
        // can ask again.
        if ((wantPicture && !hasPicture) || (!wantPicture && !hasMask)) {
            *picture = hasPicture;
            *mask = hasMask;
            return false;
        }
        // The length block and an embedded file.
        bool embedded = false;
        if (Read8(*stream) == 0) {
            MessageBeep(MB_OK);
        } else if (Read32(*stream) != 0) {
            // Reached only with a marker and a flag that are not 0; in the other cases the zlib
            // part starts right here.
            const std::int32_t size = Read32(*stream);
            if (size < 0 || static_cast<DWORD>(size) > stream->stLength()) {
                m_bError = true;
                return false;
            }
            embedded = true;
            if (wantPicture) return copyOut(*stream, static_cast<DWORD>(size));
            // A mask request skips the embedded file to reach the zlib part.
            stream->stSeek(size, IWySeek::kCurrent);
        }
        const std::uint64_t compressed = Remaining(*stream);
        WyZlibRead zlib(*stream);
        std::int32_t hotspot[2];
        // The values are not used, but they must be read to reach the sizes behind them. Unlike in
        // GetPic, a missing zlib part counts as an error here.
        ReadExact(zlib, hotspot, sizeof hotspot);
        const auto sizeOfNext = [&]() {
            const std::int32_t size = Read32(zlib);
            // The same limit as in ReadSizedDib; the DIB itself is not checked here, only its
            // size.
            if (size < 0 || static_cast<std::uint64_t>(size) > kDeflateMostPerByte * compressed) throw ShortTransfer{};
            return static_cast<DWORD>(size);
        };
        if (!embedded && hasPicture) {
            const DWORD size = sizeOfNext();
            if (wantPicture) return copyOut(zlib, size);
            // Read past the picture.
            std::vector<unsigned char> skip(65536);
            // Compressed data cannot be skipped by a seek, so the picture is unpacked and thrown
            // away in steps: 150000 bytes take 65536, 65536 and 18928.
            for (DWORD left = size; left != 0;) {
                const DWORD step = std::min<DWORD>(left, static_cast<DWORD>(skip.size()));
                ReadExact(zlib, skip.data(), step);
                left -= step;
            }
        }
        if (!wantPicture && hasMask) return copyOut(zlib, sizeOfNext());
        return false;
    } catch (const CStorageFileError& e) {
        WY_TRACE(1, "CStream-Exception in WyPicBox :: GetImageFileInfo: %s", static_cast<const char*>(e.GetMessage()));
    } catch (...) {
        WY_TRACE(1, "CStream-Exception: unexpected Error in WyPicBox :: GetImageFileInfo");
    }
    // Both handlers end here, so a storage error and data that end early set the flag alike.
    m_bError = true;
    return false;
}

// `type` works both ways: on entry it is the type to search for, on return the extension found, or
// empty text when there is no picture.
int wyPicBox::AnalyzeFile(const char* name, WyString& type) {
    PicBoxStreamInfo info;
    StreamPtr stream(FindPictureStream(name, type, info));
    if (!stream) {
        WY_TRACE(1, "wyPicBox(%s)::AnalyzeFile failed - source \"%s\" not found",
                 m_pPicMask != nullptr ? static_cast<const char*>(m_pPicMask->GetPath()) : "",
                 name != nullptr ? name : "");
        type.Empty();
        return 0;
    }
    // The answer is 0 as for a missing picture; the text in `type` tells the two apart.
    if (info.isFile) {
        type = info.type;
        return 0;
    }
    // The requested type must be looked at before `type` is overwritten below.
    const bool tiff = type.CompareNoCase("TIF") == 0 || type.CompareNoCase("TIFF") == 0;
    type = "JPG";
    int result = ImageLoader::kTypeJpeg;
    // Without an embedded file the picture is a plain DIB and is reported as JPG. With one,
    // FindPictureStream has left the stream at its first byte, where the detection needs it.
    if (info.embeddedFlag != 0) {
        result = DetectFileType(stream.get(), &type);
        // A JPEG stored together with a mask is reported as PNG, or as TIF when that was asked
        // for. The answer then differs from the format of the embedded bytes.
        if (result == ImageLoader::kTypeJpeg && info.kind == kKindPicMask) {
            result = tiff ? ImageLoader::kTypeTiff : ImageLoader::kTypePng;
            type = tiff ? "TIF" : "PNG";
        }
    }
    return result;
}

int wyPicBox::DetectFileType(IWyStorageStream* stream, WyString* extension) {
    if (stream == nullptr) return 0;
    const DWORD position = stream->stPosition();
    // The detection looks at no more than 4096 bytes, so large streams are not read in full.
    std::vector<unsigned char> bytes = ReadRest(*stream, 4096);
    // Put back before the bytes are examined, so the caller can go on reading from the same place
    // whatever the result.
    stream->stSeek(static_cast<LONG>(position), IWySeek::kBegin);
    int type = 0;
    // A JPEG is recognised by its first three bytes without a loader; other data are left to the
    // loader's own detection. An empty stream gives type 0 and an empty extension.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        type = ImageLoader::kTypeJpeg;
    } else if (!bytes.empty()) {
        CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
        ImageLoader loader(&memory);
        type = loader.GetType();
    }
    if (extension != nullptr) *extension = ExtensionOfType(type);
    return type;
}
