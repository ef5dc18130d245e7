// Screen compile units and the selection dialog: the archive path of a unit,
// its full compile through the screen compiler and its check of an existing
// archive, both handing the sprite length to the project; the dialog's
// lists, filters and buttons answered on the headless backend.
#include "VodororDLL/compiler/CompileScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ModalDialog.h"
#include "Sources/CObString.h"
#include "Sources/Dib.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/compiler/BetaAnim.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ScreenSelect.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using Strings = std::vector<std::string>;

// With id 0 it reads the window's own title, otherwise the text of that control. Text beyond 255
// characters would be cut off.
std::string Text(HWND window, int id = 0) {
    char text[256] = "";
    if (id == 0) {
        GetWindowTextA(window, text, sizeof text);
    } else {
        GetDlgItemTextA(window, id, text, sizeof text);
    }
    return text;
}

// A unit named after its file, with the base objects.
std::unique_ptr<CompileScreen, void (*)(CompileScreen*)> Unit(const char* fileName,
                                                               std::vector<BaseObject*> objects = {},
                                                               DynaPage* page = nullptr) {
    // The unit is given up through Kill() and not through delete, so the pointer needs its own
    // deleter and with it this longer type.
    std::unique_ptr<CompileScreen, void (*)(CompileScreen*)> unit(new CompileScreen,
                                                                  [](CompileScreen* s) { s->Kill(); });
    // The name and the file name differ on purpose, "Screen s1" against "s1", so that a test can
    // tell which of them a title, status line or archive uses.
    unit->SetName(CString("Screen ") + fileName);
    unit->SetFileName(fileName);
    unit->SetDynaPage(page);
    // Only the address is passed on. The tests keep these objects on their stack and declare them
    // before the unit, so the unit goes first.
    for (BaseObject* object : objects) EXPECT_EQ(unit->AddBaseObject(object), 1);
    return unit;
}

// A 4 x 2 picture of one colour.
void WriteSmallPicture(const std::string& path, BYTE blue, BYTE green, BYTE red) {
    // 24 bits per pixel, which gives the three bytes per pixel written below.
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> picture(DibCreate(24, 4, 2));
    for (int y = 0; y < 2; ++y) {
        // Steps by the stored row size and not by width times three, because rows of a bitmap are
        // padded to four bytes. Here both are 12.
        BYTE* row = dib::Pixels(picture.get()) + dib::RowSize(picture.get()) * y;
        for (int x = 0; x < 4; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
    testing_bmp::WriteBmp(path, picture.get());
}

// Supplies a temporary folder on the project's search path and a headless window backend, in place
// before a test body creates a dialog.
class CompileScreenTest : public testing::Test {
protected:
    CompileScreenTest() { project->AddFilePath(folder.SystemName("").c_str()); }

    // A picture of the project, written as a file of its own.
    ObjectPicture* Picture(const char* name, BYTE red) {
        // The name serves as file name too, so two pictures of the same name in one test would
        // overwrite each other's file.
        const std::string file = std::string(name) + ".bmp";
        WriteSmallPicture(folder / file, 0, 0, red);
        // Nothing here keeps the pointer; each caller passes it directly to a base object's
        // AddPicture.
        return new ObjectPicture(project.get(), name, file.c_str(), nullptr);
    }
    // The sprite length that the unit's archive records (0 without one).
    DWORD ArchivedLength(const char* name) {
        // Reads the length back from the file itself, independently of the number handed to the
        // project, so the two can be compared.
        BetaAnim beta(nullptr);
        return beta.QuickCompile2((folder.SystemName("") + "\\" + name).c_str());
    }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    platform::ScopedWindowBackend headless{"headless"};
};

// First the path alone, then a real compile with each of the two spellings of the folder.
TEST_F(CompileScreenTest, APathEndingInABackslashGetsNoSecondOne) {
    auto unit = Unit("s0");
    EXPECT_STREQ(unit->GetFileName(), "s0");
    EXPECT_EQ(std::string(unit->ArchivePath("C:\\out\\")), "C:\\out\\s0");
    EXPECT_EQ(std::string(unit->ArchivePath("C:\\out")), "C:\\out\\s0");
    // No folder is the current one, never the root.
    EXPECT_EQ(std::string(unit->ArchivePath("")), "s0");
    EXPECT_EQ(std::string(unit->ArchivePath(nullptr)), "s0");
    // The compile writes both forms' archive in the same place.
    BaseObject ball("ball");
    ball.AddPicture(Picture("round", 200));
    auto compiled = Unit("s0", {&ball});
    compiled->Compile(nullptr, (folder.SystemName("") + "\\").c_str(), project.get());
    ASSERT_TRUE(std::filesystem::exists(folder / "s0.WYA"));
    // Without this the second check would be satisfied by the archive of the first compile.
    std::filesystem::remove(folder / "s0.WYA");
    compiled->Compile(nullptr, folder.SystemName("").c_str(), project.get());
    EXPECT_TRUE(std::filesystem::exists(folder / "s0.WYA"));
}

// Checks the length from both ends: what the archive records and what the project was told.
TEST_F(CompileScreenTest, CompileWritesTheScreenArchiveOfItsBaseObjectsAndHandsOnItsLength) {
    BaseObject back("back"), ball("ball");
    back.AddPicture(Picture("sky", 40));
    back.AddPicture(Picture("ground", 90));
    ball.AddPicture(Picture("round", 200));
    auto unit = Unit("s1", {&ball, &back});

    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    platform::DebugMonitorCapture capture;
    unit->Compile(&dialog, folder.SystemName("").c_str(), project.get());
    const DWORD length = ArchivedLength("s1");
    // 0 is also the answer for a missing archive, so without this line the next comparison could
    // pass with nothing compiled.
    EXPECT_GT(length, 0u);
    EXPECT_EQ(ProjectTestAccess::DatBufSize(*project), length);
    // The title shows the unit's name, the debug monitor entry below its file name.
    EXPECT_EQ(Text(dialog.m_hWnd), "Compilation Progress, Compiling Screen Screen s1");
    const auto entries = capture.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), (platform::DebugMonitorCapture::Entry{"VodororDLL_Info", "Compiling Screen s1"}));

    // A smaller screen leaves the buffer size as it is.
    BaseObject dot("dot");
    dot.AddPicture(Picture("pixel", 10));
    auto smaller = Unit("s4", {&dot});
    smaller->Compile(nullptr, folder.SystemName("").c_str(), project.get());
    // The premise of the next check: if the second screen were not smaller, an unchanged size
    // would prove nothing.
    ASSERT_LT(ArchivedLength("s4"), length);
    // The project keeps the largest length it was given and not the latest.
    EXPECT_EQ(ProjectTestAccess::DatBufSize(*project), length);
}

