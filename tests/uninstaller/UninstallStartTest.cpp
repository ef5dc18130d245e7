// The language choice, the texts and the start-up checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include "uninstaller/UninstallChecks.h"
#include "uninstaller/UninstallTexts.h"

namespace {

TEST(UninstallLanguage, CommandLineOverUserOverSystem) {
    const LANGID swissGerman = MAKELANGID(LANG_GERMAN, 2);
    const LANGID canadianFrench = MAKELANGID(LANG_FRENCH, 3);
    const LANGID dutch = MAKELANGID(LANG_DUTCH, 1);
    struct Case {
        LANGID user;
        const char* line;
        WORD expected;
    };
    for (const Case& c :
         {Case{dutch, "/p/Remquill x language=Deutsch", 7}, Case{dutch, "/p/R language=german", 7},
          Case{dutch, "/p/R language=fr", 12}, Case{dutch, "/p/R =it language=it", 16},
          Case{LANG_GERMAN, "/p/R language=es", 9}, Case{LANG_GERMAN, "/p/R language=", 9},
          Case{LANG_GERMAN, "/p/R language=\"", 9}, Case{LANG_ITALIAN, "/p/R Language=de", 16},
          Case{dutch, "/p/R language=it language=de", 16}, Case{swissGerman, "/p/R", 7},
          Case{canadianFrench, "/p/R", 12}, Case{dutch, "/p/R", LANG_DUTCH}, Case{0, "/p/R", LANG_ITALIAN}})
        EXPECT_EQ(ChooseUninstallLanguage(c.user, MAKELANGID(LANG_ITALIAN, 1), c.line), c.expected) << c.line;
}

TEST(UninstallLanguage, TextsFollowTheLanguage) {
    const WORD saved = g_wLanguage;
    g_wLanguage = LANG_GERMAN;
    EXPECT_STREQ(GetUninstallCaption(), "Quorvantel deinstallieren");
    EXPECT_STREQ(GetLeftReasonText(LeftReason::InUse), "in Gebrauch");
    EXPECT_STREQ(GetUninstallDialogTexts().cancel, "Abbrechen");
    g_wLanguage = LANG_FRENCH;
    EXPECT_STREQ(GetStillRunningText(), "Quorvantel est actif et ne peut pas \xEAtre d\xE9sinstall\xE9.");
    g_wLanguage = LANG_DUTCH;
    EXPECT_STREQ(GetUninstalledText(), "Quorvantel was successfully uninstalled.");
    EXPECT_STREQ(GetUninstallDialogTexts().selectData, "Select the data directories to be removed:");
    g_wLanguage = saved;
}

TEST(UninstallChecks, DatabaseServerImages) {
    for (const char* name : {"ORDAVEST.BIN", "ordavest.bin", "/opt/q/Ordavest", "C:\\Q\\Ordavest.Bin", "ORDAVEST"})
        EXPECT_TRUE(IsDatabaseServerImage(name)) << name;
    for (const char* name : {"OrdavestX", "ORDAVEST.BIN.old", "Ordavest/x", ""})
        EXPECT_FALSE(IsDatabaseServerImage(name)) << name;
    EXPECT_EQ(IsProcessInGroup(false), geteuid() == 0);
}

}  // namespace
