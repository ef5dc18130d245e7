#pragma once
// Reader of a base object's picture archive (".WYC"): the true-colour sprite
// rows of every picture of the base object, stored raw or with the colours
// as a JPEG image, in one zlib-compressed content.
//
// File: a 4-byte length of the uncompressed content, then the content as one
// zlib stream.  Content: the total size T of the sprite buffer, then one
// record per picture until the content ends.  A record is a 20-byte header
// (data length L, unpacked size, flags, storage, width, height, hotspot x and
// y, 2 unused bytes) and L bytes of data.  The reader turns the records into
// one sprite buffer whose rows ObjectPicture::LoadData takes in list order.
#include <cstdint>
#include <vector>

#include "Platform/win32/WinTypes.h"

class IWyRead;

// One record of the archive as it was read.
struct PictureArchiveRecord {
    DWORD dataLength = 0;    // L, the data bytes after the header
    DWORD unpackedSize = 0;  // as stored (informative)
    BYTE flags = 0;          // PictureArchive::kColour | kMask
    BYTE storage = 0;        // PictureArchive::kStorageRaw or kStorageImage
    int16_t width = 0;
    int16_t height = 0;
    int16_t hotX = 0;  // informative: the project archive carries the geometry
    int16_t hotY = 0;
    DWORD offset = 0;  // where the record's rows start in the sprite buffer
    DWORD size = 0;    // how many bytes of rows it put there
};

struct PictureArchiveContents {
    DWORD total = 0;                  // T as stored: the size the sprites may take
    std::vector<BYTE> sprites;        // the rows of all records, one after another
    std::vector<PictureArchiveRecord> records;
};

class PictureArchive {
public:
    enum : BYTE { kColour = 0x01, kMask = 0x02 };
    enum : BYTE { kStorageRaw = 0, kStorageImage = 1 };
    static constexpr DWORD kHeaderSize = 20;

    // Reads a whole archive file: skips its 4-byte length and inflates the
    // rest.  A compressed stream that is damaged or ends early is refused
    // like a bad record.
    static PictureArchiveContents Load(IWyRead& file);

    // Reads the inflated content.  A record that cannot be read (its data run
    // past the content, its rows past T, its image cannot be decoded or does
    // not match the record, its control codes do not fit its rows) traces
    // "Error reading Format <storage>" on "VodororDLL_Baseobject", shows the
    // message box and throws CUserException.  A truncated header ends the
    // records.
    static PictureArchiveContents LoadSprites(IWyRead& content);
};
