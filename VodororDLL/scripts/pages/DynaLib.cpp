#include "VodororDLL/scripts/pages/DynaLib.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Icon.h"
#include "Sources/QVRegistry.h"
#include "Sources/SystemHelpers.h"

namespace {

constexpr const char* kDynaLibChannel = "VodororDLL_Dynalib";
constexpr const char* kExport = "_GetFirstPageClass@0";

// A file name without any folder: no separator, no drive, not a folder name.
bool IsPlainFileName(const char* name) {
    if (name == nullptr) return false;
    const std::string_view text(name);
    return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\:") == std::string_view::npos;
}

// The settings' data folder: the machine path "Locations"/"Data" of the
// product's settings, empty when unset.
std::string DataFolder() {
    QVRegistry registry("VOVuzarev", nullptr);
    QVIRegistry& settings = registry;
    WyString folder;
    if (settings.GetMachinePath("Locations", "Data", "", folder) != QVREG_OK) return {};
    return static_cast<const char*>(folder);
}

// The file `name` in `folder` as the system's text, when the folder is
// absolute and holds a file of that name; otherwise empty.  A relative
// folder would be read from the current folder, which is never searched.
std::string FileIn(const std::string& folder, const char* name) {
    const std::string mapped = platform::MapPath(folder);
    if (mapped.empty() || mapped.front() != '/') return {};
    std::string base = folder;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    const std::string native = platform::NativePath(base + "/" + name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) return {};
    return platform::SystemPath(native);
}

// Switches block allocation off in the selected memory pool for its
// lifetime, and back to what it was afterwards.  A library's initialisation
// and clean-up (its static objects) run under it: what a library keeps while
// it is loaded must not lie in the pool of the project that happened to load
// it, which goes with that project while another project may still use the
// library.
class BlockAllocationOff {
public:
    BlockAllocationOff() : wasOn_(DObject::GetBlockAlloc()) { DObject::SetBlockAlloc(0); }
    ~BlockAllocationOff() { DObject::SetBlockAlloc(wasOn_); }
    BlockAllocationOff(const BlockAllocationOff&) = delete;
    BlockAllocationOff& operator=(const BlockAllocationOff&) = delete;

private:
    int wasOn_;
};

}  // namespace

bool DynaLib::sm_bDoNotLoad = false;

std::string DynaLib::FindLibraryFile(const char* fileName, const char* projectFolder) {
    if (!IsPlainFileName(fileName)) return {};
    if (projectFolder != nullptr && projectFolder[0] != '\0') {
        std::string file = FileIn(projectFolder, fileName);
        if (!file.empty()) return file;
    }
    const std::string data = DataFolder();
    return data.empty() ? std::string() : FileIn(data, fileName);
}

DynaLib::DynaLib(const char* fileName, const char* projectFolder) {
    if (sm_bDoNotLoad) return;
    const std::string file = FindLibraryFile(fileName, projectFolder);
    DWORD error = ERROR_MOD_NOT_FOUND;
    if (!file.empty()) {
        BlockAllocationOff libraryAllocations;
        m_hLibrary = LoadLibraryA(file.c_str());
        if (m_hLibrary == nullptr) error = GetLastError();
    }
    if (m_hLibrary == nullptr) {
        // A file that was found is named in full; a refused or missing name
        // as it was given.
        CString message;
        message.Format("Unable to load Library %s %lx",
                       file.empty() ? (fileName != nullptr ? fileName : "") : file.c_str(),
                       static_cast<unsigned long>(error));
        QVDebugMonitor(kDynaLibChannel, "%s", static_cast<const char*>(message));
        VuzMessageBox(message);
        return;
    }
    FARPROC address = GetProcAddress(m_hLibrary, kExport);
    if (address != nullptr) {
        m_pFirstPageClass = reinterpret_cast<GetFirstPageClassFunction>(reinterpret_cast<void (*)()>(address))();
    }
    QVDebugMonitor(kDynaLibChannel, "Got Library %s, Pointer p = %lX, PageListNode * = %lX", file.c_str(),
                   reinterpret_cast<unsigned long>(address), reinterpret_cast<unsigned long>(m_pFirstPageClass));
}

DynaLib::~DynaLib() {
    if (m_hLibrary == nullptr) return;
    {
        BlockAllocationOff libraryAllocations;
        FreeLibrary(m_hLibrary);
    }
    m_hLibrary = nullptr;
    m_pFirstPageClass = nullptr;
}

PageConstructor DynaLib::SearchConstructor(const char* className) {
    const PageListNode* node = FindPageClass(m_pFirstPageClass, className);
    return node != nullptr ? node->m_pConstructor : nullptr;
}

HICON DynaLib::LoadIconA(const char* name) {
    if (m_hLibrary == nullptr || name == nullptr) return nullptr;
    return ::LoadIconA(m_hLibrary, name);
}
