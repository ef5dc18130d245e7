#include "VodororDLL/compiler/CompileOutputs.h"

#include <cctype>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

namespace {

// What the name of a temporary ends in, after its six random characters.
constexpr char kTemporarySuffix[] = ".compiling";

CompileOutputs* g_pCurrentOutputs = nullptr;

// True when the name ends in the extension, compared without regard to case.
bool HasExtension(const std::string& name, const char* extension) {
    const size_t length = std::char_traits<char>::length(extension);
    if (name.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != extension[i]) return false;
    }
    return true;
}

// The folder of a native name, empty for a name without one.
std::string NativeFolderOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : native.substr(0, slash);
}

bool IsFolder(const std::string& native) {
    platform::FileStatus status;
    // A link to a folder serves as the folder.
    if (platform::LinkStatus(native, status) != 0) return false;
    if (status.kind == platform::FileKind::Directory) return true;
    if (status.kind != platform::FileKind::Link) return false;
    platform::File probe;
    return probe.Open(native + "/.", {}) == EISDIR;
}

std::string Shown(const std::string& native) { return platform::SystemPath(native); }

std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

CompileOutputs::CompileOutputs(bool dialogMode) : m_bDialogMode(dialogMode), m_pPrevious(g_pCurrentOutputs) {
    g_pCurrentOutputs = this;
}

CompileOutputs::~CompileOutputs() {
    RemoveTemporaries();
    g_pCurrentOutputs = m_pPrevious;
}

CompileOutputs* CompileOutputs::Current() { return g_pCurrentOutputs; }

CompileOutputs::Pending* CompileOutputs::Find(const std::string& native) {
    for (const auto& pending : m_Pending) {
        if (pending->target == native) return pending.get();
    }
    return nullptr;
}

CompileOutputs::Pending& CompileOutputs::Add(const std::string& native, const char* path) {
    if (!MakeNativeFolder(NativeFolderOf(native))) AfxThrowUserException();
    // A folder of the name could never be replaced: refused now, as opening
    // the name for writing would be.
    if (IsFolder(native)) CFileException::ThrowErrno(EISDIR, path);
    // Temporaries of this name that a killed compile left go first.
    platform::RemoveStaleTemporaries(native, kTemporarySuffix);
    auto pending = std::make_unique<Pending>();
    pending->target = native;
    if (const int error = platform::CreateHeldTemporary(native, pending->held, pending->temp, kTemporarySuffix);
        error != 0) {
        CFileException::ThrowErrno(error, path);
    }
    pending->projectArchive =
        HasExtension(native, ".car") || HasExtension(native, ".cas") || HasExtension(native, ".boc");
    pending->fragment = HasExtension(native, ".dep");
    m_Pending.push_back(std::move(pending));
    return *m_Pending.back();
}

CString CompileOutputs::WriteName(const char* path) {
    CompileOutputs* outputs = Current();
    if (outputs == nullptr || path == nullptr) return path;
    const std::string native = platform::NativePath(path);
    Pending* pending = outputs->Find(native);
    if (pending == nullptr) pending = &outputs->Add(native, path);
    return Shown(pending->temp).c_str();
}

CString CompileOutputs::ReadName(const char* path) {
    CompileOutputs* outputs = Current();
    if (outputs == nullptr || path == nullptr) return path;
    const Pending* pending = outputs->Find(platform::NativePath(path));
    return pending != nullptr ? CString(Shown(pending->temp).c_str()) : CString(path);
}

void CompileOutputs::MakeFolder(const char* folder) {
    if (folder == nullptr || *folder == '\0') return;
    std::string native = platform::NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    CompileOutputs* outputs = Current();
    if (outputs == nullptr) {
        makedirs(folder);
        return;
    }
    if (!outputs->MakeNativeFolder(native)) AfxThrowUserException();
}

bool CompileOutputs::MakeNativeFolder(const std::string& native) {
    if (native.empty() || IsFolder(native)) return true;
    std::vector<std::string> missing;
    for (std::string level = native; !level.empty() && !IsFolder(level); level = NativeFolderOf(level)) {
        missing.push_back(level);
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        const int error = platform::MakeFolder(*level, 0777);
        if (error == 0) {
            m_MadeLevels.push_back(*level);
            continue;
        }
        if (error == EEXIST && IsFolder(*level)) continue;
        // A name in the way that is no folder says more than "exists".
        const std::string reason = error == EEXIST ? "a file of that name is in the way" : Reason(error);
        compiler_reports::CountError();
        compiler_reports::Show(compiler_reports::Format("Can't make the folder %s for the compiled files: %s",
                                                        (Shown(*level) + "/").c_str(), reason.c_str()),
                               m_bDialogMode);
        return false;
    }
    // The folder the person named: the deepest level made.
    m_MadeFolders.push_back(Shown(native) + "/");
    return true;
}

bool CompileOutputs::Place(Pending& pending, std::string& failure) {
    int error = pending.held.Sync();
    if (error == 0) error = platform::RenameFile(pending.temp, pending.target);
    if (error != 0) {
        failure =
            compiler_reports::Format("Can't put %s in place: %s", Shown(pending.target).c_str(), Reason(error).c_str());
        return false;
    }
    pending.temp.clear();
    pending.held.Close();
    m_Committed.push_back(Shown(pending.target));
    return true;
}

bool CompileOutputs::Commit(std::string& failure) {
    bool placed = true;
    // The project archives being replaced go first: from here to the last
    // rename no project archive names a half-replaced set.
    for (const auto& pending : m_Pending) {
        if (!pending->projectArchive) continue;
        const int error = platform::RemoveFile(pending->target);
        if (error != 0 && error != ENOENT) {
            failure =
                compiler_reports::Format("Can't replace %s: %s", Shown(pending->target).c_str(), Reason(error).c_str());
            placed = false;
            break;
        }
    }
    for (bool projectArchives : {false, true}) {
        for (const auto& pending : m_Pending) {
            if (!placed) break;
            if (pending->projectArchive == projectArchives) placed = Place(*pending, failure);
        }
    }
    // The names, once per folder.
    std::set<std::string> folders;
    for (const auto& pending : m_Pending) {
        if (folders.insert(NativeFolderOf(pending->target)).second) platform::SyncFolderOf(pending->target);
    }
    RemoveTemporaries();
    return placed;
}

void CompileOutputs::Abandon() {
    if (m_bKeepFragments) {
        std::string ignored;
        for (const auto& pending : m_Pending) {
            if (pending->fragment && !pending->temp.empty()) Place(*pending, ignored);
        }
    }
    RemoveTemporaries();
    // The folders this compile made go again unless something was put in
    // them (only empty folders can be removed).
    for (auto level = m_MadeLevels.rbegin(); level != m_MadeLevels.rend(); ++level) {
        RemoveDirectoryA(Shown(*level).c_str());
    }
    m_MadeLevels.clear();
    m_MadeFolders.clear();
}

void CompileOutputs::RemoveTemporaries() {
    for (const auto& pending : m_Pending) {
        if (!pending->temp.empty()) platform::RemoveFile(pending->temp);
        pending->temp.clear();
        pending->held.Close();
    }
    m_Pending.clear();
}
