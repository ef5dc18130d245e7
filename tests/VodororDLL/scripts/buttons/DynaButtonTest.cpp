/*
 * Activates scripted button declarations on a headless page and checks what arrives there: the
 * button with its pictures, position, drag limits and click key, and the sequences that run. The
 * test page owns a project that finds pictures by name, so expected pictures are compared by
 * pointer. Logging sequences write into a vector owned by the test, which has to outlive the
 * declaration holding them. A declaration and its button refer to each other, so the lifetime
 * tests remove either side first. Drag snapping is called directly with posted keys, then
 * exercised once through a held press under a test clock.
 */
#include "VodororDLL/scripts/buttons/DynaButton.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/runtime/pages/InputTestPage.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_input::InputPage;

// What ran: the sequence's name, the handler and the kind.
struct SeqRun {
    std::string name;
    DynaCloneHandler* handler;
    int kind;
};

// Notes the run instead of running commands. The log is held by reference, so the vector is
// declared before the declaration that receives the sequence; locals are destroyed in reverse
// order.
class LoggingSeq : public DynaSeq {
public:
    LoggingSeq(std::string name, std::vector<SeqRun>& runs) : name_(std::move(name)), runs_(runs) {}
    // The handler is kept as a bare pointer and only compared with the declaration's own handler,
    // never called through.
    void Execute(Page*, DynaCloneHandler* handler, SeqKind kind) override { runs_.push_back({name_, handler, kind}); }

private:
    std::string name_;
    std::vector<SeqRun>& runs_;
};

// A command that renders a name with the run's handler, as a script's
// Button("xA") does, and notes the result.
class RenderName : public DynaCom {
public:
    RenderName(const char* name, std::vector<std::string>& rendered) : name_(name), rendered_(rendered) {}
    void Execute(Page* page, DynaCloneHandler* handler) override {
        // The result depends on the handler of the run: the same "xA" command notes "xA" for the
        // source declaration and "xB" for a clone that turns A into B.
        rendered_.push_back(static_cast<const char*>(name_.Char(page, handler)));
    }
    ComType GetComType() const override { return kBlit; }
    CString DumpSource() const override { return "RenderName"; }

private:
    SimpString name_;
    std::vector<std::string>& rendered_;
};

// A page whose project holds pictures by name.
class PicturePage : public InputPage {
public:
    // The base class is constructed before project_, so its project pointer can only be set in the
    // body.
    PicturePage() : project_(testing_projects::MakeProject()) { m_pProject = project_.get(); }
    ~PicturePage() override {
        // The page's contents must go while the project still exists. Members are destroyed after
        // this body but before the base destructor runs, so the pointer is then cleared to keep
        // the base from holding a project that is gone.
        DestroyWithSubClass();
        m_pProject = nullptr;
    }
    // Enters a picture the test keeps.
    void Adopt(Picture* picture) { project_->AddPicture(picture); }
    Picture* Named(const char* name) {
        // The first request for a name inserts an empty slot, fills it and enters the picture in
        // the project; later requests return the same pointer. Tests rely on this twice: once to
        // register pictures before Activate, and again to get the pointer to compare with.
        auto& picture = pictures_[name];
        if (!picture) {
            picture = std::make_unique<BitmapPicture>();
            picture->SetName(name);
            project_->AddPicture(picture.get());
        }
        return picture.get();
    }

private:
    testing_projects::ProjectPtr project_;
    // Owns the pictures; the project is handed bare pointers to them.
    std::map<std::string, std::unique_ptr<BitmapPicture>> pictures_;
};

using testing_strings::Str;