// The archive is made by hand with a known length and without real pictures, so the result can
// only come from reading it.
TEST_F(CompileScreenTest, QuickCompileReadsTheLengthOfTheExistingArchive) {
    // A screen archive whose sprite data is 3000 bytes long.
    {
        // A four-byte length followed by a first piece of 769 zero bytes. The next two lines put
        // 769, or 0x301, into the length as 01 03.
        std::string content(4 + 769, '\0');
        content[0] = static_cast<char>(769 & 0xFF);
        content[1] = static_cast<char>(769 >> 8);
        // 3000 is 0xBB8, stored low byte first as B8 0B 00 00. The explicit count of 4 is needed
        // because the text would otherwise end at the first zero.
        content += std::string("\xB8\x0B\0\0", 4);
        // The three objects are destroyed in reverse order at the end of the block, the compressor
        // first and the file last, before QuickCompile opens the archive.
        CFile file((folder / "s2.WYA").c_str(), CFile::modeCreate | CFile::modeWrite);
        WyCFile stream(&file);
        WyZlibWrite packed(stream);
        packed.stWrite(content.data(), static_cast<DWORD>(content.size()));
    }
    BaseObject unused("unused");
    auto unit = Unit("s2", {&unused});
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // Gives the bar room, so that a position of 1 is one step and not the end of the range.
    dialog.SetRange(0, 10);
    unit->QuickCompile(&dialog, folder.SystemName("").c_str(), project.get());
    EXPECT_EQ(ProjectTestAccess::DatBufSize(*project), 3000u);
    EXPECT_EQ(SendDlgItemMessageA(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS, PBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(Text(dialog.m_hWnd, CProgressDlg::IDC_STATUS), "Checking s2");
    EXPECT_FALSE(std::filesystem::exists(folder / "s2.DAT")) << "no picture is compiled";

    // Without an archive the length is 0: the size stays.
    auto missing = Unit("s3");
    // A null dialog is accepted: the check then runs without showing progress.
    missing->QuickCompile(nullptr, folder.SystemName("").c_str(), project.get());
    EXPECT_EQ(ProjectTestAccess::DatBufSize(*project), 3000u);
}

// ---- The selection dialog -----------------------------------------------------------

// What the dialog showed when it started, and the items the hook selected
// before pressing its buttons.
struct Answer {
    // Takes only the two lists that steer the hook; the remaining members are filled while the
    // dialog runs.
    Answer(std::vector<int> items, std::vector<int> buttons) : select(std::move(items)), press(std::move(buttons)) {}
    std::vector<int> select;  // list items to select
    std::vector<int> press;   // buttons, in order
    // Seen:
    std::string title;
    Strings buttons;  // GO!, Cancel, Select All, Unselect All
    Strings items;
    // -1 tells a hook that did not run from a list in which nothing was selected, which gives 0.
    int selectedAtStart = -1;
    int bitmapWidth = 0;
    bool focusOnList = false;
};

// The returned hook keeps a reference, so the Answer has to live until the dialog has ended. The
// hook first records the state at the start, then selects the items, and presses the buttons last.
platform::ui::ModalDialogHook Answering(Answer& answer) {
    return [&answer](HWND dialog) {
        answer.title = Text(dialog);
        for (int id : {IDOK, IDCANCEL, static_cast<int>(CScreenSelect::IDC_SELALLSCREENS),
                       static_cast<int>(CScreenSelect::IDC_UNSELALLSCREENS)}) {
            answer.buttons.push_back(Text(dialog, id));
        }
        HWND list = GetDlgItem(dialog, CScreenSelect::IDC_SCREENLIST);
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            char text[128];
            ListView_GetItemText(list, i, 0, text, sizeof text);
            answer.items.push_back(text);
        }
        // Has to be read before the loop below selects anything.
        answer.selectedAtStart = static_cast<int>(ListView_GetSelectedCount(list));
        BITMAP shape{};
        auto bitmap = reinterpret_cast<HBITMAP>(
            SendDlgItemMessageA(dialog, CScreenSelect::IDC_COLORS, STM_GETIMAGE, IMAGE_BITMAP, 0));
        // Without a picture in the control the width stays 0, which the tests would notice.
        if (bitmap != nullptr && GetObjectA(bitmap, sizeof shape, &shape) != 0) answer.bitmapWidth = shape.bmWidth;
        for (int item : answer.select) ListView_SetItemState(list, item, LVIS_SELECTED, LVIS_SELECTED);
        for (int id : answer.press) {
            // A button that ended the dialog makes the rest of the list void: of {IDCANCEL, IDOK}
            // only Cancel is pressed.
            if (platform::ui::IsDialogEnded(dialog, nullptr)) break;
            if (id == CScreenSelect::IDC_SELALLSCREENS) {
                platform::ui::PressDialogButton(dialog, id);
                // Looked at directly after the button, while the dialog is still open and no other
                // button has moved the focus.
                answer.focusOnList = GetFocus() == list;
                continue;
            }
            platform::ui::PressDialogButton(dialog, id);
        }
    };
}

// Offers four screens: "a" and "b" on a palette page, "t" on a true colour page, and "c" without
// any page.
class ScreenSelectTest : public CompileScreenTest {
protected:
    ScreenSelectTest() {
        // The units already hold their page pointers at this point. Setting the mode now is early
        // enough, because the filter looks at the page only when the dialog runs.
        truePage->SetColorMode(DynaPage::kColorModeTrueColor);
        palettePage->SetColorMode(DynaPage::kColorMode256);
        screens.AddTail(a.get());
        screens.AddTail(trueColour.get());
        screens.AddTail(b.get());
        screens.AddTail(c.get());
    }

    // The pages are declared before the units because the units' initialisers use them, and so
    // that they are destroyed after them.
    std::unique_ptr<DynaPage> truePage = std::make_unique<DynaPage>("T");
    std::unique_ptr<DynaPage> palettePage = std::make_unique<DynaPage>("P");
    // decltype spells out the pointer type with its Kill deleter without repeating it.
    decltype(Unit("")) a = Unit("a", {}, palettePage.get());
    decltype(Unit("")) trueColour = Unit("t", {}, truePage.get());
    decltype(Unit("")) b = Unit("b", {}, palettePage.get());
    decltype(Unit("")) c = Unit("c");
    CScreenSelect::ScreenList screens, chosen, other;

    INT_PTR RunScreens(Answer& answer) {
        // The hook must be installed before DoModal, since it is what answers the dialog; without
        // it nobody would press a button.
        platform::ui::ScopedModalDialogHook hook(Answering(answer));
        // The three null arguments are the base object lists, which this mode does not need. The
        // result lists are not cleared here, so a test that runs the dialog repeatedly has to do
        // it.
        CScreenSelect dialog(&screens, &chosen, &other, nullptr, nullptr, nullptr, CScreenSelect::kScreens);
        return dialog.DoModal();
    }

    static Strings Files(const CScreenSelect::ScreenList& list) {
        Strings names;
        // GetNext returns the current element and moves the position on, so the loop header needs
        // no step of its own.
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) names.push_back(list.GetNext(pos)->GetFileName());
        return names;
    }
};

