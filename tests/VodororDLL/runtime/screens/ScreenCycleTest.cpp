// The drawing screen's cycle with real objects: dirty rectangles, drawing
// order, hit tests, removal and the copy to a headless window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

using Bgr = std::array<unsigned char, 3>;
constexpr Bgr kCycleWhite{255, 255, 255};
constexpr Bgr kCycleRed{0, 0, 200};
constexpr Bgr kCycleBlue{200, 0, 0};
constexpr Bgr kCycleGreen{0, 200, 0};
constexpr int kCycleSize = 64;

// A true-colour screen with its back buffer, as activation makes it.
class CycleScreen : public LiveScreen16M {
public:
    CycleScreen() : LiveScreen16M(nullptr, kCycleSize, kCycleSize, nullptr) { AllocateBitmap(); }
};

// An opaque one-colour square at a point, clickable.
struct Square {
    Square(LiveScreen& screen, short z, Bgr colour, CPoint32 at)
        : picture(20, 20, colour[2], colour[1], colour[0], 0), object(new ActiveObject(&screen, z)) {
        object->SetSequence(new FixedSequence(&picture, object));
        object->MoveTo(at, 0);
        object->SetObjectFlags(1);
    }
    bool Covers(int x, int y) const {
        const CPoint32 at = object->GetNewPosition();
        return x >= at.x && x < at.x + 20 && y >= at.y && y < at.y + 20;
    }
    UniPicture picture;
    ActiveObject* object;  // owned by the screen
};

class ScreenCycle : public testing::Test {
protected:
    ScreenCycle() : window(platform::CreateWindowRecord(nullptr, kCycleSize, kCycleSize)) {}
    ~ScreenCycle() override { DestroyWindow(window); }

    void Cycle(DWORD time = 1) { screen.AnimationCycle(window, time); }

    Bgr BufferPixel(int x, int y) const {
        const unsigned char* p = screen.GetCurrentBitmap()->GetDataRow(y, x);
        return Bgr{p[0], p[1], p[2]};
    }
    // Window rows run top-down, buffer rows bottom-up.
    Bgr WindowPixel(const platform::WindowPixels& pixels, int x, int y) const {
        const BYTE* p = pixels.At(x, kCycleSize - 1 - y);
        return Bgr{p[0], p[1], p[2]};
    }
    // The buffer and the window against an image composed pixel by pixel.
    void ExpectImage(const std::function<Bgr(int, int)>& expected) {
        const auto pixels = platform::HeadlessWindowPixels(window);
        for (int y = 0; y < kCycleSize; ++y) {
            for (int x = 0; x < kCycleSize; ++x) {
                ASSERT_EQ(BufferPixel(x, y), expected(x, y)) << "buffer " << x << "," << y;
                ASSERT_EQ(WindowPixel(pixels, x, y), expected(x, y)) << "window " << x << "," << y;
            }
        }
    }

    HWND window;
    CycleScreen screen;
};

TEST_F(ScreenCycle, MovingTheLowerObjectRedrawsOnlyItsOldAndNewAreas) {
    Square lower(screen, 1, kCycleRed, CPoint32(10, 10));
    Square upper(screen, 2, kCycleBlue, CPoint32(20, 20));
    Cycle();
    const auto composed = [&](int x, int y) { return upper.Covers(x, y) ? kCycleBlue : lower.Covers(x, y) ? kCycleRed : kCycleWhite; };
    ExpectImage(composed);

    // A pixel changed behind the screen's back, away from both objects, is
    // copied to the window only when something dirties it.
    unsigned char* marker = screen.GetCurrentBitmap()->GetDataRow(60, 2);
    marker[0] = kCycleGreen[0], marker[1] = kCycleGreen[1], marker[2] = kCycleGreen[2];
    lower.object->MoveTo(CPoint32(40, 30), 0);
    Cycle(2);
    const auto pixels = platform::HeadlessWindowPixels(window);
    EXPECT_EQ(WindowPixel(pixels, 2, 60), kCycleWhite) << "copied outside the dirty areas";
    marker[0] = marker[1] = marker[2] = 255;
    ExpectImage(composed);
    EXPECT_EQ(lower.object->GetCurrentPosition(), CPoint32(40, 30));
}

