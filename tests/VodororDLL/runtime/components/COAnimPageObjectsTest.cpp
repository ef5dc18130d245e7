// The component object's faces of the page's objects and pictures, the
// script compiler and the fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/DObject.h"
#include "Sources/WyString.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextOnButton.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/widgets/hooks/COHook.h"
#include "tests/VodororDLL/support/PlainFields.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// A script page for these tests that can end while edit fields are still live; a test may switch a
// field on and leave it, as the formatted field is left below.
class AnimObjectsPage : public testing_pages::ScriptScreenPage {
public:
    explicit AnimObjectsPage(Project* project) : ScriptScreenPage(project, "Objects") {}
    ~AnimObjectsPage() override {
        // The loop runs over a copy of the list, so an entry that KillEdit takes out of
        // m_EditFields cannot invalidate the iterator.
        for (const auto& [declaration, edit] : std::list(m_edits.m_EditFields)) KillEdit(edit);
    }
};

// A page with its script and screen, and the faces of a component object of
// it; the faces are released (and the object with them) at the end.
class Faces : public testing::Test {
protected:
    // The component object starts with a count of zero, and each QueryInterface adds a reference.
    // The four faces are therefore all that keeps it alive, and the plain pointer is not stored.
    Faces() {
        // Passing false makes the object unbound, so releasing its last face does not end page_,
        // which the fixture owns itself.
        auto* object = new COAnimPage(nullptr, page_.get(), false);
        object->QueryInterface(IID_IAnimPageObjects, reinterpret_cast<void**>(&objects_));
        object->QueryInterface(IID_IAnimPage, reinterpret_cast<void**>(&pageFace_));
        object->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler_));
        object->QueryInterface(IID_IAnimEnumFonts, reinterpret_cast<void**>(&fonts_));
    }
    // The order matters: the faces go first and take the component object with them while its page
    // still lives, then the page ends, and the pool is emptied last, while project_ still exists.
    ~Faces() override {
        fonts_->Release();
        compiler_->Release();
        pageFace_->Release();
        objects_->Release();
        page_.reset();
        ActiveObject::ClearFree();
        // The pool's pictures are the project's to delete.
        while (!project_->GetPicturePool()->empty()) {
            // The first entry is fetched anew in each round because RemovePicture takes it out of
            // the pool. Removing before deleting keeps a dangling pointer out of the pool and lets
            // the loop reach its end.
            Picture* picture = project_->GetPicturePool()->begin()->second;
            project_->RemovePicture(picture);
            delete picture;
        }
    }

    // project_ must stay declared before page_: the initializer of page_ uses it, and members are
    // destroyed in reverse order, so the project outlives its page.
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    std::unique_ptr<AnimObjectsPage> page_ = std::make_unique<AnimObjectsPage>(project_.get());
    // Each of these raw pointers owns one reference, given back in the destructor. A test that
    // releases one itself would upset the count.
    IAnimPageObjects* objects_ = nullptr;
    IAnimPage* pageFace_ = nullptr;
    IAnimCompilerPage* compiler_ = nullptr;
    IAnimEnumFonts* fonts_ = nullptr;
};

// ---- Buttons, texts and edit fields ----------------------------------------------

TEST_F(Faces, ButtonCallsOnAMissingButtonLogTheNameAndLeaveTheirResultsAlone) {
    // The capture has to stand before the first call, since the test compares everything logged
    // from here on.
    platform::DebugMonitorCapture monitor;
    // Two different start values, neither of them a state set here, show that the getters leave
    // their outputs unwritten when the button is missing.
    int state = 77;
    int set = 78;
    objects_->ButtonSetState("nobutton", 1);
    objects_->ButtonGetState("nobutton", &state);
    objects_->ButtonSetStateSet("nobutton", 1);
    objects_->ButtonGetStateSet("nobutton", &set);
    objects_->ButtonSetPicture("nobutton", 0, 1, "pic");
    EXPECT_EQ(state, 77);
    EXPECT_EQ(set, 78);
    // The whole list is compared, so the order of the messages and their number count too: one
    // entry for each of the five calls, and nothing besides.
    const std::vector<platform::DebugMonitorCapture::Entry> expected{
        {"VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::ButtonSetState: nobutton not found!"},
        {"VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::ButtonGetState: nobutton not found!"},
        {"VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::ButtonSetStateSet: nobutton not found!"},
        {"VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::ButtonGetStateSet: nobutton not found!"},
        {"VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::ButtonSetPicture: nobutton not found!"}};
    EXPECT_EQ(monitor.Entries(), expected);
}

