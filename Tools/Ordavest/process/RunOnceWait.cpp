/*
 * Lets a server start only once the named mutex is free, or cannot be made at all. Each try
 * creates the mutex and looks whether it existed before; if so, the handle is closed and the next
 * try follows after a pause. When a round of tries is used up, a box in the user's language asks
 * whether to start another.
 */
#include "Tools/Ordavest/process/RunOnceWait.h"

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Sync.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/TraceLog.h"

namespace ordavest {

namespace {

constexpr const char* kRunOnceMutex = "OrdavestRunOnceMutex";

// Creates the mutex; whether another holder had it already.
HANDLE CreateRunOnceMutex(bool& existed) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kRunOnceMutex);
    // A handle comes back even when the name was taken, so only the last error tells the cases
    // apart, and it must be read before another call changes it. A failed create counts as not
    // existing, which ends the wait.
    existed = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return mutex;
}

}  // namespace

const char* RunOnceQuestion(WORD primaryLanguage) {
    switch (primaryLanguage) {
        case LANG_GERMAN:
            return "Quorvantel konnte sein Datenbankserverprogramm Ordavest nicht starten,\n"
                   "weil es noch l\xE4uft, aber nicht reagiert. Beenden Sie die noch laufende\n"
                   "Instanz des Ordavest oder starten Sie Ihren Rechner neu. Soll jetzt\n"
                   "erneut versucht werden, Ordavest zu starten?";
        case LANG_FRENCH:
            // The literal is split after \xE9 because a hex escape takes in every hex digit that
            // follows, and the next letter is an "e".
            return "Quorvantel ne peut lancer son programme serveur de base de donn\xE9"
                   "es Ordavest,\n"
                   "parce qu'il fonctionne d\xE9j\xE0, mais ne r\xE9ponds pas. Quittez cette session de\n"
                   "Ordavest ou rebooter votre ordinateur. Puis-je r\xE9"
                   "essayer de relancer Ordavest ?";
        case LANG_ITALIAN:
            return "Quorvantel non \xE8 riuscito a far partire il programme server per il database\n"
                   "Ordavest, per que e ancora in uso ma non risponde. Ciudere questa sessione\n"
                   "di Ordavest o riavviare il computer. Provare a far ripartire Ordavest adesso?";
        default:
            return "Quorvantel couldn't start it's database server program Ordavest,\n"
                   "because it is still running, but not responding. Quit that instance\n"
                   "of Ordavest or reboot your computer. Shall I retry now to start Ordavest?";
    }
}

WORD RunOnceLanguage() {
    LANGID language = GetUserDefaultLangID();
    if (language == 0) language = GetSystemDefaultLangID();
    return PRIMARYLANGID(language);
}

bool WaitForEarlierInstance(ServerClock& clock, HANDLE& mutex, int* tries) {
    int made = 0;
    bool existed = false;
    bool refused = false;
    mutex = CreateRunOnceMutex(existed);
    ++made;
    int roundTries = kFirstRoundTries;
    int tried = 1;  // tries of this round
    while (existed) {
        // The first create counts as try 1, so the question comes after 300 creates and 299
        // pauses, about 29.9 seconds of pausing.
        if (tried == roundTries) {
            WY_TRACE(1, "Ordavest is running already: asking whether to wait after %d tries", made);
            if (MessageBoxA(nullptr, RunOnceQuestion(RunOnceLanguage()), "Ordavest.EXE", MB_YESNO) != IDYES) {
                if (mutex != nullptr) CloseHandle(mutex);
                mutex = nullptr;
                refused = true;
                break;
            }
            roundTries = kFurtherRoundTries;
            tried = 0;
        }
        // This process's own handle must not keep the mutex alive.
        if (mutex != nullptr) CloseHandle(mutex);
        // After a yes, tried is 0 and the next create follows at once. A further round thus has
        // 100 creates and 99 pauses.
        if (tried > 0) clock.Sleep(kTryPause);
        mutex = CreateRunOnceMutex(existed);
        ++made;
        ++tried;
    }
    // Counts over all rounds: a refusal at the second question reports 400.
    if (tries != nullptr) *tries = made;
    return !refused;
}

}  // namespace ordavest
