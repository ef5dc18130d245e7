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
    EXPECT_EQ(StgOpenStorage(cfbtest::W(cfbtest::Wide(OZMAR_WY_RESOURCE_FILE)), nullptr, cfbtest::kRead, nullptr, 0,
                             &root),
              S_OK)
        << OZMAR_WY_RESOURCE_FILE;
    if (!root) return streams;
    Ref<IStorage> scripts;
    EXPECT_EQ(root->OpenStorage(cfbtest::W(u"Scripts"), nullptr, cfbtest::kRead, nullptr, 0, &scripts), S_OK);
    if (!scripts) return streams;
    for (const cfbtest::Element& element : cfbtest::Elements(scripts.get())) {
        if (element.type != STGTY_STREAM) continue;
        const std::string name(element.name.begin(), element.name.end());
        streams.emplace_back(name, cfbtest::ReadStream(scripts.get(), element.name));
    }
    return streams;
}

bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
    return true;
}

class FilterServerScripts : public testing::Test {
protected:
    FilterServerScripts() {
        project->AddPage(page);
        page->SetProject(project.get());
        // The font the scripts name comes from their host's project.
        project->AddFont(new Font(&letters, "fo_FunctionCondTwoMedium_13", "f", 0, 0, 0, 0));
        project->AddFont(new Font(&smallLetters, "fo_FunctionCondTwoMedium_11", "f", 0, 0, 0, 0));
    }

    compiler_tests::ParseRun Compile(const std::string& name, const std::string& text) {
        if (EndsWith(name, ".page")) {
            pages parser;
            parser.SetProject(project.get());
            parser.SetPage(page);
            return compiler_tests::Run(parser, text);
        }
        if (EndsWith(name, ".seq")) {
            sequenzen parser;
            parser.SetBaseObject(&sequences);
            return compiler_tests::Run(parser, text);
        }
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
    platform::ScopedMessageBoxBackend backend{&boxes};
};

TEST_F(FilterServerScripts, EveryStreamCompilesWithoutAMessage) {
    const auto streams = ScriptStreams();
    ASSERT_FALSE(streams.empty());
    int pagesSeen = 0;
    for (const auto& [name, text] : streams) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(text.empty());
        const compiler_tests::ParseRun run = Compile(name, text);
        EXPECT_EQ(run.result, 0) << run.printed;
        EXPECT_EQ(run.printed, "");
        if (EndsWith(name, ".page")) ++pagesSeen;
    }
    EXPECT_GE(pagesSeen, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FilterServerScripts, TheOneSliderPageDeclaresWhatItsPagesDrive) {
    std::string pageText;
    std::string seqText;
    for (const auto& [name, text] : ScriptStreams()) {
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
    EXPECT_EQ(slider->GetDragMinX(), -69);
    EXPECT_EQ(slider->GetDragMaxX(), 69);
    EXPECT_EQ(slider->GetDragMinY(), 0);
    EXPECT_EQ(slider->GetDragMaxY(), 0);
    const DynaButton* plus = page->QueryDynamicButtons()->find("sundw_bu_plusscharf")->second;
    EXPECT_EQ(plus->GetDownInitialDelay(), 400);
    EXPECT_EQ(plus->GetDownDelay(), 100);
    EXPECT_NE(sequences.Frames("sundw_blink_scharf_cursor"), nullptr);
}

}  // namespace

TEST_F(FilterServerScripts, TheStringTableHoldsEveryKeyInItsLanguages) {
    std::string table;
    for (const auto& [name, text] : ScriptStreams())
        if (name == "color.strings") table = text;
    ASSERT_EQ(Compile("color.strings", table).result, 0);
    const auto* strings = project->GetLocStringListPtr();
    ASSERT_EQ(strings->size(), 238u);
    int withoutSpanish = 0;
    for (const auto& [name, string] : *strings) {
        EXPECT_EQ(name.rfind("IDS_", 0), 0u) << name;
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
        const size_t entry = table.find(std::string("\n") + key + " =");
        ASSERT_NE(entry, std::string::npos) << key;
        const std::string line = table.substr(entry, table.find(';', entry) - entry);
        EXPECT_EQ(line.find("SPANISH") < line.find("GERMAN"), std::string(key).find("SEPIA") != std::string::npos)
            << line;
    }

    LocString* header = project->GetLocString("IDS_BLACKWHITE_HEADER");
    EXPECT_EQ(std::string(header->GetGerman()), "Schwarz & Wei\xDF");
    EXPECT_EQ(std::string(project->GetLocString("IDS_HISTO_NAME")->GetEnglish()), "Equalize\nBrightness");
    EXPECT_EQ(std::string(project->GetLocString("IDS_SMOKY_BORDERHORI")->GetItalian()), "Larghezza %");
}
