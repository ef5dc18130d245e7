// The picture box: storing pictures (AddFile, CreatePictureStream) and
// copying them (CopyImage).
//
// A store first writes the new picture under a staging name beside its
// final place; only when that succeeded is the old picture deleted and the
// staged one moved to its name, so a failed store loses nothing.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/TraceLog.h"
#include "Sources/WyZlib.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/storage/WyError.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/picturebox/WyPicBoxDetail.h"

using namespace picbox_detail;

namespace {

// The trailing numbers are the combined flag values, so truncation adds 64 to the 11 of plain
// creation.
constexpr unsigned kCreateMode = WyOpenMode::kRead | WyOpenMode::kWrite | WyOpenMode::kCreate;  // 11
constexpr unsigned kTruncateMode = kCreateMode | WyOpenMode::kTruncate;                          // 75
constexpr DWORD kCopyBlock = 16384;
// The prefix goes in front of the complete stream name, extension included, so "Logo.PNG" is
// staged as "~wystage~Logo.PNG" in the same storage as its final name. That is what lets
// CommitStaged finish with a simple rename.
constexpr const char* kStagingPrefix = "~wystage~";
constexpr const char* kPicBoxStoreSource = "WyPicBoxStore.cpp";

// The file extension of a save format; unknown formats are JPEG (format 1).
const char* SaveExtension(std::int32_t& format) {
    switch (format) {
        case 2: return ".TIF";
        case 3: return ".KZM";
        case 4: return ".PSD";
        case 6: return ".KZW";
        case 7: return ".BMP";
        case 9: return ".GIF";
        case 10: return ".PNG";
        case 13: return ".JPEG";
        case 14: return ".RAS";
        case 15: return ".PNM";
        case 16: return ".PCD";
        // The format is taken by reference so that this branch can correct it. AddFile passes
        // m_nSaveFormat here and hands the same member to the saver afterwards, so a format of 5
        // yields ".JPG" and is also saved as format 1; extension and contents cannot disagree.
        default: format = 1; return ".JPG";
    }
}

// An in-memory sink for the zlib writer.
class VectorSink : public IWyWrite {
public:
    // Only a reference is kept, so the vector must outlive the sink.
    explicit VectorSink(std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    DWORD stWrite(const void* buffer, DWORD count) override {
        const auto* data = static_cast<const unsigned char*>(buffer);
        // Output goes behind whatever the vector already holds, which lets EncodePictureStream put
        // its uncompressed header in front of the zlib data.
        m_bytes.insert(m_bytes.end(), data, data + count);
        return count;
    }

private:
    std::vector<unsigned char>& m_bytes;
};

void Append(std::vector<unsigned char>& bytes, const void* data, std::size_t count) {
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + count);
}
// The four bytes go in as they lie in memory; on a little-endian machine 300 becomes 2C 01 00 00.
void Append32(std::vector<unsigned char>& bytes, std::int32_t value) { Append(bytes, &value, 4); }

// A size-prefixed packed DIB into the zlib writer.
void WriteDib(IWyWrite& zlib, const BITMAPINFOHEADER* dib) {
    const std::uint64_t size = PackedSize(*dib);
    // The size is computed in 64 bits and checked before it is narrowed, because the prefix in the
    // stream is a signed 32-bit number.
    if (size > INT32_MAX) throw ShortTransfer{};
    const auto count = static_cast<std::int32_t>(size);
    zlib.stWrite(&count, 4);
    // The write starts at the header and runs for the whole packed size, so the palette and pixels
    // must follow the header in one contiguous block.
    zlib.stWrite(dib, static_cast<DWORD>(count));
}

// The bytes of a memory file (its buffer stays the file's).
std::vector<unsigned char> MemFileBytes(CMemFile& file) {
    std::vector<unsigned char> bytes(file.GetLength());
    // After a save the file position stands behind the last byte written; without this seek the
    // read below would get nothing.
    file.SeekToBegin();
    // An empty file skips the read and gives an empty vector, while a short read is an error and
    // never a shortened result.
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
        throw ShortTransfer{};
    return bytes;
}

// Copies a file in the file system (the target is replaced) and makes the
// copy writable.
bool CopyFileOver(const WyString& from, const WyString& to) {
    try {
        CFile source;
        // The source is opened before the target is created, so a missing source leaves an
        // existing target untouched. The fallback in CopyImage depends on this when it tries a
        // second source name for the same target.
        if (!source.Open(from, CFile::modeRead | CFile::shareDenyNone)) return false;
        CFile target;
        if (!target.Open(to, CFile::modeCreate | CFile::modeWrite)) return false;
        std::vector<unsigned char> block(65536);
        for (;;) {
            const UINT got = source.Read(block.data(), static_cast<UINT>(block.size()));
            if (got == 0) break;
            target.Write(block.data(), got);
        }
        // An explicit close lets a late write error throw inside the try block, where it turns
        // into a failed copy.
        target.Close();
    } catch (...) {
        return false;
    }
    // The error code is collected but not examined: a copy whose permissions could not be changed
    // still counts as copied.
    std::error_code error;
    std::filesystem::permissions(platform::NativePath(static_cast<const char*>(to)),
                                 std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
    return true;
}

// The folder of a file path (up to and with its last separator).
WyString FolderOf(const WyString& path) {
    const std::string text(static_cast<const char*>(path));
    const std::size_t slash = text.find_last_of("\\/");
    // The separator stays on the result, so "a\b.jpg" gives "a\". A name without a separator gives
    // an empty string, by which CopyImage recognises a stream that is not a file on disk.
    return slash == std::string::npos ? WyString() : WyString(text.substr(0, slash + 1).c_str());
}

bool MakeFolder(const WyString& folder) {
    // MakeDirectoryPath reports success as 0. An empty folder is refused without calling it.
    return !folder.IsEmpty() && CVeviVevade::MakeDirectoryPath(folder) == 0;
}

WyString WithSeparator(const WyString& folder) {
    // An empty folder stays empty: adding a separator would turn it into a path from the root, and
    // the index below would fall before the first character.
    if (folder.IsEmpty()) return folder;
    const char last = folder[folder.GetLength() - 1];
    return last == '\\' || last == '/' ? folder : folder + "\\";
}

void TraceAddFileError(const char* name) { WY_TRACE(1, "PicBox AddFile Error on %s", name); }

}  // namespace

// ---- Encoding ------------------------------------------------------------------

std::vector<unsigned char> wyPicBox::EncodePictureStream(const BITMAPINFOHEADER* picture,
                                                         const BITMAPINFOHEADER* mask, int hotspotX, int hotspotY,
                                                         bool jpeg, int jpegQuality) {
    // The result is a 10-byte header, then for JPEG a length and the encoded file, and last a zlib
    // part with the hotspot and those DIBs that are not stored as JPEG. A null picture gives an
    // empty vector.
    std::vector<unsigned char> bytes;
    if (picture == nullptr) return bytes;
    // Kind, "JPG" with its zero, length-block marker 8, the JPEG flag.
    bytes.resize(10);
    bytes[0] = static_cast<unsigned char>(mask != nullptr ? kKindPicMask : kKindPicture);
    std::memcpy(&bytes[1], "JPG", 4);
    bytes[5] = 8;
    const std::int32_t flag = jpeg ? 1 : 0;
    // The flag fills bytes 6 to 9. When it is 1 the JPEG length follows in bytes 10 to 13 and the
    // JPEG data starts at 14; when it is 0 the zlib part starts right at 10.
    std::memcpy(&bytes[6], &flag, 4);
    if (jpeg) {
        CMemFile file(102400);
        ImageLoader saver;
        saver.SetJpgQuality(jpegQuality);
        saver.SetImage(const_cast<BITMAPINFOHEADER*>(picture));
        // The saver reports failure as 0; throwing sends it down the same path as a failed
        // transfer, which AddFile catches.
        if (saver.Save(&file, ImageLoader::kTypeJpeg) == 0) throw ShortTransfer{};
        const std::vector<unsigned char> encoded = MemFileBytes(file);
        Append32(bytes, static_cast<std::int32_t>(encoded.size()));
        Append(bytes, encoded.data(), encoded.size());
    }
    // From here on the zlib writer appends to the same vector, so nothing else may be added to it
    // until the writer is closed.
    VectorSink sink(bytes);
    WyZlibWrite zlib(sink);
    const std::int32_t hotspot[2] = {hotspotX, hotspotY};
    // The hotspot comes first and is written even for a JPEG without a mask, so the zlib part is
    // never left out.
    zlib.stWrite(hotspot, sizeof hotspot);
    // A JPEG picture is already in the stream above; only its mask, if there is one, still goes
    // into the zlib part.
    if (!jpeg) WriteDib(zlib, picture);
    if (mask != nullptr) WriteDib(zlib, mask);
    // The writer is closed before the vector is returned, so that anything it still holds back
    // reaches the result.
    zlib.Close();
    return bytes;
}

// ---- Staging -------------------------------------------------------------------------

bool wyPicBox::CommitStaged(const char* name, const char* type, IWyStorage* storage, const WyString& staged,
                            const WyString& final) {
    // The new picture is complete: the old one goes now.
    DeletePicture(name, type);
    // Only a folder tree has a real file behind a stream name. For other storages the folder stays
    // empty, which skips the rename and leads to the copy below.
    const WyString folder = storage->GetType() == IWyStorage::kTypeFolderTree ? storage->GetPath() : WyString();
    if (!folder.IsEmpty()) {
        std::error_code error;
        // The names are appended directly, which relies on the storage path ending in a separator.
        // With an error code the rename does not throw for a file system error, and a failed one
        // falls through to the copy.
        std::filesystem::rename(platform::NativePath(static_cast<const char*>(folder + staged)),
                                platform::NativePath(static_cast<const char*>(folder + final)), error);
        if (!error) return true;
    }
    // Storages without renaming: copy the staged stream to its name.
    StreamPtr source(storage->OpenStream(staged, WyOpenMode::kRead));
    // The target is created only if the staged stream could be opened, so a missing source does
    // not leave an empty picture behind.
    StreamPtr target(source ? storage->CreateStream(final, kCreateMode) : nullptr);
    bool copied = source && target;
    if (copied) {
        try {
            std::vector<unsigned char> block(65536);
            for (;;) {
                const DWORD got = source->stRead(block.data(), static_cast<DWORD>(block.size()));
                if (got == 0) break;
                WriteExact(*target, block.data(), got);
            }
        } catch (...) {
            copied = false;
        }
    }
    // Both streams are released before anything is destroyed by name, since an open stream can
    // block its own removal.
    source.reset();
    target.reset();
    if (!copied) storage->DestroyStream(final);
    // The staged stream goes after success and failure alike; the final one is removed only when
    // the copy did not complete.
    storage->DestroyStream(staged);
    return copied;
}

// ---- AddFile -------------------------------------------------------------------------

bool wyPicBox::AddFile(PicBoxPicture p) {
    if (p.picture == nullptr || !IsComponent(p.name) || IsLayoutName(p.name)) return false;
    if (m_pPictures == nullptr) {
        // A box that was never opened is reported by an exception and the error flag. The overload
        // taking a CFile returns false in that case, because CreateStreamAs gives it no stream.
        m_bError = true;
        throw CWyError("PicBox File may be not opened", static_cast<int>(0x88870004u), kPicBoxStoreSource, __LINE__);
    }
    // A JPEG without a mask is stored as a plain file even when the caller did not ask for one.
    // With asFile 0 and jpeg 1, a null mask gives true, while a present mask gives false and leads
    // to EncodePictureStream.
    const bool asFile = p.asFile != 0 || (p.mask == nullptr && p.jpeg != 0);
    std::vector<unsigned char> bytes;
    WyString streamName(p.name);
    try {
        if (asFile) {
            streamName += SaveExtension(m_nSaveFormat);
            const BITMAPINFOHEADER& header = *p.picture;
            // This estimates the growth step of the memory file: 640 by 480 gives 307200 * 5 / 4 =
            // 384000 bytes. Bottom-up and top-down DIBs differ in the sign of the height, and it
            // is widened to 64 bits before negation because the smallest 32-bit value has no
            // positive counterpart.
            const std::uint64_t grow = std::uint64_t(header.biWidth < 0 ? 0 : header.biWidth) *
                                       std::uint64_t(header.biHeight < 0 ? -std::int64_t{header.biHeight}
                                                                         : header.biHeight) * 5 / 4;
            // The step is kept between 1024 bytes and 1 GiB, so a 10 by 10 picture (125) still
            // grows by 1024 and a huge one fits the UINT parameter.
            CMemFile file(static_cast<UINT>(std::min<std::uint64_t>(std::max<std::uint64_t>(grow, 1024), 1u << 30)));
            ImageLoader saver;
            saver.SetJpgQuality(m_nJpegQuality);
            saver.SetImage(p.picture);
            if (p.mask != nullptr) saver.SetMask(p.mask);
            saver.PutExifData(m_exif.data(), static_cast<unsigned>(m_exif.size()));
            saver.PutIPTCData(m_iptc.data(), static_cast<unsigned>(m_iptc.size()));
            if (saver.Save(&file, m_nSaveFormat) == 0) throw ShortTransfer{};
            // The picture is complete in memory before the storage is touched, so an encoding
            // failure leaves no stream to remove.
            bytes = MemFileBytes(file);
        } else {
            bytes = EncodePictureStream(p.picture, p.mask, p.hotspotX, p.hotspotY, p.jpeg != 0, m_nJpegQuality);
        }
    } catch (...) {
        TraceAddFileError(p.name);
        return false;
    }
    const WyString staged = kStagingPrefix + streamName;
    bool written = false;
    {
        // The inner block closes the stream before CommitStaged runs; renaming a file that is
        // still open can fail on Windows.
        StreamPtr stream(m_pPictures->CreateStream(staged, kCreateMode));
        if (stream) {
            try {
                WriteExact(*stream, bytes.data(), static_cast<DWORD>(bytes.size()));
                written = true;
            } catch (...) {
            }
        }
    }
    // The order of the test matters: CommitStaged deletes the old picture, so it must not be
    // reached unless every byte was written.
    if (!written || !CommitStaged(p.name, nullptr, m_pPictures, staged, streamName)) {
        m_pPictures->DestroyStream(staged);
        TraceAddFileError(p.name);
        return false;
    }
    return true;
}

// Creates a stream in one of three forms and writes its header, leaving the payload to the caller.
// A file has no header and carries the type in its name; withHeader puts kind, type and length
// block into m_pPictures; otherwise the kind selects the storage and only the length block is
// written. The caller owns the returned stream, and where and streamName are set only on success.
IWyStorageStream* wyPicBox::CreateStreamAs(const char* name, const char* type, bool asFile, bool withHeader,
                                           int kind, int length, int flag, const char* prefix, IWyStorage** where,
                                           WyString* streamName) {
    if (m_pPictures == nullptr || !IsComponent(name) || !TypeOk(type) || IsLayoutName(name)) return nullptr;
    IWyStorage* storage = nullptr;
    WyString finalName;
    if (asFile) {
        storage = m_pPictures;
        finalName = MakeStreamName(name, type);
    } else if (withHeader) {
        storage = m_pPictures;
        finalName = name;
    } else {
        storage = StorageForKind(kind);
        finalName = name;
    }
    // An unknown kind ends here, as does a kind whose storage is null.
    if (storage == nullptr) return nullptr;
    const WyString created = WyString(prefix) + finalName;
    StreamPtr stream(storage->CreateStream(created, asFile ? kTruncateMode : kCreateMode));
    if (!stream) return nullptr;
    try {
        if (!asFile && withHeader) {
            Write8(*stream, static_cast<unsigned char>(kind));
            // The type takes exactly four bytes: "PSD" is padded with a zero, "JPEG" fills all
            // four without a terminator, and a null type leaves four zeros.
            char word[4] = {};
            const char* text = type != nullptr ? type : "";
            std::strncpy(word, text, 4);
            WriteExact(*stream, word, 4);
        }
        if (!asFile) {
            // The length block: marker 1, the flag (-1 written as 1), the length.
            Write8(*stream, 1);
            const std::int32_t writtenFlag = flag == -1 ? 1 : flag;
            Write32(*stream, writtenFlag);
            // The length is present only for a nonzero flag, so the block takes 5 bytes with flag
            // 0 and 9 bytes otherwise. Together with kind and type a header is 10 or 14 bytes
            // long, as in EncodePictureStream.
            if (writtenFlag != 0) Write32(*stream, length);
        }
    } catch (...) {
        // The stream is released first so that the half-written one can be destroyed by name.
        stream.reset();
        storage->DestroyStream(created);
        return nullptr;
    }
    if (where != nullptr) *where = storage;
    // The name is returned without the prefix; a caller that staged the stream adds the prefix
    // itself to find it again.
    if (streamName != nullptr) *streamName = finalName;
    return stream.release();
}

IWyStorage* wyPicBox::StorageForKind(int kind) const {
    switch (kind) {
        case kKindPicMask: return m_pPicMask;
        case kKindPicture: return m_pOnlyPic;
        case kKindMask: return m_pOnlyMask;
        default: return nullptr;
    }
}

IWyStorageStream* wyPicBox::CreatePictureStream(const char* name, const char* type, bool asFile, bool withHeader,
                                                int kind, int length, int flag) {
    // The empty prefix creates the stream directly under its final name, so no commit follows. The
    // caller takes ownership of the stream.
    return CreateStreamAs(name, type, asFile, withHeader, kind, length, flag, "", nullptr, nullptr);
}

bool wyPicBox::AddFile(const char* name, const char* type, CFile* source, bool asFile) {
    if (source == nullptr || !IsComponent(name) || !TypeOk(type)) return false;
    IWyStorage* storage = nullptr;
    WyString finalName;
    StreamPtr stream;
    try {
        const auto length = static_cast<int>(source->GetLength());
        const int kind = KindFromType(type);
        // asFile is passed for withHeader too, so the form with a header in m_pPictures is never
        // chosen here: the data becomes either a plain file or a stream in the storage of its
        // kind. The flag 1 announces an embedded file of the given length.
        stream.reset(
            CreateStreamAs(name, type, asFile, asFile, kind, length, 1, kStagingPrefix, &storage, &finalName));
        if (!stream) return false;
        std::vector<unsigned char> block(kCopyBlock);
        for (;;) {
            const UINT got = source->Read(block.data(), kCopyBlock);
            WriteExact(*stream, block.data(), got);
            // A block that is not full marks the end. A source of 32768 bytes therefore takes
            // three passes, the last one with 0 bytes.
            if (got < kCopyBlock) break;
        }
        if (!asFile) {
            // A stream that is not a plain file ends with a zlib part behind the embedded data,
            // just as EncodePictureStream writes it for a JPEG without a mask; here the hotspot is
            // 0, 0.
            WyZlibWrite zlib(*stream);
            const std::int32_t hotspot[2] = {0, 0};
            zlib.stWrite(hotspot, sizeof hotspot);
            zlib.Close();
        }
    } catch (...) {
        stream.reset();
        // The storage is still null if CreateStreamAs did not succeed, and that method removes its
        // own partial stream.
        if (storage != nullptr) storage->DestroyStream(kStagingPrefix + finalName);
        TraceAddFileError(name);
        return false;
    }
    // The staged stream must be closed before CommitStaged renames or reopens it.
    stream.reset();
    if (!CommitStaged(name, type, storage, kStagingPrefix + finalName, finalName)) {
        TraceAddFileError(name);
        return false;
    }
    return true;
}

// ---- CopyImage ----------------------------------------------------------------------

bool wyPicBox::CopyImage(const char* sourceName, wyPicBox* destination, const char* destinationName, bool asFile,
                         WyString& type, int /*reserved*/, bool keepFormat) {
    if (destination == nullptr || !IsComponent(sourceName) || !IsComponent(destinationName) || !TypeOk(type))
        return false;
    // This is taken now because type is also an output and may be overwritten further down.
    const bool typed = !type.IsEmpty();

    // 1: a source folder of plain files.
    if (m_bPlainFolder) {
        const WyString from = PlainPath(sourceName);
        const WyString fromTyped = typed ? PlainPath(WyString(sourceName) + "." + type) : WyString();
        // The plain name is tried first and the name with the type second, so "logo" wins over
        // "logo.png" if both exist.
        const auto copyWithFallback = [&](const WyString& target) {
            if (CopyFileOver(from, target)) return true;
            return typed && CopyFileOver(fromTyped, target);
        };
        if (destination->m_bPlainFolder) {
            if (!MakeFolder(WithSeparator(destination->m_strFolder))) return false;
            return copyWithFallback(destination->PlainPath(destinationName));
        }
        if (asFile) {
            if (destination->m_pPictures == nullptr) return false;
            // A file goes straight into the folder of the destination's storage. A storage with an
            // empty path fails at MakeFolder, since there is no folder to copy into.
            const WyString folder = destination->m_pPictures->GetPath();
            if (!MakeFolder(folder)) return false;
            return copyWithFallback(folder + MakeStreamName(destinationName, type));
        }
        CFile file;
        if (!file.Open(from, CFile::modeRead | CFile::shareDenyNone) &&
            !(typed && file.Open(fromTyped, CFile::modeRead | CFile::shareDenyNone)))
            return false;
        // Here the data needs a header and a zlib tail, so it goes through AddFile, which also
        // stages it and replaces the old picture.
        return destination->AddFile(destinationName, type, &file, asFile);
    }

    // 2: the destination's picture goes first, unless it is the source itself.
    const bool samePlace = std::strcmp(sourceName, destinationName) == 0 && !destination->m_bPlainFolder &&
                           m_pPictures != nullptr && destination->m_pPictures != nullptr &&
                           m_pPictures->GetPath() == destination->m_pPictures->GetPath();
    // With the same name in the same storage, this deletion would remove the source before it is
    // read.
    if (!samePlace) destination->DeletePicture(destinationName, nullptr);

    // 3: the source.
    PicBoxStreamInfo info;
    StreamPtr stream(FindPictureStream(sourceName, type, info));
    if (!stream) {
        WY_TRACE(1, "wyPicBox(%s)::CopyImage failed - source \"%s\" not found",
                 m_pPicMask != nullptr ? static_cast<const char*>(m_pPicMask->GetPath()) : "", sourceName);
        return false;
    }

    // 4-6: the format.
    WyString extension = "jpg";
    int typeNumber = ImageLoader::kTypeJpeg;
    // A nonzero flag means that an encoded file is embedded, and its own bytes decide the format.
    // With flag 0 there is none, so the extension is emptied, which rules out a copy as a file
    // below.
    if (info.embeddedFlag != 0) {
        typeNumber = DetectFileType(stream.get(), &extension);
    } else {
        extension.Empty();
    }
    // A type number of 0 means the format was not recognised; the caller's type then serves as the
    // extension.
    if (typeNumber == 0 && typed) extension = type;
    if (extension.IsEmpty()) asFile = false;
    // JPEG has no place for a mask, so copying the embedded file alone would lose it. Unless
    // keepFormat is set, picture and mask are saved together as TIFF if the caller asked for that,
    // otherwise as PNG; type tells the caller which it was.
    if (!keepFormat && !info.isFile && asFile && typeNumber == ImageLoader::kTypeJpeg && info.kind == kKindPicMask) {
        const bool tiff = type.CompareNoCase("TIF") == 0 || type.CompareNoCase("TIFF") == 0;
        type = tiff ? "TIF" : "PNG";
        extension = type;
        typeNumber = tiff ? ImageLoader::kTypeTiff : ImageLoader::kTypePng;

        // 7: re-encoding a masked JPEG into a file that keeps the mask.
        stream.reset();
        BITMAPINFOHEADER* picture = nullptr;
        BITMAPINFOHEADER* mask = nullptr;
        GetPic(sourceName, nullptr, &picture, &mask, -1, -1, nullptr, nullptr);
        // The owners free both images on every return below. The saver is declared after them and
        // so is destroyed before the images it refers to.
        DibPtr pictureOwner(picture);
        DibPtr maskOwner(mask);
        if (!picture) return false;
        ImageLoader saver;
        saver.SetImage(picture);
        saver.SetMask(mask);
        if (saver.HadError() != 0) return false;
        const WyString folder = destination->m_pPictures != nullptr ? destination->m_pPictures->GetPath()
                                                                    : destination->m_strFolder;
        if (folder.IsEmpty()) return false;  // no folder to write the file into
        const WyString target = WithSeparator(folder) + MakeStreamName(destinationName, extension);
        MakeFolder(WithSeparator(folder));
        try {
            CFile file;
            if (!file.Open(target, CFile::modeCreate | CFile::modeWrite)) return false;
            const bool saved = saver.Save(&file, typeNumber) != 0;
            // Closing inside the try block makes a late write error count as a failed save.
            file.Close();
            return saved;
        } catch (...) {
            return false;
        }
    }
    // The caller learns the extension the file really gets, and the plain folder branch uses it
    // for the target name.
    if (!info.isFile && asFile) type = extension;

    // 8: into a folder of plain files.
    if (destination->m_bPlainFolder) {
        const WyString target = WithSeparator(destination->m_strFolder) + MakeStreamName(destinationName, type);
        // A picture file on a folder is copied as a file; one inside a
        // compound file (a bare stream name, no folder) goes as its stream.
        if (info.isFile && !FolderOf(info.path).IsEmpty()) {
            // The source stream is closed first, because it may hold open the very file that is
            // about to be copied.
            stream.reset();
            MakeFolder(FolderOf(target));
            return CopyFileOver(info.path, target);
        }
        MakeFolder(FolderOf(target));
        try {
            CFile file;
            if (!file.Open(target, CFile::modeCreate | CFile::modeWrite)) {
                WY_TRACE(1, "wyPicBox(external)::CopyImage failed - couldn't open destination \"%s\" !",
                         static_cast<const char*>(target));
                return false;
            }
            std::vector<unsigned char> block(65536);
            for (;;) {
                const DWORD got = stream->stRead(block.data(), static_cast<DWORD>(block.size()));
                if (got == 0) break;
                file.Write(block.data(), got);
            }
            file.Close();
        } catch (...) {
            return false;  // a failed write is a failed copy
        }
        return true;
    }

    // 9: a picture file between two folder trees.
    if (info.isFile && m_pPictures != nullptr && destination->m_pPictures != nullptr &&
        m_pPictures->GetType() == IWyStorage::kTypeFolderTree &&
        destination->m_pPictures->GetType() == IWyStorage::kTypeFolderTree) {
        // Both pictures are real files here, so the stream is no longer needed and the file is
        // copied by path.
        stream.reset();
        const WyString folder = destination->m_pPictures->GetPath();
        MakeFolder(folder);
        return CopyFileOver(info.path, folder + MakeStreamName(destinationName, extension));
    }

    // 10: stream to stream.
    StreamPtr target(destination->CreatePictureStream(destinationName, extension, asFile, asFile, info.kind,
                                                      info.embeddedLength, info.embeddedFlag));
    if (!target) {
        WY_TRACE(1, "wyPicBox(%s)::CopyImage failed - couldn't open destination \"%s\" !",
                 destination->m_pPicMask != nullptr ? static_cast<const char*>(destination->m_pPicMask->GetPath())
                                                    : "",
                 destinationName);
        return false;
    }
    try {
        // CreatePictureStream has already written a new header from the source's kind, flag and
        // length, so the loop adds only what remains in the source stream.
        DWORD left = Remaining(*stream);
        std::vector<unsigned char> block(65536);
        while (left != 0) {
            // With 150000 bytes left the blocks are 65536, 65536 and 18928. The count is fixed in
            // advance, so a source that ends early fails in ReadExact and is not taken for a
            // complete copy.
            const DWORD want = std::min<DWORD>(left, static_cast<DWORD>(block.size()));
            ReadExact(*stream, block.data(), want);
            WriteExact(*target, block.data(), want);
            left -= want;
        }
    } catch (...) {
        return false;
    }
    return true;
}
