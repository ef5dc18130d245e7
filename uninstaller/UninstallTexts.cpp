/*
 * Holds the uninstaller's messages as a table with one row per text and one column per language,
 * and picks the column from g_wLanguage at each lookup. ChooseUninstallLanguage works out a
 * language id from the system settings and the command line but only returns it; storing it in
 * g_wLanguage is left to the caller. From then on each getter turns that id into a column through
 * CurrentColumn and returns a pointer into the table. A text fetched before g_wLanguage is set is
 * therefore English, and pointers already handed out do not change with it.
 */
#include "uninstaller/UninstallTexts.h"

#include <cstddef>
#include <cstring>

// A constant initial value is in place before the constructor of any global object runs, in
// whatever order the source files are initialised. A language stored by such a constructor is
// therefore not overwritten by this line.
WORD g_wLanguage = LANG_ENGLISH;

namespace {

// The order here is the order of the strings in each row, and kColumns is the row length, 4. A new
// language goes before kColumns and needs a string at the same place in every row. A row with too
// few strings still compiles, and its missing entries are null pointers.
enum Column { kGerman, kFrench, kItalian, kEnglish, kColumns };

using Row = const char* const[kColumns];

// Accented letters are written as Windows-1252 byte escapes, so the strings do not depend on the
// encoding of the source file: \xE9 is the single byte for é. Code that shows them as UTF-8 has to
// convert them first.
Row kCaption = {"Quorvantel deinstallieren", "D\xE9sinstaller Quorvantel", "Disinstallare Quorvantel",
                "Uninstall Quorvantel"};
Row kUninstalled = {"Quorvantel wurde erfolgreich deinstalliert.",
                    "Quorvantel a \xE9t\xE9 correctement d\xE9sinstall\xE9.",
                    "Quorvantel \xE9 stato disinstallato con successo.", "Quorvantel was successfully uninstalled."};
// Adjacent literals join into one string, so only the commas separate the languages. A lost comma
// would merge two translations, shift the later ones by a column and leave the last one null.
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
// The literal is broken after \xF6 because a hex escape takes in every hex digit that follows.
// Unbroken, the c of "chten" would be read as part of the escape, giving \xF6c, which does not fit
// a char. The same break is needed before any of 0-9, a-f and A-F, as in "donn\xE9" "es".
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
// The parentheses only mark the two French pieces as one string; they do not change its value.
Row kSelectData = {"W\xE4hlen Sie die zu l\xF6schenden Datenverzeichnisse:",
                   ("S\xE9lectionner les r\xE9pertoires de donn\xE9"
                    "es \xE0 supprimer :"),
                   "Selezionate le directory dati da rimuovere:", "Select the data directories to be removed:"};
Row kPartlyUninstalled = {"Quorvantel wurde deinstalliert, aber nicht alles konnte gel\xF6scht werden.",
                          "Quorvantel a \xE9t\xE9 d\xE9sinstall\xE9, mais tout n'a pas pu \xEAtre supprim\xE9.",
                          "Quorvantel \xE8 stato disinstallato, ma non tutto \xE8 stato rimosso.",
                          "Quorvantel was uninstalled, but not everything could be removed."};
Row kNotUninstalled = {"Quorvantel wurde nicht deinstalliert; nichts wurde gel\xF6scht.",
                       "Quorvantel n'a pas \xE9t\xE9 d\xE9sinstall\xE9 ; rien n'a \xE9t\xE9 supprim\xE9.",
                       "Quorvantel non \xE8 stato disinstallato; non \xE8 stato rimosso nulla.",
                       "Quorvantel was not uninstalled; nothing was removed."};
// Each translation must keep exactly one %lu, because the code that fills it in does not know
// which language it got. With 12 the English text becomes "Removed: 12 files and folder trees."
Row kRemovedCount = {"Gel\xF6scht: %lu Dateien und Ordnerb\xE4ume.", "Supprim\xE9s : %lu fichiers et arborescences.",
                     "Rimossi: %lu file e alberi di cartelle.", "Removed: %lu files and folder trees."};
Row kResolvesTo = {"verweist auf %s", "d\xE9signe %s", "corrisponde a %s", "resolves to %s"};
Row kLeftHeading = {"Nicht gel\xF6scht:", "Non supprim\xE9s :", "Non rimossi:", "Left:"};
Row kMoreLeft = {"... und %lu weitere (alle stehen in der Standardfehlerausgabe).",
                 "... et %lu autres (tous figurent sur la sortie d'erreur standard).",
                 "... e altri %lu (tutti elencati sullo standard error).",
                 "... and %lu more (all are listed on standard error)."};
// The reasons, in the order of LeftReason.
Row kLeftReasons[] = {
    {"abgelehnt, nicht im Programmordner oder in einem gew\xE4hlten Datenverzeichnis",
     "refus\xE9, ni dans le dossier du programme ni dans un r\xE9pertoire de donn\xE9"
     "es choisi",
     "rifiutato, non si trova nella cartella del programma n\xE9 in una directory dati scelta",
     "refused, not inside the program folder or a chosen data directory"},
    {"abgelehnt, es ist der Programmordner oder ein Datenverzeichnis selbst",
     "refus\xE9, c'est le dossier du programme ou un r\xE9pertoire de donn\xE9"
     "es lui-m\xEAme",
     "rifiutato, \xE8 la cartella del programma o una directory dati stessa",
     "refused, it is the program folder or a data directory itself"},
    {"abgelehnt, geh\xF6rt zu einem nicht gew\xE4hlten Datenverzeichnis oder enth\xE4lt eines",
     "refus\xE9, fait partie d'un r\xE9pertoire de donn\xE9"
     "es non choisi ou en contient un",
     "rifiutato, fa parte di una directory dati non scelta o ne contiene una",
     "refused, part of or holding a data directory that was not chosen"},
    {"abgelehnt, dort ist ein anderes Dateisystem eingeh\xE4ngt",
     "refus\xE9, un autre syst\xE8me de fichiers y est mont\xE9", "rifiutato, vi \xE8 montato un altro file system",
     "refused, another file system is mounted there"},
    {"abgelehnt, auf seinem Weg ist ein anderes Dateisystem eingeh\xE4ngt",
     "refus\xE9, un autre syst\xE8me de fichiers est mont\xE9 sur son chemin",
     "rifiutato, sul suo percorso \xE8 montato un altro file system",
     "refused, another file system is mounted on its way"},
    {"abgelehnt, eine symbolische Verkn\xFCpfung", "refus\xE9, c'est un lien symbolique",
     "rifiutato, \xE8 un collegamento simbolico", "refused, it is a symbolic link"},
    {"abgelehnt, auf seinem Weg liegt eine symbolische Verkn\xFCpfung",
     "refus\xE9, un lien symbolique est sur son chemin", "rifiutato, sul suo percorso c'\xE8 un collegamento simbolico",
     "refused, a symbolic link is on its way"},
    {"abgelehnt, ein System- oder Benutzerordner", "refus\xE9, un dossier syst\xE8me ou personnel",
     "rifiutato, una cartella di sistema o personale", "refused, a system or home folder"},
    {"abgelehnt, kein Ordner", "refus\xE9, ce n'est pas un dossier", "rifiutato, non \xE8 una cartella",
     "refused, not a folder"},
    {"in Gebrauch", "en cours d'utilisation", "in uso", "in use"},
    {"keine Berechtigung",
     "permission refus\xE9"
     "e",
     "permesso negato", "no permission"},
    {"enth\xE4lt Dateien, die die Installation nicht aufgelistet hat",
     "contient des fichiers que l'installation n'a pas list\xE9s", "contiene file non elencati dall'installazione",
     "holds files the installation did not list"},
    {"enth\xE4lt nur noch, was hier als nicht gel\xF6scht genannt ist",
     "ne contient plus que ce qui est nomm\xE9 ici comme non supprim\xE9",
     "contiene solo ci\xF2 che qui \xE8 indicato come non rimosso", "holds only what is named here as left"},
    {"enth\xE4lt noch andere Dateien", "contient encore d'autres fichiers", "contiene ancora altri file",
     "still holds other files"},
    {"Zeile der Liste \xFC"
     "bergangen: kein vollst\xE4ndiger Pfad, oder Leerzeichen am Anfang oder Ende",
     "ligne de la liste ignor\xE9"
     "e : pas un chemin complet, ou des blancs au d\xE9"
     "but ou \xE0 la fin",
     "riga dell'elenco ignorata: non \xE8 un percorso completo, o ha spazi all'inizio o alla fine",
     "list line passed over: not a full path, or blanks at its start or end"},
    {"nicht verwendet, andere Konten k\xF6nnen es \xE4ndern", "non utilis\xE9, d'autres comptes peuvent le modifier",
     "non usato, altri account possono modificarlo", "not used, other accounts can change it"},
    {"nicht verwendet, kein absoluter Pfad einer Datei, die nur ihr Besitzer \xE4ndern kann",
     "non utilis\xE9, pas le chemin absolu d'un fichier que seul son propri\xE9taire peut modifier",
     "non usato, non \xE8 il percorso assoluto di un file che solo il proprietario pu\xF2 modificare",
     "not used, not an absolute path of a file only its owner can change"},
    {"nicht gestartet", "non d\xE9marr\xE9", "non avviato", "not started"},
    {"die Liste der installierten Dateien ist gr\xF6\xDF"
     "er als 16 MiB",
     "la liste des fichiers install\xE9s d\xE9passe 16 Mio", "l'elenco dei file installati supera 16 MiB",
     "the list of installed files is larger than 16 MiB"},
    {"die Liste der installierten Dateien kann nicht gelesen werden",
     "la liste des fichiers install\xE9s ne peut pas \xEAtre lue",
     "l'elenco dei file installati non pu\xF2 essere letto", "the list of installed files cannot be read"},
    {"konnte nicht gel\xF6scht werden", "n'a pas pu \xEAtre supprim\xE9", "non \xE8 stato possibile rimuoverlo",
     "could not be removed"},
};
// Requires one row for each value from 0 to Failed: the 21 rows here fit only while Failed is 20.
// It catches an added or dropped row, but not two rows swapped, a string missing inside a row, or
// a reason declared after Failed, which would index past the end. New reasons therefore go before
// Failed, with their row at the same position.
static_assert(sizeof kLeftReasons / sizeof kLeftReasons[0] == static_cast<size_t>(LeftReason::Failed) + 1);
// The same word in all four languages, yet kept as a full row so that it is looked up by column
// like the others.
Row kOk = {"OK", "OK", "OK", "OK"};
Row kCancel = {"Abbrechen", "Annuler", "Annulla", "Cancel"};

// Compares primary language ids only. A full id such as 0x0407 matches no case and gives English,
// whereas its primary part 7 gives German. The default case also keeps the result below kColumns,
// so it can index any row.
Column CurrentColumn() {
    switch (g_wLanguage) {
        case LANG_GERMAN: return kGerman;
        case LANG_FRENCH: return kFrench;
        case LANG_ITALIAN: return kItalian;
        default: return kEnglish;
    }
}

}  // namespace