TEST(DynaButtonActivate, ThePageGetsTheDeclaredButtonWithItsPicturesDragKeyAndPressedSet) {
    // Being declared first, the page is destroyed last. The declaration therefore goes while its
    // button is still on the page.
    PicturePage page;
    const char* names[] = {"dA", "iA", "aA", "raA", "rlaA", "fA", "mA", "piA"};
    // The pictures must be in the project before Activate, which looks them up by the declared
    // names.
    for (const char* name : names) page.Named(name);
    std::vector<SeqRun> runs;
    DynaButton_Scripted declaration("A");
    declaration.SetPosition(30, 40);
    declaration.SetZOrder(3);
    declaration.SetDisabName(Str("dA"));
    declaration.SetInactName(Str("iA"));
    declaration.SetActName(Str("aA"));
    declaration.SetRActName(Str("raA"));
    declaration.SetRLActName(Str("rlaA"));
    declaration.SetFocusName(Str("fA"));
    declaration.SetMaskName(Str("mA"));
    declaration.SetDragable(0, 0, 100, 0);
    // The first argument picks the drag: false is the left one, whose data is expected to carry
    // the margin 5. The right drag gets limits below but no visibility, so its margin must stay at
    // the no-limit value.
    declaration.SetDragVisibility(false, 5);
    declaration.SetRDragable(-1, -1, -1, -1);
    declaration.SetClickKey("Q");
    declaration.SetClickSeq(new LoggingSeq("click", runs));
    declaration.SetInitSeq(new LoggingSeq("init", runs));
    // Only the inactive name is set, which is enough to tell the pressed set from the normal one:
    // "piA" must show up there and "iA" must stay in the normal set.
    auto* pressed = new DynaNameSet;
    pressed->SetInactName(Str("piA"));
    declaration.SetPressedNameSet(pressed);

    OnButton* button = declaration.Activate(&page);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page.GetOnButton("A"), button);
    EXPECT_EQ(declaration.GetOnButton(), button);
    EXPECT_EQ(button->GetDynaButton(), &declaration);
    EXPECT_EQ(button->GetZOrder(), 3);
    ASSERT_NE(button->GetCurrentActObj()->GetPath(), nullptr);
    // The declared position is reached through the path of the button's active object, so a path
    // must exist even for a button that stands still.
    EXPECT_EQ(button->GetCurrentActObj()->GetPath()->PositionAt(0), (CPoint32{30, 40}));
    const std::pair<OnButton::State, const char*> states[] = {
        {OnButton::Disabled, "dA"},   {OnButton::Inactive, "iA"}, {OnButton::Active, "aA"}, {OnButton::RActive, "raA"},
        {OnButton::RLActive, "rlaA"}, {OnButton::Focus, "fA"},    {OnButton::Mask, "mA"}};
    for (const auto& [state, name] : states) {
        EXPECT_EQ(button->GetPicture(OnButton::Normal, state), page.Named(name)) << name;
    }
    EXPECT_EQ(button->GetPicture(OnButton::Pressed, OnButton::Inactive), page.Named("piA")) << "state set 1";
    // No name set was declared for the grayed state, and the lookup must not fall back to the
    // normal picture "iA".
    EXPECT_EQ(button->GetPicture(OnButton::Grayed, OnButton::Inactive), nullptr);

    ASSERT_NE(button->GetDragData(), nullptr);
    EXPECT_EQ(button->GetDragData()->m_nMaxX, 100);
    EXPECT_EQ(button->GetDragData()->m_nScreenMargin, 5) << "the drag visibility";
    ASSERT_NE(button->GetRDragData(), nullptr);
    EXPECT_EQ(button->GetRDragData()->m_nMinY, -1);
    EXPECT_EQ(button->GetRDragData()->m_nScreenMargin, OnButton::DragData::kNoScreenLimit) << "unset: no limit";

    // Exactly one entry means that activation ran the init sequence once and left the click
    // sequence alone.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "init");
    EXPECT_EQ(runs[0].handler, declaration.GetCloneHandler());
    EXPECT_EQ(runs[0].kind, DynaSeq::kPage);

    bool handled = false;
    // The key reaches the click sequence through the page, without any mouse input; handled starts
    // as false so that the call itself has to set it.
    page.DynaKeyDown('Q', 0, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].name, "click") << "the click key is bound";

    // Unset names reach the page as empty names: a button without pictures;
    // a visibility without drag limits has no drag data to go to.
    DynaButton_Scripted bare("bare");
    bare.SetDragVisibility(false, 5);
    OnButton* plain = bare.Activate(&page);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPicture(OnButton::Normal, OnButton::Inactive), nullptr);
    EXPECT_EQ(plain->GetDragData(), nullptr);
}

