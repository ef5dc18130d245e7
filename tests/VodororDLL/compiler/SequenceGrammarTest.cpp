// The sequence-script grammar: the frame controls, nodes, conditions,
// values and paths a script builds in its base object, and its reports.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/ArrayValue.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/conditions/SoundConditions.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "VodororDLL/runtime/paths/SplineIPath.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"

namespace {

using compiler_tests::ParseRun;
using K = Position::AbsRel;

// The settings the runtime classes keep to themselves, read through
// pointers to their members.
struct IPathFields : IPath {
    // The pointer to member is named through the derived struct, which is what protected access
    // asks for, yet its type belongs to IPath because the member is declared there. So it can be
    // applied to a plain IPath pointer: no IPathFields object is created and nothing is cast. The
    // other field readers below work the same way.
    static CObList& Destinations(IPath* p) { return p->*(&IPathFields::m_Destinations); }
    static Position* IniPos(IPath* p) { return p->*(&IPathFields::m_pIniPos); }
    static Value* IniSpeed(IPath* p) { return p->*(&IPathFields::m_pIniSpeed); }
    static Pair* SpeedVar(IPath* p) { return p->*(&IPathFields::m_pSpeedVar); }
    static Value* Accel(IPath* p) { return p->*(&IPathFields::m_pAccel); }
    static Pair* DirVar(IPath* p) { return p->*(&IPathFields::m_pDirVar); }
    static Value* IniDir(IPath* p) { return p->*(&IPathFields::m_pIniDir); }
    static short DirKeep(IPath* p) { return p->*(&IPathFields::m_nDirKeep); }
    static short Grav(IPath* p) { return p->*(&IPathFields::m_nGrav); }
    static short MaxSpeed(IPath* p) { return p->*(&IPathFields::m_nMaxSpeed); }
    static short AccelVar(IPath* p) { return p->*(&IPathFields::m_nAccelVar); }
    static short Nostop(IPath* p) { return p->*(&IPathFields::m_bNostop); }
};
// Both coordinates come back as Value pointers and not as numbers, because a script may give a
// variable or a random value there. PlaceOf turns them into numbers where they are constants.
struct PositionFields : Position {
    static Value* X(Position* p) { return p->*(&PositionFields::m_pX); }
    static Value* Y(Position* p) { return p->*(&PositionFields::m_pY); }
};
struct RndFields : RndValue {
    // The lower bound sits in m_lValue and the upper one in a field of its own: RAND(-3, 4) reads
    // back as -3 here and 4 from Upper.
    static LONG Lower(RndValue* v) { return v->*(&RndFields::m_lValue); }
    static LONG Upper(RndValue* v) { return v->*(&RndFields::m_lUpper); }
};
struct CountFields : CountConditionControl {
    // The count is handed out as it is stored, so a test can tell the constant of REPEAT(4, ...)
    // from the VarValue of REPEAT(times, ...).
    static Value* Count(CountConditionControl* c) { return c->*(&CountFields::m_pCount); }
};
struct MouseConditionFields : MouseConditionControl {
    static MouseConditions Kind(MouseConditionControl* c) { return c->*(&MouseConditionFields::m_eMouseCondition); }
};
struct MousePathFields : MouseIPath {
    static short X(MouseIPath* p) { return p->*(&MousePathFields::m_nOffsetX); }
    static short Y(MouseIPath* p) { return p->*(&MousePathFields::m_nOffsetY); }
};
struct NamedPicFields : NamedPicNode {
    static Value* Duration(NamedPicNode* n) { return n->*(&NamedPicFields::m_pDuration); }
};

// The number a constant holds; -999999 for anything else.
LONG Number(Value* value) {
    // Null and non-constant values share one result, so a comparison with -999999 means "no plain
    // number here". A script constant of that size could not be told apart; the scripts below use
    // none.
    if (value == nullptr || !value->IsRegularValue()) return -999999;
    // A constant is read without an object to evaluate it for, hence the null argument; the check
    // above keeps other kinds of value from getting here.
    return value->GetValue(nullptr);
}

// The duration of a picture node of either kind.
Value* Duration(Node* node) {
    // The two kinds are tried one after the other because a picture known to the base object gives
    // a PicNode and an unknown name a NamedPicNode. Mirrored nodes of both kinds pass these casts
    // too.
    if (auto* named = dynamic_cast<NamedPicNode*>(node)) return NamedPicFields::Duration(named);
    if (auto* pic = dynamic_cast<PicNode*>(node)) return pic->GetDuration();
    // A null node ends here as well. The failure is recorded but the test goes on, and Number
    // turns the returned null into -999999.
    ADD_FAILURE() << "not a picture node";
    return nullptr;
}

// Goes from the first son along the sibling links, so the vector has the order of the script. The
// nodes stay in their tree: the pointers are borrowed and must not be used after the frame
// controls are killed.
std::vector<Node*> Sons(Node* node) {
    std::vector<Node*> sons;
    for (Node* son = node->GetFirstSon(); son != nullptr; son = son->GetNext()) sons.push_back(son);
    return sons;
}

// The modes and numbers of a position.
struct Place {
    // The modes are plain ints, so that the tables below can write them as digits: 0 absolute, 1
    // relative, 2 father, 3 free.
    int xMode, yMode;
    LONG x, y;
    bool operator==(const Place&) const = default;
};
// GoogleTest finds this operator by the type's namespace and prints a failed comparison as "(200,
// 0 / 1, 3)" instead of raw bytes; it has to stay in the namespace of Place.
std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(" << p.x << ", " << p.y << " / " << p.xMode << ", " << p.yMode << ")";
}
Place PlaceOf(Position* p) {
    // Mode -1 is none of the modes 0 to 3 the tests expect, so an absent position fails the
    // comparison instead of crashing the test run.
    if (p == nullptr) return {-1, -1, 0, 0};
    return {p->GetXKind(), p->GetYKind(), Number(PositionFields::X(p)), Number(PositionFields::Y(p))};
}

// The tests pass the new picture straight to AddPicture and do not delete it. It has to be added
// before the parse: the parser looks names up while it builds the picture nodes.
ObjectPicture* Picture(const char* name) {
    auto* picture = new ObjectPicture(nullptr, name, "dot.bmp", nullptr);
    // The one-pixel geometry is set by hand; no test here writes a dot.bmp.
    picture->SetPicGeometry(1, 1, 0, 0, 1, 1);
    return picture;
}