TEST_F(Faces, ButtonsAreMadeAnewAndReachedByName) {
    // The script gets just the declaration. The live button that GetOnButton finds comes into
    // being with ButtonOn and is gone again after ButtonOff.
    page_->Script().AddButton(new DynaButton_Scripted("ok"));
    objects_->ButtonOn("ok");
    OnButton* first = page_->GetOnButton("ok");
    ASSERT_NE(first, nullptr);
    objects_->ButtonOn("ok");
    OnButton* second = page_->GetOnButton("ok");
    ASSERT_NE(second, nullptr);
    // Just the addresses are compared. The first button has been replaced by now and must not be
    // dereferenced.
    EXPECT_NE(second, first) << "the live button is killed, then made anew";

    // Starting from -1 makes a getter that writes nothing fail the checks below.
    int state = -1;
    int set = -1;
    objects_->ButtonSetState("ok", OnButton::Active);
    objects_->ButtonGetState("ok", &state);
    EXPECT_EQ(state, OnButton::Active);
    // The state set gets another value than the state: the state is still Active here, so a getter
    // that mixed up the two would not read Pressed.
    objects_->ButtonSetStateSet("ok", OnButton::Pressed);
    objects_->ButtonGetStateSet("ok", &set);
    EXPECT_EQ(set, OnButton::Pressed);

    objects_->ButtonOff("ok");
    EXPECT_EQ(page_->GetOnButton("ok"), nullptr);
}

TEST_F(Faces, EditFieldsAreReachedOnlyWhileLive) {
    // Two kinds of field are declared: a plain one, and one marked formatted whose text "rich" is
    // also the name given to the formatted text added below.
    testing_fields::AddPlainField(page_->Script(), "field");
    auto* formattedField = new DynaEdit("formatted");
    formattedField->SetFormatted();
    formattedField->SetText(new SimpString("rich"));
    page_->Script().AddEdit(formattedField);
    page_->Script().AddFormattedText(new DynaFormattedText("rich"));
    // The buffer is larger than the size of 4 passed to EditTextGet, so bytes 4 to 7 act as a
    // guard that shows a write past the stated room.
    char buffer[8];
    int enabled = 5;

    // Not live yet: nothing happens, the text is empty, disabled.
    std::memset(buffer, 'x', sizeof buffer);
    // Unlike the button getters, the edit getters do write their result for a field that is not
    // live: an empty string here, and 0 in place of the 5 below.
    objects_->EditTextGet("field", buffer, 4);
    EXPECT_STREQ(buffer, "");
    objects_->EditTextIsEnabled("field", &enabled);
    EXPECT_EQ(enabled, 0);
    // Neither call has a result to look at; the test asks just that they return when there is no
    // live field.
    objects_->EditTextSetRange("field", 1, 2);
    objects_->EditTextPaste("field", "p");

    objects_->EditTextOn("field");
    objects_->EditTextOn("formatted");
    TextEdit* field = page_->SearchEdit("field");
    TextEdit* formatted = page_->SearchEdit("formatted");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(formatted, nullptr);
    // Six characters are more than a size of 4 can hold. EditTextGet below keeps "sec", puts the
    // terminator in buffer[3] and leaves buffer[4] as it was.
    field->SetText("sechs!");

    std::memset(buffer, 'x', sizeof buffer);
    objects_->EditTextGet("field", buffer, 4);
    EXPECT_STREQ(buffer, "sec") << "three characters and the end";
    EXPECT_EQ(buffer[4], 'x');
    // A null buffer has to be accepted even when the size given with it is not zero.
    objects_->EditTextGet("field", nullptr, 4);
    buffer[0] = 'x';
    objects_->EditTextGet("field", buffer, 0);
    EXPECT_EQ(buffer[0], 'x') << "nothing is written for no room";

    objects_->EditTextIsEnabled("field", &enabled);
    EXPECT_EQ(enabled, 1);
    objects_->EditTextDisable("field");
    objects_->EditTextIsEnabled("field", &enabled);
    EXPECT_EQ(enabled, 0);
    objects_->EditTextEnable("field");
    objects_->EditTextIsEnabled("field", &enabled);
    EXPECT_EQ(enabled, 1);

    // The range is seen at work further down: setting the text to "7" lies above the upper limit
    // 4, and the field then reads "4".
    objects_->EditTextSetRange("field", 1, 4);
    // The text is kept in a CString of its own, so it can be compared after the paste has had its
    // chance to change the field.
    const CString formattedBefore = formatted->GetText();
    objects_->EditTextPaste("formatted", "+");
    EXPECT_STREQ(formatted->GetText(), formattedBefore) << "a formatted field takes no plain paste";
    field->SetText("7");
    EXPECT_STREQ(field->GetText(), "4") << "the field took the range";

    objects_->EditTextOff("field");
    EXPECT_EQ(page_->SearchEdit("field"), nullptr);
    // The page owns the formatted field's button; this page ends without
    // its turn.
    auto* formattedEdit = dynamic_cast<FormattedTextEdit*>(formatted);
    ASSERT_NE(formattedEdit, nullptr);
    // The formatted field itself stays live after this; the destructor of AnimObjectsPage kills
    // it.
    page_->RemoveOnButton(formattedEdit->GetOnButton());
}