TEST(DynaButtonActivate, ARelativeNameMakesTheButtonFollowTheObjectItNames) {
    PicturePage page;
    DynaButton_Scripted anchor("anchor");
    anchor.SetPosition(100, 200);
    // The anchor is activated before the follower, so its name can be found on the page when the
    // follower looks for it.
    OnButton* anchorButton = anchor.Activate(&page);
    ASSERT_NE(anchorButton, nullptr);

    DynaButton_Scripted follower("follower");
    follower.SetPosition(5, 6);
    follower.SetRelativeName(Str("anchor"));
    OnButton* button = follower.Activate(&page);
    ASSERT_NE(button, nullptr);
    auto* path = dynamic_cast<RelativePath*>(button->GetCurrentActObj()->GetPath());
    ASSERT_NE(path, nullptr);
    // The follower's own position counts as an offset from the anchor: 100 + 5 = 105 and 200 + 6 =
    // 206.
    EXPECT_EQ(path->PositionAt(0), (CPoint32{105, 206}));

    // An unknown name leaves the button where it is declared.
    DynaButton_Scripted lost("lost");
    lost.SetPosition(5, 6);
    lost.SetRelativeName(Str("nowhere"));
    OnButton* alone = lost.Activate(&page);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(dynamic_cast<RelativePath*>(alone->GetCurrentActObj()->GetPath()), nullptr);
}

TEST(DynaButtonClone, ACloneRewritesItsNamesButNotThoseOfItsStateSets) {
    PicturePage page;
    // Both the A and the B variants exist, so a wrongly rewritten "pB" would find a picture and
    // fail the comparison instead of merely yielding null.
    for (const char* name : {"mA", "mB", "pA", "pB"}) page.Named(name);
    std::vector<std::string> rendered;
    DynaButton_Scripted source("A");
    source.SetMaskName(Str("mA"));
    auto* pressed = new DynaNameSet;
    pressed->SetInactName(Str("pA"));
    source.SetPressedNameSet(pressed);
    auto* init = new DynaSeq;
    init->AddCom(new RenderName("xA", rendered));
    source.SetInitSeq(init);
    // This runs the init sequence with the source's handler and leaves the first entry, "xA", in
    // the log.
    ASSERT_NE(source.Activate(&page), nullptr);

    // The last two arguments are the search text and its replacement. The clone works from the
    // source's declaration, so the source has to stay alive beside it.
    DynaButton_Cloned clone("B", &source, "A", "B");
    EXPECT_EQ(clone.GetOnButton(), nullptr) << "the source's button stays the source's";
    EXPECT_STREQ(clone.GetName(), "B");
    OnButton* button = clone.Activate(&page);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page.GetOnButton("B"), button);
    EXPECT_EQ(button->GetPicture(OnButton::Normal, OnButton::Mask), page.Named("mB"));
    // The name set keeps its names as written: the clone's pressed picture is still "pA", although
    // its mask name became "mB".
    EXPECT_EQ(button->GetPicture(OnButton::Pressed, OnButton::Inactive), page.Named("pA"));
    // Both activations ran the same init command, but each with its own handler, hence one entry
    // as written and one rewritten.
    EXPECT_EQ(rendered, (std::vector<std::string>{"xA", "xB"}));
    EXPECT_EQ(source.GetOnButton(), page.GetOnButton("A"));
    EXPECT_EQ(clone.GetRuntimeClass(), RUNTIME_CLASS(DynaButton));

    // Every occurrence is replaced, not just the first.
    EXPECT_EQ(clone.StringReplace("AxAA"), CString("BxBB"));
    DynaButton_Cloned unchanged("C", &source, "", "Z");
    EXPECT_EQ(unchanged.StringReplace("AxA"), CString("AxA")) << "an empty search text changes nothing";
}

