// Entry-field declarations: the plain and formatted fields they make on a
// page (the rich text's recording fields), the EditText command, their
// script text and their archive forms.
#include "VodororDLL/scripts/text/DynaEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextOnButton.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testsupport::Loading;

using testing_strings::Str;

// Only entries whose first member equals the channel are kept, in the order they were captured. A
// test can so compare one channel's whole output, order included, with a fixed list, and messages
// of other channels in the same capture do not disturb it. With no match the result is empty.
std::vector<std::string> Messages(const platform::DebugMonitorCapture& capture, const char* channel) {
    std::vector<std::string> messages;
    for (const auto& [from, message] : capture.Entries()) {
        if (from == channel) messages.push_back(message);
    }
    return messages;
}

// A page of 640 x 480 with the picture "tile", the text declaration "name"
// at (12, 34), and the object declarations "caret" at (3, 4) and "mark"
// at (50, 60) in the group "moves" (a group of the page), both playing
// "tile".
class EditFields : public testing::Test {
protected:
    // The objects name their picture "tile", so the picture is registered with the project under
    // that name first. The declarations made with new are handed to the page's script and are not
    // deleted here. Nothing is activated yet, so a test can still add to or change the script
    // before it asks the page for a field.
    EditFields() {
        tile_.SetName("tile");
        project_->AddPicture(&tile_);
        DynaPage& script = page_.Script();
        auto* text = new DynaText("name");
        text->SetPos(12, 34);
        script.AddText(text);
        auto* caret = new DynaObject("caret");
        caret->SetPosition(3, 4);
        caret->SetSeqName(Str("tile"));
        script.AddObject(caret);
        auto* mark = new DynaObject("mark");
        mark->SetPosition(50, 60);
        mark->SetSeqName(Str("tile"));
        mark->SetGroupName(Str("moves"));
        script.AddObject(mark);
        script.AddGroup(new DynaGroup("moves"));
    }
    // The project holds the address of a member of this fixture. The destructor body runs before
    // the members go, and tile_ goes before project_, so the picture is taken out while both still
    // exist; otherwise the project would be left with a dangling pointer.
    ~EditFields() override { project_->RemovePicture(&tile_); }

    // A plain field "field" over the text "name" with the caret "caret".
    DynaEdit* AddField() {
        // The declaration is returned after it was added, and tests go on changing it through the
        // pointer. Those settings still count, because the field is made from the declaration when
        // the page is asked for it with Edit, not when AddEdit is called.
        auto* field = new DynaEdit("field");
        field->SetText(Str("name"));
        field->SetCaret("caret");
        page_.Script().AddEdit(field);
        return field;
    }

    // The order of the members matters: page_ is built from project_.get(), so the project has to
    // be declared before it. Destruction runs the other way round, so the page goes before the
    // project it was built on.
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
    testing_pages::ScriptScreenPage page_{project_.get(), "Fields"};
};