TEST_F(Faces, TextGetWritesTheEmptyTextAndStringsFallBackToTheirName) {
    // No text called "anything" is declared. The x bytes make sure that the terminator found
    // afterwards was written by TextGet.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    objects_->TextGet("anything", buffer, 4);
    EXPECT_STREQ(buffer, "");

    project_->GetLocStringListPtr()->emplace("GREETING", new LocString("Bonjour"));
    WyString text;
    objects_->StringLocalize("GREETING", &text);
    EXPECT_STREQ(static_cast<const char*>(text), "Bonjour");
    // The text still holds "Bonjour" here, so an unknown key has to overwrite it with the key
    // itself; leaving the output alone would fail.
    objects_->StringLocalize("UNKNOWN", &text);
    EXPECT_STREQ(static_cast<const char*>(text), "UNKNOWN");
}

// ---- Pictures -------------------------------------------------------------------

// A block holding a bottom-up DIB of `bits` (24 or 8) and width x height
// pixels, every byte `fill`.
std::vector<unsigned char> Dib(int bits, int width, int height, unsigned char fill) {
    // DIB rows are padded to whole 32-bit units. Three pixels of 24 bits give (72 + 31) / 32 = 3
    // units, so 12 bytes; three pixels of 8 bits give 55 / 32 = 1 unit, so 4 bytes.
    const int stride = ((bits * width + 31) / 32) * 4;
    // An 8-bit DIB carries a table of 256 colours of 4 bytes each between its header and its
    // pixels; a 24-bit DIB has none.
    const int colours = bits == 8 ? 256 : 0;
    std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + colours * 4 + stride * height, fill);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    // The fill byte covers the whole block at first. Clearing the header leaves the fields not set
    // below at zero, which for biCompression means uncompressed pixels.
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = width;
    // A positive height is what makes the DIB bottom-up: the first row in memory is the lowest row
    // of the picture.
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biClrUsed = static_cast<DWORD>(colours);
    return block;
}

// Writes a 24-bit BMP file of 2 x 1 pixels with the given blue, green, red
// bytes.
void WriteTinyBmp(const std::string& path, const unsigned char (&pixels)[6]) {
    std::vector<unsigned char> dib = Dib(24, 2, 1, 0);
    // A row of two 24-bit pixels takes 8 bytes. The six colour bytes are copied and the two
    // padding bytes keep the zero they were filled with.
    std::memcpy(dib.data() + sizeof(BITMAPINFOHEADER), pixels, 6);
    // The file header of 14 bytes, the info header of 40 and one row of 8 make a file of 62 bytes,
    // with the pixels starting at offset 54.
    const uint32_t size = 14 + static_cast<uint32_t>(dib.size());
    unsigned char header[14] = {'B', 'M'};
    // The size field sits at offset 2, which is not aligned for a 32-bit value, so it is copied
    // bytewise. The bytes land in the order of the host, and BMP wants little-endian.
    std::memcpy(header + 2, &size, 4);
    const uint32_t offset = 14 + sizeof(BITMAPINFOHEADER);
    std::memcpy(header + 10, &offset, 4);
    // Binary mode keeps the stream from translating pixel bytes that happen to look like line
    // ends.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
}

