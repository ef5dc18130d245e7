// Composing a pop-up menu's six part pictures at a line width of 400
// (CommonObjectContext::CalcPics): for each part the left end (6 wide), the
// middle piece (4 wide) tiled over the middle and the right end (6 wide),
// 24 bits with a mask, heights 8 (top, bottom), 16 (the three line parts)
// and 4 (separator).
//
// The peer: pixman clearing six r8g8b8 images of 400 x those heights and
// compositing the same pieces into each (left end, the middle repeated over
// the middle, right end).
//
// Before timing, both benchmarks compose the parts on both sides once and
// stop with an error unless every part is the same picture, bytes equal
// (both copy the same opaque pieces), and ours is opaque throughout.
//
// Counter "xPixman": CalcPics' time over pixman's on the same pieces, both
// timed in the same process one after the other (above 1: slower).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sources/DObject.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"
#include "bench/support/PicturePacking.h"
#include "bench/support/ScreenBenchPage.h"

namespace {

constexpr int kWidth = 400;
constexpr int kEnd = 6;
constexpr int kTile = 4;
constexpr int kHeights[6] = {8, 16, 16, 16, 8, 4};

std::string PieceName(int part, int piece) { return "menu" + std::to_string(part) + "lmr"[piece]; }

// A piece whose colours vary by part, piece, column and row, opaque.
std::unique_ptr<PDibPicture> MakePiece(int part, int piece, int width) {
    const int height = kHeights[part];
    auto picture = std::make_unique<PDibPicture>(24, width, height, 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = picture->GetDataRow(y, x);
            p[0] = static_cast<unsigned char>(part * 40 + x);
            p[1] = static_cast<unsigned char>(piece * 60 + y * 9);
            p[2] = static_cast<unsigned char>(200 - x * 7 - y);
            *picture->GetMaskRow(y, x) = 0;
        }
    }
    picture->SetName(PieceName(part, piece).c_str());
    return picture;
}

// A page (no window page: the menu lives on it) of a project that knows the
// pieces.
using BenchPage = bench_support::ScreenBenchPage;

struct Scene {
    Scene() {
        DObject::UseMemoryPool(nullptr);
        for (int part = 0; part < 6; ++part) {
            pieces.push_back(MakePiece(part, 0, kEnd));
            pieces.push_back(MakePiece(part, 1, kTile));
            pieces.push_back(MakePiece(part, 2, kEnd));
        }
        spacer = MakePiece(1, 0, 1);
        spacer->SetName("spacer");
        for (auto& piece : pieces) project->AddPicture(piece.get());
        project->AddPicture(spacer.get());
        page = std::make_unique<BenchPage>(project.get());
        manager = std::make_unique<CommonObjectEventManager>(page.get());
        std::string names[15];
        for (int i = 0; i < 15; ++i) names[i] = PieceName(i / 3, i % 3);
        menu = std::make_unique<CommonObjectContext>(
            manager.get(), "0", 500, 100, names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
            names[4].c_str(), names[5].c_str(), names[6].c_str(), names[7].c_str(), names[8].c_str(), names[9].c_str(),
            names[10].c_str(), names[11].c_str(), names[12].c_str(), names[13].c_str(), names[14].c_str(), 10, 400,
            nullptr, "");
        menu->SetSeparatorPic(PieceName(5, 0).c_str(), PieceName(5, 1).c_str(), PieceName(5, 2).c_str());
        // A line 1 wide with 399 to its right: the line width becomes 400.
        menu->AddContext("line", spacer.get(), 0, 0, kWidth - 1, true);
    }
    ~Scene() {
        menu.reset();
        manager.reset();
        page.reset();
        for (auto& piece : pieces) project->RemovePicture(piece.get());
        project->RemovePicture(spacer.get());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::unique_ptr<Project> project{new Project};
    std::vector<std::unique_ptr<PDibPicture>> pieces;
    std::unique_ptr<PDibPicture> spacer;
    std::unique_ptr<BenchPage> page;
    std::unique_ptr<CommonObjectEventManager> manager;
    std::unique_ptr<CommonObjectContext> menu;
};

// The pieces as pixman images (r8g8b8, rows top-down) and six 400-wide
// targets.
class PixmanParts {
public:
    explicit PixmanParts(const Scene& scene) {
        for (int part = 0; part < 6; ++part) {
            const int height = kHeights[part];
            for (int piece = 0; piece < 3; ++piece) {
                const PDibPicture& source = *scene.pieces[part * 3 + piece];
                const int width = source.GetXSize();
                const int stride = ((width * 3 + 3) / 4) * 4;
                auto& bits = bits_.emplace_back(static_cast<size_t>(stride * height / 4));
                auto* bytes = reinterpret_cast<unsigned char*>(bits.data());
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const unsigned char* p = source.GetDataRow(height - 1 - y, x);
                        unsigned char* q = bytes + y * stride + x * 3;
                        q[0] = p[0];
                        q[1] = p[1];
                        q[2] = p[2];
                    }
                }
                pixman_image_t* image =
                    pixman_image_create_bits(PIXMAN_r8g8b8, width, height, reinterpret_cast<uint32_t*>(bytes), stride);
                if (piece == 1) pixman_image_set_repeat(image, PIXMAN_REPEAT_NORMAL);
                pieces_.push_back(image);
            }
            auto& target = targetBits_.emplace_back(static_cast<size_t>(kTargetStride * height / 4));
            targets_.push_back(pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, height, target.data(), kTargetStride));
        }
    }
    ~PixmanParts() {
        for (pixman_image_t* image : pieces_) pixman_image_unref(image);
        for (pixman_image_t* image : targets_) pixman_image_unref(image);
    }
    PixmanParts(const PixmanParts&) = delete;
    PixmanParts& operator=(const PixmanParts&) = delete;

    void Compose() {
        static const pixman_color_t black{0, 0, 0, 0xFFFF};
        for (int part = 0; part < 6; ++part) {
            const int height = kHeights[part];
            const pixman_rectangle16_t all{0, 0, kWidth, static_cast<uint16_t>(height)};
            pixman_image_t* target = targets_[part];
            pixman_image_fill_rectangles(PIXMAN_OP_SRC, target, &black, 1, &all);
            pixman_image_composite32(PIXMAN_OP_OVER, pieces_[part * 3], nullptr, target, 0, 0, 0, 0, 0, 0, kEnd,
                                     height);
            pixman_image_composite32(PIXMAN_OP_OVER, pieces_[part * 3 + 1], nullptr, target, 0, 0, 0, 0, kEnd, 0,
                                     kWidth - 2 * kEnd, height);
            pixman_image_composite32(PIXMAN_OP_OVER, pieces_[part * 3 + 2], nullptr, target, 0, 0, 0, 0, kWidth - kEnd,
                                     0, kEnd, height);
        }
    }

    // Row y of the part's picture, counted from the top.
    const unsigned char* Row(int part, int y) const {
        return reinterpret_cast<const unsigned char*>(targetBits_[part].data()) + y * kTargetStride;
    }

