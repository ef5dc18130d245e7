// The compiled page script: its archive, its start and its lookups through
// super pages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testing_projects::ArchiveText;
using testsupport::Loading;
using testsupport::Stored;

// The version word is written once per archive and that state outlives the archive. Without the
// reset, a second call could store pages without a version word, and comparing the bytes of two
// calls would mean nothing.
std::string StoredPages(const std::vector<DynaPage*>& pages) {
    SerialInit::ResetVersion();
    return Stored([&](CArchive& ar) {
        for (DynaPage* page : pages) ar.WriteObject(page);
    });
}

// The pages read back from the bytes, which the caller then owns.
std::vector<std::unique_ptr<DynaPage>> LoadedPages(const std::string& bytes, size_t count) {
    // Reset for the same reason as when storing: the first page read has to take the version word
    // from these bytes.
    SerialInit::ResetVersion();
    Loading loading(bytes);
    std::vector<std::unique_ptr<DynaPage>> pages;
    // The count must match the pages stored, because the bytes carry no number of pages. If a read
    // throws, the pages read so far are freed with the vector.
    for (size_t i = 0; i < count; ++i) pages.push_back(testsupport::ReadOwned<DynaPage>(loading.ar()));
    return pages;
}

// Follows the map's own iteration order, so the result also shows how the map sorts its entries.
template <typename Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

// The named sequences in the twelve slots, init to key.
std::vector<std::string> SlotNames(const DynaPage& page) {
    // The order here must match the names and setters in the round-trip test, which compares slot
    // by slot. The cast is unchecked, so a filled slot must hold a DynaNamedSeq; an empty one
    // gives "-".
    std::vector<std::string> names;
    for (DynaSeq* seq : {page.GetInitSequence(), page.GetPostInitSequence(), page.GetReinitSequence(),
                         page.GetFocusSequence(), page.GetNoFocusSequence(), page.GetClickSequence(),
                         page.GetRClickSequence(), page.GetCancelClickSequence(), page.GetCancelRClickSequence(),
                         page.GetDoubleClickSequence(), page.GetRDoubleClickSequence(), page.GetKeySequence()}) {
        names.push_back(seq != nullptr ? static_cast<DynaNamedSeq*>(seq)->GetName() : "-");
    }
    return names;
}

// Counts the deletions of a declaration class.
template <typename Declaration>
struct Counted : Declaration {
    explicit Counted(const char* name) : Declaration(name) {}
    // Overriding the base destructor means that a deletion through a pointer to the declaration
    // class is counted too.
    ~Counted() override { ++deaths; }
    // Each declaration class gets a counter of its own. It is never set back, so a test has to
    // compare with the value it read before.
    static inline int deaths = 0;
};

