/*
 * Keeps an object's pictures, frame controls and paths, finds them by name, and brings the
 * pictures' pixel data in and out of memory. Serialize comes first: it fills three owning lists
 * and then the name maps, which only borrow the lists' pointers. Load needs that result, because
 * it finds the companion file by the file name read there and deals one shared sprite buffer out
 * to the pictures in list order. Loads are counted, and the Unload that matches the first Load
 * lets the buffer go.
 */
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

#include <cstring>
#include <new>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/WyFile.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/CompanionArchives.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

IMPLEMENT_SERIAL(BaseObject, DObject, 1)

IMPLEMENT_SERIAL_VERSION(BaseObject);

namespace {

// The version written today. Raising it calls for a matching branch in Serialize, where each field
// is read only from the versions that contain it.
constexpr short kVersion = 11;
constexpr short kOldest = 1;
constexpr short kPerObject = 5;  // archives of version 5 or older: a word before every object
constexpr const char* kBaseObjectChannel = "VodororDLL_Baseobject";

// The maps store untyped pointers, so the cast is right only when Element is the class that was
// put into this map. A null or unknown name gives null.
template <typename Element>
Element* LookUp(const CMapStringToPtr& map, const char* name) {
    void* found = nullptr;
    if (name == nullptr || !map.Lookup(name, found)) return nullptr;
    return static_cast<Element*>(found);
}

// Reads owned objects of the class up to the null object that ends them.
template <typename Element>
void ReadList(CArchive& ar, CObList& list, const CRuntimeClass* cls) {
    while (CObject* element = ar.ReadOwnedObject(cls)) list.AddTail(element);
}

// GetNext moves the position on before the element is deleted, so the walk never touches a dead
// element.
template <typename Element>
void KillObjectList(CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        DObject::Kill(static_cast<Element*>(list.GetNext(pos)));
    list.RemoveAll();
}

}  // namespace

BaseObject::BaseObject(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

// The pictures go before the sprite buffer, because their data may lie in it.
BaseObject::~BaseObject() {
    KillObjectList<FrameCtrl>(m_FrameCtrls);
    KillObjectList<IPath>(m_Paths);
    DObject::Kill(m_pName);
    DObject::Kill(m_pFileName);
    // The object owns its pictures whatever the archive's version: each was
    // read (or added) once and belongs to no one else.
    KillPictures();
    DeallocSpriteBuf();
}

// The map is emptied first, as its pointers would dangle once the list's pictures are deleted.
void BaseObject::KillPictures() {
    m_PicMap.RemoveAll();
    KillObjectList<ObjectPicture>(m_Pictures);
}

const char* BaseObject::GetFileName() const {
    return m_pFileName != nullptr ? static_cast<const char*>(*m_pFileName) : "";
}

// Answers null for a nameless object, whereas GetFileName answers an empty string.
const char* BaseObject::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : nullptr; }

int BaseObject::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

ObjectPicture* BaseObject::Pic(const char* name) { return LookUp<ObjectPicture>(m_PicMap, name); }
FrameCtrl* BaseObject::Frames(const char* name) { return LookUp<FrameCtrl>(m_FrameCtrlMap, name); }
IPath* BaseObject::Paths(const char* name) { return LookUp<IPath>(m_PathMap, name); }

void BaseObject::CollectSounds(SoundServer* server) {
    for (POSITION pos = m_FrameCtrls.GetHeadPosition(); pos != nullptr;)
        static_cast<FrameCtrl*>(m_FrameCtrls.GetNext(pos))->CollectSounds(server);
}

// The reads must follow the stream's order exactly. An archive of version 6, for example, yields
// the name and the script but no data size, file name or JPEG quality.
void BaseObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionBaseObject, kVersion, *this);
        return;
    }
    const short version = SerialInit::LoadVersion(ar, sm_versionBaseObject, kPerObject, kOldest, kVersion);
    if (version >= 11) ar >> m_dwDatSize;
    // The new name is read before the old one is deleted, so a read that throws leaves the member
    // intact.
    if (version >= 10) DObject::Kill(std::exchange(m_pFileName, StringPool::LoadOwnedName(ar)));
    if (version >= 8 && !DObject::MemSaved()) {
        LONG undo = 0;
        ar >> m_sJPegQuality >> undo;
        m_nUndoAntialiasing = undo;
    }
    if (version >= 5) DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    if (version >= 2 && (version < 7 || !DObject::MemSaved())) {
        CString script;
        ar >> script;
        m_ScriptName = script;
    }
    ReadList<ObjectPicture>(ar, m_Pictures, RUNTIME_CLASS(ObjectPicture));
    ReadList<FrameCtrl>(ar, m_FrameCtrls, RUNTIME_CLASS(FrameCtrl));
    ReadList<IPath>(ar, m_Paths, RUNTIME_CLASS(IPath));
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;) {
        auto* picture = static_cast<ObjectPicture*>(m_Pictures.GetNext(pos));
        // Nameless pictures stay reachable through the list only. When two share a name, the later
        // one replaces the earlier in the map, though both remain owned.
        if (picture->GetName() != nullptr) m_PicMap.SetAt(picture->GetName(), picture);
    }
    for (POSITION pos = m_FrameCtrls.GetHeadPosition(); pos != nullptr;)
        static_cast<FrameCtrl*>(m_FrameCtrls.GetNext(pos))->AddIntoMap(&m_FrameCtrlMap);
    for (POSITION pos = m_Paths.GetHeadPosition(); pos != nullptr;) {
        auto* path = static_cast<IPath*>(m_Paths.GetNext(pos));
        if (path->GetName() != nullptr) path->AddIntoMap(&m_PathMap);
    }
}

