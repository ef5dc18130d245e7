// Sprites that hide each other: where they pile up the screen draws each
// only where nothing opaque in front lands, and must give the same bytes as
// drawing every object whole.  An object that tells its position changes
// makes a screen draw every object whole, which gives the picture to
// compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

constexpr int kCoverScreenWidth = 160;
constexpr int kCoverScreenHeight = 100;

class CoverScreen : public LiveScreen16M {
public:
    CoverScreen() : LiveScreen16M(nullptr, kCoverScreenWidth, kCoverScreenHeight, nullptr) { AllocateBitmap(); }

    // A cycle; answers whether it drew by stretches (found by the cover
    // pass) rather than every object whole.
    bool CycleByStretches(HWND window, DWORD time) {
        m_Cover.Reset(kCoverScreenWidth, kCoverScreenHeight);
        AnimationCycle(window, time);
        return m_Cover.Count() > 0;
    }
};

// A true-colour sprite with per-pixel transparency, rows coded as the
// sprite loader reads them: opaque runs, transparent runs, and stretches of
// pixels with weights of their own (some of them 0 or 255, which draw as
// opaque and transparent without being runs).
struct CodedSprite {
    std::vector<unsigned char> buffer;
    ObjectPicture picture{nullptr, "cover", "cover.bmp", "cover_m.bmp"};

    // Mostly opaque: nearly every stretch a run sharing weight 0, as in a
    // still background; opaque: every one.
    enum class Kind { kMixed, kMostlyOpaque, kOpaque };
    CodedSprite(int width, int height, unsigned seed, bool mostlyOpaque = false)
        : CodedSprite(width, height, seed, mostlyOpaque ? Kind::kMostlyOpaque : Kind::kMixed) {}
    CodedSprite(int width, int height, unsigned seed, Kind look) {
        const bool mostlyOpaque = look != Kind::kMixed;
        std::mt19937 random(seed);
        for (int row = 0; row < height; ++row) {
            std::vector<unsigned char> codes, colours;
            for (int x = 0; x < width;) {
                int n = std::min(width - x, 1 + static_cast<int>(random() % 40));
                if (look == Kind::kOpaque) {  // runs of two pixels or more
                    n = std::max(n, 2);
                    if (width - x - n < 2) n = width - x;
                }
                const int kind = look == Kind::kOpaque               ? 1
                                 : mostlyOpaque && random() % 8 != 0 ? 1
                                                                     : static_cast<int>(random() % 4);
                if (kind == 0) {
                    codes.push_back(static_cast<unsigned char>(0xC0 | (std::min(n, 64) - 1)));
                    x += std::min(n, 64);
                    continue;
                }
                const int k = kind == 1 && n >= 2 ? n : std::min(n, 64);
                if (kind == 1 && n >= 2) {  // a run sharing one weight, mostly 0
                    codes.push_back(static_cast<unsigned char>(k - 2));
                    codes.push_back(random() % 3 || mostlyOpaque ? 0 : static_cast<unsigned char>(random()));
                } else {
                    codes.push_back(static_cast<unsigned char>(0x80 | (k - 1)));
                    for (int i = 0; i < k; ++i) {
                        const unsigned r = random() % 4;
                        codes.push_back(r == 0 ? 0 : r == 1 ? 255 : static_cast<unsigned char>(random()));
                    }
                }
                for (int i = 0; i < 3 * k; ++i) colours.push_back(static_cast<unsigned char>(random()));
                x += k;
            }
            buffer.insert(buffer.end(), codes.begin(), codes.end());
            buffer.insert(buffer.end(), colours.begin(), colours.end());
        }
        picture.SetPicGeometry(static_cast<short>(width), static_cast<short>(height), static_cast<short>(width / 3),
                               static_cast<short>(height / 4), static_cast<short>(width), static_cast<short>(height));
        unsigned char* cursor = buffer.data();
        picture.LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }
};

void TellNobody(void*, int, int) {}

// Sprites narrow and wide (past 64 pixels), of mixed transparency.
std::vector<std::unique_ptr<CodedSprite>> MixedSprites(unsigned seed) {
    std::vector<std::unique_ptr<CodedSprite>> sprites;
    const int widths[] = {20, 64, 90, 33, 7};
    for (unsigned i = 0; i < 5; ++i)
        sprites.push_back(std::make_unique<CodedSprite>(widths[i], 15 + 9 * static_cast<int>(i), seed + i));
    return sprites;
}

