// Fuzz entry for the uninstaller's installed-file list: the input is a list
// file, read into a set; merging that set back into the file must then
// append nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/support/FuzzProcess.h"
#include "uninstaller/InstalledFileList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("list.txt", data, size);
    InstalledFileList list(path.c_str());
    InstalledPathSet paths;
    if (!list.Read(paths)) return 0;
    paths.erase(CString(path.c_str()));
    // Lines holding a NUL read as shorter paths; leave them out.
    for (auto it = paths.begin(); it != paths.end();)
        it = std::string(*it).size() != static_cast<size_t>(it->GetLength()) ? paths.erase(it) : ++it;
    const std::string before = testsupport::ReadFile(path);
    if (!list.Merge(paths)) return 0;
    if (!paths.empty() || testsupport::ReadFile(path) != before) std::abort();
    return 0;
}
