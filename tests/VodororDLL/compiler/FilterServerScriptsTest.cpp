// The filter server's page scripts, sequence scripts and string table, read
// from its packed resource storage ("Scripts") and compiled by the engine's
// grammars as a settings page's host compiles them: every stream compiles
// without a message, and the one-slider page declares what the settings-page
// base and its slider drive.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using cfbtest::Ref;

// The streams of "Scripts" in the packed resource storage, by name.
std::vector<std::pair<std::string, std::string>> ScriptStreams() {
    std::vector<std::pair<std::string, std::string>> streams;
    Ref<IStorage> root;
    // EXPECT is used because the fatal ASSERT macros need a function that returns void. A failed
    // open is recorded here, and the null check below then returns an empty list.
    EXPECT_EQ(StgOpenStorage(cfbtest::W(cfbtest::Wide(OZMAR_WY_RESOURCE_FILE)), nullptr, cfbtest::kRead, nullptr, 0,
                             &root),
              S_OK)
        << OZMAR_WY_RESOURCE_FILE;
    if (!root) return streams;
    Ref<IStorage> scripts;
    EXPECT_EQ(root->OpenStorage(cfbtest::W(u"Scripts"), nullptr, cfbtest::kRead, nullptr, 0, &scripts), S_OK);
    if (!scripts) return streams;
    for (const cfbtest::Element& element : cfbtest::Elements(scripts.get())) {
        // Nested storages are passed over; a script is a stream directly under "Scripts".
        if (element.type != STGTY_STREAM) continue;
        // Each character of the wide name is narrowed on its own, which keeps plain ASCII names
        // intact. The stream itself is still opened by the wide name.
        const std::string name(element.name.begin(), element.name.end());
        streams.emplace_back(name, cfbtest::ReadStream(scripts.get(), element.name));
    }
    return streams;
}

// Compares the tail without regard to case, but lowers just the text, so the ending must be given
// in lower case: "TransDialog.Page" ends with ".page", while asking for ".Page" would fail on its
// capital P. A text shorter than the ending is refused first, which keeps the index from wrapping
// below zero.
bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
    return true;
}

// Holds one project, page and base object for a test, and compiles scripts into them. The order of
// the members matters, as they are destroyed in reverse: the fonts point to the two letter
// objects, so those are declared before the project and outlive it.
class FilterServerScripts : public testing::Test {
protected:
    FilterServerScripts() {
        // The page is entered in the project and is also told its project, so that the link stands
        // in both directions before a script is compiled.
        project->AddPage(page);
        page->SetProject(project.get());
        // The fonts the scripts name come from their host's project.
        project->AddFont(new Font(&letters, "fo_FunctionCondTwoMedium_13", "f", 0, 0, 0, 0));
        project->AddFont(new Font(&smallLetters, "fo_FunctionCondTwoMedium_11", "f", 0, 0, 0, 0));
    }

    // Picks the grammar by the ending of the name, whatever its case. The parser is new for each
    // call, but its results gather in the fixture's members, so the scripts compiled by one test
    // add to the same page, base object and project.
    compiler_tests::ParseRun Compile(const std::string& name, const std::string& text) {
        if (EndsWith(name, ".page")) {
            pages parser;
            parser.SetProject(project.get());
            parser.SetPage(page);
            return compiler_tests::Run(parser, text);
        }
        if (EndsWith(name, ".seq")) {
            sequenzen parser;
            // Sequences are collected in this one base object, where the tests look them up by
            // name through Frames.
            parser.SetBaseObject(&sequences);
            return compiler_tests::Run(parser, text);
        }
        // Names with neither of the two endings above arrive here, such as "color.strings", and
        // are read as a string table into the project.
        strings parser;
        parser.SetProject(project.get());
        return compiler_tests::Run(parser, text);
    }

