// The project's life, accessors, the compiler's adders and the project
// archive.  Running and lookups are in ProjectRun.cpp and ProjectLookups.cpp;
// the picture pool, localised strings and slave projects in
// ProjectSlaves.cpp.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/Project.h"

#include <exception>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/FilePath.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaLib.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/sound/SoundServer.h"

namespace {

// Archives up to this version carried the version word before every project.
constexpr short kProjectPerObjectVersionLimit = 13;

// The first project constructed in the process.
Project* s_pProject = nullptr;

// Runs a function when the scope ends, also by an exception.
template <typename Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ~ScopeExit() { function_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Function function_;
};

// Kills every element of a list of archived objects and empties it.
void KillAll(CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        DObject::Kill(static_cast<DObject*>(list.GetNext(pos)));
    list.RemoveAll();
}

// Reads owned objects of the class up to the null object and hands each to
// `keep`; an object that `keep` cannot take is deleted before the exception
// goes on.
template <typename Element, typename Keep>
void LoadList(CArchive& ar, const CRuntimeClass* elementClass, bool (*isShared)(const CObject*), Keep keep) {
    while (auto* element = static_cast<Element*>(isShared != nullptr ? ar.ReadOwnedObject(elementClass, isShared)
                                                                     : ar.ReadOwnedObject(elementClass))) {
        try {
            keep(element);
        } catch (...) {
            DObject::Kill(element);
            throw;
        }
    }
}

template <typename Element, typename Keep>
void LoadList(CArchive& ar, const CRuntimeClass* elementClass, Keep keep) {
    LoadList<Element>(ar, elementClass, nullptr, std::move(keep));
}

template <typename Element>
void LoadList(CArchive& ar, const CRuntimeClass* elementClass, CObList& list) {
    LoadList<Element>(ar, elementClass, nullptr, [&list](Element* element) { list.AddTail(element); });
}

// Everything before the last separator of a file name; empty without one.
CString FolderOf(const CString& path) {
    const std::string_view text(static_cast<const char*>(path));
    const std::size_t slash = text.find_last_of("\\/");
    return slash == std::string_view::npos ? CString() : path.Left(static_cast<int>(slash));
}

// The localised strings that a project's map took over from an archive, so
// that no other list of the archive (another project in it) takes one of
// them again.  A string leaves the set when its project deletes it.
// Made on first use and never destroyed, for projects deleted while the
// process ends.
std::mutex& ListedLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::set<const CObject*>& ListedLocStrings() {
    static auto* strings = new std::set<const CObject*>;
    return *strings;
}

// A localised string that no project has taken over: one that a holder read
// before the list introduced (a page's script names it).
bool IsUnlistedLocString(const CObject* object) {
    if (dynamic_cast<const LocString*>(object) == nullptr) return false;
    std::lock_guard<std::mutex> hold(ListedLock());
    return ListedLocStrings().count(object) == 0;
}

}  // namespace

// Deletes an object of a project where it belongs: with the project's pool
// selected and release by address on, so that an object carved from the pool
// counts the pool down and one a caller made on the heap goes back to the
// heap.  The selection before is restored afterwards.
void Project::KillInPool(MemoryPool* own, DObject* object) {
    if (object == nullptr) return;
    MemoryPool* const previous = DObject::GetMemoryPool();
    if (own == nullptr) {
        delete object;
        return;
    }
    if (previous != own) {
        if (previous != nullptr) DObject::UseMemoryPool(nullptr);
        DObject::UseMemoryPool(own);
    }
    const int automatic = own->GetAutomaticDelete();
    own->SetAutomaticDelete(1);
    delete object;
    own->SetAutomaticDelete(automatic);
    if (previous != own) {
        DObject::UseMemoryPool(nullptr);
        if (previous != nullptr) DObject::UseMemoryPool(previous);
    }
}

// ---- Class, statics ---------------------------------------------------------

IMPLEMENT_SERIAL_VERSION(Project);

Project* Project::sm_pProject = nullptr;

