// The launcher's texts in German, English, French, Italian and Castilian;
// the user's language (the locale) chooses, English when it is none of them.
// Texts are Windows-1252.
#include <string_view>

#include "Platform/kernel/Locale.h"
#include "Platform/ui/DialogTemplate.h"
#include "Tools/Launcora/LauncherApp.h"

namespace {

struct LauncherTexts {
    WORD language;
    std::string_view rightsNotice;     // string 4
    std::string_view outOfMemory;      // string 5
};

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

}  // namespace

void RegisterLauncherStrings() {
    const WORD language = PRIMARYLANGID(GetUserDefaultLangID());
    const LauncherTexts* chosen = &kTexts[0];
    for (const LauncherTexts& texts : kTexts) {
        if (texts.language == language) chosen = &texts;
    }
    platform::ui::RegisterString(nullptr, 4, chosen->rightsNotice);
    platform::ui::RegisterString(nullptr, 5, chosen->outOfMemory);
}