// All settings are made on the declaration first, then one call to Edit turns them into a live
// field, and the assertions read them back from that field.
TEST_F(EditFields, APlainFieldGetsEverySettingInOrder) {
    DynaEdit* field = AddField();
    field->SetMaxwidth(80);
    field->SetAutoHScroll();
    // The text "typed" set below has exactly five characters, so it fits this limit and arrives
    // uncut.
    field->SetMaxChars(5);
    field->SetStartWithInsert();
    // The two neighbours get different names and opposite flags; the field made from them is asked
    // for the names below, and a swap of the two would show there.
    field->SetNextEntryField(Str("next"), true);
    field->SetPrevEntryField(Str("prev"), false);
    field->SetRange(1, 9);
    field->SetEditmark(Str("mark"));
    auto* in = new DynaSeq;
    auto* out = new DynaSeq;
    auto* changed = new DynaSeq;
    auto* nofocus = new DynaSeq;
    field->SetInSeq(in);
    field->SetOutSeq(out);
    field->SetChangedSeq(changed);
    field->SetNofocusSeq(nofocus);
    // The text is given to the page before the field exists. The field made afterwards edits the
    // text already there, which is why it reports "typed" and not an empty string.
    page_.Text("name", "typed");

    auto* edit = dynamic_cast<PlainTextEdit*>(page_.Edit("field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->GetTypedText()), "typed");
    EXPECT_EQ(edit->GetFocus(), (std::pair<int, int>{0, 0})) << "insert from the start: nothing selected";
    EXPECT_EQ(std::string(edit->GetNextField()), "next");
    EXPECT_EQ(std::string(edit->GetPrevField()), "prev");
    ASSERT_NE(edit->GetCaretObject(), nullptr);
    // The caret object stands at the sum of both places: x is 12 + 3 = 15 and y is 34 + 4 = 38.
    // The caret declaration's position is therefore an offset from the text, not a place on the
    // page.
    EXPECT_EQ(edit->GetCaretObject()->GetCurrentPosition(), CPoint32(15, 38)) << "the text's place plus the caret's";
    ASSERT_NE(edit->GetEditmarkObject(), nullptr);
    // The declaration "mark" belongs to the group "moves", so its object has to carry the very
    // matrix the page keeps for that group, and pointer equality shows that it is shared. The
    // caret has no group and is checked by its place instead.
    EXPECT_EQ(edit->GetEditmarkObject()->GetTransformMatrix(), page_.GetTransformMatrix("moves"));
    ASSERT_NE(edit->GetButton(), nullptr);
    EXPECT_EQ(edit->GetButton()->GetPage(), &page_);
    // The value 0 lies below the minimum of 1. The field does not keep it or turn it down but
    // replaces it with the nearest bound, so the text reads "1" afterwards.
    edit->SetText("0");
    EXPECT_EQ(std::string(edit->GetText()), "1") << "the range 1..9";
    (void)in;
    (void)out;
    (void)changed;
    (void)nofocus;
    EXPECT_EQ(page_.Edit("field"), edit) << "the page reuses its field";
}

// Missing pictures are not fatal, in contrast to the missing names of the next test: the field is
// made in both cases here, and a message on the channel "DynaEdit" tells what could not be found.
TEST_F(EditFields, APlainFieldWithoutItsPicturesWorksAndSaysWhy) {
    DynaEdit* field = AddField();
    // This replaces the caret "caret" that AddField set. Neither "nocaret" nor "nomark" is
    // declared in the script, so both lookups fail for the first field.
    field->SetCaret("nocaret");
    field->SetEditmark(Str("nomark"));
    // This object has a valid picture but names a group that was not added to the script. It
    // separates the case of a missing matrix from that of a missing object: the caret is still
    // made, and the group alone is reported.
    auto* lost = new DynaObject("lost");
    lost->SetSeqName(Str("tile"));
    lost->SetGroupName(Str("nogroup"));
    page_.Script().AddObject(lost);
    auto* second = new DynaEdit("second");
    second->SetText(Str("name"));
    second->SetCaret("lost");
    page_.Script().AddEdit(second);

    // The capture starts after the declarations are complete and before the first Edit, so it
    // holds what the making of the two fields reports.
    platform::DebugMonitorCapture capture;
    auto* edit = dynamic_cast<PlainTextEdit*>(page_.Edit("field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetCaretObject(), nullptr);
    EXPECT_EQ(edit->GetEditmarkObject(), nullptr);
    auto* other = dynamic_cast<PlainTextEdit*>(page_.Edit("second"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetCaretObject(), nullptr) << "a group the page lacks leaves the caret";
    // The order of the messages follows the order of the work: the first field looks for its caret
    // and then for its edit mark, and the second field, made after it, reports the group. The list
    // must match as a whole, so an extra message on the channel would fail too.
    EXPECT_EQ(Messages(capture, "DynaEdit"),
              (std::vector<std::string>{"Activate - Image for Caret nocaret not found!",
                                        "Activate - Image for Editmark nomark not found!",
                                        "Activate - TransformMatrix nogroup not found!"}));
}

// Activate is called directly on declarations that are not in the page's script, so its null
// result can be seen without the page's own lookup in between.
TEST_F(EditFields, MissingPartsMakeNoField) {
    struct Case {
        const char* what;
        const char* text;
        const char* caret;
    };
    // A null entry means that the setter is not called at all, so the name is absent rather than
    // empty. The third case has both names, but the page declares no text called "unknown", so the
    // failure comes from the lookup and not from a missing setting.
    const Case cases[] = {{"no text name", nullptr, "caret"}, {"no caret", "name", nullptr},
                          {"no text declaration", "unknown", "caret"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynaEdit field("f");
        if (c.text != nullptr) field.SetText(Str(c.text));
        if (c.caret != nullptr) field.SetCaret(c.caret);
        EXPECT_EQ(field.Activate(&page_), nullptr);
    }
    // One declaration goes through both failures in turn: first it has no text name, then it has
    // one that the page cannot resolve. Being formatted, it needs a formatted-text declaration of
    // that name.
    DynaEdit formatted("f");
    formatted.SetFormatted();
    EXPECT_EQ(formatted.Activate(&page_), nullptr) << "formatted without text name";
    formatted.SetText(Str("unknown"));
    EXPECT_EQ(formatted.Activate(&page_), nullptr) << "no formatted-text declaration";
}

// The field has no caret set and is made all the same, unlike a plain field, which needs one. The
// rich text has not been shown before, so the command has to make its picture before it can make
// the field that edits it.
TEST_F(EditFields, TheCommandOnAFormattedFieldMakesThePictureFirst) {
    auto* rich = new DynaFormattedText("rich");
    rich->SetPos(7, 8);
    rich->SetZOrder(30);
    rich->SetRTF(true);
    page_.Script().AddFormattedText(rich);
    auto* field = new DynaEdit("field");
    field->SetFormatted();
    field->SetText(Str("rich"));
    field->SetStartWithInsert();
    field->SetNextEntryField(Str("next"), true);
    field->SetChangedSeq(new DynaSeq);
    field->SetMaxChars(3);  // plain fields only
    page_.Script().AddEdit(field);
    // This fixes the starting point: without it, the picture found after Execute might have been
    // there all along and would prove nothing about the command.
    ASSERT_EQ(page_.FindFormattedText("rich"), nullptr);

    DynaEditCom command(Str("field"));
    EXPECT_EQ(command.GetComType(), DynaCom::kEdit);
    command.Execute(&page_, nullptr);
    FormattedTextPicture* picture = page_.FindFormattedText("rich");
    ASSERT_NE(picture, nullptr);
    auto* edit = dynamic_cast<FormattedTextEdit*>(page_.SearchEdit("field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetPage(), &page_);
    EXPECT_EQ(edit->GetPic(), picture);
    // The rich text was declared with SetRTF(true), and the field on it allows rich paste; nothing
    // on the field's own declaration asks for that.
    EXPECT_TRUE(edit->GetRichPaste());
    EXPECT_EQ(edit->GetChangedSequence(), field->GetChangedSeq());
    EXPECT_EQ(std::string(edit->GetNextField()), "next");
    EXPECT_TRUE(picture->IsActive()) << "the field took the focus";
    EXPECT_TRUE(picture->GetDisplaysCursors());
    ASSERT_NE(edit->GetOnButton(), nullptr);
    EXPECT_EQ(edit->GetOnButton()->GetZOrder(), 30);
    // The button takes the text's z-order and its x, while its y is that of the picture's last row
    // counted from the text's y. A picture 20 rows high would give 8 + 20 - 1 = 27.
    int x = 0;
    int y = 0;
    edit->GetOnButton()->GetXY(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8 + picture->GetYSize() - 1);

    // A picture the page has already is the one the field edits.
    FormattedTextOnButton* firstButton = edit->GetOnButton();
    page_.KillEdit("field");
    // Asking for the field again makes a new one, but on the same picture: killing a field leaves
    // the formatted text on the page.
    auto* again = dynamic_cast<FormattedTextEdit*>(page_.Edit("field"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPic(), picture);
    // The page owns the fields' buttons; this page ends without its turn.
    page_.RemoveOnButton(firstButton);
    page_.RemoveOnButton(again->GetOnButton());
}

// In contrast to the first test, no text was set on the page beforehand. Making the field must
// therefore also bring the declared text "name" onto the page, as the two lookups before and after
// show.
TEST_F(EditFields, APlainFieldStartsItsTextWhenThePageHasNone) {
    AddField();
    ASSERT_EQ(page_.FindTextA("name"), nullptr);
    TextEdit* edit = page_.Edit("field");
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(page_.FindTextA("name"), nullptr);
}

// The expected text lists the items that were set, one to a line after a tab, separated by commas
// and closed by an empty line. Two settings leave no trace in it: SetFormatted, and the flag
// passed with the next field. An empty sequence still gives its opening and closing brackets.
TEST(EditFieldSource, DumpsThePresentItemsAndTheBoundsGiven) {
    DynaEdit field("f");
    field.SetText(Str("t"));
    field.SetCaret("c");
    field.SetMaxwidth(40);
    field.SetEnterSeq(new DynaSeq);
    field.SetAutoHScroll();
    field.SetFormatted();
    field.SetNextEntryField(Str("n"), true);
    EXPECT_EQ(std::string(field.DumpSource()),
              "EditText(f) =\r\n\tText(\"t\"),\r\n\tCaret(\"c\"),\r\n\tMaxwidth(40),\r\n\tEnter(\r\n\t),"
              "\r\n\tAutoHScroll,\r\n\tNextField(\"n\")\r\n\r\n");

    struct Case {
        LONG minimum, maximum;
        const char* dumped;
    };
    // The two constants stand for a bound that was not given. With both of them the Range item
    // disappears; with one, its side stays blank but the comma and the space remain, as in
    // "Range(, 5)" and "Range(-3, )", so a reader can tell which bound is missing.
    const Case cases[] = {{DynaEdit::kNoMinimum, DynaEdit::kNoMaximum, "EditText(r) =\r\n\r\n"},
                          {DynaEdit::kNoMinimum, 5, "EditText(r) =\r\n\tRange(, 5)\r\n\r\n"},
                          {-3, DynaEdit::kNoMaximum, "EditText(r) =\r\n\tRange(-3, )\r\n\r\n"},
                          {-3, 5, "EditText(r) =\r\n\tRange(-3, 5)\r\n\r\n"}};
    for (const Case& c : cases) {
        DynaEdit ranged("r");
        ranged.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(std::string(ranged.DumpSource()), c.dumped);
    }
    // The command writes the name in quotes and ends without a line break, whereas the declaration
    // writes it bare and adds an empty line.
    EXPECT_EQ(std::string(DynaEditCom(Str("f")).DumpSource()), "EditText(\"f\")");
}

// Two records are stored one after the other, so the second can be read correctly only if the
// first was read exactly to its end. The out sequence is left unset on purpose of the check below:
// a null sequence between set ones has to come back as null.
TEST(EditFieldArchive, RoundTripsEveryField) {
    const std::string bytes = doubles::Stored([](CArchive& ar) {
        // Both alive while stored: each is a new object of the archive.
        std::vector<std::unique_ptr<DynaEdit>> fields;
        for (const char* name : {"one", "two"}) {
            DynaEdit& field = *fields.emplace_back(std::make_unique<DynaEdit>(name));
            // A negative width checks that the sign survives the archive.
            field.SetMaxwidth(-5);
            field.SetMaxChars(12);
            field.SetText(Str("t"));
            field.SetCaret("c");
            field.SetEnterSeq(new DynaSeq);
            field.SetChangedSeq(new DynaSeq);
            field.SetInSeq(new DynaSeq);
            field.SetNofocusSeq(new DynaSeq);
            field.SetAutoHScroll();
            field.SetStartWithInsert();
            field.SetFormatted();
            field.SetNextEntryField(Str("n"), true);
            field.SetPrevEntryField(Str("p"), false);
            field.SetRange(-1, 1);
            field.SetEditmark(Str("m"));
            ar << &field;
        }
    });
    doubles::Loading in(bytes);
    for (const char* name : {"one", "two"}) {
        SCOPED_TRACE(name);
        // The archive is read in one direction, so the records must be fetched in the order in
        // which they were stored.
        auto field = testsupport::ReadOwned<DynaEdit>(in.ar());
        ASSERT_TRUE(field);
        EXPECT_STREQ(field->GetName(), name);
        EXPECT_EQ(field->GetMaxwidth(), -5);
        EXPECT_EQ(field->GetMaxChars(), 12);
        EXPECT_EQ(std::string(field->GetTextName(nullptr)), "t");
        EXPECT_STREQ(field->GetCaretName(), "c");
        EXPECT_NE(field->GetEnterSeq(), nullptr);
        EXPECT_NE(field->GetChangedSeq(), nullptr);
        EXPECT_NE(field->GetInSeq(), nullptr);
        EXPECT_EQ(field->GetOutSeq(), nullptr);
        EXPECT_NE(field->GetNofocusSeq(), nullptr);
        EXPECT_TRUE(field->GetAutoHScroll());
        EXPECT_TRUE(field->GetStartWithInsert());
        EXPECT_TRUE(field->IsFormatted());
        EXPECT_EQ(std::string(field->GetNextEntryField()->GetName()), "n");
        EXPECT_EQ(std::string(field->GetPrevEntryField()->GetName()), "p");
        EXPECT_TRUE(field->GetNextFlow());
        EXPECT_FALSE(field->GetPrevFlow());
        EXPECT_EQ(field->GetRangeMin(), -1);
        EXPECT_EQ(field->GetRangeMax(), 1);
        EXPECT_EQ(std::string(field->GetEditmark()->GetName()), "m");
    }
}

// A version 2 record (name "old", width 40, text "t", caret "c", no enter
// sequence), then a version 4 one: at or below version 2 each record has
// its own version word.
std::string OldFields(unsigned firstVersion, unsigned secondVersion) {
    // The record is written by hand, item by item in the order the reader expects, since storing a
    // DynaEdit would give the current form. A Null stands for an absent object: in the first
    // record the enter sequence, in the second both the text name and the enter sequence.
    testing_projects::ArchiveText out;
    out.Object("DynaEdit");
    out.Word(firstVersion);
    out.Name("old");
    out.Word(40);
    out.Object("SimpString");
    out.Version("SimpString", 3).Name("t");
    out.Name("c");
    out.Null();
    out.Object("DynaEdit");
    out.Word(secondVersion);
    // Version 4 has two more numbers in front of the name. The test below reads them as automatic
    // scrolling on (1) and start with insert off (0).
    out.Dword(1).Dword(0);
    out.Name("newer");
    out.Word(0).Null();
    out.Name("c");
    out.Null();
    return out.str();
}

// Whatever a version 2 record lacks must have the value of a fresh declaration: null for sequences
// and names, false for flags, 0 for the character limit, and the two "no bound" constants for the
// range, so that an old field does not suddenly restrict its input.
TEST(EditFieldArchive, AVersionTwoRecordHasEveryLaterFieldAtItsDefault) {
    doubles::Loading in(OldFields(2, 4));
    auto old = testsupport::ReadOwned<DynaEdit>(in.ar());
    ASSERT_TRUE(old);
    EXPECT_STREQ(old->GetName(), "old");
    EXPECT_EQ(old->GetMaxwidth(), 40);
    EXPECT_EQ(std::string(old->GetTextName(nullptr)), "t");
    EXPECT_STREQ(old->GetCaretName(), "c");
    EXPECT_EQ(old->GetMaxChars(), 0);
    EXPECT_EQ(old->GetEnterSeq(), nullptr);
    EXPECT_EQ(old->GetChangedSeq(), nullptr);
    EXPECT_EQ(old->GetInSeq(), nullptr);
    EXPECT_EQ(old->GetNofocusSeq(), nullptr);
    EXPECT_EQ(old->GetRangeMin(), DynaEdit::kNoMinimum);
    EXPECT_EQ(old->GetRangeMax(), DynaEdit::kNoMaximum);
    EXPECT_FALSE(old->IsFormatted());
    EXPECT_FALSE(old->GetAutoHScroll());
    EXPECT_EQ(old->GetEditmark(), nullptr);
    EXPECT_EQ(old->GetNextEntryField(), nullptr);

    // Reading the second record shows that the first took no byte too many or too few. It also
    // shows that the version of the first record is not carried over to the second.
    auto newer = testsupport::ReadOwned<DynaEdit>(in.ar());
    ASSERT_TRUE(newer);
    EXPECT_STREQ(newer->GetName(), "newer");
    EXPECT_TRUE(newer->GetAutoHScroll());
    EXPECT_FALSE(newer->GetStartWithInsert());
}

TEST(EditFieldArchive, VersionsOutsideTwoToThirteenAreRefused) {
    // These are the nearest values on either side of the accepted range. The exception type is
    // part of the check: a reader that accepted the version and then ran out of data or met a
    // wrong object would not pass with another exception.
    for (unsigned version : {1u, 14u}) {
        SCOPED_TRACE(version);
        doubles::Loading in(OldFields(version, 4));
        EXPECT_THROW(testsupport::ReadOwned<DynaEdit>(in.ar()), CNotSupportedException);
    }
}

TEST(EditFieldArchive, TheCommandRoundTripsAndRefusesAnUnknownVersion) {
    const std::string bytes = doubles::Stored([](CArchive& ar) {
        DynaEditCom command(Str("field"));
        ar << &command;
    });
    {
        doubles::Loading in(bytes);
        auto command = testsupport::ReadOwned<DynaEditCom>(in.ar());
        ASSERT_TRUE(command);
        EXPECT_EQ(std::string(command->GetName(nullptr)), "field");
    }
    // The command's own version word follows the DynaCom part; make it 3.
    const std::string record = testsupport::ClassRecord("DynaEditCom");
    std::string changed = bytes;
    // The search for the version word starts behind the class record, so that equal bytes in the
    // class record itself are not taken for it.
    const size_t at = changed.find(record) + record.size();
    // The length 2 has to be given, because a string built from the literal alone would stop at
    // its zero byte and match any byte of value 2. The word is stored with its low byte first, so
    // changing that one byte below turns 2 into 3.
    const size_t word = changed.find(std::string("\x02\x00", 2), at);
    ASSERT_NE(word, std::string::npos);
    changed[word] = 3;
    doubles::Loading in(changed);
    EXPECT_THROW(testsupport::ReadOwned<DynaEditCom>(in.ar()), CNotSupportedException);
}

}  // namespace
