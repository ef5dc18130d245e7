// What running pages ask the project for by name: compiled page scripts,
// base objects, fonts, text fields, bubbles, cursors, localised strings,
// pictures and frame controls, page constructors and icons of page-class
// libraries, and files along the search paths.  A slave project falls back
// to its master.
#include <cstring>
#include <map>
#include <string>

#include "Platform/mfc/SyncObjects.h"
#include "Sources/CObString.h"
#include "Sources/FilePath.h"
#include "Sources/StringFunctions.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaLib.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/richtext/TextField.h"

namespace {

// The first element of the list with that name, or null.
template <typename Element>
Element* FindNamedElement(CObList& list, const char* name) {
    // List order decides between elements of the same name, and null elements are passed over. The
    // cast is unchecked, so the list must hold nothing but Element objects.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        auto* element = static_cast<Element*>(list.GetNext(pos));
        if (element != nullptr && element->IsNamed(name)) return element;
    }
    return nullptr;
}

// The value of the first entry with exactly that key (a multimap's find may
// answer any of them), or null.
template <typename Value>
Value* FirstEntry(const std::multimap<std::string, Value*>& map, const char* key) {
    // lower_bound stops at the first key not less than the one asked for, so the key must be
    // compared again: with keys "a" and "c", asking for "b" lands on "c" and gives null. The key
    // becomes a std::string and so must not be null; the callers see to that.
    const auto found = map.lower_bound(key);
    return found != map.end() && found->first == key ? found->second : nullptr;
}

// The first picture of that name among the base objects of the list.
Picture* PicOfBaseObjects(CObList& objects, const char* name) {
    for (POSITION pos = objects.GetHeadPosition(); pos != nullptr;) {
        auto* object = static_cast<BaseObject*>(objects.GetNext(pos));
        if (object == nullptr) continue;
        if (Picture* picture = object->Pic(name)) return picture;
    }
    return nullptr;
}

// The compiled scripts of menu pages, which draw from their parent page's
// pictures.
bool IsMenuPage(Page* page) {
    static const char* const kMenuPages[] = {"WinDynaMenuPage",    "WinMenuPage",           "WinIconMenuPage",
                                             "WinToolbarMenuPage", "WinToolbarSubMenuPage", "WinZeroMenuPage"};
    DynaPage* dynaPage = page != nullptr ? page->GetDynaPage() : nullptr;
    const char* name = dynaPage != nullptr ? dynaPage->GetPageName() : nullptr;
    if (name == nullptr) return false;
    // The names must match exactly, including case.
    for (const char* menu : kMenuPages) {
        if (std::strcmp(name, menu) == 0) return true;
    }
    return false;
}

// Whether the text begins with the prefix, letters compared without regard
// to case.
bool BeginsWithNoCase(const char* text, const char* prefix) {
    // A text that ends before the prefix does not match, and an empty prefix matches any text.
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || AsciiToLower(*text) != AsciiToLower(*prefix)) return false;
    }
    return true;
}

bool HasBaseObjects(LiveScreen* screen) { return screen != nullptr && !screen->GetBaseObjects()->IsEmpty(); }

}  // namespace

// Searches one kind of list up the whole chain of masters. The member pointer picks the same list
// in each project, and the nearest project wins, so a slave's element hides its master's of the
// same name. Element must be the type which that list stores.
template <typename Element>
Element* Project::SearchList(CObList Project::*list, const char* name) {
    for (Project* project = this; project != nullptr; project = project->m_pMaster) {
        if (Element* element = FindNamedElement<Element>(project->*list, name)) return element;
    }
    return nullptr;
}

// Puts the same question to each library, in list order and then up the chain of masters, until
// one gives a result that is not null. The order of the libraries therefore decides when two of
// them know the name.
template <typename Result>
Result Project::SearchLibraries(Result (DynaLib::*function)(const char*), const char* name) {
    for (Project* project = this; project != nullptr; project = project->m_pMaster) {
        CObList& libraries = project->m_Libraries;
        for (POSITION pos = libraries.GetHeadPosition(); pos != nullptr;) {
            auto* library = static_cast<DynaLib*>(libraries.GetNext(pos));
            if (library == nullptr) continue;
            if (Result result = (library->*function)(name)) return result;
        }
    }
    return Result{};
}

// ---- Declarations ------------------------------------------------------------

