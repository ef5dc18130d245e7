#pragma once
// A real 256-colour screen with alpha tables given by the test: the tables
// are written into a screen archive of a temporary search folder, which the
// screen's activation reads.
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace testing_screens {

// The archive and project the screen reads from; made before the screen.
struct AlphaScreenFiles {
    AlphaScreenFiles(int levels, const Bytes& index, const Bytes& alphaAlpha) {
        std::filesystem::create_directory(folder / "data");
        project->AddFilePath(folder.SystemName("data").c_str());
        WriteBytes(folder / "data/Alpha.WYA", ScreenArchiveFile(InflatedScreenArchive({}, levels, index, alphaAlpha)));
    }
    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
};

class AlphaScreen : private AlphaScreenFiles, public LiveScreen256 {
public:
    // `index`: levels x 256 bytes; `alphaAlpha`: levels (levels + 1) / 2
    // bytes, none above `levels`.
    AlphaScreen(int levels, const Bytes& index, const Bytes& alphaAlpha)
        : AlphaScreenFiles(levels, index, alphaAlpha), LiveScreen256(project.get(), 1, 1, nullptr) {
        if (Activate(nullptr, "Alpha", nullptr) != 0) throw std::runtime_error("the alpha screen did not activate");
    }
};

}  // namespace testing_screens
