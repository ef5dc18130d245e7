// The 256-colour screen: its palette, the sprite data of its pictures and
// its alpha tables come from the screen archive "<name>.WYA", read again on
// every activation.
#include <algorithm>
#include <cstring>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/TraceLog.h"
#include "Sources/WyFile.h"
#include "Sources/WyStream.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/sprites/ScreenArchive.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

// No screen archive inflates to more than this; a larger one is refused
// before it can exhaust memory.
constexpr size_t kMaxInflatedArchive = size_t{1} << 28;

// The inflated archive; false when the compressed data are damaged or
// inflate beyond the limit.
bool Inflate(const char* path, std::vector<unsigned char>& out) {
    WyFile file(path, WyFile::modeRead);
    WyZlibRead inflated(file);
    unsigned char chunk[16384];
    for (;;) {
        const DWORD got = inflated.stRead(chunk, sizeof chunk);
        if (got == 0) break;
        if (out.size() + got > kMaxInflatedArchive) return false;
        out.insert(out.end(), chunk, chunk + got);
    }
    return inflated.GetError() == 0;
}

}  // namespace

LiveScreen256::LiveScreen256(Project* project, long width, long height, Page* page)
    : LiveScreen(project, width, height, page) {}

LiveScreen256::~LiveScreen256() {
    // No picture keeps rows of sprite data that go with the screen.
    UnloadSpriteData();
    FreeAlphaTables();
}

void LiveScreen256::UnloadSpriteData() {
    for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;) {
        auto* object = static_cast<BaseObject*>(m_BaseObjects.GetNext(pos));
        // A base object held by a true-colour screen keeps that screen's data.
        if (object->GetLoadCounter() == 0) object->Unload();
    }
}

void LiveScreen256::FreeAlphaTables() {
    m_AlphaIndex = {};
    m_AlphaAlphaTab = {};
    m_pAlphaIndex = nullptr;
    m_pAlphaAlphaTab = nullptr;
    m_nAlphaLevels = 0;
}

void LiveScreen256::AllocateBitmap() {
    if (m_pBitmap != nullptr) {
        static_cast<WinGPicture256*>(m_pBitmap)->ReInit(m_Palette.data());
    } else {
        m_pBitmap = new WinGPicture256(static_cast<int>(m_nSizeX), static_cast<int>(m_nSizeY), m_Palette.data());
    }
    m_pBitmap->SetChanged();
}

int LiveScreen256::Activate(CObList* objects, const char* name, SoundServer* sounds) {
    // The name may be the screen's own copy, which the base Activate assigns.
    const CString archiveName = name != nullptr ? name : "";
    SetLoadStrategy(1);
    m_ArchiveProblem = {};
    CString path;
    if (m_pProject == nullptr || m_pProject->SearchFile(archiveName + ".WYA", path) != 0) {
        m_ArchiveProblem = MissingCompanion(m_pProject, archiveName + ".WYA");
        return -1;
    }
    ScreenArchiveContents contents;
    try {
        std::vector<unsigned char> inflated;
        if (!Inflate(path, inflated)) {
            TraceLog{1}.Format(1, "LiveScreen256::Activate: damaged screen archive %s", static_cast<const char*>(path));
            m_ArchiveProblem = DiagnoseCompanionFailure(path);
            return 1;
        }
        CMemFile file(inflated.data(), static_cast<UINT>(inflated.size()));
        ScreenArchive::Read(file, contents);
    } catch (const CException&) {
        // Reported by the reader.
        m_ArchiveProblem = DiagnoseCompanionFailure(path);
        return 1;
    } catch (const WyStreamException&) {
        // The file would not open or read.
        m_ArchiveProblem = DiagnoseCompanionFailure(path);
        return 1;
    }

    std::copy(contents.palette.GetPalette(), contents.palette.GetPalette() + 256, m_Palette.begin());
    AllocateBitmap();
    FreeAlphaTables();
    m_AlphaIndex = std::move(contents.alphaIndex);
    m_AlphaAlphaTab = std::move(contents.alphaAlphaTab);
    m_nAlphaLevels = m_AlphaIndex.empty() ? 0 : contents.alphaLevels;
    m_pAlphaIndex = m_nAlphaLevels != 0 ? m_AlphaIndex.data() : nullptr;
    m_pAlphaAlphaTab = m_nAlphaLevels != 0 && !m_AlphaAlphaTab.empty() ? m_AlphaAlphaTab.data() : nullptr;
    // Pictures still on the old sprite data let it go before it is replaced.
    UnloadSpriteData();
    m_SpriteData = std::move(contents.spriteData);

    LiveScreen::Activate(objects, archiveName, sounds);
    unsigned char* cursor = m_SpriteData.data();
    const unsigned char* end = cursor + m_SpriteData.size();
    try {
        for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;)
            static_cast<BaseObject*>(m_BaseObjects.GetNext(pos))->LoadData(this, 0, &cursor, end);
    } catch (const CException&) {
        // The sprite data fall short of the pictures.
        UnloadSpriteData();
        m_BaseObjects.RemoveAll();
        m_ArchiveProblem = DiagnoseCompanionFailure(path);
        return 1;
    }
    return 0;
}

void LiveScreen256::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    if (previous != nullptr) {
        previous->Deactivate(nullptr);
        GetBuffersFrom(previous);  // releases the buffers of a screen that does not fit
    }
    const CString archiveName = m_ArchiveName;
    Activate(&m_InactiveBaseObjects, archiveName, sounds);
    m_InactiveBaseObjects.RemoveAll();
}

void LiveScreen256::GetBuffersFrom(LiveScreen* other) {
    LiveScreen::GetBuffersFrom(other);
    if (auto* screen = dynamic_cast<LiveScreen256*>(other)) screen->FreeAlphaTables();
}

void LiveScreen256::ReleaseBuffers() {
    LiveScreen::ReleaseBuffers();
    FreeAlphaTables();
}
