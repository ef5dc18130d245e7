#pragma once
// The project befriends this accessor to set the CAS form directly; saving,
// which sets it for the compact archive, is not built yet.
#include "VodororDLL/runtime/project/Project.h"

struct ProjectTestAccess {
    static void SetCAS(Project& project, int cas) { project.m_bCAS = static_cast<short>(cas); }
};
