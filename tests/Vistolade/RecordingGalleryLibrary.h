/*
 * Both classes keep a reference to a log the test owns, which must outlive them, and so their
 * entries stand in one common order. A library method logs its call first and then answers from
 * the public script fields, some of which the calls themselves move on: the repair status, the
 * next gallery number and the default design set. The status object takes part from its
 * constructor to its destructor; its handler logs an event and, for questions and messages, sends
 * the next scripted answer before it returns.
 */
#pragma once
// A gallery library that records every call, in order, into a shared log and
// answers from a script; and a setup-status stand-in inside the test process
// that answers the installer's questions and messages during the send,
// recording them into the same log.  Used on the test's thread only.
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Vistolade/SetupStatusClient.h"
#include "Vistolade/norvadex/GalleryLibrary.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

using CallLog = std::vector<std::string>;

class RecordingGalleryLibrary : public GalleryLibrary {
public:
    explicit RecordingGalleryLibrary(CallLog& log) : m_log(log) {}

    // Script.
    std::string databasePath;
    std::string rootDir;
    int stage = 0;                       // repair status of the database
    // Second number of the repair status, reported beside stage; a scripted repair pass replaces
    // both.
    int position = 0;
    std::deque<std::pair<int, int>> passes;  // status after each repair pass
    int backupStage = 0;                 // repair status of the backup
    bool restoreWorks = true;
    bool openWorks = true;
    bool cleanupWorks = true;
    std::string lastError;               // GetLastErrorText's answer
    // HasGalName's answer for whatever gallery is asked. While it is false, the run creates the
    // "This Gallery is not valid" entry.
    bool galleryZero = false;
    // With -1 the run treats the default as not set and makes the first imported design set the
    // default.
    int defaultDesignset = -1;
    int nextGallery = 10;
    bool refuseRepeatedGalleries = false;  // NewGal answers -1 for a name it made before
    std::map<std::string, DesignDescription> designs;  // by file name; absent: count fails
    std::map<std::string, std::pair<bool, bool>> siteFlags;  // by file name
    std::function<void(const std::string&)> onCall;  // called with every call's name

