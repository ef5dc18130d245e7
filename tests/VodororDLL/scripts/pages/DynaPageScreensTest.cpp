// The base objects and screen file a page script chooses for a page, and the
// screens it lists for the compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/compiler/CompileScreen.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/ScopedLanguage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

// What a listed screen holds.
struct ScreenRecord {
    std::string name;
    std::string fileName;
    // These pointers stay comparable after the screen is killed, so a test can check that a screen
    // names the very objects the fixture registered.
    std::vector<BaseObject*> baseObjects;
    // Stays null for the unnamed screen of a page that has no base object names.
    DynaPage* page = nullptr;
};

// A page whose class chooses the choice its parameter names ("Pick").
class ChoosingPage : public testing_pages::BarePage {
public:
    explicit ChoosingPage(Project* project) : BarePage(project) {}
    // The list is ignored and the parameter text itself is the zero-based choice: "2" picks the
    // third text. Text that is no number gives 0, the first one.
    int Pick(CObList*, const char* parameter) { return std::atoi(parameter); }
    PageListNode* GetPageListNode() override;
};

// The node stores a plain page function pointer, so the derived member has to be cast. Calling
// through it is defined only on a page that really is a ChoosingPage, which is why the tests pass
// one as the running page.
PageTextChoiceFuncNode pick = {.m_pszName = "Pick",
                               .m_pFunction = static_cast<PageTextChoiceFunction>(&ChoosingPage::Pick)};
// Fields not named here keep their defaults, so this class offers one text choice function and
// nothing else.
PageListNode choosingRecord = {.m_pszName = "ChoosingPage", .m_pTextChoiceFuncs = &pick};
PageListNode* ChoosingPage::GetPageListNode() { return &choosingRecord; }

// A choice by "Pick" of the texts, choosing the one `chosen` names.
ProcChoiceString* Choice(int chosen, const std::vector<std::string>& texts, const char* function = "Pick") {
    auto* string = new ProcChoiceString(function, nullptr);
    // The choice travels as text: 2 becomes "2" here, and Pick turns it back into a number at run
    // time.
    string->SetParm(new SimpString(std::to_string(chosen).c_str()));
    // The list lives only for this call. Its destructor frees the nodes but not the CObStrings
    // they point to.
    CObList list;
    for (const std::string& text : texts) list.AddTail(new CObString(text.c_str()));
    string->AddToChoiceList(&list);
    return string;
}

// Numbered("c", 3) gives c0, c1 and c2, so the digit in a text is also its choice index. A count
// of 0 gives an empty list.
std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(stem + std::to_string(i));
    return texts;
}

// Each test gets a fresh project holding the page "P", a language text and eight registered base
// objects. The tests give the page its names and its file, then either list its compiler screens
// through Screens or query it as a running page would.
class DynaPageScreens : public testing::Test {
protected:
    DynaPageScreens() {
        // The base objects the names below can name.
        for (const char* name : {"bg", "c0", "c1", "c2", "Lang", "en", "fr", "de"}) AddBaseObject(name);
        // The position of a text is its language number: 0 is en, 1 is fr, 2 is de. The four null
        // entries add no languages, so the text counts as three choices.
        language_ = new LocString("Lang", "en", "fr", "de", nullptr, nullptr, nullptr, nullptr);
        project_->AddString(language_);
        page_->SetProject(project_.get());
        project_->AddPage(page_);
    }

    BaseObject* AddBaseObject(const std::string& name) {
        auto* object = new BaseObject;
        const CObString text(name.c_str());
        object->SetName(&text);
        project_->AddBaseObject(object);
        // Remembered by name so that expected lists can be written with names and still compare
        // pointers. A second object of the same name would take over the entry.
        objects_[name] = object;
        return object;
    }

    std::vector<std::string> Names(const CObList& objects) {
        std::vector<std::string> names;
        // GetNext returns the current element and moves pos on, so the loop needs no step of its
        // own and skips an empty list.
        for (POSITION pos = objects.GetHeadPosition(); pos != nullptr;) {
            names.push_back(static_cast<BaseObject*>(objects.GetNext(pos))->GetName());
        }
        return names;
    }

