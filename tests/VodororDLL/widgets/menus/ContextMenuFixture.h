#pragma once
// Pop-up menus on real pages on the headless backend: a 1280 x 1024 screen,
// the top page "Start" (640 x 600) in an engine window filling a frame
// whose client area starts at screen (100, 50), the window page "TagsPage" as a creator of menus in
// menu window pages, and the menu window pages themselves.  The test's part
// pieces are pictures of the project; every piece has its own colours by
// column and row, so a composed picture shows which piece went where.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/help/ContextHelpManager.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace ctxtest {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kHostX = 100;
constexpr int kHostY = 50;
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 600;

// One part's pieces: widths of the left end, the middle tile and the right
// end, and the height.
struct PartSize {
    int left;
    int middle;
    int right;
    int height;
};

// The colour (0xRRGGBB) of a piece's pixel: part, piece (0 left, 1 middle,
// 2 right), column and row, all distinct for small sizes.
inline DWORD PieceColour(int part, int piece, int x, int y) {
    return static_cast<DWORD>((part * 40 + piece * 12 + 10) << 16 | (x * 5 + 3) << 8 | (y * 7 + 1));
}

// The colour the composed part picture of that width has at (x, y): the
// left end, the middle tiled from the left end on, the right end at the
// right.
inline DWORD ComposedColour(int part, const PartSize& size, int width, int x, int y) {
    if (x < size.left) return PieceColour(part, 0, x, y);
    if (x >= width - size.right) return PieceColour(part, 2, x - (width - size.right), y);
    return PieceColour(part, 1, (x - size.left) % size.middle, y);
}

// The names of the pieces: "p<part><l|m|r>".
inline std::string PieceName(int part, int piece) {
    return "p" + std::to_string(part) + "lmr"[piece];
}

class ContextMenuTest : public testing::Test {
protected:
    ContextMenuTest() {
        platform::SetHeadlessScreenSize(kScreenWidth, kScreenHeight);
        platform::SetHeadlessVirtualScreen(RECT{0, 0, 0, 0});
        animSetTime(10000);
        project_->SetColorMode(Project::kColor16M);
        Script("Start", kPageWidth, kPageHeight);
        Script("TagsPage", kPageWidth, kPageHeight);
        for (const char* menu : {"WinMenuPage", "WinRecentMenuPage", "WinDynaMenuPage", "WinIconMenuPage",
                                 "WinZeroMenuPage", "WinToolbarMenuPage", "WinToolbarSubMenuPage",
                                 "WinFilterMenuPage"}) {
            Script(menu, 10, 10);
        }
    }
    ~ContextMenuTest() override {
        menus_.clear();
        if (slot_ != nullptr) slot_->Kill();
        for (auto& picture : pictures_) project_->RemovePicture(picture.get());
        ContextHelpManager::ClearOverrideHelp();
        platform::SetHeadlessCursorPos(0, 0);
        animSetTime(0);
    }

    void Script(const char* name, int width, int height) {
        auto* script = new DynaPage(name);
        script->SetSize(static_cast<short>(width), static_cast<short>(height));
        script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script->SetProject(project_.get());
        project_->AddPage(script);
    }

    // The top page in the host window.
    Page* MakeTop() {
        Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Start", "", &slot_, nullptr);
        top_ = slot_;
        // Mouse-in reaches the buttons of the active frame's pages only.
        if (top_ != nullptr) {
            ShowWindow(top_->m_hWnd, SW_SHOW);
            SetActiveWindow(frameWindow_.window);
        }
        return top_;
    }
    // A window page on the screen, child of the top page, with its client
    // area over the host's.
    Page* MakeWindowCreator() {
        Page* page = top_->ChildPage("TagsPage", nullptr, 0, 0, 0, nullptr, project_.get());
        if (page != nullptr) MoveWindow(page->m_hWnd, kHostX, kHostY, kPageWidth, kPageHeight, FALSE);
        return page;
    }

