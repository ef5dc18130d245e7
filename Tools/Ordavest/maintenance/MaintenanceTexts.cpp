// The maintenance's texts for the person at the screen: eight keys, each in
// German, French, Italian and English, as Windows-1252 bytes.
#include <cstring>

#include "Platform/kernel/Locale.h"
#include "Tools/Ordavest/database/ADOEngine.h"

namespace {

// The key is matched byte for byte, case included, and the four texts stand in the order German,
// French, Italian, English.
struct MaintenanceText {
    const char* key;
    const char* german;
    const char* french;
    const char* italian;
    const char* english;
};

// Some literals break off right after a hex escape because \x takes in every hex digit that
// follows: "donn\xE9es" would run the "e" into the escape, while "donn\xE9" "es" ends it after E9.
// Where a row has a "%s", each of its four texts has exactly one, since the caller formats with
// the same arguments in every language; a translation must keep that.
constexpr MaintenanceText kTexts[] = {
    {"ADO_COMPACT_FAILED_TITLE",
     "Datenbank-Komprimierung fehlgeschlagen",
     "La compression de la base de donn\xE9" "es a \xE9" "chou\xE9" "e",
     "Compressione Database fallita",
     "Database Compact Failed"},
    {"ADO_COMPACT_FAILED_INFO",
     "Die Datenbankdatei '%s' konnte nicht komprimiert werden.",
     "La base de donn\xE9" "es %s n'a pas pu \xEAtre compress\xE9" "e.",
     "Il file database %s non pu\xF3 essere compresso.",
     "The database file %s couldn't be compressed."},
    {"ADO_COMPACT_DISK_SPACE",
     "Der Platz auf Ihrer Festplatte wird knapp. Dadurch muss die\nDatenbank immer h\xE4ufiger komprimiert werden.\nBevor Sie die Reparatur fortsetzen, sollten Sie weiteren\nfreien Plattenplatz zur Verf\xFCgung stellen!",
     "L'espace disque devient faible, exigeant de plus en plus de\ncycles de compression de la base de donn\xE9" "es.\nAvant de continuer, vous devez lib\xE9rer de l'espace disque !",
     "Lo spazio libero sul disco si sta riducendo, eseguendo\ncontinue procedure di compressione del database.\nPrima di continuare, si consiglia di liberare spazio sul disco!",
     "Available disk space is getting low, requiring\nincreasingly more database compression cycles.\nBefore continuing, you should free disk space!"},
    {"ADO_ODBC_REPAIR_INFO",
     "Wenn der n\xE4" "chste Dialog erscheint, klicken Sie den 'Reparieren'-Knopf,\nsetzen Sie den Dateityp auf 'alle Dateien' (*.*) und\nw\xE4hlen Sie die Datei '%s'!",
     "Quand le prochain dialogue va appara\xEEtre, appuyez sur le bouton 'R\xE9parer',\nvalidez le type de fichier 'tous les fichiers' (*.*) et\nchoisissez la fichier '%s'!",
     "Quando apparir\xE1 la prossima finestra di dialogo, cliccare sul bottone 'Riparare',\nimpostare il tipo file 'Tutti i file' (*.*) e\nscegliere il file '%s'!",
     "One the next dialog, press the 'Repair' button,\nset the file type to 'all files' (*.*) and\nchoose the file '%s'!"},
    {"ADO_ODBC_REPAIR_TITLE",
     "Fehler beim \xD6" "ffnen der Datenbank",
     "Erreur d'ouverture de la base de donn\xE9" "es",
     "Errore durante apertura database",
     "Error Opening Database"},
    {"ADO_DB_REPAIR_REPAIRING",
     "Repariere Datenbank %s",
     "R\xE9paration de la base de donn\xE9" "es %s",
     "Riparazione database %s",
     "Repairing Database %s"},
    {"ADO_DB_REPAIR_PREPARING",
     "Vorbereitung...",
     "pr\xE9paration...",
     "preparazione...",
     "preparing..."},
    {"ADO_DB_REPAIR_COMPLETED",
     "repariert",
     "r\xE9par\xE9" "e",
     "completata",
     "completed"},
};

}  // namespace

// The table is searched from the top and the first row with an equal key answers. A null key gives
// an empty text. The language is asked for on each call and not kept.
WyString CADOEngine::GetLocalText(const char* key) {
    if (key == nullptr) return WyString();
    LANGID language = GetUserDefaultLangID();
    // 0 means that no user language was given, so the system's stands in; if that is 0 as well,
    // the switch below ends in its default, English.
    if (language == 0) language = GetSystemDefaultLangID();
    // The sublanguage is dropped: 0x0407 (Germany) and 0x0807 (Switzerland) both come down to
    // 0x07, LANG_GERMAN, so regional variants share one text.
    const WORD primary = PRIMARYLANGID(language);
    for (const MaintenanceText& text : kTexts) {
        if (std::strcmp(text.key, key) != 0) continue;
        switch (primary) {
            case LANG_GERMAN:
                return WyString(text.german);
            case LANG_FRENCH:
                return WyString(text.french);
            case LANG_ITALIAN:
                return WyString(text.italian);
            // Languages without a column of their own, Spanish for one, read the English text.
            default:
                return WyString(text.english);
        }
    }
    // A key that is not in the table shows as its own name.
    return WyString(key);
}
