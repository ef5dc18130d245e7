// The random walk: turns only with a direction variance, moves for the time
// passed in the direction it then has, and accelerates as a straight run.
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include "Platform/kernel/Random.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace {

using K = Position::AbsRel;
constexpr DWORD kWalkStart = 5000;

struct WalkScene {
    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};
    ActiveObject object{&screen, 0};
};

// A walk from (0, 0) at the speed and direction.
void Walk(RandIPath& path, int speed, int direction) {
    path.SetIniPos(new Position(new Value(0), new Value(0), K::kAbsolute, K::kAbsolute));
    path.SetIniSpeed(new Value(speed));
    path.SetIniDir(new Value(direction));
}

TEST(RandIPath, TurnsOnlyWithADirectionVariance) {
    // Seed 1 draws 41 first (41 % 10 > 0: a turn after 1000 ms) and then
    // 18467 (bit 1 set: one step up, to direction 1).
    struct Case {
        bool variance;
        CPoint32 end;
        int direction;
    };
    for (const Case& c : {Case{false, {100, 0}, 0}, Case{true, {100, 25}, 1}}) {
        WalkScene scene;
        RandIPath path;
        Walk(path, 100, 0);
        if (c.variance) path.SetDirVar(new Pair(-2, 2));
        ActIPath ap(&scene.object, &path, kWalkStart);
        platform::crt::srand(1);
        // The whole second moves in the direction taken at its end.
        EXPECT_EQ(ap.PositionAt(kWalkStart + 1000), c.end) << c.variance;
        EXPECT_EQ(ap.m_nDirection, c.direction);
        // Without a variance nothing was drawn.
        if (!c.variance) {
            EXPECT_EQ(platform::crt::rand(), 41);
        }
    }
}

TEST(RandIPath, AcceleratesAndDrawsTheAccelerationAgain) {
    // The current acceleration is 0 (as a value drawn 0 would leave it):
    // no acceleration; with a variance the value is drawn again after the
    // first second, and the next turn accelerates from the start.
    struct Case {
        short accelVar;
        short accelAfter;
        short speedAfter;
    };
    for (const Case& c : {Case{0, 0, 95}, Case{1, 10, 115}}) {
        WalkScene scene;
        RandIPath path;
        Walk(path, 95, 0);
        path.SetAccel(new Value(10));
        path.SetAccelVar(c.accelVar);
        ActIPath ap(&scene.object, &path, kWalkStart);
        EXPECT_EQ(ap.m_nAccel, 10);
        ap.m_nAccel = 0;
        ap.PositionAt(kWalkStart + 1000);
        EXPECT_EQ(ap.m_nSpeed, 95);
        EXPECT_EQ(ap.m_nAccel, c.accelAfter);
        ap.PositionAt(kWalkStart + 2000);
        EXPECT_EQ(ap.m_nSpeed, c.speedAfter) << c.accelVar;
    }
}

}  // namespace