void BaseObject::Load(Project* project) {
    const char* name = GetName();
    QVDebugMonitor(kBaseObjectChannel, "BaseObject %s - Load, load counter %d", name != nullptr ? name : "",
                   static_cast<int>(m_sLoadCounter));
    // Counts even when no file is found or the project is null, so that each Load that returns can
    // be paired with an Unload.
    ++m_sLoadCounter;
    // A non-zero size means that the sprites are already in memory, and a further Load only
    // counts.
    if (m_dwSpriteCommitted != 0 || project == nullptr) return;
    CString path;
    const CString fileName = CString(GetFileName()) + ".WYC";
    if (project->SearchFile(fileName, path) != 0) return;
    try {
        PictureArchiveContents contents;
        {
            WyFile file(path, WyFile::modeRead);
            contents = PictureArchive::Load(file);
        }
        const auto size = static_cast<DWORD>(contents.sprites.size());
        unsigned char* buffer = AllocSpriteBuf(size);
        if (size != 0) std::memcpy(buffer, contents.sprites.data(), size);
        m_dwSpriteCommitted = size;
        // Passed by address so that each picture can move it on for the next one; the order of the
        // list therefore has to match the order of the data in the file.
        unsigned char* cursor = buffer;
        for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
            static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->LoadData(nullptr, 1, &cursor, buffer + size);
    } catch (...) {
        // The screen that failed holds nothing, and no picture keeps rows of
        // a buffer that is let go.
        --m_sLoadCounter;
        UnloadPictures();
        m_dwSpriteCommitted = 0;
        m_SpriteBuf.clear();
        // A file that would not open or read, or whose content does not fit
        // the pictures, is named; running out of memory is not the file's.
        try {
            // Throws the caught exception again just to sort it by type.
            throw;
        } catch (const CMemoryException&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            throw CompanionArchiveException(DiagnoseCompanionFailure(path));
        }
    }
}

void BaseObject::Unload() {
    const char* name = GetName();
    QVDebugMonitor(kBaseObjectChannel, "BaseObject %s - Unload, load counter %d", name != nullptr ? name : "",
                   static_cast<int>(m_sLoadCounter));
    // Without a counted Load there is nothing to subtract, but pictures filled through LoadData,
    // which does not count, are still released.
    if (m_sLoadCounter == 0) {
        UnloadPictures();
        return;
    }
    // After two Loads the first Unload goes from 2 to 1 and keeps the data; the second reaches 0
    // and releases it.
    if (--m_sLoadCounter != 0) return;
    UnloadPictures();
    m_dwSpriteCommitted = 0;
    m_SpriteBuf.clear();  // the reservation (its size) stays
}

// Hands the caller's cursor from picture to picture and leaves the load counter and this object's
// own buffer alone.
void BaseObject::LoadData(LiveScreen* screen, int trueColour, unsigned char** cursor, const unsigned char* end) {
    const char* name = GetName();
    QVDebugMonitor(kBaseObjectChannel, "BaseObject %s - LoadData, load counter %d", name != nullptr ? name : "",
                   static_cast<int>(m_sLoadCounter));
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
        static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->LoadData(screen, trueColour, cursor, end);
}

void BaseObject::UnloadPictures() {
    for (POSITION pos = m_Pictures.GetHeadPosition(); pos != nullptr;)
        static_cast<ObjectPicture*>(m_Pictures.GetNext(pos))->UnloadData();
}

// Invalidates pointers into the earlier contents. The reserved size only grows: after requests for
// 100 and then 60 bytes it is still 100. A request for 0 leaves the buffer as it is.
unsigned char* BaseObject::AllocSpriteBuf(DWORD size) {
    if (size == 0) return m_SpriteBuf.data();
    if (m_dwSpriteReserved < size) m_dwSpriteReserved = size;
    m_SpriteBuf.assign(size, 0);
    return m_SpriteBuf.data();
}

// Unlike the last Unload, this also gives up the memory and the reserved size.
void BaseObject::DeallocSpriteBuf() {
    m_SpriteBuf.clear();
    m_SpriteBuf.shrink_to_fit();
    m_dwSpriteReserved = 0;
    m_dwSpriteCommitted = 0;
}
