// The gradation page ("GradCurvesDialog.Page") in the test host with real
// gradation filters: its editor window beside the engine page, a dragged
// node's text sent once and computed as the filter given that text, the
// connected filters' common curves loaded into the editor, and the curve
// area's looks against reviewed images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/ToolBar.h"
#include "Platform/ui/headless/HeadlessWindowTesting.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using pagehost::SpiedFilter;

// Command ids and places of the editor (its resources).
constexpr int kRemoveAuto = 32792;
constexpr int kAllChannels = 32786;
constexpr int kGrid = 32784;
constexpr int kRed = 32787;
constexpr int kOriginX = 25, kBottom = 365;  // value (x, y) is pixel (25 + x, 365 - y)

class GradCurvesPageInHost : public pagehost::PageInHost {
protected:
    // The editor's preset folders lie in a folder of the test's own.
    testsupport::TempFolder data_;
    testsupport::ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path().c_str()};

    // The editor: the top-level window below the host's 400-pixel window.
    static HWND Editor() {
        HWND under = platform::WindowAtScreenPoint(POINT{300, 420});
        return under != nullptr ? GetAncestor(under, GA_ROOT) : nullptr;
    }
    static HWND ToolBar(HWND editor) {
        RECT box{};
        GetWindowRect(editor, &box);
        return platform::WindowAtScreenPoint(POINT{box.left + 200, box.top + 5});
    }
    static void Mouse(HWND editor, UINT message, int x, int y) {
        SendMessageA(editor, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    // The curve area with its labels and captions as the editor shows it.
    static testsupport::Picture CurveArea(HWND editor) {
        UpdateWindow(editor);
        const platform::WindowPixels shown = platform::HeadlessWindowPixels(editor);
        testsupport::Picture picture;
        picture.width = shown.width;
        picture.height = shown.height;
        picture.bgr = shown.bgr;
        return picture.Crop(0, 88, 313, 310);
    }
    static std::string AsReviewed(HWND editor, const char* name) {
        const testsupport::Picture picture = CurveArea(editor);
        testsupport::WriteForReview(name, picture);
        return testsupport::Difference(testsupport::ReadPng(pagehost::Reviewed(name)), picture);
    }
};

TEST_F(GradCurvesPageInHost, ADraggedNodeSendsOneTextThatTheFilterComputesAsGiven) {
    SpiedFilter spy(*host_, "GradCurves");
    IAnimFilter* byPage = host_->MakeFilter("GradCurves");
    ASSERT_NE(byPage, nullptr);
    IAnimFilterParameter* parameters = nullptr;
    byPage->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
    auto page = host_->Open("GradCurves");
    ASSERT_TRUE(page) << host_->Problem();
    ASSERT_TRUE(page->FilterPicture(byPage, "pagehost_grad_by_page", "props c"));
    page->Connect(spy.get());
    page->Connect(parameters);
    page->Show();
    ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(IsWindowVisible(editor));
    int width = 0, height = 0;
    page->Dialog()->GetPageSize(&width, &height);
    EXPECT_EQ(height, 432);

    spy->texts.clear();
    Mouse(editor, WM_LBUTTONDOWN, kOriginX + 1, kBottom - 1);  // the node (0, 0)
    Mouse(editor, WM_MOUSEMOVE, kOriginX + 1, kBottom - 40);
    Mouse(editor, WM_MOUSEMOVE, kOriginX + 1, kBottom - 60);
    Mouse(editor, WM_LBUTTONUP, kOriginX + 1, kBottom - 60);
    ASSERT_EQ(spy->texts.size(), 1u);
    const std::string sent = spy->texts[0];
    EXPECT_NE(sent.find("xL1=1, "), std::string::npos) << sent;
    EXPECT_NE(sent.find("yL1=60, "), std::string::npos) << sent;
    EXPECT_NE(spy->Parameters().find("yL1=060"), std::string::npos) << "the filter took it";

    IAnimFilter* direct = host_->MakeFilter("GradCurves", sent.c_str());
    ASSERT_NE(direct, nullptr);
    ASSERT_TRUE(page->FilterPicture(direct, "pagehost_grad_direct", "props c"));
    page->Objects()->PictureCalculate("pagehost_grad_by_page");
    page->Objects()->PictureCalculate("pagehost_grad_direct");
    const std::vector<uint8_t> computed = host_->PictureBytes("pagehost_grad_by_page");
    EXPECT_FALSE(computed.empty());
    EXPECT_TRUE(computed == host_->PictureBytes("pagehost_grad_direct"));
    EXPECT_TRUE(computed != host_->PictureBytes("props c")) << "the curve changed the picture";
    page->Close();
    EXPECT_FALSE(IsWindowVisible(editor));
    for (IAnimFilter* filter : {byPage, direct}) {
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
    }
    page->Objects()->PictureDelete("pagehost_grad_by_page");
    page->Objects()->PictureDelete("pagehost_grad_direct");
    parameters->Release();
    byPage->Release();
    direct->Release();
}

TEST_F(GradCurvesPageInHost, EqualCurvesOfTwoFiltersLoadAndDifferingOnesLeaveTheEditor) {
    const char* three = "nL=3, xL2=100, yL2=50, xL3=255, yL3=255";
    for (const char* other : {three, "nL=3, xL2=120, yL2=50, xL3=255, yL3=255"}) {
        SCOPED_TRACE(other);
        SpiedFilter first(*host_, "GradCurves", three);
        SpiedFilter second(*host_, "GradCurves", other);
        auto page = host_->Open("GradCurves");
        ASSERT_TRUE(page) << host_->Problem();
        page->Connect(first.get());
        page->Connect(second.get());
        page->Show();
        host_->Refresh();
        HWND editor = Editor();
        ASSERT_NE(editor, nullptr);
        const bool equal = std::strcmp(other, three) == 0;
        EXPECT_EQ(SendMessageA(ToolBar(editor), TB_ISBUTTONENABLED, kRemoveAuto, 0) != 0, equal)
            << "three nodes can lose one";
        page->Close();
    }
}

// The dark pixels (every channel below 128) of a block of a picture, as
// rows of '#' and '.', trimmed to their bounding box.
std::vector<std::string> InkInBlock(const testsupport::Picture& picture, RECT box) {
    int left = box.right, right = box.left - 1, top = box.bottom, bottom = box.top - 1;
    const auto dark = [&](int x, int y) {
        const uint8_t* p = picture.At(x, y);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    std::vector<std::string> rows;
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x) row += dark(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A text as a font writes it with its own advances, black on the dialog's
// face colour.
testsupport::Picture WrittenInFont(HFONT font, const std::string& text) {
    testsupport::Picture picture;
    picture.width = 400;
    picture.height = 40;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    RECT all{0, 0, picture.width, picture.height};
    FillRect(dc, &all, face);
    DeleteObject(face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 10, 10, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, oldFont);
    GdiFlush();
    const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(bits) + stride * static_cast<size_t>(y);
        picture.bgr.insert(picture.bgr.end(), row, row + picture.width * 3);
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// The axis titles: the input title above the box, centred in its band
// (x 35 .. 271) and set as the dialog's font sets it, letter after letter at
// the font's advances, not spread over the band; the output title right of
// the box one letter per line of 15 pixels (x 289 .. 299, from row 155:
// 110 + (256 - 11 x 15) / 2), each letter in its line.
TEST_F(GradCurvesPageInHost, TheAxisTitlesAreSetInTheDialogsFaceAtItsOwnSpacing) {
    SpiedFilter filter(*host_, "GradCurves");
    auto page = OpenShown(filter, "GradCurves");
    ASSERT_TRUE(page);
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    UpdateWindow(editor);
    const platform::WindowPixels shown = platform::HeadlessWindowPixels(editor);
    testsupport::Picture client;
    client.width = shown.width;
    client.height = shown.height;
    client.bgr = shown.bgr;
    ASSERT_GE(client.width, 310);

    // The dialog's font, as its controls have it.
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(editor, 1070), WM_GETFONT, 0, 0));
    ASSERT_NE(dialogFont, nullptr);
    const std::string input = "Gray input";  // the English grey captions
    const std::string output = "Gray output";
    const std::vector<std::string> drawn = InkInBlock(client, RECT{30, 88, 276, 109});
    const std::vector<std::string> written = InkInBlock(WrittenInFont(dialogFont, input), RECT{0, 0, 400, 40});
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(drawn, written) << "drawn " << drawn[0].size() << " pixels wide, the font writes it " << written[0].size()
                              << " wide";
    int left = 0;
    for (int x = 30; x < 276 && left == 0; ++x)
        for (int y = 88; y < 109; ++y)
            if (client.At(x, y)[0] < 128 && client.At(x, y)[1] < 128 && client.At(x, y)[2] < 128) left = x;
    EXPECT_NEAR(left + drawn[0].size() / 2.0, (35 + 271) / 2.0, 2.0) << "centred in the band";

    constexpr int kLine = 15;
    constexpr int kTop = 110 + (256 - 11 * kLine) / 2;
    for (int i = 0; i < static_cast<int>(output.size()); ++i) {
        const std::vector<std::string> letter =
            InkInBlock(client, RECT{289, kTop + i * kLine, 300, kTop + (i + 1) * kLine});
        EXPECT_EQ(letter.empty(), output[static_cast<size_t>(i)] == ' ') << "line " << i << " '" << output[i] << "'";
    }
    EXPECT_TRUE(InkInBlock(client, RECT{287, 100, 303, kTop}).empty()) << "nothing above the first line";
    EXPECT_TRUE(InkInBlock(client, RECT{287, kTop + 11 * kLine, 303, 372}).empty()) << "nothing below the last";
    page->Close();
}

TEST_F(GradCurvesPageInHost, CurveAreaLooksAsReviewed) {
    SpiedFilter filter(*host_, "GradCurves",
                       "nL=3, xL1=0, yL1=0, xL2=90, yL2=150, xL3=255, yL3=255, nR=4, xR1=0, yR1=0, xR2=60, yR2=30, "
                       "xR3=200, yR3=220, xR4=255, yR4=240, nG=2, xG1=0, yG1=0, xG2=255, yG2=255, nB=2, xB1=0, "
                       "yB1=40, xB2=255, yB2=200, Linear=0");
    // One User preset, so that the help box shows no empty-folder notice.
    const std::string user = data_ / "ozmar/User_Presets_Gradation";
    std::filesystem::create_directories(user);
    std::ofstream(user + "/Aufhellen.fp2") << "Gradation, Version 2\n";
    auto page = OpenShown(filter, "GradCurves");
    ASSERT_TRUE(page);
    host_->Refresh();  // the filter's curves into the editor
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(AsReviewed(editor, "gradcurves_area.png"), "");
    // The red curve alone, without grid.
    SendMessageA(editor, WM_COMMAND, kRed, 0);
    SendMessageA(editor, WM_COMMAND, kAllChannels, 0);
    SendMessageA(editor, WM_COMMAND, kGrid, 0);
    EXPECT_EQ(AsReviewed(editor, "gradcurves_red_alone.png"), "");
    page->Close();
}

}  // namespace
