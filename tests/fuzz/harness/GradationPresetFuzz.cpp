// Fuzz entry for gradation presets.
//
// An input whose first byte is 0xF0 is the content of the Temp presets
// folder: the rest holds file names separated by line feeds (each file is
// made with a text of its own), and a Temp preset is then saved.  Whatever
// the names, the save must add exactly one file, a preset under a name that
// was not there, and leave every file that was there as it was.
//
// Any other input is a ".fp2" file of the scratch folder, read into a fresh
// editor state (a Version 1 file is rewritten in place).  Whatever the file
// holds, every curve must keep the editor's invariants afterwards: 2 to 16
// nodes inside the value box, strictly ascending in x, the selection on a
// node, a channel 0 to 3.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "VeviVevade/color/gradationeditor/GradationPresets.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

constexpr std::uint8_t kTempFolderMode = 0xF0;
constexpr std::size_t kMaxTempFolderNames = 64;

void Check(bool holds) {
    if (!holds) std::abort();
}

// The files of a folder by their names, with their contents.
std::map<std::string, std::string> FilesOfTempFolder(const std::string& native) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(native, ignored))
        files[entry.path().filename().string()] = testsupport::ReadFile(entry.path().string());
    return files;
}

void SaveIntoTempFolder(std::string_view names) {
    // The preset folders live in a data folder of the scratch folder, made
    // anew for every input.
    static const std::string data = [] {
        const std::string folder = fuzzsupport::FuzzProcess::Get().Folder() / "data";
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        return folder;
    }();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    const std::string temp = platform::NativePath(GetPresetFolder(PresetSourceTemp));
    std::filesystem::create_directories(temp, ignored);
    std::size_t made = 0;
    while (!names.empty() && made < kMaxTempFolderNames) {
        const std::size_t end = names.find('\n');
        const std::string name(names.substr(0, end));
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
        if (name.empty() || name == "." || name == ".." || name.size() > 200 ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
            continue;
        testsupport::WriteFile(temp + "/" + name, "draft " + std::to_string(made++));
    }
    const auto before = FilesOfTempFolder(temp);

    GradationPresetState state;
    std::string saved;
    const PresetOutcome outcome = SaveTempPreset(state, &saved);
    const auto after = FilesOfTempFolder(temp);
    for (const auto& [name, contents] : before) {
        const auto found = after.find(name);
        Check(found != after.end() && found->second == contents);
    }
    Check(after.size() == before.size() + (outcome.ok ? 1 : 0));
    if (outcome.ok) {
        const auto found = after.find(saved + ".fp2");
        Check(found != after.end() && before.count(found->first) == 0 && found->second == FormatPresetText(state));
    }
}

void ReadPreset(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.fp2", data, size);
    GradationPresetState state;
    static_cast<void>(ReadPresetFile(path, state, true));
    Check(state.activeChannel >= 0 && state.activeChannel <= 3);
    for (const CGradationCurve& curve : state.curves) {
        Check(curve.GetCount() >= 2 && curve.GetCount() <= 16);
        Check(curve.GetSelected() >= 0 && curve.GetSelected() < curve.GetCount());
        for (int i = 0; i < curve.GetCount(); ++i) {
            Check(curve.GetX(i) >= 0 && curve.GetX(i) <= 255 && curve.GetY(i) >= 0 && curve.GetY(i) <= 255);
            if (i > 0) Check(curve.GetX(i) > curve.GetX(i - 1));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == kTempFolderMode) {
        SaveIntoTempFolder(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        ReadPreset(data, size);
    }
    return 0;
}
