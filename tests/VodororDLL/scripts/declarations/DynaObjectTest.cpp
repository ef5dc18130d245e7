// Object declarations on real pages: starting at once or after a delay, a
// pending start whose page ends first, following a relative object, the
// Object command; their script text and archives, and the name sets of
// button states.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptObjectsPage.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"

namespace {

using script_objects::ObjectsPage;
using script_objects::PicturesProject;

// The declaration is added to the page's script at once, and the returned pointer is only for
// setting more fields before Activate reads them. A delay of 0 means that Activate starts the
// object itself.
DynaObject* Declared(ObjectsPage& page, const char* name, const char* sequence, long delay = 0) {
    auto* object = new DynaObject(name);
    object->SetSeqName(new SimpString(sequence));
    object->SetDelay(delay);
    page.Script().AddObject(object);
    return object;
}

class DynaObjectStart : public testing::Test {
protected:
    // Fixes the animation clock at 1000, so a delay of 500 ms is due at exactly 1500, whatever the
    // real time.
    void SetUp() override { animSetTime(1000); }
    void TearDown() override {
        animSetTime(0);
        // The count is shared by all declarations and pages. The pages of a test are locals and
        // already gone here, so a start that is still pending was left behind by its page.
        EXPECT_EQ(DynaObject::GetPendingStartCount(), 0u);
    }
    // The names that the declarations can play. "tileB" is there for the clone test, which reaches
    // it only through a rewritten name.
    PicturesProject project_{"tile", "tileB"};
};

TEST_F(DynaObjectStart, WithoutDelayTheObjectIsReturnedWithADelayItAppearsLater) {
    ObjectsPage page(project_.get());
    DynaObject* now = Declared(page, "now", "tile");
    DynaObject* later = Declared(page, "later", "tile", 500);

    // The object is returned directly and is found on the page under the declaration's name "now",
    // not under the name of the sequence it plays.
    ActiveObject* started = now->Activate(&page);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(page.GetAO("now"), started);

    // Null here does not mean failure: the start is only armed, and the object has to be fetched
    // from the page once it is due.
    EXPECT_EQ(later->Activate(&page), nullptr);
    EXPECT_EQ(page.GetAO("later"), nullptr);
    page.Turn(1499);
    EXPECT_EQ(page.GetAO("later"), nullptr) << "not before 500 ms";
    page.Turn(1500);
    ActiveObject* appeared = page.GetAO("later");
    ASSERT_NE(appeared, nullptr);
    // A second start would have replaced the object or left a timer running, so both the pointer
    // and the timer count are checked a full second later.
    page.Turn(2500);
    EXPECT_EQ(page.GetAO("later"), appeared) << "started once";
    EXPECT_EQ(page.TimerCount(), 0u);
}

// The page that armed a start ends before the start is due: the start's
// record goes with the page's timer, once, and another page's start of the
// same declaration still comes.  A declaration that dies first takes its
// pending starts along, and their timers do nothing.
TEST_F(DynaObjectStart, APendingStartEndsWithItsPageOrItsDeclaration) {
    // This page's script holds the declaration, so the declaration outlives the inner page that
    // also arms a start of it.
    ObjectsPage staying(project_.get());
    DynaObject* later = Declared(staying, "later", "tile", 500);
    {
        ObjectsPage ending(project_.get());
        // One declaration is armed on two pages, which gives two separate records. Leaving the
        // block ends one page and must remove just that page's record.
        EXPECT_EQ(later->Activate(&ending), nullptr);
        EXPECT_EQ(later->Activate(&staying), nullptr);
        EXPECT_EQ(DynaObject::GetPendingStartCount(), 2u);
    }
    EXPECT_EQ(DynaObject::GetPendingStartCount(), 1u);
    staying.Turn(1500);
    EXPECT_NE(staying.GetAO("later"), nullptr);

    // This declaration is not added to a script, so the test owns it and may delete it while its
    // start is still pending.
    auto* dying = new DynaObject("dying");
    dying->SetSeqName(new SimpString("tile"));
    dying->SetDelay(100);
    EXPECT_EQ(dying->Activate(&staying), nullptr);
    delete dying;
    EXPECT_EQ(DynaObject::GetPendingStartCount(), 0u);
    // The delay of 100 ms has passed by now, so the timer of the deleted declaration is due. It
    // must find that its record is gone and not touch the freed object.
    staying.Turn(1700);
    EXPECT_EQ(staying.GetAO("dying"), nullptr);
}

// Every field reaches the page's object: z-order, tiling, group matrix and
// the sequence the page runs when the object dies.  A relative name
// makes the object follow the object of that name at its offset; one that
// names nothing leaves it where it stands.
TEST_F(DynaObjectStart, TheObjectGetsTheDeclaredFieldsAndFollowsItsRelative) {
    ObjectsPage page(project_.get());
    // The group has to be declared before the object starts, since the object's matrix is looked
    // up on the page by the group's name.
    auto* group = new DynaGroup("g");
    group->SetPos(40, 50);
    page.Script().AddGroup(group);

    DynaObject* tiled = Declared(page, "tiled", "tile");
    tiled->SetTiledSize(30, 20);
    tiled->SetZOrder(7);
    tiled->SetGroupName(new SimpString("g"));
    // The pointer is kept only to compare it later. The declaration owns the sequence from the
    // next line on.
    auto* dead = new DynaSeq;
    tiled->SetDeadSeq(dead);
    ActiveObject* object = tiled->Activate(&page);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetZOrder(), 7);
    ASSERT_NE(page.GetTiledPicOfObject("tiled"), nullptr);
    EXPECT_EQ(page.GetTiledPicOfObject("tiled")->GetXSize(), 30);
    // The same matrix object, not an equal one: a later change of the group's position then
    // reaches each object that uses it.
    EXPECT_EQ(object->GetTransformMatrix(), page.GetTransformMatrix("g"));
    EXPECT_EQ(page.KillSeqOf(object), dead) << "the page runs it when the object dies";

