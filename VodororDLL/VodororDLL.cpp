// The engine's C interface: loading, running and unloading a project, texts,
// fonts, language and logging, and (authoring build) the enumeration of a
// loaded project and its saving.
#include "VodororDLL/VodororDLL.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Platform/fs/Io.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Random.h"
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Platform/time/Time.h"
#include "Sources/DObject.h"
#include "Sources/QVRegistry.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// Path buffers of the loader: the settings' folders are read into 100
// characters, the search paths are built in 256.
constexpr DWORD kSettingBuffer = 100;
constexpr std::size_t kPathBuffer = 256;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text cut to what a buffer of `size` characters holds.
std::string Bounded(std::string text, std::size_t size) {
    if (text.size() >= size) text.resize(size - 1);
    return text;
}

// The current directory, ending in a separator.
std::string CurrentDirectory() {
    char buffer[kPathBuffer] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    std::string dir = length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
    if (dir.empty() || !IsSeparator(dir.back())) dir += '\\';
    return dir;
}

// A machine folder setting as a search path: a folder that starts with a
// separator gets the drive of the running program (when it has one), a
// relative folder is taken from the current directory, a folder with a
// drive stays as it is.
std::string SettingFolder(QVIRegistry& settings, const char* key, const char* defaultValue) {
    char buffer[kPathBuffer] = {};
    settings.GetMachinePath("Locations", key, defaultValue, buffer, sizeof buffer);
    std::string folder = buffer;
    if (!folder.empty() && IsSeparator(folder[0])) {
        char program[kPathBuffer] = {};
        GetModuleFileNameA(nullptr, program, sizeof program);
        if (program[0] != '\0' && program[1] == ':') folder = std::string(program, 2) + folder;
    } else if (folder.size() < 2 || folder[1] != ':') {
        folder = CurrentDirectory() + folder;
    }
    return Bounded(folder, kPathBuffer);
}

// The folder of a file name: everything before its last separator; without
// one, everything up to and including its last colon; else nothing.
std::string FolderOfFile(const std::string& file) {
    const std::size_t separator = file.find_last_of("\\/");
    if (separator != std::string::npos) return file.substr(0, separator);
    const std::size_t colon = file.rfind(':');
    if (colon != std::string::npos) return file.substr(0, colon + 1);
    return {};
}

// Opens the project file as given, else in the "QuickRead" folder, else in
// the "Data" folder; null when all three fail.
std::unique_ptr<CFile> OpenProjectFile(QVIRegistry& settings, const char* file) {
    auto opened = std::make_unique<CFile>();
    if (opened->Open(file, CFile::modeRead)) return opened;
    char data[kSettingBuffer] = {};
    char quickRead[kSettingBuffer] = {};
    settings.GetMachinePath("Locations", "Data", "", data, sizeof data);
    settings.GetMachinePath("Locations", "QuickRead", "", quickRead, sizeof quickRead);
    for (const char* folder : {quickRead, data}) {
        const std::string name = std::string(folder) + file;
        if (opened->Open(name.c_str(), CFile::modeRead)) return opened;
    }
    return nullptr;
}

// Undoes what a failed load left set up: block allocation, the pool
// selection with its allocation lock, the project read so far and the
// project lock.  A project whose own read failed was deleted (with its pool)
// by the archive; one read whole is deleted here.
class LoadGuard {
public:
    explicit LoadGuard(Project*& project) : project_(project) {}
    ~LoadGuard() {
        if (!armed_) return;
        DObject::SetBlockAlloc(0);
        if (DObject::GetMemoryPool() != nullptr) DObject::UseMemoryPool(nullptr);
        delete std::exchange(project_, nullptr);
        Project::UnlockProject();
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;
    void Release() { armed_ = false; }

private:
    Project*& project_;
    bool armed_ = true;
};

}  // namespace