    void CreateSetupProgressBar() override { Log("SetupProgressBar"); }
    void CreateProcessDispatcher() override { Log("CreateProcessDispatcher"); }
    void SendCounts(int done, int total) override { Log("SendCounts " + Num(done) + " " + Num(total)); }
    void SendVerb(const char* verb) override { Log(std::string("SendVerb ") + verb); }
    void SendHeader(const char* header) override { Log(std::string("SendHeader ") + header); }
    void NoMessageBoxOnCreateDB() override { Log("NoMessageBoxOnCreateDB"); }
    void IgnoreImgArchiveMaxImages(bool ignore) override {
        Log(std::string("IgnoreImgArchiveMaxImages ") + (ignore ? "true" : "false"));
    }
    WyString GetDBFileName() override {
        Log("GetDBFileName");
        return WyString(databasePath.c_str());
    }
    WyString GetRootDir() override {
        Log("GetRootDir");
        return WyString(rootDir.c_str());
    }
    int GetDefaultDesignset() override {
        Log("GetDefaultDesignset");
        return defaultDesignset;
    }
    void SetDefaultDesignset(int gallery) override {
        Log("SetDefaultDesignset " + Num(gallery));
        // Kept, so a later GetDefaultDesignset sees it, also in the next run of the same test.
        defaultDesignset = gallery;
    }
    void CreateStandardVariables() override { Log("CreateStandardVariables"); }
    bool HasGalName(int gallery) override {
        Log("GetGalName " + Num(gallery));
        return galleryZero;
    }
    int NewGal(const char* name, int folder, const char* kind) override {
        Log(std::string("NewGal ") + name + " " + Num(folder) + " " + kind);
        // The key joins folder and name, such as "7 Classic", so the same name in another folder
        // is still accepted. Names are remembered only while the switch is on; galleries made
        // before that are not known here.
        if (refuseRepeatedGalleries && !m_galleriesMade.insert(std::to_string(folder) + " " + name).second) return -1;
        // Only design sets use up a number; other kinds get 0 and leave nextGallery alone.
        return std::string(kind) == "Designset" ? nextGallery++ : 0;
    }
    int GetDirIDFromName(const char* folderPath, bool) override {
        Log(std::string("GetDirIDFromName ") + folderPath);
        // The same number for each folder, so the log of a later NewGal shows whether the
        // looked-up folder was passed on.
        return 7;
    }
    int GetGalIDFromName(int folder, const char* name, bool) override {
        Log("GetGalIDFromName " + Num(folder) + " " + name);
        // A fixed number apart from the ones NewGal starts with, so an import into a looked-up
        // gallery can be told from one into a new gallery.
        return 99;
    }
    void SetNewInstalledFlag(int flag) override { Log("SetNewInstalledFlag " + Num(flag)); }
    void SetDate(std::time_t) override { Log("SetDate"); }
    void ReleaseImportObjects() override { Log("ReleaseImportObjects"); }
    void ImagesImportCountWork(const WyString& path) override { Log("ImagesCount " + Name(path)); }
    void ImagesImport(const WyString& path) override { Log("ImagesImport " + Name(path)); }
    bool DesignImportCountWork(const WyString& path, bool counting, DesignDescription& description) override {
        // One method serves two phases of the run; the log word tells the counting call from the
        // check before the import.
        Log(std::string(counting ? "DesignCount " : "DesignCheck ") + Name(path));
        auto it = designs.find(Name(path));
        // An unknown file leaves the description as the caller passed it.
        if (it == designs.end()) return false;
        description = it->second;
        return true;
    }
    void DesignImport(const WyString& path, int gallery) override {
        Log("DesignImport " + Name(path) + " " + Num(gallery));
    }
    void SiteImportScan(const WyString& path, SiteScan& scan) override {
        Log("SiteScan " + Name(path));
        auto it = siteFlags.find(Name(path));
        // A site without an entry keeps the flags the caller passed in.
        if (it != siteFlags.end()) {
            scan.flag1 = it->second.first;
            scan.flag2 = it->second.second;
        }
        // SiteImport logs this number again, which proves that the scan's result reached the
        // import.
        scan.scanNumber = 5;
    }
    void SiteImport(const WyString& path, const SiteScan& scan) override {
        Log("SiteImport " + Name(path) + " " + Num(scan.scanNumber));
    }
    int GetDatabaseRepairStatus(const char* path, int* s, int* p, int*, int*) override {
        const bool backup = std::string(path) == databasePath + ".backup";
        Log(std::string("GetDatabaseRepairStatus ") + (backup ? "backup" : "database"));
        // For the backup only the return value answers; the out parameters stay untouched. For the
        // database stage and position are written where the caller passed a pointer, and the last
        // two parameters are not written in either case.
        if (backup) return backupStage;
        if (s != nullptr) *s = stage;
        if (p != nullptr) *p = position;
        return stage;
    }
    void SetDatabaseRepairStatus(const char*, int a, int b, int c, int d) override {
        Log("SetDatabaseRepairStatus backup " + Num(a) + " " + Num(b) + " " + Num(c) + " " + Num(d));
    }
    void SetDatabaseToBeRepaired(const char* path) override {
        // A path other than the backup's is logged in full, so a wrong one shows up in the
        // comparison.
        Log(std::string("SetDatabaseToBeRepaired ") + (std::string(path) == databasePath + ".backup" ? "backup" : path));
    }
    void SetSearchOrphantsFlag(const char*, int flag) override { Log("SetSearchOrphantsFlag " + Num(flag)); }
    bool RestoreFromBackupPlusJournal(const char*, bool missing) override {
        Log(std::string("Restore ") + (missing ? "true" : "false"));
        return restoreWorks;
    }
    void TryRepairDatabase(const char*) override {
        Log("TryRepairDatabase");
        // Each pass takes the next scripted status. With {2, 12}, {0, 0} the first pass leaves the
        // repair pending and the second ends it. Once the script is empty a pass succeeds: stage
        // becomes 0 and position stays.
        if (!passes.empty()) {
            stage = passes.front().first;
            position = passes.front().second;
            passes.pop_front();
        } else {
            stage = 0;
        }
    }
    bool CleanupAfterRepair(const char*) override {
        Log("CleanupAfterRepair");
        return cleanupWorks;
    }
    bool OpenDatabase(const char*, int createFlag, bool flag) override {
        Log("OpenDatabase " + Num(createFlag) + (flag ? " true" : " false"));
        return openWorks;
    }
    void SaveBackup() override { Log("SaveBackup"); }
    void QVTerminatedCorrectly() override { Log("QVTerminatedCorrectly"); }
    // Not logged, so asking for the error text does not disturb the expected order of calls.
    std::string GetLastErrorText() override { return lastError; }

private:
    static std::string Num(int n) { return std::to_string(n); }
    // The file name of a path (the run passes full paths).
    static std::string Name(const WyString& path) {
        std::string text = static_cast<const char*>(path);
        // Cuts at the last separator of either kind: "/tmp/Imports/Classic.qvd" becomes
        // "Classic.qvd", and a name without a separator stays whole.
        const std::size_t cut = text.find_last_of("\\/");
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }
    void Log(const std::string& call) {
        // Logged before the hook runs, so the hook finds its own call as the last entry.
        m_log.push_back(call);
        if (onCall) onCall(call);
    }