    DynaObject* leader = Declared(page, "leader", "tile");
    leader->SetPosition(100, 200);
    DynaObject* follower = Declared(page, "follower", "tile");
    // For an object with a relative, the position is an offset: (5, -6) from the leader at (100,
    // 200) gives (105, 194). The object "lost" has the same numbers, but without a leader they are
    // its own position.
    follower->SetPosition(5, -6);
    follower->SetRelativeName(new SimpString("leader"));
    DynaObject* lost = Declared(page, "lost", "tile");
    lost->SetPosition(5, -6);
    lost->SetRelativeName(new SimpString("nobody"));

    // The leader is started first, so that an object of its name is on the page when the follower
    // looks for it.
    ActiveObject* led = leader->Activate(&page);
    ActiveObject* following = follower->Activate(&page);
    ActiveObject* alone = lost->Activate(&page);
    ASSERT_NE(following, nullptr);
    ASSERT_NE(alone, nullptr);
    auto* path = dynamic_cast<RelativePath*>(following->GetPath());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetOther(), led);
    EXPECT_EQ(path->PositionAt(1000), CPoint32(105, 194));
    // An unknown relative name does not prevent the start. The object appears, but its path is not
    // a relative one.
    EXPECT_EQ(dynamic_cast<RelativePath*>(alone->GetPath()), nullptr);

    DynaButton_Scripted declaration;
    OnButton* button = page.AddButton(&declaration, "button", 0, 0, 0, "", "tile", "", "", "", "", "", false, "", "",
                                      "", 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetCurrentActObj(), nullptr);
    // The changed name applies to the next Activate only. The follower that is already running
    // keeps its path.
    follower->SetRelativeName(new SimpString("button"));
    auto* onButton = dynamic_cast<RelativePath*>(follower->Activate(&page)->GetPath());
    ASSERT_NE(onButton, nullptr);
    EXPECT_EQ(onButton->GetOther(), button->GetCurrentActObj()) << "a running button's object";
    // The button's declaration is a local created after the page, so it is destroyed before the
    // page. The button is removed first, while its declaration still exists.
    page.RemoveButton(button);
}