CRect2 ClipRect(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    CRect2 clip;
    clip.left = left;
    clip.right = right;
    clip.bottom = bottom;
    clip.top = top;
    return clip;
}

// Two headless windows of the screen's size, for two screens to draw into.
struct WindowPair {
    HWND windows[2] = {platform::CreateWindowRecord(nullptr, kCoverScreenWidth, kCoverScreenHeight),
                       platform::CreateWindowRecord(nullptr, kCoverScreenWidth, kCoverScreenHeight)};
    WindowPair() = default;
    WindowPair(const WindowPair&) = delete;
    WindowPair& operator=(const WindowPair&) = delete;
    ~WindowPair() {
        for (HWND window : windows) DestroyWindow(window);
    }
};

// Whether the two screens' back buffers hold the same bytes; else the
// first pixel that differs.
::testing::AssertionResult SameBytes(LiveScreen& ours, LiveScreen& theirs) {
    for (int y = 0; y < kCoverScreenHeight; ++y) {
        const unsigned char* a = ours.GetCurrentBitmap()->GetDataRow(y);
        const unsigned char* b = theirs.GetCurrentBitmap()->GetDataRow(y);
        for (int x = 0; x < 3 * kCoverScreenWidth; ++x) {
            if (a[x] != b[x])
                return ::testing::AssertionFailure()
                       << "at " << x / 3 << "," << y << ": byte " << int{a[x]} << " against " << int{b[x]};
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ScreenCover, SpritesHidingEachOtherGiveTheBytesOfDrawingEveryObjectWhole) {
    // Sprites narrow and wide (past 64 pixels), some mirrored, some clipped
    // by a rectangle or another object, partly off the screen, over and
    // under opaque squares and over a still, mostly opaque background wider
    // than the screen (which leaves little of the dirty areas to clear),
    // moving a few at a time (dirty areas of several z-orders) and all at
    // once.
    const std::vector<std::unique_ptr<CodedSprite>> sprites = MixedSprites(40);
    UniPicture square(25, 18, 30, 160, 90, 0);
    CodedSprite background(kCoverScreenWidth + 30, kCoverScreenHeight - 10, 77, true);
    CRect2 clip = ClipRect(20, 10, 120, 70);

    const WindowPair pair;
    const HWND* windows = pair.windows;
    {
        CoverScreen covered, whole;
        for (LiveScreen* screen : {static_cast<LiveScreen*>(&covered), static_cast<LiveScreen*>(&whole)}) {
            auto* object = new ActiveObject(screen, 0);
            object->SetSequence(new FixedSequence(&background.picture, object));
            object->MoveTo(CPoint32(0, 12), 0);
        }
        struct Mover {
            ActiveObject* objects[2];
            CPoint32 at;
        };
        std::vector<Mover> movers;
        std::mt19937 random(9);
        const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        for (int i = 0; i < 80; ++i) {
            Mover mover{{}, CPoint32(pick(-50, kCoverScreenWidth + 20), pick(-40, kCoverScreenHeight + 10))};
            const short z = static_cast<short>(pick(0, 5));
            const bool isSquare = i % 9 == 4;
            for (int k = 0; k < 2; ++k) {
                auto* object = new ActiveObject(k == 0 ? static_cast<LiveScreen*>(&covered) : &whole, z);
                Picture* picture = isSquare ? static_cast<Picture*>(&square) : &sprites[i % sprites.size()]->picture;
                object->SetSequence(new FixedSequence(picture, object));
                object->MoveTo(mover.at, 0);
                if (i % 3 == 1) object->SetMirrorMode(1);
                if (i % 11 == 2) object->SetClipRect(&clip);
                if (i % 13 == 7) object->SetClipRect(movers[static_cast<size_t>(i - 3)].objects[k]);
                mover.objects[k] = object;
            }
            movers.push_back(mover);
        }
        movers[0].objects[1]->SetPoschangeCallback(TellNobody, nullptr);

        int byStretches = 0;
        for (DWORD turn = 1; turn <= 12; ++turn) {
            if (covered.CycleByStretches(windows[0], turn)) ++byStretches;
            whole.AnimationCycle(windows[1], turn);
            ASSERT_TRUE(SameBytes(covered, whole)) << "turn " << turn;
            // A few objects move each turn, every fourth turn all of them.
            for (size_t i = 0; i < movers.size(); ++i) {
                if (turn % 4 != 0 && pick(0, 5) != 0) continue;
                Mover& m = movers[i];
                m.at = CPoint32(m.at.x + pick(-6, 6), m.at.y + pick(-6, 6));
                for (ActiveObject* object : m.objects) object->MoveTo(m.at, 0);
            }
        }
        // Piled up enough for the cover pass in some turns at least (each
        // turn's dirty areas decide).
        EXPECT_GT(byStretches, 0);
    }
}

TEST(ScreenCover, AreasTheLowestObjectPaintsWholeGiveTheBytesOfClearingThemFirst) {
    // The lowest object, a still picture, paints some dirty areas whole
    // with opaque pixels, and those need no clearing.  Sprites move over it
    // and across its edges, so that an area it does not paint whole shows
    // their old pixels unless it is cleared.  The picture covers the screen
    // or a part of it, is clipped or mirrored, or has a few translucent and
    // transparent stretches.  The other screen's lowest object tells its
    // position changes, which makes that screen clear every area.
    const int hotX = (kCoverScreenWidth + 30) / 3, hotY = (kCoverScreenHeight + 30) / 4;
    struct Case {
        const char* name;
        CodedSprite::Kind look;
        CPoint32 at;
        bool clipped;
        bool mirrored;
    } cases[] = {
        {"over the screen", CodedSprite::Kind::kOpaque, CPoint32(hotX, hotY), false, false},
        {"over a part", CodedSprite::Kind::kOpaque, CPoint32(hotX + 40, hotY + 30), false, false},
        {"over the screen, clipped", CodedSprite::Kind::kOpaque, CPoint32(hotX, hotY), true, false},
        {"over a part, mirrored", CodedSprite::Kind::kOpaque, CPoint32(hotX - 50, hotY + 20), false, true},
        {"not opaque", CodedSprite::Kind::kMostlyOpaque, CPoint32(hotX, hotY), false, false},
    };
    const std::vector<std::unique_ptr<CodedSprite>> sprites = MixedSprites(60);
    CRect2 clip = ClipRect(10, 20, 130, 80);
    const WindowPair pair;
    const HWND* windows = pair.windows;
    for (const Case& c : cases) {
        CodedSprite background(kCoverScreenWidth + 30, kCoverScreenHeight + 30, 5, c.look);
        CoverScreen skipping, clearing;
        std::vector<ActiveObject*> movers[2];
        for (int k = 0; k < 2; ++k) {
            LiveScreen* screen = k == 0 ? static_cast<LiveScreen*>(&skipping) : &clearing;
            auto* object = new ActiveObject(screen, 0);
            object->SetSequence(new FixedSequence(&background.picture, object));
            object->MoveTo(c.at, 0);
            if (c.clipped) object->SetClipRect(&clip);
            if (c.mirrored) object->SetMirrorMode(1);
            if (k == 1) object->SetPoschangeCallback(TellNobody, nullptr);
            for (int i = 0; i < 6; ++i) {
                auto* sprite = new ActiveObject(screen, static_cast<short>(1 + i % 2));
                sprite->SetSequence(
                    new FixedSequence(&sprites[static_cast<size_t>(i) % sprites.size()]->picture, sprite));
                movers[k].push_back(sprite);
            }
        }
        std::mt19937 random(3);
        const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        std::vector<CPoint32> places;
        for (int i = 0; i < 6; ++i) places.emplace_back(pick(0, kCoverScreenWidth), pick(0, kCoverScreenHeight));
        for (DWORD turn = 1; turn <= 16; ++turn) {
            for (size_t i = 0; i < places.size(); ++i) {
                places[i] = CPoint32(places[i].x + pick(-9, 9), places[i].y + pick(-9, 9));
                for (int k = 0; k < 2; ++k) movers[k][i]->MoveTo(places[i], 0);
            }
            skipping.AnimationCycle(windows[0], turn);
            clearing.AnimationCycle(windows[1], turn);
            ASSERT_TRUE(SameBytes(skipping, clearing)) << c.name << ", turn " << turn;
        }
    }
}

}  // namespace