// Fills a page with two of each declaration and a distinct name in each slot, stores it, reads it
// back and stores it again. The getters check single items, and the byte comparison at the end
// covers the ones without a check of their own.
TEST(DynaPageArchive, APageReadBackHasItsMapsListsAndSlotsInOrder) {
    DynaPage page("P");
    page.SetClassName("Cls");
    page.AddComponent("{C0}");
    // The negative height shows that a stored size comes back with its sign and not as a large
    // positive number.
    page.SetSize(320, -1);
    page.SetColRGB(1, 2, 3);
    page.SetKeySet(4);
    page.SetIgnoreKeyboard(true);
    page.SetColorMode(DynaPage::kColorModeTrueColor);
    page.SetContexthelp(new SimpString("help"));
    page.SetWYAFileName(new SimpString("screen.wya"));
    page.AddBaseObject(new SimpString("bg"));
    page.AddBaseObject(new SimpString("fg"));
    // Adding b before a tells the two kinds of container apart: a sorted map gives a, b
    // afterwards, a list still has b at its head and a at its tail.
    for (const char* name : {"b", "a"}) {  // maps keep ascending order whatever the insertion order
        page.AddObject(new DynaObject(name));
        page.AddButton(new DynaButton_Scripted(name));
        page.AddText(new DynaText(name));
        page.AddFormattedText(new DynaFormattedText(name));
        page.AddEdit(new DynaEdit(name));
        page.AddMenu(new DynaMenu(name));
        page.AddMenuEntry(new DynaMenuEntry(name));
        page.AddSubmenu(new DynaSubmenu(name));
        page.AddValue(new DynaValue(name, new Value(1)));  // lists keep insertion order
        page.AddDialog(new DynaDialog(name));
        page.AddRadio(new DynaRadio(name));
        page.AddBubble(new DynaBubble(name));
        page.AddGroup(new DynaGroup(name));
        page.AddScrollList(new DynaScrollList(name));
        // The prefixes keep the callback and key sequences apart, so a mix-up of the two lists
        // would show in the names.
        page.AddCallbackSeq(new DynaNamedSeq((std::string("cb-") + name).c_str()));
        page.AddKeySeq(new DynaNamedSeq((std::string("key-") + name).c_str()));
    }
    // Runs parallel to the setters below and to the getters in SlotNames. A new slot has to be
    // added at the same position in all three.
    const std::vector<std::string> slots = {"init",         "post-init",    "re-init",      "focus",
                                            "no-focus",     "click",        "right click",  "cancel click",
                                            "cancel right", "double click", "right double", "key"};
    const std::vector<void (DynaPage::*)(DynaSeq*)> setters = {
        &DynaPage::SetInitSequence,        &DynaPage::SetPostInitSequence,     &DynaPage::SetReinitSequence,
        &DynaPage::SetFocusSequence,       &DynaPage::SetNoFocusSequence,      &DynaPage::SetClickSequence,
        &DynaPage::SetRClickSequence,      &DynaPage::SetCancelClickSequence,  &DynaPage::SetCancelRClickSequence,
        &DynaPage::SetDoubleClickSequence, &DynaPage::SetRDoubleClickSequence, &DynaPage::SetKeySequence};
    // Each slot gets a sequence named after it, so two slots swapped in storing or loading would
    // change the list that SlotNames returns.
    for (size_t i = 0; i < slots.size(); ++i) (page.*setters[i])(new DynaNamedSeq(slots[i].c_str()));

    const std::string bytes = StoredPages({&page});
    auto loaded = LoadedPages(bytes, 1);
    DynaPage& back = *loaded[0];
    EXPECT_STREQ(back.GetPageName(), "P");
    EXPECT_STREQ(back.GetClassNameA(), "Cls");
    EXPECT_STREQ(back.GetComponentName(), "{C0}");
    EXPECT_EQ(back.GetXSize(), 320);
    EXPECT_EQ(back.GetYSize(), -1) << "sign-extended";
    EXPECT_EQ(back.GetKeySet(), 4);
    EXPECT_TRUE(back.GetIgnoreKeyboard());
    EXPECT_EQ(back.GetColorMode(), DynaPage::kColorModeTrueColor);
    // A plain text needs no running page to give its value, so null is enough here.
    EXPECT_STREQ(back.GetContexthelp(nullptr), "help");
    const std::vector<std::string> ab = {"a", "b"};
    EXPECT_EQ(Keys(*back.QueryDynamicObjects()), ab);
    EXPECT_EQ(Keys(*back.QueryDynamicButtons()), ab);
    EXPECT_EQ(Keys(*back.QueryDynamicTextFields()), ab);
    EXPECT_EQ(Keys(*back.QueryDynamicFormattedTextFields()), ab);
    EXPECT_EQ(Keys(*back.QueryDynamicEdits()), ab);
    EXPECT_NE(back.SearchMenu("a"), nullptr);
    EXPECT_NE(back.SearchMenuEntry("b"), nullptr);
    EXPECT_NE(back.SearchSubmenu("a"), nullptr);
    EXPECT_TRUE(static_cast<DynaDialog*>(back.QueryDynamicDialogs()->GetHead())->IsNamed("b"));
    EXPECT_TRUE(static_cast<DynaGroup*>(back.QueryDynamicGroups()->GetTail())->IsNamed("a"));
    EXPECT_STREQ(static_cast<DynaNamedSeq*>(back.QueryDynamicCallbackSequences()->GetHead())->GetName(), "cb-b");
    EXPECT_STREQ(static_cast<DynaNamedSeq*>(back.QueryDynamicKeySequences()->GetTail())->GetName(), "key-a");
    EXPECT_EQ(SlotNames(back), slots);
    // The colour, the screen file and the base object names have no check above; a loss of one of
    // them would show here as different bytes.
    EXPECT_EQ(StoredPages({&back}), bytes) << "every item survives the round trip";
}