// A clone's names: the handler rewrites every name it renders.
class Rename : public DynaCloneHandler {
public:
    // These tests need the handler for names only, so there is no button to offer.
    DynaButton* GetDynaButton() override { return nullptr; }
    CString StringReplace(CString text) override {
        text.Replace("A", "B");
        return text;
    }
};

TEST_F(DynaObjectStart, TheObjectCommandStartsTheDeclarationOrPlaysTheSequenceOfTheName) {
    ObjectsPage page(project_.get());
    Declared(page, "declared", "tile");
    // Three ways to resolve a name: "declared" has a declaration, "tile" has none and is taken as
    // a sequence, and "tileA" fits neither until the handler turns it into "tileB".
    DynaObjectCom declared(new SimpString("declared"));
    DynaObjectCom unknown(new SimpString("tile"));
    DynaObjectCom cloned(new SimpString("tileA"));
    EXPECT_EQ(declared.GetComType(), DynaCom::kObject);

    declared.Execute(&page, nullptr);
    unknown.Execute(&page, nullptr);
    Rename rename;
    cloned.Execute(&page, &rename);
    EXPECT_NE(page.GetAO("declared"), nullptr);
    EXPECT_NE(page.GetAO("tile"), nullptr) << "a plain object playing the sequence of the name";
    EXPECT_NE(page.GetAO("tileB"), nullptr) << "the name is rendered through the clone handler";
    // Executing with a handler leaves the stored name as it was, so the same command can run again
    // for another clone. Without a handler the name comes back unchanged.
    EXPECT_EQ(std::string(cloned.GetDynaObjectName(&page)), "tileA");
    EXPECT_EQ(std::string(cloned.DumpSource()), "Object(\"tileA\")");
    EXPECT_EQ(std::string(DynaObjectCom(nullptr).DumpSource()), "Object(\"\")");
}

// ---- Script text ------------------------------------------------------------------

std::unique_ptr<DynaSeq> OneCommand(const char* object) {
    // The object name inside the sequence serves as a label: it shows in the script text which
    // sequence ended up in which clause.
    auto seq = std::make_unique<DynaSeq>();
    seq->AddCom(new DynaObjectCom(new SimpString(object)));
    return seq;
}

// Every clause set, as far as the archive keeps it.
std::unique_ptr<DynaObject> FullObject() {
    // The values differ from each other and from the defaults, so a clause that is lost or
    // exchanged with another changes the text.
    auto object = std::make_unique<DynaObject>("door");
    object->SetSeqName(new SimpString("open"));
    object->SetPosition(5, -6);
    object->SetRelativeName(new SimpString("frame"));
    object->SetToDieSeqName(new SimpString("close"));
    object->SetDeadSeq(OneCommand("d").release());
    object->SetDelay(250);
    object->SetZOrder(-3);
    object->SetBeginDragSeq(OneCommand("b").release());
    object->SetDoDragSeq(OneCommand("m").release());
    object->SetEndDragSeq(OneCommand("e").release());
    object->SetDragable(1);
    // Setting a size also turns tiling on, so no separate SetTiled call is needed.
    object->SetTiledSize(30, 20);
    object->SetGroupName(new SimpString("g"));
    return object;
}