IMPLEMENT_SERIAL(Project, EObject, 1)

Project* Project::FirstProject() { return s_pProject; }

// ---- Life -------------------------------------------------------------------

Project::Project() : m_pMemoryPool(DObject::GetMemoryPool()) {
    if (s_pProject == nullptr) s_pProject = this;
}

Project::~Project() {
    LiveFont::FlushCache();
    if (s_pProject == this) s_pProject = m_pMaster;
    if (m_pMaster != nullptr) m_pMaster->RemoveSlaveProject(this);

    // Slaves go first and take their objects out of this project's lists,
    // so that each shared object is deleted once, by its owner.
    while (!m_Slaves.empty()) {
        Project* slave = m_Slaves.front();
        // A slave attached without recording its master would not detach
        // itself.
        if (slave->m_pMaster != this) RemoveSlaveProject(slave);
        delete slave;
        m_Slaves.remove(slave);
    }

    // Everything is released with this project's pool selected; EObject's
    // operator delete then destroys the pool.  Release by address, so that
    // objects a caller made on the heap go back to the heap and the pool's
    // count stays right.
    if (DObject::GetMemoryPool() != m_pMemoryPool && m_pMemoryPool != nullptr) {
        if (DObject::GetMemoryPool() != nullptr) DObject::UseMemoryPool(nullptr);
        DObject::UseMemoryPool(m_pMemoryPool);
    }
    DObject::SetBlockAlloc(1);
    DObject::SetAutomaticDelete(1);
    DeleteContents();
}

void Project::DeleteContents() {
#ifndef VODOROR_PLAYER
    if (m_pStringFiles != nullptr) {
        KillAll(*m_pStringFiles);
        delete std::exchange(m_pStringFiles, nullptr);
    }
    DObject::Kill(std::exchange(m_pSourceFileName, nullptr));
    KillAll(m_AuthoringLibFiles);
    KillAll(m_PairedAuthoringNames);
#endif
    KillAll(m_Libraries);
    KillAll(m_PlayerLibFiles);
    KillAll(m_PairedPlayerNames);
    KillAll(m_Library16Names);
    KillAll(m_Cursors);
    KillAll(m_Pages);
    if (m_pOldPictures != nullptr) {
        KillAll(*m_pOldPictures);
        delete std::exchange(m_pOldPictures, nullptr);
    }
    for (BaseObject* object : m_BaseObjects) DObject::Kill(object);
    m_BaseObjects.clear();
    DObject::Kill(std::exchange(m_pFilePath, nullptr));
    KillAll(m_Fonts);
    KillAll(m_Bubbles);
    KillAll(m_TextFields);
    // The localised strings go after every declaration that may hold one:
    // a holder asks its string whether the project owns it before it lets
    // go of it.
    for (auto& entry : m_LocStrings) {
        {
            std::lock_guard<std::mutex> hold(ListedLock());
            ListedLocStrings().erase(entry.second);
        }
        DObject::Kill(entry.second);
    }
    m_LocStrings.clear();
    delete std::exchange(m_pSoundServer, nullptr);
    DObject::Kill(std::exchange(m_pFirstPage, nullptr));
    std::free(std::exchange(m_pDatBuf, nullptr));
    CRectWithZOrder::ClearFree();
    CRect2::ClearFree();
}

// ---- Accessors --------------------------------------------------------------

const char* Project::GetName() const { return m_Name; }

void Project::SetName(const char* name) { m_Name = name != nullptr ? name : ""; }

void Project::SetFirstPage(const char* name) {
    CObString* previous = std::exchange(m_pFirstPage, name != nullptr ? new CObString(name) : nullptr);
    KillInPool(m_pMemoryPool, previous);
}

const char* Project::GetFirstPage() const {
    return m_pFirstPage != nullptr ? static_cast<const char*>(*m_pFirstPage) : nullptr;
}

// ---- Archive ----------------------------------------------------------------