    BaseObject letters{"bo_fo_FunctionCondTwoMedium_13"};
    BaseObject smallLetters{"bo_fo_FunctionCondTwoMedium_11"};
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    DynaPage* page = new DynaPage(nullptr);  // the project's
    BaseObject sequences{"FilterPages"};
    platform::RecordingMessageBoxes boxes;
    // Installed with a pointer to the recorder, so it has to be declared after it: the backend is
    // then taken down while the recorder still exists.
    platform::ScopedMessageBoxBackend backend{&boxes};
};

// The streams are compiled in the order the storage lists them, all into the same fixture.
// Messages are looked for in two places, because Run turns the error boxes off and captures
// standard output, while a box shown in spite of that lands in the recorder.
TEST_F(FilterServerScripts, EveryStreamCompilesWithoutAMessage) {
    const auto streams = ScriptStreams();
    ASSERT_FALSE(streams.empty());
    int pagesSeen = 0;
    for (const auto& [name, text] : streams) {
        // Puts the stream's name into each failure message of this round of the loop.
        SCOPED_TRACE(name);
        ASSERT_FALSE(text.empty());
        const compiler_tests::ParseRun run = Compile(name, text);
        EXPECT_EQ(run.result, 0) << run.printed;
        EXPECT_EQ(run.printed, "");
        if (EndsWith(name, ".page")) ++pagesSeen;
    }
    // Guards against a pass without substance: if no name ended in ".page", the page grammar would
    // never have been tried.
    EXPECT_GE(pagesSeen, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Compiles the page and its sequences, then checks the names and numbers that C++ code would look
// up. Renaming a button or object in the script has to be matched here.
TEST_F(FilterServerScripts, TheOneSliderPageDeclaresWhatItsPagesDrive) {
    std::string pageText;
    std::string seqText;
    for (const auto& [name, text] : ScriptStreams()) {
        // These comparisons are exact, unlike EndsWith, so the names are written with the capitals
        // they are stored with: ".Page" but ".seq".
        if (name == "TransDialog.Page") pageText = text;
        if (name == "TransDialog.seq") seqText = text;
    }
    ASSERT_EQ(Compile("TransDialog.Page", pageText).result, 0);
    ASSERT_EQ(Compile("TransDialog.seq", seqText).result, 0);
    EXPECT_STREQ(page->GetPageName(), "TransDialogPage");
    EXPECT_STREQ(page->GetClassNameA(), "FilterDialogPage");
    for (const char* button : {"ButtonTop", "ButtonLock", "ButtonClose", "ButtonSlider", "sundw_bu_minusscharf",
                               "sundw_bu_plusscharf"})
        EXPECT_EQ(page->QueryDynamicButtons()->count(button), 1u) << button;
    for (const char* object : {"ObjectDialog", "ob_active", "CaretZahl", "emk_scharf"})
        EXPECT_EQ(page->QueryDynamicObjects()->count(object), 1u) << object;
    const DynaButton* slider = page->QueryDynamicButtons()->find("ButtonSlider")->second;
    // The slider may move 69 to either side of its rest position, 138 in all, and the equal
    // vertical limits of 0 hold it on its line.
    EXPECT_EQ(slider->GetDragMinX(), -69);
    EXPECT_EQ(slider->GetDragMaxX(), 69);
    EXPECT_EQ(slider->GetDragMinY(), 0);
    EXPECT_EQ(slider->GetDragMaxY(), 0);
    const DynaButton* plus = page->QueryDynamicButtons()->find("sundw_bu_plusscharf")->second;
    EXPECT_EQ(plus->GetDownInitialDelay(), 400);
    EXPECT_EQ(plus->GetDownDelay(), 100);
    // Frames gives null for a sequence it does not know, so a result that is not null shows that
    // the sequence script declared the caret's blinking.
    EXPECT_NE(sequences.Frames("sundw_blink_scharf_cursor"), nullptr);
}

// The colour pages' scripts: the picker buttons, the swatch objects, and
// the intensity slider set with its caret sequence.
TEST_F(FilterServerScripts, TheColourPagesDeclareTheirPickerButtonsSwatchesAndSlider) {
    // One row for each colour page. The lists name what is particular to that page; the controls
    // both pages share are added in the loop.
    struct Script {
        const char* file;
        const char* page;
        std::vector<const char*> buttons;
        std::vector<const char*> objects;
        const char* caret;
    };
    const Script scripts[] = {
        {"AdoptColor", "AdoptColorPage",
         {"ButtonColor", "adoptcolor_bu_minusintensity", "adoptcolor_bu_plusintensity"},
         {"ObjectFarbfeld", "ImgBgObjectFarbfeld", "InvertMaskObjectFarbfeld"}, "blink_adoptcolor_cursor"},
        {"DuoColor", "DuoColorPage", {"ButtonColor", "ButtonColor2", "duocolor_bu_minusintensity",
                                      "duocolor_bu_plusintensity"},
         {"ObjectFarbfeld", "ObjectFarbfeld2"}, "blink_duocolor_cursor"},
    };
    const auto streams = ScriptStreams();
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.file);
        // Each script gets a page of its own, because both declare names such as ButtonTop and
        // ButtonLock and the counts below should speak for one script alone.
        DynaPage* compiled = new DynaPage(nullptr);  // the project's
        project->AddPage(compiled);
        compiled->SetProject(project.get());
        std::string pageText;
        std::string seqText;
        for (const auto& [name, text] : streams) {
            if (name == std::string(script.file) + ".Page") pageText = text;
            if (name == std::string(script.file) + ".seq") seqText = text;
        }
        // The parser is set up by hand because the fixture's Compile directs page scripts to the
        // fixture's own page. The sequence script can still go through Compile, as its target is
        // shared.
        pages parser;
        parser.SetProject(project.get());
        parser.SetPage(compiled);
        ASSERT_EQ(compiler_tests::Run(parser, pageText).result, 0);
        ASSERT_EQ(Compile(std::string(script.file) + ".seq", seqText).result, 0);
        EXPECT_STREQ(compiled->GetPageName(), script.page);
        // A copy is extended, since the table of scripts is const.
        std::vector<const char*> buttons = script.buttons;
        for (const char* common : {"ButtonTop", "ButtonLock", "ButtonClose", "ButtonSliderIntensity"})
            buttons.push_back(common);
        for (const char* button : buttons) EXPECT_EQ(compiled->QueryDynamicButtons()->count(button), 1u) << button;
        std::vector<const char*> objects = script.objects;
        for (const char* common : {"ObjectDialog", "ob_active", "CaretZahlIntensity", "emk_intensity"})
            objects.push_back(common);
        for (const char* object : objects) EXPECT_EQ(compiled->QueryDynamicObjects()->count(object), 1u) << object;
        const DynaButton* slider = compiled->QueryDynamicButtons()->find("ButtonSliderIntensity")->second;
        EXPECT_EQ(slider->GetDragMinX(), -69);
        EXPECT_EQ(slider->GetDragMaxX(), 69);
        EXPECT_NE(sequences.Frames(script.caret), nullptr);
    }
}

}  // namespace

