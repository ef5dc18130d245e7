// Formatted-text declarations: the picture they make on a page and what it
// is given, the Text command, and their archive forms.
#include "VodororDLL/scripts/text/DynaFormattedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/commands/DynaTextCom.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_strings::Str;

// Renames "alias" to "rich".
class Renaming : public DynaCloneHandler {
public:
    // The tests here use the handler for names alone, so there is no button to offer.
    DynaButton* GetDynaButton() override { return nullptr; }
    // Only a text equal to "alias" as a whole is replaced; anything else comes back unchanged. A
    // command that passes its name and its text through the handler so reaches the declaration
    // "rich" while its text stays as written.
    CString StringReplace(CString text) override { return text == "alias" ? CString("rich") : text; }
};

// A page of 640 x 480 with the picture "tile" and the formatted text "rich"
// at (7, 8), z-order 30, 300 wide, bottom-aligned.
class FormattedTexts : public testing::Test {
protected:
    // The script receives the declaration, and the fixture keeps a pointer to it so that the tests
    // can change fonts, flags and names later. No picture is made here; it comes into being with
    // Activate or with the first text.
    FormattedTexts() {
        tile_.SetName("tile");
        project_->AddPicture(&tile_);
        rich_ = new DynaFormattedText("rich");
        rich_->SetPos(7, 8);
        rich_->SetZOrder(30);
        rich_->SetMaxwidth(300);
        rich_->SetVAlignment(FormattedTextPicture::AlignBottom);
        page_.Script().AddFormattedText(rich_);
    }
    // The project refers to tile_ by address, and tile_ is destroyed before project_, so it has to
    // be taken out first.
    ~FormattedTexts() override { project_->RemovePicture(&tile_); }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
    testing_pages::ScriptScreenPage page_{project_.get(), "Texts"};
    DynaFormattedText* rich_ = nullptr;
};

// Activate is called without a text. It has to do the whole setup by itself: register the picture
// under the declaration's name, pass on alignment and width, and give it an object on the page
// that shows it.
TEST_F(FormattedTexts, ActivateRegistersAnEmptyPictureShownAtThePlace) {
    FormattedTextPicture* picture = rich_->Activate(&page_);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(page_.FindFormattedText("rich"), picture);
    EXPECT_EQ(picture->GetFormattedText()->GetApplication(), page_.GetFormattedTextApplication(rich_));
    EXPECT_EQ(picture->GetAlign(), FormattedTextPicture::AlignBottom);
    EXPECT_EQ(picture->GetOrigXSize(), 300) << "laid out at the declaration's width";
    EXPECT_EQ(std::string(picture->GetText()), "") << "the text stays empty until set";
    ActiveObject* object = picture->GetActiveObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetZOrder(), 30);
    EXPECT_EQ(object->GetNextPosition(0), CPoint32(7, 8));
    // The object plays a sequence whose first picture is the very picture returned, so later
    // changes to its text appear without a new object.
    EXPECT_EQ(object->GetSequence()->PicAt(0, 0), picture);
}

// The test takes one picture through both kinds of text: first a plain one, which needs the
// declaration's font because it carries no format of its own, then an RTF one, which is parsed.
// The RTF flag of the declaration decides which way is taken.
TEST_F(FormattedTexts, RtfTextsGoAsRtfOthersInTheDeclarationsFont) {
    rich_->SetFontName(Str("Arial"));
    rich_->SetSize(14);
    rich_->SetColor(255, 128, 0);
    rich_->SetBold(true);
    rich_->SetUnderline(true);
    rich_->SetNoWrap(true);

    Renaming renaming;
    // The command names "alias", which the page does not declare. It finds its target only because
    // Execute asks the handler for the name, so a picture under "rich" proves that the replacement
    // took place.
    DynaTextCom command("alias", Str("plain text"));
    EXPECT_EQ(command.GetComType(), DynaCom::kText);
    command.Execute(&page_, &renaming);
    FormattedTextPicture* picture = page_.FindFormattedText("rich");
    ASSERT_NE(picture, nullptr) << "the text makes the picture";
    FormattedText* text = picture->GetFormattedText();
    EXPECT_FALSE(text->IsRTF());
    EXPECT_EQ(std::string(picture->GetText()), "plain text");
    EXPECT_EQ(text->GetPar(0)->GetAlignment(), FormattedText::Left) << "no paragraph format given";
    // The font is looked up through the first character of the first paragraph, so this checks
    // what the text really uses and not just what was entered in the font table.
    const FormattedText::Font* font = text->GetFont(text->GetPar(0)->GetChar(0)->fontIdx);
    ASSERT_NE(font, nullptr);
    // The font stores a height, not a point size, so the height is converted back before it is
    // compared with the 14 set above.
    EXPECT_EQ(FormattedText::Font::PointsFromHeight(font->lfHeight), 14);
    // The expected face name is taken from a font built with the name "Arial" rather than from a
    // literal, so the comparison holds whatever form the font class gives the name.
    const FormattedText::Font arial(14, "Arial", 0, false, false, false, false, nullptr, "", "", 0x409, false, false,
                                    0);
    EXPECT_STREQ(font->lfFaceName, arial.lfFaceName);
    // The parts 255, 128 and 0 are FF, 80 and 00 in hexadecimal, with red on top. A Windows
    // COLORREF has red in its lowest byte, so the two forms must not be mixed.
    EXPECT_EQ(font->color, 0x00FF8000u) << "red in the third byte";
    // 700 is the Windows weight for bold; a heavier face passes as well.
    EXPECT_GE(font->lfWeight, 700);
    EXPECT_FALSE(font->lfItalic);
    EXPECT_TRUE(font->lfUnderline);
    EXPECT_FALSE(font->lfStrikeOut);
    EXPECT_EQ(font->language, 0x409);
    EXPECT_EQ(picture->GetOrigXSize(), 300);
    EXPECT_TRUE(picture->GetNoWrap());

    // The flag is changed while the picture already exists. It has to take effect with the next
    // text, so the declaration is consulted again each time and the existing picture is filled
    // anew instead of being replaced.
    rich_->SetRTF(true);
    page_.Text("rich", "{\\rtf1 x}");
    ASSERT_EQ(page_.FindFormattedText("rich"), picture) << "the picture stays";
    ASSERT_TRUE(picture->GetFormattedText()->IsRTF()) << "an RTF text is read as RTF";
    picture->GetFormattedText()->MarkAll();
    EXPECT_EQ(std::string(picture->GetFormattedText()->ExtractPlainText()), "x\n") << "RTF texts end with a break";

    platform::DebugMonitorCapture capture;
    // A name that is declared neither as a text nor as a formatted text is no error for the
    // caller; it leaves exactly one message in the monitor.
    page_.Text("nothing", "x");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].second, "Page::Text - \"nothing\" text/formattedtext not found");
}

