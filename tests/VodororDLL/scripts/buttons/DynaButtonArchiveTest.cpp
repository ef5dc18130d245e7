/*
 * Checks how button declarations are stored in archives, read back from current and older records,
 * and written as script text. The storing and loading helpers reset the class versions first,
 * because a version word goes into an archive only once per class. A fully set declaration serves
 * both the round trip and the making of a version-24 record, while other records are built field
 * by field or byte by byte. Damaged records must end in the exception that fits the damage, and
 * the script text is compared with literal strings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;

using testing_strings::Str;

// What `write` stores, the class versions reset before.
std::string Store(const std::function<void(CArchive&)>& write) {
    // Without the reset a second store in the same test would lack its version words, and
    // comparing two results would fail.
    SerialInit::ResetVersion();
    return testsupport::Stored(write);
}

// The bare record, beginning with the version word. It has no class record in front, so tests can
// cut it at fixed offsets.
std::string StoreRecord(DynaButton_Scripted& declaration) {
    return Store([&](CArchive& ar) { declaration.Serialize(ar); });
}

// The declaration as an archive object, with the class record that lets a loader create it.
std::string StoreObject(DynaButton_Scripted& declaration) {
    return Store([&](CArchive& ar) { ar.WriteObject(&declaration); });
}

// Reads one object and hands it to the caller; the archive it came from ends with this function.
std::unique_ptr<DynaButton_Scripted> LoadObject(const std::string& bytes) {
    SerialInit::ResetVersion();
    Loading loading(bytes);
    return testsupport::ReadOwned<DynaButton_Scripted>(loading.ar());
}

// Every field set (but the runtime button).
std::unique_ptr<DynaButton_Scripted> Full() {
    auto d = std::make_unique<DynaButton_Scripted>("full");
    // 70000 does not fit 16 bits and -5 is negative, so a position stored too narrow or unsigned
    // would come back changed.
    d->SetPosition(-5, 70000);
    d->SetZOrder(-3);
    d->SetKeepCursor(1);
    d->SetDownIgnore(true);
    // The numbers differ within the drag limits and between left and right, so that swapped fields
    // show.
    d->SetDragable(1, 2, 3, 4);
    d->SetRDragable(-5, -6, -7, -8);
    d->SetStep(9, 10);
    d->SetDownRepeat(300, 100);
    d->SetRDownRepeat(400, 50);
    d->SetDragVisibility(false, 5);
    d->SetDragVisibility(true, -2);
    d->AddRestrict(false, 1, new std::list<LONG>{0, 90});
    d->AddRestrict(true, 6, new std::list<LONG>{45});
    // The order matters: each setter gets "name" with its index, counted from 0. The mask name is
    // the seventh and becomes "name6", the layout info is the last and becomes "name12". The round
    // trip test expects these names, so a new setter belongs at the end.
    const auto names = {&DynaButton_Scripted::SetDisabName,     &DynaButton_Scripted::SetInactName,
                        &DynaButton_Scripted::SetActName,       &DynaButton_Scripted::SetRActName,
                        &DynaButton_Scripted::SetRLActName,     &DynaButton_Scripted::SetFocusName,
                        &DynaButton_Scripted::SetMaskName,      &DynaButton_Scripted::SetGroupName,
                        &DynaButton_Scripted::SetDragGroupName, &DynaButton_Scripted::SetRDragGroupName,
                        &DynaButton_Scripted::SetRelativeName,  &DynaButton_Scripted::SetCursorName,
                        &DynaButton_Scripted::SetLayoutInfo};
    int n = 0;
    for (auto setter : names) ((*d).*setter)(Str(("name" + std::to_string(n++)).c_str()));
    d->SetClickKey("Q");
    d->SetRClickKey("W");
    d->SetCheckDragDropFunc("Check", Str("checkParm"));
    // One function with a parameter and one without, so that a null parameter is stored too.
    d->SetDoDragDropFunc("Drop", nullptr);
    const auto sequences = {&DynaButton_Scripted::SetDownSeq,        &DynaButton_Scripted::SetRDownSeq,
                            &DynaButton_Scripted::SetClickSeq,       &DynaButton_Scripted::SetRClickSeq,
                            &DynaButton_Scripted::SetCancelClickSeq, &DynaButton_Scripted::SetCancelRClickSeq,
                            &DynaButton_Scripted::SetDoubleClickSeq, &DynaButton_Scripted::SetRDoubleClickSeq,
                            &DynaButton_Scripted::SetInSeq,          &DynaButton_Scripted::SetOutSeq,
                            &DynaButton_Scripted::SetBeginDragSeq,   &DynaButton_Scripted::SetRBeginDragSeq,
                            &DynaButton_Scripted::SetCancelDragSeq,  &DynaButton_Scripted::SetInitSeq,
                            &DynaButton_Scripted::SetKillSeq};
    // Each field gets a sequence of its own, since a record with one sequence in two fields is
    // refused on loading.
    for (auto setter : sequences) ((*d).*setter)(new DynaSeq);
    auto* pressed = new DynaNameSet;
    pressed->SetInactName(Str("pressed"));
    d->SetPressedNameSet(pressed);
    // An empty name set differs from none at all: it is stored as an object.
    d->SetGrayedNameSet(new DynaNameSet);
    return d;
}

TEST(DynaButtonArchive, AStoredDeclarationReadsBackWithEveryFieldAndStoresTheSameBytes) {
    auto full = Full();
    const std::string bytes = StoreObject(*full);
    auto loaded = LoadObject(bytes);
    ASSERT_NE(loaded, nullptr);
    // A field lost or changed on loading makes the second store differ, even when no getter below
    // asks for it. A field that was never stored would pass here, which is why values are also
    // compared one by one.
    EXPECT_EQ(StoreObject(*loaded), bytes);

    EXPECT_STREQ(loaded->GetName(), "full");
    EXPECT_EQ(loaded->GetPositionX(), -5);
    EXPECT_EQ(loaded->GetPositionY(), 70000);
    EXPECT_EQ(loaded->GetZOrder(), -3);
    EXPECT_TRUE(loaded->GetDownIgnore());
    // Only the left flag was set, so this tells the two flags apart.
    EXPECT_FALSE(loaded->GetRDownIgnore());
    EXPECT_EQ(loaded->GetDragMaxY(), 4);
    EXPECT_EQ(loaded->GetRDragMinX(), -5);
    EXPECT_EQ(loaded->GetStepY(), 10);
    EXPECT_EQ(loaded->GetRDownDelay(), 50);
    EXPECT_EQ(loaded->GetDragVisibility(true), -2);
    ASSERT_NE(loaded->GetRestricts(), nullptr);
    ASSERT_EQ(loaded->GetRestricts()->size(), 2u);
    // Restrictions keep the order in which they were added, so the last is the right one with
    // modifiers 6 and the angle 45.
    const DynaButton::Restrict* right = loaded->GetRestricts()->back();
    EXPECT_TRUE(right->m_bRight);
    EXPECT_EQ(right->m_lModifiers, 6);
    EXPECT_EQ(*right->m_pAngles, std::list<LONG>{45});
    EXPECT_EQ(loaded->GetMaskName(nullptr), CString("name6"));
    EXPECT_EQ(loaded->GetRDragGroupName(nullptr), CString("name9"));
    EXPECT_EQ(loaded->GetLayoutInfo()->GetName(), CString("name12"));
    EXPECT_EQ(loaded->GetRClickKey(nullptr), CString("W"));
    EXPECT_EQ(CString(*loaded->GetDoDragDropFunc()), CString("Drop"));
    EXPECT_EQ(loaded->GetDoDragDropFuncParm(), nullptr);
    EXPECT_EQ(loaded->GetPressedNameSet()->GetInactiveName(nullptr), CString("pressed"));
    EXPECT_NE(loaded->GetKillSeq(), nullptr);
    EXPECT_NE(loaded->GetCancelDragSeq(), nullptr);
}

// Writes a record of the oldest version still read, in that version's own field order, and checks
// that newer fields stay as the constructor left them.
TEST(DynaButtonArchive, AVersion13RecordFillsOnlyItsOwnFields) {
    DynaSeq begin, click;
    SimpString focus("f"), mask("m");
    CObString name("old");
    const std::string bytes = Store([&](CArchive& ar) {
        ar << static_cast<short>(13);
        // A null object still takes its place in the record as a null tag. Leaving one out would
        // shift each field behind it.
        ar.WriteObject(nullptr);  // double click
        ar.WriteObject(&begin);
        ar << static_cast<short>(7);  // z-order
        ar.WriteObject(&focus);
        ar << static_cast<short>(1);  // keep cursor
        ar.WriteObject(nullptr);      // disabled
        ar.WriteObject(&name);
        ar << static_cast<LONG>(10) << static_cast<LONG>(20);
        ar.WriteObject(&mask);
        ar.WriteObject(nullptr);  // inactive
        ar.WriteObject(nullptr);  // active
        ar.WriteObject(&click);
        ar.WriteObject(nullptr);  // in
        ar.WriteObject(nullptr);  // out
        // A mark behind the record. It reads back intact only if loading consumed exactly the
        // bytes of version 13.
        ar << static_cast<LONG>(0x12345678);
    });
    SerialInit::ResetVersion();
    Loading loading(bytes);
    DynaButton_Scripted d;
    d.Serialize(loading.ar());
    LONG after = 0;
    loading.ar() >> after;
    EXPECT_EQ(after, 0x12345678) << "the record read whole, and no further";

    EXPECT_STREQ(d.GetName(), "old");
    EXPECT_EQ(d.GetPositionX(), 10);
    EXPECT_EQ(d.GetPositionY(), 20);
    EXPECT_EQ(d.GetZOrder(), 7);
    EXPECT_EQ(d.GetFocusName(nullptr), CString("f"));
    EXPECT_EQ(d.GetMaskName(nullptr), CString("m"));
    EXPECT_NE(d.GetBeginDragSeq(), nullptr);
    EXPECT_NE(d.GetClickSeq(), nullptr);
    // The rest as constructed.
    EXPECT_EQ(d.GetDragVisibility(false), DynaButton::kNoVisibility);
    EXPECT_EQ(d.GetDragVisibility(true), DynaButton::kNoVisibility);
    // Drag limits, steps and repeat times have no place in this record, so the loader must not
    // touch them.
    for (short value : {d.GetDragMinX(), d.GetDragMaxY(), d.GetRDragMaxX(), d.GetStepX(), d.GetStepY(),
                        d.GetDownInitialDelay(), d.GetDownDelay(), d.GetRDownInitialDelay(), d.GetRDownDelay()}) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(d.GetRestricts(), nullptr);
    for (DynaSeq* sequence : {d.GetCancelDragSeq(), d.GetInitSeq(), d.GetKillSeq(), d.GetDownSeq(), d.GetRDownSeq(),
                              d.GetRClickSeq(), d.GetCancelClickSeq()}) {
        EXPECT_EQ(sequence, nullptr);
    }
    EXPECT_EQ(d.GetPressedNameSet(), nullptr);
    EXPECT_EQ(d.GetCheckDragDropFunc(), nullptr);
    EXPECT_EQ(d.GetLayoutInfo(), nullptr);
    EXPECT_TRUE(d.GetClickKey(nullptr).IsEmpty());
    EXPECT_TRUE(d.GetDynaCursorName(nullptr).IsEmpty());
}

TEST(DynaButtonArchive, AVersion24RecordStoredAgainIsVersion29WithTheNewerFieldsUnset) {
    // A declaration with nothing of versions 25 to 29: its version-29
    // record is the version-24 record behind those fields' unset values.
    auto d = Full();
    // From here on the fields that came after version 24 are put back to their unset values,
    // leaving the older ones filled.
    d->SetCancelDragSeq(nullptr);
    d->SetLayoutInfo(nullptr);
    d->SetStep(0, 0);
    d->SetRelativeName(nullptr);
    d->SetDragVisibility(false, DynaButton::kNoVisibility);
    d->SetDragVisibility(true, DynaButton::kNoVisibility);
    const std::string v29 = StoreRecord(*d);
    // 18 bytes: three null objects of 2 bytes, two steps of 2 bytes, and two visibilities of 4
    // bytes, each 0x80000000, which is kNoVisibility.
    const std::string unset = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80});
    // Guards the cut below, which is right only while the newer fields stand together directly
    // behind the version word.
    ASSERT_EQ(v29.substr(0, 2 + unset.size()), Bytes({29, 0}) + unset);
    // Replaces the word 29 by 24 and drops bytes 2 to 19. Null tags take no number in an archive,
    // so the back references in the remaining bytes stay valid.
    const std::string v24 = Bytes({24, 0}) + v29.substr(2 + unset.size());

    SerialInit::ResetVersion();
    Loading loading(v24);
    DynaButton_Scripted fresh;
    fresh.Serialize(loading.ar());
    EXPECT_EQ(StoreRecord(fresh), v29);
}

TEST(DynaButtonArchive, DeclarationsOfOneArchiveShareOneVersionWord) {
    DynaButton_Scripted a, b;
    a.SetPosition(1, 2);
    b.SetPosition(3, 4);
    const std::string both = Store([&](CArchive& ar) {
        a.Serialize(ar);
        b.Serialize(ar);
    });
    // The second record lacks only its two version bytes. This also needs declarations that hold
    // no objects, because a class already written would appear as a back reference instead of a
    // full record.
    EXPECT_EQ(both, StoreRecord(a) + StoreRecord(b).substr(2));

    const std::string objects = Store([&](CArchive& ar) {
        ar.WriteObject(&a);
        ar.WriteObject(&b);
    });
    // One reset for the whole archive: the second object carries no version word and relies on the
    // one read with the first.
    SerialInit::ResetVersion();
    Loading loading(objects);
    auto first = testsupport::ReadOwned<DynaButton_Scripted>(loading.ar());
    auto second = testsupport::ReadOwned<DynaButton_Scripted>(loading.ar());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetPositionX(), 1);
    EXPECT_EQ(second->GetPositionY(), 4);
}

TEST(DynaButtonArchive, RestrictionsAreCountedWithTheirAnglesAfterTheVisibilities) {
    // 2 bytes of version, 3 null objects of 2, 2 steps of 2 and 2 visibilities of 4 make 2 + 6 + 4
    // + 8 = 20.
    constexpr std::size_t kRestrictions = 20;  // version, 3 objects, steps, visibilities
    DynaButton_Scripted none;
    // Six bytes: a LONG count and one byte for each flag.
    EXPECT_EQ(StoreRecord(none).substr(kRestrictions, 6), Bytes({0, 0, 0, 0, 0, 0}))
        << "count 0, then the down-ignore flags";

    DynaButton_Scripted two;
    two.AddRestrict(false, 1, new std::list<LONG>{0});
    two.AddRestrict(true, 6, new std::list<LONG>{0, 90, 180, 270});
    // Setting only the right flag shows the order of the last two bytes: left 0, then right 1.
    two.SetRDownIgnore(true);
    // A restriction is a side byte, a LONG of modifiers, a LONG count and a LONG per angle. That
    // gives 4 for the count, 13 for the left one, 25 for the right one and 2 flags, 44 in all. The
    // angle 270 is 0x10E, hence the bytes 14, 1.
    EXPECT_EQ(StoreRecord(two).substr(kRestrictions, 44),
              Bytes({2, 0, 0, 0,                                                   // count
                     0, 1, 0, 0, 0,  1, 0, 0, 0,   0, 0, 0, 0,                     // left, Shift, 1 angle: 0
                     1, 6, 0, 0, 0,  4, 0, 0, 0,                                   // right, Ctrl Alt, 4 angles
                     0, 0, 0, 0, 90, 0, 0, 0, 180, 0, 0, 0, 14, 1, 0, 0, 0, 1}));  // down-ignore flags
}

TEST(DynaButtonArchive, RefusedRecords) {
    const auto loadRecord = [](const std::string& bytes) {
        SerialInit::ResetVersion();
        Loading loading(bytes);
        DynaButton_Scripted d;
        d.Serialize(loading.ar());
    };
    // 13 to 29 are read, so 12 and 30 are the nearest versions outside, and -1 becomes the bytes
    // FF FF. The data ends after the word, so the version has to be refused before anything else
    // is read; otherwise an archive exception would come instead.
    for (int version : {12, 30, -1}) {
        EXPECT_THROW(loadRecord(Bytes({version & 0xFF, (version >> 8) & 0xFF})), CNotSupportedException) << version;
    }

    // The abstract base itself: a message box and the user exception.
    platform::RecordingMessageBoxes boxes;
    // Sends message boxes to the recorder while in scope, so the test can read the text and no box
    // waits for a user.
    platform::ScopedMessageBoxBackend backend(&boxes);
    EXPECT_THROW(
        {
            SerialInit::ResetVersion();
            Loading loading(ClassRecord("DynaButton") + Bytes({29, 0}));
            testsupport::ReadOwned<DynaButton>(loading.ar());
        },
        CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Object of pure virtual class DynaButton in archive");

    // Gives the cause of the archive exception, or -1 if the record loads without one. Other
    // exceptions pass through and fail the test.
    const auto cause = [&](const std::string& bytes) {
        try {
            loadRecord(bytes);
        } catch (const CArchiveException& e) {
            return e.m_cause;
        }
        return -1;
    };
    // A negative count.
    EXPECT_EQ(cause(Bytes({24, 0, 0xFF, 0xFF, 0xFF, 0xFF})), CArchiveException::generic);
    // One restriction, with side byte 0 and modifiers 0, whose angle count is -1.
    EXPECT_EQ(cause(Bytes({24, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})), CArchiveException::generic);
    // A count beyond the data ends with the data, not with memory.
    EXPECT_EQ(cause(Bytes({24, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0})),
              CArchiveException::endOfFile);
    // One sequence in two fields.
    DynaSeq shared;
    // The second write of the same sequence becomes a back reference, so double click and begin
    // drag would share one object. The record stops there, so the refusal must come before the
    // z-order is read, or the cause would be endOfFile.
    EXPECT_EQ(cause(Store([&](CArchive& ar) {
                  ar << static_cast<short>(13);
                  ar.WriteObject(&shared);
                  ar.WriteObject(&shared);
              })),
              CArchiveException::badIndex);
}

// ---- Script text ----------------------------------------------------------------

TEST(DynaButtonSource, TheDeclarationAsScriptText) {
    // The text of an empty sequence is asked from DynaSeq itself, so the cases below fix only what
    // the button writes around it.
    const CString emptySeq = DynaSeq().DumpSource();
    // A case names what it shows, sets up a declaration called "b", and holds the whole text
    // expected of it.
    struct Case {
        const char* what;
        std::function<void(DynaButton_Scripted&)> set;
        CString text;
    };
    const Case cases[] = {
        {"nothing set", [](DynaButton_Scripted&) {}, "Button(\"b\") =\r\n\r\n"},
        {"a left drag with a restriction and a visibility",
         [](DynaButton_Scripted& d) {
             d.SetDragable(0, 0, 100, 0);
             // The modifier value 1 is written as Shift, in front of the angles in the same
             // brackets.
             d.AddRestrict(false, 1, new std::list<LONG>{0, 90});
             d.SetDragVisibility(false, 5);
         },
         "Button(\"b\") =\r\n\tDragable(0, 0, 100, 0) Restrict(Shift, 0, 90) Visibility(5)\r\n\r\n"},
        {"items separated by commas",
         [](DynaButton_Scripted& d) {
             // A quote inside a name is escaped with a backslash. The mask comes first in the text
             // although it is set later: the order of the items does not follow the order of the
             // calls.
             d.SetInactName(Str("i\"n"));
             d.SetMaskName(Str("m"));
             d.SetClickKey("Q");
             // Keys are written as signed character codes: "Q" is 81, while 0xE4 is 228 and comes
             // out as 228 - 256 = -28.
             d.SetRClickKey("\xE4");
             d.SetPosition(3, 4);
             d.SetZOrder(-2);
             d.SetKeepCursor(1);
             d.SetStep(0, 5);
         },
         "Button(\"b\") =\r\n\tMask(\"m\"),\r\n\tInactName(\"i\\\"n\"),\r\n\tKey Char 81,\r\n\tRight Key Char -28,"
         "\r\n\tStep(0, 5),\r\n\tZOrder(-2),\r\n\tKeepCursor,\r\n\tPos(3, 4)\r\n\r\n"},
        {"sequences and repeats",
         [](DynaButton_Scripted& d) {
             d.SetClickSeq(new DynaSeq);
             d.SetDownSeq(new DynaSeq);
             // With a down sequence the repeat stands between the word Down and the sequence;
             // Right Down has no repeat set and goes straight to its sequence.
             d.SetDownRepeat(300, 100);
             d.SetRDownSeq(new DynaSeq);
             d.SetCancelDragSeq(new DynaSeq);
             d.SetInitSeq(new DynaSeq);  // not written
         },
         "Button(\"b\") =\r\n\tClick" + emptySeq + ",\r\n\tDown Repeat(300, 100), " + emptySeq + ",\r\n\tRight Down" +
             emptySeq + ",\r\n\tCancelDrag" + emptySeq + "\r\n\r\n"},
        {"a repeat without down sequence; a relative position",
         [](DynaButton_Scripted& d) {
             // With no down sequence to attach to, the repeat becomes an item of its own, and an
             // initial delay of 0 is still written.
             d.SetDownRepeat(0, 50);
             d.SetPosition(0, 0);
             // The relative name is written inside Pos, as a third entry behind the coordinates.
             d.SetRelativeName(Str("anchor"));
         },
         "Button(\"b\") =\r\n\tRepeat(0, 50),\r\n\tPos(0, 0, relative(\"anchor\"))\r\n\r\n"},
        {"bare and right drags; right angles joined by \" ,\"",
         [](DynaButton_Scripted& d) {
             d.SetDragable(-1, -1, -1, -1);
             d.SetRDragable(0, 0, 0, 0);
             // The modifiers 6 set two bits and are written as two words, Ctrl and Alt.
             d.AddRestrict(true, 6, new std::list<LONG>{0, 180});
             d.SetDragVisibility(true, 2);
         },
         "Button(\"b\") =\r\n\tDragable Restrict(Ctrl, Alt, 0 ,180) Visibility(2)\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // A new declaration for each case, so nothing set by one case reaches the text of the
        // next.
        DynaButton_Scripted d("b");
        c.set(d);
        EXPECT_EQ(d.DumpSource(), c.text) << c.what;
    }
}

}  // namespace