TEST_F(ScreenCycle, EqualZOrderPutsTheLaterObjectInFrontAndFindsItFirst) {
    Square first(screen, 3, kCycleRed, CPoint32(10, 10));
    Square later(screen, 3, kCycleBlue, CPoint32(15, 15));
    Cycle();
    ExpectImage([&](int x, int y) { return later.Covers(x, y) ? kCycleBlue : first.Covers(x, y) ? kCycleRed : kCycleWhite; });
    EXPECT_EQ(screen.GetObjectAt(CPoint32(17, 17)), later.object);
    EXPECT_EQ(screen.GetObjectAt(CPoint32(11, 11)), first.object);
    EXPECT_EQ(screen.GetObjectAt(CPoint32(50, 50)), nullptr);

    // Brought to the front within its z-order, the first object covers the
    // later one after the next cycle's re-sort.
    first.object->PutToFrontWithinSameZOrder();
    Cycle(2);
    EXPECT_EQ(first.object->GetZOrder(), 3);
    EXPECT_EQ(screen.GetObjectAt(CPoint32(17, 17)), first.object);
    ExpectImage([&](int x, int y) { return first.Covers(x, y) ? kCycleRed : later.Covers(x, y) ? kCycleBlue : kCycleWhite; });
}

TEST_F(ScreenCycle, AnUnchangedEmptyScreenCopiesNothing) {
    Cycle();
    const int presents = platform::WindowPresentCount(window);
    LiveScreen::sm_bIdle = true;
    Cycle(2);
    EXPECT_TRUE(LiveScreen::sm_bIdle);
    EXPECT_EQ(platform::WindowPresentCount(window), presents);

    // A changed buffer (after activation, say) redraws the whole screen.
    screen.GetCurrentBitmap()->SetChanged();
    Cycle(3);
    EXPECT_FALSE(LiveScreen::sm_bIdle);
}

TEST_F(ScreenCycle, AKilledObjectIsRepaintedFromWhatLiesBehind) {
    Square behind(screen, 1, kCycleRed, CPoint32(10, 10));
    Square killed(screen, 2, kCycleBlue, CPoint32(20, 20));
    Cycle();
    killed.object->Kill3();
    killed.object->Kill3();  // twice in one turn: still deleted once
    Cycle(2);
    EXPECT_EQ(screen.GetObjects().size(), 1u);
    ExpectImage([&](int x, int y) { return behind.Covers(x, y) ? kCycleRed : kCycleWhite; });
    EXPECT_EQ(screen.GetObjectAt(CPoint32(35, 35)), nullptr);
    EXPECT_GE(ActiveObject::PendingFreeCount(), 1);
    ActiveObject::ClearFree();
    EXPECT_EQ(ActiveObject::PendingFreeCount(), 0);
}

TEST_F(ScreenCycle, TheOnlyObjectKilledOrClippedAwayLeavesWhite) {
    Square only(screen, 1, kCycleRed, CPoint32(10, 10));
    Cycle();
    CRect2 nothing(0, 0, -1, -1);
    only.object->SetClipRect(&nothing);
    Cycle(2);
    ExpectImage([](int, int) { return kCycleWhite; });

    only.object->SetClipRect(static_cast<CRect2*>(nullptr));
    Cycle(3);
    ExpectImage([&](int x, int y) { return only.Covers(x, y) ? kCycleRed : kCycleWhite; });
    only.object->Kill3();
    Cycle(4);
    ExpectImage([](int, int) { return kCycleWhite; });
}

TEST_F(ScreenCycle, KillingTheClipObjectUnclipsTheOther) {
    Square clip(screen, 1, kCycleRed, CPoint32(0, 0));
    Square clipped(screen, 2, kCycleBlue, CPoint32(10, 10));
    clipped.object->SetClipRect(clip.object);
    Cycle();
    // Only the part over the clip object shows.
    ExpectImage([&](int x, int y) {
        return clipped.Covers(x, y) && clip.Covers(x, y) ? kCycleBlue : clip.Covers(x, y) ? kCycleRed : kCycleWhite;
    });
    EXPECT_EQ(screen.GetObjectAt(CPoint32(25, 25)), nullptr) << "outside the clip";

    clip.object->Kill3();
    Cycle(2);
    EXPECT_EQ(clipped.object->GetClip(), nullptr);
    Cycle(3);
    ExpectImage([&](int x, int y) { return clipped.Covers(x, y) ? kCycleBlue : kCycleWhite; });
    EXPECT_EQ(screen.GetObjectAt(CPoint32(25, 25)), clipped.object);
}

}  // namespace

