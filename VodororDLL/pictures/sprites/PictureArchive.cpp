#include "VodororDLL/pictures/sprites/PictureArchive.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "Sources/SystemHelpers.h"
#include "Sources/WyStream.h"
#include "Sources/WyZlib.h"

namespace {

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

// Record data are read in pieces of this size, so a length that the content
// does not hold fails at its end instead of allocating it first.
constexpr DWORD kRecordReadChunk = 1u << 20;

[[noreturn]] void RecordError(int storage) {
    QVDebugMonitor("VodororDLL_Baseobject", "LiveScreen16M::LoadSprites\nError reading Format %d", storage);
    VuzMessageBox("LiveScreen16M::LoadSprites\nError reading ", 0);
    AfxThrowUserException();
}

// Reads until `count` bytes arrived or the stream ends; answers how many.
DWORD ReadFully(IWyRead& stream, BYTE* buffer, DWORD count) {
    DWORD done = 0;
    while (done < count) {
        const DWORD got = stream.stRead(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

// Appends exactly `count` bytes of the stream to `out`; false when it ends first.
bool AppendFromStream(IWyRead& stream, std::vector<BYTE>& out, DWORD count) {
    while (count > 0) {
        const DWORD piece = std::min(count, kRecordReadChunk);
        const std::size_t at = out.size();
        out.resize(at + piece);
        const DWORD got = ReadFully(stream, out.data() + at, piece);
        if (got < piece) {
            out.resize(at + got);
            return false;
        }
        count -= piece;
    }
    return true;
}

DWORD GetDword(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
int16_t GetShort(const BYTE* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Takes bytes off the front of a record's data, refusing reads past its end.
class RecordData {
public:
    RecordData(BYTE* data, std::size_t size, int storage) : data_(data), size_(size), storage_(storage) {}

    // The next `count` bytes.
    BYTE* Take(std::size_t count) {
        if (count > size_ - pos_) RecordError(storage_);
        BYTE* p = data_ + pos_;
        pos_ += count;
        return p;
    }
    DWORD TakeLength() { return GetDword(Take(4)); }

private:
    BYTE* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int storage_;
};

// Decodes the record's image into a 24-bit DIB of the record's size.
DibPtr DecodeImage(BYTE* bytes, DWORD length, const PictureArchiveRecord& record) {
    CMemFile file(bytes, length);
    ImageLoader loader(&file);
    BITMAPINFOHEADER* image = loader.HadError() ? nullptr : loader.ImageDIB();
    if (image == nullptr) RecordError(record.storage);
    loader.KeepDibMemory();
    DibPtr dib(image);
    if (dib->biBitCount != 24 || dib->biCompression != BI_RGB || dib->biWidth != record.width ||
        dib->biHeight != record.height || record.width <= 0) {
        RecordError(record.storage);
    }
    return dib;
}

// Grows the sprite buffer by `count` bytes within the total; answers where
// they start.
BYTE* Grow(PictureArchiveContents& out, std::uint64_t count, int storage) {
    const std::size_t at = out.sprites.size();
    if (count > out.total - at) RecordError(storage);
    out.sprites.resize(at + count);
    return out.sprites.data() + at;
}

// Rows of colours and mask codes: each row's control codes from the control
// block, then the colours of every pixel that is not transparent, taken from
// the same column of the DIB's row.
void MergeCodesAndColours(PictureArchiveContents& out, const PictureArchiveRecord& record,
                          const BYTE* codes, DWORD codesLength, const BITMAPINFOHEADER* dib) {
    const int width = record.width;
    const std::uint64_t stride = dib::RowSize(dib);
    const BYTE* pixels = dib::Pixels(dib);
    std::vector<BYTE> row;
    DWORD pos = 0;
    for (int y = 0; y < record.height; ++y) {
        const BYTE* source = pixels + stride * static_cast<std::uint64_t>(y);
        row.clear();
        const DWORD rowStart = pos;
        for (int x = 0; x < width;) {
            if (pos >= codesLength) RecordError(record.storage);
            const BYTE c = codes[pos];
            int count;
            DWORD taken;
            bool opaque = true;
            if (c < 0x80) {
                count = c + 2;  // one mask value for the run
                taken = 2;
            } else if (c < 0xC0) {
                count = (c & 0x3F) + 1;  // a mask value per pixel
                taken = count + 1;
            } else {
                count = (c & 0x3F) + 1;  // transparent: no colours
                taken = 1;
                opaque = false;
            }
            if (count > width - x || taken > codesLength - pos) RecordError(record.storage);
            if (opaque) row.insert(row.end(), source + 3 * x, source + 3 * (x + count));
            x += count;
            pos += taken;
        }
        BYTE* target = Grow(out, std::uint64_t{pos - rowStart} + row.size(), record.storage);
        std::memcpy(target, codes + rowStart, pos - rowStart);
        if (!row.empty()) std::memcpy(target + (pos - rowStart), row.data(), row.size());
    }
}

// The rows of a record whose colours are stored as an image.
void BuildImageRecord(PictureArchiveContents& out, const PictureArchiveRecord& record, std::vector<BYTE>& data) {
    RecordData parts(data.data(), data.size(), record.storage);
    DibPtr dib;
    if (record.flags & PictureArchive::kColour) {
        if (record.storage != PictureArchive::kStorageImage) RecordError(record.storage);
        const DWORD imageLength = parts.TakeLength();
        // Without an image there are no colours for the rows.
        if (imageLength == 0) RecordError(record.storage);
        dib = DecodeImage(parts.Take(imageLength), imageLength, record);
    }
    const BYTE* codes = nullptr;
    DWORD codesLength = 0;
    if (record.flags & PictureArchive::kMask) {
        codesLength = parts.TakeLength();
        codes = parts.Take(codesLength);
    }

    switch (record.flags & (PictureArchive::kColour | PictureArchive::kMask)) {
    case PictureArchive::kColour: {
        const std::uint64_t rowBytes = 3u * static_cast<std::uint64_t>(record.width);
        const std::uint64_t stride = dib::RowSize(dib.get());
        BYTE* target = Grow(out, rowBytes * static_cast<std::uint64_t>(record.height), record.storage);
        for (int y = 0; y < record.height; ++y) {
            std::memcpy(target + rowBytes * y, dib::Pixels(dib.get()) + stride * y, rowBytes);
        }
        break;
    }
    case PictureArchive::kColour | PictureArchive::kMask:
        MergeCodesAndColours(out, record, codes, codesLength, dib.get());
        break;
    case PictureArchive::kMask:
        if (codesLength > 0) std::memcpy(Grow(out, codesLength, record.storage), codes, codesLength);
        break;
    default:
        break;
    }
}

}  // namespace

PictureArchiveContents PictureArchive::LoadSprites(IWyRead& content) {
    PictureArchiveContents out;
    BYTE word[4];
    if (ReadFully(content, word, 4) < 4) return out;
    out.total = GetDword(word);
    out.sprites.reserve(std::min(out.total, 16 * kRecordReadChunk));

    std::vector<BYTE> data;
    for (;;) {
        BYTE header[kHeaderSize];
        if (ReadFully(content, header, kHeaderSize) < kHeaderSize) break;
        PictureArchiveRecord record;
        record.dataLength = GetDword(header);
        record.unpackedSize = GetDword(header + 4);
        record.flags = header[8];
        record.storage = header[9];
        record.width = GetShort(header + 10);
        record.height = GetShort(header + 12);
        record.hotX = GetShort(header + 14);
        record.hotY = GetShort(header + 16);
        record.offset = static_cast<DWORD>(out.sprites.size());

        if (record.storage == kStorageRaw) {
            // The rows go into the sprite buffer as they stand.
            if (record.dataLength > out.total - out.sprites.size() ||
                !AppendFromStream(content, out.sprites, record.dataLength)) {
                RecordError(record.storage);
            }
        } else {
            data.clear();
            if (!AppendFromStream(content, data, record.dataLength)) RecordError(record.storage);
            BuildImageRecord(out, record, data);
        }
        record.size = static_cast<DWORD>(out.sprites.size() - record.offset);
        out.records.push_back(record);
    }
    return out;
}

PictureArchiveContents PictureArchive::Load(IWyRead& file) {
    BYTE length[4];
    if (ReadFully(file, length, 4) < 4) return {};
    WyZlibRead inflated(file);
    PictureArchiveContents out = LoadSprites(inflated);
    if (inflated.GetError() != 0) RecordError(0);
    return out;
}
