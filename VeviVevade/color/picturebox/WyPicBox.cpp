// The picture box: layout, enumeration, the search for a picture, names and
// info records.
#include "VeviVevade/color/picturebox/WyPicBox.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/storage/WyCompoundStorage.h"
#include "VeviVevade/color/storage/WyError.h"
#include "VeviVevade/color/picturebox/WyPicBoxDetail.h"
#include "VeviVevade/color/storage/WySimpStorage.h"
#include "VeviVevade/color/storage/WyStorage.h"
#include "VeviVevade/color/storage/WyStorageStream.h"

using namespace picbox_detail;

namespace {

constexpr const char* kPicBoxSourceFile = "WyPicBox.cpp";
// The four characters go into the stream without a terminator and are compared with memcmp, so
// both sides use a fixed length of 4.
constexpr const char* kInfoMagic = "WYKQ";
constexpr std::int32_t kRecordLength = 36;
// Read5BytesHeader searches this list as one string, case-sensitively, so a word has to be in
// upper case before the lookup.
constexpr const char* kKnownTypes = "JPG JPEG TIF TIFF GIF BMP PNG PSD PCD TYPE";

// Takes the pointer by reference and nulls it, so a storage member that has been closed cannot be
// closed a second time. A null pointer is accepted, which lets the destructor pass members that
// were never opened.
void CloseStorage(IWyStorage*& storage) {
    if (storage != nullptr) storage->Close();
    storage = nullptr;
}

// Works on a copy and turns null into an empty string, so callers may pass an optional type
// directly.
WyString Upper(const char* text) {
    WyString upper(text != nullptr ? text : "");
    upper.MakeUpper();
    return upper;
}

// Folds only the letters A to Z, whatever the locale: "IMG-1" equals "img-1", while bytes outside
// ASCII must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whether the file exists (a regular file, not a folder).
bool FileExists(const WyString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(platform::NativePath(static_cast<const char*>(path)), error);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

wyPicBox::wyPicBox(IWyStorage* root, unsigned mode, const char* picturesName, bool fileMode, bool plainFolder) {
    // The root stays the caller's: it is kept in m_pRoot and not marked as owned here, so the
    // caller must keep it open while the box searches it. AttachRoot has to run first because
    // OpenLayout uses the mode flags it sets.
    if (AttachRoot(root, fileMode, plainFolder)) OpenLayout(mode, picturesName);
}

// Opens the root itself, either as a directory tree or through WyStorage, and keeps it only for a
// plain folder. Otherwise the root serves just to open the layout, and the box works on the
// sub-storages afterwards.
wyPicBox::wyPicBox(const char* path, bool directoryTree, bool fileMode, bool plainFolder) {
    constexpr unsigned kMode = WyOpenMode::kRead | WyOpenMode::kWrite | WyOpenMode::kCreate;
    m_dRawWhite[0] = m_dRawWhite[1] = m_dRawWhite[2] = 1.0;
    m_dRawBrightness[0] = 1.0;
    IWyStorage* root = nullptr;
    if (directoryTree)
        root = WySimpStorage::CreateNewWyStorage(path, kMode, fileMode, plainFolder);
    else
        root = WyStorage::CreateNewWyStorage(path, kMode, fileMode, plainFolder);
    // False covers two cases: no root at all, which is an error, and a plain folder, which is not.
    // Ownership is therefore taken only when there is a root to close.
    if (!AttachRoot(root, fileMode, plainFolder)) {
        // In a plain folder the root stays open as the box's folder; the box
        // closes it.
        m_bOwnsRoot = root != nullptr;
        return;
    }
    OpenLayout(kMode, nullptr);
    // The sub-storages are open by now and have to remain usable without the root. Nulling the
    // pointer makes Search skip its last step, the picture file in the root.
    root->Close();
    m_pRoot = nullptr;
}

// Returns true only when a layout is to be opened. Each mode flag is set if either the root or the
// caller asks for it, so a root already in file mode keeps that mode even when the argument is
// false.
bool wyPicBox::AttachRoot(IWyStorage* root, bool fileMode, bool plainFolder) {
    m_pRoot = root;
    m_bFileMode = (root != nullptr && root->IsFileMode()) || fileMode;
    m_bPlainFolder = (root != nullptr && root->IsPlainFolder()) || plainFolder;
    if (root == nullptr) {
        m_bError = true;
        return false;
    }
    if (m_bPlainFolder) {
        // A plain folder has no sub-storages. Only its path is kept, and PlainPath builds file
        // names from it; m_bError is not set, since false here means that there is no layout to
        // open.
        m_strFolder = root->GetPath();
        return false;
    }
    return true;
}

// Three storages are opened inside the pictures storage and two beside it in the root. Only a
// missing pictures storage counts as an error; the others may stay null, and their users check for
// that.
void wyPicBox::OpenLayout(unsigned mode, const char* picturesName) {
    const char* pictures = HasText(picturesName) ? picturesName : "Pictures";
    m_pPictures = m_pRoot->OpenStorage(pictures, mode, m_bFileMode, m_bPlainFolder);
    if (m_pPictures != nullptr) {
        m_pPicMask = m_pPictures->OpenStorage("PicMask", mode, m_bFileMode, m_bPlainFolder);
        m_pOnlyPic = m_pPictures->OpenStorage("OnlyPic", mode, m_bFileMode, m_bPlainFolder);
        m_pOnlyMask = m_pPictures->OpenStorage("OnlyMask", mode, m_bFileMode, m_bPlainFolder);
    }
    m_pRootPicMask_ = m_pRoot->OpenStorage("Pic_Mask", mode, m_bFileMode, m_bPlainFolder);
    m_pRootPicMask = m_pRoot->OpenStorage("PicMask", mode, m_bFileMode, m_bPlainFolder);
    if (m_pPictures == nullptr) m_bError = true;
}

wyPicBox::~wyPicBox() {
    // The three inner storages are closed before the pictures storage that contains them. The root
    // comes last, and only if the box owns it.
    CloseStorage(m_pPicMask);
    CloseStorage(m_pOnlyPic);
    CloseStorage(m_pOnlyMask);
    CloseStorage(m_pPictures);
    CloseStorage(m_pRootPicMask_);
    CloseStorage(m_pRootPicMask);
    if (m_bOwnsRoot) CloseStorage(m_pRoot);
}

// ---- Enumeration -------------------------------------------------------------

IWyStorage* wyPicBox::EnumStorage(int cursor) const {
    // Maps the cursor range -1 to 2 to the pictures storage and its three sub-storages. The two
    // storages in the root are not enumerated, although Search looks into them.
    switch (cursor) {
        case -1: return m_pPictures;
        case 0: return m_pPicMask;
        case 1: return m_pOnlyPic;
        case 2: return m_pOnlyMask;
        default: return nullptr;
    }
}

// Leaves m_nCursor on the storage that gave the name, which is where FindNext continues. If
// nothing is found the cursor ends at 3, so a following FindNext returns an empty name at once.
WyString wyPicBox::FindFirst() {
    WyString name;
    int attributes = 0;
    for (m_nCursor = -1; m_nCursor <= 2; ++m_nCursor) {
        IWyStorage* storage = EnumStorage(m_nCursor);
        // The name is also the search pattern on input, as DeletePicture uses it, so it is emptied
        // before each storage.
        name.Empty();
        if (storage != nullptr && storage->FindFirst(name, attributes)) return name;
    }
    return WyString();
}

// Continues in the current storage and, once that is exhausted, starts the next one with its
// FindFirst. For example, with the cursor at 0 and nothing left there, it moves to 1 and returns
// that storage's first name; if there is none, the loop goes on to 2. An empty result means the
// end.
WyString wyPicBox::FindNext() {
    WyString name;
    int attributes = 0;
    while (m_nCursor <= 2) {
        IWyStorage* storage = EnumStorage(m_nCursor);
        if (storage != nullptr && storage->FindNext(name, attributes)) return name;
        if (++m_nCursor > 2) break;
        storage = EnumStorage(m_nCursor);
        name.Empty();
        if (storage != nullptr && storage->FindFirst(name, attributes)) return name;
    }
    return WyString();
}

// ---- Info records -------------------------------------------------------------

WyString wyPicBox::GetImageInfo(const char* name, char* record36) {
    if (m_pPictures == nullptr || !IsComponent(name)) return WyString();
    StreamPtr stream;
    try {
        // The ".inf" stream holds the magic, a 32-bit text length, the text with its terminator, a
        // 32-bit record length and the record. The text "abc" gives length 4 and a stream of 4 + 4
        // + 4 + 4 + 36 = 52 bytes.
        stream.reset(m_pPictures->OpenStream(WyString(name) + ".inf", WyOpenMode::kRead));
        if (!stream) return WyString();
        char magic[4];
        ReadExact(*stream, magic, 4);
        if (std::memcmp(magic, kInfoMagic, 4) != 0) return WyString();
        const std::int32_t length = Read32(*stream);
        // The text is bounded by what the stream holds.
        if (length < 0 || static_cast<DWORD>(length) > Remaining(*stream)) return WyString();
        std::string text(static_cast<std::size_t>(length), '\0');
        ReadExact(*stream, text.data(), static_cast<DWORD>(length));
        // The stored length includes the terminator, so the text is taken up to its first zero
        // byte instead of by length.
        WyString result(text.c_str());
        if (record36 != nullptr) {
            Read32(*stream);  // the record length, always 36
            // Read into a local buffer first: a stream that ends early then leaves the caller's
            // record36 unchanged, and the call returns an empty text.
            char record[kRecordLength];
            ReadExact(*stream, record, kRecordLength);
            std::memcpy(record36, record, kRecordLength);
        }
        return result;
    } catch (const CStorageFileError& e) {
        WY_TRACE(1, "CStream-Exception in wyPicBox::GetImageInfo: %s", static_cast<const char*>(e.GetMessage()));
    } catch (...) {
        WY_TRACE(1, "CStream-Exception in wyPicBox::GetImageInfo");
    }
    return WyString();
}

// Writes the layout that GetImageInfo reads. record36 is changed as well: its first five bytes are
// overwritten with the version mark before it is written, so it must point to 36 writable bytes.
// With null, a record of zeros with that mark is stored.
bool wyPicBox::SetImageInfo(const char* name, const char* text, char* record36) {
    constexpr unsigned kMode = WyOpenMode::kRead | WyOpenMode::kWrite | WyOpenMode::kCreate;
    if (m_pPictures == nullptr || !IsComponent(name)) return false;
    StreamPtr stream(m_pPictures->CreateStream(WyString(name) + ".inf", kMode));
    if (!stream) return false;
    try {
        stream->stSeek(0, IWySeek::kBegin);
        // An existing stream is cut to nothing first, so a shorter text leaves no bytes of the
        // previous record behind. SetSize is called on the concrete stream classes, hence one cast
        // for each.
        if (auto* compound = dynamic_cast<WyCompoundStream*>(stream.get())) compound->SetSize(0);
        if (auto* simple = dynamic_cast<WySimpStream*>(stream.get())) simple->SetSize(0);
        const char* body = text != nullptr ? text : "";
        // Counts the terminator, so a null or empty text is stored with length 1.
        const auto length = static_cast<std::int32_t>(std::strlen(body) + 1);
        char record[kRecordLength] = {};
        char* target = record36 != nullptr ? record36 : record;
        std::memcpy(target, "V1000", 5);
        WriteExact(*stream, kInfoMagic, 4);
        Write32(*stream, length);
        WriteExact(*stream, body, static_cast<DWORD>(length));
        Write32(*stream, kRecordLength);
        WriteExact(*stream, target, kRecordLength);
    } catch (...) {
        return false;
    }
    return true;
}

// ---- Existence, deletion, renaming ---------------------------------------------------

WyString wyPicBox::PlainPath(const char* name) const {
    WyString path = m_strFolder;
    // Either separator is accepted at the end of the folder, and one is added only if both are
    // absent. An empty folder gives the bare name.
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\' && path[path.GetLength() - 1] != '/') path += "\\";
    return path + name;
}

// In a plain folder the name must already carry its extension, because type is checked but not
// appended. Otherwise the pictures storage is asked for the typed name (file mode only), then for
// ".JPG" and the bare name, and the sub-storages for the bare name alone.
bool wyPicBox::PictureExists(const char* name, const char* type) {
    if (!IsComponent(name) || !TypeOk(type)) return false;
    if (m_bPlainFolder) return FileExists(PlainPath(name));
    m_nCursor = 0;
    if (m_pPictures != nullptr) {
        if (m_bFileMode && HasText(type) && m_pPictures->Exists(WyString(name) + "." + type, nullptr)) return true;
        if (m_pPictures->Exists(WyString(name) + ".JPG", nullptr)) return true;
        if (m_pPictures->Exists(name, nullptr)) return true;
    }
    for (IWyStorage* storage : {m_pPicMask, m_pOnlyPic, m_pOnlyMask})
        if (storage != nullptr && storage->Exists(name, nullptr)) return true;
    return false;
}

void wyPicBox::DeletePicture(const char* name, const char* type) {
    if (!IsComponent(name) || !TypeOk(type)) return;
    if (m_bPlainFolder) {
        DeleteFileA(PlainPath(name));
        return;
    }
    if (m_pPictures == nullptr) return;
    try {
        WY_TRACE(6, "Deleting Image from PicBox %s", name);
        // Two flags are needed: deletedAsFile ends the search, while deleted records that anything
        // was removed. A hit through the wildcard below sets only deleted, so the bare name is
        // still looked for afterwards.
        bool deletedAsFile = false;
        bool deleted = false;
        if (m_bFileMode && HasText(type)) {
            deletedAsFile = m_pPictures->DestroyStream(WyString(name) + "." + type) ||
                            m_pPictures->DestroyStream(WyString(name) + ".JPG");
            deleted = deletedAsFile;
            if (!deleted) {
                const WyString upper = Upper(name);
                // FindFirst takes the pattern from found and puts the name it found there. The
                // prefix comparison makes sure that this name begins with the upper-case picture
                // name before it is destroyed.
                WyString found = upper + ".*";
                int attributes = 0;
                if (m_pPictures->FindFirst(found, attributes) &&
                    std::strncmp(found, upper, static_cast<std::size_t>(upper.GetLength())) == 0)
                    deleted = m_pPictures->DestroyStream(found);
            }
        }
        const char* from = nullptr;
        if (!deletedAsFile) {
            // A name belonging to the layout is never destroyed directly in the pictures storage;
            // it is looked for only as a stream inside the three sub-storages.
            if (!IsLayoutName(name) && m_pPictures->DestroyStream(name)) {
                deleted = true;
            } else {
                const std::pair<IWyStorage*, const char*> subs[] = {
                    {m_pPicMask, "PicMask"}, {m_pOnlyPic, "OnlyPic"}, {m_pOnlyMask, "OnlyMask"}};
                for (const auto& [storage, subName] : subs) {
                    if (storage != nullptr && storage->DestroyStream(name)) {
                        deleted = true;
                        from = subName;
                        break;
                    }
                }
            }
        }
        // The info record goes with the picture, and its removal is tried even when no picture was
        // deleted.
        m_pPictures->DestroyStream(WyString(name) + ".inf");
        if (from != nullptr) m_pPictures->DestroyStorage(from);
        if (deleted) m_pPictures->DestroyStorage(nullptr);
    } catch (...) {
        WY_TRACE(1, "exception occoured in %s, %d", kPicBoxSourceFile, __LINE__);
    }
}

void wyPicBox::RenamePicture(const char* oldName, const char* newName, const char* type) {
    if (!IsComponent(oldName) || !IsComponent(newName) || !TypeOk(type) || IsLayoutName(oldName) ||
        IsLayoutName(newName))
        return;
    PicBoxStreamInfo info;
    // Only info is wanted here. The stream is deleted at once, so the box does not hold the file
    // open through it while renaming.
    delete FindPictureStream(oldName, type, info);
    if (m_pPictures == nullptr) return;
    // Returns false when the source is not a regular file or the rename fails, so the calls below
    // can try one folder after another and stop at the first success.
    const auto rename = [](const WyString& from, const WyString& to) {
        const std::string source = platform::NativePath(static_cast<const char*>(from));
        const std::string target = platform::NativePath(static_cast<const char*>(to));
        std::error_code error;
        if (!std::filesystem::is_regular_file(source, error)) return false;
        std::filesystem::rename(source, target, error);
        return !error;
    };
    const WyString path = m_pPictures->GetPath();
    if (path.IsEmpty()) return;  // not a folder: nothing to rename in the file system
    // A picture file keeps its extension: "a" to "b" with type "JPG" renames "a.JPG" to "b.JPG".
    // The path is joined without a separator, so GetPath has to end with one.
    if (!info.type.IsEmpty() && info.isFile) {
        rename(path + oldName + "." + info.type, path + newName + "." + info.type);
        return;
    }
    if (rename(path + oldName, path + newName)) return;
    for (IWyStorage* storage : {m_pOnlyPic, m_pPicMask, m_pOnlyMask}) {
        if (storage == nullptr) continue;
        const WyString folder = storage->GetPath();
        if (!folder.IsEmpty() && rename(folder + oldName, folder + newName)) return;
    }
}

// Uses the search only to learn the path and deletes the stream. The result is -1 when nothing is
// found, when the picture is not a file of its own, and in a plain folder, which FindPictureStream
// does not search.
int wyPicBox::GetFileSize(const char* name) {
    PicBoxStreamInfo info;
    delete FindPictureStream(name, "JPG", info);
    // Only storages on folders report a path with a folder in front; a bare
    // stream name names no file.
    if (info.path.Find('\\') < 0 && info.path.Find('/') < 0) return -1;
    std::error_code error;
    const auto size = std::filesystem::file_size(platform::NativePath(static_cast<const char*>(info.path)), error);
    if (error) return -1;
    return static_cast<int>(size);
}

// ---- Settings ----------------------------------------------------------------------

void wyPicBox::SetRawSettings(bool flag1, bool flag2, double value1, double value2, double value3,
                              double brightness1, double brightness2, bool rawFlag) {
    m_bRawFlag1 = flag1;
    m_bRawFlag2 = flag2;
    m_dRawWhite[0] = value1;
    m_dRawWhite[1] = value2;
    m_dRawWhite[2] = value3;
    m_dRawBrightness[0] = brightness1;
    m_dRawBrightness[1] = brightness2;
    m_bRaw = rawFlag;
}

namespace {

// Replaces the block; null data or a length of 0 or less leaves it empty. For 10 bytes, 11 are
// allocated and the last is popped, so size() is 10 while the capacity is at least 11.
void CopyBlock(std::vector<unsigned char>& block, const void* data, int length) {
    block.clear();
    if (data == nullptr || length <= 0) return;
    block.assign(static_cast<std::size_t>(length) + 1, 0);
    std::memcpy(block.data(), data, static_cast<std::size_t>(length));
    block.pop_back();
    block.reserve(static_cast<std::size_t>(length) + 1);
}

}  // namespace

void wyPicBox::SetExifData(const void* data, int length) { CopyBlock(m_exif, data, length); }
void wyPicBox::SetIptcData(const void* data, int length) { CopyBlock(m_iptc, data, length); }

// ---- Names -----------------------------------------------------------------------------

int wyPicBox::KindFromType(const char* type) {
    // The type alone decides: JPG and PCD, in any letter case, count as a picture without a mask,
    // and every other type, null included, as a picture with one.
    const WyString upper = Upper(type);
    return upper == "JPG" || upper == "PCD" ? kKindPicture : kKindPicMask;
}

// Turns any text into a usable stream name and appends type. "a:b.JPG" with type "JPG" first
// becomes "a_b.JPG", then loses its extension and gets it back, instead of ending in ".JPG.JPG".
WyString wyPicBox::MakeStreamName(const char* name, const char* type) {
    std::string result(name != nullptr ? name : "");
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a letter stored as two bytes in UTF-8 becomes two underscores.
        if (byte < 32 || byte >= 127 || std::strchr("\"*/:;<>?\\|", c) != nullptr) c = '_';
    }
    if (!HasText(type)) return WyString(result.c_str());
    const std::size_t dot = result.find_last_of('.');
    if (dot != std::string::npos) {
        const std::string extension = result.substr(dot + 1);
        // Only an extension that marks an image or equals type exactly is removed. Any other
        // ending belongs to the name: if the loader does not take "v1.2" for an image, the result
        // with "JPG" is "v1.2.JPG".
        if (ImageLoader::IsImage(CString(result.c_str()), 0) || extension == type) result.erase(dot);
    }
    result += '.';
    result += type;
    return WyString(result.c_str());
}

// ---- Headers -----------------------------------------------------------------------------

WyString wyPicBox::Read5BytesHeader(IWyStorageStream* stream, int* kind) {
    if (stream == nullptr) return WyString();
    try {
        // One byte for the kind, then up to four characters of type. The text buffer has a fifth
        // byte that stays zero, so a full four-letter word is still terminated.
        unsigned char header[5] = {};
        if (stream->stRead(header, 5) == 5) {
            char text[5] = {};
            std::memcpy(text, header + 1, 4);
            WyString word = Upper(text);
            if (!word.IsEmpty() && std::strstr(kKnownTypes, word) != nullptr) {
                // While m_bError is set the kind is left as the caller preset it; Search relies on
                // this and passes in a default.
                if (!m_bError && kind != nullptr) *kind = header[0];
                return word;
            }
        }
        // Not a picture stream's header: the stream is a picture file.
        stream->stSeek(0, IWySeek::kBegin);
        if (!m_bError && kind != nullptr) *kind = kKindNone;
    } catch (const CStorageFileError& e) {
        WY_TRACE(1, "CStream-Exception in wyPicBox::Read5BytesHeader: %s", static_cast<const char*>(e.GetMessage()));
        m_bError = true;
    } catch (...) {
        WY_TRACE(1, "CStream-Exception: unexpected Error in WyPicBox::Read5BytesHeader()");
        m_bError = true;
    }
    return WyString();
}

bool wyPicBox::ReadPictureKind(IWyStorageStream* stream, bool* picture, bool* mask, WyString* type) {
    int kind = kKindNone;
    WyString word = Read5BytesHeader(stream, &kind);
    // With the error flag set, picture and mask are not written, so the caller must not read them
    // after false without having set them beforehand.
    if (m_bError) {
        if (type != nullptr) *type = word;
        return false;
    }
    *picture = kind == kKindPicMask || kind == kKindPicture;
    *mask = kind == kKindPicMask || kind == kKindMask;
    // An unknown kind gives no usable type, so the word is dropped as well.
    if (!*picture && !*mask) word.Empty();
    if (type != nullptr) *type = word;
    return *picture || *mask;
}

int wyPicBox::ReadLengthBlock(IWyStorageStream* stream, int* flag) {
    *flag = 0;
    // A zero byte ends the block: flag and length are 0 and nothing more is read. Otherwise a
    // 32-bit flag follows, and the length only if that flag is not 0, so a full block takes 1 + 4
    // + 4 = 9 bytes.
    if (Read8(*stream) == 0) return 0;
    *flag = Read32(*stream);
    return *flag != 0 ? Read32(*stream) : 0;
}

// ---- The search ---------------------------------------------------------------------------

IWyStorageStream* wyPicBox::OpenByName(IWyStorage* storage, WyString& name, bool exact) {
    if (storage == nullptr) return nullptr;
    // The exact search leaves name as it is; only the loose one below may replace it.
    if (exact) return storage->OpenStream(name, WyOpenMode::kRead);
    // Loose: "<up to the first '-'>*<from the first '.'>", matched in the
    // storage's folder.  Only that '*' is a wildcard: the name's own
    // characters are compared as they are (without letter case).
    const std::string text(static_cast<const char*>(name));
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return nullptr;
    const WyString folder = storage->GetPath();
    if (folder.IsEmpty()) return nullptr;
    // For "img-12.JPG" the prefix is "img-" and the suffix ".JPG", so "IMG-7.jpg" matches and
    // "img7.jpg" does not. A name without a dot has an empty suffix, and then any ending matches.
    const std::string prefix = text.substr(0, dash + 1);
    const std::size_t dot = text.find('.');
    const std::string suffix = dot != std::string::npos ? text.substr(dot) : std::string();
    for (const platform::FoundFile& file : platform::FindFiles(folder + "*")) {
        // The length check keeps the prefix and suffix from overlapping and the substr positions
        // below within the name.
        if (file.isDirectory || file.name.size() < prefix.size() + suffix.size()) continue;
        if (!EqualNoCase(file.name.substr(0, prefix.size()), prefix) ||
            !EqualNoCase(file.name.substr(file.name.size() - suffix.size()), suffix))
            continue;
        // Info records lie beside the pictures and can match the prefix, but they are not
        // pictures.
        const std::size_t fileDot = file.name.find_last_of('.');
        if (fileDot != std::string::npos && EqualNoCase(file.name.substr(fileDot), ".inf")) continue;
        IWyStorageStream* stream = storage->OpenStream(file.name.c_str(), WyOpenMode::kRead);
        if (stream == nullptr) continue;
        // Hands back the real file name, so the path that Search stores in info names the file
        // actually opened, not the one asked for.
        name = file.name.c_str();
        return stream;
    }
    return nullptr;
}

// Tries the places in a fixed order and returns the first stream that opens, filling info to
// match. Picture files come before streams, so a "name.JPG" hides a stream with the bare name. The
// stream returned is owned by the caller.
IWyStorageStream* wyPicBox::Search(const char* name, const char* type, bool exact, PicBoxStreamInfo& info) {
    const bool typed = HasText(type);
    const auto found = [&](IWyStorage* storage, const WyString& streamName) {
        info.path = storage->GetPath() + streamName;
    };
    const auto asFile = [&](IWyStorageStream* stream, int kind, const char* word) {
        info.isFile = true;
        info.kind = kind;
        // A picture file has no header in front, so its whole length counts as the embedded
        // picture.
        info.embeddedLength = static_cast<int>(stream->stLength());
        info.embeddedFlag = 1;
        info.type = word;
    };
    WyString streamName;
    IWyStorageStream* stream = nullptr;
    // 1, 2: picture files in "Pictures".
    if (typed) {
        streamName = WyString(name) + "." + type;
        if ((stream = OpenByName(m_pPictures, streamName, exact)) != nullptr) {
            asFile(stream, KindFromType(type), type);
            found(m_pPictures, streamName);
            return stream;
        }
    }
    streamName = WyString(name) + ".JPG";
    if ((stream = OpenByName(m_pPictures, streamName, exact)) != nullptr) {
        asFile(stream, kKindPicture, "JPG");
        found(m_pPictures, streamName);
        return stream;
    }
    // 3: a picture stream (or a picture file) under the bare name.
    streamName = name;
    if ((stream = OpenByName(m_pPictures, streamName, exact)) != nullptr) {
        // Reading the header can throw; the guard then deletes the stream, which has not been
        // handed to the caller yet.
        StreamPtr guard(stream);
        found(m_pPictures, streamName);
        int kind = kKindPicMask;  // kept while the error flag holds the header's kind back
        info.type = Read5BytesHeader(stream, &kind);
        if (info.type.IsEmpty()) {
            // A stream without a recognised header is a picture file from its start.
            asFile(stream, kKindPicMask, "");
            return guard.release();
        }
        info.kind = kind;
        // The full size of both parts: 5 bytes of kind and type, then the 9 bytes of the length
        // block.
        info.headerBytes = 14;
        info.embeddedLength = ReadLengthBlock(stream, &info.embeddedFlag);
        // When the embedded picture fills the stream except for at most 50 bytes, the stream
        // counts as a picture without a mask. In a stream of 1000 bytes, length 950 does so and
        // 949 keeps the kind. Signed 64-bit values let a stream shorter than 50 bytes give a
        // negative limit.
        if (static_cast<std::int64_t>(info.embeddedLength) >= static_cast<std::int64_t>(stream->stLength()) - 50)
            info.kind = kKindPicture;
        return guard.release();
    }
    // 4-8: streams with a length block only.
    const struct {
        IWyStorage* storage;
        int kind;
        // Whether the embedded length may change the kind to a plain picture; set for the two
        // storages in the root, while the other three fix the kind by their place.
        bool byLength;
    } steps[] = {{m_pOnlyPic, kKindPicture, false},
                 {m_pPicMask, kKindPicMask, false},
                 {m_pOnlyMask, kKindMask, false},
                 {m_pRootPicMask_, kKindPicMask, true},
                 {m_pRootPicMask, kKindPicMask, true}};
    for (const auto& step : steps) {
        streamName = name;
        if ((stream = OpenByName(step.storage, streamName, exact)) == nullptr) continue;
        StreamPtr guard(stream);
        found(step.storage, streamName);
        info.kind = step.kind;
        // These streams carry no type word. The empty type also tells RenamePicture to rename the
        // bare name without an extension.
        info.type.Empty();
        info.headerBytes = 9;
        info.embeddedLength = ReadLengthBlock(stream, &info.embeddedFlag);
        if (step.byLength &&
            static_cast<std::int64_t>(info.embeddedLength) >= static_cast<std::int64_t>(stream->stLength()) - 50)
            info.kind = kKindPicture;
        return guard.release();
    }
    // 9: a picture file in the root.
    if (typed && m_pRoot != nullptr) {
        streamName = WyString(name) + "." + type;
        if ((stream = OpenByName(m_pRoot, streamName, exact)) != nullptr) {
            asFile(stream, KindFromType(type), type);
            found(m_pRoot, streamName);
            return stream;
        }
    }
    return nullptr;
}

// The caller must delete the stream returned. An exact search comes first, and the loose one
// follows only in file mode, so a similar name never wins over the right one. An exception in the
// exact search ends both.
IWyStorageStream* wyPicBox::FindPictureStream(const char* name, const char* type, PicBoxStreamInfo& info) {
    info = PicBoxStreamInfo{};
    if (!IsComponent(name) || !TypeOk(type) || m_bPlainFolder) return nullptr;
    StreamPtr stream;
    try {
        stream.reset(Search(name, type, true, info));
        if (!stream && m_bFileMode) {
            info = PicBoxStreamInfo{};
            stream.reset(Search(name, type, false, info));
        }
    } catch (...) {
        // A stream that ended inside its header: nothing found.
        stream.reset();
    }
    // Without a stream, info is back at its defaults, so callers that look only at info, such as
    // GetFileSize, see no traces of a failed attempt.
    if (!stream) info = PicBoxStreamInfo{};
    return stream.release();
}
