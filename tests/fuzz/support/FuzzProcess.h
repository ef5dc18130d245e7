#pragma once
// The process a fuzz entry runs in: a private scratch folder (with the
// registry stores and the settings folder in it), the fake sound device and the headless windows, and message boxes
// that answer their default button without a word.  Entries that read files
// write their input into the scratch folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/ui/MessageBox.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace fuzzsupport {

class QuietBoxes : public platform::MessageBoxBackend {
public:
    int Show(HWND, const char*, const char*, UINT type) override { return platform::MessageBoxDefaultButton(type); }
};

class FuzzProcess {
public:
    // The one scratch folder of the process, set up on first use.
    static FuzzProcess& Get() {
        static FuzzProcess process;
        return process;
    }

    const testsupport::TempFolder& Folder() const { return folder_; }

    // Writes the bytes as the file `name` of the scratch folder; answers its
    // native path.
    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::string path = folder_ / name;
        testsupport::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
        return path;
    }

    // Makes the scratch folder current while it lives (not for longer:
    // libFuzzer names its corpus folders relative to the folder it was
    // started in).
    using InFolder = testsupport::ScopedCurrentFolder;

    // Removes everything the last input left in the scratch folder.
    void Clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    FuzzProcess() {
        setenv("OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str(), 1);
        setenv("OZMAR_USER_REGISTRY", (folder_ / "user.reg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        setenv("OZMAR_AUDIO_BACKEND", "fake", 1);
        setenv("OZMAR_WINDOW_BACKEND", "headless", 1);
        platform::SetMessageBoxBackend(&boxes_);
    }

    testsupport::TempFolder folder_;
    QuietBoxes boxes_;
};

}  // namespace fuzzsupport
