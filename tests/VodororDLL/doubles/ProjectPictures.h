#pragma once
// Stand-in for the project's pictures (Project::AddPicture and
// RemovePicture): records which pictures each project holds.
#include <utility>
#include <vector>

class Picture;
class Project;

namespace doubles {

// (project, picture) pairs currently registered, in the order of entry.
std::vector<std::pair<Project*, Picture*>>& RegisteredPictures();

}  // namespace doubles