TEST(DynaObjectText, ClausesFollowTheirFields) {
    // The percent sign marks the place of the object name. The helper below replaces it in a copy,
    // so the pattern can be used for all four sequences.
    const std::string seq = "(\r\n\t\tObject(\"%\")\r\n\t)";
    const auto with = [&seq](const char* name) {
        std::string text = seq;
        text.replace(text.find('%'), 1, name);
        return text;
    };
    EXPECT_EQ(std::string(FullObject()->DumpSource()),
              "Object(\"door\") =\r\n\tSequence(\"open\"),\r\n\tPos(5, -6, relative(\"frame\")),"
              "\r\n\tToDieSequence(\"close\"),\r\n\tDead" +
                  with("d") + ",\r\n\tDelay(250),\r\n\tZOrder(-3),\r\n\tBeginDrag" + with("b") + ",\r\n\tDoDrag" +
                  with("m") + ",\r\n\tEndDrag" + with("e") +
                  ",\r\n\tDragable,\r\n\tTiled(30, 20),\r\n\tGroup(\"g\")\r\n\r\n");

    // The object name and the Sequence clause are written even when they are null. The other
    // clauses disappear when their field is not set.
    EXPECT_EQ(std::string(DynaObject(nullptr).DumpSource()), "Object(\"\") =\r\n\tSequence(\"\")\r\n\r\n");
    DynaObject plain("p");
    // One coordinate other than 0 is enough for the Pos clause. Tiling without a size is written
    // as the bare word.
    plain.SetPosition(0, 4);
    plain.SetTiled(1);
    EXPECT_EQ(std::string(plain.DumpSource()),
              "Object(\"p\") =\r\n\tSequence(\"\"),\r\n\tPos(0, 4),\r\n\tTiled\r\n\r\n");
}

// ---- Archive --------------------------------------------------------------------------

// A record of the version written field by field (names as CObString
// objects, strings and sequences null): name "obj", position (5, 6),
// z-order 3, delay 7; tiled 1 (30 x 20) and dragable where the version has
// them; in version 10 the name that is dropped.  The object is followed by
// the name "end", which must be read next (unless `end` is false).
std::string Record(int version, bool end = true) {
    // Rows added by later versions stand before the older ones, newest first. A version 12 record
    // thus begins with the tiling flag, followed by three null sequences, the dragable flag and
    // the rows common to all versions.
    testing_projects::ArchiveText b;
    b.Object("DynaObject");
    b.Version("DynaObject", static_cast<unsigned>(version));
    if (version >= 15) b.Null();
    if (version >= 14) b.Null();
    if (version >= 13) b.Word(30).Word(20);
    if (version >= 12) b.Word(1);
    if (version >= 11) b.Null().Null().Null().Word(1);
    b.Word(3).Null().Null();
    // Only version 10 has this name, so the test is for equality and not for a minimum. A reader
    // that forgot to skip it would take "dropped" as the object's name.
    if (version == 10) b.Name("dropped");
    b.Name("obj");
    b.Dword(5).Dword(6).Null().Dword(7);
    if (end) b.Name("end");
    return b.str();
}