// Runs sequence scripts against one base object and looks at what they leave in it. Parse feeds a
// text to a new parser and keeps result, printed text and error; Accept demands success; Root and
// RootAs then fetch the built trees by sequence name. Message boxes go to a recorder for the life
// of the fixture. Parses in one test add to the same object, so a test that loops over scripts
// empties it between them.
class SequenceGrammar : public testing::Test {
protected:
    // Parses with messages on standard output (captured); an exception
    // the parse raises is passed on, the printed text kept.
    ParseRun Parse(const std::string& text, int replace = 0) {
        // A new parser for each call, but the same base object: what an earlier call built is
        // still there, which the replacing test relies on.
        sequenzen parser;
        parser.SetBaseObject(&object);
        parser.SetReplaceFlag(replace);
        // Turns on console mode: syntax errors are printed, where the tests can compare them,
        // instead of being shown in a box.
        parser.m_bErrorBox = 0;
        parser.SetIStream(*new std::istringstream(text));
        ParseRun run;
        // GoogleTest allows one capture of standard output at a time, so both ways out of the
        // parse below have to end it.
        testing::internal::CaptureStdout();
        try {
            run.result = parser.yyparse();
        } catch (...) {
            // Without ending the capture here, the next Parse of the same test would abort on
            // starting a second one. The bare throw then passes on the original exception, so that
            // EXPECT_THROW sees its real type.
            printed = testing::internal::GetCapturedStdout();
            throw;
        }
        // The text is stored twice: in the returned run, and in the fixture, where it can still be
        // read after an exception when no run is returned.
        run.printed = printed = testing::internal::GetCapturedStdout();
        run.error = parser.GetLastError();
        return run;
    }
    // Parses a script that must be accepted.
    void Accept(const std::string& text, int replace = 0) {
        const ParseRun run = Parse(text, replace);
        // A failing ASSERT leaves just this helper. The calling test goes on with whatever the
        // object holds, so its own null checks still matter.
        ASSERT_EQ(run.result, 0) << text << "\n" << run.printed;
    }
    // The single root of the frame control of that name.
    Node* Root(const char* name) {
        FrameCtrl* frameCtrl = object.Frames(name);
        if (frameCtrl == nullptr) {
            ADD_FAILURE() << "no frame control " << name;
            return nullptr;
        }
        // A control without directions has one root for all 32, which makes asking for direction 0
        // enough. A directional one is reported here, since its other roots would go unseen.
        EXPECT_FALSE(frameCtrl->IsDirectional()) << name;
        return frameCtrl->GetNode(0);
    }
    template <typename T>
    T* RootAs(const char* name) {
        // Root already reports an unknown name; the cast of its null then gives null again and
        // adds a second failure.
        Node* root = Root(name);
        auto* typed = dynamic_cast<T*>(root);
        // A class derived from T passes as well. Where the difference matters, the test rules the
        // derived kind out itself, as it does for SoundNode and SoundVolNode. On failure null is
        // returned, and callers that use the result at once would crash.
        EXPECT_NE(typed, nullptr) << name << " has another kind of root";
        return typed;
    }

    // Filled by the parses of one test; GoogleTest makes a new fixture, and so a new object, for
    // the next test.
    BaseObject object{"Hero"};
    std::string printed;  // by the last parse
    platform::RecordingMessageBoxes boxes;
    // Declared after the recorder it points to, so it is destroyed first and the backend is gone
    // before the recorder is.
    platform::ScopedMessageBoxBackend backend{&boxes};
};

// ---- The worked script ------------------------------------------------------------

