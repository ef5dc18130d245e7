// The jumping motion description: the object stands on the destination
// after the one it approaches, as far as that destination fixes it, and
// each turn releases the first condition waiting for the path.
#include "VodororDLL/runtime/paths/SplineIPath.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/runtime/paths/WaitingSequence.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/FreePositions.h"

namespace {

using testing_positions::kFree;
using testing_positions::PositionAt;

using testing_paths::WaitingSequence;

struct SplineScene {
    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};
    ActiveObject object{&screen, 0};
};

TEST(SplineIPath, JumpsToTheFixedCoordinatesOfTheNextDestination) {
    struct Case {
        std::vector<CPoint32> destinations;  // the first is the target taken at the start
        CPoint32 position;
    };
    for (const Case& c : std::vector<Case>{{{{50, 60}, {kFree, 200}}, {5, 200}},
                                           {{{50, 60}, {300, kFree}}, {300, 6}},
                                           {{{50, 60}, {300, 400}, {7, 8}}, {300, 400}},
                                           {{{50, 60}, {kFree, kFree}}, {5, 6}},
                                           {{{50, 60}}, {5, 6}},
                                           {{}, {5, 6}}}) {
        SplineScene scene;
        SplineIPath path;
        path.SetIniPos(PositionAt(5, 6));
        for (CPoint32 d : c.destinations) path.AddDest(PositionAt(d.x, d.y));
        ActIPath ap(&scene.object, &path, 1000);
        EXPECT_EQ(ap.PositionAt(1010), c.position) << c.destinations.size();
        // Time plays no part, and the path moves no further by itself.
        EXPECT_EQ(ap.PositionAt(90000), c.position);
    }
}

TEST(SplineIPath, EachTurnReleasesTheFirstWaitingCondition) {
    SplineScene scene;
    auto* sequence = new WaitingSequence(&scene.object);
    scene.object.SetSequence(sequence);
    SplineIPath path;
    path.SetIniPos(PositionAt(5, 6));
    path.AddDest(PositionAt(50, 60));
    path.AddDest(PositionAt(kFree, 200));
    ActIPath ap(&scene.object, &path, 1000);
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{1, 0, 1}));
    EXPECT_EQ(ap.PositionAt(1010), CPoint32(5, 200));
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{0, 0, 1}));
    ap.PositionAt(1020);
    EXPECT_EQ(sequence->Waiting(), (std::vector<short>{0, 0, 0}));
    scene.object.SetSequence(nullptr);
}

}  // namespace
