// What running pages look up in the project by name: declarations along the
// master chain, pictures and frame controls on screens and in the pools,
// page constructors and icons of libraries, files along the search paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Sources/FilePath.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaLib.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/richtext/TextField.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "fixtures/runtime/PageRunStandIn.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/TestPlugins.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using doubles::ScriptedPage;
using testing_projects::MakeProject;
using testing_projects::ProjectPtr;
using testing_projects::RunOneTurn;
using testing_screens::PageScreen;

// A project with a master that has a master: bottom -> mid -> top.  The
// slaves are destroyed first (members go in reverse order), each detaching
// itself from its master.
struct Chain {
    // The fields are declared from master to slave, so the reverse destruction order takes bottom
    // first, then mid, then top. Reordering them would destroy a master while a slave is still
    // attached.
    ProjectPtr top = MakeProject();
    ProjectPtr mid = MakeProject();
    ProjectPtr bottom = MakeProject();

    Chain() {
        // The argument becomes the master, so a lookup that starts in bottom can reach top only by
        // way of mid.
        mid->Add2MasterProject(top.get());
        bottom->Add2MasterProject(mid.get());
    }
};

// A picture for lookups; only its address matters.
struct PlainPicture : ObjectPicture {
    // The tests make these as locals and put their addresses in a picture pool, so they have to be
    // declared before the project in order to outlive it. The pool key serves as the name, which
    // is why none is passed here.
    PlainPicture() : ObjectPicture(nullptr, nullptr, nullptr, nullptr) {}
};

// A new picture of that name, which the base object owns; only its address
// matters.
ObjectPicture* AddPicture(BaseObject* object, const char* pictureName) {
    // The second argument is the name that lookups compare.
    auto* picture = new ObjectPicture(nullptr, pictureName, nullptr, nullptr);
    object->AddPicture(picture);
    return picture;
}

// A base object (named or not) with one picture, which `picture` is set to.
BaseObject* ObjectWith(const char* objectName, const char* pictureName, ObjectPicture*& picture) {
    // A null object name matters to the tests below: pictures and frame controls of unnamed base
    // objects are found without being on a screen, while those of named ones are not.
    auto* object = new BaseObject(objectName);
    picture = AddPicture(object, pictureName);
    return object;
}