TEST(DynaObjectArchive, EachVersionReadsItsRows) {
    for (const int version : {10, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(version);
        doubles::Loading in(Record(version));
        auto object = doubles::ReadOwned<DynaObject>(in.ar());
        // Reading the name behind the record checks its length: one row too many or too few, and
        // "end" would not come out here.
        auto next = doubles::ReadOwned<CObString>(in.ar());
        ASSERT_NE(object, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::string(*next), "end") << "the record ends where its rows do";
        EXPECT_EQ(std::string(object->GetObjectName()), "obj");
        EXPECT_EQ(object->GetPosition(), CPoint32(5, 6));
        EXPECT_EQ(object->GetZOrder(), 3);
        EXPECT_EQ(object->GetDelay(), 7);
        // Fields that a version lacks must keep their defaults. In version 12, for example, the
        // object is tiled but its width is 0, since the size came with version 13.
        EXPECT_EQ(object->IsDragable(), version >= 11 ? 1 : 0);
        EXPECT_EQ(object->IsTiled(), version >= 12 ? 1 : 0);
        EXPECT_EQ(object->GetTiledXSize(), version >= 13 ? 30 : 0);
    }
    // The nearest versions outside the range of 10 to 15 that is read above.
    for (const int refused : {9, 16}) {
        doubles::Loading in(Record(refused));
        EXPECT_THROW(doubles::ReadOwned<DynaObject>(in.ar()), CNotSupportedException) << refused;
    }
}

TEST(DynaObjectArchive, StoresVersion15AndReadsItBackInBothForms) {
    DynaObject plain("obj");
    plain.SetPosition(5, 6);
    plain.SetZOrder(3);
    plain.SetDelay(7);
    plain.SetTiledSize(30, 20);
    plain.SetDragable(1);
    // Compares the stored bytes with the hand-written record. The sequences and the remaining
    // names are unset and match its null rows. Nothing follows the object, so the record is built
    // without its end name.
    EXPECT_EQ(doubles::Stored([&](CArchive& ar) { ar << &plain; }), Record(15, false));

    auto full = FullObject();
    // The text is taken before storing and serves as the reference for both forms, since it shows
    // all clauses that were set.
    const std::string text(full->DumpSource());
    const std::string car = doubles::Stored([&](CArchive& ar) { ar << full.get(); });
    EXPECT_EQ(std::string(doubles::LoadObject<DynaObject>(car)->DumpSource()), text);
    testing_projects::CompactRoundTrip([&] { return doubles::Stored([&](CArchive& ar) { ar << full.get(); }); },
                                       [&](const std::string& bytes) {
                                           // The class name would appear in the bytes if a name
                                           // had been stored as an object of its own.
                                           EXPECT_EQ(bytes.find("CObString"), std::string::npos);
                                           EXPECT_EQ(std::string(doubles::LoadObject<DynaObject>(bytes)->DumpSource()),
                                                     text);
                                       });

    auto command = std::make_unique<DynaObjectCom>(new SimpString("x"));
    const std::string stored = doubles::Stored([&](CArchive& ar) { ar << command.get(); });
    EXPECT_EQ(std::string(doubles::LoadObject<DynaObjectCom>(stored)->DumpSource()), "Object(\"x\")");
}

// ---- Name sets ------------------------------------------------------------------------

TEST(DynaNameSet, ItemsComeInTheirOrderAndSurviveTheArchive) {
    DynaNameSet set;
    // The names are set in a different order from the one expected below, which shows that the
    // text follows a fixed order and not the order of the calls. Names that are not set leave no
    // clause.
    set.SetFocusName(new SimpString("f"));
    set.SetDisabName(new SimpString("d"));
    set.SetMaskName(new SimpString("m"));
    set.SetActName(new SimpString("a"));
    EXPECT_EQ(std::string(set.DumpSource()),
              "\r\n\t\tMask(\"m\"),\r\n\t\tActName(\"a\"),\r\n\t\tDisabName(\"d\"),\r\n\t\tFocusName(\"f\")\r\n\r\n");
    EXPECT_EQ(std::string(DynaNameSet().DumpSource()), "\r\n\r\n");

    // With these three all seven names are set, each to a different value, so two names exchanged
    // in the archive would be noticed.
    set.SetInactName(new SimpString("i"));
    set.SetRActName(new SimpString("r"));
    set.SetRLActName(new SimpString("rl"));
    const std::string stored = doubles::Stored([&](CArchive& ar) { ar << &set; });
    auto back = doubles::LoadObject<DynaNameSet>(stored);
    ASSERT_NE(back, nullptr);
    // Without a handler the getters return the names as stored. The order here must match the
    // expected list below, since the two are compared index by index.
    const CString names[] = {back->GetDisabledName(nullptr), back->GetInactiveName(nullptr),
                             back->GetActiveName(nullptr),   back->GetRActiveName(nullptr),
                             back->GetRLActiveName(nullptr), back->GetFocusName(nullptr),
                             back->GetMaskName(nullptr)};
    const char* const expected[] = {"d", "i", "a", "r", "rl", "f", "m"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::string(names[i]), expected[i]) << i;
}

}  // namespace
