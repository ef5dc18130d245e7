// Motion paths: directions, straight runs, the archived motion of the plain
// kinds (sub-pixel time stamps, destinations, acceleration, gravity) and the
// page's wait for the next pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/kernel/Random.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/runtime/paths/WaitingSequence.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/FreePositions.h"

namespace {

using testing_positions::kFree;
using testing_positions::PositionAt;

constexpr DWORD kMotionStart = 5000;

using testing_screens::PageScreen;

// An object on a page, and a description to start it on.
struct MotionScene {
    testing_pages::BarePage page;
    PageScreen screen{&page};
    ActiveObject object{&screen, 0};

    MotionScene() { page.SetMaxWaitTo(0xFFFFFFFFu); }

    // The smallest wait the page was asked for; 0xFFFFFFFF for none.
    unsigned long MaxWait() { return page.MaxWait(); }

    // A straight-run description from (0, 0) at the speed and direction.
    static std::unique_ptr<LinearIPath> Run(int speed, int direction) {
        auto path = std::make_unique<LinearIPath>();
        path->SetIniPos(PositionAt(0, 0));
        path->SetIniSpeed(new Value(speed));
        path->SetIniDir(new Value(direction));
        return path;
    }
    std::unique_ptr<ActIPath> Start(IPath* path) { return std::make_unique<ActIPath>(&object, path, kMotionStart); }
};

TEST(Path, CalcDirectionQuantisesToTheRing) {
    struct Case {
        CPoint32 v;
        int direction;
    };
    for (const Case& c : std::vector<Case>{{{0, 0}, 0},
                                           {{10, 0}, 0},
                                           {{10, 10}, 4},
                                           {{0, 10}, 8},
                                           {{-10, 0}, 16},
                                           {{0, -10}, 24},
                                           {{10, -1}, 0},
                                           {{10, -3}, 31},
                                           {{3, 4}, 5},
                                           {{-4, -3}, 19},
                                           {{-10, 3}, 15},
                                           {{3, 10}, 7},
                                           {{INT32_MIN, INT32_MIN}, 20}}) {
        EXPECT_EQ(Path::CalcDirection(c.v), c.direction) << c.v.x << "," << c.v.y;
    }
}

TEST(Path, ImmediateAndLinearPaths) {
    ImmediatePath stand(7, -3);
    EXPECT_EQ(stand.PositionAt(123), CPoint32(7, -3));
    EXPECT_EQ(stand.CurrentDirection(123), 0);
    EXPECT_EQ(stand.NewIPath(nullptr, 1), 1);

    // 100 px/s from (0, 0) to (200, 50): x is the major axis.
    LinearPath run(1000, 100, CPoint32(0, 0), CPoint32(200, 50));
    EXPECT_EQ(run.CurrentDirection(0), Path::CalcDirection(CPoint32(200, 50)));
    EXPECT_EQ(run.PositionAt(1000), CPoint32(0, 0));
    EXPECT_EQ(run.PositionAt(2000), CPoint32(100, 25));
    // An earlier time answers the later position.
    EXPECT_EQ(run.PositionAt(1500), CPoint32(100, 25));
    EXPECT_EQ(run.PositionAt(9000), CPoint32(200, 50));

    // Backwards along y; a zero minor delta lands on the target's coordinate.
    LinearPath down(0, 10, CPoint32(5, 0), CPoint32(5, -100));
    EXPECT_EQ(down.PositionAt(2000), CPoint32(5, -20));
    // Ten minutes at a high speed stay exact (the product passes 32 bits).
    LinearPath far(0, 100000, CPoint32(0, 0), CPoint32(INT32_MAX, 0));
    EXPECT_EQ(far.PositionAt(600000), CPoint32(60000000, 0));
}

TEST(ActIPath, VelocityOfDirections) {
    struct Case {
        int direction;
        int vx, vy;
    };
    for (const Case& c : std::vector<Case>{{0, 8, 0}, {4, 8, 8}, {12, -8, 8}, {5, 6, 8}, {21, -6, -8}, {24, 0, -8}}) {
        MotionScene scene;
        ImmedIPath path;
        path.SetIniSpeed(new Value(8));
        path.SetIniDir(new Value(c.direction));
        auto ap = scene.Start(&path);
        EXPECT_EQ(ap->m_nVx, c.vx) << c.direction;
        EXPECT_EQ(ap->m_nVy, c.vy) << c.direction;
    }
}

TEST(LinearIPath, MovesExactlyOverManyShortTurns) {
    struct Case {
        int speed;
        int direction;
        DWORD duration;
        int turn;  // ms between turns; 0: asked once
        CPoint32 end;
    };
    for (const Case& c : std::vector<Case>{{100, 0, 1000, 0, {100, 0}},
                                           {100, 0, 1000, 7, {100, 0}},
                                           {100, 4, 1000, 3, {100, 100}},
                                           {37, 16, 2000, 11, {-74, 0}},
                                           // Ten minutes at speed 1000: 2.4e9 quarter-pixel ms.
                                           {1000, 0, 600000, 0, {600000, 0}},
                                           {1000, 20, 600000, 0, {-600000, -600000}}}) {
        MotionScene scene;
        auto path = MotionScene::Run(c.speed, c.direction);
        auto ap = scene.Start(path.get());
        if (c.turn)
            for (DWORD t = kMotionStart + c.turn; t < kMotionStart + c.duration; t += c.turn) ap->PositionAt(t);
        EXPECT_EQ(ap->PositionAt(kMotionStart + c.duration), c.end) << c.speed << " " << c.direction << " " << c.turn;
    }
}

TEST(LinearIPath, DestinationsStopTheObject) {
    {
        // Two destinations 2 px apart passed in one step: the first is taken
        // exactly, the second on the next turn, and the object stops there.
        MotionScene scene;
        auto path = MotionScene::Run(100, 0);
        path->AddDest(PositionAt(10, 0));
        path->AddDest(PositionAt(12, 0));
        auto ap = scene.Start(path.get());
        EXPECT_EQ(ap->PositionAt(kMotionStart + 1000), CPoint32(10, 0));
        EXPECT_EQ(ap->PositionAt(kMotionStart + 1010), CPoint32(12, 0));
        EXPECT_EQ(ap->m_nSpeed, 0);
        EXPECT_EQ(ap->m_bHasDest, 0);
        EXPECT_EQ(ap->PositionAt(kMotionStart + 5000), CPoint32(12, 0));
    }
    {
        // Only x fixed: the object stops when its x is reached, whatever y.
        MotionScene scene;
        auto path = MotionScene::Run(100, 4);
        path->AddDest(PositionAt(50, kFree));
        auto ap = scene.Start(path.get());
        EXPECT_EQ(ap->PositionAt(kMotionStart + 1000), CPoint32(50, 100));
        EXPECT_EQ(ap->m_nSpeed, 0);
    }
    {
        // Passing through: no clipping, and the speed is kept after the last.
        MotionScene scene;
        auto path = MotionScene::Run(100, 0);
        path->AddDest(PositionAt(10, 0));
        path->SetNostop();
        auto ap = scene.Start(path.get());
        EXPECT_EQ(ap->PositionAt(kMotionStart + 1000), CPoint32(100, 0));
        EXPECT_EQ(ap->m_nSpeed, 100);
        EXPECT_EQ(ap->PositionAt(kMotionStart + 2000), CPoint32(200, 0));
    }
    {
        // The object turns toward a destination off its direction and
        // arrives on it.
        MotionScene scene;
        auto path = MotionScene::Run(100, 16);
        path->AddDest(PositionAt(100, 50));
        auto ap = scene.Start(path.get());
        EXPECT_EQ(ap->m_nDirection, Path::CalcDirection(CPoint32(100, 50)));
        for (DWORD t = kMotionStart; t <= kMotionStart + 3000; t += 20) ap->PositionAt(t);
        EXPECT_EQ(CPoint32(ap->m_nX, ap->m_nY), CPoint32(100, 50));
        EXPECT_EQ(ap->m_nSpeed, 0);
    }
}

TEST(LinearIPath, AccelerationUpToTheMaximumSpeed) {
    MotionScene scene;
    auto path = MotionScene::Run(95, 0);
    path->SetAccel(new Value(10));
    path->SetMaxSpeed(100);
    auto ap = scene.Start(path.get());
    ap->PositionAt(kMotionStart + 1000);
    EXPECT_EQ(ap->m_nSpeed, 105);  // the maximum stops acceleration, it does not clamp
    ap->PositionAt(kMotionStart + 3000);
    EXPECT_EQ(ap->m_nSpeed, 105);

    // Speed bounds clamp; a negative acceleration slows down.
    MotionScene slow;
    auto braking = MotionScene::Run(50, 0);
    braking->SetAccel(new Value(-30));
    braking->SetSpeedVar(new Pair(20, 80));
    auto bp = slow.Start(braking.get());
    bp->PositionAt(kMotionStart + 500);
    EXPECT_EQ(bp->m_nSpeed, 35);
    bp->PositionAt(kMotionStart + 2000);
    EXPECT_EQ(bp->m_nSpeed, 20);
    EXPECT_EQ(bp->m_nVx, 20);
}

TEST(GravIPath, FallsUpToTheMaximumSpeed) {
    MotionScene scene;
    GravIPath path;
    path.SetIniPos(PositionAt(0, 1000));
    path.SetIniSpeed(new Value(0));
    path.SetGrav(100);
    path.SetMaxSpeed(150);
    auto ap = scene.Start(&path);
    EXPECT_EQ(path.PositionAt(ap.get(), kMotionStart + 1000), CPoint32(0, 1000));
    EXPECT_EQ(ap->m_nVy, -100);
    EXPECT_EQ(ap->m_nSpeed, 100);
    EXPECT_EQ(ap->m_nDirection, 24);
    // Falls 100 px in the next second, and the pull stops at 150.
    path.PositionAt(ap.get(), kMotionStart + 2000);
    EXPECT_EQ(ap->m_nY, 900);
    EXPECT_EQ(ap->m_nVy, -150);
    path.PositionAt(ap.get(), kMotionStart + 9000);
    EXPECT_EQ(ap->m_nVy, -150);
}

TEST(IPath, AsksThePageToTurnAtTheNextPixel) {
    struct Case {
        int speed;
        int direction;
        DWORD wait;
    };
    // One pixel takes 4000 / speed / entry ms, in every direction.
    for (const Case& c : std::vector<Case>{{100, 0, 10}, {100, 16, 10}, {100, 24, 10}, {100, 21, 10}, {-100, 0, 10}}) {
        MotionScene scene;
        auto path = MotionScene::Run(c.speed, c.direction);
        auto ap = scene.Start(path.get());
        ap->PositionAt(kMotionStart + 4);
        EXPECT_EQ(scene.MaxWait(), c.wait - 4) << c.speed << " " << c.direction;
    }
    MotionScene standing;
    auto still = MotionScene::Run(0, 0);
    auto ap = standing.Start(still.get());
    ap->PositionAt(kMotionStart + 4);
    EXPECT_EQ(standing.MaxWait(), 0xFFFFFFFFu);
}

using testing_paths::WaitingSequence;

TEST(IPath, TheLastDestinationReleasesOneWaitingCondition) {
    MotionScene scene;
    auto* sequence = new WaitingSequence(&scene.object);
    scene.object.SetSequence(sequence);
    auto path = MotionScene::Run(100, 0);
    path->AddDest(PositionAt(10, 0));
    path->AddDest(PositionAt(20, 0));
    auto ap = scene.Start(path.get());
    ap->PositionAt(kMotionStart + 150);  // passes the first only
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{1, 0, 1}));
    ap->PositionAt(kMotionStart + 300);
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{0, 0, 1}));
    ap->PositionAt(kMotionStart + 400);  // standing: nothing more is released
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{0, 0, 1}));

    // Standing kinds release a condition every turn.
    ImmedIPath stand;
    ActIPath still(&scene.object, &stand, kMotionStart);
    still.PositionAt(kMotionStart + 1);
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{0, 0, 0}));
    scene.object.SetSequence(nullptr);
}