// Checks the whole table first, then the order of languages in the script text, and last a few
// strings whose characters could be damaged on the way.
TEST_F(FilterServerScripts, TheStringTableHoldsEveryKeyInItsLanguages) {
    std::string table;
    for (const auto& [name, text] : ScriptStreams())
        if (name == "color.strings") table = text;
    ASSERT_EQ(Compile("color.strings", table).result, 0);
    const auto* strings = project->GetLocStringListPtr();
    // An exact count, so a string added to or taken from the table needs a new number here, and
    // perhaps below in the count of entries without Spanish.
    ASSERT_EQ(strings->size(), 238u);
    int withoutSpanish = 0;
    for (const auto& [name, string] : *strings) {
        EXPECT_EQ(name.rfind("IDS_", 0), 0u) << name;
        // These four languages must be filled in for each entry; Spanish may be empty and is
        // counted instead.
        EXPECT_FALSE(string->GetEnglish().IsEmpty() || string->GetItalian().IsEmpty() ||
                     string->GetFrench().IsEmpty() || string->GetGerman().IsEmpty())
            << name;
        if (string->GetSpanish().IsEmpty()) ++withoutSpanish;
    }
    EXPECT_EQ(withoutSpanish, 16);
    EXPECT_TRUE(project->GetLocString("IDS_DUOCOLOR_HEADER2")->GetSpanish().IsEmpty());

    // The written order of the languages: Spanish last but in the two sepia
    // entries, which give it before German.
    for (const char* key : {"IDS_SEPIA_NAME", "IDS_SEPIA_HEADER", "IDS_SCHARF_HEADER"}) {
        // The line break before the key and the " =" after it tie the match to a whole key at the
        // start of a line, so a longer name that contains the key is not taken for it.
        const size_t entry = table.find(std::string("\n") + key + " =");
        ASSERT_NE(entry, std::string::npos) << key;
        // An entry runs up to its semicolon, which keeps the language words of the next entry out
        // of the comparison.
        const std::string line = table.substr(entry, table.find(';', entry) - entry);
        // Two truth values are compared. For IDS_SEPIA_NAME the right side is true, so SPANISH has
        // to stand before GERMAN; for IDS_SCHARF_HEADER it is false, so SPANISH must not come
        // first.
        EXPECT_EQ(line.find("SPANISH") < line.find("GERMAN"), std::string(key).find("SEPIA") != std::string::npos)
            << line;
    }

    LocString* header = project->GetLocString("IDS_BLACKWHITE_HEADER");
    // The sharp s is the single byte DF, as in Windows-1252, and not the two bytes of UTF-8.
    EXPECT_EQ(std::string(header->GetGerman()), "Schwarz & Wei\xDF");
    // The name carries a real line break between its two words.
    EXPECT_EQ(std::string(project->GetLocString("IDS_HISTO_NAME")->GetEnglish()), "Equalize\nBrightness");
    EXPECT_EQ(std::string(project->GetLocString("IDS_SMOKY_BORDERHORI")->GetItalian()), "Larghezza %");
}

