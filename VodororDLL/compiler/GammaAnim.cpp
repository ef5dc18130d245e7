/*
 * Crops the queued pictures of one base object and packs them into a compressed archive.
 * AddPicture queues a BitmapObject per picture; CompressCompile has them append their records to a
 * content file through CompressSave, and Move2WYArchive deflates that file into the archive.
 * CompressSave chooses JPEG or raw rows, and RowControls supplies the transparency bytes for both.
 * Lengths are known only after the data, so headers and length words are first written as
 * placeholders and filled in by seeking back. The two functions at the end make empty bitmaps.
 */
#include "VodororDLL/compiler/GammaAnim.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/fs/Io.h"
#include "Platform/ole/DataObject.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/CObString.h"
#include "Sources/Dib.h"
#include "Sources/SystemHelpers.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/EngineChannels.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/compiler/CompiledFileWords.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

// A running total: CompressCompile sets it to 0, each record adds its expand size, and the sum is
// written over the first four bytes of the content. Being one global, it serves one compile at a
// time.
DWORD s_nExpandSize = 0;

namespace {

// 8 bytes of lengths, 2 of flags and form, 8 of geometry and 2 unused.
constexpr int kGammaHeaderSize = 20;

void PutI16(BYTE* at, int v) {
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

// ---- GammaAnim::BitmapObject --------------------------------------------------------

GammaAnim::BitmapObject::BitmapObject(GammaAnim* owner, const char* picturePath, const char* maskPath,
                                      ObjectPicture* picture)
    : PicturePreparation(kTrueColor, owner != nullptr ? owner->GetProgress() : nullptr, picturePath, maskPath,
                         picture) {}

// x and y count from the corner of the box. The callers take 255 as transparent; 0, also the
// answer without a mask, means no transparency.
int GammaAnim::BitmapObject::MaskAt(int x, int y) {
    // A mask-only picture keeps its mask uncropped: the box lies inside it.
    const BYTE* m = HasPicturePath() ? GetMaskXY(x, y) : GetMaskXY(m_Box.left + x, m_Box.top + y);
    return m != nullptr ? *m : 0;
}

// Splits the row greedily into three kinds of run. Mask values 255 255 0 0 0 10 20 give C1 (two
// transparent), 01 00 (three pixels of value 0) and 81 0A 14 (two single values), with shown = 5.
void GammaAnim::BitmapObject::RowControls(int y, std::vector<BYTE>& controls, int& shown) {
    const int w = m_Box.width;
    controls.clear();
    shown = 0;
    int x = 0;
    while (x < w) {
        const int m = MaskAt(x, y);
        if (m == 255) {
            // At most 64 pixels, as the length less one has to fit into six bits: 0xC0 | 63 is
            // 0xFF.
            int n = 1;
            while (n < 64 && x + n < w && MaskAt(x + n, y) == 255) ++n;
            controls.push_back(static_cast<BYTE>(0xC0 | (n - 1)));
            x += n;
        } else if (x < w - 1 && MaskAt(x + 1, y) == m) {
            // An equal run is at least 2 long, so n - 2 is stored and 129 pixels still fit below
            // 0x80.
            int n = 2;
            while (n < 129 && x + n < w && MaskAt(x + n, y) == m) ++n;
            controls.push_back(static_cast<BYTE>(n - 2));
            controls.push_back(static_cast<BYTE>(m));
            shown += n;
            x += n;
        } else {
            int n = 1;
            while (n < 64 && x + n < w && MaskAt(x + n, y) != 255) {
                // Stops before the next pair of equal values, so that the pair starts a run of its
                // own at two bytes for up to 129 pixels.
                if (x + n + 1 < w && MaskAt(x + n, y) == MaskAt(x + n + 1, y)) break;
                ++n;
            }
            controls.push_back(static_cast<BYTE>(0x80 | (n - 1)));
            for (int i = 0; i < n; ++i) controls.push_back(static_cast<BYTE>(MaskAt(x + i, y)));
            shown += n;
            x += n;
        }
    }
}

void GammaAnim::BitmapObject::WriteRaw(CFile* file, int flags) {
    const int w = m_Box.width;
    const int h = m_Box.height;
    std::vector<BYTE> controls;
    std::vector<BYTE> pixels;
    // Ample room: the costliest case, a single value on its own, takes two control bytes for one
    // pixel.
    controls.reserve(5 * static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (flags == 1) {
            file->Write(GetPicXY(0, y), static_cast<UINT>(3 * w));
        } else if (flags == 2) {
            // A mask alone is stored as a shape, where a value other than 255 counts as covered.
            // Three transparent pixels followed by two covered ones give 82 01.
            controls.clear();
            int x = 0;
            while (x < w) {
                const bool transparent = MaskAt(x, y) == 255;
                int n = 1;
                while (n < 128 && x + n < w && (MaskAt(x + n, y) == 255) == transparent) ++n;
                controls.push_back(static_cast<BYTE>((transparent ? 0x80 : 0x00) | (n - 1)));
                x += n;
            }
            file->Write(controls.data(), static_cast<UINT>(controls.size()));
        } else if (flags == 3) {
            int shown = 0;
            RowControls(y, controls, shown);
            pixels.clear();
            for (int x = 0; x < w; ++x) {
                // Skipped pixels are not stored at all, so a reader needs the control bytes to
                // place the others.
                if (MaskAt(x, y) == 255) continue;
                const BYTE* p = GetPicXY(x, y);
                pixels.insert(pixels.end(), p, p + 3);
            }
            file->Write(controls.data(), static_cast<UINT>(controls.size()));
            file->Write(pixels.data(), static_cast<UINT>(pixels.size()));
            if (controls.size() > 5 * static_cast<size_t>(w)) {
                QVDebugMonitor(kEngineErrorChannel, "We had not allocted enougth buffer!");
            }
        }
    }
}

void GammaAnim::BitmapObject::CompressSave(CFile* file, const char*) {
    ObjectPicture* picture = m_pPicture;
    if (HasPicturePath()) {
        // Leaves before anything is written, so the file and s_nExpandSize stay as they were.
        if (LockPic() != 0) return;
        if (picture != nullptr && picture->GetUndoAntialiasing()) UndoAntialiasing();
    } else {
        // Without a picture file the box is worked out from the mask, which therefore has to be
        // loaded first.
        LockMask();
        ShrinkPic(&m_Box);
    }
    const int quality = picture != nullptr ? picture->GetJPegQuality() : -1;
    if (m_pProgress != nullptr) {
        m_pProgress->StepIt();
        const char* name = picture != nullptr && picture->GetName() != nullptr ? picture->GetName() : "";
        CString status;
        if (quality < 0) {
            status.Format("Saving picture %s", name);
        } else {
            status.Format("Saving picture %s as JPEG(%d)", name, quality);
        }
        m_pProgress->SetStatus(status);
    }

    // A picture without any file has no box: it is written as 0 x 0.
    if (m_Box.left == -1) m_Box = PicInfo{0, 0, 0, 0, 0, 0, 0};
    const int w = m_Box.width;
    const int h = m_Box.height;
    if (picture != nullptr) {
        picture->SetPicGeometry(static_cast<short>(w), static_cast<short>(h), static_cast<short>(m_Box.hotX),
                                static_cast<short>(m_Box.hotY), static_cast<short>(m_nUncroppedWidth),
                                static_cast<short>(m_nUncroppedHeight));
    }
    if (!IsMaskLoaded()) LockMask();

    // One non-zero mask value inside the box is enough. A mask that is zero throughout costs no
    // control bytes: the picture is marked as having no alpha and the mask is left out of the
    // flags.
    bool transparency = false;
    if (IsMaskLoaded()) {
        for (int y = 0; y < h && !transparency; ++y) {
            for (int x = 0; x < w && !transparency; ++x) transparency = MaskAt(x, y) != 0;
        }
    }
    if (!HasMaskPath() || h == 0 || !transparency) {
        if (picture != nullptr) picture->SetNoAlpha();
    }
    // The result selects the row layout in WriteRaw; with 0 the record is a header without data.
    const int flags = (HasPicturePath() ? 1 : 0) | (HasMaskPath() && transparency ? 2 : 0);
    int form = (flags & 1) && quality >= 0 ? 1 : 0;

    // The lengths stay 0 for now. The same 20 bytes are written again over this place once the
    // data is complete.
    BYTE header[kGammaHeaderSize] = {};
    header[8] = static_cast<BYTE>(flags);
    header[9] = static_cast<BYTE>(form);
    PutI16(header + 10, w);
    PutI16(header + 12, h);
    PutI16(header + 14, m_Box.hotX);
    PutI16(header + 16, m_Box.hotY);
    const DWORD headerAt = file->GetPosition();
    file->Write(header, kGammaHeaderSize);
    const DWORD dataAt = file->GetPosition();

    DWORD expand = 0;
    if (form == 1) {
        // An empty box makes no image, which leaves saved at 0 and leads to the raw form below.
        BITMAPINFOHEADER* image = w > 0 && h > 0 ? DibCreate(24, w, h) : nullptr;
        DWORD saved = 0;
        const DWORD imageAt = file->GetPosition();
        if (image != nullptr) {
            const auto stride = dib::RowSize(image);
            for (int y = 0; y < h; ++y) {
                // Rows are copied one by one because the bitmap pads each to a multiple of 4
                // bytes: a width of 5 gives 15 bytes of pixels in a row of 16.
                std::memcpy(dib::Pixels(image) + stride * y, GetPicXY(0, y), 3 * static_cast<size_t>(w));
            }
            // Holds the place of the image's length, filled in below as end - imageAt - 4, the 4
            // being this word itself.
            compiled_files::WriteU32(file, 0);
            ImageLoader saver;
            saver.SetImage(image);
            saver.SetJpgQuality(quality);
            saved = saver.Save(file, ImageLoader::kTypeJpeg);
            DibFree(image);
        }
        if (saved == 0) {
            // No image could be made: the picture goes in raw form.
            QVDebugMonitor(kEngineErrorChannel, "Can't save picture %s as JPEG, saved raw",
                           static_cast<LPCSTR>(m_PicturePath));
            // Cuts off the length word and whatever the saver wrote, so that the raw rows start
            // right behind the header.
            file->Seek(static_cast<LONG>(imageAt), CFile::begin);
            file->SetLength(imageAt);
            form = 0;
            header[9] = 0;
        } else {
            const DWORD end = file->GetPosition();
            file->Seek(static_cast<LONG>(imageAt), CFile::begin);
            compiled_files::WriteU32(file, end - imageAt - 4);
            file->Seek(static_cast<LONG>(end), CFile::begin);
            // Unpacked, the image takes 3 bytes per pixel; with control bytes this is replaced
            // below.
            expand = 3u * static_cast<DWORD>(w) * static_cast<DWORD>(h);
            if (flags & 2) {
                const DWORD controlsAt = file->GetPosition();
                compiled_files::WriteU32(file, 0);
                std::vector<BYTE> controls;
                DWORD shownTotal = 0;
                for (int y = 0; y < h; ++y) {
                    int shown = 0;
                    RowControls(y, controls, shown);
                    file->Write(controls.data(), static_cast<UINT>(controls.size()));
                    shownTotal += static_cast<DWORD>(shown);
                }
                const DWORD controlsEnd = file->GetPosition();
                const DWORD controlLength = controlsEnd - controlsAt - 4;
                file->Seek(static_cast<LONG>(controlsAt), CFile::begin);
                compiled_files::WriteU32(file, controlLength);
                file->Seek(static_cast<LONG>(controlsEnd), CFile::begin);
                // This is the size of the same picture in raw form: control bytes plus 3 bytes for
                // each pixel they do not skip. The example row at RowControls would count 6 + 3 *
                // 5 = 21.
                expand = controlLength + 3 * shownTotal;
            }
        }
    }
    // Also reached after a failed JPEG, since form was set back to 0.
    if (form == 0) WriteRaw(file, flags);

    // Counts the data without the header. Raw data has the same size in the file and unpacked, so
    // it serves as the expand size too.
    const DWORD length = file->GetPosition() - dataAt;
    if (form == 0) expand = length;
    compiled_files::PutU32(header, length);
    compiled_files::PutU32(header + 4, expand);
    file->Seek(static_cast<LONG>(headerAt), CFile::begin);
    file->Write(header, kGammaHeaderSize);
    // The next picture appends its record from the current position, which the header rewrite had
    // moved back.
    file->SeekToEnd();
    s_nExpandSize += expand;

    UnlockMask();
    UnlockPic();
}

// ---- GammaAnim --------------------------------------------------------------------

GammaAnim::GammaAnim(CProgressDlg* progress) : m_pProgress(progress) {}

GammaAnim::~GammaAnim() {
    for (BitmapObject* entry : m_Pictures) entry->Kill();
    delete m_pDatFile;
}

void GammaAnim::AddPicture(ObjectPicture* picture) {
    const CString picturePath = picture->GetPicFilename();
    const CString maskPath = picture->GetMaskFilename();
    std::string lines;
    // The heading appears only when neither file was found. If just one of two named files is
    // missing, its name is printed alone.
    if (picturePath.IsEmpty() && maskPath.IsEmpty()) {
        lines += std::string("Image files for ") + (picture->GetName() ? picture->GetName() : "") + " are missing:\n";
    }
    // A file the picture names that was not found is an error of the
    // compile; a picture that names none is not.
    bool notFound = false;
    if (picture->GetPicFile() != nullptr && picturePath.IsEmpty()) {
        lines += std::string("\t") + static_cast<LPCSTR>(*picture->GetPicFile()) + "\n";
        notFound = true;
    }
    if (picture->GetMaskFile() != nullptr && maskPath.IsEmpty()) {
        lines += std::string("\t") + static_cast<LPCSTR>(*picture->GetMaskFile()) + "\n";
        notFound = true;
    }
    // One error per picture, even when both of its files are missing.
    if (notFound) compiler_reports::CountError();
    if (!lines.empty()) {
        lines.pop_back();
        compiler_reports::Print(lines);
    }
    // Queued even when files are missing, so that the picture still gets a record. Empty paths are
    // handed on as null.
    m_Pictures.push_back(new BitmapObject(this, picturePath.IsEmpty() ? nullptr : static_cast<LPCSTR>(picturePath),
                                          maskPath.IsEmpty() ? nullptr : static_cast<LPCSTR>(maskPath), picture));
}

DWORD GammaAnim::CompressCompile(const char* path) {
    if (m_Pictures.empty()) return 0;
    if (m_pProgress != nullptr) m_pProgress->SetRange(0, static_cast<int>(m_Pictures.size()));
    m_Path = path;
    // This file keeps its plain name instead of a temporary one because it is deleted again either
    // way: by Move2WYArchive after packing, or in the catch block.
    const std::string dat = std::string(path) + ".DAT";
    const size_t slash = dat.rfind('\\');
    if (slash != std::string::npos && slash > 0) CompileOutputs::MakeFolder(dat.substr(0, slash).c_str());

    try {
        m_pDatFile = new CFile(dat.c_str(), CFile::modeCreate | CFile::modeWrite);
        if (m_pProgress != nullptr) m_pProgress->SetPos(0);
        s_nExpandSize = 0;
        // Reserves the first four bytes for the total, which is known only after the last picture.
        compiled_files::WriteU32(m_pDatFile, s_nExpandSize);
        for (BitmapObject* entry : m_Pictures) entry->CompressSave(m_pDatFile, m_Path);
        m_pDatFile->SeekToBegin();
        compiled_files::WriteU32(m_pDatFile, s_nExpandSize);
        m_pDatFile->Close();
        // The file has to be closed before Move2WYArchive opens the same path. Setting the pointer
        // to null keeps the catch block and the destructor from deleting it again.
        delete m_pDatFile;
        m_pDatFile = nullptr;

        CFile archive(CompileOutputs::WriteName((std::string(path) + ".WYC").c_str()),
                      CFile::modeCreate | CFile::modeWrite);
        const DWORD result = Move2WYArchive(&archive, path, ".DAT");
        archive.Close();
        return result;
    } catch (...) {
        // The piece goes with a failed compile; the archive is a temporary
        // that the compile removes.
        delete m_pDatFile;
        m_pDatFile = nullptr;
        DeleteFileA(dat.c_str());
        throw;
    }
}

DWORD GammaAnim::Move2WYArchive(CFile* archive, const char* path, const char* extension) {
    const std::string name = std::string(path) + extension;
    DWORD packed = 0;
    {
        CFile source(name.c_str(), CFile::modeRead);
        // The uncompressed length stands in front of the deflated stream, so a reader can size its
        // buffer before unpacking.
        compiled_files::WriteU32(archive, source.GetLength());
        WyCFile from(&source);
        WyCFile to(archive);
        WyZlib zlib;
        packed = zlib.stDeflate(to, from, 0);
        source.Close();
    }
    // Comes after the inner block because Windows does not delete a file that is still held open
    // without delete sharing.
    DeleteFileA(name.c_str());
    return packed;
}

// ---- Empty bitmaps ------------------------------------------------------------------

HGLOBAL CreateDIBTrueColor(int width, int height) {
    // Rounds the row up to a multiple of 4 bytes: width 5 gives (120 + 31) / 8 = 18, and clearing
    // the low two bits leaves 16.
    const int64_t stride = ((24 * static_cast<int64_t>(width) + 31) / 8) & ~int64_t{3};
    const int64_t size = stride * height;
    // The size has to fit the 32-bit biSizeImage, header included.
    if (width < 0 || height < 0 || size + 40 > int64_t{UINT32_MAX}) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(size + 40));
    if (block == nullptr) return nullptr;
    if (GlobalSize(block) < static_cast<size_t>(size + 40)) VuzMessageBox("UUPS!");
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(size);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CreateDIB256Color(int width, int height) {
    const int64_t stride = ((8 * static_cast<int64_t>(width) + 31) / 8) & ~int64_t{3};
    const int64_t size = stride * height;
    // 2088 is 40 bytes of header, 1024 of colour table and the 1024 spare bytes.
    if (width < 0 || height < 0 || size + 2088 > int64_t{UINT32_MAX}) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(size + 2088));
    if (block == nullptr) return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(size);
    header->biClrUsed = 256;
    // The colour table starts right behind the 40-byte header, where readers of an 8-bit bitmap
    // look for it.
    std::memcpy(reinterpret_cast<BYTE*>(header) + 40, CreateStandardPalette(), 256 * sizeof(RGBQUAD));
    GlobalUnlock(block);
    return block;
}