    // An opaque picture of the project under that name, coloured by
    // PieceColour.
    void AddPiece(int part, int piece, int width, int height) {
        auto picture = std::make_unique<PDibPicture>(24, width, height, 1, 1);
        picture->Clear(0, 0, 0, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const DWORD colour = PieceColour(part, piece, x, y);
                unsigned char* pixel = picture->GetDataRow(y, x);
                pixel[0] = static_cast<unsigned char>(colour);
                pixel[1] = static_cast<unsigned char>(colour >> 8);
                pixel[2] = static_cast<unsigned char>(colour >> 16);
            }
        }
        picture->SetName(PieceName(part, piece).c_str());
        project_->AddPicture(picture.get());
        pictures_.push_back(std::move(picture));
    }
    void AddPart(int part, const PartSize& size) {
        sizes_[part] = size;
        AddPiece(part, 0, size.left, size.height);
        AddPiece(part, 1, size.middle, size.height);
        AddPiece(part, 2, size.right, size.height);
    }
    // The pieces of the six parts (lines 12 high, top and bottom 5, the
    // separator 3).
    void AddParts() {
        AddPart(0, {4, 3, 5, 5});
        AddPart(1, {6, 7, 4, 12});
        AddPart(2, {3, 5, 6, 12});
        AddPart(3, {5, 4, 3, 12});
        AddPart(4, {2, 3, 7, 5});
        AddPart(5, {3, 2, 3, 3});
    }

    // A top-level menu of the parts made by the manager's page, opening at
    // (x, y); the fixture deletes it.
    CommonObjectContext* MakeMenu(CommonObjectEventManager* manager, int x, int y, const char* context = "0",
                                  int closeDelay = 500, const char* help = "") {
        std::string names[15];
        for (int part = 0; part < 5; ++part) {
            for (int piece = 0; piece < 3; ++piece) names[part * 3 + piece] = PieceName(part, piece);
        }
        auto menu = std::make_unique<CommonObjectContext>(
            manager, context, closeDelay, 100, names[0].c_str(), names[1].c_str(), names[2].c_str(),
            names[3].c_str(), names[4].c_str(), names[5].c_str(), names[6].c_str(), names[7].c_str(),
            names[8].c_str(), names[9].c_str(), names[10].c_str(), names[11].c_str(), names[12].c_str(),
            names[13].c_str(), names[14].c_str(), x, y, nullptr, help);
        menus_.push_back(std::move(menu));
        return menus_.back().get();
    }
    void SetSeparator(CommonObjectContext* menu) {
        menu->SetSeparatorPic(PieceName(5, 0).c_str(), PieceName(5, 1).c_str(), PieceName(5, 2).c_str());
    }

    // Compares a composed part picture with the pieces, pixel by pixel.
    void ExpectComposed(CommonObjectContext* menu, int part, int width) {
        SCOPED_TRACE("part " + std::to_string(part));
        PDibPicture* picture = menu->GetPartPicture(part);
        ASSERT_NE(picture, nullptr);
        const PartSize& size = sizes_[part];
        ASSERT_EQ(picture->GetXSize(), width);
        ASSERT_EQ(picture->GetYSize(), size.height);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* pixel = picture->GetDataRow(y, x);
                const DWORD shown = static_cast<DWORD>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
                ASSERT_EQ(shown, ComposedColour(part, size, width, x, y)) << "at " << x << "," << y;
            }
        }
    }

    // The mouse at page point (x, y) of the top page.
    void MouseAt(int x, int y) {
        platform::SetHeadlessCursorPos(kHostX + x, kHostY + kPageHeight - 1 - y);
        PostMessageA(top_->m_hWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>((kPageHeight - 1 - y) << 16 | x));
    }
    // A frame is drawn first: the page hit-tests the buttons drawn.
    void TurnAt(DWORD time) {
        animSetTime(time);
        Draw();
        top_->Run();
    }
    // Draws a frame of the top page's screen into the host window and takes
    // the window's pixels.
    void Draw() {
        top_->GetScreen()->AnimationCycle(top_->m_hWnd, ++frame_);
        shown_ = platform::HeadlessWindowPixels(top_->m_hWnd);
    }
    // The colour the host window showed at page point (x, y) in the last
    // frame drawn.
    DWORD Pixel(int x, int y) {
        const BYTE* bgr = shown_.At(x, kPageHeight - 1 - y);
        return static_cast<DWORD>(bgr[2]) << 16 | static_cast<DWORD>(bgr[1]) << 8 | bgr[0];
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    // The frame window on the screen with the engine window filling it.
    struct Frame {
        Frame() : window(platform::CreateWindowRecord(nullptr, kPageWidth, kPageHeight)) {
            MoveWindow(window, kHostX, kHostY, kPageWidth, kPageHeight, FALSE);
        }
        ~Frame() { DestroyWindow(window); }
        HWND window;
    } frameWindow_;
    RECT hostRect_{0, 0, kPageWidth, kPageHeight};
    AniWindow host_{frameWindow_.window, WS_CHILD, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    std::vector<std::unique_ptr<PDibPicture>> pictures_;
    PartSize sizes_[6]{};
    Page* slot_ = nullptr;
    Page* top_ = nullptr;
    DWORD frame_ = 1;
    platform::WindowPixels shown_;
    std::vector<std::unique_ptr<CommonObjectContext>> menus_;
};

}  // namespace ctxtest
