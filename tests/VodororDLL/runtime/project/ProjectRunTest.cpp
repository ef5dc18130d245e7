// The project at run time: the main loop, the main page and screen, screen
// activation, the mouse position, the sound set, the data buffer and the
// project lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/CompanionArchives.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "fixtures/runtime/PageRunStandIn.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using doubles::ScriptedPage;
using testing_projects::MakeProject;
using testing_projects::RunOneTurn;
using CreatedPageNames = std::vector<std::string>;

// Each row plays Run against scripted pages. The result is the answer of the page's last turn, so
// a page ending in turn 3 gives 10 * 3 = 30, and -1 stands for a run that found no page to make.
TEST(ProjectRun, RunsTheMainPageUntilItsSlotIsEmpty) {
    // A page that answers 10 x its turn and ends in the given turn.
    const auto endingIn = [](int last) {
        // last is captured by value because the returned function is called long after endingIn
        // has returned.
        return [last](ScriptedPage& page, int turn) {
            // End comes before the return, so the turn that ends the page still delivers its
            // answer, and Run has to hand on that one and not the answer of the turn before.
            if (turn == last) page.End();
            return 10 * turn;
        };
    };
    const struct {
        const char* label;
        // A null and an empty name both count as no name: with "" given and "Start" stored, the
        // stored page runs.
        const char* stored;  // the project's first page name
        const char* given;   // Run's first page
        std::map<std::string, doubles::PageTurn> pages;
        int result;
        CreatedPageNames created;
        bool box;
    } cases[] = {
        {"nothing named", nullptr, nullptr, {}, -1, {}, true},
        {"an empty name, none stored", nullptr, "", {}, -1, {}, true},
        {"an unknown page", nullptr, "Nowhere", {}, -1, {}, true},
        {"the stored page, ending in turn 3", "Start", nullptr, {{"Start", endingIn(3)}}, 30, {"Start"}, false},
        {"the stored page, ending in turn 1", "Start", "", {{"Start", endingIn(1)}}, 10, {"Start"}, false},
        {"the given page before the stored one", "Start", "Other", {{"Other", endingIn(2)}}, 20, {"Other"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto project = MakeProject();
        // The stored name may be null here, which leaves the project without a first page.
        project->SetFirstPage(c.stored);
        platform::RecordingMessageBoxes boxes;
        // Declared after the recorder it points to, so it is destroyed first and no box can reach
        // a dead recorder.
        platform::ScopedMessageBoxBackend backend(&boxes);
        doubles::PageRunServices services;
        // The row is const, so its pages are copied here; the services are then moved into the
        // scope that serves this row alone.
        services.pages = c.pages;
        doubles::ScopedPageRuns runs(std::move(services));
        doubles::PreparePages(*project);

        // Run gets no stored page directly; it has to choose between the given name and the one
        // set by SetFirstPage. The parameter string must reach the page unchanged, which the loop
        // below checks.
        EXPECT_EQ(project->Run(nullptr, c.given, "param"), c.result);

        CreatedPageNames created;
        for (const auto& creation : doubles::PageRuns().created) {
            created.push_back(creation.name);
            EXPECT_EQ(creation.param, "param");
            EXPECT_EQ(creation.project, project.get());
            EXPECT_NE(creation.slot, nullptr);
        }
        // The whole list is compared, so a page made twice, or the stored page made besides the
        // given one, fails as well. For an unknown name the list stays empty.
        EXPECT_EQ(created, c.created);
        // This holds in every row: either no main page was ever made, or the one that ended has
        // left the project.
        EXPECT_EQ(project->GetMainPage(), nullptr);
        // This has to be an ASSERT because the first box is read below.
        ASSERT_EQ(boxes.Shown().size(), c.box ? 1u : 0u);
        if (c.box) {
            // The given name alone decides the text. "Nowhere" is reported as not found, while
            // null and "" with nothing stored are reported as no first page.
            EXPECT_EQ(boxes.Shown()[0].text, c.given != nullptr && *c.given != '\0'
                                                 ? "Page Nowhere not found, return to previous page"
                                                 : "Project::Run - No first page given!\n");
        }
    }
}

// An exception of kind 0 is caught by Run and its code becomes the result. Turn 1 answers 1 and
// turn 2 throws {0, 7}, so the run gives 7 and not the last regular answer.
TEST(ProjectRun, ADestroyedWindowEndsTheRunWithTheExceptionsCode) {
    auto project = MakeProject();
    doubles::PageRunServices services;
    services.pages["Main"] = [](ScriptedPage&, int turn) -> int {
        if (turn == 2) throw Page::Exception{0, 7};
        return 1;
    };
    doubles::ScopedPageRuns runs(std::move(services));
    doubles::PreparePages(*project);
    platform::DebugMonitorCapture monitor;

    EXPECT_EQ(project->Run(nullptr, "Main", nullptr), 7);

    // (The page's drop target and source also say they were made.)
    std::vector<std::pair<std::string, std::string>> errors;
    // Other channels write to the monitor too, so the entries are reduced to the error channel
    // before they are counted.
    for (const auto& entry : monitor.Entries()) {
        if (entry.first == "VodororDLL_Error") errors.push_back(entry);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].second, "Project::Run - catch: Window destroyed");
    // The page of the destroyed window is left as it is.
    EXPECT_TRUE(doubles::PageRuns().killed.empty());
    // Run has not killed this page, so the test must do it. The check of the killed list stands
    // before this call so that it sees only what Run itself did.
    ASSERT_NE(project->GetMainPage(), nullptr);
    project->GetMainPage()->Kill();
}

// Kind 1 differs from kind 0 above: Run does not turn it into a result. It kills the main page
// first and then lets the exception through with kind and code unchanged.
TEST(ProjectRun, AnyOtherPageExceptionKillsTheMainPageAndPassesOn) {
    auto project = MakeProject();
    doubles::PageRunServices services;
    // The return type is spelled out because the body has no return statement; the lambda would
    // otherwise return void.
    services.pages["Main"] = [](ScriptedPage&, int) -> int { throw Page::Exception{1, 3}; };
    doubles::ScopedPageRuns runs(std::move(services));
    doubles::PreparePages(*project);

    try {
        project->Run(nullptr, "Main", nullptr);
        // Reached only when Run returns normally, which would mean that the exception was
        // swallowed.
        ADD_FAILURE() << "no exception";
    } catch (const Page::Exception& exception) {
        EXPECT_EQ(exception.kind, 1);
        EXPECT_EQ(exception.code, 3);
    }
    EXPECT_EQ(doubles::PageRuns().killed, CreatedPageNames{"Main"});
    EXPECT_EQ(project->GetMainPage(), nullptr);
}

// Only the master runs a page. Every call goes through the slave, so each result shows that the
// slave passed the call up the chain instead of looking at itself.
TEST(ProjectRun, ScreenCallsGoToTheTopMastersMainScreen) {
    auto master = MakeProject();
    auto slave = MakeProject();
    slave->Add2MasterProject(master.get());

    // Without a main page nothing is drawn or found.
    EXPECT_EQ(slave->GetMainPage(), nullptr);
    EXPECT_EQ(slave->AnimationCycle(nullptr, 5), 0);
    EXPECT_EQ(slave->GetObjectAt(1, 2), nullptr);
    EXPECT_EQ(slave->GetTextAt(1, 2), nullptr);
    // There is no result to check; the call only has to return when there is no page.
    slave->Redraw(nullptr);

    // The checks run inside the page's turn because the main page exists only while the master is
    // running.
    RunOneTurn(*master, [&](ScriptedPage& page) {
        EXPECT_EQ(slave->GetMainPage(), &page);
        EXPECT_EQ(slave->GetMainScreen(), nullptr);  // the page has no screen yet
        // The picture measures 4 by 4, which decides the hit tests below: with the object at the
        // origin, (1, 2) lies inside it and (5, 2) to the right of it.
        UniPicture picture(4, 4, 10, 20, 30, 0);
        testing_screens::PageScreen screen(&page);
        screen.UseBuffer(new WinGPicture16M(8, 8, false));
        page.SetScreen(&screen);
        EXPECT_EQ(slave->GetMainScreen(), &screen);
        EXPECT_EQ(master->GetMainScreen(), &screen);

        // A clickable object at the origin, drawn by the first cycle.
        auto* object = new ActiveObject(&screen, 0);
        object->SetSequence(new FixedSequence(&picture, object));
        object->MoveTo(CPoint32(0, 0), 0);
        object->SetObjectFlags(1);
        // The flag is static and shared by all screens. It is set to true first, so that finding
        // it false afterwards proves that this cycle cleared it.
        LiveScreen::sm_bIdle = true;
        // The slave's cycle returned 0 without a main page. Now that the master has a screen, the
        // same call returns 1.
        EXPECT_EQ(slave->AnimationCycle(nullptr, 1234), 1);
        EXPECT_FALSE(LiveScreen::sm_bIdle);
        EXPECT_EQ(object->GetCurrentPic(), &picture);
        slave->Redraw(nullptr);
        EXPECT_EQ(slave->GetObjectAt(1, 2), object);
        EXPECT_EQ(slave->GetObjectAt(5, 2), nullptr);
        slave->ScreenUpdates(0);
        slave->Redraw(nullptr);  // screen updates off: nothing
        // The screen is local to this turn and the page outlives it, so the page must let go of it
        // before the screen is destroyed.
        page.SetScreen(nullptr);
    });
}

TEST(ProjectRun, TheMousePositionIsSampledOncePerCycle) {
    auto project = MakeProject();
    HWND window = platform::CreateWindowRecord(nullptr, 200, 100);
    ASSERT_NE(window, nullptr);
    // The window's corner moves to (100, 50), and positions are told relative to it: the cursor at
    // (130, 70) gives (130 - 100, 70 - 50) = (30, 20).
    MoveWindow(window, 100, 50, 200, 100, FALSE);
    POINT point{};

    platform::SetHeadlessCursorPos(130, 70);
    project->SetWindowHandle(window);
    project->GetMousePos(&point);
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 20);
    platform::SetHeadlessCursorPos(140, 90);
    project->GetMousePos(&point);
    EXPECT_EQ(point.x, 30) << "kept until the next cycle";

    // The cycle returns 0 because no main page is running, yet it still ends the validity of the
    // old sample. The cursor at (140, 90) is now told as (40, 40).
    EXPECT_EQ(project->AnimationCycle(nullptr, 0), 0);
    project->GetMousePos(&point);
    EXPECT_EQ(point.x, 40);
    EXPECT_EQ(point.y, 40);

    // Without a window of its own, the window with the focus.
    project->SetWindowHandle(nullptr);
    SetFocus(window);
    project->AnimationCycle(nullptr, 0);
    // The cursor moves after the cycle and the new place is still the one told: (101 - 100, 51 -
    // 50) = (1, 1). So the cycle only discards the old sample, and the first GetMousePos after it
    // takes the new one.
    platform::SetHeadlessCursorPos(101, 51);
    project->GetMousePos(&point);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 1);

    // Focus and cursor belong to the headless platform and not to the project. They are put back
    // so that later tests don't start with them, and the focus is given up before its window goes.
    SetFocus(nullptr);
    DestroyWindow(window);
    platform::SetHeadlessCursorPos(0, 0);
}