namespace {

TEST_F(ScreenCycle, ManyDirtyAreasRedrawTheWholeScreen) {
    // 150 small squares, each moved two pixels: more dirty areas than the
    // screen walks, so it redraws the whole buffer (a pixel changed behind
    // its back far from every square is cleared too) and the image stays
    // right.
    std::vector<std::unique_ptr<UniPicture>> pictures;
    std::vector<ActiveObject*> objects;
    std::vector<CPoint32> places;
    for (int i = 0; i < 150; ++i) {
        pictures.push_back(std::make_unique<UniPicture>(2, 2, kCycleRed[2], kCycleRed[1], kCycleRed[0], 0));
        auto* object = new ActiveObject(&screen, 1);
        object->SetSequence(new FixedSequence(pictures.back().get(), object));
        places.emplace_back(4 * (i % 16), 4 * (i / 16));
        object->MoveTo(places.back(), 0);
        objects.push_back(object);
    }
    Cycle();
    unsigned char* marker = screen.GetCurrentBitmap()->GetDataRow(60, 62);
    marker[0] = kCycleGreen[0], marker[1] = kCycleGreen[1], marker[2] = kCycleGreen[2];
    for (size_t i = 0; i < objects.size(); ++i) {
        places[i].x += 2;
        objects[i]->MoveTo(places[i], 0);
    }
    Cycle(2);
    EXPECT_EQ(BufferPixel(62, 60), kCycleWhite);
    ExpectImage([&](int x, int y) {
        for (const CPoint32& at : places) {
            if (x >= at.x && x < at.x + 2 && y >= at.y && y < at.y + 2) return kCycleRed;
        }
        return kCycleWhite;
    });
    // The objects past the bound kept their areas too: moving the last one
    // alone afterwards clears exactly where it was.
    places.back().y += 2;
    objects.back()->MoveTo(places.back(), 0);
    Cycle(3);
    ExpectImage([&](int x, int y) {
        for (const CPoint32& at : places) {
            if (x >= at.x && x < at.x + 2 && y >= at.y && y < at.y + 2) return kCycleRed;
        }
        return kCycleWhite;
    });
    screen.KillAllActObjs();
    Cycle(4);
}

}  // namespace