extern "C" {

Project* VodororLoad(const char* application, const char* file, int colorMode) {
    if (file == nullptr) return nullptr;
    QVRegistry registry;
    QVIRegistry& settings = registry;
    if (application != nullptr) settings.InitFromFile(application, nullptr);

    std::unique_ptr<CFile> opened = OpenProjectFile(settings, file);
    if (!opened) return nullptr;

    if (!Project::LockProject()) {
        VuzMessageBox("VodororLoad() - LockProject failed");
        return nullptr;
    }

    Project* project = nullptr;
    {
        LoadGuard guard(project);
        SerialInit::ResetVersion();
        CArchive ar(opened.get(), CArchive::load, 65536);
        ar >> project;
        // An archive that holds no project (a null object) loads nothing.
        if (project == nullptr) return nullptr;
        ar.Close();
        opened.reset();

        DObject::SetBlockAlloc(1);
        if (colorMode == 0 || colorMode == 1) project->SetColorMode(static_cast<Project::ColorMode>(colorMode));

        project->AddFilePath(CurrentDirectory().c_str());
        project->AddFilePath(SettingFolder(settings, "Sound", "SOUND").c_str());
        project->AddFilePath(SettingFolder(settings, "Data", "DATA").c_str());
        const std::string folder = Bounded(FolderOfFile(file), kPathBuffer);
        if (!folder.empty()) project->AddFilePath(folder.c_str());

        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        Project::UnlockProject();
        guard.Release();
    }
    return project;
}

int VodororRun(Project* project, AniWindow* window, const char* firstPage, const char* parameter) {
    if (project == nullptr) return -1;
    return project->Run(window, firstPage, parameter);
}

void VodororUnload(Project* project) { delete project; }

void VodororKillPDibPicture(PDibPicture* picture) { delete picture; }

ActiveObject* VodororGetObjectAt(Project* project, int x, int y) {
    return project != nullptr ? project->GetObjectAt(x, y) : nullptr;
}

TextObject* VodororGetTextAt(Project* project, int x, int y) {
    return project != nullptr ? project->GetTextAt(x, y) : nullptr;
}

Font* VodororGetFont(Project* project, const char* name) {
    return project != nullptr && name != nullptr ? project->SearchFont(name) : nullptr;
}

TextObject* VodororCreateTextObject(Page* page, Font* font, const char* text, int x, int y, int alignment,
                                    int zOrder) {
    if (page == nullptr || font == nullptr) return nullptr;
    if (alignment < 0 || alignment > 2) return nullptr;
    return new TextObject(font, text, x, y, static_cast<TextObjectNS::Alignment>(alignment), nullptr,
                          page->GetScreen(), static_cast<short>(zOrder), nullptr);
}

void VodororKillTextObject(TextObject* text) { delete text; }

void VodororSetText(TextObject* object, const char* text, int x, int y, int alignment) {
    if (object == nullptr) return;
    const auto align = alignment == 1 || alignment == 2 ? static_cast<TextObjectNS::Alignment>(alignment)
                                                        : TextObjectNS::Left;
    object->SetText(text, x, y, align);
}

HPALETTE VodororGetHPal(Project* project) { return project != nullptr ? project->GetHPal() : nullptr; }

void VodororSrand() { platform::crt::srand(timeGetTime()); }

void VodororSetLanguage(const char* code) {
    int language = 0;
    switch (code != nullptr ? code[0] : '\0') {
        case 'D': case 'd': language = 6; break;
        case 'F': case 'f': language = 1; break;
        case 'G': case 'g': language = 2; break;
        case 'I': case 'i': language = 3; break;
        case 'P': case 'p': language = 5; break;
        case 'S': case 's': language = 4; break;
        case 'X': case 'x': language = -1; break;
        default: break;
    }
    LocString::SetLanguage(language);
}

void VodororEnableLogging(HINSTANCE module) { TraceLog::sf_InitTrace(module, false); }

}  // extern "C"