// "t" is second in the list of screens but missing from the dialog and from both results. "c"
// shows that a unit without a page counts as listed.
TEST_F(ScreenSelectTest, ScreensOfTrueColourPagesAreNotListed) {
    Answer answer{{}, {IDOK}};
    EXPECT_EQ(RunScreens(answer), IDOK);
    EXPECT_EQ(answer.title, "Select Screens to Compile");
    EXPECT_EQ(answer.buttons, (Strings{"GO!", "Cancel", "Select All", "Unselect All"}));
    EXPECT_EQ(answer.items, (Strings{"Screen a", "Screen b", "Screen c"}));
    EXPECT_EQ(answer.selectedAtStart, 0);
    EXPECT_EQ(answer.bitmapWidth, 48);
    // GO! with nothing selected: every listed screen to the quick path.
    EXPECT_TRUE(chosen.IsEmpty());
    EXPECT_EQ(Files(other), (Strings{"a", "b", "c"}));
}

// Each listed screen ends in exactly one of the two lists, in the order of the dialog.
TEST_F(ScreenSelectTest, SelectedItemsGoToTheChosenList) {
    struct Case {
        const char* what;
        std::vector<int> select;
        std::vector<int> press;
        Strings chosen, other;
    };
    const Case cases[] = {
        // Item 1 is "b": the index counts only listed screens.
        {"one selected", {1}, {IDOK}, {"b"}, {"a", "c"}},
        {"Select All", {}, {CScreenSelect::IDC_SELALLSCREENS, IDOK}, {"a", "b", "c"}, {}},
        {"Unselect All after a selection", {0, 2}, {CScreenSelect::IDC_UNSELALLSCREENS, IDOK}, {}, {"a", "b", "c"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The fixture's lists still hold the screens of the case before.
        chosen.RemoveAll();
        other.RemoveAll();
        Answer answer{test.select, test.press};
        EXPECT_EQ(RunScreens(answer), IDOK);
        EXPECT_EQ(Files(chosen), test.chosen);
        EXPECT_EQ(Files(other), test.other);
    }
    Answer all{{}, {CScreenSelect::IDC_SELALLSCREENS, IDOK}};
    RunScreens(all);
    EXPECT_TRUE(all.focusOnList) << "Select All gives the list the focus";
}

TEST_F(ScreenSelectTest, CancelSortsNothing) {
    // The item is selected to show that Cancel ignores a selection. The IDOK after it would sort
    // the screens if it were still pressed.
    Answer answer{{0}, {IDCANCEL, IDOK}};
    EXPECT_EQ(RunScreens(answer), IDCANCEL);
    EXPECT_TRUE(chosen.IsEmpty());
    EXPECT_TRUE(other.IsEmpty());
}

// "font" gets no file name and is therefore not offered. Index 1 is then "tree", although "font"
// is second among the objects.
TEST_F(ScreenSelectTest, BaseObjectsWithAPictureArchiveAreListed) {
    BaseObject ball("ball"), font("font"), tree("tree");
    const CObString ballFile("ball"), treeFile("tree");
    ball.SetFileName(&ballFile);
    tree.SetFileName(&treeFile);
    std::list<BaseObject*> objects{&ball, &font, &tree};
    CScreenSelect::ObjectList chosenObjects, otherObjects;
    Answer answer{{1}, {IDOK}};
    // Installed here and not through RunScreens, which builds the dialog for the other mode.
    platform::ui::ScopedModalDialogHook hook(Answering(answer));
    CScreenSelect dialog(nullptr, nullptr, nullptr, &objects, &chosenObjects, &otherObjects,
                         CScreenSelect::kBaseObjects);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(answer.title, "Select Screens to Compile") << "the title stays";
    EXPECT_EQ(answer.items, (Strings{"ball", "tree"}));
    EXPECT_EQ(answer.bitmapWidth, 48);
    ASSERT_EQ(chosenObjects.GetCount(), 1);
    EXPECT_EQ(chosenObjects.GetHead(), &tree);
    ASSERT_EQ(otherObjects.GetCount(), 1);
    EXPECT_EQ(otherObjects.GetHead(), &ball);
}

TEST_F(ScreenSelectTest, TheTwoModesShowTheirOwnPictures) {
    // Makes the dialog's resources the ones LoadBitmap searches, for as long as this object lives.
    platform::ScopedResourceModule resources(ScreenSelectResourceModule());
    CBitmap screensPicture, objectsPicture;
    ASSERT_TRUE(screensPicture.LoadBitmap(CScreenSelect::IDB_SCREENS));
    ASSERT_TRUE(objectsPicture.LoadBitmap(CScreenSelect::IDB_BASEOBJECTS));
    BITMAP shape{};
    ASSERT_NE(screensPicture.GetBitmap(&shape), 0);
    EXPECT_EQ(shape.bmWidth, 48);
    EXPECT_EQ(shape.bmHeight, 48);
    EXPECT_EQ(shape.bmBitsPixel, 4);
}

}  // namespace