// ChangeDir, through the random walk (which turns only with a deviation).
TEST(IPath, ChangeDirTurnsAtRandomAndSteersWithinTheDeviation) {
    struct Case {
        int direction;
        int steered;
    };
    // Toward (1000, 0), direction 0, with a deviation of -2..2 and no random
    // turns: a direction off by more than the deviation comes to its edge.
    for (const Case& c : std::vector<Case>{{8, 2}, {2, 2}, {31, 31}, {28, 30}, {0, 0}}) {
        MotionScene scene;
        RandIPath walk;
        walk.SetIniPos(PositionAt(0, 0));
        walk.SetIniSpeed(new Value(10));
        walk.SetIniDir(new Value(c.direction));
        walk.SetDirKeep(32767);
        walk.SetDirVar(new Pair(-2, 2));
        walk.AddDest(PositionAt(1000, 0));
        auto ap = scene.Start(&walk);
        ap->PositionAt(kMotionStart + 500);
        EXPECT_EQ(ap->m_nDirection, c.steered) << c.direction;
    }

    // Without resistance a turn comes once 100 ms have passed: the first
    // draws of seed 1 are 41 (41 % 3 > 0: turn) and 18467 (bit 1 set: +1).
    MotionScene scene;
    RandIPath walk;
    walk.SetIniSpeed(new Value(10));
    walk.SetIniDir(new Value(31));
    walk.SetDirVar(new Pair(-2, 2));
    auto ap = scene.Start(&walk);
    platform::crt::srand(1);
    ap->PositionAt(kMotionStart + 99);
    EXPECT_EQ(ap->m_nDirection, 31);
    ap->PositionAt(kMotionStart + 300);
    EXPECT_EQ(ap->m_nDirection, 0);
    EXPECT_EQ(ap->m_nVx, 10);
    EXPECT_EQ(ap->m_dwTimeDir, kMotionStart + 300);
}

TEST(JoystickIPath, FollowsTheDestinationNotYetTaken) {
    MotionScene scene;
    JoystickIPath path;
    path.SetIniPos(PositionAt(5, 6));
    path.AddDest(PositionAt(1, 1));  // taken at the start
    path.AddDest(PositionAt(30, kFree));
    auto ap = scene.Start(&path);
    EXPECT_EQ(ap->PositionAt(kMotionStart + 10), CPoint32(30, 6));
}

TEST(ActIPath, NewIPathSwitchesInPlace) {
    MotionScene scene;
    auto first = MotionScene::Run(100, 0);
    auto ap = scene.Start(first.get());
    ap->PositionAt(kMotionStart + 1000);
    // Without an initial position the object keeps its place.
    LinearIPath second;
    second.SetIniDir(new Value(8));
    EXPECT_EQ(ap->NewIPath(&second, kMotionStart + 1000), 0);
    EXPECT_EQ(ap->GetIPath(), &second);
    EXPECT_EQ(ap->PositionAt(kMotionStart + 2000), CPoint32(100, 100));
    EXPECT_EQ(ap->CurrentDirection(kMotionStart + 2000), 8);
}

}  // namespace