// A project whose search folder holds the 256-colour screen archives
// "First.WYA" and "Next.WYA".
class ProjectScreens {
public:
    ProjectScreens() {
        std::filesystem::create_directory(folder / "data");
        // The archives are found through the project's search path, which is why the tests name a
        // screen just "First", without folder or extension.
        project->AddFilePath(folder.SystemName("data").c_str());
        // Both files have the same content, so the two screens differ only in the name and in what
        // ActivateScreen is asked for.
        const auto archive = testing_screens::ScreenArchiveFile(testing_screens::InflatedScreenArchive({}, 0, {}, {}));
        for (const char* name : {"First.WYA", "Next.WYA"})
            testing_screens::WriteBytes(folder / (std::string("data/") + name), archive);
    }
    // Declared before the project, so it is made first and destroyed last; the project never
    // searches a folder object that is gone.
    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = MakeProject();
};

// Mode 0 takes the project's default, 1 asks for 256 colours and 2 for true colour. An explicit
// mode also becomes the project's own: a default of kColor16M with mode 1 gives 8 bits per pixel
// and leaves the project at kColor256.
TEST(ProjectRun, ActivateScreenChoosesTheColourMode) {
    const struct {
        Project::ColorMode defaultMode;
        int mode;
        int bitsPerPixel;
        Project::ColorMode colorMode;
    } cases[] = {
        {Project::kColor256, 0, 8, Project::kColor256},
        {Project::kColor16M, 0, 24, Project::kColor16M},
        {Project::kColor16M, 1, 8, Project::kColor256},
        {Project::kColor256, 2, 24, Project::kColor16M},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.defaultMode);
        // Made anew for each row, because an activation changes the project's colour mode and
        // would falsify the next row's default.
        ProjectScreens screens;
        Project* project = screens.project.get();
        project->SetColorMode(c.defaultMode);

        // The caller owns the returned screen. It is declared after the project and so is deleted
        // before it.
        std::unique_ptr<LiveScreen> screen(
            project->ActivateScreen(nullptr, "First", 640, 480, c.mode, nullptr, nullptr));

        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(screen->GetSizeX(), 640);
        EXPECT_STREQ(screen->GetArchiveName(), "First");
        EXPECT_NE(screen->GetCurrentBitmap(), nullptr);
        EXPECT_EQ(project->GetColorMode(), c.colorMode);
        // Screen updates are off after an activation, so nothing is redrawn until they are
        // switched on.
        EXPECT_EQ(project->GetScreenUpdates(), 0);
    }
}