TEST_F(SequenceGrammar, TheWorkedScriptBuildsWhatItDeclares) {
    // Only w1 is given to the object, which makes the first picture of each group a found one and
    // the second a mere name.
    ObjectPicture* w1 = Picture("w1");
    object.AddPicture(w1);
    Accept(
        "'walk' = TIMEBASE(100): 0-15 : SEQ('w1', 'w2') 16-31 : SEQ(-'w1', -'w2')\n"
        "'idle' = REPEAT(WAIT, 'stand', 'blink'(60))\n"
        "'fly' = TYPE(LINEAR), INIPOS(0, 0, RELATIVE), DEST(200, , RELATIVE), INISPEED(4), NOSTOP\n"
        "'x' = AND('a', 'b')\n"
        "'y' = 3 * START('walk', RELATIVE(10, -5))\n"
        "'z' = REPEAT(SOUND('boom' 3, VOL(50)), 'a'(OFFSET(1, 2), [1, 2*3, -4]))\n"
        "'v' = 'p'(RAND(-3, 4))\n"
        "'w' = CALLBACK('cb', -2)\n");

    // walk: one tree for directions 0-15 and a mirrored one for 16-31.
    FrameCtrl* walk = object.Frames("walk");
    // Two direction groups make the control directional. GetNode then has a root per direction,
    // and all directions of a group share one tree instead of holding copies.
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(walk->IsDirectional());
    Node* low = walk->GetNode(0);
    Node* high = walk->GetNode(16);
    ASSERT_NE(dynamic_cast<SeqNode*>(low), nullptr);
    ASSERT_NE(dynamic_cast<SeqNode*>(high), nullptr);
    // The pointers are compared, not the contents: 15 must still give the first tree and 16
    // already the second, with no direction left empty.
    for (int d = 0; d < 32; ++d) EXPECT_EQ(walk->GetNode(d), d < 16 ? low : high) << d;
    const std::vector<Node*> plain = Sons(low);
    const std::vector<Node*> mirrored = Sons(high);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(mirrored.size(), 2u);
    auto* found = dynamic_cast<PicNode*>(plain[0]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetObjectPicture(), w1) << "a picture of the base object is held";
    EXPECT_EQ(found->GetMirrored(), 0);
    auto* named = dynamic_cast<NamedPicNode*>(plain[1]);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetPicName(), "w2") << "any other name is kept to be resolved later";
    EXPECT_EQ(named->GetMirrored(), 0);
    // The mirrored nodes are also checked for their own classes, since the flag and the class have
    // to agree.
    EXPECT_EQ(dynamic_cast<PicNode*>(mirrored[0])->GetMirrored(), 1);
    EXPECT_NE(dynamic_cast<PicMNode*>(mirrored[0]), nullptr);
    EXPECT_NE(dynamic_cast<NamedPicMNode*>(mirrored[1]), nullptr);
    // TIMEBASE is written once, before the first group, and still holds for the second: none of
    // the four nodes names a duration of its own.
    for (Node* node : {plain[0], plain[1], mirrored[0], mirrored[1]}) EXPECT_EQ(Number(Duration(node)), 100);

    // idle: a wait condition over two picture nodes, the second lasting 60.
    auto* idle = RootAs<RepNode>("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_NE(dynamic_cast<WaitConditionControl*>(idle->GetConditionControl()), nullptr);
    const std::vector<Node*> idleSons = Sons(idle);
    ASSERT_EQ(idleSons.size(), 2u);
    // A null duration stands for the default, so the node stores nothing; 'blink' gets its 60 from
    // its own parameter.
    EXPECT_EQ(Duration(idleSons[0]), nullptr) << "no time base: no duration";
    EXPECT_EQ(Number(Duration(idleSons[1])), 60);

    // fly: a linear path.
    auto* fly = dynamic_cast<LinearIPath*>(object.Paths("fly"));
    ASSERT_NE(fly, nullptr);
    EXPECT_STREQ(fly->GetName(), "fly");
    EXPECT_EQ(PlaceOf(IPathFields::IniPos(fly)), (Place{K::kRelative, K::kRelative, 0, 0}));
    ASSERT_EQ(IPathFields::Destinations(fly).GetCount(), 1);
    // The list holds plain CObject pointers and the cast is unchecked, which is why the count is
    // asserted first. The empty y of DEST(200, , RELATIVE) leaves that coordinate free, while x
    // takes the mode that was named.
    EXPECT_EQ(PlaceOf(static_cast<Position*>(IPathFields::Destinations(fly).GetHead())),
              (Place{K::kRelative, K::kFree, 200, 0}));
    EXPECT_EQ(Number(IPathFields::IniSpeed(fly)), 4);
    EXPECT_EQ(IPathFields::Nostop(fly), 1);

    // x: a start node of a frame control of its own, started at the father.
    auto* x = RootAs<StartNode>("x");
    // AND puts its operands into a frame control of its own, named "@" and a number, and leaves a
    // start node in its place. The object must hold the new control under that name, or the start
    // node could not be resolved by it.
    ASSERT_NE(x, nullptr);
    FrameCtrl* anded = x->GetFrameCtrl();
    ASSERT_NE(anded, nullptr);
    EXPECT_EQ(std::string(anded->GetName()).substr(0, 1), "@");
    EXPECT_EQ(object.Frames(anded->GetName()), anded) << "the base object holds it";
    auto* andSeq = dynamic_cast<SeqNode*>(anded->GetNode(0));
    ASSERT_NE(andSeq, nullptr);
    EXPECT_EQ(Sons(andSeq).size(), 2u);
    // No path is named in the script, so the parser makes one just for this node, and the node
    // owns it. The position (0, 0) from the father starts the control where the starting object
    // is.
    auto* start = dynamic_cast<ImmedIPath*>(x->GetPath());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(x->IsPathOwned(), 1);
    EXPECT_EQ(PlaceOf(IPathFields::IniPos(start)), (Place{K::kFather, K::kFather, 0, 0}));

    // y: a start node with the factor 3.
    auto* y = RootAs<StartNode>("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->GetFactor(), 3);
    // The start node points at the very control 'walk', not at a copy: the name was resolved when
    // the whole script had been read.
    EXPECT_EQ(y->GetFrameCtrl(), walk);
    ASSERT_NE(dynamic_cast<ImmedIPath*>(y->GetPath()), nullptr);
    // Inside START, RELATIVE counts from the father, unlike in INIPOS and DEST, where it gives the
    // relative mode.
    EXPECT_EQ(PlaceOf(IPathFields::IniPos(y->GetPath())), (Place{K::kFather, K::kFather, 10, -5}));

    // z: a sound condition in group 50 over a node whose duration is an array.
    auto* z = RootAs<RepNode>("z");
    ASSERT_NE(z, nullptr);
    auto* sound = dynamic_cast<SoundVolConditionControl*>(z->GetConditionControl());
    ASSERT_NE(sound, nullptr);
    // GetName returns a pointer to the name, null for the current sound, so it is checked before
    // it is followed.
    ASSERT_NE(sound->GetName(), nullptr);
    EXPECT_STREQ(*sound->GetName(), "boom");
    EXPECT_EQ(Number(sound->GetExtraTime()), 3);
    EXPECT_EQ(sound->GetGroup(), 50);
    ASSERT_EQ(Sons(z).size(), 1u);
    auto* array = dynamic_cast<ArrayValue*>(Duration(Sons(z)[0]));
    ASSERT_NE(array, nullptr);
    std::vector<LONG> cycle;
    // Each GetValue call moves the array on by one entry. 2*3 means the value 3 twice, so [1, 2*3,
    // -4] has four entries and the fifth read is back at the first: 1, 3, 3, -4, 1.
    for (int i = 0; i < 5; ++i) cycle.push_back(array->GetValue(nullptr));
    EXPECT_EQ(cycle, (std::vector<LONG>{1, 3, 3, -4, 1}));

    // v: a random duration.
    auto* random = dynamic_cast<RndValue*>(Duration(Root("v")));
    ASSERT_NE(random, nullptr);
    // As a picture parameter RAND(-3, 4) is a random number with these bounds; as a node, RAND
    // picks among its sons.
    EXPECT_EQ(RndFields::Lower(random), -3);
    EXPECT_EQ(RndFields::Upper(random), 4);

    // w: a callback with a negative number.
    auto* callback = RootAs<CallbackNode>("w");
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(std::string(callback->GetName()), "cb");
    EXPECT_EQ(callback->GetNumber(), -2);
}

// ---- Directions -------------------------------------------------------------------

TEST_F(SequenceGrammar, DirectionListsGiveTheirMasks) {
    struct Case {
        const char* dirs;
        uint32_t mask;
    };
    // Bit d stands for direction d. 3-5 sets 8 + 16 + 32 = 0x38. 30-2 runs over the end through
    // 30, 31, 0, 1, 2. 33 is taken modulo 32 and gives direction 1. A range with equal ends, such
    // as 5-5, means the full circle and not one direction, which would be written as a plain 5.
    const Case cases[] = {
        {"3-5", 0x38u},
        {"30-2", 0xC0000007u},
        {"5-5", 0xFFFFFFFFu},
        {"33", 0x2u},
        {"1, 4-5, 31", 0x80000032u},
        {"0-31", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirs);
        // Without the replace flag a second 's' would be added beside the first, so the old one
        // goes before the next case.
        object.KillAllFrameCtrls();
        Accept(std::string("'s' = ") + c.dirs + " : DIE");
        FrameCtrl* s = object.Frames("s");
        ASSERT_NE(s, nullptr);
        uint32_t mask = 0;
        for (int d = 0; d < 32; ++d) {
            // The 1 is unsigned because direction 31 needs the top bit of the mask.
            if (s->GetNode(d) != nullptr) mask |= 1u << d;
        }
        EXPECT_EQ(mask, c.mask);
    }
    // A range with equal ends stores the one root of every direction.
    object.KillAllFrameCtrls();
    // The mask alone cannot show this: 32 equal roots would look the same as a single shared one.
    Accept("'s' = 7-7 : DIE");
    EXPECT_FALSE(object.Frames("s")->IsDirectional());
}

TEST_F(SequenceGrammar, OverlappingDirectionGroupsAreRefused) {
    // The rule covers groups of one sequence: a direction may belong to one of them. In the second
    // script 1-5 meets directions 1 to 3 of 0-3, and a full circle such as 6-6 meets whatever else
    // is given, in either order.
    const char* scripts[] = {
        "'walk' = 0-3 : 'a' 3 : DIE 4 : 'b'",    // the second group's only direction is used
        "'walk' = 0-3 : 'a' 1-5 : 'b' 9 : DIE",  // refused after taking 4 and 5
        "'walk' = 2 : 'a' 6-6 : 'b'",            // every direction after one
        "'walk' = 6-6 : 'a' 2 : 'b'",            // one after every direction
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        object.KillAllFrameCtrls();
        // The box count below is for this script alone, so the boxes of the previous one are
        // dropped.
        boxes.Clear();
        // The exception leaves the parse at once. The sequence before it is already in the object,
        // the refused one has not been added yet, and the text behind it is not read.
        EXPECT_THROW(Parse(std::string("'before' = DIE\n") + script + "\n'after' = DIE"), CUserException);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "\"walk\"->FrameCtrl::AddNode - Direction already used\n");
        EXPECT_NE(object.Frames("before"), nullptr) << "what was complete stays";
        EXPECT_EQ(object.Frames("walk"), nullptr) << "the refused sequence is dropped";
        EXPECT_EQ(object.Frames("after"), nullptr);
    }
}

// ---- Durations --------------------------------------------------------------------

