// Build tool: paints the pictures of the settings pages, family by family
// (PagePictureFamilies.h), and writes each as a picture stream of the
// picture box into the folder "Pictures" below the output folder, which the
// resource packer then adds to the server's resource storage.
//
//     WyPagePainter <output folder>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Platform/process/ProgramUsage.h"
#include "VeviVevade/resource/pages/PagePictureFamilies.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int usage =
        platform::CheckProgramArguments(argc, argv, 1, 1,
                                        "usage: WyPagePainter <output folder>\n"
                                        "Paints the settings pages' pictures into <output folder>/Pictures.  The\n"
                                        "output folder is emptied first.\n");
    if (usage >= 0) return usage;
    pagepictures::Output out{fs::path(argv[1]) / "Pictures"};
    std::error_code error;
    fs::remove_all(argv[1], error);
    fs::create_directories(out.folder, error);
    if (error) {
        std::fprintf(stderr, "WyPagePainter: cannot make %s\n", out.folder.c_str());
        return 1;
    }

    for (auto paint : pagepictures::kPagePictureFamilies) paint(out);
    return out.ok ? 0 : 1;
}