// Two separate rules are checked. The buffer passes to the new screen only if colour mode and size
// both stay the same. The old base objects are set aside as soon as one of the two screens has 256
// colours, whatever the size. Going from 256 to 256 colours at width 640 therefore does both, and
// true colour from 640 to 800 does neither.
TEST(ProjectRun, ActivateScreenTakesOverOrReleasesTheOldScreensBuffers) {
    const struct {
        const char* label;
        int oldMode;
        int newMode;
        long width;
        bool deactivated;  // the old screen's base objects set aside
        bool taken;        // the new screen has the old one's buffer
    } cases[] = {
        {"true colour, same size", 2, 2, 640, false, true},     {"256 colours, same size", 1, 1, 640, true, true},
        {"256 colours to true colour", 1, 2, 640, true, false}, {"true colour to 256 colours", 2, 1, 640, true, false},
        {"true colour, new size", 2, 2, 800, false, false},     {"256 colours, new size", 1, 1, 800, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ProjectScreens screens;
        Project* project = screens.project.get();
        SoundServer* sounds = project->GetSoundServer();
        // The object and the list live outside the turn, so they outlast both screens that may
        // refer to them.
        BaseObject object("Things");
        CObList objects;
        objects.AddTail(&object);
        RunOneTurn(*project, [&](ScriptedPage& page) {
            std::unique_ptr<LiveScreen> old(
                project->ActivateScreen(&objects, "First", 640, 480, c.oldMode, &page, sounds));
            // The next activation is not handed the old screen; it can reach it only through the
            // page that holds it.
            page.SetScreen(old.get());
            // The address is kept now because the old screen no longer has it after the next
            // activation.
            BitmapPicture* buffer = old->GetCurrentBitmap();
            ASSERT_NE(buffer, nullptr);

            std::unique_ptr<LiveScreen> next(
                project->ActivateScreen(nullptr, "Next", c.width, 480, c.newMode, &page, sounds));

            EXPECT_EQ(old->GetBaseObjects()->GetCount(), c.deactivated ? 0 : 1);
            EXPECT_EQ(old->GetCurrentBitmap(), nullptr) << "taken or released";
            ASSERT_NE(next->GetCurrentBitmap(), nullptr);
            // Only a taken buffer is compared by address. After a release the allocator may give
            // the same address to the new buffer, so a difference could not be demanded.
            if (c.taken) {
                EXPECT_EQ(next->GetCurrentBitmap(), buffer);
            }
            EXPECT_EQ(next->GetBitsPerPixel(), c.newMode == 1 ? 8 : 24);
            EXPECT_EQ(next->GetPage(), &page);
            // Both screens are deleted at the end of this turn, so the page must not keep a
            // pointer to either.
            page.SetScreen(nullptr);
        });
    }
}

// A screen whose archive fails throws the archive and the reason for the
// host to tell, and shows no box of its own: neither the readers' alerts
// (which name no file) nor "Screen ... not available".
TEST(ProjectRun, AScreenWhoseArchiveFailsThrowsTheFileAndTheReasonWithoutABox) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    ProjectScreens screens;
    CObString fileName{"things"};
    BaseObject things{"Things"};
    things.SetFileName(&fileName);
    auto* dot = new ObjectPicture(nullptr, "dot", "dot.bmp", nullptr);
    dot->SetPicGeometry(1, 1, 0, 0, 1, 1);
    things.AddPicture(dot);
    CObList objects;
    objects.AddTail(&things);
    // A picture archive whose first 16 bytes were overwritten.
    testing_screens::Bytes damaged = testing_screens::PictureArchiveFile({{1, {1, 2, 3}}});
    std::fill(damaged.begin(), damaged.begin() + 16, 'x');
    // The damaged file takes the object's file name and lies in the search folder, so loading the
    // object's pictures finds it.
    testing_screens::WriteBytes(screens.folder / "data/things.WYC", damaged);

    // The second row uses the intact archive "First", so the failure can only come from the
    // picture archive of the base object.
    const struct {
        const char* what;
        CObList* objects;
        const char* screen;
        int mode;
        CompanionProblem::Fault fault;
        const char* file;
    } cases[] = {
        {"missing screen archive", nullptr, "Missing", 1, CompanionProblem::kMissing, "Missing.WYA"},
        {"damaged picture archive", &objects, "First", 2, CompanionProblem::kDamaged, "things.WYC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by the rows, so a box of one row must not count for the next.
        boxes.Clear();
        CompanionProblem thrown;
        try {
            // The screen made for it is not left behind (the leak check sees it).
            delete screens.project->ActivateScreen(c.objects, c.screen, 640, 480, c.mode, nullptr, nullptr);
            ADD_FAILURE() << "activated";
        } catch (const CompanionArchiveException& e) {
            thrown = e.problem;
        }
        EXPECT_EQ(thrown.fault, c.fault);
        // Only the file name is compared, since the path before it depends on the temporary
        // folder.
        EXPECT_EQ(std::filesystem::path(thrown.file).filename(), c.file) << thrown.file;
        // The text after << is evaluated only if the check fails, so the first box is not read
        // while the list is empty.
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        // A failed load must not leave the object counted as loaded, or the counter would no
        // longer match the unloads.
        EXPECT_EQ(things.GetLoadCounter(), 0);
    }
    // Outside the activation the alerts show again.
    VuzMessageBox("still shown");
    // The last row cleared the recorder and showed nothing, so the one box is the one just asked
    // for.
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST(ProjectRun, BaseObjectsLoadWithTheTopMastersSoundSet) {
    auto master = MakeProject();
    auto slave = MakeProject();
    slave->Add2MasterProject(master.get());
    LiveScreen16M screen(slave.get(), 8, 8, nullptr);
    BaseObject object("Things");

    // Loading enters the object in the screen's list and raises its counter; unloading undoes
    // both. The object is destroyed before the screen here, so it must be out of the list by then.
    slave->LoadBaseObjects(&screen, &object, nullptr);
    EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 1);
    EXPECT_EQ(object.GetLoadCounter(), 1);
    slave->UnloadBaseObjects(&screen, &object, nullptr);
    EXPECT_EQ(screen.GetBaseObjects()->GetCount(), 0);
    EXPECT_EQ(object.GetLoadCounter(), 0);

    // One set for the whole chain, made once; the master deletes it (the
    // leak check sees a set that nobody deletes).
    SoundServer* sounds = master->GetSoundServer();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(slave->GetSoundServer(), sounds);
    EXPECT_EQ(master->GetSoundServer(), sounds);
}

// GetDatBuf gives a buffer of at least the size asked for and keeps the old one if that is large
// enough: 100 after 200 returns the same address. Each memset writes the full length that must be
// there, so that a memory checker reports a buffer that is too short.
TEST(ProjectRun, TheDataBufferOnlyGrows) {
    auto project = MakeProject();
    void* buffer = project->GetDatBuf(200);
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 1, 200);
    EXPECT_EQ(project->GetDatBuf(100), buffer);

    project->SetADatLen(300);  // a new buffer of 300 bytes
    // A size of 0 asks for the current buffer without making it grow.
    std::memset(project->GetDatBuf(0), 2, 300);
    project->SetADatLen(50);  // never smaller
    std::memset(project->GetDatBuf(0), 3, 300);
    // 400 exceeds the 300 bytes at hand, so the buffer is replaced and earlier pointers must not
    // be used any more. The same request again changes nothing.
    void* larger = project->GetDatBuf(400);
    std::memset(larger, 4, 400);
    EXPECT_EQ(project->GetDatBuf(400), larger);

    // Without a buffer, SetADatLen only remembers the size.
    auto other = MakeProject();
    other->SetADatLen(64);
    // The larger of the two sizes counts: 10 bytes are asked for, but 64 were set before, so 64
    // can be written.
    std::memset(other->GetDatBuf(10), 5, 64);
}

