// Script positions: targets by kind, the arrival test, and the archive forms
// of positions and pairs.
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/VodororDLL/support/FreePositions.h"

namespace {

using testing_positions::kFree;

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

using K = Position::AbsRel;

using testing_screens::PageScreen;

// A sequence started from another.
class ChildSequence : public Sequence {
public:
    // The father is borrowed: nothing here deletes it. In PositionsScene the object is declared
    // after the father and so is destroyed before it.
    ChildSequence(ActiveObject* object, Sequence* father) : Sequence(0, object), father_(father) {}
    Sequence* GetFather() override { return father_; }
    Picture* PicAt(unsigned long, int) override { return nullptr; }

private:
    Sequence* father_;
};

// An object at (100, 200) whose sequence was started from the sequence of
// a father object at (1000, 2000).
struct PositionsScene {
    testing_pages::BarePage page;
    // The screen takes the page's address and the objects take the screen's, so this declaration
    // order is also the required construction order. Destruction runs the other way round.
    PageScreen screen{&page};
    ActiveObject father{&screen, 0};
    ActiveObject object{&screen, 0};
    ActiveObject orphan{&screen, 0};

    PositionsScene() {
        father.MoveTo(CPoint32(1000, 2000), 0);
        // The father needs its sequence before the object gets one, because the ChildSequence
        // below stores what father.GetSequence() returns at that moment.
        father.SetSequence(new FixedSequence(nullptr, &father));
        object.MoveTo(CPoint32(100, 200), 0);
        object.SetSequence(new ChildSequence(&object, father.GetSequence()));
        orphan.MoveTo(CPoint32(100, 200), 0);
        // The orphan stands where the object stands but was started by nobody. A father target of
        // (10, 20) therefore shows that its own position is not used as a substitute.
        orphan.SetSequence(new FixedSequence(nullptr, &orphan));
    }
};

// Each axis gets a Value of its own, because a Position owns both and the two may not be the same
// object.
Position Make(LONG x, LONG y, K xKind, K yKind) { return Position(new Value(x), new Value(y), xKind, yKind); }

TEST(Position, TargetsByKind) {
    PositionsScene scene;
    scene.page.SetValue("dx", new Value(7), 1);
    // The two axes are resolved independently. For the object at (100, 200), values (10, 20) give
    // 100 + 10 and 200 + 20 when relative, and 1000 + 10 and 2000 + 20 from the father. A free
    // axis gives kFree whatever its value.
    const struct {
        const char* what;
        K xKind;
        K yKind;
        ActiveObject* object;
        CPoint32 expected;
    } cases[] = {
        {"absolute", K::kAbsolute, K::kAbsolute, &scene.object, {10, 20}},
        {"relative", K::kRelative, K::kRelative, &scene.object, {110, 220}},
        {"father", K::kFather, K::kFather, &scene.object, {1010, 2020}},
        {"father, none", K::kFather, K::kFather, &scene.orphan, {10, 20}},
        {"free", K::kFree, K::kRelative, &scene.object, {kFree, 220}},
        {"outside the kinds is absolute", static_cast<K>(7), static_cast<K>(-1), &scene.object, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Make(10, 20, c.xKind, c.yKind).GetPos(c.object), c.expected);
    }

    // Values are evaluated for the page of the object's screen; a missing
    // value counts 0.
    Position variable(new VarValue("dx"), nullptr, K::kRelative, K::kAbsolute);
    // The variable dx is 7 on the page, so x is 100 + 7 = 107. The y value is null and absolute,
    // which leaves 0.
    EXPECT_EQ(variable.GetPos(&scene.object), CPoint32(107, 0));
    // Relative targets follow the object.
    Position follow = Make(10, 0, K::kRelative, K::kFree);
    // The object moves after the target was built. The result 50 + 10 = 60 shows that the base is
    // read on each GetPos and not stored in the Position.
    scene.object.MoveTo(CPoint32(50, 60), 0);
    EXPECT_EQ(follow.GetPos(&scene.object), CPoint32(60, kFree));
}

// CheckPos gets the new position and the step that led there. On arrival it replaces the step of
// each axis that is not free with the correction still needed, target minus new position;
// otherwise the step stays as it was. With target 50, new x 52 and step 5, the object came from 47
// and has crossed, so dx becomes 50 - 52 = -2.
TEST(Position, ArrivalTest) {
    PositionsScene scene;  // the object stands at (100, 200)
    const struct {
        const char* what;
        K xKind;
        K yKind;
        LONG tx, ty;  // the values
        LONG x, y;    // the new position
        // When neither axis is free, the larger step decides which axis must be crossed, and the
        // other may be at most 3 px off. Step (8, 2) to (52, 51) came from x 44, so target 50 was
        // crossed and y is 1 px off: arrived. At (52, 55) y is 5 px off, so it is not. Without a
        // step, both axes must be within 3 px.
        LONG dx, dy;  // the step just made
        int arrived;
        LONG outDx, outDy;
    } cases[] = {
        {"both free", K::kFree, K::kFree, 0, 0, 5, 5, 1, 1, 1, 1, 1},
        {"x only, not yet", K::kAbsolute, K::kFree, 50, 0, 40, 9, 5, 3, 0, 5, 3},
        {"x only, crossed", K::kAbsolute, K::kFree, 50, 0, 52, 9, 5, 3, 1, -2, 3},
        {"x only, exactly", K::kAbsolute, K::kFree, 50, 0, 50, 9, 5, 3, 1, 0, 3},
        {"y only, crossed", K::kFree, K::kAbsolute, 0, 50, 9, 51, 4, 6, 1, 4, -1},
        // x kind 1 with value 10: the target moves with the object and is
        // never crossed while the object moves towards it.
        {"x follows the object", K::kRelative, K::kFree, 10, 0, 100, 0, 5, 0, 0, 5, 0},
        {"mostly x, crossed on the line", K::kAbsolute, K::kAbsolute, 50, 50, 52, 51, 8, 2, 1, -2, -1},
        {"mostly x, more than 3 px off", K::kAbsolute, K::kAbsolute, 50, 50, 52, 55, 8, 2, 0, 8, 2},
        {"mostly x, 3 px off", K::kAbsolute, K::kAbsolute, 50, 50, 52, 53, 8, 0, 1, -2, -3},
        {"mostly y, crossed", K::kAbsolute, K::kAbsolute, 50, 50, 51, 53, 2, 8, 1, -1, -3},
        {"mostly y, not yet", K::kAbsolute, K::kAbsolute, 50, 50, 49, 45, 2, 8, 0, 2, 8},
        {"mostly y, more than 3 px off", K::kAbsolute, K::kAbsolute, 50, 50, 58, 52, 0, 8, 0, 0, 8},
        {"no step, close", K::kAbsolute, K::kAbsolute, 50, 50, 47, 53, 0, 0, 1, 3, -3},
        {"no step, 4 px off", K::kAbsolute, K::kAbsolute, 50, 50, 46, 50, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Position target = Make(c.tx, c.ty, c.xKind, c.yKind);
        // CheckPos writes through its last two arguments, so the steps of the constant row are
        // copied first.
        LONG dx = c.dx;
        LONG dy = c.dy;
        EXPECT_EQ(target.CheckPos(&scene.object, c.x, c.y, dx, dy), c.arrived);
        EXPECT_EQ(dx, c.outDx);
        EXPECT_EQ(dy, c.outDy);
    }
}

TEST(Position, ExtremeCoordinatesDoNotOverflow) {
    PositionsScene scene;
    // The distance from INT32_MIN to INT32_MAX is 4294967295, which does not fit a LONG. Wrapped
    // to 32 bits it would be -1 and look like a target one pixel away.
    Position far = Make(INT32_MAX, 0, K::kAbsolute, K::kFree);
    LONG dx = INT32_MAX;
    LONG dy = 0;
    EXPECT_EQ(far.CheckPos(&scene.object, INT32_MIN, 0, dx, dy), 0);
    // Both distances exceed 32 bits here, and the size of the x step, 2147483648, is no LONG
    // either. The step led from (0, 0) away from the target on both axes, so there is no arrival.
    Position corner = Make(INT32_MAX, INT32_MIN, K::kAbsolute, K::kAbsolute);
    dx = INT32_MIN;
    dy = INT32_MAX;
    EXPECT_EQ(corner.CheckPos(&scene.object, INT32_MIN, INT32_MAX, dx, dy), 0);
}

TEST(PositionArchive, FormsByteForByte) {
    // The version state is not tied to one archive, so it is reset before every archive that is
    // written or read.
    SerialInit::ResetVersion();
    Position position(new Value(5), nullptr, K::kRelative, K::kFree);
    Pair pair(-1, 2);
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(&position);
        ar.WriteObject(&pair);
    });
    // After its version word a Position holds the x value, the y value and then the two kinds as
    // four bytes each: relative is 1, free is 3. The null y value is the empty tag 0, 0. A Pair
    // holds two 16-bit numbers, so -1 is FF FF.
    EXPECT_EQ(bytes, ClassRecord("Position") + Bytes({2, 0}) + ClassRecord("Value") + Bytes({2, 0, 5, 0, 0, 0}) +
                         Bytes({0, 0, 1, 0, 0, 0, 3, 0, 0, 0}) + ClassRecord("Pair") + Bytes({2, 0, 0xFF, 0xFF, 2, 0}));