// The picture is put on the page by hand and so has no object. SetText then has to supply one, and
// where it goes depends on whether the object named as relative is on the page at that moment.
TEST_F(FormattedTexts, APictureWithoutObjectGetsOneRelativeToItsObjectIfThePageHasIt) {
    rich_->SetRelativeName(Str("anchor"));
    struct Case {
        bool anchored;
        CPoint32 place;
    };
    // With the anchor at (100, 200) the declaration's place is an offset: 100 + 7 = 107 and 200 +
    // 8 = 208. Without it the same numbers are used as the place itself, (7, 8).
    for (const Case c : {Case{true, CPoint32(107, 208)}, Case{false, CPoint32(7, 8)}}) {
        SCOPED_TRACE(c.anchored);
        if (c.anchored) {
            ASSERT_NE(page_.AddObject("anchor", "tile", 100, 200, nullptr, 0, 0, 0, 0, nullptr), nullptr);
        }
        auto* picture = new FormattedTextPicture(page_.GetFormattedTextApplication(rich_));
        page_.AddFormattedText("rich", picture);
        rich_->SetText(&page_, "t");
        ActiveObject* object = picture->GetActiveObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetNextPosition(0), c.place);
        // The anchor is removed at the end of its pass so that the second pass really runs without
        // it.
        if (c.anchored) page_.RemoveObject("anchor");
    }
}

TEST(FormattedTextSource, TheTextCommandDumpsItsNameAndText) {
    // Name and text are both quoted and separated by a comma without a space, unlike the items of
    // a declaration, which stand on lines of their own.
    EXPECT_EQ(std::string(DynaTextCom("rich", Str("hello")).DumpSource()), "Text(\"rich\",\"hello\")");
}

TEST(FormattedTextArchive, RoundTripsEveryField) {
    const std::string bytes = doubles::Stored([](CArchive& ar) {
        // The declarations stay alive until both are stored. CArchive recognises objects by
        // address, and a second one at the address of a deleted first would be written as a mere
        // reference to it.
        std::vector<std::unique_ptr<DynaFormattedText>> texts;
        for (const char* name : {"one", "two"}) {
            DynaFormattedText& text = *texts.emplace_back(std::make_unique<DynaFormattedText>(name));
            text.SetGroupName(Str("g"));
            text.SetRelativeName(Str("r"));
            // The numbers are chosen for their range: 70000 does not fit in 16 bits and would come
            // back as 4464 if it were cut, and -1 checks the sign.
            text.SetPos(-1, 70000);
            text.SetZOrder(-2);
            text.SetMaxwidth(250);
            text.SetFontName(Str("f"));
            text.SetVAlignment(FormattedTextPicture::AlignBaseline);
            text.SetHAlignment(TextObjectNS::Right);
            // Italic and strikeout are set while bold and underline are not, so flags stored in
            // one order and read in another would be noticed.
            text.SetItalic(true);
            text.SetStrikeout(true);
            text.SetSize(9);
            text.SetRTF(true);
            text.SetNoWrap(true);
            text.SetColor(1, 2, 3);
            ar << &text;
        }
    });
    doubles::Loading in(bytes);
    for (const char* name : {"one", "two"}) {
        SCOPED_TRACE(name);
        auto text = testsupport::ReadOwned<DynaFormattedText>(in.ar());
        ASSERT_TRUE(text);
        EXPECT_STREQ(text->GetTextName(), name);
        EXPECT_EQ(std::string(text->GetGroupName()->GetName()), "g");
        EXPECT_EQ(std::string(text->GetRelativeName()->GetName()), "r");
        EXPECT_EQ(text->GetPosition(), CPoint32(-1, 70000));
        EXPECT_EQ(text->GetZOrder(), -2);
        EXPECT_EQ(text->GetMaxwidth(), 250);
        EXPECT_EQ(std::string(text->GetFontName()->GetName()), "f");
        EXPECT_EQ(text->GetVAlignment(), FormattedTextPicture::AlignBaseline);
        EXPECT_EQ(text->GetHAlignment(), TextObjectNS::Right);
        EXPECT_FALSE(text->GetBold());
        EXPECT_TRUE(text->GetItalic());
        EXPECT_FALSE(text->GetUnderline());
        EXPECT_TRUE(text->GetStrikeout());
        EXPECT_EQ(text->GetSize(), 9);
        EXPECT_TRUE(text->GetRTF());
        EXPECT_TRUE(text->GetNoWrap());
        BYTE r = 0, g = 0, b = 0;
        text->GetColor(r, g, b);
        // The bytes are widened to int so that they are compared, and printed on a failure, as
        // numbers.
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
    }
}