TEST_F(Faces, APictureFromDibsCopiesThem) {
    {
        // Both blocks live in this inner scope on purpose: the rows checked later must come from
        // memory of the picture's own. Different fill bytes tell data and mask apart.
        std::vector<unsigned char> dib = Dib(24, 3, 2, 0x11);
        std::vector<unsigned char> mask = Dib(8, 3, 2, 0x22);
        pageFace_->AddPictureFromPdib("copied", dib.data(), mask.data(), 1, 1);
        // An empty name and a missing DIB are both refused, which the pool size of 1 at the end
        // confirms.
        pageFace_->AddPictureFromPdib("", dib.data(), mask.data(), 1, 1);
        pageFace_->AddPictureFromPdib("nodib", nullptr, mask.data(), 1, 1);
    }  // the caller's blocks are gone
    Picture* picture = project_->Pic("copied", nullptr);
    ASSERT_NE(picture, nullptr);
    PDibPicture* dib = picture->GetPDibPicture();
    ASSERT_NE(dib, nullptr);
    // This is the last colour byte of the second row: three pixels of three bytes fill the indices
    // 0 to 8. Index 2 in the mask is likewise the last of its three pixels.
    EXPECT_EQ(dib->GetDataRowTable()[1][8], 0x11);
    EXPECT_EQ(dib->GetMaskRowTable()[1][2], 0x22);
    EXPECT_EQ(project_->GetPicturePool()->size(), 1u);
}

TEST_F(Faces, APictureFromFilesGetsAGreyMaskOfTheMaskFilesMeanColour) {
    const std::string dir = testing::TempDir();
    const std::string colours = dir + "component_colours.bmp";
    const std::string mask = dir + "component_mask.bmp";
    WriteTinyBmp(colours, {1, 2, 3, 4, 5, 6});
    // The mask takes the mean of each pixel's three bytes: (30 + 60 + 90) / 3 = 60 and (0 + 3 +
    // 255) / 3 = 86, the two values checked below.
    WriteTinyBmp(mask, {30, 60, 90, 0, 3, 255});
    pageFace_->AddPictureFromFile("loaded", colours.c_str(), mask.c_str(), 1, 0);
    // A mask file that is named but does not load refuses the whole picture, just as a missing
    // colour file does in the next call.
    pageFace_->AddPictureFromFile("nomask", colours.c_str(), (dir + "component_missing.bmp").c_str(), 0, 0);
    pageFace_->AddPictureFromFile("nopicture", (dir + "component_missing.bmp").c_str(), mask.c_str(), 0, 0);
    EXPECT_EQ(project_->GetPicturePool()->size(), 1u) << "a file that does not load adds no picture";
    Picture* picture = project_->Pic("loaded", nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetHotX(), 1);
    PDibPicture* dib = picture->GetPDibPicture();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetDataRowTable()[0][0], 1);
    EXPECT_EQ(dib->GetDataRowTable()[0][5], 6);
    EXPECT_EQ(dib->GetMaskRowTable()[0][0], 60);
    EXPECT_EQ(dib->GetMaskRowTable()[0][1], 86);
    const BITMAPINFOHEADER* grey = dib->GetMaskHeader();
    // Two 8-bit pixels fill 2 bytes, and the padding to a 32-bit unit makes the image 4 bytes
    // large.
    EXPECT_EQ(grey->biSizeImage, 4u);
    EXPECT_EQ(grey->biClrUsed, 256u);
    std::remove(colours.c_str());
    std::remove(mask.c_str());
}

TEST_F(Faces, FilteredPicturesAreMadeCalculatedAndDeletedInThePoolOnly) {
    // The pointer starts with a value that is not null and not a face, so a call that left it
    // alone could not pass for one that wrote it.
    void* out = &out;
    objects_->PictureCreate("filtered", "", &out);
    ASSERT_NE(out, nullptr);
    auto* picture = dynamic_cast<ComFilterPicture*>(project_->Pic("filtered", nullptr));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSrcPicPtr(), nullptr) << "no source";
    EXPECT_TRUE(picture->GetKeepSrc());
    // PictureCreate hands out the picture's filter source face, not the picture itself, so the
    // result is compared with the picture's own answer to that interface.
    IAnimFilterSrcCallsThis* expected = nullptr;
    picture->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&expected));
    EXPECT_EQ(out, expected);

    out = &out;
    // Without a name no picture is made, and the output is set to null, not left as it was.
    objects_->PictureCreate("", "", &out);
    EXPECT_EQ(out, nullptr);

    // A picture of a base object is not the pool's: nothing is done to it.
    BaseObject objects;
    auto* shared = new ObjectPicture(nullptr, "shared", "s.bmp", nullptr);
    objects.AddPicture(shared);
    project_->AddBaseObject(&objects);
    // Pic does find "shared" through the base object, so a lookup by name alone would not stop
    // these two calls; the picture has to be recognised as not belonging to the pool.
    objects_->PictureCalculate("shared");
    objects_->PictureDelete("shared");
    EXPECT_EQ(project_->Pic("shared", nullptr), shared);

    // A picture of the pool that is not filtered is not calculated.
    std::vector<unsigned char> dib = Dib(24, 2, 2, 0);
    pageFace_->AddPictureFromPdib("plain", dib.data(), nullptr, 0, 0);
    objects_->PictureCalculate("plain");

    // The filtered picture has no source, and calculating it must still return. After the next
    // line the variable picture points to a deleted object.
    objects_->PictureCalculate("filtered");
    objects_->PictureDelete("filtered");
    objects_->PictureDelete("plain");
    EXPECT_EQ(project_->Pic("filtered", nullptr), nullptr);
    EXPECT_TRUE(project_->GetPicturePool()->empty());
    // The base object is a local of this test and ends before the fixture does, so the project has
    // to let go of it here.
    project_->RemoveBaseObject(&objects);
}