TEST(DynaButtonLife, TheDeclarationForgetsItsButtonWhenTheButtonGoes) {
    PicturePage page;
    DynaButton_Scripted declaration("A");
    OnButton* first = declaration.Activate(&page);
    // A second activation makes a new button and leaves the first one on the page. The declaration
    // now refers to the second only.
    OnButton* second = declaration.Activate(&page);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    page.RemoveOnButton(first);  // deletes it
    EXPECT_EQ(declaration.GetOnButton(), second) << "only the last activation counts";
    page.RemoveOnButton(second);
    EXPECT_EQ(declaration.GetOnButton(), nullptr);
    declaration.SetPressed(1);  // reaches no freed button

    // A declaration that goes first leaves its button without declaration.
    auto clone = std::make_unique<DynaButton_Cloned>("B", &declaration, "A", "B");
    OnButton* cloned = clone->Activate(&page);
    ASSERT_NE(cloned, nullptr);
    clone.reset();
    EXPECT_EQ(cloned->GetDynaButton(), nullptr);
    page.RemoveOnButton(cloned);
}

TEST(DynaButtonLife, SetPressedFillsThePressedStateOfTheLastButton) {
    PicturePage page;
    page.Named("p");
    DynaButton_Scripted declaration("A");
    auto* pressed = new DynaNameSet;
    pressed->SetInactName(Str("p"));
    declaration.SetPressedNameSet(pressed);
    OnButton* button = declaration.Activate(&page);
    ASSERT_NE(button, nullptr);
    // A nonzero value switches the last button to the pressed state set and zero switches it back
    // to normal.
    declaration.SetPressed(1);
    EXPECT_EQ(button->GetStateSet(), OnButton::Pressed);
    declaration.SetPressed(0);
    EXPECT_EQ(button->GetStateSet(), OnButton::Normal);
}

TEST(DynaButtonCallbacks, EachPageCallbackRunsItsSequenceWithTheDeclarationAndItsKind) {
    using Setter = void (DynaButton_Scripted::*)(DynaSeq*);
    struct Case {
        void (Page::*callback)(void*);
        Setter setter;
        int kind;
    };
    // Each row pairs a page callback with the setter of the sequence it must run and the kind it
    // must pass. Kinds repeat: double and cancelled clicks report the same kind as a plain click
    // of that mouse button.
    const Case cases[] = {
        {&Page::DynaDown, &DynaButton_Scripted::SetDownSeq, DynaSeq::kPage},
        {&Page::DynaRDown, &DynaButton_Scripted::SetRDownSeq, DynaSeq::kPage},
        {&Page::DynaClick, &DynaButton_Scripted::SetClickSeq, DynaSeq::kClick},
        {&Page::DynaRClick, &DynaButton_Scripted::SetRClickSeq, DynaSeq::kRightClick},
        {&Page::DynaDoubleClick, &DynaButton_Scripted::SetDoubleClickSeq, DynaSeq::kClick},
        {&Page::DynaDoubleRClick, &DynaButton_Scripted::SetRDoubleClickSeq, DynaSeq::kRightClick},
        {&Page::DynaCancelClick, &DynaButton_Scripted::SetCancelClickSeq, DynaSeq::kClick},
        {&Page::DynaCancelRClick, &DynaButton_Scripted::SetCancelRClickSeq, DynaSeq::kRightClick},
        {&Page::DynaCancelDrag, &DynaButton_Scripted::SetCancelDragSeq, DynaSeq::kPage},
        {&Page::DynaInto, &DynaButton_Scripted::SetInSeq, DynaSeq::kMouseIn},
        {&Page::DynaOutof, &DynaButton_Scripted::SetOutSeq, DynaSeq::kMouseOut},
    };
    PicturePage page;
    for (const Case& c : cases) {
        std::vector<SeqRun> runs;
        // A fresh log and declaration per row, so a callback that ran a neighbouring sequence
        // would leave the log empty and fail the size check.
        DynaButton_Scripted declaration("A");
        (declaration.*c.setter)(new LoggingSeq("run", runs));
        (page.*c.callback)(&declaration);
        ASSERT_EQ(runs.size(), 1u) << c.kind;
        EXPECT_EQ(runs[0].kind, c.kind);
        EXPECT_EQ(runs[0].handler, declaration.GetCloneHandler());

        DynaButton_Scripted bare("B");
        (page.*c.callback)(&bare);  // no sequence: nothing runs
    }

    // With a hold-repeat the widget runs Down; the callback stands back.
    std::vector<SeqRun> runs;
    DynaButton_Scripted repeating("R");
    repeating.SetDownSeq(new LoggingSeq("down", runs));
    repeating.SetDownRepeat(0, 100);
    page.DynaDown(&repeating);
    EXPECT_TRUE(runs.empty());
}