// A record of the version: no wrap (3), relative name (2 and 3), then the
// common part: colour 0, 10, 20, 30, width 100, no group, z-order 4, name
// "t", x 5, y 6, no font name, alignments 1 and 2, bold, size 11, RTF.
std::string OldText(unsigned version) {
    // Later versions put their additions in front of the common part, the newest first. The
    // conditions therefore run from version 3 down, and a version 3 record holds both the wrap
    // byte and the relative name.
    testing_projects::ArchiveText out;
    out.Object("DynaFormattedText");
    out.Word(version);
    if (version >= 3) out.Raw(testsupport::Bytes({1}));
    if (version >= 2) {
        out.Object("SimpString");
        out.Version("SimpString", 3).Name("rel");
    }
    // Four bytes are stored for the colour, but GetColor returns the last three: 10, 20 and 30.
    out.Raw(testsupport::Bytes({0, 10, 20, 30}));
    out.Word(100).Null().Word(4);
    out.Name("t");
    out.Dword(5).Dword(6).Null().Word(1).Word(2);
    out.Raw(testsupport::Bytes({1, 0, 0, 0}));
    out.Dword(11);
    out.Raw(testsupport::Bytes({1}));
    return out.str();
}

TEST(FormattedTextArchive, EachVersionReadsItsFieldsAndOthersAreRefused) {
    for (unsigned version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        doubles::Loading in(OldText(version));
        auto text = testsupport::ReadOwned<DynaFormattedText>(in.ar());
        ASSERT_TRUE(text);
        // The two additions are expected from the version that introduced them and must be false
        // or null before it. The remaining checks are the same for all three versions, which shows
        // that the common part is still read from the right place after the additions.
        EXPECT_EQ(text->GetNoWrap(), version >= 3);
        EXPECT_EQ(text->GetRelativeName() != nullptr, version >= 2);
        BYTE r = 0, g = 0, b = 0;
        text->GetColor(r, g, b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
        EXPECT_EQ(text->GetMaxwidth(), 100);
        EXPECT_EQ(text->GetZOrder(), 4);
        EXPECT_STREQ(text->GetTextName(), "t");
        EXPECT_EQ(text->GetPosition(), CPoint32(5, 6));
        EXPECT_EQ(text->GetVAlignment(), FormattedTextPicture::AlignBaseline);
        EXPECT_EQ(text->GetHAlignment(), TextObjectNS::Right);
        EXPECT_TRUE(text->GetBold());
        EXPECT_EQ(text->GetSize(), 11);
        EXPECT_TRUE(text->GetRTF());
    }
    // Version 0 gets the layout of version 1 and version 4 that of version 3, so the version
    // number itself is what must lead to the exception.
    for (unsigned version : {0u, 4u}) {
        SCOPED_TRACE(version);
        doubles::Loading in(OldText(version));
        EXPECT_THROW(testsupport::ReadOwned<DynaFormattedText>(in.ar()), CNotSupportedException);
    }
}

TEST(FormattedTextArchive, TheTextCommandRoundTrips) {
    const std::string bytes = doubles::Stored([](CArchive& ar) {
        DynaTextCom command("rich", Str("hello"));
        ar << &command;
    });
    doubles::Loading in(bytes);
    auto command = testsupport::ReadOwned<DynaTextCom>(in.ar());
    ASSERT_TRUE(command);
    EXPECT_STREQ(command->GetDynaTextName(), "rich");
    // No clone handler is passed, so the text is expected just as it was stored.
    EXPECT_EQ(std::string(command->GetText(nullptr)), "hello");
}

}  // namespace
