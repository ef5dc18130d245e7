// Where the named controls of the pages reviewed on a display stand, against
// the values the pages' descriptions give (not read from the page scripts or
// the code): the rotation page, the sepia page of the single-slider family
// and the gradation editor.  Page positions count from the page's lower
// left corner upwards; the editor's are client pixels from its upper left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/ui/Dialog.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"

namespace {

using pagehost::ShownPage;
using pagehost::SpiedFilter;

struct LayoutPoint {
    const char* name;
    int x, y;
};

// Where a shown text is anchored (INT32_MIN when it is not shown).
CPoint32 TextAnchor(ShownPage& page, const char* name) {
    TextObject* text = page.EnginePage()->FindTextA(name);
    ActiveObject* shown = text != nullptr ? text->GetActiveObject() : nullptr;
    return shown != nullptr ? shown->GetCurrentPosition() : CPoint32(INT32_MIN, INT32_MIN);
}

// A picture of the project's size (0 x 0 when there is none).
std::pair<int, int> PictureSize(pagehost::Host& host, const char* name) {
    const std::vector<uint8_t> bytes = host.PictureBytes(name);
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return {0, 0};
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    return {header.biWidth, std::abs(header.biHeight)};
}

class PageLayoutInHost : public pagehost::PageInHost {};

// The rotation page: its size, the texts' places, the pictures' sizes, the
// dial's centre (60, 59) with the preview on it and the turn handle
// (14 x 14) on the circle of radius 32 through height 27, at the angle.
TEST_F(PageLayoutInHost, TheRotationPagesControlsStandWhereTheDialAndTheTextsAreGiven) {
    SpiedFilter filter(*host_, "Rotate");
    auto page = OpenShown(filter, "Rotate");
    ASSERT_TRUE(page);
    int width = 0, height = 0;
    page->Dialog()->GetPageSize(&width, &height);
    EXPECT_EQ(width, 248);
    EXPECT_EQ(height, 209);
    for (const LayoutPoint& text :
         {LayoutPoint{"TextHeader", 54, 118}, LayoutPoint{"TextWinkel", 121, 95}, LayoutPoint{"TextAngle", 130, 74}}) {
        const CPoint32 at = TextAnchor(*page, text.name);
        EXPECT_EQ(at.x, text.x) << text.name;
        EXPECT_EQ(at.y, text.y) << text.name;
    }
    for (const LayoutPoint& size :
         {LayoutPoint{"dreh_dialog", 220, 137}, LayoutPoint{"dreh_turn", 14, 14}, LayoutPoint{"dreh_thumb", 46, 55}}) {
        EXPECT_EQ(PictureSize(*host_, size.name), std::make_pair(size.x, size.y)) << size.name;
    }
    ActiveObject* preview = page->EnginePage()->GetAO("ObjectThumb");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPosition().x, 60) << "the preview on the dial's centre";
    EXPECT_EQ(preview->GetCurrentPosition().y, 59) << "the preview on the dial's centre";
    // The handle's box: 14 x 14 around its place (its middle lies between
    // two pixels, so the box starts 7 before it and ends 7 after).
    for (const LayoutPoint& at : {LayoutPoint{"Angle=0", 60, 27}, LayoutPoint{"Angle=90", 92, 59},
                                  LayoutPoint{"Angle=180", 60, 91}, LayoutPoint{"Angle=270", 28, 59}}) {
        filter->SetParameters(at.name, 1);
        host_->Refresh();
        page->Turns(2);
        OnButton* handle = page->EnginePage()->GetOnButton("ButtonTurn");
        ASSERT_NE(handle, nullptr);
        const CRect2 box = handle->GetLastDisplayRect();
        EXPECT_EQ(box.right - box.left + 1, 14) << at.name;  // the box holds its last pixels
        EXPECT_EQ(box.top - box.bottom + 1, 14) << at.name;
        EXPECT_EQ(box.left + 7, at.x) << at.name;
        EXPECT_EQ(box.bottom + 7, at.y) << at.name;
    }
    page->Close();
}

// The sepia page: its size, the header and the number where the family's
// script puts them, and the slider (0..100 over -69..69): 0 at -69, 57 at
// 9, 100 at 69.
TEST_F(PageLayoutInHost, TheSepiaPagesTextsAndSliderStandWhereTheFamilyGivesThem) {
    SpiedFilter filter(*host_, "Sepia");
    auto page = OpenShown(filter, "Sepia");
    ASSERT_TRUE(page);
    int width = 0, height = 0;
    page->Dialog()->GetPageSize(&width, &height);
    EXPECT_EQ(width, 249);
    EXPECT_EQ(height, 136);
    for (const LayoutPoint& text : {LayoutPoint{"TextHeader", 54, 67}, LayoutPoint{"TextZahl", 99, 39}}) {
        const CPoint32 at = TextAnchor(*page, text.name);
        EXPECT_EQ(at.x, text.x) << text.name;
        EXPECT_EQ(at.y, text.y) << text.name;
    }
    bool has = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    page->EnginePage()->GetDragRegionOfButton("ButtonSlider", &has, &minX, &minY, &maxX, &maxY);
    EXPECT_TRUE(has);
    EXPECT_EQ(minX, -69);
    EXPECT_EQ(maxX, 69);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 0);
    for (const LayoutPoint& value :
         {LayoutPoint{"Sepia=0", -69, 0}, LayoutPoint{"Sepia=57", 9, 0}, LayoutPoint{"Sepia=100", 69, 0}}) {
        filter->SetParameters(value.name, 1);
        host_->Refresh();
        page->Turns(2);
        EXPECT_EQ(page->GroupX("DragGroupSlider"), value.x) << value.name;
    }
    page->Close();
}