// LockProject answers 1 if it got the lock and 0 if the lock is held, and it does not block. The
// lock is not recursive: the holder's own second try gets 0 as well.
TEST(ProjectRun, TheProjectLockIsTakenWithoutWaiting) {
    ASSERT_EQ(Project::LockProject(), 1);
    EXPECT_EQ(Project::LockProject(), 0);
    // The async policy forces a second thread, and get waits for its answer.
    EXPECT_EQ(std::async(std::launch::async, [] { return Project::LockProject(); }).get(), 0);
    Project::UnlockProject();
    // Here the other thread takes the lock and ends without releasing it. The test's thread
    // releases it, so the lock is not tied to the thread that took it.
    EXPECT_EQ(std::async(std::launch::async, [] { return Project::LockProject(); }).get(), 1);
    Project::UnlockProject();
}

// An object that records the pictures it is asked about.
class AskedObject : public ActiveObject {
public:
    using ActiveObject::ActiveObject;
    // Only records the picture; the base class's own check is not run.
    void AssertPictureIsUnused_2(Picture* picture) override { asked.push_back(picture); }
    std::vector<Picture*> asked;
};

// The function is static and is told no project, so it has to pick one itself: the one made first.
// The order of the next two lines therefore matters.
TEST(ProjectRun, AssertPictureIsUnusedAsksTheFirstProjectsMainScreen) {
    auto first = MakeProject();
    auto later = MakeProject();
    Project::AssertPictureIsUnused(nullptr);  // no main screen: nothing
    UniPicture picture(1, 1, 0, 0, 0, 0);

    // Only the later project has a main screen during this turn, so there is nobody to ask even
    // though a screen with an object exists.
    RunOneTurn(*later, [&](ScriptedPage& page) {
        testing_screens::PageScreen screen(&page);
        // The constructor is all that ties the object to the screen. Declared after the screen, it
        // is also destroyed before it.
        AskedObject object(&screen, 0);
        page.SetScreen(&screen);
        Project::AssertPictureIsUnused(&picture);
        EXPECT_TRUE(object.asked.empty()) << "not the first project's screen";
        page.SetScreen(nullptr);
    });
    RunOneTurn(*first, [&](ScriptedPage& page) {
        testing_screens::PageScreen screen(&page);
        AskedObject object(&screen, 0);
        page.SetScreen(&screen);
        Project::AssertPictureIsUnused(&picture);
        // The comparison with a list of one also proves that the object is asked exactly once.
        EXPECT_EQ(object.asked, std::vector<Picture*>{&picture});
        page.SetScreen(nullptr);
    });
}

}  // namespace