DynaPage* Project::GetPage(const char* name) {
    // The master's own master is not asked.
    if (DynaPage* page = FindNamedElement<DynaPage>(m_Pages, name)) return page;
    return m_pMaster != nullptr ? FindNamedElement<DynaPage>(m_pMaster->m_Pages, name) : nullptr;
}

// Walks the masters as SearchList does, but by hand, since the base objects are not kept in a
// CObList.
BaseObject* Project::GetBaseObject(const char* name) {
    for (Project* project = this; project != nullptr; project = project->m_pMaster) {
        for (BaseObject* object : project->m_BaseObjects) {
            if (object != nullptr && object->IsNamed(name)) return object;
        }
    }
    return nullptr;
}

Font* Project::SearchFont(const char* name) { return SearchList<Font>(&Project::m_Fonts, name); }

Bubble* Project::SearchBubble(const char* name) { return SearchList<Bubble>(&Project::m_Bubbles, name); }

TextField* Project::SearchTextField(const char* name) { return SearchList<TextField>(&Project::m_TextFields, name); }

DynaCursor* Project::GetCursor(const char* name) { return SearchList<DynaCursor>(&Project::m_Cursors, name); }

LocString* Project::GetLocString(const char* name) {
    // FirstEntry cannot build its key from a null name.
    if (name == nullptr) return nullptr;
    for (Project* project = this; project != nullptr; project = project->m_pMaster) {
        if (LocString* string = FirstEntry(project->m_LocStrings, name)) return string;
    }
    return nullptr;
}

PageConstructor Project::GetPageConstructor(const char* className) {
    return SearchLibraries(&DynaLib::SearchConstructor, className);
}

HICON Project::LoadIconA(const char* name) { return SearchLibraries(&DynaLib::LoadIconA, name); }

// ---- Pictures and frame controls -----------------------------------------------

LiveScreen* Project::PictureScreen(LiveScreen* screen) {
    // Chooses the screen whose pictures a page draws from. For a submenu whose mother page is a
    // menu on page P, the loop climbs twice and stops at P's screen, as P is not a menu page. A
    // screen that is null or has no base objects gives way to the main screen, which may itself be
    // null; PicOnScreens checks for that.
    LiveScreen* mainScreen = GetMainScreen();
    while (screen != nullptr && IsMenuPage(screen->GetPage())) {
        Page* parent = screen->GetPage()->GetMotherPage();
        screen = parent != nullptr ? parent->GetScreen() : nullptr;
        // The walk ends at the main screen, which also stands in for a
        // parent without a screen (a menu page that is the main page).
        if (screen == nullptr || screen == mainScreen) return mainScreen;
    }
    return HasBaseObjects(screen) ? screen : mainScreen;
}

// The screen's own base objects come first, then those of its page's child pages. Children of
// children are not searched.
Picture* Project::PicOnScreens(const char* name, LiveScreen* screen) {
    if (screen == nullptr) return nullptr;
    if (Picture* picture = PicOfBaseObjects(*screen->GetBaseObjects(), name)) return picture;
    Page* page = screen->GetPage();
    if (page == nullptr) return nullptr;
    // Passing the previous child asks for the one after it; null asks for the first.
    for (Page* child = page->FindChildPage(nullptr, nullptr); child != nullptr;
         child = page->FindChildPage(nullptr, child)) {
        LiveScreen* childScreen = child->GetScreen();
        if (childScreen == nullptr || !child->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) continue;
        if (Picture* picture = PicOfBaseObjects(*childScreen->GetBaseObjects(), name)) return picture;
    }
    return nullptr;
}

Picture* Project::PicInPools(const char* name) {
    // Visits this project and then its direct master, no further: after this the step gives
    // m_pMaster, and after the master it gives null.
    for (Project* project = this; project != nullptr; project = project == this ? m_pMaster : nullptr) {
        {
            // The inner block limits the lock to the map lookup, so it is released before the base
            // objects below are asked.
            CSingleLock lock(&PicturesLock(), TRUE);
            if (Picture* picture = FirstEntry(project->m_Pictures, name)) return picture;
        }
        for (BaseObject* object : project->m_BaseObjects) {
            // Only base objects without a name are searched here. Named ones are asked in
            // PicOnScreens, while a screen holds them.
            if (object == nullptr || object->GetName() != nullptr) continue;
            if (Picture* picture = object->Pic(name)) return picture;
        }
    }
    return nullptr;
}

