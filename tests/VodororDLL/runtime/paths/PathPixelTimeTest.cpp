// The time stamp an archived straight run keeps per moved pixel: whole
// milliseconds, 4000 / speed / table entry truncated, so at a speed that
// does not divide 1000 short turns gain on one long one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace {

constexpr DWORD kPixelTimeStart = 5000;

using testing_screens::PageScreen;

// An object on a page run by a straight run from (0, 0) at speed 75
// along +x (table entry 4): 0.3 px per ms.
struct Run75 {
    testing_pages::BarePage page;
    PageScreen screen{&page};
    ActiveObject object{&screen, 0};
    LinearIPath path;
    std::unique_ptr<ActIPath> run;

    Run75() {
        path.SetIniPos(
            new Position(new Value(0), new Value(0), Position::AbsRel::kAbsolute, Position::AbsRel::kAbsolute));
        path.SetIniSpeed(new Value(75));
        path.SetIniDir(new Value(0));
        run = std::make_unique<ActIPath>(&object, &path, kPixelTimeStart);
    }
};

TEST(LinearIPathPixelTime, ShortTurnsAtSeventyFiveGainAPixelInASecond) {
    {
        // One pixel moves the time stamp by 1 x 4000 / 75 / 4 = 53 / 4 = 13
        // whole ms, where 13.33 ms passed.
        Run75 scene;
        EXPECT_EQ(scene.run->PositionAt(kPixelTimeStart + 13), CPoint32(0, 0)) << "13 x 300 / 4000 is 0";
        EXPECT_EQ(scene.run->m_dwTimeX, kPixelTimeStart) << "nothing moved: the stamp stays";
        EXPECT_EQ(scene.run->PositionAt(kPixelTimeStart + 14), CPoint32(1, 0));
        EXPECT_EQ(scene.run->m_dwTimeX, kPixelTimeStart + 13);
    }
    // So pixel k is due at 13k + 0.33 ms, pixel 76 at 988.33 ms, within the
    // second; asked once, 1000 x 4 x 75 / 4000 = 75.
    struct Case {
        int turn;  // ms between turns; 0: asked once
        int x;     // after 1000 ms
    };
    for (const Case& c : std::vector<Case>{{0, 75}, {3, 76}, {1, 76}, {7, 76}}) {
        Run75 scene;
        if (c.turn != 0) {
            for (DWORD t = kPixelTimeStart + c.turn; t < kPixelTimeStart + 1000; t += c.turn) scene.run->PositionAt(t);
        }
        EXPECT_EQ(scene.run->PositionAt(kPixelTimeStart + 1000), CPoint32(c.x, 0)) << c.turn;
    }
}

}  // namespace