// Runs one set of checks over seven kinds of declaration. Each row pairs a way to add an element
// with the project's own lookup, and results are compared by address, so an equal name in the
// wrong project does not pass.
TEST(ProjectLookups, DeclarationsFallBackAlongTheMasterChain) {
    // Declared outside the loop so that it outlives each chain, whose fonts are built with its
    // address.
    BaseObject letters;  // fonts need a base object for their letters
    using Add = std::function<void*(Project&, const char*)>;
    using Find = std::function<void*(Project&, const char*)>;
    // Builds the adder for the kinds kept in a CObList, from the project's list getter and a
    // function that makes the element. The inner lambda captures both by value because the
    // parameters of this one are gone by the time it runs.
    const auto listed = [](CObList* (Project::*list)(), auto make) {
        return [list, make](Project& project, const char* name) -> void* {
            auto* element = make(name);
            (project.*list)()->AddTail(element);
            // Returned as void* so that every kind fits the same signature; the tests use it as an
            // address only.
            return element;
        };
    };
    const struct {
        const char* kind;
        Add add;
        Find find;
        bool wholeChain;  // false: this project and its master only
    } kinds[] = {
        {"page", listed(&Project::GetPages, [](const char* n) { return new DynaPage(n); }),
         [](Project& p, const char* n) -> void* { return p.GetPage(n); }, false},
        {"cursor", listed(&Project::GetCursors, [](const char* n) { return new DynaCursor(n); }),
         [](Project& p, const char* n) -> void* { return p.GetCursor(n); }, true},
        {"bubble", listed(&Project::GetBubbles, [](const char* n) { return new Bubble(n); }),
         [](Project& p, const char* n) -> void* { return p.SearchBubble(n); }, true},
        {"text field", listed(&Project::GetTextFields, [](const char* n) { return new TextField(n); }),
         [](Project& p, const char* n) -> void* { return p.SearchTextField(n); }, true},
        {"font", listed(&Project::GetFontListPtr, [&](const char* n) { return new Font(&letters, n, "", 0, 0, 0, 0); }),
         [](Project& p, const char* n) -> void* { return p.SearchFont(n); }, true},
        {"base object",
         [](Project& p, const char* n) -> void* {
             // Base objects are kept in a container with push_back, not in a CObList, so `listed`
             // cannot serve them.
             auto* object = new BaseObject(n);
             p.GetCollectionListPtr()->push_back(object);
             return object;
         },
         [](Project& p, const char* n) -> void* { return p.GetBaseObject(n); }, true},
        {"localised string",
         [](Project& p, const char* n) -> void* {
             // This list is keyed, so the name is given twice: to the string itself and as its
             // key.
             auto* string = new LocString(n);
             p.GetLocStringListPtr()->emplace(n, string);
             return string;
         },
         [](Project& p, const char* n) -> void* { return p.GetLocString(n); }, true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // A fresh chain for each kind keeps elements of the previous row out of the lookups.
        Chain chain;
        void* own = kind.add(*chain.bottom, "own");
        // Two elements of one name in the same project: the lookup has to return the earlier one,
        // so only the first address is kept.
        void* ownFirst = kind.add(*chain.bottom, "twice");
        kind.add(*chain.bottom, "twice");
        // "shared" is in bottom and in top. Starting from bottom, the nearer one hides the one
        // further up.
        void* shadowing = kind.add(*chain.bottom, "shared");
        kind.add(*chain.top, "shared");
        void* inMid = kind.add(*chain.mid, "mid");
        void* inTop = kind.add(*chain.top, "top");

        EXPECT_EQ(kind.find(*chain.bottom, "own"), own);
        EXPECT_EQ(kind.find(*chain.bottom, "twice"), ownFirst);
        EXPECT_EQ(kind.find(*chain.bottom, "shared"), shadowing);
        EXPECT_EQ(kind.find(*chain.bottom, "mid"), inMid);
        // Top is two steps away from bottom. The page lookup stops after mid and returns null,
        // while the other kinds go on to top.
        EXPECT_EQ(kind.find(*chain.bottom, "top"), kind.wholeChain ? inTop : nullptr);
        // From mid, top is the direct master, so this holds for pages as well.
        EXPECT_EQ(kind.find(*chain.mid, "top"), inTop);
        EXPECT_EQ(kind.find(*chain.top, "mid"), nullptr) << "a master does not ask its slaves";
        EXPECT_EQ(kind.find(*chain.bottom, "none"), nullptr);
        // A null name is a miss for every kind, not an error.
        EXPECT_EQ(kind.find(*chain.bottom, nullptr), nullptr);
    }
}

// The two constructors exist for their addresses: the test below compares the pointers and does
// not call them.
Page* ConstructorA(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*,
                   TransformMatrix*, TransformMatrix*) {
    return nullptr;
}
Page* ConstructorB(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*,
                   TransformMatrix*, TransformMatrix*) {
    return nullptr;
}

// Bottom lists two libraries, mid none and top one. The same layout checks page constructors and
// icons, so a hit in top also shows that the search passes through a project without libraries.
TEST(ProjectLookups, LibrariesAreAskedInLoadOrderThenUpTheChain) {
    using namespace testing_plugins;
    Chain chain;
    auto* second = new DynaLib(SecondPlugin().c_str(), PluginFolder().c_str());
    chain.bottom->GetLibraries()->AddTail(second);
    chain.bottom->GetLibraries()->AddTail(
        doubles::MakeStandInLibrary({{"PluginPageA", &ConstructorA}, {"Second", &ConstructorB}}));
    auto* first = new DynaLib(FirstPlugin().c_str(), PluginFolder().c_str());
    chain.top->GetLibraries()->AddTail(first);
    // Asked of the library directly, to have the expected address independently of the project's
    // search.
    const PageConstructor secondsA = second->SearchConstructor("PluginPageA");
    ASSERT_NE(secondsA, nullptr);
    // The two plugins must give different addresses for the same name, or the checks below could
    // not tell which library answered.
    ASSERT_NE(first->SearchConstructor("PluginPageA"), secondsA);

    // "PluginPageA" is in all three libraries: the first listed wins.
    EXPECT_EQ(chain.bottom->GetPageConstructor("PluginPageA"), secondsA);
    EXPECT_EQ(chain.bottom->GetPageConstructor("Second"), &ConstructorB);
    // Neither library of bottom has this name, so the answer comes from top, two steps up.
    EXPECT_EQ(chain.bottom->GetPageConstructor("PluginPageB"), first->SearchConstructor("PluginPageB"));
    EXPECT_EQ(chain.top->GetPageConstructor("MyPage"), nullptr) << "a master does not ask its slaves";
    // Constructor names are matched with case.
    EXPECT_EQ(chain.bottom->GetPageConstructor("pluginpagea"), nullptr);
    EXPECT_EQ(chain.bottom->GetPageConstructor("None"), nullptr);

    const HICON pageIcon = second->LoadIconA("PageIcon");
    ASSERT_NE(pageIcon, nullptr);
    EXPECT_EQ(chain.bottom->LoadIconA("PageIcon"), pageIcon);
    EXPECT_EQ(chain.bottom->LoadIconA("PluginIcon"), first->LoadIconA("PluginIcon"));
    // Without this check the line above would also pass if both sides were null.
    EXPECT_NE(chain.bottom->LoadIconA("PluginIcon"), nullptr);
    EXPECT_EQ(chain.top->LoadIconA("PageIcon"), nullptr);
}

// Covers the order of a picture lookup: screens first, then the pools and the unnamed base objects
// of the project and its master. "pic" is both on the screen and in the pool, so the address
// returned shows which was asked first.
TEST(ProjectLookups, PicturesOnTheScreenComeBeforeThePools) {
    PlainPicture inPool, poolOnly, inMasterPool;
    // Filled in by ObjectWith, which returns the base object and hands the picture back through
    // its last parameter.
    ObjectPicture *onScreen, *unnamedOnly, *namedOnly, *masterUnnamed;
    auto master = MakeProject();
    auto project = MakeProject();
    project->Add2MasterProject(master.get());
    project->GetPicturePool()->emplace("pic", &inPool);
    project->GetPicturePool()->emplace("poolOnly", &poolOnly);
    project->GetCollectionListPtr()->push_back(ObjectWith(nullptr, "unnamedOnly", unnamedOnly));
    project->GetCollectionListPtr()->push_back(ObjectWith("Named", "namedOnly", namedOnly));
    master->GetPicturePool()->emplace("masterPool", &inMasterPool);
    master->GetCollectionListPtr()->push_back(ObjectWith(nullptr, "masterUnnamed", masterUnnamed));
    // Belongs to the test and not to a project's collection, so its picture can be found only
    // through the screen it is loaded on.
    std::unique_ptr<BaseObject> shown(ObjectWith("Shown", "pic", onScreen));

    // Without a main page only the pools are asked.
    EXPECT_EQ(project->Pic("pic", nullptr), &inPool);

    // The turn runs on the master, so the main page is the master's, yet the lookups start in the
    // slave and still have to find that page's screen.
    RunOneTurn(*master, [&](ScriptedPage& page) {
        PageScreen mainScreen(&page);
        mainScreen.Load(shown.get());
        page.SetScreen(&mainScreen);
        ScriptedPage child;
        child.SetMother(&page);
        // Nothing is loaded on this screen, so a lookup that starts from it has to move on to the
        // main one.
        PageScreen emptyScreen(&child);
        child.SetScreen(&emptyScreen);

        const struct {
            const char* name;
            LiveScreen* screen;
            // A value of 1 ends the search after the screens. "poolOnly" and "unnamedOnly" are
            // each tried with 0 and with 1: found the first time, null the second.
            int screensOnly;
            Picture* found;
        } cases[] = {
            {"pic", &mainScreen, 0, onScreen},
            {"pic", nullptr, 0, onScreen},       // the main screen stands in for none
            {"pic", &emptyScreen, 0, onScreen},  // and for one without base objects
            {"poolOnly", &mainScreen, 0, &poolOnly},
            {"poolOnly", &mainScreen, 1, nullptr},
            {"unnamedOnly", &mainScreen, 0, unnamedOnly},
            {"unnamedOnly", &mainScreen, 1, nullptr},
            {"namedOnly", &mainScreen, 0, nullptr},
            {"masterPool", &mainScreen, 0, &inMasterPool},
            {"masterUnnamed", &mainScreen, 0, masterUnnamed},
            {"none", &mainScreen, 0, nullptr},
            {nullptr, &mainScreen, 0, nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
            SCOPED_TRACE(c.screensOnly);
            EXPECT_EQ(project->Pic(c.name, c.screen, c.screensOnly), c.found);
        }
        // The screen is a local of this lambda and the page is not, so the page must let go of it
        // before the lambda ends.
        page.SetScreen(nullptr);
    });
}

// Whether a page counts as a menu is decided by the name of its script, compared with case:
// "WinMenuPage" starts at the parent's screen, "winmenupage" at its own. Both screens have a
// picture called "shared", and the address tells them apart.
TEST(ProjectLookups, MenuPagesDrawFromTheirParentPagesPictures) {
    ObjectPicture *parentShared, *menuShared;
    std::unique_ptr<BaseObject> parentObject(ObjectWith("Parent", "shared", parentShared));
    ObjectPicture* parentOnly = AddPicture(parentObject.get(), "parentOnly");
    std::unique_ptr<BaseObject> menuObject(ObjectWith("Menu", "shared", menuShared));
    const struct {
        const char* script;
        Picture* shared;
    } cases[] = {
        {"WinDynaMenuPage", parentShared},
        {"WinMenuPage", parentShared},
        {"WinIconMenuPage", parentShared},
        {"WinToolbarMenuPage", parentShared},
        {"WinToolbarSubMenuPage", parentShared},
        {"WinZeroMenuPage", parentShared},
        {"winmenupage", menuShared},
        {"OtherPage", menuShared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto project = MakeProject();
        RunOneTurn(*project, [&](ScriptedPage& page) {
            PageScreen mainScreen(&page);
            mainScreen.Load(parentObject.get());
            page.SetScreen(&mainScreen);
            // Declared before the menu page that points to it, so it is destroyed after that page.
            DynaPage script(c.script);
            ScriptedPage menu;
            menu.SetMother(&page);
            menu.SetDynaPage(&script);
            PageScreen menuScreen(&menu);
            menuScreen.Load(menuObject.get());
            menu.SetScreen(&menuScreen);

            // The last argument keeps the pools out, so only the order of the two screens decides
            // the result.
            EXPECT_EQ(project->Pic("shared", &menuScreen, 1), c.shared);
            // Not found on the page's own screen: the parent page's screen is
            // asked next, menu or not.
            EXPECT_EQ(project->Pic("parentOnly", &menuScreen, 1), parentOnly);
            page.SetScreen(nullptr);
        });
    }
}

// A main page has no parent page to draw from, so even with a menu's script name the lookup has to
// use the page's own screen, and a miss has to end in null.
TEST(ProjectLookups, AMenuPageAsTheMainPageFindsItsOwnPictures) {
    ObjectPicture* picture;
    std::unique_ptr<BaseObject> object(ObjectWith("Menu", "pic", picture));
    auto project = MakeProject();
    RunOneTurn(*project, [&](ScriptedPage& page) {
        // Kept so that it can be put back below: the replacement script is a local and must not
        // stay set on the page after the lambda.
        DynaPage* own = page.GetDynaPage();
        DynaPage script("WinMenuPage");
        page.SetDynaPage(&script);
        PageScreen mainScreen(&page);
        mainScreen.Load(object.get());
        page.SetScreen(&mainScreen);

        EXPECT_EQ(project->Pic("pic", &mainScreen, 1), picture);
        EXPECT_EQ(project->Pic("none", &mainScreen, 1), nullptr);
        page.SetScreen(nullptr);
        page.SetDynaPage(own);
    });
}

// A parent's lookup takes in the screens of children that have their own window, but not those of
// children drawn in place.
TEST(ProjectLookups, ChildPagesInWindowsOfTheirOwnLendTheirScreensPictures) {
    ObjectPicture *inWindow, *inPlace, *onMain;
    std::unique_ptr<BaseObject> mainObject(ObjectWith("Main", "main", onMain));
    std::unique_ptr<BaseObject> windowObject(ObjectWith("Window", "window", inWindow));
    std::unique_ptr<BaseObject> placeObject(ObjectWith("Place", "place", inPlace));
    auto project = MakeProject();
    RunOneTurn(*project, [&](ScriptedPage& page) {
        PageScreen mainScreen(&page);
        mainScreen.Load(mainObject.get());
        page.SetScreen(&mainScreen);
        ScriptedPage inPlacePage, windowPage, screenless;
        // `screenless` is added ahead of `windowPage`, so the search has to cope with a window
        // child that has no screen and still find the picture of the other one.
        for (ScriptedPage* child : {&screenless, &inPlacePage, &windowPage}) {
            child->SetMother(&page);
            page.AddChild(child);
        }
        // Only these two children get a window of their own; `inPlacePage` is left without one,
        // and that is the whole difference between the "window" and "place" results.
        screenless.SetOwnWindow(0, 10, 2, 10);
        windowPage.SetOwnWindow(0, 10, 2, 10);
        PageScreen placeScreen(&inPlacePage), windowScreen(&windowPage);
        placeScreen.Load(placeObject.get());
        windowScreen.Load(windowObject.get());
        inPlacePage.SetScreen(&placeScreen);
        windowPage.SetScreen(&windowScreen);

        EXPECT_EQ(project->Pic("window", &mainScreen, 1), inWindow);
        EXPECT_EQ(project->Pic("place", &mainScreen, 1), nullptr);
        // From the in-place child: its own screen, then its parent's, whose
        // window children count too.
        EXPECT_EQ(project->Pic("window", &placeScreen, 1), inWindow);
        EXPECT_EQ(project->Pic("main", &placeScreen, 1), onMain);
        page.SetScreen(nullptr);
        // The children are locals of this lambda, so the page must drop its pointers to them
        // before they are destroyed.
        page.ClearChildren();
    });
}

// Frame controls follow the same order as pictures with one difference: without any usable screen
// the lookup gives null at once, even for a name the project's unnamed base objects have.
TEST(ProjectLookups, FrameControlsComeFromTheScreenThenUnnamedBaseObjects) {
    auto master = MakeProject();
    auto project = MakeProject();
    project->Add2MasterProject(master.get());
    // A frame control of that name, which the base object owns.
    const auto addFrames = [](BaseObject* object, const char* frameName) {
        auto* frames = new FrameCtrl(CObString(frameName));
        object->AddFrameCtrl(frames);
        return frames;
    };
    auto* unnamedObject = new BaseObject(nullptr);
    FrameCtrl* const unnamed = addFrames(unnamedObject, "unnamed");
    // The same name is also on the screen below. The address is not kept because this one must
    // lose to that one.
    addFrames(unnamedObject, "both");
    project->GetCollectionListPtr()->push_back(unnamedObject);
    auto* namedObject = new BaseObject("Named");
    addFrames(namedObject, "named");
    project->GetCollectionListPtr()->push_back(namedObject);
    auto* mastersObject = new BaseObject(nullptr);
    FrameCtrl* const masters = addFrames(mastersObject, "masters");
    master->GetCollectionListPtr()->push_back(mastersObject);
    // Declared before the screens, so it is still alive when the screen that shows it is
    // destroyed.
    BaseObject shown("Shown");
    FrameCtrl* const onScreen = addFrames(&shown, "both");
    PageScreen screen(nullptr), emptyScreen(nullptr);
    screen.Load(&shown);

    // No turn is running yet, so there is no main page whose screen could stand in.
    EXPECT_EQ(project->Frames("unnamed", nullptr), nullptr) << "neither a screen nor a main screen";
    EXPECT_EQ(project->Frames("unnamed", &emptyScreen), nullptr) << "a screen without base objects";
    EXPECT_EQ(project->Frames("both", &screen), onScreen);
    EXPECT_EQ(project->Frames("unnamed", &screen), unnamed);
    EXPECT_EQ(project->Frames("masters", &screen), masters);
    // The base object has a name and is not on the screen, so its frame controls stay out of
    // reach.
    EXPECT_EQ(project->Frames("named", &screen), nullptr);

    RunOneTurn(*master, [&](ScriptedPage& page) {
        page.SetScreen(&screen);
        EXPECT_EQ(project->Frames("both", nullptr), onScreen) << "the master's main screen stands in for none";
        page.SetScreen(nullptr);
    });
}

// SearchFile returns 0 and sets `found` to the full path, or returns -1 when no listed directory
// has the file. The files are real ones in a temporary folder, each in a directory that belongs to
// one project of the chain.
TEST(ProjectLookups, FilesAreFoundAlongThisProjectsAndTheMastersPaths) {
    testsupport::TempFolder folder;
    for (const char* dir : {"top", "mid", "bottom"}) std::filesystem::create_directory(folder / dir);
    testsupport::WriteFile(folder / "top/t.txt", "t");
    testsupport::WriteFile(folder / "mid/m.txt", "m");
    testsupport::WriteFile(folder / "bottom/b.txt", "b");
    Chain chain;
    EXPECT_EQ(std::string(chain.bottom->GetFirstFilePath()), "");
    CString found;
    EXPECT_EQ(chain.bottom->SearchFile("b.txt", found), -1) << "no search paths";

    // The chain is linked before the paths are added, and mid gets its own path before bottom
    // does. Bottom's directory therefore ends up last in mid's list, which the tail comparison
    // below relies on.
    chain.top->AddFilePath(folder.SystemName("top").c_str());
    chain.mid->AddFilePath(folder.SystemName("mid").c_str());
    chain.bottom->AddFilePath(folder.SystemName("bottom").c_str());

    // The path comes back with a backslash at its end, although it was added without one.
    EXPECT_EQ(std::string(chain.bottom->GetFirstFilePath()), folder.SystemName("bottom") + "\\");
    ASSERT_EQ(chain.bottom->SearchFile("b.txt", found), 0);
    EXPECT_EQ(std::string(found), folder.SystemName("bottom") + "\\b.txt");
    ASSERT_EQ(chain.bottom->SearchFile("m.txt", found), 0);
    EXPECT_EQ(std::string(found), folder.SystemName("mid") + "\\m.txt");
    EXPECT_EQ(chain.bottom->SearchFile("t.txt", found), -1) << "the master's master is not asked";
    EXPECT_EQ(chain.mid->SearchFile("t.txt", found), 0);
    // A slave's directory is listed by its master too (the same object).
    CObList* midDirs = chain.mid->GetFilePath()->GetPathList();
    EXPECT_EQ(midDirs->GetTail(), chain.bottom->GetFilePath()->GetPathList()->GetHead());
    // A directory is passed up one level only: bottom's is listed by mid but not by top.
    EXPECT_EQ(chain.top->SearchFile("b.txt", found), -1);
}

// Matching ignores case and needs a whole directory: "C:\Data" is no match for
// "C:\Database\x.png". A name that no directory matches comes back unchanged.
TEST(ProjectLookups, StripFilePathRemovesTheLastMatchingDirectory) {
    // The position in the list decides, not the length. With "C:\Data\Pictures" and then
    // "C:\Data", both match "C:\Data\Pictures\x.png", and the later, shorter one leaves
    // "Pictures\x.png". In the opposite order only "x.png" is left. A later directory that does
    // not match, such as "D:\Other", leaves the earlier match in force.
    const struct {
        std::vector<const char*> dirs;
        const char* name;
        const char* stripped;
    } cases[] = {
        {{}, "C:\\Data\\x.png", "C:\\Data\\x.png"},
        {{"C:\\Data"}, "c:\\DATA\\x.png", "x.png"},
        {{"C:\\Data", "C:\\Data\\Pictures"}, "C:\\Data\\Pictures\\x.png", "x.png"},
        {{"C:\\Data\\Pictures", "C:\\Data"}, "C:\\Data\\Pictures\\x.png", "Pictures\\x.png"},
        {{"C:\\Data", "D:\\Other"}, "C:\\Data\\x.png", "x.png"},
        {{"C:\\Data"}, "C:\\Dat", "C:\\Dat"},
        {{"C:\\Data"}, "C:\\Database\\x.png", "C:\\Database\\x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = MakeProject();
        // Added in the order of the row, since that order is what the expected result depends on.
        for (const char* dir : c.dirs) project->AddFilePath(dir);
        EXPECT_EQ(std::string(project->StripFilePath(c.name)), c.stripped);
    }
}

}  // namespace
