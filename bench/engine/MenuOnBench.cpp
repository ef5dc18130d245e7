// Opening a scripted menu of 40 entries up to its first drawn frame:
// Page::MenuOn builds the menu window page, composes the popup's part
// pictures (left end, tiled middle, right end), makes a line per entry and
// places the window; then the menu page's screen draws its first frame into
// the headless window.  The closing of the previous menu and the page turn
// that lets its window page go are not timed.
//
// The peer is pixman doing the drawing part of the same work: composing the
// six part pictures from the same pieces at the same width, then the top,
// the 40 lines and the bottom into a frame of the popup's size.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"

namespace {

constexpr int kEntries = 40;
// The pieces: ends 8 wide, middles 4 wide; the top 6, lines 20, the bottom
// 4 high; the popup kWidth wide.
constexpr int kEnd = 8;
constexpr int kMiddle = 4;
constexpr int kTop = 6;
constexpr int kLine = 20;
constexpr int kBottom = 4;
constexpr int kWidth = 200;

const char* const kParts[] = {"top", "line", "lineActive", "lineFocus", "bottom", "separator"};
const int kHeights[] = {kTop, kLine, kLine, kLine, kBottom, 3};

SimpString* S(const std::string& text) { return new SimpString(text.c_str()); }

// The page "Start" in a window, with a menu "m" of 40 entries whose pieces
// are pictures of the project.  The entries' texts have no font; their
// right space makes the lines kWidth wide.
class MenuScene {
public:
    MenuScene() {
        DObject::UseMemoryPool(nullptr);
        platform::SetHeadlessScreenSize(1280, 1024);
        project_->SetColorMode(Project::kColor16M);
        DynaPage* start = AddScript("Start", 640, 480);
        AddScript("WinDynaMenuPage", 100, 100);
        for (int part = 0; part < 6; ++part) {
            for (const char* side : {"l", "m", "r"}) {
                const int width = side[0] == 'm' ? kMiddle : kEnd;
                auto* picture = new PDibPicture(24, width, kHeights[part], 1, 0);
                picture->Clear(static_cast<unsigned char>(40 * part), 100, side[0] == 'm' ? 200 : 50, 255);
                picture->SetName((std::string(kParts[part]) + side).c_str());
                project_->AddPicture(picture);
                pictures_.push_back(picture);
            }
        }
        auto* menu = new DynaMenu("m");
        menu->SetTopPics(S("topl"), S("topm"), S("topr"));
        menu->SetCenterInactPics(S("linel"), S("linem"), S("liner"));
        menu->SetCenterActPics(S("lineActivel"), S("lineActivem"), S("lineActiver"));
        menu->SetCenterFocusPics(S("lineFocusl"), S("lineFocusm"), S("lineFocusr"));
        menu->SetBottomPics(S("bottoml"), S("bottomm"), S("bottomr"));
        menu->SetSeparatorPics(S("separatorl"), S("separatorm"), S("separatorr"));
        menu->SetPosition(300, 600);
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "entry" + std::to_string(i);
            auto* entry = new DynaMenuEntry(name.c_str());
            entry->SetText(S("Entry " + std::to_string(i)));
            entry->SetRightspace(kWidth);
            start->AddMenuEntry(entry);
            menu->AddEntry(S(name), false);
        }
        start->AddMenu(menu);
        Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Start", "", &slot_, nullptr);
    }
    ~MenuScene() {
        if (slot_ != nullptr) {
            slot_->MenuOff("m");
            slot_->Kill();
        }
        for (Picture* picture : pictures_) {
            project_->RemovePicture(picture);
            picture->Kill();
        }
    }
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    bool Ready() const { return slot_ != nullptr; }
    // MenuOn and the menu page's first frame; false when nothing opened.
    bool Open() {
        ActiveMenu* menu = slot_->MenuOn("m", nullptr);
        if (menu == nullptr || menu->GetContextMenu() == nullptr) return false;
        CommonObjectContext* popup = menu->GetContextMenu();
        if (popup->GetHeight() != kTop + kEntries * kLine + kBottom || popup->GetWidth() != kWidth) return false;
        Page* menuPage = popup->GetMenuPage();
        if (menuPage == nullptr || menuPage->GetScreen() == nullptr) return false;
        menuPage->GetScreen()->AnimationCycle(menuPage->GetAniWindow()->GetHWnd(), ++time_);
        return true;
    }
    // Closes the menu and lets a turn take its window page away.
    void Close() {
        slot_->MenuOff("m");
        slot_->Run();
    }

private:
    DynaPage* AddScript(const char* name, short width, short height) {
        auto* script = new DynaPage(name);
        script->SetSize(width, height);
        script->SetColorMode(DynaPage::kColorModeTrueColor);
        script->SetProject(project_.get());
        project_->AddPage(script);
        return script;
    }