private:
    static constexpr int kTargetStride = ((kWidth * 3 + 3) / 4) * 4;
    std::vector<std::vector<uint32_t>> bits_;
    std::vector<std::vector<uint32_t>> targetBits_;
    std::vector<pixman_image_t*> pieces_;
    std::vector<pixman_image_t*> targets_;
};

// True when CalcPics and pixman compose the same six parts; otherwise the
// benchmark stops with the first part that differs.
bool SameParts(benchmark::State& state, const Scene& scene) {
    scene.menu->CalcPics();
    PixmanParts pixman(scene);
    pixman.Compose();
    for (int part = 0; part < 6; ++part) {
        const int height = kHeights[part];
        const std::string name = "part " + std::to_string(part);
        const PDibPicture* ours = scene.menu->GetPartPicture(part);
        const auto peerAt = [&pixman, part](int x, int y) {
            const unsigned char* p = pixman.Row(part, y) + 3 * x;
            return benchsupport::Colour{p[0], p[1], p[2]};
        };
        if (!benchsupport::SameAsPeer(state, name, ours, kWidth, height, peerAt)) return false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (*ours->GetMaskRow(height - 1 - y, x) != 0) {
                    benchsupport::StopOnMismatch(state, name + " is not opaque at (" + std::to_string(x) + ", " +
                                                            std::to_string(y) + ") from the top, pixman's is");
                    return false;
                }
            }
        }
    }
    return true;
}

constexpr int kCompared = 1000;

template <class Fn>
double SecondsPer(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCompared; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCompared;
}

void ContextMenuCalcPics(benchmark::State& state) {
    Scene scene;
    CommonObjectContext* menu = scene.menu.get();
    if (menu->GetLineWidth() != kWidth) {
        state.SkipWithError("the line width is not 400");
        return;
    }
    if (!SameParts(state, scene)) return;
    for (auto _ : state) menu->CalcPics();
    PixmanParts pixman(scene);
    const double own = SecondsPer([menu] { menu->CalcPics(); });
    const double peer = SecondsPer([&pixman] { pixman.Compose(); });
    state.counters["xPixman"] = own / peer;
}
BENCHMARK(ContextMenuCalcPics);

void PixmanMenuParts(benchmark::State& state) {
    Scene scene;
    if (!SameParts(state, scene)) return;
    PixmanParts pixman(scene);
    for (auto _ : state) pixman.Compose();
}
BENCHMARK(PixmanMenuParts);

}  // namespace
