// Localised strings: the language and its sound letter, the display and
// explicit-choice fallbacks with their warning lines, and the archive forms.
#include "VodororDLL/runtime/project/LocString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/ScopedLanguage.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/VodororDLL/support/CObStringRecords.h"

namespace {

using testing_cobstrings::NextCObString;

using testing_language::ScopedLanguage;
using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

// Warnings keeps only the lines of this channel, so output that other code writes during a capture
// cannot change the counts the tests compare.
constexpr const char* kChannel = "VodororDLL_LocString";

// The lines written on the localised strings' channel.
std::vector<std::string> Warnings(const platform::DebugMonitorCapture& capture) {
    // Order and repeats are kept, because the tests count one line per cast: two equal casts must
    // give two equal entries.
    std::vector<std::string> lines;
    for (const auto& [channel, message] : capture.Entries()) {
        if (channel == kChannel) lines.push_back(message);
    }
    return lines;
}

std::string Cast(const LocString& string, DynaCloneHandler* handler = nullptr) {
    // The copy into a std::string makes EXPECT_EQ compare the text, not a pointer.
    return std::string(SimpString::Char(&string, nullptr, handler));
}

// A string with the translations named by their letters (E F G I S P D),
// each text being its own letter in lower case.
std::unique_ptr<LocString> With(const std::string& letters, const char* name = "id") {
    // A letter that is not listed yields a null pointer, not an empty text, so With("") builds a
    // string that has a name and no translation.
    const auto text = [&letters](char letter, const char* value) {
        return letters.find(letter) != std::string::npos ? value : nullptr;
    };
    // The constructor takes Spanish before Italian, while the language numbers put Italian (3)
    // before Spanish (4). All arguments have the same type, so a swap would compile and show up
    // only as wrong texts.
    return std::make_unique<LocString>(name, text('E', "e"), text('F', "f"), text('G', "g"), text('S', "s"),
                                       text('I', "i"), text('P', "p"), text('D', "d"));
}

TEST(LocString, AGermanOnlyStringShowsGermanInEveryLanguageWarningInTheOtherSix) {
    const auto string = With("G", "title");
    const char* names[] = {"English", "French", "German", "Italian", "Spanish", "Portuguese", "Dutch"};
    // The language number is also the index into names, so that array has to stay in the order of
    // the numbers.
    for (int language = 0; language < 7; ++language) {
        ScopedLanguage scoped(language);
        platform::DebugMonitorCapture capture;
        EXPECT_EQ(Cast(*string), "g") << names[language];
        // The second cast shows that the warning is not limited to the first use of a string: six
        // languages expect the same line twice, German expects none.
        EXPECT_EQ(Cast(*string), "g") << names[language];
        const std::string warning = std::string("warning: no ") + names[language] + " string for title";
        const std::vector<std::string> expected =
            language == LocString::German ? std::vector<std::string>() : std::vector<std::string>(2, warning);
        EXPECT_EQ(Warnings(capture), expected) << "one line per cast";
    }
}

TEST(LocString, DisplayAndExplicitChoiceFallBackAlongTheirChains) {
    // Translations present, language, what a cast shows, what GetChoice
    // gives for that language.
    const struct {
        const char* present;
        int language;
        const char* shown;
        const char* chosen;
    } cases[] = {
        {"EFGIS", 4, "s", "s"},
        {"FGI", 0, "f", "f"},    {"GI", 0, "g", "g"},     {"I", 0, "i", "id"},  // Italian only in the display
        {"EGI", 1, "e", "e"},    {"GI", 1, "g", "g"},     {"I", 1, "id", "id"},
        {"EFI", 2, "e", "e"},    {"FI", 2, "f", "f"},     {"I", 2, "i", "id"},
        {"EFG", 3, "e", "e"},    {"FG", 3, "g", "g"},     {"F", 3, "id", "id"},  // French is not on their chains
        {"FG", 5, "g", "g"},     {"EG", 6, "e", "e"},     {"", 4, "id", "id"},
    };
    // Row {"I", 0} traced: only Italian is present and the language is English. The cast runs past
    // English, French and German and ends at "i", while GetChoice(0) does not go on to Italian and
    // gives the name "id".
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " in language " << c.language);
        const auto string = With(c.present);
        ScopedLanguage scoped(c.language);
        EXPECT_EQ(Cast(*string), c.shown);
        EXPECT_EQ(std::string(string->GetChoice(c.language)), c.chosen);
    }
}

