// The project's life, accessors, the compiler's adders and the project
// archive.  Running and lookups are in ProjectRun.cpp and ProjectLookups.cpp;
// the picture pool, localised strings and slave projects in
// ProjectSlaves.cpp.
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
constexpr short kPerObjectVersionLimit = 13;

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

// Deletes an object of a project where it belongs: with the project's pool
// selected and release by address on, so that an object carved from the pool
// counts the pool down and one a caller made on the heap goes back to the
// heap.  The selection before is restored afterwards.
void KillInPool(MemoryPool* own, DObject* object) {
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

#ifndef VODOROR_PLAYER
// A name string of the text; a null text gives the empty name, so that a
// list of names never holds null (a null ends the list in the archive).
CObString* NewName(const char* text) { return new CObString(text != nullptr ? text : ""); }

// Removes the first occurrence of the element from the list.
void RemoveFirst(CObList& list, CObject* element) {
    if (POSITION pos = list.Find(element)) list.RemoveAt(pos);
}

// Every element as an object, then the null object.
void StoreList(CArchive& ar, const CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CObject* element = list.GetNext(pos);
        if (element != nullptr) ar.WriteObject(element);
    }
    ar.WriteObject(nullptr);
}
#endif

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

#ifndef VODOROR_PLAYER
void Project::SetFilename(const char* name) { m_FileName = name != nullptr ? name : ""; }

void Project::SetDestDir(const char* dir) { m_DestDir = dir != nullptr ? dir : ""; }

void Project::SetSourceFileName(const char* name) {
    CObString* previous = std::exchange(m_pSourceFileName, name != nullptr ? new CObString(name) : nullptr);
    KillInPool(m_pMemoryPool, previous);
}

const char* Project::GetSourceFileName() const {
    return m_pSourceFileName != nullptr ? static_cast<const char*>(*m_pSourceFileName) : nullptr;
}

// ---- The compiler's adders --------------------------------------------------

void Project::AddToLists(CObList Project::*list, CObject* element) {
    if (element == nullptr) return;
    (this->*list).AddTail(element);
    if (m_pMaster != nullptr) (m_pMaster->*list).AddTail(element);
}

void Project::AddPage(DynaPage* page) { AddToLists(&Project::m_Pages, page); }

void Project::AddFont(Font* font) { AddToLists(&Project::m_Fonts, font); }

void Project::AddTextField(TextField* field) { AddToLists(&Project::m_TextFields, field); }

void Project::AddCursor(DynaCursor* cursor) { AddToLists(&Project::m_Cursors, cursor); }

void Project::AddBubble(Bubble* bubble) { AddToLists(&Project::m_Bubbles, bubble); }

void Project::AddBaseObject(BaseObject* object) {
    if (object == nullptr) return;
    m_BaseObjects.push_back(object);
    if (m_pMaster != nullptr) m_pMaster->m_BaseObjects.push_back(object);
}

void Project::RemoveBaseObject(BaseObject* object) {
    m_BaseObjects.remove(object);
    if (m_pMaster != nullptr) m_pMaster->m_BaseObjects.remove(object);
}

void Project::RemovePage(const char* name) {
    for (POSITION pos = m_Pages.GetHeadPosition(); pos != nullptr;) {
        const POSITION at = pos;
        auto* page = static_cast<DynaPage*>(m_Pages.GetNext(pos));
        if (!page->IsNamed(name)) continue;
        m_Pages.RemoveAt(at);
        if (m_pMaster != nullptr) RemoveFirst(m_pMaster->m_Pages, page);
        KillInPool(m_pMemoryPool, page);
        return;
    }
}

void Project::AddStringFile(const char* name) {
    if (m_pStringFiles == nullptr) m_pStringFiles = new CObList(10);
    m_pStringFiles->AddTail(NewName(name));
}

void Project::AddLibrary(const char* playerFile, const char* authoringFile, const char* pairedPlayer,
                         const char* pairedAuthoring) {
    m_PlayerLibFiles.AddTail(NewName(playerFile));
    m_AuthoringLibFiles.AddTail(NewName(authoringFile));
    m_PairedPlayerNames.AddTail(NewName(pairedPlayer));
    m_PairedAuthoringNames.AddTail(NewName(pairedAuthoring));
    LoadLibraryA(authoringFile);
}

void Project::AddLibrary16(const char* name) { m_Library16Names.AddTail(NewName(name)); }
#endif

// ---- Archive ----------------------------------------------------------------

void Project::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
#ifndef VODOROR_PLAYER
        SerializeStore(ar);
#endif
        return;
    }
    SerializeLoad(ar);
}

#ifndef VODOROR_PLAYER
void Project::SerializeStore(CArchive& ar) {
    // The archived classes write their names through the current project's
    // pool; while this project is written, that is this project, whatever
    // the caller left current.
    Project* const caller = std::exchange(sm_pProject, this);
    // The archive has a pool of its own; one set before belongs to its maker.
    m_pStringPool = nullptr;
    DObject::SetBlockAlloc(1);
    const ScopeExit end([this, caller] {
        DObject::Kill(std::exchange(m_pStringPool, nullptr));
        DObject::SetBlockAlloc(0);
        sm_pProject = caller;
    });
    const bool cas = m_bCAS != 0;
    if (cas) m_pStringPool = new StringPool(1);
    DObject::SetMemSaved(cas ? 1 : 0);

    SerialInit::StoreVersion(ar, sm_versionProject, kCurrentVersion);
    ar << static_cast<short>(cas ? 1 : 0);
    if (!cas) StoreList(ar, m_PairedAuthoringNames);
    StoreList(ar, m_PairedPlayerNames);
    if (!cas) ar << m_nJPegQuality << static_cast<LONG>(m_bUndoAntialiasing);
    if (!cas) StoreList(ar, m_AuthoringLibFiles);
    StoreList(ar, m_Library16Names);
    StoreList(ar, m_Bubbles);
    if (!cas) ar.WriteObject(m_pSourceFileName);
    if (cas) {
        m_pStringPool->Store(ar, GetFirstPage());
    } else {
        ar.WriteObject(m_pFirstPage);
    }
    if (cas || m_pStringFiles == nullptr) {
        ar.WriteObject(nullptr);
    } else {
        StoreList(ar, *m_pStringFiles);
    }
    StoreList(ar, m_PlayerLibFiles);
    StoreList(ar, m_Cursors);
    StoreList(ar, m_Pages);
    for (const auto& entry : m_LocStrings) ar.WriteObject(entry.second);
    ar.WriteObject(nullptr);
    StoreList(ar, m_TextFields);
    if (!cas) ar << static_cast<const CString&>(m_DestDir);
    ar << static_cast<const CString&>(m_Name);
    if (!cas) ar << static_cast<const CString&>(m_FileName);
    ar.WriteObject(m_pFilePath);
    for (const BaseObject* object : m_BaseObjects) ar.WriteObject(object);
    ar.WriteObject(nullptr);
    StoreList(ar, m_Fonts);
}
#endif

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

    const short version = SerialInit::ReadVersion(ar, sm_versionProject, kPerObjectVersionLimit);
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