// The result may be a language without a column: a Spanish user yields 0x0A, which is returned
// unchanged and becomes English only in CurrentColumn.
WORD ChooseUninstallLanguage(LANGID user, LANGID system, const char* commandLine) {
    // Drops the regional part of the id: Swiss German 0x0807 becomes 7. With user 0 and system
    // 0x0410 the result is 0x10, Italian.
    WORD language = PRIMARYLANGID(user != 0 ? user : system);
    // The null test comes first because strstr needs a valid string. The match may begin anywhere,
    // even inside a longer word, and a second "language=" has no effect.
    const char* found = commandLine != nullptr ? std::strstr(commandLine, "language=") : nullptr;
    if (found == nullptr) return language;
    // "language=" is 9 characters long, so index 9 is the character right after the equals sign.
    // If the command line ends there, it is the terminating null, which can still be read and
    // falls to the default. Only this one character counts: "language=de" and "language=german"
    // both give German.
    switch (found[9]) {
        case 'D':
        case 'G':
        case 'd':
        case 'g': return LANG_GERMAN;
        case 'F':
        case 'f': return LANG_FRENCH;
        case 'I':
        case 'i': return LANG_ITALIAN;
        // An option that is present but not recognised overrides the user's language too:
        // "language=x" on a German system gives English, not German.
        default: return LANG_ENGLISH;
    }
}