TEST(LocString, LanguagesOutsideTheSevenShowTheName) {
    const auto string = With("EFGISPD", "plain");
    {
        ScopedLanguage none(-1);
        platform::DebugMonitorCapture capture;
        EXPECT_EQ(Cast(*string), "plain");
        EXPECT_TRUE(Warnings(capture).empty()) << "-1 shows names without a warning";
        // The current language comes back unchanged here, not a substitute from the fallback
        // chain.
        EXPECT_EQ(string->GetActualChoice(nullptr), -1);
    }
    {
        ScopedLanguage illegal(9);
        platform::DebugMonitorCapture capture;
        EXPECT_EQ(Cast(*string), "plain");
        EXPECT_EQ(Cast(*string), "plain");
        EXPECT_EQ(Warnings(capture), (std::vector<std::string>{"warning: illegal language 9",
                                                               "warning: illegal language 9"}));
    }
    // Unlike a cast, GetChoice answers an illegal number with an empty text and not with the name.
    // 7 is the first number past Dutch (6).
    for (const int language : {-1, 7, 9}) EXPECT_STREQ(string->GetChoice(language), "") << language;
    LocString unnamed;
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_EQ(unnamed.IsNamed(""), 1);
    EXPECT_EQ(string->IsNamed("plain"), 1);
    EXPECT_EQ(string->IsNamed("Plain"), 0);
    // Both ScopedLanguage objects are gone by now, and the warning expected below names English,
    // so the test relies on English being the current language outside those scopes.
    platform::DebugMonitorCapture capture;
    EXPECT_EQ(Cast(unnamed), "") << "no translation and no name";
    EXPECT_EQ(Warnings(capture), std::vector<std::string>{"warning: no English string for "});
}

TEST(LocString, ACastRewritesTheChosenTextThroughTheCloneHandler) {
    // StringReplace gets its text by value, so Replace edits the handler's own copy and the result
    // reaches the cast only through the return value.
    struct Renamer : DynaCloneHandler {
        DynaButton* GetDynaButton() override { return nullptr; }
        CString StringReplace(CString text) override {
            text.Replace("X", "Y");
            return text;
        }
    } renamer;
    const auto translated = std::make_unique<LocString>("X", "aXb", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr);
    // With no translation the cast falls back to the name, and that fallback goes through the
    // handler too: "nameX" becomes "nameY".
    const auto untranslated = std::make_unique<LocString>("nameX");
    ScopedLanguage english(0);
    EXPECT_EQ(Cast(*translated, &renamer), "aYb");
    EXPECT_EQ(Cast(*untranslated, &renamer), "nameY");
    EXPECT_EQ(translated->GetStringKind(), SimpString::kLoc);
    // The 3 is not a count of the translations present, as this string has only the English one.
    EXPECT_EQ(translated->GetNumberOfChoices(), 3);
    EXPECT_EQ(translated->OwnedByProject(), 1);
}

// The sound library's language letter, read through the waves it finds: a
// collection with one wave "say" per letter, each of its own length.
class LocStringSound : public testing::Test {
protected:
    void SetUp() override {
        InitSound(nullptr);
        std::vector<soundfixtures::CollectedWave> waves;
        for (const char letter : std::string("EFGISPD")) {
            // The third field is the letter's character code, 69 for 'E', and it is the size the
            // library reports, so a queried size names the letter that was looked up. The data is
            // the same 8 bytes in each wave and cannot tell them apart.
            waves.push_back({"say", letter, static_cast<std::uint32_t>(letter), std::string(8, '\0')});
        }
        testsupport::WriteFile(folder_ / "waves.dat", soundfixtures::Collection(waves).bytes);
        // A fatal failure in SetUp keeps the test body from running, so no size is queried without
        // an open collection.
        ASSERT_EQ(SetWaveCollection(folder_.SystemName("waves.dat").c_str(), nullptr), 1);
    }
    // TearDown runs before the fixture's members are destroyed, so the collection is closed while
    // folder_ still exists.
    void TearDown() override { CloseWaveCollection(); }

    testsupport::TempFolder folder_;
};

TEST_F(LocStringSound, TheLanguageTellsTheSoundLibraryItsLetter) {
    const struct {
        int language;
        char letter;
    } cases[] = {{0, 'E'}, {1, 'F'}, {2, 'G'}, {3, 'I'}, {4, 'S'}, {5, 'P'}, {6, 'D'}, {-1, 'E'}, {9, 'E'}};
    // For -1 and 9 GetLanguage returns the number itself, but the sound library is left with 'E',
    // so waves are still found when no legal language is set.
    for (const auto& c : cases) {
        ScopedLanguage scoped(c.language);
        EXPECT_EQ(LocString::GetLanguage(), c.language);
        EXPECT_EQ(QueryCollectedWaveSize("say"), static_cast<DWORD>(c.letter)) << c.language;
    }
}

// ---- Archive forms -----------------------------------------------------------

