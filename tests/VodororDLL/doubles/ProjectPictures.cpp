/*
 * Keeps the pictures of all projects in one list of pairs, which AddPicture extends and
 * RemovePicture shortens.
 */
#include "tests/VodororDLL/doubles/ProjectPictures.h"

#include <algorithm>

#include "VodororDLL/runtime/Project.h"

namespace doubles {

std::vector<std::pair<Project*, Picture*>>& RegisteredPictures() {
    static std::vector<std::pair<Project*, Picture*>> pictures;
    return pictures;
}

}  // namespace doubles

void Project::AddPicture(Picture* picture) { doubles::RegisteredPictures().emplace_back(this, picture); }

void Project::RemovePicture(Picture* picture) {
    auto& pictures = doubles::RegisteredPictures();
    // Removes one matching pair: a picture added twice stays registered once, and an unknown one
    // is ignored.
    const auto found = std::find(pictures.begin(), pictures.end(), std::make_pair(this, picture));
    if (found != pictures.end()) pictures.erase(found);
}
