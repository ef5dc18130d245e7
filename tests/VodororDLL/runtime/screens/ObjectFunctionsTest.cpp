// The engine's object functions on a page with a drawing screen.
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/VodororDLL/support/TrueColourScreen.h"

namespace {

using testing_screens::TrueColourScreen;

// Fills in the inherited project and screen members, which gives the functions under test a page
// to work on.
struct ScreenTestPage : testing_pages::BarePage {
    ScreenTestPage(Project* project, LiveScreen* screen) {
        m_pProject = project;
        m_pScreen = screen;
    }
};

// The project knows two pictures by name, "ball" at 4 by 4 and "box" at 8 by 8. The different
// sizes let a hit test tell which one an object shows.
class ObjectFunctions : public testing::Test {
protected:
    ObjectFunctions() {
        project->GetPicturePool()->emplace("ball", &ball);
        project->GetPicturePool()->emplace("box", &box);
    }

    // The order matters. The screen is built on a page, and the page shown needs the screen, so a
    // first page without one breaks the circle. Members are destroyed in reverse, so the screen
    // goes before the pictures its objects point to.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    UniPicture ball{4, 4, 1, 2, 3, 0};
    UniPicture box{8, 8, 4, 5, 6, 0};
    ScreenTestPage page{project.get(), nullptr};
    TrueColourScreen screen{&page};
    ScreenTestPage shown{project.get(), &screen};
};

TEST_F(ObjectFunctions, ObjectsAreMadeByNameShownMovedAndKilled) {
    ActiveObject* object = VodororCreateActiveObject(project.get(), &shown, 10, 20, "ball", 3);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetScreen(), &screen);
    EXPECT_EQ(object->GetZOrder(), 3);
    EXPECT_EQ(object->GetSequence()->GetActiveObject(), object);
    VodororSetObjectFlags(object, 1);
    screen.AnimationCycle(nullptr, 1);
    EXPECT_EQ(object->GetCurrentPic(), &ball);
    // The ball at (10, 20) covers 10 to 13 across and 20 to 23 down, so the point lies inside.
    EXPECT_EQ(screen.GetObjectAt(CPoint32(11, 21)), object);

    VodororObjectSetPicture(project.get(), object, "box");
    VodororObjectSetPicture(project.get(), object, "nothing");  // keeps the box
    VodororMoveObject(object, 30, 40, 0);
    screen.AnimationCycle(nullptr, 2);
    EXPECT_EQ(object->GetCurrentPic(), &box);
    EXPECT_EQ(object->GetCurrentPosition(), CPoint32(30, 40));
    // This is the last pixel of the box, 30 + 7 and 40 + 7. The ball would end at (33, 43), so a
    // hit here also proves the change of picture.
    EXPECT_EQ(screen.GetObjectAt(CPoint32(37, 47)), object);

    VodororKillActObj(object);
    screen.AnimationCycle(nullptr, 3);
    // A single cycle after the kill call is enough to take the object off the screen.
    EXPECT_TRUE(screen.GetObjects().empty());
    // Removed objects wait to be freed, so the test releases them before it ends.
    ActiveObject::ClearFree();
}

// Each call has one unusable argument at a time, apart from the PDib call, so no other argument
// can account for the null result.
TEST_F(ObjectFunctions, UnknownNamesAndNullHandlesMakeNothing) {
    EXPECT_EQ(VodororCreateActiveObject(project.get(), &shown, 0, 0, "nothing", 0), nullptr);
    EXPECT_EQ(VodororCreateActiveObject(project.get(), &shown, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(VodororCreateActiveObject(nullptr, &shown, 0, 0, "ball", 0), nullptr);
    EXPECT_EQ(VodororCreateActiveObject(project.get(), nullptr, 0, 0, "ball", 0), nullptr);
    EXPECT_EQ(VodororCreateActiveObjectFromPicture(nullptr, 0, 0, &ball, 0), nullptr);
    EXPECT_EQ(VodororCreatePDibPicture(nullptr, nullptr, 0), nullptr);
    EXPECT_TRUE(screen.GetObjects().empty());
    // These calls return nothing to compare. Getting through them with a null object is the check.
    VodororKillActObj(nullptr);
    VodororMoveObject(nullptr, 1, 2, 0);
    VodororObjectSetPicture(project.get(), nullptr, "ball");
    VodororSetObjectFlags(nullptr, 1);
    VodororActObjContinue(nullptr);
}

TEST_F(ObjectFunctions, AnObjectFromAPictureShowsIt) {
    // No project is passed, as the picture is given directly and needs no lookup by name.
    ActiveObject* object = VodororCreateActiveObjectFromPicture(&shown, 5, 6, &box, -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetZOrder(), -1);
    screen.AnimationCycle(nullptr, 1);
    EXPECT_EQ(object->GetCurrentPic(), &box);
    EXPECT_EQ(object->GetCurrentPosition(), CPoint32(5, 6));
}

}  // namespace