    CallLog& m_log;
    std::set<std::string> m_galleriesMade;
};

// Answers the installer's questions and messages inside the send, from a
// script (0 once the script is used up), and records every event of the
// protocol: "ask KEY B1 B2 B3", "message KEY SHORT", "attention",
// "completed".
class InProcessStatus : public CommonObjectBase {
public:
    InProcessStatus(CallLog& log, std::deque<int> answers) : m_log(log), m_answers(std::move(answers)) {
        // The members are set by now, which matters because events can arrive from here on.
        Request(kSetupStatusDispatcher);
    }
    // Ends the request before the object goes, so that no later event is delivered to it.
    ~InProcessStatus() override { Unrequest(kSetupStatusDispatcher); }

protected:
    bool HandleEvent(COEvent* event) override {
        // The key stands at the start of the block. From byte 576 a question holds three button
        // keys of 32 bytes each, and a message one short key of 96 bytes in the same place. The
        // other events do not read the block.
        const char* block = static_cast<const char*>(event->GetData());
        switch (event->message) {
        case EVT_SETUP_ASK:
            // An unused button is an empty field and would leave a blank at the end; Trimmed takes
            // it off, so a question with one button logs as "ask KEY B1".
            m_log.push_back(Trimmed("ask " + std::string(block) + " " + Field(block + 576, 32) + " " +
                                    Field(block + 608, 32) + " " + Field(block + 640, 32)));
            Answer();
            return true;
        case EVT_SETUP_MESSAGE:
            m_log.push_back("message " + std::string(block) + " " + Field(block + 576, 96));
            // A message uses up an answer as well, so a test's script has to count messages along
            // with questions.
            Answer();
            return true;
        case EVT_SETUP_ATTENTION:
            m_log.push_back("attention");
            return true;
        case EVT_TORVEX_COMPLETED:
            m_log.push_back("completed");
            return true;
        default:
            return false;  // the answers are the client's
        }
    }

private:
    // The length is bounded by the field, so a key that fills it without a closing zero does not
    // run into the next one.
    static std::string Field(const char* at, std::size_t size) { return std::string(at, strnlen(at, size)); }
    static std::string Trimmed(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    void Answer() {
        int answer = 0;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        // The number travels in the event's pointer argument; it is a value and must not be
        // dereferenced.
        CommonObjectEventManager::staticSendEvent(0, CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher),
                                                  EVT_SETUP_ANSWER, reinterpret_cast<void*>(static_cast<intptr_t>(answer)),
                                                  0, 0);
    }

    CallLog& m_log;
    std::deque<int> m_answers;
};
