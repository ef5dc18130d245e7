// The project's picture pool, localised strings, libraries and slave
// projects: what a master's lists hold while a slave is attached, and that
// each object is deleted once, by the project that owns it.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Sources/DObject.h"
#include "Sources/FilePath.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/richtext/TextField.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_projects::MakeProject;
using testing_projects::ProjectPtr;

// Copies a list into a vector so that order and content can be compared in one step. A null list
// counts as empty.
std::vector<const CObject*> Elements(const CObList* list) {
    std::vector<const CObject*> elements;
    if (list == nullptr) return elements;
    // GetNext returns the element and moves pos on, so the loop has no step of its own.
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) elements.push_back(list->GetNext(pos));
    return elements;
}

// The caller keeps the ownership. The pools are given the bare pointer only, so the picture must
// stay alive as long as a pool may still use it.
std::unique_ptr<BitmapPicture> NamedPicture(const char* name) {
    auto picture = std::make_unique<BitmapPicture>();
    picture->SetName(name);
    return picture;
}

// The key "title" always leads to the string added last, and the earlier one moves to "title alt".
// The master's map must show the same change, not just receive the second string.
TEST(ProjectSlaves, ALaterStringOfANameLeavesTheEarlierUnderAlt) {
    auto master = MakeProject();
    auto slave = MakeProject();
    slave->Add2MasterProject(master.get());
    // The strings are handed to the slave with AddString; the test does not delete them.
    auto* first = new LocString("title");
    auto* second = new LocString("title");
    slave->AddString(first);
    slave->AddString(second);
    for (Project* project : {slave.get(), master.get()}) {
        const auto& map = *project->GetLocStringListPtr();
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map.find("title")->second, second);
        EXPECT_EQ(map.find("title alt")->second, first);
    }
    // Both entries have to go, also the one that was renamed after it had been entered.
    master->RemoveSlaveProject(slave.get());
    EXPECT_TRUE(master->GetLocStringListPtr()->empty());
}

// The pool may hold several entries of one name, so a name does not identify a picture. Removing b
// has to leave a, although both are called "sky", in the project's pool and in the master's.
TEST(ProjectSlaves, ThePicturePoolTakesEntriesOfAnyNameAndRemovesThePictureGiven) {
    auto master = MakeProject();
    auto project = MakeProject();
    project->Add2MasterProject(master.get());
    auto a = NamedPicture("sky");
    auto b = NamedPicture("sky");
    project->AddPicture(a.get());
    project->AddPicture(b.get());
    // A null picture is ignored on adding and on removing: the count stays at 2 here, and at 1
    // after the removals below.
    project->AddPicture(nullptr);
    EXPECT_EQ(project->GetPicturePool()->count("sky"), 2u);
    EXPECT_EQ(master->GetPicturePool()->count("sky"), 2u);

    project->RemovePicture(b.get());
    project->RemovePicture(nullptr);
    for (Project* p : {project.get(), master.get()}) {
        ASSERT_EQ(p->GetPicturePool()->size(), 1u);
        EXPECT_EQ(p->GetPicturePool()->begin()->second, a.get());
    }
    // A picture the pool does not hold changes nothing.
    project->RemovePicture(b.get());
    EXPECT_EQ(project->GetPicturePool()->size(), 1u);
    // Takes out the last entry, so both pools are empty before the pictures are destroyed at the
    // end of the test.
    project->RemovePicture(a.get());
    EXPECT_TRUE(master->GetPicturePool()->empty());
}

// Has the signature of a page constructor, but only its address matters: the tests look it up and
// compare it with null, and don't call it.
Page* NoPage(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*, TransformMatrix*,
             TransformMatrix*) {
    return nullptr;
}

// Whether a page class of the project's library ("class-" and its tag) is
// found through the project: its library is alive and listed there.
bool FindsClassOf(Project& project, const std::string& tag) {
    return project.GetPageConstructor(("class-" + tag).c_str()) != nullptr;
}

// A project with one element of every kind a slave contributes; its library
// has the page class "class-" and the tag.
struct Contents {
    DynaPage* page;
    DynaCursor* cursor;
    Font* font;
    TextField* field;
    Bubble* bubble;
    BaseObject* object;
    LocString* string;
    // The one element that Contents owns. The raw pointers beside it belong to the project after
    // Fill and serve only for comparison.
    std::unique_ptr<BitmapPicture> picture;
};

