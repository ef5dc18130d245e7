// Sprite pictures: construction, archive form, row tables and the hand-off
// to the picture compilers.  The row formats and line operations are in
// SpriteBlit.cpp.
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/SourceFile.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

IMPLEMENT_SERIAL_VERSION(ObjectPicture);

// Picture has no run-time class of its own: the nearest is DObject's.
IMPLEMENT_SERIAL(ObjectPicture, DObject, 1)

namespace {

constexpr short kObjectPictureVersion = 14;
// Archives up to this version carry the version word with every picture.
constexpr short kObjectPicturePerObjectVersionLimit = 6;
constexpr short kObjectPictureOldestVersion = 10;

// Versions 10 and 11 kept three flag pairs the other way round.
uint32_t SwapOldFlagPairs(uint32_t flags) {
    constexpr std::pair<uint32_t, uint32_t> kPairs[] = {{0x0001, 0x0008}, {0x0002, 0x0040}, {0x0004, 0x0080}};
    uint32_t out = flags;
    for (const auto& [a, b] : kPairs) {
        out &= ~(a | b);
        if (flags & a) out |= b;
        if (flags & b) out |= a;
    }
    return out;
}

short ReadShort(CArchive& ar) {
    short value = 0;
    ar >> value;
    return value;
}

}  // namespace

ObjectPicture::ObjectPicture(Project* project, const char* name, const char* picFile, const char* maskFile) {
    m_nFlags = kHotspotToCalculate | kOrigSizeToCalculate | kGeometryUnknown;
    if (!picFile) m_nFlags |= kMaskOnly;
    if (!maskFile) m_nFlags |= kNoAlpha;
    m_nOrigXSize = -1;
    m_nOrigYSize = -1;
#ifdef VODOROR_PLAYER
    (void)project;
    (void)name;
#else
    m_pProject = project;
    if (name) SetName(name);
    if (picFile) m_pPicFile = new CObString(picFile);
    if (maskFile) m_pMaskFile = new CObString(maskFile);
#endif
}

ObjectPicture::~ObjectPicture() {
#ifndef VODOROR_PLAYER
    DObject::Kill(m_pPicFile);
    DObject::Kill(m_pMaskFile);
#endif
}

void ObjectPicture::SetProject([[maybe_unused]] Project* project) {
#ifndef VODOROR_PLAYER
    m_pProject = project;
#endif
}

int ObjectPicture::IsLoaded() const {
    if (m_nXSize == 0 && m_nYSize == 0) return 1;
    // Tables made for another height do not reach every row.
    if (m_nTableRows == 0 || m_nTableRows != m_nYSize) return 0;
    return ((m_ppDataRows && m_ppDataRows[0]) || (m_ppMaskRows && m_ppMaskRows[0])) ? 1 : 0;
}

void ObjectPicture::UnloadData() {
    m_CoverRows.width.store(0, std::memory_order_release);
    if (m_nTableRows == 0) return;
    if (m_ppDataRows) m_ppDataRows[0] = nullptr;
    if (m_ppMaskRows) m_ppMaskRows[0] = nullptr;
}

void ObjectPicture::EnsureRowTables(bool data, bool mask) {
    m_CoverRows.width.store(0, std::memory_order_release);  // the rows are about to change
    // The tables were made for another height (the geometry changed since):
    // rows beyond them must not be written.
    if (m_nTableRows != m_nYSize) {
        m_ppDataRows.reset();
        m_ppMaskRows.reset();
        m_nTableRows = m_nYSize;
    }
    const auto rows = static_cast<size_t>(m_nYSize);
    if (data && !m_ppDataRows) m_ppDataRows = std::make_unique<unsigned char*[]>(rows);
    if (mask && !m_ppMaskRows) m_ppMaskRows = std::make_unique<unsigned char*[]>(rows);
}

// ---- Archive form ------------------------------------------------------------

void ObjectPicture::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionObjectPicture, kObjectPictureVersion, *this);
        return;
    }
    Load(ar);
}

void ObjectPicture::Load(CArchive& ar) {
    const short version = SerialInit::LoadVersion(ar, sm_versionObjectPicture, kObjectPicturePerObjectVersionLimit,
                                                  kObjectPictureOldestVersion, kObjectPictureVersion);
    // The player reads compact archives only, which leave the authoring
    // fields out.
    [[maybe_unused]] const bool authoring = kStoresArchives && !DObject::MemSaved();
#ifndef VODOROR_PLAYER
    if (authoring) {
        if (version == 14) {
            // The picture owns both names: each must be a new object.
            DObject::Kill(std::exchange(m_pPicFile, CObString::ReadOwned(ar)));
            DObject::Kill(std::exchange(m_pMaskFile, CObString::ReadOwned(ar)));
            ar >> m_pProject;
        }
        if (version >= 11) ar >> m_sJPegQuality;
        ar >> m_sMaskTolerance >> m_sScale;
    }
#endif
    uint32_t flags = static_cast<uint32_t>(static_cast<int32_t>(ReadShort(ar)));
    if (version <= 11) flags = SwapOldFlagPairs(flags);
    m_nFlags = flags;
#ifndef VODOROR_PLAYER
    if (authoring) ar >> m_sWeight;
#endif
    m_nXSize = ReadShort(ar);
    m_nYSize = ReadShort(ar);
    m_nHotX = ReadShort(ar);
    m_nHotY = ReadShort(ar);

#ifdef VODOROR_PLAYER
    // Player archives keep every name in the project's string pool.
    Project* project = Project::GetCurrentProject();
    StringPool* pool = project ? project->GetStringPool() : nullptr;
    if (!pool) AfxThrowArchiveException(CArchiveException::generic);
    SetName(pool->Load(ar));
    constexpr short kLastWithSourceFiles = 13;
#else
    if (StringPool* pool = StringPool::OfCurrentProject()) {
        SetName(pool->Load(ar));
    } else {
        TakeName(CObString::ReadOwned(ar));
    }
    constexpr short kLastWithSourceFiles = 12;
#endif

    if (version <= kLastWithSourceFiles) {
        // The source files belong to the project that read them.
        SourceFile* picSource = nullptr;
        SourceFile* maskSource = nullptr;
        ar >> picSource >> maskSource;
#ifndef VODOROR_PLAYER
        if (picSource) {
            DObject::Kill(m_pPicFile);
            m_pPicFile = new CObString(picSource->GetPureFileName());
        }
        if (maskSource) {
            DObject::Kill(m_pMaskFile);
            m_pMaskFile = new CObString(maskSource->GetPureFileName());
        }
#endif
        if (picSource && !maskSource) {
            m_nHotX = 0;
            m_nHotY = 0;
        }
    }
    m_nOrigXSize = ReadShort(ar);
    m_nOrigYSize = ReadShort(ar);
}