// The gradation editor: the toolbar across the top, the value box (0..255
// on both axes, a pixel a value) from (25, 110) to (280, 365) with its
// frame on the edge, the nudge panel at (25, 400) and 111 x 16 dialog units
// large, and the template's buttons at their dialog units.
TEST_F(PageLayoutInHost, TheGradationEditorsBoxPanelAndButtonsStandWhereTheTemplateAndTheAreaAreGiven) {
    SpiedFilter filter(*host_, "GradCurves");
    auto page = OpenShown(filter, "GradCurves");
    ASSERT_TRUE(page);
    HWND under = platform::WindowAtScreenPoint(POINT{300, 420});
    HWND editor = under != nullptr ? GetAncestor(under, GA_ROOT) : nullptr;
    ASSERT_NE(editor, nullptr);
    UpdateWindow(editor);
    RECT client{};
    GetClientRect(editor, &client);
    // A child's box in the editor's client pixels.
    const auto placed = [editor](HWND child) {
        RECT box{};
        GetWindowRect(child, &box);
        POINT corner{box.left, box.top};
        ScreenToClient(editor, &corner);
        return RECT{corner.x, corner.y, corner.x + box.right - box.left, corner.y + box.bottom - box.top};
    };

    POINT inBar{200, 5};
    ClientToScreen(editor, &inBar);
    HWND toolbar = platform::WindowAtScreenPoint(inBar);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(toolbar, editor);
    const RECT bar = placed(toolbar);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.right, client.right) << "the client's width";

    const platform::WindowPixels shown = platform::HeadlessWindowPixels(editor);
    int left = shown.width, right = -1, top = shown.height, bottom = -1;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint8_t* p = shown.bgr.data() + (static_cast<size_t>(y) * shown.width + x) * 3;
            if (p[2] != 255 || p[1] != 255 || p[0] != 210) continue;  // the box's background
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, 25 + 1);
    EXPECT_EQ(top, 110 + 1);
    EXPECT_EQ(right, 280 - 1);
    EXPECT_EQ(bottom, 365 - 1);

    // The panel: the parent of the first control of its row that a point
    // finds (its left button starts disabled, and a point finds no disabled
    // window).
    HWND panel = nullptr;
    for (int x = 25 + 2; x < 25 + 200 && panel == nullptr; ++x) {
        POINT at{x, 400 + 4};
        ClientToScreen(editor, &at);
        HWND hit = platform::WindowAtScreenPoint(at);
        if (hit != nullptr && hit != editor && GetParent(hit) != editor) panel = GetParent(hit);
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(GetDlgItem(panel, 1118), nullptr) << "the panel holds the left button";
    RECT panelUnits{0, 0, 111, 16};
    MapDialogRect(panel, &panelUnits);
    const RECT panelBox = placed(panel);
    EXPECT_EQ(panelBox.left, 25);
    EXPECT_EQ(panelBox.top, 400);
    EXPECT_EQ(panelBox.right - panelBox.left, panelUnits.right);
    EXPECT_EQ(panelBox.bottom - panelBox.top, panelUnits.bottom);

    struct Unit {
        int id, x, y, cx, cy;
    };
    for (const Unit& u : {Unit{1083, 7, 26, 26, 16}, Unit{1084, 33, 26, 26, 16}, Unit{1092, 59, 26, 26, 16},
                          Unit{1081, 115, 26, 16, 16}, Unit{1077, 132, 26, 16, 16}, Unit{1080, 149, 26, 16, 16},
                          Unit{1101, 172, 26, 17, 16}, Unit{1070, 192, 26, 16, 16}}) {
        HWND control = GetDlgItem(editor, u.id);
        ASSERT_NE(control, nullptr) << u.id;
        RECT expected{u.x, u.y, u.x + u.cx, u.y + u.cy};
        MapDialogRect(editor, &expected);
        const RECT box = placed(control);
        EXPECT_EQ(box.left, expected.left) << u.id;
        EXPECT_EQ(box.top, expected.top) << u.id;
        EXPECT_EQ(box.right, expected.right) << u.id;
        EXPECT_EQ(box.bottom, expected.bottom) << u.id;
    }
    page->Close();
}

}  // namespace