// Each round asks the chosen screen, then the pools unless screensOnly is set, and then climbs to
// the mother page's screen. A picture in the pools therefore wins over one of the same name on a
// parent's screen.
Picture* Project::Pic(const char* name, LiveScreen* screen, int screensOnly) {
    if (name == nullptr) return nullptr;
    for (;;) {
        // Without a main page the screens are left out and the pools alone can answer.
        if (GetMainPage() != nullptr) {
            // The chosen screen replaces the caller's, so the climb below starts from it and not
            // from the menu page first passed in.
            screen = PictureScreen(screen);
            if (Picture* picture = PicOnScreens(name, screen)) return picture;
        }
        if (!screensOnly) {
            if (Picture* picture = PicInPools(name)) return picture;
        }
        // Not found for this screen: try again with the parent page's.
        Page* page = screen != nullptr ? screen->GetPage() : nullptr;
        Page* parent = page != nullptr ? page->GetMotherPage() : nullptr;
        // The climb, and with it the search, ends at a page without a mother page or whose mother
        // page has no screen.
        if (parent == nullptr || parent->GetScreen() == nullptr) return nullptr;
        screen = parent->GetScreen();
    }
}

FrameCtrl* Project::Frames(const char* name, LiveScreen* screen) {
    if (screen == nullptr) screen = GetMainScreen();
    // A screen without base objects ends the search here, before the projects' own objects are
    // asked. Unlike Pic, this neither resolves menu pages nor climbs to parent pages.
    if (!HasBaseObjects(screen)) return nullptr;
    CObList& onScreen = *screen->GetBaseObjects();
    for (POSITION pos = onScreen.GetHeadPosition(); pos != nullptr;) {
        auto* object = static_cast<BaseObject*>(onScreen.GetNext(pos));
        if (object == nullptr) continue;
        if (FrameCtrl* frames = object->Frames(name)) return frames;
    }
    // As in PicInPools, this covers the project and its direct master, and only base objects
    // without a name.
    for (Project* project = this; project != nullptr; project = project == this ? m_pMaster : nullptr) {
        for (BaseObject* object : project->m_BaseObjects) {
            if (object == nullptr || object->GetName() != nullptr) continue;
            if (FrameCtrl* frames = object->Frames(name)) return frames;
        }
    }
    return nullptr;
}

// ---- Search paths --------------------------------------------------------------

int Project::SearchFile(const char* name, CString& found) {
    // Zero means found and -1 means that there was no name or no path to search. This project's
    // directories go first; the master's result is passed on unchanged.
    if (name == nullptr) return -1;
    if (m_pFilePath != nullptr && m_pFilePath->SearchFile(name, found) == 0) return 0;
    if (m_pMaster != nullptr && m_pMaster->m_pFilePath != nullptr)
        return m_pMaster->m_pFilePath->SearchFile(name, found);
    return -1;
}

CString Project::GetFirstFilePath() { return m_pFilePath != nullptr ? m_pFilePath->GetFirstFilePath() : CString(); }

void Project::AddFilePath(const char* dir) {
    if (dir == nullptr) return;
    if (m_pFilePath == nullptr) m_pFilePath = new FilePath;
    // One directory object in both lists: it stays this project's, and the
    // master forgets it when the slave is detached.
    auto* directory = new CObString(dir);
    m_pFilePath->AddDir(directory);
    if (m_pMaster != nullptr) {
        if (m_pMaster->m_pFilePath == nullptr) m_pMaster->m_pFilePath = new FilePath;
        m_pMaster->m_pFilePath->AddDir(directory);
    }
}

// Cuts a search directory off the front of the name, using this project's own list and not the
// master's.
CString Project::StripFilePath(const char* fileName) {
    if (fileName == nullptr) return CString();
    const char* rest = fileName;
    if (m_pFilePath != nullptr) {
        CObList& directories = *m_pFilePath->GetPathList();
        for (POSITION pos = directories.GetHeadPosition(); pos != nullptr;) {
            auto* directory = static_cast<CObString*>(directories.GetNext(pos));
            if (directory == nullptr) continue;
            const char* text = *directory;
            // Each directory is compared with the full name and the loop does not stop at a match,
            // so the last match in list order counts, not the longest. With "C:\Game\" before
            // "C:\Game\Art\", the name "c:\game\art\cat.bmp" becomes "cat.bmp"; in the reverse
            // order it becomes "art\cat.bmp".
            if (BeginsWithNoCase(fileName, text)) rest = fileName + std::strlen(text);
        }
    }
    // Without a match this is still the whole name.
    return CString(rest);
}