    // The screens the page lists, in order.
    std::vector<ScreenRecord> Screens() {
        DynaPage::CompileScreenList list;
        page_->AddCSToList(list);
        std::vector<ScreenRecord> records;
        // Taking screens from the head keeps the order in which the page listed them and leaves
        // the list empty at the end.
        while (!list.IsEmpty()) {
            CompileScreen* screen = list.RemoveHead();
            ScreenRecord record{screen->GetName(), screen->GetFileName(), {}, screen->GetDynaPage()};
            for (POSITION pos = screen->GetBaseObjects().GetHeadPosition(); pos != nullptr;) {
                record.baseObjects.push_back(screen->GetBaseObjects().GetNext(pos));
            }
            records.push_back(record);
            // The screen is given up only after its values were copied into the record, and
            // nothing reads it afterwards.
            screen->Kill();
        }
        return records;
    }

    // Declared first, so the project exists before the page and the language text are created and
    // handed to it in the constructor.
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    DynaPage* page_ = new DynaPage("P");
    LocString* language_ = nullptr;
    std::map<std::string, BaseObject*> objects_;
};

// Three choices times three languages make nine combinations. The plain name "bg" multiplies
// nothing: it is among the objects of each screen but does not appear in the screen's name.
TEST_F(DynaPageScreens, PlainChoiceAndLanguageNamesGiveNineScreensAndTheRunTimePicksTheMatchingFile) {
    page_->AddBaseObject(new SimpString("bg"));
    page_->AddBaseObject(Choice(2, Numbered("c", 3)));
    page_->AddBaseObject(language_);
    // The file text's own parameter, 0, does not decide the file. The run-time query below gets
    // f5, an index worked out from the base object choices.
    page_->SetWYAFileName(Choice(0, Numbered("f", 9)));

    const std::vector<ScreenRecord> screens = Screens();
    ASSERT_EQ(screens.size(), 9u);
    const char* languages[] = {"en", "fr", "de"};
    for (int l = 0; l < 3; ++l) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "choice " << c << ", language " << l);
            // Screens and files count in different orders. In the screen list the language changes
            // fastest, in the file list the choice does: choice 1 with language 2 is screen 1 * 3
            // + 2 = 5 but file 1 + 3 * 2 = 7.
            const ScreenRecord& screen = screens[static_cast<size_t>(c * 3 + l)];
            const std::string choice = "c" + std::to_string(c);
            EXPECT_EQ(screen.name, "P[" + choice + ", " + languages[l] + "]");
            EXPECT_EQ(screen.fileName, "f" + std::to_string(c + 3 * l)) << "the choice is the lowest digit";
            EXPECT_EQ(screen.baseObjects,
                      (std::vector<BaseObject*>{objects_["bg"], objects_[choice], objects_[languages[l]]}));
            EXPECT_EQ(screen.page, page_);
        }
    }

    // At run time: choice 2 and language 1 pick the file of choice 5.
    testing_language::ScopedLanguage french(1);
    ChoosingPage running(project_.get());
    CObList objects;
    CString file;
    // The running page supplies Pick, which answers 2 for this choice. With language 1 the file
    // index is 2 + 3 * 1 = 5.
    page_->QueryBaseObjectsAndFilename(objects, file, &running);
    EXPECT_STREQ(file, "f5");
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"bg", "c2", "fr"})) << "the French text names the object";
}

