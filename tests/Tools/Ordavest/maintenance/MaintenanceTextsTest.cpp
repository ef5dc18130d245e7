// The maintenance texts: the language chosen from the user's (else the
// system's) language id, the Windows-1252 bytes, and keys not in the table.
#include <gtest/gtest.h>

#include <string>

#include "Platform/kernel/Locale.h"
#include "Platform/testing/SystemLocaleFile.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// Copies the text into a std::string, so that the checks compare characters and not pointers.
std::string LocalText(const char* key) { return static_cast<const char*>(CADOEngine::GetLocalText(key)); }

class MaintenanceTextsTest : public ::testing::Test {
protected:
    // `folder_` must stay declared before `previous_`, because members are initialised in the
    // order of declaration and this initialiser already uses the folder's path. No test but the
    // one about the system's language writes the "locale" file.
    MaintenanceTextsTest() : previous_(platform::SetSystemLocaleFile(folder_ / "locale")) {}
    // The destructor's body runs before the members are destroyed, so the earlier path is back in
    // place before the folder goes.
    ~MaintenanceTextsTest() override { platform::SetSystemLocaleFile(previous_); }

    testsupport::TempFolder folder_;
    std::string previous_;
    // LC_ALL and LC_MESSAGES outrank LANG in POSIX locale lookup. A value from the shell running
    // the tests would otherwise override the LANG that a test sets.
    testsupport::ScopedEnv all_{"LC_ALL", nullptr};
    testsupport::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    testsupport::ScopedEnv lang_{"LANG", nullptr};
};

TEST_F(MaintenanceTextsTest, TheLanguageFollowsTheUser) {
    // The region makes no difference: de_DE and de_CH give the same German text. Languages without
    // texts of their own, here nl and ru, get English. The expected bytes are Windows-1252, so
    // \xE9 is a single é.
    const struct {
        const char* locale;
        const char* preparing;
    } cases[] = {
        {"de_DE.UTF-8", "Vorbereitung..."},  {"de_CH", "Vorbereitung..."},
        {"fr_CH.UTF-8", "pr\xE9paration..."}, {"it_CH", "preparazione..."},
        {"nl_NL", "preparing..."},           {"ru_RU.UTF-8", "preparing..."},
        {"en_GB", "preparing..."},
    };
    for (const auto& c : cases) {
        testsupport::ScopedEnv lang("LANG", c.locale);
        EXPECT_EQ(LocalText("ADO_DB_REPAIR_PREPARING"), c.preparing) << c.locale;
    }
}

TEST_F(MaintenanceTextsTest, NoUserLanguageTakesTheSystems) {
    // With neither a user's nor a system's language, the text is English.
    EXPECT_EQ(LocalText("ADO_DB_REPAIR_COMPLETED"), "completed");
    // The file appears after a lookup has already been made, and the next lookup must follow it,
    // so an answer kept from the first call would fail here.
    testsupport::WriteFile(folder_ / "locale", "LANG=de_DE.UTF-8\n");
    EXPECT_EQ(LocalText("ADO_DB_REPAIR_COMPLETED"), "repariert");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xD6ff"
    // would be read as one escape, not as Ö and "ff".
    EXPECT_EQ(LocalText("ADO_ODBC_REPAIR_TITLE"), "Fehler beim \xD6" "ffnen der Datenbank");
    EXPECT_EQ(LocalText("ADO_COMPACT_DISK_SPACE"),
              "Der Platz auf Ihrer Festplatte wird knapp. Dadurch muss die\nDatenbank immer h\xE4ufiger komprimiert "
              "werden.\nBevor Sie die Reparatur fortsetzen, sollten Sie weiteren\nfreien Plattenplatz zur Verf\xFCgung "
              "stellen!");
    // The user's language wins over the system's.
    testsupport::ScopedEnv lang("LANG", "it_IT");
    // The %s is expected as it stands, since the lookup doesn't fill in the file name.
    EXPECT_EQ(LocalText("ADO_COMPACT_FAILED_INFO"), "Il file database %s non pu\xF3 essere compresso.");
}

TEST_F(MaintenanceTextsTest, EveryKeyHasItsEnglishAndFrenchText) {
    const struct {
        const char* key;
        const char* english;
        const char* french;
    } cases[] = {
        {"ADO_COMPACT_FAILED_TITLE", "Database Compact Failed",
         "La compression de la base de donn\xE9" "es a \xE9" "chou\xE9" "e"},
        {"ADO_COMPACT_FAILED_INFO", "The database file %s couldn't be compressed.",
         "La base de donn\xE9" "es %s n'a pas pu \xEAtre compress\xE9" "e."},
        {"ADO_ODBC_REPAIR_INFO",
         "One the next dialog, press the 'Repair' button,\nset the file type to 'all files' (*.*) and\nchoose the file "
         "'%s'!",
         "Quand le prochain dialogue va appara\xEEtre, appuyez sur le bouton 'R\xE9parer',\nvalidez le type de fichier "
         "'tous les fichiers' (*.*) et\nchoisissez la fichier '%s'!"},
        {"ADO_DB_REPAIR_REPAIRING", "Repairing Database %s", "R\xE9paration de la base de donn\xE9" "es %s"},
        {"ADO_DB_REPAIR_COMPLETED", "completed", "r\xE9par\xE9" "e"},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends the English setting before the French one begins.
            testsupport::ScopedEnv lang("LANG", "en_US.UTF-8");
            EXPECT_EQ(LocalText(c.key), c.english) << c.key;
        }
        testsupport::ScopedEnv lang("LANG", "fr_FR.UTF-8");
        EXPECT_EQ(LocalText(c.key), c.french) << c.key;
    }
}

TEST_F(MaintenanceTextsTest, AKeyNotInTheTableComesBackUnchanged) {
    testsupport::ScopedEnv lang("LANG", "de_DE");
    // The match is exact: lower case or a trailing space is enough to miss. With German set, a key
    // that was found after all would show as "repariert".
    for (const char* key : {"ado_db_repair_completed", "ADO_DB_REPAIR_COMPLETED ", "", "UNKNOWN"})
        EXPECT_EQ(LocalText(key), key);
}

}  // namespace