    SerialInit::ResetVersion();
    Loading in(bytes);
    auto loaded = testsupport::ReadOwned<Position>(in.ar());
    auto loadedPair = testsupport::ReadOwned<Pair>(in.ar());
    ASSERT_TRUE(loaded && loadedPair);
    EXPECT_EQ(loaded->GetXKind(), K::kRelative);
    EXPECT_EQ(loaded->GetYKind(), K::kFree);
    EXPECT_EQ(loadedPair->GetFirst(), -1);
    EXPECT_EQ(loadedPair->GetSecond(), 2);
    PositionsScene scene;
    // The loaded x value 5 is relative to the object at 100, which gives 105. The null y value
    // does no harm on a free axis.
    EXPECT_EQ(loaded->GetPos(&scene.object), CPoint32(105, kFree));
}

TEST(PositionArchive, VersionsAndOwnedValues) {
    // Version 1 carries the word with every object.
    const std::string v1 = ClassRecord("Pair") + Bytes({1, 0, 1, 0, 2, 0}) + Bytes({0x01, 0x80, 1, 0, 3, 0, 4, 0});
    SerialInit::ResetVersion();
    Loading in(v1);
    auto a = testsupport::ReadOwned<Pair>(in.ar());
    auto b = testsupport::ReadOwned<Pair>(in.ar());
    ASSERT_TRUE(a && b);
    // The tag 0x8001 refers back to class 1, and the word 1 follows it again. A reader that
    // expected the word only once would take it for the first number and load (1, 3) instead of
    // (3, 4).
    EXPECT_EQ(b->GetFirst(), 3);
    EXPECT_EQ(b->GetSecond(), 4);

    // The zeros after the version word supply further data, so the refusal comes from the version
    // and not from the end of the archive.
    for (const std::string& bytes :
         {ClassRecord("Pair") + Bytes({3, 0, 0, 0, 0, 0}), ClassRecord("Position") + Bytes({0, 0, 0, 0, 0, 0})}) {
        SerialInit::ResetVersion();
        Loading refused(bytes);
        EXPECT_THROW(delete refused.ar().ReadObject(nullptr), CNotSupportedException);
    }

    // Both values are owned: y may not be x again.
    const std::string shared = ClassRecord("Position") + Bytes({2, 0}) + ClassRecord("Value") +
                               Bytes({2, 0, 5, 0, 0, 0}) + Bytes({4, 0}) + Bytes({0, 0, 0, 0, 0, 0, 0, 0});
    SerialInit::ResetVersion();
    Loading sharing(shared);
    // The exception is caught by hand because its cause matters as well as its type.
    try {
        testsupport::ReadOwned<Position>(sharing.ar());
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

}  // namespace