// ---- RestrictDrag -----------------------------------------------------------------

// Holds the keys as taken from the queue; lets them go at the end.
class HeldKeys {
public:
    explicit HeldKeys(const std::vector<int>& keys) {
        // Keys left down by an earlier test would otherwise count as held, and restrictions match
        // the exact set of keys.
        platform::ResetKeyState();
        for (int key : keys) PostMessageA(nullptr, WM_KEYDOWN, key, 0);
        MSG msg;
        // The key state follows the messages as they are removed from the queue, so the queue is
        // drained here. Nothing is dispatched, so no window handles these keys.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }
    ~HeldKeys() { platform::ResetKeyState(); }
};

// One call of RestrictDrag with its expected result. Angles are in degrees with y growing
// downwards, so 90 points down. Modifiers are bits: 1 stands for Shift, 6 for Alt together with
// Ctrl.
struct DragCase {
    const char* what;
    std::vector<LONG> angles;
    LONG modifiers;  // of the restriction
    bool rightRestrict;
    std::vector<int> held;
    int dx, dy;
    int wantX, wantY;
};

TEST(DynaButtonRestrictDrag, SnapsToTheAllowedDirectionsForExactlyTheKeysHeld) {
    // Expected values equal the offset projected onto the chosen direction, plus 0.5 and truncated
    // towards zero. So (-10, 3) gives -10 + 0.5 = -9.5, which becomes -9. For (94, 34) along 150
    // degrees the projection is about -64.4, which is (55.8, -32.2) and ends as (56, -31). Rows
    // whose keys or mouse button don't match expect the offset unchanged.
    const DragCase cases[] = {
        {"axis, near right", {0, 90, 180, 270}, 0, false, {}, 10, 3, 10, 0},
        {"axis, near down", {0, 90, 180, 270}, 0, false, {}, 3, 10, 0, 10},
        {"axis, a tie at 45 goes to 0", {0, 90, 180, 270}, 0, false, {}, 7, 7, 7, 0},
        {"axis, left: +0.5 and truncation", {0, 90, 180, 270}, 0, false, {}, -10, 3, -9, 0},
        {"0 alone", {0}, 0, false, {}, 3, 10, 3, 0},
        {"0 alone, up left", {0}, 0, false, {}, -7, -7, -6, 0},
        {"150, 300: 20 degrees goes to the first", {150, 300}, 0, false, {}, 94, 34, 56, -31},
        {"Shift restriction with Shift", {0}, 1, false, {VK_SHIFT}, 3, 10, 3, 0},
        {"Shift restriction with Shift and Ctrl", {0}, 1, false, {VK_SHIFT, VK_CONTROL}, 3, 10, 3, 10},
        {"Shift restriction without keys", {0}, 1, false, {}, 3, 10, 3, 10},
        {"Alt and Ctrl", {90}, 6, false, {VK_MENU, VK_CONTROL}, 10, 1, 0, 1},
        {"a right-button restriction on a left drag", {0}, 0, true, {}, 3, 10, 3, 10},
        {"no angles", {}, 0, false, {}, 3, 10, 3, 10},
    };
    for (const DragCase& c : cases) {
        DynaButton_Scripted declaration("d");
        declaration.AddRestrict(c.rightRestrict, c.modifiers, new std::list<LONG>(c.angles.begin(), c.angles.end()));
        // Must be a named object: the keys stay down until it is destroyed at the end of the pass,
        // after RestrictDrag has run.
        HeldKeys keys(c.held);
        // RestrictDrag changes its arguments in place, so it works on copies of the row's values.
        int dx = c.dx, dy = c.dy;
        declaration.RestrictDrag(false, dx, dy);
        EXPECT_EQ(dx, c.wantX) << c.what;
        EXPECT_EQ(dy, c.wantY) << c.what;
    }
}

TEST(DynaButtonRestrictDrag, ADraggedButtonMovesAlongItsAllowedDirection) {
    // Times no other test (nor an earlier run of this one) uses: the page's
    // hold step waits 50 ms after the last one of any page.
    static DWORD base = 730000;
    base += 10000;
    platform::ScopedTestTime clock(base);
    // The restriction below has no modifiers and applies only while no modifier key is held.
    platform::ResetKeyState();
    // Declared before the page because the page's project keeps only a pointer to it.
    UniPicture picture{40, 40, 1, 2, 3, 0};
    picture.SetName("face");
    PicturePage page;
    page.Adopt(&picture);
    DynaButton_Scripted declaration("slider");
    declaration.SetPosition(100, 100);
    declaration.SetInactName(Str("face"));
    // Limits of 200 either way are wide enough not to cut the offset (30, 20), so only the
    // restriction can change it.
    declaration.SetDragable(-200, -200, 200, 200);
    declaration.AddRestrict(false, 0, new std::list<LONG>{0});
    OnButton* button = declaration.Activate(&page);
    ASSERT_NE(button, nullptr);
    page.Cycle();
    // Puts the previous left press 1000 ms before this clock's start, so the press below doesn't
    // depend on when another test last pressed.
    dwLastTimeLButtonDown = base - 1000;
    InputPage::MouseAt(110, 110);
    page.Press(testing_input::At(110, 110));
    InputPage::MouseAt(140, 130);
    // 600 ms after the press, well past the 50 ms the hold step waits.
    clock.Set(base + 600);
    page.CheckInOut();  // the held press steps the drag
    ASSERT_TRUE(button->IsDragging());
    int x = 0, y = 0;
    // GetXY yields the shift from the declared position, not the place on the page: 140 - 110 = 30
    // across, while the 20 down is dropped.
    button->GetXY(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 0) << "the offset (30, 20) snapped to the right";
    page.OnLButtonUp(0, testing_input::At(140, 130));
}

TEST(DynaButtonRestrictDrag, TheFirstMatchingRestrictionDecidesAndNoneLeavesTheOffset) {
    DynaButton_Scripted declaration("d");
    int dx = 3, dy = 10;
    declaration.RestrictDrag(false, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(3, 10)) << "no restrictions";

    declaration.AddRestrict(true, 0, new std::list<LONG>{90});
    declaration.AddRestrict(true, 0, new std::list<LONG>{0});
    // The offset is still (3, 10) from the call above. The first restriction, 90 degrees, gives
    // (0, 10); had the second one decided, the result would be (3, 0).
    declaration.RestrictDrag(true, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(0, 10)) << "the first right one";
}

}  // namespace