// The tag keeps the elements of different projects apart. The string and the picture have the same
// name in every project on purpose, so that a master and its slaves collide there and only
// addresses can tell whose entry is left.
Contents Fill(Project& project, const std::string& tag) {
    Contents c{new DynaPage(("page-" + tag).c_str()),
               new DynaCursor(("cursor-" + tag).c_str()),
               new Font(nullptr, nullptr, nullptr, 0, 0, 0, 0),
               new TextField(("field-" + tag).c_str()),
               new Bubble(("bubble-" + tag).c_str()),
               new BaseObject(("object-" + tag).c_str()),
               new LocString("shared"),
               NamedPicture("picture")};
    project.AddPage(c.page);
    project.AddCursor(c.cursor);
    project.AddFont(c.font);
    project.AddTextField(c.field);
    project.AddBubble(c.bubble);
    project.AddBaseObject(c.object);
    project.AddString(c.string);
    project.AddPicture(c.picture.get());
    project.AddFilePath(("C:\\" + tag).c_str());
    doubles::ChooseStandInPageClasses({{"class-" + tag, &NoPage}});
    project.SetProjectFolder(doubles::StandInLibraryFolder());
    project.AddLibrary(("p-" + tag).c_str(), doubles::StandInLibraryFile(), "pp", "pa");
    return c;
}

// Compares addresses only and never reads the element, so it can also be asked about one that has
// been taken out.
bool Holds(const CObList* list, const CObject* element) {
    const auto elements = Elements(list);
    return std::find(elements.begin(), elements.end(), element) != elements.end();
}

TEST(ProjectSlaves, AnAttachedSlaveIsPartOfTheMastersListsUntilItIsRemoved) {
    auto master = MakeProject();
    auto slave = MakeProject();
    const Contents own = Fill(*master, "master");
    const Contents theirs = Fill(*slave, "slave");
    // Both are noted before attaching, while the slave's lists are still its own, so that they can
    // be recognised in the master's lists later.
    const CObject* slaveDir = slave->GetFilePath()->GetPathList()->GetHead();
    const CObject* slaveLibrary = slave->GetLibraries()->GetHead();
    slave->Add2MasterProject(master.get());
    EXPECT_EQ(slave->GetMasterProject(), master.get());

    // The slave's elements follow the master's own.
    EXPECT_EQ(Elements(master->GetPages()), (std::vector<const CObject*>{own.page, theirs.page}));
    EXPECT_EQ(Elements(master->GetLibraries()).back(), slaveLibrary);
    EXPECT_TRUE(FindsClassOf(*master, "slave"));
    EXPECT_EQ(Elements(master->GetFilePath()->GetPathList()).back(), slaveDir);
    EXPECT_EQ(master->GetCollectionListPtr()->back(), theirs.object);
    // The last place is checked, not just presence, because the slave's elements have to come
    // after the master's.
    for (const auto& [list, element] :
         std::vector<std::pair<const CObList*, const CObject*>>{{master->GetCursors(), theirs.cursor},
                                                                {master->GetFontListPtr(), theirs.font},
                                                                {master->GetTextFields(), theirs.field},
                                                                {master->GetBubbles(), theirs.bubble}}) {
        EXPECT_EQ(Elements(list).back(), element);
    }
    EXPECT_EQ(master->GetPicturePool()->count("picture"), 2u);
    // Attaching does not rename: the master's and the slave's string both stay under "shared",
    // unlike two strings added one after the other to the same project.
    EXPECT_EQ(master->GetLocStringListPtr()->count("shared"), 2u);

    // What the slave gets later reaches the master too.
    auto* late = new DynaPage("late");
    slave->AddPage(late);
    EXPECT_EQ(Elements(master->GetPages()).back(), late);
    // Removal is by name and done on the slave, and must reach the master's list as well.
    slave->RemovePage("late");
    EXPECT_FALSE(Holds(master->GetPages(), late));
    slave->RemoveBaseObject(theirs.object);
    EXPECT_EQ(master->GetCollectionListPtr()->back(), own.object);
    // RemoveBaseObject only takes the object out of the lists. It is put back so that the slave
    // owns it again and the detaching below has it to remove.
    slave->AddBaseObject(theirs.object);

    master->RemoveSlaveProject(slave.get());
    for (const auto& [list, element] :
         std::vector<std::pair<const CObList*, const CObject*>>{{master->GetPages(), theirs.page},
                                                                {master->GetCursors(), theirs.cursor},
                                                                {master->GetFontListPtr(), theirs.font},
                                                                {master->GetTextFields(), theirs.field},
                                                                {master->GetBubbles(), theirs.bubble},
                                                                {master->GetLibraries(), slaveLibrary},
                                                                {master->GetFilePath()->GetPathList(), slaveDir}}) {
        EXPECT_FALSE(Holds(list, element));
    }
    // The loop above shows only that the slave's elements are gone. The counts of 1 show that the
    // master's own are still there and nothing else is.
    EXPECT_EQ(master->GetPages()->GetCount(), 1);
    EXPECT_EQ(master->GetLibraries()->GetCount(), 1);
    EXPECT_EQ(master->GetFilePath()->GetPathList()->GetCount(), 1);
    EXPECT_EQ(*master->GetCollectionListPtr(), std::list<BaseObject*>{own.object});
    ASSERT_EQ(master->GetPicturePool()->count("picture"), 1u);
    // Both pictures had the same name, so the address has to prove that the slave's was removed
    // and not the master's.
    EXPECT_EQ(master->GetPicturePool()->find("picture")->second, own.picture.get());
    ASSERT_EQ(master->GetLocStringListPtr()->size(), 1u);
    EXPECT_EQ(master->GetLocStringListPtr()->begin()->second, own.string);

    EXPECT_FALSE(FindsClassOf(*master, "slave"));

    // Detached, the slave is deleted on its own; the master keeps its own
    // (LeakSanitizer sees that each goes with its project).
    slave.reset();
    // Asked after the slave and its library are gone, so the master's library must not depend on
    // the slave's.
    EXPECT_TRUE(FindsClassOf(*master, "master"));
}

