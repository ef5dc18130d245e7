#pragma once
// The picture box: named pictures, each with an optional 8-bit mask and a
// hotspot, kept inside any IWyStorage (compound file, memory, the server's
// resource, a folder tree) or directly in the files of a folder.
//
// Layout of the storage:
//     Pictures\            picture streams (kind byte, type word, length
//                          block, zlib part), picture files "<name>.JPG"...,
//                          info streams "<name>.inf"
//     Pictures\PicMask\    streams without kind and type word (picture and mask)
//     Pictures\OnlyPic\    (picture only)
//     Pictures\OnlyMask\   (mask only)
//     Pic_Mask\, PicMask\  older places of picture-and-mask streams
//
// A picture stream: kind (1 byte: 1 picture and mask, 2 picture, 3 mask),
// type word (4 bytes, "JPG" and a zero), length-block marker (1 byte, 0: no
// block), embedded-file flag (4 bytes, when the marker is not 0), embedded
// file length N (4 bytes, when the flag is not 0), N bytes of an embedded
// picture file, then one zlib stream holding hotspot x and y (32 bits each),
// the picture as a size-prefixed packed DIB (when nothing is embedded and the
// kind is 1 or 2) and the mask as a size-prefixed packed DIB (kind 1 or 3).
// Integers are little-endian.
//
// Pictures and masks handed out are packed DIBs in one block each (header,
// colour table, bits), allocated with new BYTE[]: the caller frees them with
// DibFree.  Pictures are 24-bit, masks 8-bit with 256 colour entries.
//
// Picture names come from outside users: a name (and a type) must be one
// path component (no '\' or '/', not "." or "..", no drive prefix); other
// names find nothing and store nothing.
//
// Operations report failure with null, false, -1, 0 or empty text and trace
// lines; the error flag is sticky.  The one exception that leaves the box is
// CWyError from AddFile(PicBoxPicture) on a box without "Pictures".
#include <cstdint>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/win32/GdiTypes.h"
#include "Sources/WyString.h"
#include "VeviVevade/color/storage/IWyStorage.h"

// What AddFile stores (passed by value).
struct PicBoxPicture {
    const char* name = nullptr;
    BITMAPINFOHEADER* picture = nullptr;  // packed DIB; required
    BITMAPINFOHEADER* mask = nullptr;     // packed 8-bit DIB or null
    int hotspotX = 0;
    int hotspotY = 0;
    int jpeg = 0;    // store the picture JPEG-compressed
    int asFile = 0;  // store as a picture file "<name>.<save format extension>"
};

// What FindPictureStream reports about the stream it found.
struct PicBoxStreamInfo {
    bool isFile = false;       // a complete picture file, no header
    int kind = 0;              // 0 none, 1 picture and mask, 2 picture, 3 mask
    int embeddedLength = 0;    // embedded file length (picture file: stream length)
    int embeddedFlag = 0;      // 1 for picture files
    WyString type;             // type word or extension
    WyString path;             // the sub-storage's GetPath followed by the stream name
    int headerBytes = 0;       // bytes of kind, type word and length block read
};

class wyPicBox {
public:
    // Picture kinds.
    static constexpr int kKindNone = 0;
    static constexpr int kKindPicMask = 1;
    static constexpr int kKindPicture = 2;
    static constexpr int kKindMask = 3;

    // A box on a storage that stays its owner's (it must outlive the box).
    // FilterBox and the info objects pass (resource storage, 1, null, false,
    // false); mode 11 creates the whole layout.
    wyPicBox(IWyStorage* root, unsigned mode, const char* picturesName, bool fileMode, bool plainFolder);
    // A box on its own root: a folder tree (directoryTree) or a compound file
    // at the path, opened with mode 11.
    wyPicBox(const char* path, bool directoryTree, bool fileMode, bool plainFolder);
    virtual ~wyPicBox();
    wyPicBox(const wyPicBox&) = delete;
    wyPicBox& operator=(const wyPicBox&) = delete;

    // ---- Layout, names, info records ----

    // The names of "Pictures" (its ".inf" streams and sub-storage names
    // included), then of its "PicMask", "OnlyPic" and "OnlyMask"; empty text
    // at the end.
    WyString FindFirst();
    WyString FindNext();

    // The text of the picture's ".inf" stream and, when record36 is given,
    // its 36-byte record; empty when missing or not an info stream.
    WyString GetImageInfo(const char* name, char* record36);
    // Writes the ".inf" stream ("WYKQ", text, record with "V1000" in front).
    bool SetImageInfo(const char* name, const char* text, char* record36);

    bool PictureExists(const char* name, const char* type);
    void DeletePicture(const char* name, const char* type);
    void RenamePicture(const char* oldName, const char* newName, const char* type);
    // The size of the picture file found for the name, -1 when none.
    int GetFileSize(const char* name);

    // Kind byte and type word at the stream's position; an unknown type word
    // puts the stream back to 0 and answers empty text (kind 0).
    WyString Read5BytesHeader(IWyStorageStream* stream, int* kind);

    void SetRawSettings(bool flag1, bool flag2, double value1, double value2, double value3, double brightness1,
                        double brightness2, bool rawFlag);
    void SetExifData(const void* data, int length);
    void SetIptcData(const void* data, int length);
    static WyString GetVersionTag() { return "V1000"; }

    // The ordered search for a picture; the stream (deleted by the caller)
    // or null.  The stream stands after the header bytes read.
    IWyStorageStream* FindPictureStream(const char* name, const char* type, PicBoxStreamInfo& info);

    // 2 for "JPG" and "PCD" (any case), else 1.
    static int KindFromType(const char* type);
    // The name with unsafe characters replaced by '_' and, with a type, ".type"
    // in place of a picture extension.
    static WyString MakeStreamName(const char* name, const char* type);

