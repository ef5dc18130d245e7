// The gradation page and its editor window on the recording host page: the
// page's parameter text both ways, the editor's start, toolbar, help mode,
// nudge panel, curve area and preset strip, with a real gradation filter
// connected (the page's travel through the engine is in
// tests/pagehost/GradCurvesPageTest.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/ui/Messages.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"
#include "VeviVevade/color/gradationeditor/GradationEditorTexts.h"
#include "VeviVevade/color/gradationeditor/NodeNudgePanel.h"
#include "VeviVevade/color/pages/GradCurvesDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using pagetest::PageHostDouble;

// Tests the gradation page together with its editor window by real window messages, editor
// commands and parameter texts. The probe opens the protected entry points and counts each
// hand-over to the filters, which lets a test tell a change that is merely shown from one that is
// sent. The fixture shows the page, connects a filter and gives short access to curves, toolbar
// and controls. Most tests note the apply or repaint count, act, and compare the difference.
// Timers do not run by themselves here: a test sends each tick.
class GradProbe final : public CGradCurvesDialog {
public:
    using CGradCurvesDialog::GetParameters;
    using CGradCurvesDialog::OnMessage;
    using CGradCurvesDialog::SetParameters;
    void ApplyToFilters() override {
        ++applies;
        CGradCurvesDialog::ApplyToFilters();
    }
    int applies = 0;
};

