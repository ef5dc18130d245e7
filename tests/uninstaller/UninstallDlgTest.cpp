// The uninstall dialog, driven without a screen.
#include <gtest/gtest.h>

#include "Platform/gdi/Text.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/ModalDialog.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/UninstallDlg.h"
#include "uninstaller/UninstallDlgResources.h"
#include "uninstaller/UninstallTexts.h"

namespace {

using uninstallertest::FakeInstallation;
using uninstallertest::Put;

// Drives CUninstallDlg through a hook on modal dialogs. A test builds a fake installation and sets
// the hook before DoModal; the hook gets the dialog's window, reads or clicks its controls and
// presses the button that ends it. What the hook reads goes out through captured locals and is
// checked once DoModal has returned. One test cancels and checks the list and the French texts,
// the other chooses a data directory and checks the disk and the last message box.
struct ListedItem {
    std::string text;
    LRESULT data;
    bool operator==(const ListedItem&) const = default;
};

std::vector<ListedItem> Items(HWND list) {
    std::vector<ListedItem> items;
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back({text, SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)});
    }
    return items;
}

// Measures with whatever font the list's device context has selected; none is selected here.
int TextWidth(HWND list, const std::string& text) {
    HDC dc = GetDC(list);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(list, dc);
    return size.cx;
}

// The program file named does not exist and the script is not started, so the test's own program
// stays out of the uninstall.
UninstallerProcess DialogProcessWithoutScript() {
    UninstallerProcess process;
    process.programFile = "/nonexistent/Remquill";
    process.startScript = false;
    return process;
}

TEST(UninstallDialog, ListsTheDataRootsSortedWithTheirNumbers) {
    FakeInstallation install;
    const std::string zeta = install.temp / "zeta-with-a-rather-long-name-that-is-wider-than-the-list-box/";
    Put(install.temp / "d0.ini", "[QV_#_Locations]\nDataRoot=" + zeta + "\n");
    Put(install.temp / "d1.ini", "[QV_#_Locations]\nDataRoot=" + install.temp / "alpha/" + "\n");
    // Path0 and Path1 lead to files of their own, Path2 to a file that is not there, and Path3
    // names a section prefix in this same file. Three of the four should be listed.
    uninstallertest::Put(install.program + "Velmoor.ini",
                         "[QV_#_Datapaths]\nPath#=4\nPath0=" + install.temp / "d0.ini" +
                             "\nPath1=" + install.temp / "d1.ini" + "\nPath2=" + install.temp / "missing.ini" +
                             "\nPath3=noini\n[noini_#_Locations]\nDataRoot=plain\n");
    // The language is global, so it is put back before the checks for the tests that follow.
    const WORD saved = g_wLanguage;
    g_wLanguage = LANG_FRENCH;
    std::vector<ListedItem> items;
    int extent = 0, expectedExtent = 0;
    std::string caption, cancel;
    platform::ui::ScopedModalDialogHook look([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_DATA_PATHS);
        items = Items(list);
        extent = static_cast<int>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
        // The longest entry sets the scroll width, with 10 pixels to spare.
        expectedExtent = TextWidth(list, zeta) + 10;
        char text[256] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
        cancel = text;
        platform::ui::PressDialogButton(dialog, IDCANCEL);
    });
    CUninstallDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    g_wLanguage = saved;
    // Sorting moves the texts but each keeps its path number: alpha comes first with 1, and the
    // missing file leaves a gap at 2.
    EXPECT_EQ(items, (std::vector<ListedItem>{{install.temp / "alpha/", 1}, {zeta, 0}, {"plain", 3}}));
    EXPECT_EQ(extent, expectedExtent);
    EXPECT_EQ(caption, "D\xE9sinstaller Quorvantel");
    EXPECT_EQ(cancel, "Annuler");
    // Cancel changed nothing.
    EXPECT_TRUE(FakeInstallation::Exists(install.program + "a.dll"));
}

TEST(UninstallDialog, ClicksToggleItemsAndButtonThreeUninstalls) {
    // A folder the list names, or a chosen data directory, that still holds
    // a file of the person's makes the last word say what was left.
    for (const bool personsFile : {false, true}) {
        FakeInstallation install;
        // Both leftovers have to go here, as either would change the last word.
        if (!personsFile) {
            std::filesystem::remove(install.program + "Busy/unlisted.txt");
            install.data[1].MakeWhollyRemovable();
            install.WriteSettings();
        }
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend useBoxes(&boxes);
        platform::ui::ScopedModalDialogHook answer([&](HWND dialog) {
            HWND list = GetDlgItem(dialog, IDC_DATA_PATHS);
            for (int i = 0; i < 2; ++i) {
                // The list is sorted, so the row of data path 1 is found by its number, not its
                // position.
                if (SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != 1) continue;
                RECT item{};
                SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                const LPARAM at = MAKELPARAM(item.left + 5, item.top + 2);
                // An odd number of clicks leaves the item chosen: on, off, on.
                for (int click = 0; click < 3; ++click) SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
            }
            platform::ui::PressDialogButton(dialog, IDC_UNINSTALL);
        });
        CUninstallDlg dialog;
        dialog.m_process = DialogProcessWithoutScript();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(FakeInstallation::Exists(install.data[1].root), personsFile);
        EXPECT_FALSE(FakeInstallation::Exists(install.data[1].root + "Web"));
        EXPECT_TRUE(FakeInstallation::Exists(install.data[0].root + "Web"));
        EXPECT_FALSE(FakeInstallation::Exists(install.program + "a.dll"));
        EXPECT_EQ(FakeInstallation::Exists(install.program + "Busy"), personsFile);
        EXPECT_EQ(dialog.m_leftSomething, personsFile);
        ASSERT_FALSE(boxes.Shown().empty());
        // Other boxes may come first. The partial text need only begin the message, because
        // details of what was left can follow it.
        const std::string last = boxes.Shown().back().text;
        if (personsFile)
            EXPECT_EQ(last.rfind(GetPartlyUninstalledText(), 0), 0u) << last;
        else
            EXPECT_EQ(last, GetUninstalledText());
    }
}

}  // namespace
