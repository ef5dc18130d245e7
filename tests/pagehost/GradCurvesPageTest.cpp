// The gradation page ("GradCurvesDialog.Page") in the test host with real
// gradation filters: its editor window beside the engine page, a dragged
// node's text sent once and computed as the filter given that text, the
// connected filters' common curves loaded into the editor, and the curve
// area's looks against reviewed images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/gdi/TextDraw.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/ToolBar.h"
#include "Platform/testing/HeadlessWindowTesting.h"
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

// The inked box of a block of a picture (pixels with every channel below
// 128), in picture coordinates; left == right when the block holds no ink.
struct CaptionInk {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
    std::vector<std::string> rows;                 // '#' ink, '.' none
    bool Empty() const { return left == right; }
};

bool CaptionDark(const testsupport::Picture& picture, int x, int y) {
    const uint8_t* p = picture.At(x, y);
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
}

CaptionInk CaptionInkIn(const testsupport::Picture& picture, RECT box) {
    CaptionInk ink{box.right, box.bottom, box.left, box.top, {}};
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (CaptionDark(picture, x, y)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    if (ink.right <= ink.left) return CaptionInk{};
    for (int y = ink.top; y < ink.bottom; ++y) {
        std::string row;
        for (int x = ink.left; x < ink.right; ++x) row += CaptionDark(picture, x, y) ? '#' : '.';
        ink.rows.push_back(row);
    }
    return ink;
}

// The runs of touched columns across a band (any channel below 200, so that
// the faint middle of a thin letter joins its sides): one per letter while
// the letters stand apart.
std::vector<RECT> CaptionLetterColumns(const testsupport::Picture& picture, RECT band) {
    const auto touched = [&](int x, int y) {
        const uint8_t* p = picture.At(x, y);
        return p[0] < 200 || p[1] < 200 || p[2] < 200;
    };
    std::vector<RECT> letters;
    bool inside = false;
    for (int x = band.left; x <= band.right; ++x) {
        bool inked = false;
        for (int y = band.top; y < band.bottom && x < band.right; ++y) inked |= touched(x, y);
        if (inked && !inside) letters.push_back(RECT{x, band.top, x, band.bottom});
        if (!inked && inside) letters.back().right = x;
        inside = inked;
    }
    return letters;
}

// The font the curve area's captions are written in: 8 points of
// "TimesNewRoman" at 96 dots per inch.
struct CaptionFace {
    CaptionFace() {
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "TimesNewRoman");
        SelectObject(dc, font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        height = metrics.tmHeight;
    }
    ~CaptionFace() {
        DeleteDC(dc);
        DeleteObject(font);
    }
    CaptionFace(const CaptionFace&) = delete;
    CaptionFace& operator=(const CaptionFace&) = delete;
    // The advance of the first count characters of a text.
    int Advance(const std::string& text, size_t count) const {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(count), &size);
        return size.cx;
    }
    // One letter written alone at (10, 10), black on the dialog's face
    // colour: its ink, offset from that point.
    CaptionInk Letter(char letter) const {
        testsupport::Picture picture;
        picture.width = 40;
        picture.height = 40;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC paper = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(paper, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ oldBitmap = SelectObject(paper, bitmap);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
        RECT all{0, 0, picture.width, picture.height};
        FillRect(paper, &all, face);
        DeleteObject(face);
        HGDIOBJ oldFont = SelectObject(paper, font);
        SetBkMode(paper, TRANSPARENT);
        SetTextColor(paper, RGB(0, 0, 0));
        TextOutA(paper, 10, 10, &letter, 1);
        SelectObject(paper, oldFont);
        GdiFlush();
        const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = static_cast<const uint8_t*>(bits) + stride * static_cast<size_t>(y);
            picture.bgr.insert(picture.bgr.end(), row, row + picture.width * 3);
        }
        SelectObject(paper, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(paper);
        CaptionInk ink = CaptionInkIn(picture, RECT{0, 0, picture.width, picture.height});
        ink.left -= 10;
        ink.right -= 10;
        ink.top -= 10;
        ink.bottom -= 10;
        return ink;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = nullptr;
    int height = 0;
};

// The axis captions of the shown channel, set in 8-point "TimesNewRoman".
// The box is the curve's rectangle (25, 110) .. (280, 365) (origin plus 255
// values each way).  The input caption stands in the band (35, 92) ..
// (270, 108) above it, centred and spread: after each character
// (band - caption - 50) / (characters - 1) extra pixels, so letter i's pen
// stands at the band's centre less half the spread width, plus the advance
// of the letters before it and i extra spaces.  The output caption stands
// right of the box one letter per line of 15 pixels (12 beyond 12 letters),
// the lines centred on the box's height, each letter centred in (288 .. 298)
// of its line.  Every letter has the face's own shape.
TEST_F(GradCurvesPageInHost, TheAxisCaptionsAreSpreadAndStackedInTheirFace) {
    struct Case {
        int command;  // 0: the grey channel shown at start
        std::string input, output;
    };
    const Case cases[] = {{0, "Gray input", "Gray output"}, {32788, "Green input", "Green output"}};
    constexpr RECT kBox{25, 110, 280, 365};
    constexpr RECT kBand{kBox.left + 10, kBox.top - 18, kBox.right - 10, kBox.top - 2};
    const CaptionFace face;
    ASSERT_GT(face.height, 8);

    SpiedFilter filter(*host_, "GradCurves");
    auto page = OpenShown(filter, "GradCurves");
    ASSERT_TRUE(page);
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        if (c.command != 0) SendMessageA(editor, WM_COMMAND, c.command, 0);
        UpdateWindow(editor);
        const platform::WindowPixels shown = platform::HeadlessWindowPixels(editor);
        testsupport::Picture client;
        client.width = shown.width;
        client.height = shown.height;
        client.bgr = shown.bgr;
        ASSERT_GE(client.width, 310);

        // The input caption: each letter where the spreading puts it.
        const int count = static_cast<int>(c.input.size());
        const int natural = face.Advance(c.input, c.input.size());
        const int bandWidth = kBand.right - kBand.left;
        const int extra = (bandWidth - natural - 50) / (count - 1);
        ASSERT_GT(extra, 5) << "the English captions spread apart";
        const double start = kBand.left + (bandWidth - (natural + count * extra)) / 2.0;
        const double textTop = kBand.top + (kBand.bottom - kBand.top - face.height) / 2.0;
        const std::vector<RECT> columns = CaptionLetterColumns(client, RECT{kBand.left - 8, 86, kBand.right + 4, 109});
        std::vector<size_t> letters;
        for (size_t i = 0; i < c.input.size(); ++i)
            if (c.input[i] != ' ') letters.push_back(i);
        std::string runs;
        for (const RECT& run : columns) runs += " " + std::to_string(run.left) + ".." + std::to_string(run.right);
        ASSERT_EQ(columns.size(), letters.size()) << "one run of ink per letter, found" << runs;
        for (size_t k = 0; k < letters.size(); ++k) {
            const size_t i = letters[k];
            const CaptionInk alone = face.Letter(c.input[i]);
            const CaptionInk drawn = CaptionInkIn(client, RECT{columns[k].left, 86, columns[k].right, 109});
            const double pen = start + face.Advance(c.input, i) + static_cast<double>(i) * extra;
            EXPECT_NEAR(drawn.left, pen + alone.left, 1.0) << "'" << c.input[i] << "' (" << i << ")";
            EXPECT_NEAR(drawn.top, textTop + alone.top, 1.0) << "'" << c.input[i] << "'";
            EXPECT_EQ(drawn.rows, alone.rows) << "'" << c.input[i] << "' in the caption face";
        }

        // The output caption: one letter per line, each in its own line.
        const int lines = static_cast<int>(c.output.size());
        const int line = lines > 12 ? 12 : 15;
        const int top = kBox.top + (kBox.bottom - kBox.top - lines * line) / 2;
        for (int i = 0; i < lines; ++i) {
            const char letter = c.output[static_cast<size_t>(i)];
            const RECT cell{kBox.right + 8, top + i * line, kBox.right + 18, top + (i + 1) * line};
            const CaptionInk drawn = CaptionInkIn(client, RECT{cell.left - 4, cell.top, cell.right + 4, cell.bottom});
            if (letter == ' ') {
                EXPECT_TRUE(drawn.Empty()) << "line " << i;
                continue;
            }
            const CaptionInk alone = face.Letter(letter);
            const double left = cell.left + (10 - face.Advance(std::string(1, letter), 1)) / 2.0;
            const double lineTop = cell.top + (line - face.height) / 2.0;
            EXPECT_NEAR(drawn.left, left + alone.left, 1.0) << "line " << i << " '" << letter << "'";
            EXPECT_NEAR(drawn.top, lineTop + alone.top, 1.0) << "line " << i << " '" << letter << "'";
            EXPECT_EQ(drawn.rows, alone.rows) << "line " << i << " '" << letter << "' in the caption face";
        }
        EXPECT_TRUE(CaptionInkIn(client, RECT{kBox.right + 6, kBox.top - 8, kBox.right + 22, top}).Empty())
            << "nothing above the first line";
        EXPECT_TRUE(
            CaptionInkIn(client, RECT{kBox.right + 6, top + lines * line, kBox.right + 22, kBox.bottom + 6}).Empty())
            << "nothing below the last";
    }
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