TEST(DynaPageArchive, TwoPagesCarryOneVersionWordAndEmptyPagesFollowTheRecordLayout) {
    DynaPage first("A");
    DynaPage second("B");
    // The expected bytes are put together item by item by the helper and not by the page's own
    // storing code, so a change of layout cannot hide by being the same in storing and loading.
    ArchiveText expected;
    expected.Page("A", false);
    expected.Page("B", false);
    const std::string bytes = StoredPages({&first, &second});
    EXPECT_EQ(bytes, expected.str());
    // The version word follows directly after the first page's class record. It is stored low byte
    // first, so 1C 00 is version 28.
    EXPECT_EQ(bytes.substr(testsupport::ClassRecord("DynaPage").size(), 2), testsupport::Bytes({0x1C, 0x00}));

    auto loaded = LoadedPages(bytes, 2);
    EXPECT_STREQ(loaded[1]->GetPageName(), "B");
    // Neither page was given a size or a key set, so these are the values a new page starts with,
    // carried through the archive.
    EXPECT_EQ(loaded[1]->GetXSize(), 640);
    EXPECT_EQ(loaded[1]->GetKeySet(), 255);
}

// For objects, buttons and formatted texts the newcomer takes the place of the old one. For edits,
// menus, menu entries and submenus the first one stays and the newcomer is deleted.
TEST(DynaPageArchive, AddingATakenNameReplacesOrKeepsByKind) {
    struct Case {
        const char* kind;
        std::function<void(DynaPage&, const char*)> add;
        // Returned as void pointers so that one loop can compare declarations of unrelated classes
        // by address.
        std::function<void*(DynaPage&)> find;
        std::function<int()> deaths;
        // True when the second declaration of a name is the one found afterwards, false when the
        // first one stays.
        bool replaces;
    };
    const Case cases[] = {
        {"object", [](DynaPage& p, const char* n) { p.AddObject(new Counted<DynaObject>(n)); },
         [](DynaPage& p) -> void* { return p.SearchObject("x"); }, [] { return Counted<DynaObject>::deaths; }, true},
        {"button", [](DynaPage& p, const char* n) { p.AddButton(new Counted<DynaButton_Scripted>(n)); },
         [](DynaPage& p) -> void* { return p.SearchButton("x"); }, [] { return Counted<DynaButton_Scripted>::deaths; },
         true},
        {"formatted text", [](DynaPage& p, const char* n) { p.AddFormattedText(new Counted<DynaFormattedText>(n)); },
         [](DynaPage& p) -> void* { return p.SearchFormattedText("x"); },
         [] { return Counted<DynaFormattedText>::deaths; }, true},
        {"edit", [](DynaPage& p, const char* n) { p.AddEdit(new Counted<DynaEdit>(n)); },
         [](DynaPage& p) -> void* { return p.SearchEdit("x"); }, [] { return Counted<DynaEdit>::deaths; }, false},
        {"menu", [](DynaPage& p, const char* n) { p.AddMenu(new Counted<DynaMenu>(n)); },
         [](DynaPage& p) -> void* { return p.SearchMenu("x"); }, [] { return Counted<DynaMenu>::deaths; }, false},
        {"menu entry", [](DynaPage& p, const char* n) { p.AddMenuEntry(new Counted<DynaMenuEntry>(n)); },
         [](DynaPage& p) -> void* { return p.SearchMenuEntry("x"); }, [] { return Counted<DynaMenuEntry>::deaths; },
         false},
        {"submenu", [](DynaPage& p, const char* n) { p.AddSubmenu(new Counted<DynaSubmenu>(n)); },
         [](DynaPage& p) -> void* { return p.SearchSubmenu("x"); }, [] { return Counted<DynaSubmenu>::deaths; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DynaPage page("P");
        // The counters run on through the whole program, so only the difference from this value
        // counts.
        const int before = c.deaths();
        c.add(page, "x");
        void* first = c.find(page);
        c.add(page, "x");
        void* second = c.find(page);
        // Checked while the page is alive, because its destructor deletes the declaration that is
        // left and would raise the count again.
        EXPECT_EQ(c.deaths(), before + 1) << "one of the two is deleted at once";
        // The first pointer may dangle by now and is only compared, not followed. The second
        // declaration was created before the first could be deleted, so the two addresses cannot
        // be the same.
        EXPECT_EQ(second != first, c.replaces);
    }
}

// Adding through the page cannot produce two objects of one name, so the duplicate is made by
// changing the stored bytes.
TEST(DynaPageArchive, ADuplicateNameReadFromAnArchiveIsDeleted) {
    DynaPage page("P");
    page.AddObject(new DynaObject("x"));
    page.AddObject(new DynaObject("y"));
    std::string bytes = StoredPages({&page});
    // The second object's name becomes the first one's.
    const size_t at = bytes.find(std::string("\x01y", 2));
    ASSERT_NE(at, std::string::npos);
    // The search finds a length byte of 1 followed by the letter, so the name itself is one byte
    // further on. The new name is as long as the old one, and the length byte stays right.
    bytes[at + 1] = 'x';
    auto loaded = LoadedPages(bytes, 1);
    EXPECT_EQ(Keys(*loaded[0]->QueryDynamicObjects()), std::vector<std::string>{"x"});
}

// Version 16 still loads and 28 is what pages are stored with, while their outer neighbours 15 and
// 29 are refused.
TEST(DynaPageArchive, AVersion16RecordHasNoLaterItemsAndVersionsOutsideTheRangeAreRefused) {
    ArchiveText old;
    old.Page("Old", false, 16);
    auto loaded = LoadedPages(old.str(), 1);
    EXPECT_STREQ(loaded[0]->GetPageName(), "Old");
    // The old record holds no colour mode, so the page keeps the setting that follows the project.
    EXPECT_EQ(loaded[0]->GetColorMode(), DynaPage::kColorModeOfProject);
    EXPECT_TRUE(loaded[0]->QueryDynamicGroups()->IsEmpty());
    EXPECT_TRUE(loaded[0]->QueryDynamicScrollLists()->IsEmpty());
    EXPECT_EQ(loaded[0]->SearchMenu(""), nullptr);

    for (const unsigned version : {15u, 29u}) {
        SCOPED_TRACE(version);
        ArchiveText refused;
        refused.Page("X", false, version);
        EXPECT_THROW(LoadedPages(refused.str(), 1), CNotSupportedException);
    }
}

TEST(DynaPageArchive, MemorySavingLeavesOutTheNamesButKeepsTheSuperPage) {
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    auto* base = new DynaPage("Base");
    auto* page = new DynaPage("Page");
    // Both pages have to be in the project before the super page is named and memory is saved,
    // since the name is resolved to a page there.
    for (DynaPage* p : {base, page}) {
        p->SetProject(project.get());
        project->AddPage(p);
    }
    base->AddObject(new DynaObject("inherited"));
    page->SetFilename("page.scr");
    page->SetSuperPageName("Base");
    page->SaveMemory();
    // Stored on their own: the project is not part of this archive.
    base->SetProject(nullptr);
    page->SetProject(nullptr);

    // The flag is static and affects storing as well as loading, so it is switched on around each
    // of the two and put back at once to keep it from reaching other code.
    DObject::SetMemSaved(1);
    const std::string bytes = StoredPages({base, page});
    DObject::SetMemSaved(0);
    EXPECT_EQ(bytes.find("page.scr"), std::string::npos);
    // The second search starts one character after the first find, so it would catch a stored
    // super page name.
    EXPECT_EQ(bytes.find("Base", bytes.find("Base") + 1), std::string::npos) << "the base page's own name only";

    DObject::SetMemSaved(1);
    auto loaded = LoadedPages(bytes, 2);
    DObject::SetMemSaved(0);
    EXPECT_EQ(loaded[1]->GetSuperPageName(), nullptr);
    // The name is gone, but the reference leads to the very page read just before. This works
    // because both pages are in one archive.
    EXPECT_EQ(loaded[1]->GetSuperPage(), loaded[0].get());
    // The lookup follows the restored reference, so inherited declarations are found without a
    // super page name or a project.
    EXPECT_NE(loaded[1]->SearchObject("inherited"), nullptr);
}

TEST(DynaPageArchive, AnArchivedAbstractCommandIsRefusedWithItsMessage) {
    DynaPage page("P");
    auto* init = new DynaSeq;
    init->AddCom(new DynaWait(10));
    page.SetInitSequence(init);
    std::string bytes = StoredPages({&page});
    // The command's class record names the abstract base instead.
    const size_t at = bytes.find(testsupport::ClassRecord("DynaWait"));
    ASSERT_NE(at, std::string::npos);
    // Everything from the command's class record on is replaced. The zero bytes after the new
    // record give the reader something to read, so that the refusal does not turn into an error
    // about the end of the data.
    bytes = bytes.substr(0, at) + testsupport::ClassRecord("DynaCom") + std::string(16, '\0');

    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    EXPECT_THROW(LoadedPages(bytes, 1), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Object of pure virtual class DynaCom in archive");
}

// ---- Start and lookups ----------------------------------------------------------

class DynaPageChain : public testing::Test {
protected:
    // The super page is given by name and need not exist yet, which lets the tests build rings and
    // name unknown pages. Without a name the page stands at the end of its chain.
    DynaPage* Add(const char* name, const char* super = nullptr) {
        auto* page = new DynaPage(name);
        page->SetProject(project_.get());
        if (super != nullptr) page->SetSuperPageName(super);
        project_->AddPage(page);
        return page;
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
};

// A later start of the same name overwrites the earlier value: "shared" goes from 1 in Root to 2
// in Page, and "listed" from 3 to 4 within the page.
TEST_F(DynaPageChain, TheSuperPageStartsFirstThenValuesInListOrder) {
    DynaPage* root = Add("Root");
    DynaPage* page = Add("Page", "Root");
    root->AddValue(new DynaValue("shared", new Value(1)));
    root->AddValue(new DynaValue("root", new Value(7)));
    page->AddValue(new DynaValue("shared", new Value(2)));
    page->AddValue(new DynaValue("listed", new Value(3)));
    page->AddValue(new DynaValue("listed", new Value(4)));

    testing_pages::BarePage running(project_.get());
    page->Start(&running);
    // Declared in Root alone, so it proves that starting the page started its super page too.
    EXPECT_EQ(running.GetValue("root"), 7);
    EXPECT_EQ(running.GetValue("shared"), 2) << "the super page's value came first";
    EXPECT_EQ(running.GetValue("listed"), 4) << "values in list order";
}

// The chain is Page, Middle, Root. A lookup goes up it until something is found, so the nearest
// declaration hides those further up.
TEST_F(DynaPageChain, LookupsTakeThePagesOwnDeclarationThenTheSuperPages) {
    DynaPage* root = Add("Root");
    DynaPage* middle = Add("Middle", "Root");
    DynaPage* page = Add("Page", "Middle");
    auto* own = new DynaObject("both");
    page->AddObject(own);
    middle->AddObject(new DynaObject("both"));
    auto* rootOnly = new DynaDialog("deep");
    root->AddDialog(rootOnly);
    root->SetClassName("RootClass");

    EXPECT_EQ(page->SearchObject("both"), own);
    // Two steps up: neither Page nor Middle has this dialog.
    EXPECT_EQ(page->SearchDialog("deep"), rootOnly);
    EXPECT_EQ(page->SearchObject("nowhere"), nullptr);
    EXPECT_EQ(page->SearchObject(nullptr), nullptr);
    EXPECT_STREQ(page->GetClassNameA(), "RootClass");
    middle->SetClassName("MiddleClass");
    // Middle is nearer than Root, so its class name wins as soon as it is set; the name found
    // before is not kept.
    EXPECT_STREQ(page->GetClassNameA(), "MiddleClass");

    DynaPage* lonely = Add("Lonely");
    // Without a class name in the chain the result is an empty text and not null.
    EXPECT_STREQ(lonely->GetClassNameA(), "");
    DynaPage* orphan = Add("Orphan", "Unknown");
    orphan->AddObject(new DynaObject("mine"));
    // A super page name that the project does not know gives null, and the page's own declarations
    // stay reachable.
    EXPECT_EQ(orphan->GetSuperPage(), nullptr);
    EXPECT_NE(orphan->SearchObject("mine"), nullptr);
    EXPECT_EQ(orphan->SearchDialog("deep"), nullptr) << "an unknown super page ends the lookup";
}

TEST_F(DynaPageChain, ASuperChainThatComesBackEndsTheWalks) {
    // Pages named as their own super pages, directly or through others.
    DynaPage* self = Add("Self", "Self");
    DynaPage* a = Add("A", "B");
    DynaPage* b = Add("B", "C");
    // Closes the ring A, B, C, A. Without a stop at a page already visited, the lookups and the
    // start below would not come to an end.
    Add("C", "A");
    b->AddValue(new DynaValue("bv", new Value(1)));
    // Covers a ring of one page and a ring of three. Both lookups find nothing, so they have to go
    // through the whole ring before they give up.
    for (DynaPage* page : {self, a}) {
        EXPECT_EQ(page->SearchObject("nowhere"), nullptr);
        EXPECT_STREQ(page->GetClassNameA(), "");
    }
    testing_pages::BarePage running(project_.get());
    // The value sits in B, one step up from A, so the walk must go into the ring and not merely
    // refuse it.
    a->Start(&running);
    EXPECT_EQ(running.GetValue("bv"), 1) << "each page of the ring starts once";
}

}  // namespace
