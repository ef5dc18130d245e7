// The project's picture pool, its localised strings, its page-class
// libraries and its slave projects.  While a slave is attached, the master's
// lists, picture pool and string map also hold the slave's elements (the same
// pointers, still owned by the slave), so that lookups and the master's
// archive see them; detaching takes exactly those out again.
#include <algorithm>
#include <iterator>

#include "Sources/FilePath.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaLib.h"

namespace {

// Erases from `map` every entry whose key and value equal an entry of
// `other`.
template <typename Value>
void EraseEntriesOf(std::multimap<std::string, Value*>& map, const std::multimap<std::string, Value*>& other) {
    for (const auto& [key, value] : other) {
        const auto range = map.equal_range(key);
        for (auto entry = range.first; entry != range.second;) {
            entry = entry->second == value ? map.erase(entry) : std::next(entry);
        }
    }
}

// Removes the first occurrence in `list` of each element of `elements`.
void RemoveFirstOfEach(CObList& list, const CObList& elements) {
    for (POSITION pos = elements.GetHeadPosition(); pos != nullptr;) {
        if (POSITION found = list.Find(elements.GetNext(pos))) list.RemoveAt(found);
    }
}

}  // namespace

CCriticalSection& Project::PicturesLock() {
    // Made on first use and never destroyed: pictures may leave their pools
    // while the process ends.
    static auto* section = new CCriticalSection;
    return *section;
}

// ---- Picture pool -----------------------------------------------------------

void Project::AddPicture(Picture* picture) {
    if (picture == nullptr) return;
    const std::string name = static_cast<const char*>(picture->GetNameAsString());
    CSingleLock lock(&PicturesLock(), TRUE);
    m_Pictures.emplace(name, picture);
    if (m_pMaster != nullptr) m_pMaster->m_Pictures.emplace(name, picture);
}

void Project::RemovePicture(Picture* picture) {
    if (picture == nullptr) return;
    const char* name = picture->GetName();
    const std::string key = name != nullptr ? name : "";
    const auto eraseFirst = [&key, picture](std::multimap<std::string, Picture*>& pool) {
        const auto range = pool.equal_range(key);
        const auto found =
            std::find_if(range.first, range.second, [picture](const auto& entry) { return entry.second == picture; });
        if (found != range.second) pool.erase(found);
    };
    CSingleLock lock(&PicturesLock(), TRUE);
    eraseFirst(m_Pictures);
    if (m_pMaster != nullptr) eraseFirst(m_pMaster->m_Pictures);
}

// ---- Localised strings ------------------------------------------------------

void Project::AddString(LocString* string) {
    if (string == nullptr) return;
    const std::string name = static_cast<const char*>(string->GetName());
    // A later definition replaces an earlier one, which stays reachable
    // under the name followed by " alt".
    const auto enter = [&name, string](std::multimap<std::string, LocString*>& map) {
        const auto found = map.find(name);
        if (found != map.end()) {
            LocString* earlier = found->second;
            map.erase(found);
            map.emplace(name + " alt", earlier);
        }
        map.emplace(name, string);
    };
    enter(m_LocStrings);
    if (m_pMaster != nullptr) enter(m_pMaster->m_LocStrings);
}

// ---- Libraries --------------------------------------------------------------

void Project::LoadLibraryA(const char* file) {
    auto* library = new DynaLib(file, m_ProjectFolder);
    m_Libraries.AddTail(library);
    if (m_pMaster != nullptr) m_pMaster->m_Libraries.AddTail(library);
}

// ---- Slaves -----------------------------------------------------------------

void Project::Add2MasterProject(Project* master) {
    if (master == nullptr || master == this) return;
    master->AddSlaveProject(this);
    m_pMaster = master;
}

void Project::AddSlaveProject(Project* slave) {
    if (slave == nullptr || slave == this) return;
    m_Slaves.push_back(slave);
    m_Libraries.AddTail(&slave->m_Libraries);
    m_BaseObjects.insert(m_BaseObjects.end(), slave->m_BaseObjects.begin(), slave->m_BaseObjects.end());
    if (slave->m_pFilePath != nullptr) {
        // A master without search paths gets a list for the slave's
        // directories.  The directories are entered as they are (the master
        // only points to them).
        if (m_pFilePath == nullptr) m_pFilePath = new FilePath;
        m_pFilePath->GetPathList()->AddTail(slave->m_pFilePath->GetPathList());
    }
    m_Pages.AddTail(&slave->m_Pages);
    {
        CSingleLock lock(&PicturesLock(), TRUE);
        m_Pictures.insert(slave->m_Pictures.begin(), slave->m_Pictures.end());
    }
    m_Cursors.AddTail(&slave->m_Cursors);
    m_LocStrings.insert(slave->m_LocStrings.begin(), slave->m_LocStrings.end());
    m_Fonts.AddTail(&slave->m_Fonts);
    m_TextFields.AddTail(&slave->m_TextFields);
    m_Bubbles.AddTail(&slave->m_Bubbles);
}

void Project::RemoveSlaveProject(Project* slave) {
    if (slave == nullptr) return;
    m_Slaves.remove(slave);
    RemoveFirstOfEach(m_Libraries, slave->m_Libraries);
    RemoveFirstOfEach(m_Pages, slave->m_Pages);
    RemoveFirstOfEach(m_Cursors, slave->m_Cursors);
    RemoveFirstOfEach(m_Fonts, slave->m_Fonts);
    RemoveFirstOfEach(m_TextFields, slave->m_TextFields);
    RemoveFirstOfEach(m_Bubbles, slave->m_Bubbles);
    if (m_pFilePath != nullptr && slave->m_pFilePath != nullptr) {
        RemoveFirstOfEach(*m_pFilePath->GetPathList(), *slave->m_pFilePath->GetPathList());
    }
    for (BaseObject* object : slave->m_BaseObjects) m_BaseObjects.remove(object);
    {
        CSingleLock lock(&PicturesLock(), TRUE);
        EraseEntriesOf(m_Pictures, slave->m_Pictures);
    }
    EraseEntriesOf(m_LocStrings, slave->m_LocStrings);
}