// A shown gradation page with a real gradation filter connected; its preset
// folders lie in a folder of the test's own.
class GradationPage : public testing::Test {
protected:
    // The order matters: the resource must be lent before the page is built, and the page must
    // exist before the filter can be connected. The editor window is checked last because every
    // test reaches through it.
    void SetUp() override {
        ASSERT_TRUE(pagetest::LendServerResource());
        filter = pagetest::MakeFilter("GradCurves");
        ASSERT_NE(filter, nullptr);
        probe = std::make_unique<pagetest::ShownPageProbe<GradProbe>>(host, "QVFilter.GradCurves.1");
        pagetest::Connect((*probe).operator->(), filter);
        ASSERT_NE(Editor().m_hWnd, nullptr);
    }
    // Runs even when SetUp stopped early, hence the null check. The page goes before the filter it
    // is connected to is released, and the pointer returns to the origin because its position is
    // shared by the tests in the process.
    void TearDown() override {
        probe.reset();
        if (filter != nullptr) filter->Release();
        platform::SetHeadlessCursorPos(0, 0);
    }
    GradProbe& Page() { return *(*probe).operator->(); }
    CGradationEditor& Editor() { return Page().Editor(); }
    CGradationCurve& Grey() { return Editor().Curve(0); }
    bool Checked(int id) { return Editor().ToolBar().IsButtonChecked(id) != FALSE; }
    bool Enabled(int id) { return Editor().ToolBar().IsButtonEnabled(id) != FALSE; }
    std::string Text() { return Page().ParameterText(); }
    HWND Item(int id) { return ::GetDlgItem(Editor().m_hWnd, id); }
    // Puts the pointer on the centre of a window.
    static void PointAt(HWND window) {
        RECT box{};
        ::GetWindowRect(window, &box);
        platform::SetHeadlessCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    // The pointer in the editor's client coordinates, the same ones Send uses for mouse messages,
    // so pressed and resulting positions can be compared directly.
    POINT Cursor() {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(Editor().m_hWnd, &p);
        return p;
    }
    void Send(UINT message, WPARAM wParam, int x, int y) {
        ::SendMessageA(Editor().m_hWnd, message, wParam, MAKELPARAM(x, y));
    }

    testsupport::TempFolder data;
    // Must stay below the folder: members are initialised in the order of declaration, and this
    // one reads the folder's path. On destruction the environment is put back before the folder
    // goes.
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    // Declared above the probe, which is built on it, so the host outlives the page.
    PageHostDouble host;
    IAnimFilterParameter* filter = nullptr;
    std::unique_ptr<pagetest::ShownPageProbe<GradProbe>> probe;
};

TEST_F(GradationPage, EditorStartsWithUserGridLuminanceGreyAndItsToolbarChecks) {
    EXPECT_TRUE(Editor().IsWindowVisible());
    EXPECT_EQ(::SendMessageA(Item(IDC_SOURCE_USER), BM_GETSTATE, 0, 0), BST_PUSHED);
    EXPECT_EQ(::SendMessageA(Item(IDC_SOURCE_TEMP), BM_GETSTATE, 0, 0), 0);
    EXPECT_TRUE(Editor().Grid() && Editor().Luminance() && Editor().FilterOn());
    EXPECT_FALSE(Editor().Percent() || Editor().OnlyActive());
    EXPECT_EQ(Editor().ActiveChannel(), 0);
    for (int id : {ID_GC_GRID, ID_GC_ALL_CHANNELS, ID_GC_LUMINANCE, ID_GC_GREY, ID_GC_SMOOTH}) EXPECT_TRUE(Checked(id)) << id;
    for (int id : {ID_GC_PERCENT, ID_GC_RED, ID_GC_GREEN, ID_GC_BLUE}) EXPECT_FALSE(Checked(id)) << id;
    // A fresh curve has just its two end nodes, so there is nothing that could be removed.
    EXPECT_FALSE(Enabled(ID_GC_REMOVE_AUTO));
    EXPECT_FALSE(Enabled(ID_GC_REMOVE_SELECTED));
    EXPECT_TRUE(Enabled(ID_GC_INSERT));
    // Two nodes and ten inserts make 12, the limit. The command is then sent once more past the
    // disabled button, to show that the editor refuses it by itself.
    for (int i = 0; i < 10; ++i) Editor().Command(ID_GC_INSERT);
    EXPECT_EQ(Grey().GetCount(), 12);
    EXPECT_FALSE(Enabled(ID_GC_INSERT));
    Editor().Command(ID_GC_INSERT);  // refused at the filter's 12 nodes
    EXPECT_EQ(Grey().GetCount(), 12);
    EXPECT_TRUE(Enabled(ID_GC_REMOVE_AUTO));
    // The page's size is the editor window's outer size.
    int width = 0, height = 0;
    Page().GetPageSize(&width, &height);
    RECT box{};
    Editor().GetWindowRect(&box);
    EXPECT_EQ(width, box.right - box.left);
    EXPECT_GT(height, 400);
}

TEST_F(GradationPage, FreshTextAndTheBufferItNeeds) {
    const std::string text = Text();
    // Counts come first, then twelve x places for each of the four channels, then the y places.
    // Places beyond a channel's count are written too, as 255: nL is 2, yet xL3 is there.
    EXPECT_EQ(text.rfind("nL=2, nR=2, nG=2, nB=2, xL1=0, xL2=255, xL3=255, ", 0), 0u) << text;
    EXPECT_NE(text.find("xL12=255, xR1=0, "), std::string::npos);
    EXPECT_NE(text.find("xB12=255, yL1=0, yL2=255, "), std::string::npos);
    // Values are parted by a comma and a blank, but the three switches at the end by a bare comma,
    // and the text ends with one.
    const std::string tail = "yB11=255, yB12=255, Linear=0,YIQOn=1,FilterOn=1,";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const int length = static_cast<int>(text.size());
    pagetest::ShownPageProbe<GradProbe>& shown = *probe;
    // The text is written whole or not at all: one byte short for the terminator leaves the buffer
    // as it was.
    EXPECT_EQ(shown.Text(length), "<untouched>");
    EXPECT_EQ(shown.Text(length + 1), text);
    // The real filter reads the text the page sends.
    Page().ApplyToFilters();
    // The filter writes its counts with two digits, so finding this form proves that it parsed the
    // page's text and did not just store it.
    EXPECT_EQ(pagetest::ParametersOf(filter).find("nL=02, nR=02,"), 0u) << pagetest::ParametersOf(filter);
}

TEST_F(GradationPage, ReadingTextsTakesWhatDiffersAndRepaintsOnlyThen) {
    // Keys count nodes from 1 and the curve from 0, so xL3 is GetX(2). Keys that are absent leave
    // their values, as the unchanged nR shows.
    Page().SetParameters("nL=4, xL3=100, yL3=90");
    EXPECT_EQ(Grey().GetCount(), 4);
    EXPECT_EQ(Grey().GetX(2), 100);
    EXPECT_EQ(Grey().GetY(2), 90);
    EXPECT_NE(Text().find("nL=4, nR=2,"), std::string::npos);
    // Taken after the first text, so the count covers only what follows. Feeding the page its own
    // text must not raise it.
    const int repaints = Editor().RepaintCount();
    Page().SetParameters(Text().c_str());  // nothing changes
    EXPECT_EQ(Editor().RepaintCount(), repaints);
    EXPECT_TRUE(Checked(ID_GC_SMOOTH));
    // Reaches the grey curve alone; curve 1 keeps its flag. The smooth button is the opposite of
    // the grey curve's linear flag.
    Page().SetParameters("Linear=1");
    EXPECT_TRUE(Grey().IsLinear());
    EXPECT_FALSE(Editor().Curve(1).IsLinear());
    EXPECT_FALSE(Checked(ID_GC_SMOOTH));
    EXPECT_GT(Editor().RepaintCount(), repaints);
    Page().SetParameters("FilterOn=0,YIQOn=0");
    EXPECT_NE(Text().find("YIQOn=0,FilterOn=0,"), std::string::npos);
    EXPECT_EQ(::SendMessageA(Item(IDC_FILTER_ON), BM_GETSTATE, 0, 0), 0) << "the on button shows released";
    // A curve holds 2 to 12 nodes. 13 and 1 lie just outside, so both counts stay at 2 instead of
    // being clamped.
    Page().SetParameters("nR=13,nG=1,xR1=x");  // counts the editor cannot hold, no number
    EXPECT_EQ(Editor().Curve(1).GetCount(), 2);
    EXPECT_EQ(Editor().Curve(2).GetCount(), 2);
}

TEST_F(GradationPage, ContextHelpAndTheClosingBroadcast) {
    char result[8] = "xxxxxxx";
    int status = -1;
    EXPECT_EQ(Page().CallFunction("GetContexthelp", nullptr, result, sizeof result, &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_LT(std::strlen(result), sizeof result);
    // The closing pair {1, 2} has to come last, since it hides the window that the other two must
    // leave visible. The message is reported as unhandled in all three rounds.
    for (CloseBroadcastWords words : {CloseBroadcastWords{0, 2}, CloseBroadcastWords{1, 1}, CloseBroadcastWords{1, 2}}) {
        IAnimMessageStruct record;
        record.message = FilterDialogEvent::kCloseBroadcast;
        record.data = reinterpret_cast<intptr_t>(&words);
        const bool closing = words.word0 == 1 && words.word1 == 2;
        EXPECT_FALSE(Page().OnMessage(&record));
        EXPECT_EQ(Editor().IsWindowVisible() != FALSE, !closing) << words.word0 << "," << words.word1;
    }
}

TEST_F(GradationPage, ToolbarCommandsApplyAndRepaintAsEachShould) {
    // With one curve linear and the others smooth, the command shows that it flips every curve's
    // own flag rather than giving all the same value. A second command therefore restores the
    // mixed state.
    Editor().Curve(2).SetLinear(true);  // flags that differ
    Editor().Command(ID_GC_SMOOTH);
    EXPECT_TRUE(Grey().IsLinear());
    EXPECT_FALSE(Editor().Curve(2).IsLinear());
    Editor().Command(ID_GC_SMOOTH);
    EXPECT_FALSE(Grey().IsLinear());
    EXPECT_TRUE(Editor().Curve(2).IsLinear());
    int applies = Page().applies;
    const int repaints = Editor().RepaintCount();
    Editor().Command(ID_GC_LUMINANCE);
    EXPECT_EQ(Page().applies, applies + 1);
    EXPECT_EQ(Editor().RepaintCount(), repaints) << "luminance applies without repainting";
    EXPECT_FALSE(Checked(ID_GC_LUMINANCE));
    Editor().Command(ID_GC_BLUE);
    EXPECT_EQ(Page().applies, applies + 2) << "a channel change applies";
    EXPECT_TRUE(Checked(ID_GC_BLUE));
    EXPECT_FALSE(Checked(ID_GC_GREY));
    // Enter and Escape leave the window open; its system close ends the page.
    Send(WM_COMMAND, IDOK, 0, 0);
    Send(WM_COMMAND, IDCANCEL, 0, 0);
    EXPECT_TRUE(Editor().IsWindowVisible());
    // Emptied so that the kClosed found below can only come from this system close.
    host.events.clear();
    Send(WM_SYSCOMMAND, SC_CLOSE, 0, 0);
    EXPECT_FALSE(Editor().IsWindowVisible());
    EXPECT_EQ(host.Messages().back(), FilterDialogEvent::kClosed);
}

TEST_F(GradationPage, HelpModeShowsTheCaseUnderThePointer) {
    // The pointer has to be on the help button when the command arrives. The last lines of the
    // test send the same command with the pointer elsewhere, and help stays off.
    PointAt(Item(IDC_HELP_MODE));
    Editor().Command(IDC_HELP_MODE);
    ASSERT_TRUE(Editor().HelpMode());
    HWND box = Item(IDC_HELP_BOX);
    PointAt(Item(IDC_PRESET_SAVE));
    // Help follows the pointer on timer ticks, so after each move the test sends one by hand
    // before it looks at the case.
    Send(WM_TIMER, CGradationEditor::kHelpTimer, 0, 0);
    EXPECT_EQ(Editor().HelpCase(), 26);
    EXPECT_TRUE(::IsWindowVisible(box));
    char text[512] = "";
    ::GetWindowTextA(box, text, sizeof text);
    EXPECT_STREQ(text, GradationHelpText(26));
    // A toolbar button: its index gives the case.
    RECT bar{};
    Editor().ToolBar().GetWindowRect(&bar);
    // The point lies 2 + 92 + 16 + 5 = 115 pixels from the bar's left edge, past four items of 23
    // and two of 8, which are indices 0 to 5. Index 6 then gives case 8.
    platform::SetHeadlessCursorPos(bar.left + 2 + 23 * 4 + 8 * 2 + 5, bar.top + 8);  // index 6, luminance
    Send(WM_TIMER, CGradationEditor::kHelpTimer, 0, 0);
    EXPECT_EQ(Editor().HelpCase(), 8);
    platform::SetHeadlessCursorPos(bar.left + 100, bar.top + 300);  // the curve area: no case
    Send(WM_TIMER, CGradationEditor::kHelpTimer, 0, 0);
    EXPECT_EQ(Editor().HelpCase(), 0);
    EXPECT_FALSE(::IsWindowVisible(box));
    // Brings the box back with case 27, so that the checks after switching help off have something
    // visible to find unchanged.
    PointAt(Item(IDC_PRESET_DELETE));
    Send(WM_TIMER, CGradationEditor::kHelpTimer, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(box));
    PointAt(Item(IDC_HELP_MODE));
    Editor().Command(IDC_HELP_MODE);
    EXPECT_FALSE(Editor().HelpMode());
    PointAt(Item(IDC_PRESET_SAVE));
    // With help off the tick no longer looks at the pointer. It rests on the save button, whose
    // case is 26, but 27 remains.
    Send(WM_TIMER, CGradationEditor::kHelpTimer, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(box)) << "help off leaves the box as it was";
    EXPECT_EQ(Editor().HelpCase(), 27);
    // Keyboard presses with the pointer elsewhere keep help off.
    Editor().Command(IDC_HELP_MODE);
    EXPECT_FALSE(Editor().HelpMode());
}

TEST_F(GradationPage, ShortClickOnRightMovesOneAndAppliesOnceOnRelease) {
    CNodeNudgePanel& panel = *Editor().NudgePanel();
    // Press and release go to the button's own window, while the repeat ticks go to the panel that
    // holds it.
    HWND right = panel.m_right.m_hWnd;
    const int applies = Page().applies;
    ::SendMessageA(right, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageA(panel.m_hWnd, WM_TIMER, CNodeNudgePanel::kRepeatTimer, 0);  // one tick: no repeat yet
    EXPECT_EQ(Grey().GetX(0), 0);
    ::SendMessageA(right, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // The step of a short click is made at the release, because the single tick before it was
    // still within the delay.
    EXPECT_EQ(Grey().GetX(0), 1);
    EXPECT_EQ(Page().applies, applies + 1);
    EXPECT_NE(Text().find("xL1=1, "), std::string::npos);
    EXPECT_EQ(CNodeNudgePanel::s_repeatTimer, 0u);
}

TEST_F(GradationPage, HoldingUpAcceleratesAndStopsAt255) {
    CNodeNudgePanel& panel = *Editor().NudgePanel();
    ::SendMessageA(panel.m_up.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // Reads the timer id anew for each tick, since the panel sets it to 0 when the repeat ends.
    auto tick = [&] { ::SendMessageA(panel.m_hWnd, WM_TIMER, CNodeNudgePanel::s_repeatTimer, 0); };
    // The first five ticks are the delay before the repeat. Ticks 6 to 15 then move by 1 each,
    // which gives 10.
    for (int i = 1; i <= 5; ++i) tick();
    EXPECT_EQ(Grey().GetY(0), 0);
    tick();  // 6
    EXPECT_EQ(Grey().GetY(0), 1);
    for (int i = 7; i <= 15; ++i) tick();
    EXPECT_EQ(Grey().GetY(0), 10);
    tick();  // 16: steps of 2
    EXPECT_EQ(Grey().GetY(0), 12);
    for (int i = 17; i <= 35; ++i) tick();
    // Ticks 16 to 20 move by 2 and reach 20, ticks 21 to 25 by 3 and reach 35, and ticks 26 to 35
    // by 5 and reach 85.
    EXPECT_EQ(Grey().GetY(0), 20 + 5 * 3 + 10 * 5);
    tick();  // 36: steps of 10
    EXPECT_EQ(Grey().GetY(0), 95);
    const int applies = Page().applies;
    // At steps of 10 the way from 95 to 255 takes 16 ticks. The loop is meant to end by the timer
    // id becoming 0, and the bound of 30 keeps a repeat that never stops from hanging the test.
    for (int i = 0; i < 30 && CNodeNudgePanel::s_repeatTimer != 0; ++i) tick();
    EXPECT_EQ(Grey().GetY(0), 255);
    EXPECT_FALSE(panel.m_up.IsWindowEnabled());
    EXPECT_EQ(CNodeNudgePanel::s_repeatTimer, 0u) << "the repeat stopped";
    EXPECT_EQ(Page().applies, applies) << "the filters hear of it at the release";
    ::SendMessageA(panel.m_up.m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Page().applies, applies + 1);
}

TEST_F(GradationPage, NudgeRangeStaysBetweenTheNeighboursAndPercentRounds) {
    // Leaves the curve with x values 0, 100, 110, 120 and 255. Node 2 at 110 therefore has
    // neighbours at 100 and 120, and may move from 101 to 119.
    Page().SetParameters("nL=4, xL2=100, yL2=100, xL3=110, yL3=110, xL4=120, yL4=120");
    Page().SetParameters("nL=5, xL5=255, yL5=255");
    ASSERT_EQ(Grey().SetSelected(2), 2);
    CNodeNudgePanel& panel = *Editor().NudgePanel();
    EXPECT_EQ(Editor().SendMessage(WM_NUDGE_RANGE), 1);
    EXPECT_EQ(panel.m_xMin, 101);
    EXPECT_EQ(panel.m_xMax, 119);
    // Sets the curve directly, behind the panel's back, so the panel must be told to update. 101
    // is the lower limit, hence the disabled left button.
    Grey().SetX(2, 101);
    Editor().UpdateNudgePanel();
    EXPECT_FALSE(panel.m_left.IsWindowEnabled());
    EXPECT_TRUE(panel.m_right.IsWindowEnabled());
    Editor().Command(ID_GC_PERCENT);
    char shown[16] = "";
    // The share of 255 is shown as a whole number, padded to three places: 128 is 50.2 and shows "
    // 50", 1 is 0.4 and shows "  0".
    for (const auto& [value, text] : {std::pair{128, " 50"}, std::pair{255, "100"}, std::pair{1, "  0"}}) {
        panel.m_x = value;
        panel.ShowValues();
        panel.GetDlgItemText(IDC_NUDGE_X, shown, sizeof shown);
        EXPECT_STREQ(shown, text) << value;
    }
}

TEST_F(GradationPage, DraggingPastTheRightNeighbourStopsBeforeItWithABeep) {
    Page().SetParameters("nL=3, xL2=100, yL2=100, xL3=255, yL3=255");
    const int applies = Page().applies;
    const int beeps = platform::HeadlessBeepCount();
    // Node (x, y) lies at pixel (25 + x, 365 - y), as y grows upwards on the curve. The press is 2
    // and 1 pixels beside node 1 and still takes it.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 25 + 100 + 2, 365 - 100 + 1);
    EXPECT_EQ(Grey().GetSelected(), 1);
    EXPECT_EQ(Cursor().x, 125) << "the pointer jumps onto the node";
    // Aims at x 255, where the right neighbour stands. The node stops at 254 but takes the new
    // height of 120, and the pointer is pulled back to the place it reached.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 25 + 255, 365 - 120);
    EXPECT_EQ(Grey().GetX(1), 254);
    EXPECT_EQ(Grey().GetY(1), 120);
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(Cursor().x, 25 + 254);
    EXPECT_EQ(Page().applies, applies) << "not while dragging";
    // The release still names x 255, yet the text keeps 254: the limit holds at the release as
    // well.
    Send(WM_LBUTTONUP, 0, 25 + 255, 365 - 120);
    EXPECT_EQ(Page().applies, applies + 1);
    EXPECT_NE(Text().find("xL2=254, "), std::string::npos);
}

TEST_F(GradationPage, PressesWithoutMovingPutThePointerBackAndRightClicksInsert) {
    Page().SetParameters("nL=3, xL2=100, yL2=100, xL3=255, yL3=255");
    int applies = Page().applies;
    // On the end node: selected, applied once, the pointer back where pressed.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 25 + 255 - 3, 110 + 2);
    // A press and release without a move still applies once, because the press selected a node.
    Send(WM_LBUTTONUP, 0, 25 + 255 - 3, 110 + 2);
    EXPECT_EQ(Grey().GetSelected(), 2);
    EXPECT_EQ(Page().applies, applies + 1);
    EXPECT_EQ(Cursor().x, 25 + 255 - 3);
    // Off every node: nothing selected, nothing applied, the pointer back.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 25 + 180, 365 - 20);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 25 + 190, 365 - 30);
    // Moves the pointer away first, so that its return to the pressed point, and not to the point
    // of the last move, can be seen.
    platform::SetHeadlessCursorPos(0, 0);
    Send(WM_LBUTTONUP, 0, 25 + 190, 365 - 30);
    EXPECT_EQ(Cursor().x, 25 + 180);
    EXPECT_EQ(Cursor().y, 365 - 20);
    EXPECT_EQ(Page().applies, applies + 1);
    // A right click at a used x: nothing inserted or applied.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 25 + 100, 365 - 50);
    EXPECT_EQ(Grey().GetCount(), 3);
    EXPECT_EQ(Page().applies, applies + 1);
    // x 50 is free, so a node is inserted at (50, 70). It sorts between 0 and 100, takes index 1
    // and is selected, as the enabled remove button shows.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 25 + 50, 365 - 70);
    EXPECT_EQ(Grey().GetCount(), 4);
    EXPECT_EQ(Grey().GetX(1), 50);
    EXPECT_EQ(Page().applies, applies + 2);
    EXPECT_TRUE(Enabled(ID_GC_REMOVE_SELECTED));
    // Arrow keys move the selected node without telling the filters.
    Send(WM_KEYDOWN, VK_UP, 0, 0);
    EXPECT_EQ(Grey().GetY(1), 71);
    EXPECT_EQ(Page().applies, applies + 2);
    // A double click removes the selected inner node.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 25 + 50, 365 - 71);
    EXPECT_EQ(Grey().GetCount(), 3);
}

TEST_F(GradationPage, PresetStripListsSortedLoadsAndAppliesAndKeepsFactoryReadOnly) {
    // The count is raised before the nodes are set, so that node 2 exists when it becomes the new
    // end at (255, 255).
    GradationPresetState state;
    state.curves[0].SetCount(3);
    state.curves[0].SetNode(1, 128, 200);
    state.curves[0].SetNode(2, 255, 255);
    ASSERT_TRUE(WritePresetFile(PresetPath(PresetSourceUser, "kontrast"), state).ok);
    ASSERT_TRUE(WritePresetFile(PresetPath(PresetSourceUser, "Aufhellen"), GradationPresetState{}).ok);
    // The files were written after the editor had opened, so the source is chosen again to fill
    // the list from the folder.
    Editor().Command(IDC_SOURCE_USER);
    // The editor's own object is bound to the list; the test talks to it by message.
    struct List {
        HWND combo;
        int GetCount() const { return static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0)); }
        int GetCurSel() const { return static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0)); }
        void SetCurSel(int i) const { ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0); }
        void GetLBText(int i, char* text) const {
            ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        }
    } list{Item(IDC_PRESET_LIST)};
    ASSERT_EQ(list.GetCount(), 2);
    char name[32] = "";
    // "Aufhellen" was written second and still comes first, so the list does not follow the order
    // of writing.
    list.GetLBText(0, name);
    EXPECT_STREQ(name, "Aufhellen");
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_PRESET_DELETE)));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_SAVE)));
    const int applies = Page().applies;
    list.SetCurSel(1);
    // Setting the selection by message does not send CBN_SELCHANGE, so the test sends the notice a
    // user's choice would cause.
    Send(WM_COMMAND, MAKEWPARAM(IDC_PRESET_LIST, CBN_SELCHANGE), 0, 0);
    EXPECT_GT(Page().applies, applies);
    EXPECT_EQ(Grey().GetCount(), 3);
    // Node 1 of the preset is xL2 in the filter's text, which shows that the preset went all the
    // way from the file through the editor to the filter.
    EXPECT_NE(pagetest::ParametersOf(filter).find("xL2=128"), std::string::npos) << pagetest::ParametersOf(filter);
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_DELETE)));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PRESET_VIEW)));

    // The factory source blocks both saving and deleting, although saving was enabled for the user
    // source with nothing selected.
    Editor().Command(IDC_SOURCE_FACTORY);
    EXPECT_EQ(::SendMessageA(Item(IDC_SOURCE_FACTORY), BM_GETSTATE, 0, 0), BST_PUSHED);
    EXPECT_EQ(::SendMessageA(Item(IDC_SOURCE_USER), BM_GETSTATE, 0, 0), 0);
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_PRESET_SAVE)));
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_PRESET_DELETE)));
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_HELP_BOX))) << "the empty folder's notice";

    // Temp saves get automatic names, and deleting needs no question.
    Editor().Command(IDC_SOURCE_TEMP);
    Editor().Command(IDC_PRESET_SAVE);
    Editor().Command(IDC_PRESET_SAVE);
    ASSERT_EQ(list.GetCount(), 2);
    // The second save is also the current entry, so the delete below removes Nr_002 and the
    // selection falls back to the one that is left.
    list.GetLBText(list.GetCurSel(), name);
    EXPECT_STREQ(name, "Nr_002");
    Editor().Command(IDC_PRESET_DELETE);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCurSel(), 0);
}

}  // namespace