TEST_F(Faces, TemporaryPicturesShareOneHookAndGoWithThePage) {
    std::vector<unsigned char> dib = Dib(24, 2, 2, 0);
    {
        // A page that ends with its screen, which it deletes.
        class ScreenPage : public Page {
        public:
            explicit ScreenPage(Project* project)
                : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
                m_pScreen = new LiveScreen16M(project, 64, 64, this);
            }
            ~ScreenPage() override { DestroyWithSubClass(); }
        } page(project_.get());
        // The pictures are added through the face of the fixture's page but land in the pool of
        // the project that both pages share, which is how AddTempPic can name them for this other
        // page.
        pageFace_->AddPictureFromPdib("temp1", dib.data(), nullptr, 0, 0);
        pageFace_->AddPictureFromPdib("temp2", dib.data(), nullptr, 0, 0);
        COAnimPage::AddTempPic(&page, "temp1");
        COAnimPage::AddTempPic(&page, "temp2");
        // An empty name adds nothing; the check below would see a second hook if it made one.
        COAnimPage::AddTempPic(&page, "");
        COHook* hook = page.GetPageCollection()->GetHook();
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->GetNext(), nullptr) << "one hook for every name";
    }
    // The fixture's page is still alive here, so it was the end of the inner page that took both
    // pictures out of the project.
    EXPECT_EQ(project_->Pic("temp1", nullptr), nullptr);
    EXPECT_EQ(project_->Pic("temp2", nullptr), nullptr);
}

// ---- The compiler ---------------------------------------------------------------

#ifndef VODOROR_PLAYER
TEST_F(Faces, ScriptTextIsParsedIntoThePagesProjectAndAnErrorIsLogged) {
    // The parsed settings go straight into the page's existing script, so the results are read
    // from GetDynaPage and not from a new page.
    compiler_->ParsePageObjects("PAGE() = KEYSET(4), IGNOREKEYBOARD");
    DynaPage* script = page_->GetDynaPage();
    EXPECT_EQ(script->GetKeySet(), 4);
    EXPECT_TRUE(script->GetIgnoreKeyboard());
    // DObject's pool is reached through a static function, so a pool left set would still be in
    // force after the call that set it.
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr) << "the pool is let go";

    // Sequences go into a new base object of the project, made in its pool.
    const size_t before = project_->GetCollectionListPtr()->size();
    // The sequence 'walk' names its frames once for 'a' and once for -'a' and comes out
    // directional. 'fly' has a TYPE instead of frames and is found among the paths.
    compiler_->ParseSequenceObjects("'walk' = 0-15 : 'a' 16-31 : -'a' 'fly' = TYPE(IMMED)");
    ASSERT_EQ(project_->GetCollectionListPtr()->size(), before + 1);
    // The new base object is appended, so it is the last one in the list.
    BaseObject* object = project_->GetCollectionListPtr()->back();
    FrameCtrl* walk = object->Frames("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->IsDirectional());
    EXPECT_NE(object->Paths("fly"), nullptr);
    // The project may have no pool of its own; then there is no owner to check.
    if (MemoryPool* pool = project_->GetMemoryPool()) {
        EXPECT_TRUE(pool->Owns(walk));
    }
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr) << "the pool is let go";

    platform::RecordingMessageBoxes boxes;
    // The backend is declared after the recorder it points to and therefore goes first. While it
    // stands, a message box is recorded and the test does not wait for a user.
    platform::ScopedMessageBoxBackend backend(&boxes);
    platform::DebugMonitorCapture monitor;
    // One failed parse is reported three times: in a message box, on the parse channel with the
    // same message, and on the component's channel with the whole script text.
    compiler_->ParseStringTable("broken");
    const std::string message = "istream:1: expected '=' before the end of the file\n";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, message);
    const std::vector<platform::DebugMonitorCapture::Entry> expected{
        {"VodororDLL_Parse", message}, {"PageCOM_Parse", "Fehler in Script:\nbroken"}};
    EXPECT_EQ(monitor.Entries(), expected);
}

