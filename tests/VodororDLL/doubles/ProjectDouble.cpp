/*
 * Answers the project's services from one state that the test fills, whichever project object is
 * asked.
 */
#include "tests/VodororDLL/doubles/ProjectDouble.h"

namespace doubles {

ProjectServices& Services() {
    static ProjectServices services;
    return services;
}

}  // namespace doubles

Project* Project::GetCurrentProject() { return doubles::Services().current; }

int Project::IsCAS() { return doubles::Services().cas ? 1 : 0; }

StringPool* Project::GetStringPool() { return doubles::Services().pool; }

int Project::SearchFile(const char* name, CString& path) {
    const auto& files = doubles::Services().files;
    const auto found = files.find(name);
    // A name not entered gives -1 and leaves the caller's path untouched.
    if (found == files.end()) return -1;
    path = found->second.c_str();
    return 0;
}

// Projects are never archived in the engine's tests: only null references.
CArchive& operator>>(CArchive& ar, Project*& project) {
    CObject* object = ar.ReadObject(nullptr);
    project = dynamic_cast<Project*>(object);
    // A null reference passes as a null project; an object of another class is refused.
    if (object && !project) AfxThrowArchiveException(CArchiveException::badClass);
    return ar;
}
