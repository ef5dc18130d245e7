/*
 * Carries picture geometry from one compile to the next through a cache file, and reads stored
 * lengths out of finished archives. AddPicture builds a queue; QuickCompile and QuickCompile1 then
 * open the cache and walk that queue, and each queued picture reads or writes its own record
 * through the owner's file. The pictures share that file's position, so the order of the
 * AddPicture calls decides which record meets which picture, and it has to agree between the
 * writing and the reading compile. The file exists only during such a walk. QuickCompile2 and
 * QuickCompile3 use neither the queue nor the cache.
 */
#include "VodororDLL/compiler/BetaAnim.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/EngineChannels.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

namespace {

// The largest piece QuickCompile2 reads at a time while it skips the palette.
constexpr DWORD kSkipChunk = 769;

// Stores the low byte first. The value is cut to 16 bits: 300 becomes 2C 01 and -1 becomes FF FF,
// while anything outside -32768 to 32767 loses its upper bits.
void AppendI16(std::vector<unsigned char>& bytes, int value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
}

// The cast restores the sign: FF FF is first 65535 and then -1.
int16_t GetI16(const unsigned char* bytes) { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 80 or more
// would be shifted into the sign bit.
uint32_t GetU32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// A report that ends the compile in either mode.
[[noreturn]] void Stop(const char* format, const char* name) {
    const std::string text = compiler_reports::Format(format, name != nullptr ? name : "");
    VuzMessageBox(text.c_str());
    QVDebugMonitor(kEngineErrorChannel, "%s", text.c_str());
    // The throw is what keeps the promise of [[noreturn]]; callers go on without a check of their
    // own.
    AfxThrowUserException();
}

// Reads exactly `count` bytes; false when fewer came.
bool ReadAll(CFile& file, void* buffer, UINT count) { return file.Read(buffer, count) == count; }

}  // namespace

// ---- BitmapObject ---------------------------------------------------------------

BetaAnim::BitmapObject::BitmapObject(BetaAnim* owner, const char* picturePath, const char* maskPath,
                                     ObjectPicture* picture)
    : PicturePreparation(kQuick, owner != nullptr ? owner->GetProgress() : nullptr, picturePath, maskPath, picture),
      m_pOwner(owner) {}

void BetaAnim::BitmapObject::Report() {
    CProgressDlg* progress = m_pOwner->GetProgress();
    if (progress == nullptr) return;
    progress->StepIt();
    CString status;
    status.Format("Checking size of picture %s", m_pPicture->GetName() != nullptr ? m_pPicture->GetName() : "");
    progress->SetStatus(status);
}

void BetaAnim::BitmapObject::CalcPicGeometry() {
    if (m_pPicture == nullptr) return;
    // Comes before the cache test, so the progress bar advances for this picture even when there
    // is no cache file.
    Report();
    if (m_pOwner->HasNoCache()) return;
    CFile& file = *m_pOwner->GetCacheFile();
    // Remembered so that a record belonging to another picture can be put back by seeking here.
    const DWORD start = file.GetPosition();

    const char* name = m_pPicture->GetName() != nullptr ? m_pPicture->GetName() : "";
    bool matches = false;
    unsigned char tail[kRecordTail];
    unsigned char lengthBytes[2];
    if (ReadAll(file, lengthBytes, 2)) {
        const int length = GetI16(lengthBytes);
        // The record's name with its zero byte against this picture's.
        if (length >= 0) {
            std::vector<char> stored(static_cast<size_t>(length) + 1);
            // The lengths are compared before the bytes, so memcmp stays inside both strings. For
            // "Foo" the length is 3 and 4 bytes are compared, the zero byte included.
            matches = ReadAll(file, stored.data(), static_cast<UINT>(stored.size())) &&
                      std::strlen(name) == static_cast<size_t>(length) &&
                      std::memcmp(stored.data(), name, stored.size()) == 0;
            // The read stands on the left so that it happens whether or not the name matched. A
            // tail cut short by the end of the file turns a match into none.
            matches = ReadAll(file, tail, kRecordTail) && matches;
        }
    }
    if (!matches) {
        // With records A, B and pictures A, X, B, picture X reads B's record, steps back, and B
        // then finds it. A record that no picture claims holds its place, and the pictures after
        // it find no match either.
        file.Seek(static_cast<LONG>(start), CFile::begin);
        return;
    }
    // The offsets mirror the order in which WritePicGeometry appends the values; the two have to
    // be changed together, along with kRecordTail.
    m_Box.flags = static_cast<int32_t>(GetU32(tail));
    m_Box.width = GetI16(tail + 4);
    m_Box.height = GetI16(tail + 6);
    m_Box.hotX = GetI16(tail + 8);
    m_Box.hotY = GetI16(tail + 10);
    m_Box.left = GetI16(tail + 12);
    m_Box.top = GetI16(tail + 14);
    m_nUncroppedWidth = GetI16(tail + 16);
    m_nUncroppedHeight = GetI16(tail + 18);
    // Geometry the picture already has wins over the cache; the record is used up all the same.
    if (!m_pPicture->IsGeometryKnown()) {
        m_pPicture->SetPicGeometry(static_cast<short>(m_Box.width), static_cast<short>(m_Box.height),
                                   static_cast<short>(m_Box.hotX), static_cast<short>(m_Box.hotY),
                                   static_cast<short>(m_nUncroppedWidth), static_cast<short>(m_nUncroppedHeight));
        if ((m_Box.flags & 2) != 0) m_pPicture->SetNoAlpha();
    }
}

void BetaAnim::BitmapObject::WritePicGeometry() {
    Report();
    if (m_pPicture->IsGeometryKnown()) {
        // The picture keeps no place of its box in the uncropped picture.
        m_Box.width = m_pPicture->GetXSize();
        m_Box.height = m_pPicture->GetYSize();
        m_Box.hotX = m_pPicture->GetHotX();
        m_Box.hotY = m_pPicture->GetHotY();
        m_Box.flags = m_pPicture->IsNoAlpha() ? 2 : 0;
        // The position is unknown here, so -1 is stored for both; the signed 16-bit fields bring
        // it back as -1.
        m_Box.left = -1;
        m_Box.top = -1;
        m_nUncroppedWidth = m_pPicture->GetOrigXSize();
        m_nUncroppedHeight = m_pPicture->GetOrigYSize();
    } else {
        // The lock is taken for its effect on m_Box and the uncropped size, which are read right
        // after it; the pixels themselves are not used here.
        if (HasPicturePath()) {
            LockPic();
            UnlockPic();
        } else {
            // Without a picture path the box is derived from the mask, and ShrinkPic has to run
            // while the mask is locked.
            LockMask();
            ShrinkPic(&m_Box);
            UnlockMask();
        }
        m_pPicture->SetPicGeometry(static_cast<short>(m_Box.width), static_cast<short>(m_Box.height),
                                   static_cast<short>(m_Box.hotX), static_cast<short>(m_Box.hotY),
                                   static_cast<short>(m_nUncroppedWidth), static_cast<short>(m_nUncroppedHeight));
        if ((m_Box.flags & 2) != 0) m_pPicture->SetNoAlpha();
    }

    const char* name = m_pPicture->GetName() != nullptr ? m_pPicture->GetName() : "";
    const size_t length = std::strlen(name);
    std::vector<unsigned char> record;
    // The stored length leaves out the zero byte, though the next statement copies it too. A
    // record for "Foo" thus takes 2 + 4 + 20 = 26 bytes.
    AppendI16(record, static_cast<int>(length));
    record.insert(record.end(), name, name + length + 1);
    const auto flags = static_cast<uint32_t>(m_Box.flags);
    // Lowest byte first, as GetU32 expects: flags of 2 are stored as 02 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) record.push_back(static_cast<unsigned char>(flags >> shift));
    for (int value : {m_Box.width, m_Box.height, m_Box.hotX, m_Box.hotY, m_Box.left, m_Box.top,
                      static_cast<int>(m_nUncroppedWidth), static_cast<int>(m_nUncroppedHeight)}) {
        AppendI16(record, value);
    }
    m_pOwner->GetCacheFile()->Write(record.data(), static_cast<UINT>(record.size()));
}

// ---- BetaAnim -------------------------------------------------------------------

BetaAnim::BetaAnim(CProgressDlg* progress) : m_pProgress(progress) {}

BetaAnim::~BetaAnim() {
    for (BitmapObject* picture : m_Pictures) picture->Kill();
}

// Both checks come before the object is created, so a picture that stops the compile is not
// queued. Empty paths are passed on as null.
void BetaAnim::AddPicture(ObjectPicture* picture) {
    const CString picturePath = picture->GetPicFilename();
    if (!picture->IsMaskOnly() && picturePath.IsEmpty()) Stop("betaani: Picture for %s not found", picture->GetName());
    const CString maskPath = picture->GetMaskFilename();
    if (!picture->IsNoAlpha() && maskPath.IsEmpty()) Stop("betaani: Mask for %s not found", picture->GetName());
    m_Pictures.push_back(new BitmapObject(this, picturePath.IsEmpty() ? nullptr : static_cast<LPCSTR>(picturePath),
                                          maskPath.IsEmpty() ? nullptr : static_cast<LPCSTR>(maskPath), picture));
}

// Both callers return on false before they open a file, so with an empty queue QuickCompile1
// leaves an existing cache untouched.
bool BetaAnim::Begin(const char* path) {
    if (!m_Pictures.empty() && m_pProgress != nullptr) {
        m_pProgress->SetRange(0, static_cast<int>(m_Pictures.size()));
        m_pProgress->SetPos(0);
    }
    m_Path = path;
    return !m_Pictures.empty();
}

void BetaAnim::QuickCompile(const char* path) {
    if (!Begin(path)) return;
    m_pCacheFile = std::make_unique<CFile>();
    // A cache that cannot be opened is no error: the pictures are still walked for the progress
    // display and keep the geometry they have.
    m_bNoCache = m_pCacheFile->Open(CompileOutputs::ReadName(m_Path + ".PIN"), CFile::modeRead) ? 0 : 1;
    for (BitmapObject* picture : m_Pictures) picture->CalcPicGeometry();
    if (!m_bNoCache) m_pCacheFile->Close();
    m_pCacheFile.reset();
}

void BetaAnim::QuickCompile1(const char* path) {
    if (!Begin(path)) return;
    m_pCacheFile = std::make_unique<CFile>();
    // A file that cannot be created makes the first write throw.
    const BOOL opened =
        m_pCacheFile->Open(CompileOutputs::WriteName(m_Path + ".PIN"), CFile::modeCreate | CFile::modeWrite);
    for (BitmapObject* picture : m_Pictures) picture->WritePicGeometry();
    if (opened) m_pCacheFile->Close();
    m_pCacheFile.reset();
}

DWORD BetaAnim::QuickCompile2(const char* path) {
    CFile file;
    if (!file.Open(CompileOutputs::ReadName(CString(path) + ".WYA"), CFile::modeRead)) return 0;
    DWORD length = 0;
    {
        // The readers sit in a block of their own so that they are destroyed before the file
        // beneath them is closed.
        WyCFile stream(&file);
        WyZlibRead unpacked(stream);
        unsigned char bytes[4];
        if (unpacked.stRead(bytes, 4) == 4) {
            // The first piece (the palette) is skipped in pieces of at most
            // its usual length.
            DWORD left = GetU32(bytes);
            std::vector<unsigned char> skipped(kSkipChunk);
            while (left > 0) {
                // A length of 1000 is skipped as 769 and then 231 bytes.
                const DWORD got = unpacked.stRead(skipped.data(), left < kSkipChunk ? left : kSkipChunk);
                // Nothing more came although bytes are still owed; without this exit the loop
                // would not end on a truncated archive.
                if (got == 0) break;
                left -= got;
            }
            if (unpacked.stRead(bytes, 4) == 4) length = GetU32(bytes);
        }
    }
    // Abort closes the file without throwing, which suits a file that was only read.
    file.Abort();
    return length;
}

DWORD BetaAnim::QuickCompile3(const char* path) {
    CFile file;
    if (!file.Open(CompileOutputs::ReadName(CString(path) + ".WYC"), CFile::modeRead)) return 0;
    file.SeekToBegin();
    unsigned char bytes[4];
    // Lowest byte first: 00 10 00 00 gives 4096.
    const DWORD length = file.Read(bytes, 4) == 4 ? GetU32(bytes) : 0;
    file.Abort();
    return length;
}
