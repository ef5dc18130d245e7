// The launcher's texts in German, English, French, Italian and Castilian;
// the user's language (the locale) chooses, English when it is none of them.
// Texts are Windows-1252.
#include <iterator>
#include <string_view>

#include "Platform/kernel/Locale.h"
#include "Platform/ui/DialogTemplate.h"
#include "Tools/Launcora/LauncherApp.h"
#include "Tools/Launcora/LoadFailure.h"

namespace {

// One language's two general texts. The views point into string literals, which live as long as
// the program, so they stay valid after the registration.
struct LauncherTexts {
    // A primary language id without its country part, as RegisterLauncherStrings compares it.
    WORD language;
    std::string_view rightsNotice;     // string 4
    std::string_view outOfMemory;      // string 5
};

// English must stay first: RegisterLauncherStrings starts from entry 0 and keeps it when no
// language matches. Accented letters are written as hex escapes. Such an escape takes in every hex
// digit that follows, so a literal is split where the next letter is one of a to f: \xF6 directly
// before "ffentliches" would be read as one number too large for a char.
constexpr LauncherTexts kTexts[] = {
    {LANG_ENGLISH, "All rights reserved. Unauthorised copying, lending or public performance is prohibited.",
     "The program has run out of memory. Please exit the program and start it again. If this error occurs "
     "again at the same point, please contact the manufacturer."},
    {LANG_GERMAN,
     "Alle Rechte vorbehalten. Unerlaubtes Kopieren, Verleihen und \xF6"
     "ffentliches Vorf\xFChren sind untersagt.",
     "Der Arbeitsspeicher des Programms ist ersch\xF6pft. Bitte beenden Sie das Programm und starten Sie es "
     "neu. Tritt dieser Fehler an derselben Stelle erneut auf, wenden Sie sich bitte an den Hersteller."},
    {LANG_FRENCH,
     "Tous droits r\xE9serv\xE9s. Toute copie, location ou repr\xE9sentation publique non autoris\xE9"
     "e est interdite.",
     "Le programme manque de m\xE9moire. Veuillez quitter le programme et le red\xE9marrer. Si cette erreur se "
     "reproduit au m\xEAme endroit, veuillez contacter le fabricant."},
    {LANG_ITALIAN,
     "Tutti i diritti riservati. Sono vietati la copia, il noleggio e la rappresentazione pubblica non "
     "autorizzati.",
     "La memoria del programma \xE8 esaurita. Chiudere il programma e riavviarlo. Se l'errore si ripete nello "
     "stesso punto, rivolgersi al produttore."},
    {LANG_SPANISH,
     "Reservados todos los derechos. Se proh\xED" "be la copia, el pr\xE9stamo y la exhibici\xF3n p\xFA"
     "blica no autorizados.",
     "El programa se ha quedado sin memoria. Salga del programa y vuelva a iniciarlo. Si este error se repite "
     "en el mismo punto, p\xF3ngase en contacto con el fabricante."},
};

// Strings 6-17 (LoadFailure.h): why the project did not load, or a page of
// it could not be shown.
struct LoadFailureTexts {
    WORD language;
    // The position fixes the string number: line i is registered as kLoadFailedHeadline + i, so
    // the order must match the constants in LoadFailure.h. A language with fewer than twelve texts
    // still compiles, and its last lines are then empty.
    std::string_view lines[12];
};

// English is first here too, as the fallback. The table is searched apart from kTexts, so a new
// language needs an entry in both; with one missing, the user would get English for one group of
// texts and the new language for the other.
constexpr LoadFailureTexts kLoadFailureTexts[] = {
    {LANG_ENGLISH,
     {"The project could not be loaded:", "The file does not exist.", "The file may not be read (no permission).",
      "The file cannot be read.", "The file is empty.", "The file ends too early: it is incomplete or damaged.",
      "The file is not a project archive, or it is damaged.",
      "The file was made by a version that this program does not read, or it is damaged.",
      "There is not enough memory to load the file, or it is damaged.",
      "A page of the project could not be shown:", "A file that it needs:", "The file is damaged or incomplete."}},
    {LANG_GERMAN,
     {"Das Projekt konnte nicht geladen werden:", "Die Datei existiert nicht.",
      "Die Datei darf nicht gelesen werden (keine Berechtigung).", "Die Datei kann nicht gelesen werden.",
      "Die Datei ist leer.",
      "Die Datei endet zu fr\xFCh: Sie ist unvollst\xE4ndig oder besch\xE4"
      "digt.",
      "Die Datei ist kein Projektarchiv, oder sie ist besch\xE4"
      "digt.",
      "Die Datei stammt von einer Version, die dieses Programm nicht lesen kann, oder sie ist besch\xE4"
      "digt.",
      "Der Arbeitsspeicher reicht zum Laden der Datei nicht aus, oder sie ist besch\xE4"
      "digt.",
      "Eine Seite des Projekts konnte nicht angezeigt werden:", "Eine Datei, die es braucht:",
      "Die Datei ist besch\xE4"
      "digt oder unvollst\xE4ndig."}},
    {LANG_FRENCH,
     {"Le projet n'a pas pu \xEAtre charg\xE9 :", "Le fichier n'existe pas.",
      "La lecture du fichier n'est pas autoris\xE9"
      "e.",
      "Le fichier ne peut pas \xEAtre lu.", "Le fichier est vide.",
      "Le fichier se termine trop t\xF4t : il est incomplet ou endommag\xE9.",
      "Le fichier n'est pas une archive de projet, ou il est endommag\xE9.",
      "Le fichier provient d'une version que ce programme ne sait pas lire, ou il est endommag\xE9.",
      "La m\xE9moire ne suffit pas pour charger le fichier, ou il est endommag\xE9.",
      "Une page du projet n'a pas pu \xEAtre affich\xE9"
      "e :",
      "Un fichier dont il a besoin :", "Le fichier est endommag\xE9 ou incomplet."}},
    {LANG_ITALIAN,
     {"Impossibile caricare il progetto:", "Il file non esiste.",
      "Non si dispone dell'autorizzazione a leggere il file.", "Impossibile leggere il file.", "Il file \xE8 vuoto.",
      "Il file termina troppo presto: \xE8 incompleto o danneggiato.",
      "Il file non \xE8 un archivio di progetto, oppure \xE8 danneggiato.",
      "Il file \xE8 stato creato da una versione che questo programma non sa leggere, oppure \xE8 danneggiato.",
      "La memoria non basta per caricare il file, oppure il file \xE8 danneggiato.",
      "Impossibile mostrare una pagina del progetto:", "Un file di cui ha bisogno:",
      "Il file \xE8 danneggiato o incompleto."}},
    {LANG_SPANISH,
     {"No se ha podido cargar el proyecto:", "El archivo no existe.", "No tiene permiso para leer el archivo.",
      "No se puede leer el archivo.", "El archivo est\xE1 vac\xEDo.",
      "El archivo termina antes de tiempo: est\xE1 incompleto o da\xF1"
      "ado.",
      "El archivo no es un archivo de proyecto, o est\xE1 da\xF1"
      "ado.",
      "El archivo procede de una versi\xF3n que este programa no sabe leer, o est\xE1 da\xF1"
      "ado.",
      "No hay memoria suficiente para cargar el archivo, o est\xE1 da\xF1"
      "ado.",
      "No se ha podido mostrar una p\xE1gina del proyecto:", "Un archivo que necesita:",
      "El archivo est\xE1 da\xF1"
      "ado o incompleto."}},
};

}  // namespace