TEST_F(SequenceGrammar, PictureDurationsFollowTheTimeBaseAndTheParameters) {
    // Stands for "no duration stored", which is a null pointer in the node. It can be -1 because
    // no case expects that number, although negative durations do occur.
    constexpr LONG kNone = -1;
    struct Case {
        const char* timeBase;  // "" for none
        const char* node;
        LONG duration;
    };
    // 120 is the default and is stored as no duration at all, whether it comes from TIMEBASE(120)
    // or is computed as 100 * 1.2. Without a time base a factor works on that default: 120 * 0.5 =
    // 60. Factors start from the time base, not from an earlier parameter, and the last parameter
    // wins. Results lose their fraction: 100 / 3 gives 33. A mirrored picture whose parameters
    // give no duration gets none, while a plain one keeps the time base.
    const Case cases[] = {
        {"", "'a'", kNone},
        {"TIMEBASE(100):", "'a'", 100},
        {"TIMEBASE(120):", "'a'", kNone},
        {"TIMEBASE(120):", "'a'(* 0.5)", 60},
        {"TIMEBASE(100):", "-'a'", 100},
        {"TIMEBASE(100):", "-'a'(OFFSET(1, 2))", kNone},
        {"TIMEBASE(100):", "-'a'(40)", 40},
        {"TIMEBASE(100):", "'a'(OFFSET(1, 2))", 100},
        {"TIMEBASE(100):", "'a'(* 0.5)", 50},
        {"TIMEBASE(100):", "'a'(* 2)", 200},
        {"TIMEBASE(100):", "'a'(/ 2)", 50},
        {"TIMEBASE(100):", "'a'(/ 3)", 33},
        {"TIMEBASE(100):", "'a'(* -0.5)", -50},
        {"TIMEBASE(100):", "'a'(* 1.2)", kNone},  // 120 is no duration
        {"TIMEBASE(100):", "'a'(60, * 0.5)", 50},  // the time base, not the duration so far
        {"TIMEBASE(100):", "'a'(* 0.5, 70)", 70},
        {"TIMEBASE(100):", "'a'(* 1.5e1)", 1500},
        {"", "'a'(* 0.5)", 60},
        {"", "'a'(/ 1)", kNone},
        {"TIMEBASE(7):", "'a'(* 1e30)", 2147483647},  // held at the end of 32 bits
        {"TIMEBASE(0):", "'a'(/ 0.0)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timeBase) + " " + c.node);
        object.KillAllFrameCtrls();
        Accept(std::string("'s' = ") + c.timeBase + " " + c.node);
        Value* duration = Duration(Root("s"));
        // The absent duration is checked as a null pointer, since Number would also give -999999
        // for a variable or an array.
        if (c.duration == kNone) {
            EXPECT_EQ(duration, nullptr);
        } else {
            EXPECT_EQ(Number(duration), c.duration);
        }
    }
}

TEST_F(SequenceGrammar, ChangeValueKeepsAnEqualConstant) {
    Value* duration = new Value(50);
    Value* const kept = duration;
    // The arguments are the new number, the default and the pointer to update. The pointer is
    // passed by reference because the call may exchange the value or clear it: 50 over a constant
    // 50 keeps the object, and 120, the default, leaves null.
    sequenzen::ChangeValue(50, 120, duration);
    EXPECT_EQ(duration, kept);
    sequenzen::ChangeValue(60, 120, duration);
    EXPECT_EQ(Number(duration), 60);
    sequenzen::ChangeValue(120, 120, duration);
    EXPECT_EQ(duration, nullptr);
    // A variable is not compared with the number, even if it could hold the same value at run
    // time; it gives way to the constant.
    duration = new VarValue("v");  // not a constant: replaced
    sequenzen::ChangeValue(0, 120, duration);
    EXPECT_EQ(Number(duration), 0);
    // The last value still belongs to the test, which has to free it; the earlier ones were left
    // to ChangeValue.
    DObject::Kill(duration);
}

TEST_F(SequenceGrammar, DividingByZeroIsShownAndDividesByOne) {
    // The division is not an error of the script: the parse returns 0 and the factor becomes 1, so
    // 100 / 1 keeps the time base of 100.
    const ParseRun console = Parse("'s' = TIMEBASE(100): 'a'(/ 0.0)");
    ASSERT_EQ(console.result, 0) << console.printed;
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Divide by zero in picture duration, set to 1");
    EXPECT_EQ(console.printed, "Divide by zero in picture duration, set to 1\n") << "console mode also prints it";
    EXPECT_EQ(Number(Duration(Root("s"))), 100);

    // In dialog mode only the box.
    boxes.Clear();
    object.KillAllFrameCtrls();
    // The fixture's Parse switches to console mode, so this parser is set up by hand and keeps its
    // default, dialog mode.
    sequenzen parser;
    parser.SetBaseObject(&object);
    parser.SetIStream(*new std::istringstream("'s' = TIMEBASE(100): 'a'(/ 0.0)"));
    // The capture is needed to show that nothing is printed: the message goes to one box and
    // standard output stays empty.
    testing::internal::CaptureStdout();
    EXPECT_EQ(parser.yyparse(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// ---- Node forms -------------------------------------------------------------------

TEST_F(SequenceGrammar, EveryNodeForm) {
    // With 'pic' known, the mirrored form gives a PicMNode that holds the picture; an unknown name
    // would give a NamedPicMNode.
    object.AddPicture(Picture("pic"));
    // One sequence for each form, named after it, so that a failure tells which form broke.
    // 'target' and 'route' are what the others refer to. The last name has a real line break
    // inside its quotes, which belongs to the name.
    Accept(
        "'target' = DIE\n"
        "'route' = TYPE(IMMED)\n"
        "'seq' = SEQ('one', 2 * 'two', 'three')\n"
        "'rand' = RAND(3 * 'one', 'two')\n"
        "'goto' = GOTO('target')\n"
        "'gosub' = GOSUB('target')\n"
        "'start' = START('target', PATH('route'))\n"
        "'set' = SET('target', CURRENT(4, 5))\n"
        "'selfset' = SET(ABSOLUTE(6, -7))\n"
        "'cont' = CONTINUE('target')\n"
        "'father' = CONTINUE(FATHER)\n"
        "'unchain' = UNCHAIN('target')\n"
        "'sound' = SOUND('s')\n"
        "'soundvol' = SOUND('s', VOL(7))\n"
        "'startsound' = STARTSOUND('s')\n"
        "'startsoundvol' = STARTSOUND('s', VOL(8))\n"
        "'stopsound' = STOPSOUND('s')\n"
        "'path' = PATH('route')\n"
        "'cb' = CALLBACK('c', 9)\n"
        "'cb0' = CALLBACK('c')\n"
        "'cb16' = CALLBACK('c', 65537)\n"
        "'absent' = \"\"\n"
        "'absentparams' = \"\"(5)\n"
        "'mirroredpic' = -'pic'(5)\n"
        "'multi' = \"two\nlines\"\n");
    // Fetched by name once and then compared by pointer, which shows that the nodes share these
    // objects and that resolving has taken place.
    FrameCtrl* target = object.Frames("target");
    IPath* route = object.Paths("route");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(route, nullptr);

    const std::vector<Node*> seq = Sons(RootAs<SeqNode>("seq"));
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_STREQ(seq[0]->GetPicName(), "one");
    EXPECT_STREQ(seq[1]->GetPicName(), "two");
    EXPECT_STREQ(seq[2]->GetPicName(), "three");
    // A node without a number in front has the factor 1, not 0.
    EXPECT_EQ(seq[0]->GetFactor(), 1);
    EXPECT_EQ(seq[1]->GetFactor(), 2);
    const std::vector<Node*> rand = Sons(RootAs<RandNode>("rand"));
    ASSERT_EQ(rand.size(), 2u);
    EXPECT_EQ(rand[0]->GetFactor(), 3);

    EXPECT_EQ(RootAs<GotoNode>("goto")->GetFrameCtrl(), target);
    EXPECT_EQ(RootAs<GosubNode>("gosub")->GetFrameCtrl(), target);
    auto* start = RootAs<StartNode>("start");
    EXPECT_EQ(start->GetFrameCtrl(), target);
    EXPECT_EQ(start->GetPath(), route) << "a named path is the base object's";
    // The counterpart of the positions written in place, whose paths their nodes own: freeing a
    // path named by PATH together with the node would leave the base object with a dangling
    // pointer.
    EXPECT_EQ(start->IsPathOwned(), 0);
    auto* set = RootAs<SetNode>("set");
    EXPECT_EQ(set->GetFrameCtrl(), target);
    // CURRENT gives the relative mode, counted from the object itself, where RELATIVE in START
    // counts from the father.
    EXPECT_EQ(PlaceOf(IPathFields::IniPos(set->GetPath())), (Place{K::kRelative, K::kRelative, 4, 5}));
    // SET with a position and no sequence name builds another class, which has no target control
    // to look up.
    auto* selfSet = RootAs<SelfSetNode>("selfset");
    EXPECT_EQ(PlaceOf(IPathFields::IniPos(selfSet->GetPath())), (Place{K::kAbsolute, K::kAbsolute, 6, -7}));
    EXPECT_EQ(RootAs<ChildContinueNode>("cont")->GetChildFrameCtrl(), target);
    EXPECT_NE(RootAs<FatherContinueNode>("father"), nullptr);
    EXPECT_EQ(RootAs<UnchainNode>("unchain")->GetFrameCtrl(), target);
    EXPECT_NE(RootAs<DieNode>("target"), nullptr);

    auto* sound = RootAs<SoundNode>("sound");
    EXPECT_STREQ(sound->GetName(), "s");
    // RootAs would accept a derived node too, so the kind with a volume group is ruled out here.
    EXPECT_EQ(dynamic_cast<SoundVolNode*>(sound), nullptr);
    EXPECT_EQ(RootAs<SoundVolNode>("soundvol")->GetGroup(), 7);
    EXPECT_STREQ(RootAs<StartSoundNode>("startsound")->GetName(), "s");
    EXPECT_EQ(RootAs<StartSoundVolNode>("startsoundvol")->GetGroup(), 8);
    EXPECT_STREQ(RootAs<StopSoundNode>("stopsound")->GetName(), "s");
    EXPECT_EQ(RootAs<PathNode>("path")->PeekIPath(), route);
    EXPECT_EQ(RootAs<CallbackNode>("cb")->GetNumber(), 9);
    EXPECT_EQ(std::string(RootAs<CallbackNode>("cb0")->GetName()), "c");
    EXPECT_EQ(RootAs<CallbackNode>("cb0")->GetNumber(), 0);
    // 65537 is 65536 + 1, and the low half that is kept is 1.
    EXPECT_EQ(RootAs<CallbackNode>("cb16")->GetNumber(), 1) << "16 bits";

    auto* absent = RootAs<PicNode>("absent");
    // An empty name is a node without a picture and not a name to look up later, so it is a
    // PicNode even though nothing was found. It can still have a duration.
    EXPECT_EQ(absent->GetObjectPicture(), nullptr);
    EXPECT_EQ(RootAs<PicNode>("absentparams")->GetObjectPicture(), nullptr);
    EXPECT_EQ(Number(RootAs<PicNode>("absentparams")->GetDuration()), 5);
    auto* mirrored = RootAs<PicMNode>("mirroredpic");
    EXPECT_EQ(mirrored->GetObjectPicture(), object.Pic("pic"));
    EXPECT_EQ(Number(mirrored->GetDuration()), 5);
    EXPECT_STREQ(RootAs<NamedPicNode>("multi")->GetPicName(), "two\nlines");
}

TEST_F(SequenceGrammar, AndFormsAreNumberedOnAcrossScripts) {
    // One AND is a root and the other a son of SEQ, to show that both take their numbers from the
    // same count.
    Accept("'x' = AND('a') 'y' = SEQ(AND('b'), 'c')");
    BaseObject other("Other");
    {
        // A new parser and another base object: neither may start the numbers afresh.
        sequenzen parser;
        parser.SetBaseObject(&other);
        ASSERT_EQ(compiler_tests::Run(parser, "'z' = AND(DIE)").result, 0);
    }
    const CString x = RootAs<StartNode>("x")->GetFrameCtrl()->GetName();
    // The AND stands inside SEQ, so its start node is the first son of the root and not the root
    // itself.
    const CString y = static_cast<StartNode*>(Root("y")->GetFirstSon())->GetFrameCtrl()->GetName();
    auto* z = dynamic_cast<StartNode*>(other.Frames("z")->GetNode(0));
    ASSERT_NE(z, nullptr);
    // The first number is read from the name, not assumed, because parses of earlier tests in the
    // same process have already moved the count on.
    const int first = std::stoi(std::string(x).substr(1));
    EXPECT_EQ(std::string(x), "@" + std::to_string(first));
    EXPECT_EQ(std::string(y), "@" + std::to_string(first + 1));
    EXPECT_EQ(std::string(z->GetFrameCtrl()->GetName()), "@" + std::to_string(first + 2));
    // The sequences x and y and the two controls made for their ANDs; the third AND went to the
    // other object.
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 4);
}

// ---- Conditions -------------------------------------------------------------------

TEST_F(SequenceGrammar, EveryRepeatCondition) {
    Accept(
        "'route' = TYPE(RAND)\n"
        "'count' = REPEAT(4, DIE)\n"
        "'var' = REPEAT(times, DIE)\n"
        "'snd' = REPEAT(SOUND('s'), DIE)\n"
        "'sndvol' = REPEAT(SOUND('s', VOL(2)), DIE)\n"
        "'cur' = REPEAT(SOUND(CURRENT), DIE)\n"
        "'curvol' = REPEAT(SOUND(CURRENT, VOL(3)), DIE)\n"
        "'sndval' = REPEAT(SOUND('s' 3), DIE)\n"
        "'curval' = REPEAT(SOUND(CURRENT -4, VOL(5)), DIE)\n"
        "'newpath' = REPEAT(PATH('route'), DIE)\n"
        "'pathcur' = REPEAT(PATH(CURRENT), DIE)\n"
        "'inrect' = REPEAT(MOUSE(IN, RECT), DIE)\n"
        "'outrect' = REPEAT(MOUSE(OUT, RECT), DIE)\n"
        "'inpix' = REPEAT(MOUSE(IN, PIXEL), DIE)\n"
        "'outpix' = REPEAT(MOUSE(OUT, PIXEL), DIE)\n"
        "'timer' = REPEAT(TIMER(250), DIE)\n");
    // The root is used without a null check, so a sequence that did not become a repeat node ends
    // the test run here, after RootAs has reported it.
    const auto condition = [&](const char* name) { return RootAs<RepNode>(name)->GetConditionControl(); };
    // Gives null for another kind of condition, which Number turns into -999999, so the
    // comparisons below fail instead of crashing.
    const auto count = [&](const char* name) {
        auto* c = dynamic_cast<CountConditionControl*>(condition(name));
        return c != nullptr ? CountFields::Count(c) : nullptr;
    };
    EXPECT_EQ(Number(count("count")), 4);
    auto* variable = dynamic_cast<VarValue*>(count("var"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(std::string(variable->GetName()), "times");

    struct SoundCase {
        const char* name;
        const char* sound;  // null: the current sound
        LONG extra;         // -999999: none
        int group;          // -1: no group
    };
    // Extra time and volume group are independent of each other and of whether the sound is named:
    // the six cases mix them. -999999 is what Number gives for the null of an absent extra time.
    for (const SoundCase& c : {SoundCase{"snd", "s", -999999, -1}, SoundCase{"sndvol", "s", -999999, 2},
                               SoundCase{"cur", nullptr, -999999, -1}, SoundCase{"curvol", nullptr, -999999, 3},
                               SoundCase{"sndval", "s", 3, -1}, SoundCase{"curval", nullptr, -4, 5}}) {
        SCOPED_TRACE(c.name);
        auto* sound = dynamic_cast<SoundConditionControl*>(condition(c.name));
        ASSERT_NE(sound, nullptr);
        if (c.sound == nullptr) {
            EXPECT_EQ(sound->GetName(), nullptr);
        } else {
            ASSERT_NE(sound->GetName(), nullptr);
            EXPECT_STREQ(*sound->GetName(), c.sound);
        }
        EXPECT_EQ(Number(sound->GetExtraTime()), c.extra);
        // The volume kind is derived from the plain one. The cast tells them apart, and a plain
        // condition is counted as group -1, which no case uses as a real group.
        auto* vol = dynamic_cast<SoundVolConditionControl*>(sound);
        EXPECT_EQ(vol != nullptr ? vol->GetGroup() : -1, c.group);
    }

    auto* newPath = dynamic_cast<NewPathConditionControl*>(condition("newpath"));
    ASSERT_NE(newPath, nullptr);
    EXPECT_EQ(newPath->GetPath(), object.Paths("route"));
    auto* pathCurrent = condition("pathcur");
    EXPECT_NE(dynamic_cast<PathConditionControl*>(pathCurrent), nullptr);
    // A condition with a path of its own is also a PathConditionControl, so the check above would
    // pass for it too; this one shows that PATH(CURRENT) brings no new path.
    EXPECT_EQ(dynamic_cast<NewPathConditionControl*>(pathCurrent), nullptr);
    const std::pair<const char*, MouseConditionControl::MouseConditions> mice[] = {
        {"inrect", MouseConditionControl::kInsideRect},
        {"outrect", MouseConditionControl::kOutsideRect},
        {"inpix", MouseConditionControl::kOnPixels},
        {"outpix", MouseConditionControl::kOffPixels},
    };
    for (const auto& [name, kind] : mice) {
        auto* mouse = dynamic_cast<MouseConditionControl*>(condition(name));
        ASSERT_NE(mouse, nullptr) << name;
        EXPECT_EQ(MouseConditionFields::Kind(mouse), kind) << name;
    }
    auto* timer = dynamic_cast<TimerConditionControl*>(condition("timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(Number(timer->GetDuration()), 250);
}

// ---- Paths ------------------------------------------------------------------------

TEST_F(SequenceGrammar, PathKindsAndAttributes) {
    // The numbers of 'full' run from 1 to 14 with some of them negated, so a value stored in the
    // wrong attribute or with its sign lost shows up in the checks below.
    Accept(
        "'r' = TYPE(RAND) 'g' = TYPE(GRAV) 'l' = TYPE(LINEAR) 's' = TYPE(SPLINE) 'm' = TYPE(MOUSE)\n"
        "'k' = TYPE(KEYBOARD) 'j' = TYPE(JOYSTICK) 'i' = TYPE(IMMED)\n"
        "'full' = TYPE(GRAV), DEST(1, 2), DEST(3, 4, ABSOLUTE), INISPEED(5), SPEEDVAR(-6, 7), ACCEL(8),\n"
        "  ACCELVAR(-9), DIRVAR(10, -11), DIRKEEP(12), GRAV(-13), MAXSPEED(14), INIDIR(RAND(1, 2)), NOSTOP\n");
    EXPECT_NE(dynamic_cast<RandIPath*>(object.Paths("r")), nullptr);
    EXPECT_NE(dynamic_cast<GravIPath*>(object.Paths("g")), nullptr);
    EXPECT_NE(dynamic_cast<LinearIPath*>(object.Paths("l")), nullptr);
    EXPECT_NE(dynamic_cast<SplineIPath*>(object.Paths("s")), nullptr);
    auto* mouse = dynamic_cast<MouseIPath*>(object.Paths("m"));
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(MousePathFields::X(mouse), 0);
    EXPECT_EQ(MousePathFields::Y(mouse), 0);
    EXPECT_NE(dynamic_cast<KeyboardIPath*>(object.Paths("k")), nullptr);
    EXPECT_NE(dynamic_cast<JoystickIPath*>(object.Paths("j")), nullptr);
    EXPECT_NE(dynamic_cast<ImmedIPath*>(object.Paths("i")), nullptr);
    EXPECT_EQ(IPathFields::Nostop(object.Paths("i")), 0);

    IPath* full = object.Paths("full");
    ASSERT_NE(full, nullptr);
    CObList& destinations = IPathFields::Destinations(full);
    // DEST may be repeated: the positions are added up in the order of the script, the first at
    // the head of the list.
    ASSERT_EQ(destinations.GetCount(), 2);
    // Without a mode word the coordinates count from the father.
    EXPECT_EQ(PlaceOf(static_cast<Position*>(destinations.GetHead())), (Place{K::kFather, K::kFather, 1, 2}));
    EXPECT_EQ(PlaceOf(static_cast<Position*>(destinations.GetTail())), (Place{K::kAbsolute, K::kAbsolute, 3, 4}));
    EXPECT_EQ(Number(IPathFields::IniSpeed(full)), 5);
    // SPEEDVAR and DIRVAR take two numbers and keep their order, even when the first is the larger
    // one, as in DIRVAR(10, -11); ACCELVAR takes one.
    EXPECT_EQ(IPathFields::SpeedVar(full)->GetFirst(), -6);
    EXPECT_EQ(IPathFields::SpeedVar(full)->GetSecond(), 7);
    EXPECT_EQ(Number(IPathFields::Accel(full)), 8);
    EXPECT_EQ(IPathFields::AccelVar(full), -9);
    EXPECT_EQ(IPathFields::DirVar(full)->GetFirst(), 10);
    EXPECT_EQ(IPathFields::DirVar(full)->GetSecond(), -11);
    EXPECT_EQ(IPathFields::DirKeep(full), 12);
    EXPECT_EQ(IPathFields::Grav(full), -13);
    EXPECT_EQ(IPathFields::MaxSpeed(full), 14);
    EXPECT_NE(dynamic_cast<RndValue*>(IPathFields::IniDir(full)), nullptr);
    EXPECT_EQ(IPathFields::Nostop(full), 1);
}

TEST_F(SequenceGrammar, EmptyCoordinatesOfDestinationsAndInitialPositions) {
    struct Case {
        const char* operands;
        Place dest;
        Place inipos;
    };
    // The modes are 0 absolute, 1 relative, 2 father, 3 free. An empty coordinate beside a given
    // one is free in DEST. In INIPOS it is relative if a mode is named, so "1, , ABSOLUTE" gives 0
    // and 1, and father if none is. With both empty, each keeps the mode of the position. In the
    // last case x is a variable, which Number shows as -999999.
    const Case cases[] = {
        {"1, 2, ABSOLUTE", {0, 0, 1, 2}, {0, 0, 1, 2}},
        {"1, 2, RELATIVE", {1, 1, 1, 2}, {1, 1, 1, 2}},
        {"1, 2, FATHER", {2, 2, 1, 2}, {2, 2, 1, 2}},
        {"1, , ABSOLUTE", {0, 3, 1, 0}, {0, 1, 1, 0}},
        {"1, , RELATIVE", {1, 3, 1, 0}, {1, 1, 1, 0}},
        {"1, , FATHER", {2, 3, 1, 0}, {2, 1, 1, 0}},
        {", 2, ABSOLUTE", {3, 0, 0, 2}, {1, 0, 0, 2}},
        {", 2, RELATIVE", {3, 1, 0, 2}, {1, 1, 0, 2}},
        {", 2, FATHER", {3, 2, 0, 2}, {1, 2, 0, 2}},
        {", , ABSOLUTE", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {", , RELATIVE", {1, 1, 0, 0}, {1, 1, 0, 0}},
        {", , FATHER", {2, 2, 0, 0}, {2, 2, 0, 0}},
        {"1, 2", {2, 2, 1, 2}, {2, 2, 1, 2}},
        {"1, ", {2, 3, 1, 0}, {2, 2, 1, 0}},
        {", 2", {3, 2, 0, 2}, {2, 2, 0, 2}},
        {", ", {2, 2, 0, 0}, {2, 2, 0, 0}},
        {"-1, x", {2, 2, -1, -999999}, {2, 2, -1, -999999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        object.KillAllPaths();
        // The same operands go to both attributes in one script, so the differing results come
        // from the attribute alone.
        Accept(std::string("'p' = TYPE(LINEAR), DEST(") + c.operands + "), INIPOS(" + c.operands + ")");
        IPath* path = object.Paths("p");
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(PlaceOf(static_cast<Position*>(IPathFields::Destinations(path).GetHead())), c.dest);
        EXPECT_EQ(PlaceOf(IPathFields::IniPos(path)), c.inipos);
    }
}

// ---- Replacing --------------------------------------------------------------------

TEST_F(SequenceGrammar, TheReplaceFlagReplacesSameNamedSequencesAndPaths) {
    Accept("'walk' = DIE 'walk' = 'a' 'fly' = TYPE(LINEAR) 'fly' = TYPE(GRAV)");
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 2) << "without the flag both stay";
    EXPECT_NE(RootAs<NamedPicNode>("walk"), nullptr) << "the later one is found by name";

    object.KillAllFrameCtrls();
    object.KillAllPaths();
    // 'jump' and 'go' refer to what the next script replaces. That script does not mention them,
    // so their new targets can come only from the replacement.
    Accept("'walk' = DIE 'jump' = GOTO('walk') 'route' = TYPE(LINEAR) 'go' = PATH('route')");
    Accept("'walk' = 'a' 'route' = TYPE(GRAV)", 1);
    // Still walk, jump and go: a replacement takes the place of the old control instead of adding
    // a fourth.
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 3);
    FrameCtrl* walk = object.Frames("walk");
    EXPECT_NE(dynamic_cast<NamedPicNode*>(walk->GetNode(0)), nullptr);
    EXPECT_EQ(RootAs<GotoNode>("jump")->GetFrameCtrl(), walk) << "references follow the replacement";
    EXPECT_NE(dynamic_cast<GravIPath*>(object.Paths("route")), nullptr);
    // References to paths are moved over in the same way; a node left with the old path would
    // point at a path the object no longer holds.
    EXPECT_EQ(RootAs<PathNode>("go")->PeekIPath(), object.Paths("route"));
}

// ---- Lexical rules and reports ------------------------------------------------------

TEST_F(SequenceGrammar, ACommentOnlyScriptAddsNothingButResolvesTheObject) {
    // A control that no script made, with a jump to itself still known by name alone. It is added
    // with -1 instead of a direction, and GetNode(0) finds it below.
    auto* loose = new FrameCtrl(CObString("loose"));
    loose->AddNode(new GotoNode(CObString("loose")), -1);
    object.AddFrameCtrl(loose);
    Accept("// a line\n/* a block\n over lines */ // last line without its end");
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 1);
    // The resolution at the end of a parse goes over the whole base object and not just over what
    // the script added, so even a script of comments triggers it.
    EXPECT_TRUE(loose->IsResolved());
    EXPECT_EQ(static_cast<GotoNode*>(loose->GetNode(0))->GetFrameCtrl(), loose);
    Accept("");
}

TEST_F(SequenceGrammar, KeywordsIgnoreCaseAndLongerWordsAreLabels) {
    // CURRENTS and dies begin with the keywords CURRENT and DIE. The longest word decides, so they
    // are labels and become variables, and a label keeps its capitals.
    Accept("'s' = rePeat(CURRENTS, Seq('a'(dies), die)) 'p' = type(Linear), nostop");
    auto* repeat = RootAs<RepNode>("s");
    auto* count = dynamic_cast<CountConditionControl*>(repeat->GetConditionControl());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(std::string(dynamic_cast<VarValue*>(CountFields::Count(count))->GetName()), "CURRENTS");
    // The repeat node has one son, the SEQ, so its pictures are two levels down.
    const std::vector<Node*> sons = Sons(Sons(repeat)[0]);
    ASSERT_EQ(sons.size(), 2u);
    EXPECT_EQ(std::string(dynamic_cast<VarValue*>(Duration(sons[0]))->GetName()), "dies");
    EXPECT_NE(dynamic_cast<DieNode*>(sons[1]), nullptr);
    EXPECT_NE(dynamic_cast<LinearIPath*>(object.Paths("p")), nullptr);
}

TEST_F(SequenceGrammar, SyntaxErrorsNameWhatWasFoundAndExpected) {
    struct Case {
        const char* text;
        const char* message;
        // Before "::" the compiler looks for types and namespaces only, so Parse means the parser
        // class here although the fixture has a method of that name.
        Parse::PARSEERROR error;
    };
    // The error holds the code, then first line, first column, last line and last column of the
    // token found. Columns count from 0 on the first line and from 1 on later ones: in the first
    // case e has column 11, and in the fifth the bracket has column 29. 1e is read as the number 1
    // and the label e, 1.2.3 as 1.2 and .3. The end of the file has no place of its own, so the
    // last token is given.
    const Case cases[] = {
        {"'s' = 'a'(1e)", "istream:1: expected ')' or ',' before e\n", {1, 1, 11, 1, 11}},
        {"'s' = 'a'(* 1.2.3)", "istream:1: expected ')' or ',' before .3\n", {1, 1, 15, 1, 16}},
        // Nineteen tokens could stand there: the list is left out.
        {"'s' = SEQ('a', RELATIVEZORDER)", "istream:1: RELATIVEZORDER does not belong here\n", {1, 1, 15, 1, 28}},
        {"'s' = 'a'(a_b)", "istream:1: expected ')' or ',' before '_'\n",
         {1, 1, 11, 1, 11}},  // "_" is no letter
        {"\n\n  'p' = TYPE(LINEAR), DEST(1)", "istream:3: expected ',' before ')'\n", {1, 3, 29, 3, 29}},
        {"'s' = 'a'(* -2)", "istream:1: expected a decimal number or a number before '-'\n",
         {1, 1, 12, 1, 12}},
        {"'s' = 1 : DIE 'a'", "istream:1: expected '=' before the end of the file\n", {1, 1, 14, 1, 16}},
        // A comma left out at a line end: the line before the token found.
        {"'s' = SEQ('a',\n  'b'\n  'c')", "istream:2: expected '(' or ')' or ',' before 'c' on line 3\n",
         {1, 3, 3, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        object.KillAllFrameCtrls();
        const ParseRun run = Parse(c.text);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.printed, c.message);
        EXPECT_TRUE(compiler_tests::Same(run.error, c.error))
            << run.error.code << " " << run.error.firstLine << " " << run.error.firstColumn << " "
            << run.error.lastLine << " " << run.error.lastColumn;
    }
}

TEST_F(SequenceGrammar, AbsentNamesWhereATextIsNeededEndTheParse) {
    struct Case {
        const char* text;
        const char* keyword;
    };
    // The parser, not the grammar, refuses these: an empty text is a valid token, and as a plain
    // picture it even means "no picture". A minus sign needs a name to mirror, so the same text is
    // refused behind it.
    const Case cases[] = {
        {"\"\" = DIE", "a sequence definition"},
        {"\"\" = TIMEBASE(5): DIE", "a sequence definition"},
        {"\"\" = TYPE(IMMED), NOSTOP", "TYPE"},
        {"'s' = GOTO(\"\")", "GOTO"},
        {"'s' = GOSUB(\"\")", "GOSUB"},
        {"'s' = SEQ(START(\"\", RELATIVE(1, 2)), 'a')", "START"},
        {"'s' = SET(\"\", PATH('p'))", "SET"},
        {"'s' = SET('t', PATH(\"\"))", "PATH"},
        {"'s' = CONTINUE(\"\")", "CONTINUE"},
        {"'s' = UNCHAIN(\"\")", "UNCHAIN"},
        {"'s' = SOUND(\"\", VOL(1))", "SOUND"},
        {"'s' = STARTSOUND(\"\")", "STARTSOUND"},
        {"'s' = STOPSOUND(\"\")", "STOPSOUND"},
        {"'s' = PATH(\"\")", "PATH"},
        {"'s' = CALLBACK(\"\", -1)", "CALLBACK"},
        {"'s' = REPEAT(SOUND(\"\" 3), DIE)", "SOUND"},
        {"'s' = REPEAT(PATH(\"\"), DIE)", "PATH"},
        {"'s' = -\"\"", "-"},
        {"'s' = SEQ('a', -\"\"([1, 2], 3))", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParseRun run = Parse(std::string("'ok' = DIE\n") + c.text);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.printed, std::string("istream:2: expected a name in ") + c.keyword + ", found an empty one\n");
        EXPECT_EQ(run.error.code, 1);
        EXPECT_EQ(run.error.firstLine, 2);
        EXPECT_NE(object.Frames("ok"), nullptr);
        EXPECT_EQ(object.Frames("s"), nullptr);
    }
}

TEST_F(SequenceGrammar, AfterASyntaxErrorNamesStayUnresolved) {
    // 'b' exists by the time the parse stops, so the jump in 'a' could be resolved; it stays open
    // because names are resolved only after the whole text has been accepted.
    const ParseRun run = Parse("'a' = GOTO('b') 'b' = DIE 'c' = SEQ(");
    EXPECT_EQ(run.result, 1);
    ASSERT_NE(object.Frames("a"), nullptr);
    EXPECT_FALSE(object.Frames("a")->IsResolved()) << "the closing resolution does not run";
    EXPECT_EQ(object.Frames("c"), nullptr);
}

TEST_F(SequenceGrammar, AnUnknownFrameControlIsReportedWhenTheFileIsRead) {
    // The grammar accepts the text, so there is no syntax error and no result: the name is looked
    // up at the end, and an exception reports it. By then 'a' is in the object, and it stays
    // there.
    EXPECT_THROW(Parse("'a' = SEQ(GOTO('nowhere'), DIE)"), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "FrameCtrl nowhere not found!\n");
    EXPECT_NE(object.Frames("a"), nullptr);
}

TEST_F(SequenceGrammar, DeepNestingGrowsTheStacks) {
    std::string script = "'deep' = ";
    for (int i = 0; i < 3000; ++i) script += "SEQ(";
    script += "DIE";
    for (int i = 0; i < 3000; ++i) script += ")";
    Accept(script);
    int depth = 0;
    for (Node* node = Root("deep"); node != nullptr; node = node->GetFirstSon()) ++depth;
    // 3000 nested SEQ nodes and the DIE at the bottom.
    EXPECT_EQ(depth, 3001);

    std::string tooDeep = "'deep' = ";
    // The brackets are left open on purpose: the parser gives up before it reaches the end of the
    // text. Result 2 tells this from a syntax error, which would give 1.
    for (int i = 0; i < 10000; ++i) tooDeep += "SEQ(";
    const ParseRun run = Parse(tooDeep);
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(run.printed, "parser stack overflow");
}

TEST_F(SequenceGrammar, EveryPrefixOfAScriptIsAcceptedOrRefusedWithoutLoss) {
    // Cut anywhere, half-built nodes, arrays, parameters and paths are freed
    // (the sanitizers watch) and what was complete stays.
    const std::string script =
        "'walk' = TIMEBASE(100): 0-15, 20 : SEQ('w1'(* 0.5, OFFSET(1, -2)), -'w2'(/ 2)) 16-19 : DIE\n"
        "'fly' = TYPE(SPLINE), INIPOS(, 2, FATHER), DEST(RAND(1, -2), x), SPEEDVAR(-1, 2), NOSTOP\n"
        "'z' = REPEAT(SOUND('boom' [1, 2*3, -4], VOL(50)), RAND(2 * 'a'([3, 4]), AND(START('walk', PATH('fly')))))\n";
    // The loop includes length 0, the empty script, and the full length. 'walk' and 'fly' stand
    // before 'z', which uses them, so no cut leaves a complete sequence with an unknown name and
    // no exception is expected.
    for (size_t length = 0; length <= script.size(); ++length) {
        SCOPED_TRACE(script.substr(0, length));
        // A new object for each prefix, declared before the parser so that it outlives it.
        BaseObject target("Target");
        sequenzen parser;
        parser.SetBaseObject(&target);
        const ParseRun run = compiler_tests::Run(parser, script.substr(0, length));
        // Result 2 or another error code would mean that the parser failed in some way other than
        // refusing the text.
        EXPECT_TRUE(run.result == 0 || (run.result == 1 && run.error.code == 1)) << run.result;
    }
}

TEST_F(SequenceGrammar, WithoutABaseObjectNothingIsKept) {
    // No SetBaseObject call: AND has no object to hold its control, the path none to join and the
    // picture none to be looked up in, and still the script is read to its end.
    sequenzen parser;
    const ParseRun run = compiler_tests::Run(parser, "'a' = AND('x', DIE) 'p' = TYPE(LINEAR) 'q' = 'pic'");
    EXPECT_EQ(run.result, 0) << run.printed;
}

}  // namespace