TEST_F(Faces, AnErrorThatTheParseRaisesIsShownAndLoggedButNeverLeavesTheCall) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    platform::DebugMonitorCapture monitor;
    // A text in double quotes that ends in a backslash, and an
    // unknown frame control found once the sequences are read.
    EXPECT_EQ(compiler_->ParsePageObjects("PAGE() = KEYSET(5), CONTEXTHELP(\"a\\"), S_OK);
    EXPECT_EQ(compiler_->ParseSequenceObjects("'a' = SEQ(GOTO('nowhere'), DIE)"), S_OK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "istream:1: quote not closed: a text in double quotes must end on the line it starts\n");
    EXPECT_EQ(boxes.Shown()[1].text, "FrameCtrl nowhere not found!\n");
    int logged = 0;
    // Just the entries on the component's own channel are counted, one for each failed call; other
    // channels may log as well.
    for (const auto& [channel, text] : monitor.Entries()) logged += channel == "PageCOM_Parse";
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(page_->GetDynaPage()->GetKeySet(), 5) << "what was parsed stays";
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr) << "the pool is let go";
}
#endif

// ---- Fonts ----------------------------------------------------------------------

TEST_F(Faces, FontsWithoutAnXAreSkippedAndTheEnumerationEnds) {
    // All three fonts share this one object and differ in their letter prefix. It holds "aX" and
    // "cX" but no "bX", so Beta is the font to be skipped.
    BaseObject letters;
    for (const char* name : {"aX", "cX"}) {
        auto* letter = new ObjectPicture(nullptr, name, "l.bmp", nullptr);
        letter->SetPicGeometry(0, 0, 0, 0, 1, 1);
        letters.AddPicture(letter);
    }
    project_->AddFont(new Font(&letters, "Alpha", "a", 0, 0, 0, 0));
    project_->AddFont(new Font(&letters, "Beta", "b", 0, 0, 0, 0));
    project_->AddFont(new Font(&letters, "Gamma", "c", 0, 0, 0, 0));

    ANIMENUMFONTITEM items[5];
    ULONG fetched = 99;
    // The start value 99 shows that Next writes the count even when it delivers nothing.
    fonts_->Next(5, items, &fetched);
    EXPECT_EQ(fetched, 0u) << "nothing before Reset";

    fonts_->Reset();
    // The pattern makes both kinds of result visible: fields that Next must zero, and items beyond
    // the last font that it must leave alone.
    std::memset(items, 0x7F, sizeof items);
    fonts_->Next(5, items, &fetched);
    ASSERT_EQ(fetched, 2u);
    EXPECT_STREQ(items[0].name, "Alpha");
    EXPECT_STREQ(items[1].name, "Gamma");
    EXPECT_EQ(items[0].zero[0] | items[0].zero[1] | items[0].zero[2], 0);
    EXPECT_EQ(items[2].name[0], 0x7F) << "no more items written";

    fonts_->Reset();
    // Fetching one at a time shows that the position is kept between calls and that Beta is passed
    // over there too: first Alpha, then Gamma.
    fonts_->Next(1, items, &fetched);
    EXPECT_EQ(fetched, 1u);
    fonts_->Next(1, items, &fetched);
    EXPECT_STREQ(items[0].name, "Gamma");

    fonts_->Reset();
    // Skipping more fonts than there are is allowed and simply leaves the enumeration at its end.
    fonts_->Skip(10);
    fonts_->Next(5, items, &fetched);
    EXPECT_EQ(fetched, 0u);

    // The pointer starts as a real face, so Clone must clear it even though it refuses to make a
    // copy.
    IAnimEnumFonts* copy = fonts_;
    EXPECT_EQ(fonts_->Clone(&copy), E_NOTIMPL);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