    // ---- Loading and inspecting ----

    // Picture, mask and hotspot of the named picture; outputs null when not
    // found or not valid.  Any output pointer may be null.  A preferred size
    // with both sides 0 or more asks the loader for a reduced decode.
    void GetPic(const char* name, const char* type, BITMAPINFOHEADER** picture, BITMAPINFOHEADER** mask,
                int preferredWidth, int preferredHeight, int* hotspotX, int* hotspotY);
    void GetPic(const char* name, BITMAPINFOHEADER** picture, BITMAPINFOHEADER** mask, int* hotspotX,
                int* hotspotY) {
        GetPic(name, nullptr, picture, mask, -1, -1, hotspotX, hotspotY);
    }
    // The bytes of a JPEG from its start to the end of its start-of-scan
    // segment (a new BYTE[] block for the caller, freed with delete[]); 0 on failure.
    int GetJPegHeader(const char* name, void** header, const char* type);
    bool GetImageFileInfo(const char* name, bool* picture, bool* mask, int* length, void* buffer, const char* type);
    int AnalyzeFile(const char* name, WyString& type);
    // The type number of the bytes at the stream's position (the stream is
    // put back), and its extension.
    int DetectFileType(IWyStorageStream* stream, WyString* extension);
    // The extension of a type number ("jpg", "tif"...), empty for others.
    static const char* ExtensionOfType(int type);

    // ---- Storing and copying ----

    bool AddFile(PicBoxPicture picture);
    bool AddFile(const char* name, const char* type, CFile* source, bool asFile);
    IWyStorageStream* CreatePictureStream(const char* name, const char* type, bool asFile, bool withHeader, int kind,
                                          int length, int flag);
    bool CopyImage(const char* sourceName, wyPicBox* destination, const char* destinationName, bool asFile,
                   WyString& type, int reserved, bool keepFormat);

    // The bytes of a picture stream as AddFile writes it under "Pictures":
    // kind byte, "JPG" and a zero, marker 8, the JPEG flag, the embedded
    // JPEG when jpeg is set, and the zlib part.  Null picture: empty result.
    // Build tools use it to prepare picture streams.
    static std::vector<unsigned char> EncodePictureStream(const BITMAPINFOHEADER* picture,
                                                          const BITMAPINFOHEADER* mask, int hotspotX, int hotspotY,
                                                          bool jpeg, int jpegQuality);

    // ---- State ----

    bool HadError() const { return m_bError; }
    bool IsFileMode() const { return m_bFileMode; }
    bool IsPlainFolder() const { return m_bPlainFolder; }
    const WyString& GetFolder() const { return m_strFolder; }
    int GetLastType() const { return m_nLastType; }
    int GetSaveFormat() const { return m_nSaveFormat; }
    int GetJpegQuality() const { return m_nJpegQuality; }
    // The "Pictures" sub-storage (null when missing).
    IWyStorage* GetPictures() const { return m_pPictures; }

private:
    // Takes the root and the modes it brings; false when there is no layout
    // to open: no root (an error) or a plain folder (the root's own path).
    bool AttachRoot(IWyStorage* root, bool fileMode, bool plainFolder);
    void OpenLayout(unsigned mode, const char* picturesName);
    IWyStorage* EnumStorage(int cursor) const;
    IWyStorageStream* Search(const char* name, const char* type, bool exact, PicBoxStreamInfo& info);
    IWyStorageStream* OpenByName(IWyStorage* storage, WyString& name, bool exact);
    int ReadLengthBlock(IWyStorageStream* stream, int* flag);
    bool ReadPictureKind(IWyStorageStream* stream, bool* picture, bool* mask, WyString* type);
    WyString PlainPath(const char* name) const;
    IWyStorage* StorageForKind(int kind) const;
    // Deletes the old picture and moves the staged stream to its name.
    bool CommitStaged(const char* name, const char* type, IWyStorage* storage, const WyString& staged,
                      const WyString& final);
    // CreatePictureStream under `prefix` + the stream name; reports the
    // storage and the stream name without the prefix.
    IWyStorageStream* CreateStreamAs(const char* name, const char* type, bool asFile, bool withHeader, int kind,
                                     int length, int flag, const char* prefix, IWyStorage** where,
                                     WyString* streamName);

    IWyStorage* m_pRoot = nullptr;
    IWyStorage* m_pPictures = nullptr;
    IWyStorage* m_pPicMask = nullptr;   // in "Pictures"
    IWyStorage* m_pOnlyPic = nullptr;   // in "Pictures"
    IWyStorage* m_pOnlyMask = nullptr;  // in "Pictures"
    IWyStorage* m_pRootPicMask_ = nullptr;  // root "Pic_Mask"
    IWyStorage* m_pRootPicMask = nullptr;   // root "PicMask"
    std::int32_t m_nCursor = -1;
    bool m_bError = false;
    std::int32_t m_nLoaderValue = 0;
    std::int32_t m_nJpegQuality = 95;
    std::int32_t m_nLastType = 0;
    std::int32_t m_nSaveFormat = 1;
    bool m_bFileMode = false;
    bool m_bPlainFolder = false;
    WyString m_strFolder;
    bool m_bRawFlag1 = true;
    bool m_bRawFlag2 = false;
    bool m_bRaw = true;
    double m_dRawWhite[3] = {-1.0, -1.0, -1.0};
    double m_dRawBrightness[2] = {-1.0, 0.6};
    std::vector<unsigned char> m_exif;  // one spare byte allocated
    std::vector<unsigned char> m_iptc;
    bool m_bOwnsRoot = false;  // path constructor in plain-folder mode
};