const char* GetUninstallCaption() { return kCaption[CurrentColumn()]; }
const char* GetUninstalledText() { return kUninstalled[CurrentColumn()]; }
const char* GetAdminRightsText() { return kAdminRights[CurrentColumn()]; }
const char* GetStillRunningText() { return kStillRunning[CurrentColumn()]; }
const char* GetPartlyUninstalledText() { return kPartlyUninstalled[CurrentColumn()]; }
const char* GetNotUninstalledText() { return kNotUninstalled[CurrentColumn()]; }
const char* GetRemovedCountText() { return kRemovedCount[CurrentColumn()]; }
const char* GetResolvesToText() { return kResolvesTo[CurrentColumn()]; }
const char* GetLeftHeadingText() { return kLeftHeading[CurrentColumn()]; }
const char* GetMoreLeftText() { return kMoreLeft[CurrentColumn()]; }
// The reason is used directly as the row number, so it must lie between 0 and Failed; Failed
// itself picks the last row.
const char* GetLeftReasonText(LeftReason reason) { return kLeftReasons[static_cast<size_t>(reason)][CurrentColumn()]; }

// The column is read once, so all six texts are in the same language. The values fill the struct
// by position, and since every member is a const char*, a changed order here or in the struct
// would compile and put texts on the wrong controls.
UninstallDialogTexts GetUninstallDialogTexts() {
    const Column column = CurrentColumn();
    return {kCaption[column],    kQuestion[column], kProgramFiles[column],
            kSelectData[column], kOk[column],       kCancel[column]};
}