// Picks one entry from each table and registers its texts. It has to run before LoadStringA asks
// for them: the splash paint and LauncherString start with empty buffers and would have no text to
// show.
void RegisterLauncherStrings() {
    // Country variants share one entry, as the sublanguage bits are cut off: Austrian German,
    // 0x0C07, gives 0x07, which is LANG_GERMAN.
    const WORD language = PRIMARYLANGID(GetUserDefaultLangID());
    const LauncherTexts* chosen = &kTexts[0];
    // The loop does not stop at a match, so of two entries for one language the later would win;
    // the table has one for each.
    for (const LauncherTexts& texts : kTexts) {
        if (texts.language == language) chosen = &texts;
    }
    // The null module is also the one that the LoadStringA calls name when they read these strings
    // back.
    platform::ui::RegisterString(nullptr, 4, chosen->rightsNotice);
    platform::ui::RegisterString(nullptr, 5, chosen->outOfMemory);

    const LoadFailureTexts* failure = &kLoadFailureTexts[0];
    for (const LoadFailureTexts& texts : kLoadFailureTexts) {
        if (texts.language == language) failure = &texts;
    }
    // Example: i = 4 registers "The file is empty." as kLoadFailedHeadline + 4, which is string 10
    // with the headline at 6. The bound comes from the array, so lines added to it are registered
    // without a change here.
    for (UINT i = 0; i < std::size(failure->lines); ++i) {
        platform::ui::RegisterString(nullptr, kLoadFailedHeadline + i, failure->lines[i]);
    }
}
