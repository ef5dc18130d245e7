/*
 * Checks how gradation presets are kept as text files: writing and reading the text, the folders,
 * and listing, saving, deleting and viewing. The fixture points XDG_DATA_HOME at a temporary
 * folder, so the module's own path functions lead into files that belong to the running test.
 * Tests place raw files with Put, past the module's checks, and read results back with ReadFile,
 * so both directions are checked apart from each other. Put needs the folders, so tests that use
 * it call EnsurePresetFolders first, while some tests leave that call out to see the module make a
 * folder itself.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/help/DesktopOpener.h"
#include "Platform/testing/RecordingDesktopOpener.h"
#include "VeviVevade/color/gradationeditor/GradationPresets.h"
#include "tests/VeviVevade/color/tone/CurveNodes.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using curvetest::Nodes;
using curvetest::NodesOf;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The nodes, and the node selected.
void SetNodesAndSelection(CGradationCurve& curve, const Nodes& nodes, int selected) {
    // The nodes come first, because the selection is an index into them and the default curve has
    // just two.
    curvetest::SetNodes(curve, nodes);
    curve.SetSelected(selected);
}

// Every preset folder lives in a private data folder of the test.
class GradationPresetsTest : public ::testing::Test {
protected:
    // Declared before env_, which takes its path: members are built in this order and destroyed in
    // reverse, so the variable never outlives the folder it names.
    testsupport::TempFolder data_;
    testsupport::ScopedEnv env_{"XDG_DATA_HOME", data_.path().c_str()};

    std::string Native(PresetSource source, const std::string& name) const {
        // PresetPath answers in the form that messages show, which has to be turned into a native
        // path before the test can open the file.
        return platform::NativePath(PresetPath(source, name));
    }
    void Put(PresetSource source, const std::string& name, const std::string& text) const {
        // Writes past the name and format checks of the module, which makes damaged texts and
        // factory presets possible.
        WriteFile(Native(source, name), text);
    }

    // A state unlike the defaults in every field a preset holds.
    static GradationPresetState Sample() {
        GradationPresetState state;
        // The curves stand for Gray, Red, Green and Blue in this order. Their node counts 3, 4, 2
        // and 5 all differ, so swapped sections cannot go unnoticed.
        SetNodesAndSelection(state.curves[0], {{0, 0}, {128, 200}, {255, 255}}, 1);
        SetNodesAndSelection(state.curves[1], {{0, 10}, {60, 70}, {200, 180}, {255, 250}}, 3);
        SetNodesAndSelection(state.curves[2], {{5, 255}, {250, 0}}, 0);
        SetNodesAndSelection(state.curves[3], {{0, 0}, {1, 1}, {2, 3}, {100, 100}, {254, 255}}, 2);
        for (CGradationCurve& curve : state.curves) curve.SetLinear(true);
        state.luminance = false;
        state.activeChannel = 2;
        state.percent = true;
        state.grid = false;
        state.onlyActive = true;
        return state;
    }
};

TEST_F(GradationPresetsTest, FoldersLieUnderTheDataFolderAndAreReportedOnceWhenCreated) {
    EXPECT_EQ(platform::UserDataFolder(), data_.path() + "/ozmar");
    EXPECT_EQ(GetPresetFolder(PresetSourceTemp), platform::SystemPath(data_.path()) + "/ozmar/Temp_Presets_Gradation");
    const std::string created = EnsurePresetFolders();
    // Searching backwards from position 0 can only match at the start, so this tests how the text
    // begins.
    EXPECT_EQ(created.rfind("Im Verzeichnis dieser Anwendung wurden", 0), 0u);
    // The tabs that follow each name are part of the expected text.
    for (const char* line : {"'User_Presets_Gradation'\t\t", "'Factory_Presets_Gradation'\t",
                             "'Temp_Presets_Gradation'\t\t", "'Bilder_Gradation'\t\t"})
        EXPECT_NE(created.find(line), std::string::npos) << line;
    EXPECT_TRUE(std::filesystem::is_directory(data_ / "ozmar/Bilder_Gradation"));
    EXPECT_EQ(EnsurePresetFolders(), "");

    // Only the missing folder is made and reported again; the others still exist and stay out of
    // the message.
    std::filesystem::remove(data_ / "ozmar/Temp_Presets_Gradation");
    const std::string again = EnsurePresetFolders();
    EXPECT_NE(again.find("'Temp_Presets_Gradation'"), std::string::npos);
    EXPECT_EQ(again.find("'User_Presets_Gradation'"), std::string::npos);
}

TEST_F(GradationPresetsTest, WritesTheFixedColumnsOfVersion2) {
    const std::string text = FormatPresetText(Sample());
    // Takes everything before the second curve. Selections and nodes count from 1 in the file, so
    // index 1 appears as 2, and numbers are padded to three columns. The linear flag appears as
    // Curve=1 and the cleared luminance flag as YIQ=0.
    EXPECT_EQ(text.substr(0, text.find("[Nodes Red]")),
              "Gradation, Version 2\n\n[General]\nCurve=1\nYIQ=0\nChannel=2\nPercent=1\nGrid=0\nOnlyActive=1\n"
              "\n[Nodes Gray]\nCount=  3\nSelected=  2\n"
              "#  1 (x, y)=  0,   0\n#  2 (x, y)=128, 200\n#  3 (x, y)=255, 255\n\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The fourth curve has five nodes, and its selected index 2 is written as 3.
    EXPECT_NE(text.find("\n[Nodes Blue]\nCount=  5\nSelected=  3\n"), std::string::npos);
}

TEST_F(GradationPresetsTest, WriteAndReadBackGivesTheSameState) {
    EnsurePresetFolders();
    const GradationPresetState written = Sample();
    ASSERT_TRUE(SaveUserPreset("Kontrast", written).ok);

    // Starts from the defaults, which differ from the sample, so a field that the reader skipped
    // would show.
    GradationPresetState read;
    const PresetOutcome outcome = LoadPreset(PresetSourceUser, "Kontrast", read);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.messages.empty());
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(NodesOf(read.curves[channel]), NodesOf(written.curves[channel])) << channel;
        EXPECT_EQ(read.curves[channel].GetSelected(), written.curves[channel].GetSelected()) << channel;
        EXPECT_TRUE(read.curves[channel].IsLinear()) << channel;
    }
    EXPECT_FALSE(read.luminance);
    EXPECT_EQ(read.activeChannel, 2);
    EXPECT_TRUE(read.percent);
    EXPECT_FALSE(read.grid);
    EXPECT_TRUE(read.onlyActive);
}

// The reader finds each key after the previous one and reads the columns
// after it, so extra text between the lines does not matter.
TEST_F(GradationPresetsTest, Version1LoadsAndIsRewrittenAsVersion2OutsideTheFactoryFolder) {
    EnsurePresetFolders();
    const std::string v1 =
        "Gradation, Version 1\n"
        "Anzahl=  3 Selektierter=  2 (x, y)=  0,   5 (x, y)=100,  90 (x, y)=255, 250\n"
        "Anzahl=  2 Selektierter=  1 (x, y)=  0,   0 (x, y)=255, 255\n"
        "Anzahl=  2 Selektierter=  2 (x, y)= 10,   0 (x, y)=245, 255\n"
        "Anzahl=  2 Selektierter=  1 (x, y)=  0, 255 (x, y)=255,   0\n";
    // The old text has four curves in channel order and no section for the flags, so the flags
    // have to come from the state passed in.
    for (PresetSource source : {PresetSourceUser, PresetSourceTemp, PresetSourceFactory}) {
        Put(source, "alt", v1);
        GradationPresetState state;
        state.grid = false;  // a flag of the editor, carried into the rewrite
        ASSERT_TRUE(LoadPreset(source, "alt", state).ok) << source;
        EXPECT_EQ(NodesOf(state.curves[0]), (Nodes{{0, 5}, {100, 90}, {255, 250}}));
        // The 2 in the file counts from 1 and becomes index 1.
        EXPECT_EQ(state.curves[0].GetSelected(), 1);
        EXPECT_EQ(NodesOf(state.curves[3]), (Nodes{{0, 255}, {255, 0}}));
        EXPECT_FALSE(state.grid);
        const std::string after = ReadFile(Native(source, "alt"));
        if (source == PresetSourceFactory) {
            // A factory preset is converted in memory only, and its file stays byte for byte.
            EXPECT_EQ(after, v1);
        } else {
            // The rewrite equals the loaded state as a whole, including the grid flag that the old
            // text could not supply.
            EXPECT_EQ(after, FormatPresetText(state)) << source;
            EXPECT_NE(after.find("Grid=0\n"), std::string::npos);
        }
    }
}

TEST_F(GradationPresetsTest, RefusesFilesThatAreNoPresets) {
    const std::string good = FormatPresetText(Sample());
    // "Gradation, Version 2" is 20 characters long, so substr(20) keeps all that follows the
    // header and only the version number differs.
    const std::string cases[] = {
        " " + good,                                // a blank before the header
        "Gradation, Version 3" + good.substr(20),  // unknown version
        "",                                        // empty
        std::string(kMaxPresetFileSize + 1, ' '),  // too large
    };
    for (const std::string& text : cases) {
        GradationPresetState state;
        EXPECT_EQ(ReadPresetText(text, state), PresetTextRead::Damaged) << text.substr(0, 30);
        // A refused text leaves the curve with its default two nodes.
        EXPECT_EQ(NodesOf(state.curves[0]), (Nodes{{0, 0}, {255, 255}}));
    }
    EnsurePresetFolders();
    // The same text as the first case, now read through a file, where the refusal has to arrive as
    // a message.
    Put(PresetSourceUser, "leer", " " + good);
    GradationPresetState state;
    const PresetOutcome outcome = LoadPreset(PresetSourceUser, "leer", state);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{kPresetDamagedMessage});
}

TEST_F(GradationPresetsTest, AMissingFileGivesTheFileErrorThenTheDamagedMessage) {
    EnsurePresetFolders();
    GradationPresetState state;
    const PresetOutcome outcome = LoadPreset(PresetSourceUser, "fehlt", state);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(outcome.messages.size(), 2u);
    // The message names the file with its extension, which the caller did not give.
    EXPECT_NE(outcome.messages[0].find("fehlt.fp2"), std::string::npos);
    EXPECT_EQ(outcome.messages[1], kPresetDamagedMessage);
}

// A damaged section stops the reading; the sections before it stay read and
// the damaged one and those after it keep what they held.  Keys are found in
// order, so a green section without "Count=" reads the blue one in its place
// and the reading stops at blue.
TEST_F(GradationPresetsTest, ADamagedSectionKeepsTheSectionsReadBeforeIt) {
    const GradationPresetState sample = Sample();
    const std::string good = FormatPresetText(sample);
    const size_t green = good.find("[Nodes Green]");
    // The same keys occur in the sections before, so the search starts at the green heading to hit
    // the green line.
    const size_t greenCount = good.find("Count=", green);
    struct Case {
        const char* what;
        std::string text;
    };
    std::string noCount = good;
    // "Count=" and "Anzahl" are both six characters long, so the equals sign goes too and nothing
    // else moves.
    noCount.replace(greenCount, 6, "Anzahl");
    std::string tooMany = good;
    // Nine characters cover the key and its three columns, so the number is exchanged without
    // shifting the text behind it.
    tooMany.replace(greenCount, 9, "Count= 13");
    std::string tooFew = good;
    tooFew.replace(greenCount, 9, "Count=  1");
    std::string outside = good;
    // The 7 skips "(x, y)=" to reach the x column of the first green node; 256 is one above the
    // largest value.
    outside.replace(good.find("(x, y)=", green) + 7, 3, "256");
    std::string descending = good;
    // The second green node lies at x = 250, so a first one at 251 breaks the rising order
    // although both values are in range.
    descending.replace(good.find("(x, y)=", green) + 7, 3, "251");
    // Searches backwards from the blue heading, finds the second green node line and cuts there,
    // so the blue section is gone as well.
    std::string missingNode = good.substr(0, good.rfind("#  2", good.find("[Nodes Blue]")));
    const Case cases[] = {{"no Count=", noCount}, {"count 13", tooMany},           {"count 1", tooFew},
                          {"x 256", outside},     {"x not ascending", descending}, {"node line missing", missingNode}};
    for (const Case& c : cases) {
        GradationPresetState state;
        EXPECT_EQ(ReadPresetText(c.text, state), PresetTextRead::Damaged) << c.what;
        EXPECT_EQ(NodesOf(state.curves[0]), NodesOf(sample.curves[0])) << c.what;
        EXPECT_EQ(NodesOf(state.curves[1]), NodesOf(sample.curves[1])) << c.what;
        // Without its own key, green finds the next "Count=", which is blue's, and takes blue's
        // five nodes. Nothing is left for the last curve, so the text still counts as damaged.
        const bool greenTookBlue = std::string(c.what) == "no Count=";
        EXPECT_EQ(NodesOf(state.curves[2]), (greenTookBlue ? NodesOf(sample.curves[3]) : Nodes{{0, 0}, {255, 255}}))
            << c.what;
        EXPECT_EQ(NodesOf(state.curves[3]), (Nodes{{0, 0}, {255, 255}})) << c.what;
        // The general section comes before the nodes and is therefore already taken over.
        EXPECT_EQ(state.activeChannel, 2) << c.what;
    }

    std::string badChannel = good;
    // The 8 skips "Channel=". The four curves are channels 0 to 3, so 7 names none.
    badChannel.replace(good.find("Channel=") + 8, 1, "7");
    GradationPresetState state;
    EXPECT_EQ(ReadPresetText(badChannel, state), PresetTextRead::Damaged);
    // The damage lies ahead of the curves, so not even the first of them is read.
    EXPECT_EQ(state.activeChannel, 0);
    EXPECT_EQ(NodesOf(state.curves[0]), (Nodes{{0, 0}, {255, 255}}));
}

TEST_F(GradationPresetsTest, AnUnreadableSelectionKeepsOneWithinTheNewCount) {
    GradationPresetState state;
    // Five nodes with the last one selected, so the old index 4 does not fit the three nodes that
    // are about to be read.
    SetNodesAndSelection(state.curves[0], {{0, 0}, {50, 50}, {100, 100}, {150, 150}, {255, 255}}, 4);
    std::string text = FormatPresetText(Sample());
    // The first match belongs to the gray curve. As the file counts from 1, 0 names no node.
    text.replace(text.find("Selected=  2"), 12, "Selected=  0");
    ASSERT_EQ(ReadPresetText(text, state), PresetTextRead::Version2);
    EXPECT_EQ(state.curves[0].GetCount(), 3);
    // The old index 4 is brought down to the last of three nodes.
    EXPECT_EQ(state.curves[0].GetSelected(), 2);
}

TEST_F(GradationPresetsTest, ListsPresetsSortedWithoutLetterCase) {
    EnsurePresetFolders();
    // The empty name becomes the file ".fp2" and has to be listed as an empty entry.
    for (const char* name : {"beta", "Alpha", "gamma", "", "Zeta"}) Put(PresetSourceUser, name, "x");
    WriteFile(data_ / "ozmar/User_Presets_Gradation/Upper.FP2", "x");
    WriteFile(data_ / "ozmar/User_Presets_Gradation/notes.txt", "x");
    WriteFile(data_ / "ozmar/User_Presets_Gradation/back\\slash.fp2", "x");
    std::filesystem::create_directory(data_ / "ozmar/User_Presets_Gradation/folder.fp2");
    // In plain byte order Upper and Zeta would stand before beta. The extension matches in
    // capitals too, while other extensions, names with a backslash and folders are left out.
    EXPECT_EQ(ListPresets(PresetSourceUser), (std::vector<std::string>{"", "Alpha", "beta", "gamma", "Upper", "Zeta"}));
    EXPECT_TRUE(ListPresets(PresetSourceFactory).empty());
    EXPECT_EQ(EmptyPresetNotice(PresetSourceTemp).substr(0, 48), "** KEINE ENTWURFS-PRESET-DATEIEN VORHANDEN **\n\n ");
}

// The walk over the sorted list gives the first number after the run from
// 1; a number that any name holds, in whatever spelling, is passed over.
TEST(GradationPresetNames, NextTempNameFollowsTheRunFromOneAndNeverTakesANameInUse) {
    struct Case {
        std::vector<std::string> names;
        const char* next;
    };
    // Gaps are filled from the front, so Nr_002 alone gives Nr_001. 4294967298 is 2^32 + 2 and
    // would pass for 2 if cut to 32 bits. Of "Nr_", "Nr_-1", "Nr_0" and "Nr_+1" only the last
    // holds a number from 1 upwards, namely 1, so 2 comes next.
    const Case cases[] = {
        {{"Nr_001", "Nr_002", "Nr_004"}, "Nr_003"},
        {{"Nr_002"}, "Nr_001"},
        {{}, "Nr_001"},
        {{"Entwurf", "Nr_001", "nr_002", "Nr_002"}, "Nr_003"},
        // The walk answers 3 ("Nr_2" comes after "Nr_003"), which is in use.
        {{"Nr_001", "Nr_003", "Nr_2"}, "Nr_004"},
        {{"Nr_001", "Nr_003", "Nr_004", "Nr_2"}, "Nr_005"},
        {{"Nr_001", "Nr_002", "Nr_2"}, "Nr_003"},
        // "nr_003" is no part of the run, but its file is the file of "Nr_003".
        {{"Nr_001", "Nr_002", "nr_003"}, "Nr_004"},
        {{"NR_001"}, "Nr_002"},
        // Beyond int: no number (it wrapped to 2 before), neither in the run nor in use.
        {{"Nr_001", "Nr_4294967298"}, "Nr_002"},
        {{"Nr_001", "Nr_99999999999999999999999"}, "Nr_002"},
        {{"Nr_", "Nr_-1", "Nr_0", "Nr_+1"}, "Nr_002"},
        // Read as atoi reads it: "Nr_0003x" holds 3.
        {{"Nr_001", "Nr_002", "Nr_0003x"}, "Nr_004"},
        {{"Nr_0003x"}, "Nr_001"},
        {{"Nr_999"}, "Nr_001"},
        {{"Nr_001", "Nr_002", "Nr_003", "Nr_004", "Nr_005", "Nr_006", "Nr_007", "Nr_008", "Nr_009", "Nr_010", "Nr_011",
          "Nr_012"},
         "Nr_013"},
    };
    for (const Case& c : cases) {
        std::string names;
        // Joined only to show the case in a failure message.
        for (const std::string& name : c.names) names += name + " ";
        EXPECT_EQ(NextTempPresetName(c.names), c.next) << names;
    }
}

TEST_F(GradationPresetsTest, TempSaveWritesTheNextNumber) {
    EnsurePresetFolders();
    // The contents are no presets, which does not matter, as the next number depends on the names
    // alone.
    for (const char* name : {"Nr_001", "Nr_002", "Nr_004"}) Put(PresetSourceTemp, name, "x");
    std::string saved;
    ASSERT_TRUE(SaveTempPreset(Sample(), &saved).ok);
    EXPECT_EQ(saved, "Nr_003");
    EXPECT_EQ(ReadFile(Native(PresetSourceTemp, "Nr_003")), FormatPresetText(Sample()));
}

// Drafts whose names the walk would land on stay as they were, save after
// save, and nothing but the new preset is added to the folder.
TEST_F(GradationPresetsTest, TempSavesNeverChangeAnExistingDraft) {
    EnsurePresetFolders();
    // These names hold 1, 3, 2, 5 and 8, while Nr_4294967298 holds none. The free numbers are
    // therefore 4, 6, 7 and 9 in turn.
    const std::vector<std::string> drafts = {"Nr_001", "Nr_003", "Nr_2", "Nr_4294967298", "Nr_0005x", "nr_008"};
    for (const std::string& name : drafts) Put(PresetSourceTemp, name, "draft " + name);
    std::vector<std::string> saved;
    for (int i = 0; i < 4; ++i) {
        std::string name;
        // Each saved file counts as in use for the next round, so the order of the saves decides
        // the names.
        ASSERT_TRUE(SaveTempPreset(Sample(), &name).ok);
        saved.push_back(name);
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"Nr_004", "Nr_006", "Nr_007", "Nr_009"}));
    for (const std::string& name : drafts) EXPECT_EQ(ReadFile(Native(PresetSourceTemp, name)), "draft " + name);
    EXPECT_EQ(ListPresets(PresetSourceTemp).size(), drafts.size() + saved.size());
    // Counts every entry of the folder, so a leftover that is no preset, and that ListPresets
    // would pass over, shows here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_ / "ozmar/Temp_Presets_Gradation"), {}),
              static_cast<std::ptrdiff_t>(drafts.size() + saved.size()));
}

// A write that fails part way (a full disk while writing, a failed sync)
// leaves the preset that was there byte for byte and no new file beside it.
TEST_F(GradationPresetsTest, AFailedWriteLeavesTheOldPresetWhole) {
    EnsurePresetFolders();
    const std::string old = FormatPresetText(Sample());
    Put(PresetSourceUser, "alt", old);
    struct Case {
        platform::IoOperation operation;
        int error;
        std::size_t passed;
    };
    // The write case lets 40 bytes through before it fails, so a part of the new text has already
    // been written at that moment.
    for (const Case& c : {Case{platform::IoOperation::Write, ENOSPC, 40}, Case{platform::IoOperation::Sync, EIO, 0}}) {
        // Lives for one round only, so the save after the loop meets no fault.
        testsupport::FaultInjector fault(c.operation, 1, c.error, c.passed);
        // The default state differs from the old file's content, so an overwritten file would be
        // noticed.
        const PresetOutcome outcome = SaveUserPreset("alt", GradationPresetState{});
        // Shows that the save really reached the failing operation; otherwise the checks below
        // would prove nothing.
        EXPECT_TRUE(fault.Fired());
        EXPECT_FALSE(outcome.ok);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_NE(outcome.messages[0].find("alt.fp2'"), std::string::npos) << outcome.messages[0];
        EXPECT_EQ(ReadFile(Native(PresetSourceUser, "alt")), old);
        // The one entry is the old preset, so no temporary file has stayed behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_ / "ozmar/User_Presets_Gradation"), {}), 1);
    }
    ASSERT_TRUE(SaveUserPreset("alt", GradationPresetState{}).ok);
    EXPECT_EQ(ReadFile(Native(PresetSourceUser, "alt")), FormatPresetText(GradationPresetState{}));
}

TEST_F(GradationPresetsTest, DeleteSelectsTheSameIndexOrTheNewLast) {
    EnsurePresetFolders();
    for (const char* name : {"a", "b", "c"}) Put(PresetSourceTemp, name, "x");
    ASSERT_TRUE(DeletePreset(PresetSourceTemp, "c"));
    const auto left = ListPresets(PresetSourceTemp);
    EXPECT_EQ(left, (std::vector<std::string>{"a", "b"}));
    // Index 2 was deleted and two names are left, so the selection moves to the new last index 1.
    // When index 0 goes and names remain, it stays at 0.
    EXPECT_EQ(SelectionAfterDelete(2, static_cast<int>(left.size())), 1);
    EXPECT_EQ(SelectionAfterDelete(0, 2), 0);
    // A file that is already gone counts as deleted, since the wanted result is there.
    EXPECT_TRUE(DeletePreset(PresetSourceTemp, "c"));  // already gone: nothing visible

    Put(PresetSourceUser, "einzig", "x");
    // The byte F6 is the o with diaeresis in Latin-1: the message has one byte per letter and is
    // not UTF-8.
    EXPECT_EQ(DeletePresetQuestion("einzig"),
              "Wollen Sie die Filterparameter-Datei  'einzig.fp2'\n wirklich l\xF6schen?\n\n ( " +
                  PresetPath(PresetSourceUser, "einzig") + " )");
    ASSERT_TRUE(DeletePreset(PresetSourceUser, "einzig"));
    EXPECT_TRUE(ListPresets(PresetSourceUser).empty());
    // With no names left there is nothing to select, which is -1.
    EXPECT_EQ(SelectionAfterDelete(0, 0), -1);
    EXPECT_EQ(EmptyPresetNotice(PresetSourceUser).rfind("** KEINE ANWENDER-PRESET-DATEIEN VORHANDEN **\n\n", 0), 0u);

    Put(PresetSourceFactory, "fest", "x");
    EXPECT_FALSE(DeletePreset(PresetSourceFactory, "fest"));
    // The file must still exist, because a refused deletion may not touch a factory preset.
    EXPECT_TRUE(std::filesystem::exists(Native(PresetSourceFactory, "fest")));
}

TEST_F(GradationPresetsTest, SaveRefusesSeparatorsAndTakesTheEmptyName) {
    // Both kinds of slash are refused, although the backslash is an ordinary character in a Linux
    // file name.
    for (const char* name : {"a/b", "a\\b", "../x"}) {
        const PresetOutcome outcome = SaveUserPreset(name, Sample());
        EXPECT_FALSE(outcome.ok) << name;
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0], InvalidPresetNameMessage(name));
    }
    EXPECT_FALSE(std::filesystem::exists(data_ / "ozmar/User_Presets_Gradation/a"));
    // This is where "../x" would lead from the user folder, one level up.
    EXPECT_FALSE(std::filesystem::exists(data_ / "ozmar/x.fp2"));

    // No folders were made in this test, so the save also has to create its own.
    ASSERT_TRUE(SaveUserPreset("", Sample()).ok);
    EXPECT_TRUE(std::filesystem::is_regular_file(data_ / "ozmar/User_Presets_Gradation/.fp2"));
    EXPECT_EQ(ListPresets(PresetSourceUser), std::vector<std::string>{""});
}

TEST_F(GradationPresetsTest, SaveDoesNotWriteThroughALinkOutOfTheFolder) {
    EnsurePresetFolders();
    const std::string outside = data_ / "outside.txt";
    WriteFile(outside, "keep");
    std::filesystem::create_symlink(outside, Native(PresetSourceUser, "link"));
    // The link's target does not exist; opening the link for writing would create that file
    // outside the folder.
    std::filesystem::create_symlink(data_ / "nowhere.txt", Native(PresetSourceUser, "dangling"));
    // Both saves fail rather than follow the link.
    EXPECT_FALSE(SaveUserPreset("link", Sample()).ok);
    EXPECT_FALSE(SaveUserPreset("dangling", Sample()).ok);
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(std::filesystem::exists(data_ / "nowhere.txt"));
}

TEST_F(GradationPresetsTest, AFailedWriteReportsTheFile) {
    // No folders yet: the Temp folder is made by the save itself, but a
    // file where the User folder belongs cannot be written into.
    std::filesystem::create_directories(data_ / "ozmar");
    // An ordinary file holds the folder's name, so the folder can neither be made nor entered.
    WriteFile(data_ / "ozmar/User_Presets_Gradation", "a file, not a folder");
    const PresetOutcome outcome = SaveUserPreset("x", Sample());
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_NE(outcome.messages[0].find("User_Presets_Gradation"), std::string::npos);
    // The trouble with one folder does not spread to the other. The name of the draft is not asked
    // for here.
    EXPECT_TRUE(SaveTempPreset(Sample()).ok);
}

TEST_F(GradationPresetsTest, ViewOpensOnlyFilesInsideTheSourceFolder) {
    EnsurePresetFolders();
    platform::RecordingDesktopOpener opener;
    // Declared after the recorder, so it is taken down first and never points at a destroyed one.
    platform::ScopedDesktopOpener installed(&opener);
    Put(PresetSourceFactory, "fest", FormatPresetText(Sample()));
    WriteFile(data_ / "outside.fp2", "x");
    // The name lies inside the factory folder but leads out of it, so the check has to follow
    // links and cannot compare names alone.
    std::filesystem::create_symlink(data_ / "outside.fp2", Native(PresetSourceFactory, "hinaus"));

    EXPECT_TRUE(ViewPreset(PresetSourceFactory, "fest").ok);
    EXPECT_FALSE(ViewPreset(PresetSourceFactory, "hinaus").ok);
    EXPECT_FALSE(ViewPreset(PresetSourceFactory, "fehlt").ok);
    // Two levels up from the factory folder lies outside.fp2, which does exist, so the refusal
    // comes from its place and not from a missing file.
    EXPECT_FALSE(ViewPreset(PresetSourceFactory, "../../outside").ok);
    // Four calls may leave only one request. Its path is the canonical one, with links already
    // resolved.
    const std::vector<platform::RecordingDesktopOpener::Request> expected = {
        {"open", platform::CanonicalPath(Native(PresetSourceFactory, "fest"))}};
    EXPECT_EQ(opener.Requests(), expected);
}

}  // namespace