namespace {

// A true-colour picture with a mask (soft edges when `soft`), or an opaque
// one; colours and mask from the seed.
std::unique_ptr<PDibPicture> PatternPicture(int width, int height, int seed, bool soft) {
    auto picture = std::make_unique<PDibPicture>(24, width, height, 1, soft ? 1 : 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = picture->GetDataRow(y);
        unsigned char* mask = soft ? picture->GetMaskRow(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = static_cast<unsigned char>(seed * 37 + x * 5);
            row[3 * x + 1] = static_cast<unsigned char>(seed * 11 + y * 7);
            row[3 * x + 2] = static_cast<unsigned char>(seed * 53 + x + y);
            if (mask) {
                const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
                mask[x] = edge == 0 ? 255 : edge == 1 ? 170 : edge == 2 ? 60 : 0;
            }
        }
    }
    return picture;
}

TEST_F(ScreenCycle, RedrawingDirtyAreasGivesTheImageOfAWholeRedraw) {
    // Soft-edged pictures moving a few pixels a turn over an opaque picture
    // and each other (their areas touch, overlap and merge), on one screen
    // drawn by dirty areas and one redrawn whole every turn.
    HWND otherWindow = platform::CreateWindowRecord(nullptr, kCycleSize, kCycleSize);
    {
        CycleScreen whole;
        const auto background = PatternPicture(kCycleSize, kCycleSize, 0, false);
        std::vector<std::unique_ptr<PDibPicture>> sprites;
        struct Mover {
            ActiveObject* objects[2];
            CPoint32 at;
            int dx, dy;
        };
        std::vector<Mover> movers;
        for (LiveScreen* s : {static_cast<LiveScreen*>(&screen), static_cast<LiveScreen*>(&whole)}) {
            auto* object = new ActiveObject(s, 0);
            object->SetSequence(new FixedSequence(background.get(), object));
            object->MoveTo(CPoint32(0, 0), 0);
        }
        for (int i = 0; i < 7; ++i) {
            sprites.push_back(PatternPicture(9 + i, 12 - i % 3, i + 1, true));
            Mover mover{{}, CPoint32(5 + 7 * i, 3 + 6 * (i % 4)), 1 + i % 3, i % 2 ? -2 : 1};
            for (int k = 0; k < 2; ++k) {
                auto* object = new ActiveObject(k == 0 ? static_cast<LiveScreen*>(&screen) : &whole,
                                                static_cast<short>(1 + i % 3));
                object->SetSequence(new FixedSequence(sprites.back().get(), object));
                object->MoveTo(mover.at, 0);
                mover.objects[k] = object;
            }
            movers.push_back(mover);
        }
        for (DWORD turn = 1; turn <= 40; ++turn) {
            screen.AnimationCycle(window, turn);
            whole.GetCurrentBitmap()->SetChanged();
            whole.AnimationCycle(otherWindow, turn);
            const auto pixels = platform::HeadlessWindowPixels(window);
            const auto at = [](const unsigned char* row, int x) { return Bgr{row[3 * x], row[3 * x + 1], row[3 * x + 2]}; };
            for (int y = 0; y < kCycleSize; ++y) {
                const unsigned char* ours = screen.GetCurrentBitmap()->GetDataRow(y);
                const unsigned char* theirs = whole.GetCurrentBitmap()->GetDataRow(y);
                for (int x = 0; x < kCycleSize; ++x) {
                    ASSERT_EQ(at(ours, x), at(theirs, x)) << "turn " << turn << " at " << x << "," << y;
                    ASSERT_EQ(WindowPixel(pixels, x, y), at(ours, x))
                        << "window, turn " << turn << " at " << x << "," << y;
                }
            }
            for (Mover& m : movers) {
                if (m.at.x + m.dx < -4 || m.at.x + m.dx > kCycleSize - 6) m.dx = -m.dx;
                if (m.at.y + m.dy < -4 || m.at.y + m.dy > kCycleSize - 6) m.dy = -m.dy;
                m.at = CPoint32(m.at.x + m.dx, m.at.y + m.dy);
                for (ActiveObject* object : m.objects) object->MoveTo(m.at, 0);
            }
        }
        screen.KillAllActObjs();
        whole.KillAllActObjs();
    }
    DestroyWindow(otherWindow);
}

}  // namespace

namespace {

TEST_F(ScreenCycle, ASoftSpriteMovingAFewPixelsRedrawsOneAreaAroundBothPlaces) {
    const auto sprite = PatternPicture(10, 10, 3, true);
    auto* object = new ActiveObject(&screen, 1);
    object->SetSequence(new FixedSequence(sprite.get(), object));
    object->MoveTo(CPoint32(10, 10), 0);
    Cycle(1);
    // A pixel changed behind the screen's back: repainted only when a dirty
    // area reaches it.
    const auto mark = [&](int x, int y) {
        unsigned char* p = screen.GetCurrentBitmap()->GetDataRow(y, x);
        p[0] = kCycleGreen[0], p[1] = kCycleGreen[1], p[2] = kCycleGreen[2];
    };

    // Columns 10-19 and 13-22, rows 10-19 and 12-21: (21, 10) lies in
    // neither place, inside the rectangle around both.
    mark(21, 10);
    object->MoveTo(CPoint32(13, 12), 0);
    Cycle(2);
    EXPECT_EQ(BufferPixel(21, 10), kCycleWhite);
    mark(30, 30);  // beyond both
    object->MoveTo(CPoint32(14, 12), 0);
    Cycle(3);
    EXPECT_EQ(BufferPixel(30, 30), kCycleGreen);
    screen.KillAllActObjs();
}

}  // namespace