// Counting the four names separately would give 3 * 3 * 3 * 3 = 81 screens. Repeats are tied to
// their first use, which leaves 3 * 3 = 9.
TEST_F(DynaPageScreens, AChoiceIdAndTheLanguageCountOnce) {
    page_->AddBaseObject(Choice(1, Numbered("c", 3)));
    page_->AddBaseObject(Choice(0, Numbered("c", 3)));  // the same id: follows the first
    page_->AddBaseObject(language_);
    page_->AddBaseObject(language_);
    page_->SetWYAFileName(Choice(0, Numbered("f", 9)));

    const std::vector<ScreenRecord> screens = Screens();
    ASSERT_EQ(screens.size(), 9u);
    // Screen 3 is choice 1 with language 0. A repeated name still shows twice in the screen name,
    // while the file index is 1 + 3 * 0 = 1.
    EXPECT_EQ(screens[3].name, "P[c1, c1, en, en]");
    EXPECT_EQ(screens[3].fileName, "f1");

    testing_language::ScopedLanguage german(2);
    ChoosingPage running(project_.get());
    CObList objects;
    CString file;
    page_->QueryBaseObjectsAndFilename(objects, file, &running);
    // The first choice's parameter, 1, decides and the second one's 0 has no effect: 1 + 3 * 2 =
    // 7.
    EXPECT_STREQ(file, "f7");
}

TEST_F(DynaPageScreens, PlainNamesGiveOneScreenAndNoNamesOneUnnamedScreen) {
    page_->SetWYAFileName(new SimpString("plain.wya"));
    std::vector<ScreenRecord> screens = Screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].name, "");
    EXPECT_EQ(screens[0].fileName, "plain.wya");
    EXPECT_TRUE(screens[0].baseObjects.empty());
    EXPECT_EQ(screens[0].page, nullptr);

    page_->AddBaseObject(new SimpString("bg"));
    page_->AddBaseObject(new SimpString("missing at run time"));
    // The compiler refuses a name without a base object, so the object has to be registered before
    // the next call to Screens.
    AddBaseObject("missing at run time");
    screens = Screens();
    ASSERT_EQ(screens.size(), 1u);
    // The brackets hold only names that vary, so two plain names leave them empty.
    EXPECT_EQ(screens[0].name, "P[]");
    EXPECT_EQ(screens[0].fileName, "plain.wya");
    EXPECT_EQ(screens[0].baseObjects.size(), 2u);
}

TEST_F(DynaPageScreens, APageWithoutNamesShowsItsSuperPagesObjectsAndFile) {
    auto* super = new DynaPage("Super");
    super->SetProject(project_.get());
    super->AddBaseObject(new SimpString("bg"));
    super->AddBaseObject(new SimpString("gone"));  // no such base object: left out
    super->SetWYAFileName(new SimpString("super.wya"));
    project_->AddPage(super);
    page_->SetSuperPageName("Super");
    // The page has a file of its own but no base objects yet, and the first query shows that such
    // a page takes the file from its super page as well.
    page_->SetWYAFileName(new SimpString("own.wya"));

    ChoosingPage running(project_.get());
    CObList objects;
    CString file;
    page_->QueryBaseObjectsAndFilename(objects, file, &running);
    EXPECT_STREQ(file, "super.wya");
    EXPECT_EQ(Names(objects), std::vector<std::string>{"bg"});

    // With names of its own, the super page's come first, the file is its own.
    page_->AddBaseObject(new SimpString("c0"));
    // Emptied so that the second result stands alone. The file string is left as it was, so
    // "own.wya" below also proves that the query overwrites it.
    objects.RemoveAll();
    page_->QueryBaseObjectsAndFilename(objects, file, &running);
    EXPECT_STREQ(file, "own.wya");
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"bg", "c0"}));
}