// A CObString object of a class already in the archive at class index `index`.
TEST(LocStringArchive, StoresVersionSixWithAllSevenInArchiveOrder) {
    // The version state lives outside the archive. It is reset before the store and again before
    // the load, so that each starts as if no string had been handled yet.
    SerialInit::ResetVersion();
    const auto string = With("EPD", "n");
    const std::string bytes = Stored([&](CArchive& ar) { ar.WriteObject(string.get()); });
    // Class 1, object 2; the name's CObString class 3, object 4.
    const std::string expected = ClassRecord("LocString") + Bytes({3, 0}) + ClassRecord("CObString") +
                                 Bytes({2, 0, 1}) + "n" + Bytes({6, 0}) +      // SimpString v3, name; LocString v6
                                 NextCObString(3, "p") + NextCObString(3, "d") +  // Portuguese, Dutch
                                 Bytes({0, 0, 0, 0, 0, 0, 0, 0}) +                 // Spanish, Italian, German, French
                                 NextCObString(3, "e");                            // English
    // An absent translation is a null object reference of two zero bytes, so the four missing ones
    // make the eight zeros. The later texts refer back to class index 3 instead of naming
    // CObString again.
    EXPECT_EQ(bytes, expected);

    SerialInit::ResetVersion();
    auto loaded = doubles::LoadObject<LocString>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetName(), "n");
    EXPECT_STREQ(loaded->GetEnglish(), "e");
    EXPECT_STREQ(loaded->GetPortuguese(), "p");
    EXPECT_STREQ(loaded->GetDutch(), "d");
    EXPECT_STREQ(loaded->GetGerman(), "");
    EXPECT_STREQ(loaded->DumpSource(), "n");
}

TEST(LocStringArchive, VersionThreeCarriesGermanFrenchAndEnglishOnly) {
    // Two strings: the LocString word before the first one only.
    const std::string bytes = ClassRecord("LocString") + Bytes({3, 0}) + ClassRecord("CObString") + Bytes({2, 0, 1}) +
                              "a" + Bytes({3, 0}) + NextCObString(3, "de") + Bytes({0, 0}) + NextCObString(3, "en") +
                              Bytes({0x01, 0x80}) + NextCObString(3, "b") + Bytes({0, 0}) + NextCObString(3, "fr") +
                              Bytes({0, 0});
    // One reset serves both strings. The second carries no version words and depends on those read
    // with the first, so a reset between the two reads would break it.
    SerialInit::ResetVersion();
    Loading in(bytes);
    auto a = testsupport::ReadOwned<LocString>(in.ar());
    auto b = testsupport::ReadOwned<LocString>(in.ar());
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->GetGerman(), "de");
    EXPECT_STREQ(a->GetEnglish(), "en");
    EXPECT_STREQ(b->GetFrench(), "fr");
    for (LocString* string : {a.get(), b.get()}) {
        EXPECT_STREQ(string->GetItalian(), "");
        EXPECT_STREQ(string->GetSpanish(), "");
        EXPECT_STREQ(string->GetPortuguese(), "");
        EXPECT_STREQ(string->GetDutch(), "");
    }
    ScopedLanguage italian(3);
    // The first string has German "de" and English "en" but no Italian. The Italian chain tries
    // English before German, hence "en".
    EXPECT_EQ(Cast(*a), "en");
}

TEST(LocStringArchive, VersionTwoCarriesTheWordWithEveryStringAndOtherVersionsAreRefused) {
    const std::string two = ClassRecord("LocString") + Bytes({2, 0}) + ClassRecord("CObString") + Bytes({2, 0, 1}) +
                            "a" + Bytes({2, 0, 0, 0, 0, 0}) + NextCObString(3, "en") +  // v2: German, French, English
                            Bytes({0x01, 0x80, 2, 0}) + NextCObString(3, "b") + Bytes({2, 0}) +
                            NextCObString(3, "de") + Bytes({0, 0, 0, 0});
    // At version 2 both words stand again in the second string: after the class reference 0x8001
    // comes one 2 before the name and another before the translations.
    SerialInit::ResetVersion();
    Loading in(two);
    auto a = testsupport::ReadOwned<LocString>(in.ar());
    auto b = testsupport::ReadOwned<LocString>(in.ar());
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->GetEnglish(), "en");
    EXPECT_STREQ(b->GetGerman(), "de");

    for (const int version : {1, 7}) {
        // The reset belongs inside the loop, because the refused load of the turn before may have
        // left its version words behind.
        SerialInit::ResetVersion();
        // The name is null, and the 14 zero bytes are room for seven null translations. The load
        // is thus refused for its version and not because the archive ends early, which would be
        // another exception.
        const std::string bytes = ClassRecord("LocString") + Bytes({3, 0, 0, 0, version, 0}) + std::string(14, '\0');
        EXPECT_THROW(doubles::LoadObject<LocString>(bytes), CNotSupportedException) << version;
    }
}

TEST(LocStringArchive, TheSettersReplaceTranslations) {
    LocString string("s");
    string.SetItalian("uno");
    string.SetItalian("due");
    string.SetSpanish("dos");
    // Null takes the translation away: the getter then gives an empty text, and GetChoice for
    // Spanish gives the name "s", passing over the Italian "due" that is still set.
    string.SetSpanish(nullptr);
    EXPECT_STREQ(string.GetItalian(), "due");
    EXPECT_STREQ(string.GetSpanish(), "");
    EXPECT_STREQ(string.GetChoice(LocString::Spanish), "s");
    EXPECT_STREQ(string.GetChoice(LocString::Italian), "due");
}

}  // namespace