    std::unique_ptr<Project> project_{new Project};
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    Page* slot_ = nullptr;
    std::vector<Picture*> pictures_;
    DWORD time_ = 1000;
};

void BM_MenuOnFortyEntriesToFirstFrame(benchmark::State& state) {
    MenuScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the page did not start");
        return;
    }
    for (auto _ : state) {
        if (!scene.Open()) {
            state.SkipWithError("the menu did not open");
            return;
        }
        state.PauseTiming();
        scene.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuOnFortyEntriesToFirstFrame)->Unit(benchmark::kMicrosecond);

// pixman: the six parts composed from left end, tiled middle and right end
// at the popup's width, then the top, 40 lines and the bottom into a frame.
void BM_Peer_PixmanComposeFortyLineMenu(benchmark::State& state) {
    struct Piece {
        std::vector<uint32_t> bits;
        pixman_image_t* image = nullptr;
    };
    const auto make = [](int width, int height, uint32_t colour) {
        Piece piece;
        piece.bits.assign(static_cast<size_t>(width) * height, colour);
        piece.image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, piece.bits.data(), width * 4);
        return piece;
    };
    std::vector<Piece> pieces;
    std::vector<Piece> parts;
    for (int part = 0; part < 6; ++part) {
        pieces.push_back(make(kEnd, kHeights[part], 0x00336699u));
        pieces.push_back(make(kMiddle, kHeights[part], 0x0099aaccu));
        pieces.push_back(make(kEnd, kHeights[part], 0x00336699u));
        parts.push_back(make(kWidth, kHeights[part], 0));
    }
    for (int part = 0; part < 6; ++part) pixman_image_set_repeat(pieces[part * 3 + 1].image, PIXMAN_REPEAT_NORMAL);
    const int height = kTop + kEntries * kLine + kBottom;
    Piece frame = make(kWidth + 1, height + 1, 0);
    for (auto _ : state) {
        for (int part = 0; part < 6; ++part) {
            pixman_image_t* target = parts[part].image;
            const int h = kHeights[part];
            pixman_image_composite32(PIXMAN_OP_SRC, pieces[part * 3].image, nullptr, target, 0, 0, 0, 0, 0, 0, kEnd,
                                     h);
            pixman_image_composite32(PIXMAN_OP_SRC, pieces[part * 3 + 1].image, nullptr, target, 0, 0, 0, 0, kEnd, 0,
                                     kWidth - 2 * kEnd, h);
            pixman_image_composite32(PIXMAN_OP_SRC, pieces[part * 3 + 2].image, nullptr, target, 0, 0, 0, 0,
                                     kWidth - kEnd, 0, kEnd, h);
        }
        int y = 0;
        pixman_image_composite32(PIXMAN_OP_SRC, parts[0].image, nullptr, frame.image, 0, 0, 0, 0, 0, y, kWidth, kTop);
        y += kTop;
        for (int i = 0; i < kEntries; ++i, y += kLine) {
            pixman_image_composite32(PIXMAN_OP_SRC, parts[1].image, nullptr, frame.image, 0, 0, 0, 0, 0, y, kWidth,
                                     kLine);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, parts[4].image, nullptr, frame.image, 0, 0, 0, 0, 0, y, kWidth,
                                 kBottom);
        benchmark::DoNotOptimize(frame.bits.data());
    }
    for (Piece& piece : pieces) pixman_image_unref(piece.image);
    for (Piece& piece : parts) pixman_image_unref(piece.image);
    pixman_image_unref(frame.image);
}
BENCHMARK(BM_Peer_PixmanComposeFortyLineMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