TEST_F(DynaPageScreens, ProcedureNamesAndFilesThatDoNotFitTheChoicesAreRefused) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    ChoosingPage running(project_.get());
    const struct {
        const char* what;
        std::function<void(DynaPage&)> set;
        // The text as the debug monitor gets it. The message box shows the same text with
        // "DynaPage::" in front.
        std::string message;
    } cases[] = {
        {"a procedure string", [](DynaPage& page) { page.AddBaseObject(new ProcString("Name", nullptr)); },
         "QueryBaseObjectsAndFilename - can't handle ProcString's!"},
        {"a file of 4 choices for 9",
         [this](DynaPage& page) {
             // Three choices and three languages need nine files, and four are given.
             page.AddBaseObject(Choice(0, Numbered("c", 3)));
             page.AddBaseObject(language_);
             page.SetWYAFileName(Choice(0, Numbered("f", 4)));
         },
         "QueryBaseObjectsAndFilename - number of possible Filenames incorrect!"},
        {"a plain file for a language",
         [this](DynaPage& page) {
             // A plain file counts as one where three languages need three. The language text was
             // already used by the page of the case before, so destroying that page must leave it
             // alive.
             page.AddBaseObject(language_);
             page.SetWYAFileName(new SimpString("plain.wya"));
         },
         "QueryBaseObjectsAndFilename - number of possible Filenames incorrect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DynaPage page("Refused");
        page.SetProject(project_.get());
        c.set(page);
        // Cleared for each case, since the recorder is shared by the loop and exactly one box is
        // expected per refusal.
        boxes.Clear();
        platform::DebugMonitorCapture monitor;
        CObList objects;
        CString file;
        EXPECT_THROW(page.QueryBaseObjectsAndFilename(objects, file, &running), CNotSupportedException);
        EXPECT_EQ(monitor.Entries(),
                  (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Dynapage", c.message}}));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "DynaPage::" + c.message);
    }

    // The compiler refuses a procedure string too, and a base object it
    // cannot find.
    page_->SetWYAFileName(new SimpString("x.wya"));
    page_->AddBaseObject(new SimpString("nowhere"));
    boxes.Clear();
    EXPECT_THROW(Screens(), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "BaseObject nowhere not found!");
    // The unknown name "nowhere" is still in the list ahead of this one, yet the procedure string
    // is what gets reported: the kinds of the names are checked before the base objects are looked
    // up.
    page_->AddBaseObject(new ProcString("Name", nullptr));
    boxes.Clear();
    EXPECT_THROW(Screens(), CNotSupportedException);
    EXPECT_EQ(boxes.Shown()[0].text, "DynaPage::BuildBOTree - can't handle ProcString's!");
}

// ---- Compiling -------------------------------------------------------------------

TEST_F(DynaPageScreens, CompileParsesTheScriptFileFoundAlongTheSearchPaths) {
    testsupport::TempFolder folder;
    std::ofstream(folder / "p.scr") << "PAGE() = KEYSET(9)\n  BOLD";
    project_->AddFilePath(folder.path().c_str());
    page_->SetFilename("p.scr");

    platform::DebugMonitorCapture monitor;
    testing::internal::CaptureStdout();
    const Parse::PARSEERROR error = page_->Compile(false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.firstLine, 2);
    // Two blanks come before BOLD, so it covers columns 3 to 6, counted from 1 with the last one
    // included.
    EXPECT_EQ(error.firstColumn, 3);
    EXPECT_EQ(error.lastColumn, 6);
    EXPECT_EQ(page_->GetKeySet(), 9) << "the script fills this page";
    EXPECT_NE(printed.find("p.scr:1: expected ',' or one of 17 other words before BOLD on line 2"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Parse-Fehler in Page P\n"), std::string::npos) << "without error boxes";
    // The parser reports first and the page afterwards, so one syntax error leaves two entries.
    ASSERT_EQ(monitor.Entries().size(), 2u);
    EXPECT_EQ(monitor.Entries()[0].first, "VodororDLL_Parse");
    EXPECT_EQ(monitor.Entries()[1],
              (platform::DebugMonitorCapture::Entry{"VodororDLL_Dynapage", "Parse-Fehler in Page P\n"}));
}

TEST_F(DynaPageScreens, CompileWithoutAFileParsesNothingAndAMissingFileIsReported) {
    EXPECT_EQ(page_->Compile(true).code, 0) << "no file name: nothing to do";

    page_->SetFilename("missing.scr");
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    platform::DebugMonitorCapture monitor;
    // An unfound script also returns code 0 here, the same as having no file name, so a caller
    // cannot tell the two apart by the code.
    EXPECT_EQ(page_->Compile(false).code, 0);
    EXPECT_TRUE(boxes.Shown().empty()) << "without error boxes the message goes to standard output";
    EXPECT_THROW(page_->Compile(true), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Page P nicht gefunden");
    // The monitor was set up after the first compile and is not cleared in between, so it holds
    // the reports of both attempts at the unfound file.
    EXPECT_EQ(monitor.Entries().size(), 2u);
}

}  // namespace