TEST(ProjectSlaves, AMasterDeletesEachSharedObjectOnce) {
    // Each slave's objects sit in the master's lists too; deleting the
    // master deletes its slaves first, which take theirs out (AddressSanitizer
    // reports a second delete).
    auto master = MakeProject();
    const Contents own = Fill(*master, "master");
    // Holds the slaves' pictures until the end of the test, so they are still alive when the
    // projects are deleted.
    std::vector<Contents> contents;
    for (const char* tag : {"one", "two"}) {
        // release gives up the ownership because the master deletes its attached slaves. A
        // unique_ptr kept here would delete the slave a second time.
        Project* slave = MakeProject().release();
        contents.push_back(Fill(*slave, tag));
        slave->Add2MasterProject(master.get());
    }
    // One page of the master and one from each of the two slaves make 3.
    EXPECT_EQ(master->GetPages()->GetCount(), 3);
    for (const char* tag : {"master", "one", "two"}) EXPECT_TRUE(FindsClassOf(*master, tag)) << tag;
    master.reset();
    // No pool may be left once the master and both slaves are deleted.
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
}

// The slave is deleted while still attached, without RemoveSlaveProject. Its own end has to take
// its entries out of the master's lists, or these would keep pointers to deleted objects.
TEST(ProjectSlaves, ASlaveThatGoesFirstLeavesNothingOfItsOwnBehind) {
    auto master = MakeProject();
    const Contents own = Fill(*master, "master");
    auto slave = MakeProject();
    const Contents theirs = Fill(*slave, "slave");
    slave->Add2MasterProject(master.get());
    slave.reset();
    // Each list goes back from two entries to one. For the string and the picture this works
    // although the master's entries have the same names.
    EXPECT_EQ(master->GetPages()->GetCount(), 1);
    EXPECT_EQ(master->GetCollectionListPtr()->size(), 1u);
    EXPECT_EQ(master->GetPicturePool()->size(), 1u);
    EXPECT_EQ(master->GetLocStringListPtr()->size(), 1u);
    EXPECT_TRUE(FindsClassOf(*master, "master"));
    // The slave's library went with it, so its class must no longer be found through the master.
    EXPECT_FALSE(FindsClassOf(*master, "slave"));
}

}  // namespace