namespace {

// The pages of the slider families: every slider button drags -69..69
// across, every plus and minus button repeats after 400 ms every 100 ms,
// and the named objects, edit fields, menus and carets are declared.
struct SliderScript {
    // The rows below fill these fields by position, and the last seven share one type. Swapping
    // two of them would still compile, but names would be checked against the wrong list.
    const char* pageFile;
    const char* seqFile;
    // The name declared inside the script, which can differ from the file's: TonWertDialog.Page
    // declares TonwertDialogPage.
    const char* pageName;
    std::vector<std::string> sliders;
    std::vector<std::string> steppers;
    // Buttons that are checked for presence alone, without drag limits or repeat times.
    std::vector<std::string> buttons;
    std::vector<std::string> objects;
    std::vector<std::string> edits;
    std::vector<std::string> menus;
    // Names of sequences from the sequence script, not of anything declared on the page.
    std::vector<std::string> carets;
};

// Each parameter runs in a new fixture, so one family's page, project and sequences cannot satisfy
// the checks of another.
class SliderPageScripts : public FilterServerScripts, public testing::WithParamInterface<SliderScript> {};

TEST_P(SliderPageScripts, DeclareWhatTheirPagesDrive) {
    const SliderScript& s = GetParam();
    std::string pageText;
    std::string seqText;
    for (const auto& [name, text] : ScriptStreams()) {
        if (name == s.pageFile) pageText = text;
        if (name == s.seqFile) seqText = text;
    }
    // A stream stored with other capitals would match neither comparison above and leave the text
    // empty. Stopping here names the spelling as the cause, before an empty script is compiled.
    ASSERT_FALSE(pageText.empty()) << s.pageFile << " stored in that spelling";
    ASSERT_FALSE(seqText.empty()) << s.seqFile << " stored in that spelling";
    ASSERT_EQ(Compile(s.pageFile, pageText).result, 0);
    ASSERT_EQ(Compile(s.seqFile, seqText).result, 0);
    EXPECT_STREQ(page->GetPageName(), s.pageName);
    EXPECT_STREQ(page->GetClassNameA(), "FilterDialogPage");
    const auto* buttons = page->QueryDynamicButtons();
    for (const std::string& name : s.sliders) {
        // This has to be an ASSERT: the next line follows the iterator from find, which must not
        // be the end of the map.
        ASSERT_EQ(buttons->count(name.c_str()), 1u) << name;
        const DynaButton* slider = buttons->find(name.c_str())->second;
        EXPECT_EQ(slider->GetDragMinX(), -69) << name;
        EXPECT_EQ(slider->GetDragMaxX(), 69) << name;
        EXPECT_EQ(slider->GetDragMinY(), 0) << name;
        EXPECT_EQ(slider->GetDragMaxY(), 0) << name;
    }
    for (const std::string& name : s.steppers) {
        ASSERT_EQ(buttons->count(name.c_str()), 1u) << name;
        const DynaButton* stepper = buttons->find(name.c_str())->second;
        EXPECT_EQ(stepper->GetDownInitialDelay(), 400) << name;
        EXPECT_EQ(stepper->GetDownDelay(), 100) << name;
    }
    for (const std::string& name : s.buttons) EXPECT_EQ(buttons->count(name.c_str()), 1u) << name;
    for (const std::string& name : s.objects) EXPECT_EQ(page->QueryDynamicObjects()->count(name.c_str()), 1u) << name;
    for (const std::string& name : s.edits) EXPECT_EQ(page->QueryDynamicEdits()->count(name.c_str()), 1u) << name;
    for (const std::string& name : s.menus) EXPECT_EQ(page->QueryDynamicMenus()->count(name.c_str()), 1u) << name;
    for (const std::string& name : s.carets) EXPECT_NE(sequences.Frames(name.c_str()), nullptr) << name;
}

// The four (or three, or two) rows' names of a family.
std::vector<std::string> Rows(const char* before, const std::vector<std::string>& rows, const char* after = "") {
    // Builds one name per row from a prefix, the row and an optional suffix: "rgbmixer_bu_", "red"
    // and "plus" give "rgbmixer_bu_redplus". Families that put the row last leave the suffix out,
    // as in "tonwert_bu_plus" and "hi" for "tonwert_bu_plushi".
    std::vector<std::string> names;
    for (const std::string& row : rows) names.push_back(before + row + after);
    return names;
}

// Takes the first list by value, so it can be extended and returned while the caller's lists stay
// as they are.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The names must match the scripts letter for letter, and they are not regular. The RGB mixer's
// fourth row is "Const" for its slider and edit field but "gamma" for its caret, and the shadow
// page has both "plusstaerke" and "densityplus". Its Size and Dist rows have steppers and edit
// fields but no slider. Rows is therefore used just where a family's names follow one pattern, and
// the others are written out.
INSTANTIATE_TEST_SUITE_P(
    Families, SliderPageScripts,
    testing::Values(
        SliderScript{"RgbMixerDialog.Page", "RgbMixerDialog.Seq", "RgbMixerDialogPage",
                     Rows("ButtonSlider", {"Red", "Green", "Blue", "Const"}),
                     Joined(Rows("rgbmixer_bu_", {"red", "green", "blue", "const"}, "plus"),
                            Rows("rgbmixer_bu_", {"red", "green", "blue", "const"}, "minus")),
                     {"ButtonTop", "ButtonLock", "ButtonClose", "BtnColor", "BtnMonochrome", "BtnColorRel",
                      "BtnGammaRel", "ButtonChannelMenu"},
                     {"ObjectDialog", "ob_active", "ObjectChannelUsed"},
                     Rows("EditTextZahl", {"Red", "Green", "Blue", "Const"}),
                     {"mn_copy", "mn_lock", "mn_rgbmixer_channelmenu"},
                     Rows("rgbmixer_blink_", {"red", "green", "blue", "gamma"}, "_cursor")},
        SliderScript{"TonWertDialog.Page", "TonWertDialog.seq", "TonwertDialogPage",
                     Rows("ButtonSlider", {"Hi", "Med", "Lo"}),
                     Joined(Rows("tonwert_bu_plus", {"hi", "med", "lo"}), Rows("tonwert_bu_minus", {"hi", "med", "lo"})),
                     {"ButtonTop", "ButtonLock", "ButtonClose", "ButtonAutocon", "ButtonAutoconRGB", "ButtonAutoton"},
                     {"ObjectDialog", "ObjectDialog2", "ob_active"},
                     Rows("EditTextZahl", {"Hi", "Med", "Lo"}),
                     {"mn_copy", "mn_lock"},
                     Rows("tonwert_blink_", {"hi", "med", "lo"}, "_cursor")},
        SliderScript{"HundKDialog.Page", "HundKDialog.seq", "HundKDialogPage",
                     {"ButtonSliderK", "ButtonSliderH"},
                     {"hundk_bu_plusk", "hundk_bu_minusk", "hundk_bu_plushk", "hundk_bu_minushk"},
                     {"ButtonTop", "ButtonLock", "ButtonClose"},
                     {"ObjectDialog", "ObjectDialog2", "ob_active"},
                     {"EditTextZahlK2", "EditTextZahlH2", "EditTextZahlK", "EditTextZahlH"},
                     {"mn_copy", "mn_lock"},
                     {"hundk_blink_k_cursor", "hundk_blink_hk_cursor"}},
        SliderScript{"SoftFrameDialog.Page", "SoftFrameDialog.seq", "SoftFrameDialogPage",
                     {"ButtonSlider"},
                     {"softframe_bu_plusscharf", "softframe_bu_minusscharf"},
                     {"ButtonTop", "ButtonLock", "ButtonClose", "bu_softcorner", "bu_oben", "bu_unten", "bu_rechts",
                      "bu_links"},
                     {"ObjectDialog", "ob_active"},
                     {"EditTextZahl"},
                     {"mn_copy", "mn_lock"},
                     {"softframe_blink_scharf_cursor"}},
        SliderScript{"SchattenDialog.Page", "SchattenDialog.seq", "SchattenDialogPage",
                     Rows("ButtonSlider", {"Light", "Density", "Blur"}),
                     {"schatten_bu_plusstaerke", "schatten_bu_minusstaerke", "schatten_bu_densityplus",
                      "schatten_bu_densityminus", "schatten_bu_plusoffset", "schatten_bu_minusoffset",
                      "ButtonSizeLeft", "ButtonSizeRight", "ButtonDistLeft", "ButtonDistRight"},
                     {"ButtonTop", "ButtonLock", "ButtonClose", "ButtonBack", "ButtonForward", "ButtonColor",
                      "ButtonInner", "ButtonDrop"},
                     {"ObjectDialog", "ob_active", "ObjectFarbfeld", "ObjectLampe0000", "ObjectLampe1350",
                      "ObjectLampe3375"},
                     Rows("EditTextZahl", {"Light", "Density", "Blur", "Size", "Dist"}),
                     {"mn_copy", "mn_lock"},
                     Rows("schatten_blink_", {"dist", "size", "offset", "density", "strke"}, "_cursor")},
        SliderScript{"TextDialog.Page", "TextDialog.seq", "TextDialogPage",
                     {"ButtonSlider"},
                     {"text_bu_transparency_plus", "text_bu_transparency_minus", "bu_distance_plus",
                      "bu_distance_minus"},
                     Joined({"ButtonTop", "ButtonLock", "ButtonClose", "bu_choose_descriptor", "bu_font", "bu_shadow",
                             "bu_shadowcolor", "bu_shadowcolor_inop", "bu_direction"},
                            Rows("bu_p0", {"1", "2", "3", "4", "5", "6", "7", "8", "9"})),
                     {"ObjectDialog", "ob_active", "ob_farbfeld", "ob_direction_normal", "ob_direction_up",
                      "ob_direction_down"},
                     {"ed_text", "EditTextZahl", "ed_distance"},
                     {"mn_copy", "mn_lock", "mn_direction"},
                     {"text_blink_text_cursor", "text_blink_distance_cursor", "text_blink_transparency_cursor"}}));

}  // namespace
