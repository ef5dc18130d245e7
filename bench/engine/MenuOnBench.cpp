// Opening a scripted menu of 40 entries up to its first drawn frame:
// Page::MenuOn builds the menu window page, composes the popup's part
// pictures (left end, tiled middle, right end), makes a line per entry and
// places the window; then the menu page's screen draws its first frame into
// the headless window.  The closing of the previous menu and the page turn
// that lets its window page go are not timed.
//
// The peer is pixman doing the drawing part of the same work: composing the
// six part pictures from the same pieces at the same width, then the top,
// the 40 lines and the bottom into a frame of the popup's size.  Before
// timing, both benchmarks open the menu once and stop with an error unless
// it composed the same six part pictures, bytes equal, as pixman does of the
// same pieces (the popup's size is checked on every opening).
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
#include "bench/support/PicturePacking.h"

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
constexpr int kFrameHeight = kTop + kEntries * kLine + kBottom;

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
        for (PDibPicture* picture : pictures_) {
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
        if (popup->GetHeight() != kFrameHeight || popup->GetWidth() != kWidth) return false;
        Page* menuPage = popup->GetMenuPage();
        if (menuPage == nullptr || menuPage->GetScreen() == nullptr) return false;
        popup_ = popup;
        menuPage->GetScreen()->AnimationCycle(menuPage->GetAniWindow()->GetHWnd(), ++time_);
        return true;
    }
    // The open menu's popup (null before the first Open).
    const CommonObjectContext* Popup() const { return popup_; }
    // The pieces: part by part (kParts' order), left, middle, right.
    const std::vector<PDibPicture*>& Pictures() const { return pictures_; }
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
    std::vector<PDibPicture*> pictures_;
    DWORD time_ = 1000;
    CommonObjectContext* popup_ = nullptr;
};

// pixman: the six parts composed from left end, tiled middle and right end
// at the popup's width, then the top, 40 lines and the bottom into a frame.
// The pieces are the menu's own pictures, as x8r8g8b8 images.
class PixmanMenu {
public:
    explicit PixmanMenu(const std::vector<PDibPicture*>& pictures) {
        for (int part = 0; part < 6; ++part) {
            for (int side = 0; side < 3; ++side) pieces_.push_back(FromPicture(*pictures[part * 3 + side]));
            parts_.push_back(Make(kWidth, kHeights[part]));
            pixman_image_set_repeat(pieces_[part * 3 + 1].image, PIXMAN_REPEAT_NORMAL);
        }
        frame_ = Make(kWidth + 1, kFrameHeight + 1);
    }
    ~PixmanMenu() {
        for (Image& piece : pieces_) pixman_image_unref(piece.image);
        for (Image& part : parts_) pixman_image_unref(part.image);
        pixman_image_unref(frame_.image);
    }
    PixmanMenu(const PixmanMenu&) = delete;
    PixmanMenu& operator=(const PixmanMenu&) = delete;

    void Compose() {
        for (int part = 0; part < 6; ++part) {
            pixman_image_t* target = parts_[part].image;
            const int h = kHeights[part];
            pixman_image_composite32(PIXMAN_OP_SRC, pieces_[part * 3].image, nullptr, target, 0, 0, 0, 0, 0, 0, kEnd,
                                     h);
            pixman_image_composite32(PIXMAN_OP_SRC, pieces_[part * 3 + 1].image, nullptr, target, 0, 0, 0, 0, kEnd, 0,
                                     kWidth - 2 * kEnd, h);
            pixman_image_composite32(PIXMAN_OP_SRC, pieces_[part * 3 + 2].image, nullptr, target, 0, 0, 0, 0,
                                     kWidth - kEnd, 0, kEnd, h);
        }
        int y = 0;
        pixman_image_composite32(PIXMAN_OP_SRC, parts_[0].image, nullptr, frame_.image, 0, 0, 0, 0, 0, y, kWidth, kTop);
        y += kTop;
        for (int i = 0; i < kEntries; ++i, y += kLine) {
            pixman_image_composite32(PIXMAN_OP_SRC, parts_[1].image, nullptr, frame_.image, 0, 0, 0, 0, 0, y, kWidth,
                                     kLine);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, parts_[4].image, nullptr, frame_.image, 0, 0, 0, 0, 0, y, kWidth,
                                 kBottom);
        benchmark::DoNotOptimize(frame_.bits.data());
    }
    // The part's pixel (x, y from the top).
    benchsupport::Colour PartAt(int part, int x, int y) const {
        return Colour(parts_[part].bits[static_cast<size_t>(y) * kWidth + x]);
    }

private:
    static benchsupport::Colour Colour(uint32_t v) {
        return {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF)};
    }
    struct Image {
        std::vector<uint32_t> bits;
        pixman_image_t* image = nullptr;
    };
    static Image Make(int width, int height) {
        Image made;
        made.bits.assign(static_cast<size_t>(width) * height, 0);
        made.image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, made.bits.data(), width * 4);
        return made;
    }
    // The picture's rows (bottom-up, blue, green, red) as top-down pixels.
    static Image FromPicture(const PDibPicture& picture) {
        const int width = picture.GetXSize(), height = picture.GetYSize();
        Image made = Make(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = picture.GetDataRow(height - 1 - y, x);
                made.bits[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
            }
        }
        return made;
    }

    std::vector<Image> pieces_, parts_;
    Image frame_;
};

// True when the opened menu composed the same six part pictures as pixman
// does, bytes equal (both copy the same opaque pieces); otherwise the
// benchmark stops with the first part that differs.  The menu is closed
// again after.
bool SameParts(benchmark::State& state, MenuScene& scene) {
    if (!scene.Ready()) {
        state.SkipWithError("the page did not start");
        return false;
    }
    if (!scene.Open()) {
        state.SkipWithError("the menu did not open");
        return false;
    }
    PixmanMenu pixman(scene.Pictures());
    pixman.Compose();
    bool same = true;
    for (int part = 0; part < 6 && same; ++part) {
        const int height = kHeights[part];
        const std::string name = std::string("part ") + kParts[part];
        same = benchsupport::SameAsPeer(state, name, scene.Popup()->GetPartPicture(part), kWidth, height,
                                        [&pixman, part](int x, int y) { return pixman.PartAt(part, x, y); });
    }
    scene.Close();
    return same;
}

void BM_MenuOnFortyEntriesToFirstFrame(benchmark::State& state) {
    MenuScene scene;
    if (!SameParts(state, scene)) return;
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

void BM_Peer_PixmanComposeFortyLineMenu(benchmark::State& state) {
    MenuScene scene;
    if (!SameParts(state, scene)) return;
    PixmanMenu pixman(scene.Pictures());
    for (auto _ : state) pixman.Compose();
}
BENCHMARK(BM_Peer_PixmanComposeFortyLineMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
