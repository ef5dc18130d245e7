#include "uninstaller/UninstallTexts.h"

#include <cstring>

WORD g_wLanguage = LANG_ENGLISH;

namespace {

enum Column { kGerman, kFrench, kItalian, kEnglish, kColumns };

using Row = const char* const[kColumns];

Row kCaption = {"Quorvantel deinstallieren", "D\xE9sinstaller Quorvantel", "Disinstallare Quorvantel",
                "Uninstall Quorvantel"};
Row kUninstalled = {"Quorvantel wurde erfolgreich deinstalliert.",
                    "Quorvantel a \xE9t\xE9 correctement d\xE9sinstall\xE9.",
                    "Quorvantel \xE9 stato disinstallato con successo.", "Quorvantel was successfully uninstalled."};
Row kAdminRights = {
    "Quorvantel ben\xF6tigt Administratorrechte, um deinstalliert zu werden.\n\nBitte melden Sie sich als ein "
    "Benutzer der Administratoren-Gruppe an und starten Sie den Deinstallierer erneut.",
    "Quorvantel exige des privil\xE8ges administrateur pour \xEAtre d\xE9sinstall\xE9.\n\nIdentifiez-vous comme un "
    "utilisateur du groupe administrateurs et relancer la d\xE9sinstallation SVP.",
    "Per disinstallare Quorvantel vengono richiesti i diritti da amministratore.\n\nSi prega di fare un login come "
    "utente del gruppo degli amministratori e di ripetere la disinstallazione.",
    "Quorvantel requires Administrator privileges to be uninstalled.\n\nPlease log on as a user of the "
    "Administrators group and restart the uninstaller."};
Row kStillRunning = {"Quorvantel l\xE4uft zur Zeit und kann nicht deinstalliert werden.",
                     "Quorvantel est actif et ne peut pas \xEAtre d\xE9sinstall\xE9.",
                     "Quorvantel \xE9 ancora attivo e non pu\xF3 essere disinstallato.",
                     "Quorvantel is still running and cannot be uninstalled."};
Row kQuestion = {
    "M\xF6"
    "chten Sie Quorvantel wirklich von Ihrem Computer l\xF6schen?",
    "Voulez-vous r\xE9"
    "ellement supprimer Quorvantel de votre ordinateur ?",
    "Vuole veramente rimuovere Quorvantel dal suo computer?",
    "Do you really want to remove Quorvantel from your computer?"};
Row kProgramFiles = {
    "Die Programmdateien werden gel\xF6scht, unabh\xE4ngig davon, welche Datenverzeichnisse gel\xF6scht werden.",
    "Les fichiers de programmes seront supprim\xE9s ind\xE9pendamment des r\xE9pertoires de donn\xE9"
    "es "
    "supprim\xE9s.",
    "I file di programma saranno rimossi indipendentemente dalle directory dati che state sopprimendo.",
    "The program files will always be removed, regardless of any data directories being removed."};
Row kSelectData = {"W\xE4hlen Sie die zu l\xF6schenden Datenverzeichnisse:",
                   "S\xE9lectionner les r\xE9pertoires de donn\xE9"
                   "es \xE0 supprimer :",
                   "Selezionate le directory dati da rimuovere:", "Select the data directories to be removed:"};
Row kOk = {"OK", "OK", "OK", "OK"};
Row kCancel = {"Abbrechen", "Annuler", "Annulla", "Cancel"};

Column CurrentColumn() {
    switch (g_wLanguage) {
        case LANG_GERMAN: return kGerman;
        case LANG_FRENCH: return kFrench;
        case LANG_ITALIAN: return kItalian;
        default: return kEnglish;
    }
}

}  // namespace

WORD ChooseUninstallLanguage(LANGID user, LANGID system, const char* commandLine) {
    WORD language = PRIMARYLANGID(user != 0 ? user : system);
    const char* found = commandLine != nullptr ? std::strstr(commandLine, "language=") : nullptr;
    if (found == nullptr) return language;
    switch (found[9]) {
        case 'D':
        case 'G':
        case 'd':
        case 'g': return LANG_GERMAN;
        case 'F':
        case 'f': return LANG_FRENCH;
        case 'I':
        case 'i': return LANG_ITALIAN;
        default: return LANG_ENGLISH;
    }
}

const char* GetUninstallCaption() { return kCaption[CurrentColumn()]; }
const char* GetUninstalledText() { return kUninstalled[CurrentColumn()]; }
const char* GetAdminRightsText() { return kAdminRights[CurrentColumn()]; }
const char* GetStillRunningText() { return kStillRunning[CurrentColumn()]; }

UninstallDialogTexts GetUninstallDialogTexts() {
    const Column column = CurrentColumn();
    return {kCaption[column],    kQuestion[column], kProgramFiles[column],
            kSelectData[column], kOk[column],       kCancel[column]};
}