void Project::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionProject, kCurrentVersion, *this);
        return;
    }
    SerializeLoad(ar);
}

void Project::SerializeLoad(CArchive& ar) {
    sm_pProject = this;
    // The archive has a pool of its own; one set before belongs to its maker.
    m_pStringPool = nullptr;
    DObject::SetBlockAlloc(1);
    // Holders ask a localised string whether the project owns it as they go.
    ar.SetReleasedLast([](const CObject* object) { return dynamic_cast<const LocString*>(object) != nullptr; });
    // A project is the archive's top object only: one read inside this one
    // would select a pool of its own for the rest of the read and release
    // this project's objects into it.
    ar.SetTopLevelOnly(RUNTIME_CLASS(Project));
    const int unwinding = std::uncaught_exceptions();
    const ScopeExit end([this, &ar, unwinding] {
        // A failed load: what the project read goes, then what reference
        // reads made and no owner claimed (a font met in a page text before
        // its base object, its letters, localised strings not listed yet),
        // while the pool still releases what it gave.  Released by address,
        // as the destructor does: an object a caller made on the heap and the
        // archive handed in goes back to the heap and leaves the pool's count
        // (which keeps this project's own memory) alone.
        if (std::uncaught_exceptions() > unwinding) {
            MemoryPool* const pool = DObject::GetMemoryPool();
            const int automatic = pool != nullptr ? pool->GetAutomaticDelete() : 0;
            DObject::SetAutomaticDelete(1);
            DeleteContents();
            ar.DeleteUnclaimedObjects();
            DObject::SetAutomaticDelete(automatic);
        }
        DObject::Kill(std::exchange(m_pStringPool, nullptr));
        DObject::SetBlockAlloc(0);
        sm_pProject = nullptr;
    });

    // Page-class libraries are looked for beside the project file.
    if (CFile* file = ar.GetFile()) {
        const CString path = file->GetFilePath();
        if (!path.IsEmpty()) m_ProjectFolder = FolderOf(path);
    }

    const short version = SerialInit::ReadVersion(ar, sm_versionProject, kProjectPerObjectVersionLimit);
    short flag = 0;
    ar >> flag;
    SerialInit::CheckVersion(version, kOldestVersion, kCurrentVersion);
    const bool cas = flag != 0;
#ifdef VODOROR_PLAYER
    // The player reads the compact kind only: a CAR archive holds items the
    // player would misread as others.
    if (!cas) AfxThrowNotSupportedException();
#endif
    m_bCAS = cas ? 1 : 0;
    DObject::SetMemSaved(m_bCAS);
    if (cas) m_pStringPool = new StringPool(0);

    const CRuntimeClass* const nameClass = RUNTIME_CLASS(CObString);
    // A name this project keeps in place of another (a later load replaces
    // the first).
    const auto replace = [this](CObString*& field, CObString* name) {
        KillInPool(m_pMemoryPool, std::exchange(field, name));
    };
    // An item the player does not keep.
    [[maybe_unused]] const auto drop = [this](DObject* object) { KillInPool(m_pMemoryPool, object); };

    // Item 3 (authoring library pairs) and 4 (player library pairs).
    if (version >= 20) {
#ifndef VODOROR_PLAYER
        if (!cas) LoadList<CObString>(ar, nameClass, m_PairedAuthoringNames);
#endif
        LoadList<CObString>(ar, nameClass, m_PairedPlayerNames);
    }
#ifndef VODOROR_PLAYER
    // Item 5: JPEG quality and undo antialiasing.
    if (!cas && version >= 17) {
        LONG undo = 0;
        ar >> m_nJPegQuality >> undo;
        m_bUndoAntialiasing = undo;
    }
    // Item 6: the authoring library files, each loaded.  Before version 20
    // every file is its own pair.
    if (!cas) {
        LoadList<CObString>(ar, nameClass, [this, version](CObString* file) {
            // The list takes the name last: a library that fails to load
            // leaves the name to LoadList to delete.
            LoadLibraryA(*file);
            if (version < 20) m_PairedAuthoringNames.AddTail(new CObString(*file));
            m_AuthoringLibFiles.AddTail(file);
        });
    }
#endif
    // Items 7 (16-bit libraries) and 8 (bubbles).
    LoadList<CObString>(ar, nameClass, m_Library16Names);
    LoadList<Bubble>(ar, RUNTIME_CLASS(Bubble), m_Bubbles);
    // Item 9: the source file name.
    if (!cas || version < 19) {
        CObString* source = CObString::ReadOwned(ar);
#ifndef VODOROR_PLAYER
        replace(m_pSourceFileName, source);
#else
        drop(source);
#endif
    }
    // The pictures of archives older than version 18.
    if (version < 18) {
        if (m_pOldPictures == nullptr) m_pOldPictures = new CObList(10);
        LoadList<ObjectPicture>(ar, RUNTIME_CLASS(ObjectPicture), *m_pOldPictures);
    }
    // Item 10: the first page name, pooled in a CAS archive.
    replace(m_pFirstPage, StringPool::LoadOwnedName(ar));
    // Item 11: the string files; a CAS archive holds the null object only.
    if (cas) {
        drop(CObString::ReadOwned(ar));
    } else {
#ifndef VODOROR_PLAYER
        LoadList<CObString>(ar, nameClass, [this](CObString* file) {
            if (m_pStringFiles == nullptr) m_pStringFiles = new CObList(10);
            m_pStringFiles->AddTail(file);
        });
#endif
    }
    // Item 12: the player library files (each its own pair before version
    // 20); the player loads them.
    LoadList<CObString>(ar, nameClass, [this, version](CObString* file) {
#ifdef VODOROR_PLAYER
        LoadLibraryA(*file);
#endif
        if (version < 20) m_PairedPlayerNames.AddTail(new CObString(*file));
        m_PlayerLibFiles.AddTail(file);
    });
    // Items 13 to 16: cursors, pages, localised strings, text fields.
    LoadList<DynaCursor>(ar, RUNTIME_CLASS(DynaCursor), m_Cursors);
    LoadList<DynaPage>(ar, RUNTIME_CLASS(DynaPage), m_Pages);
    // A localised string may have been introduced by a holder read before
    // (a page's script names it), so the list also accepts a reference to a
    // localised string that no project's map has taken over yet; the map
    // owns what it takes, so a string is taken once.
    LoadList<LocString>(ar, RUNTIME_CLASS(LocString), IsUnlistedLocString, [this](LocString* string) {
        {
            std::lock_guard<std::mutex> hold(ListedLock());
            ListedLocStrings().insert(string);
        }
        m_LocStrings.emplace(static_cast<const char*>(string->GetName()), string);
    });
    LoadList<TextField>(ar, RUNTIME_CLASS(TextField), m_TextFields);
    // Items 17 to 19: destination directory, name, file name.
    const bool authoringNames = !cas || version < 19;
    CString text;
    if (authoringNames) {
        ar >> text;
#ifndef VODOROR_PLAYER
        m_DestDir = text;
#endif
    }
    ar >> text;
    m_Name = text;
    if (authoringNames) {
        ar >> text;
#ifndef VODOROR_PLAYER
        m_FileName = text;
#endif
    }
    // Items 20 to 22: search paths, base objects, fonts.
    auto* paths = static_cast<FilePath*>(ar.ReadOwnedObject(RUNTIME_CLASS(FilePath)));
    KillInPool(m_pMemoryPool, std::exchange(m_pFilePath, paths));
    LoadList<BaseObject>(ar, RUNTIME_CLASS(BaseObject),
                         [this](BaseObject* object) { m_BaseObjects.push_back(object); });
    LoadList<Font>(ar, RUNTIME_CLASS(Font), m_Fonts);
    // Every object that a reference read made has an owner by now; one left
    // without (a font that a bubble line names and no font list holds) would
    // never be freed, and the pool it counts in never either.
    ar.CheckAllClaimed();
}
