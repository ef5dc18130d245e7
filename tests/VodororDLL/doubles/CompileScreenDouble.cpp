#include "tests/VodororDLL/doubles/CompileScreenDouble.h"

#include "VodororDLL/compiler/CompileScreen.h"

namespace doubles {

std::map<const CompileScreen*, CompileScreenRecord>& CompileScreens() {
    static std::map<const CompileScreen*, CompileScreenRecord> screens;
    return screens;
}

}  // namespace doubles

CompileScreen::CompileScreen() { doubles::CompileScreens()[this]; }
CompileScreen::~CompileScreen() { doubles::CompileScreens().erase(this); }
void CompileScreen::SetName(CString name) { doubles::CompileScreens()[this].name = static_cast<const char*>(name); }
void CompileScreen::SetFileName(CString name) {
    doubles::CompileScreens()[this].fileName = static_cast<const char*>(name);
}
void CompileScreen::SetDynaPage(DynaPage* page) { doubles::CompileScreens()[this].page = page; }
int CompileScreen::AddBaseObject(BaseObject* object) {
    doubles::CompileScreens()[this].baseObjects.push_back(object);
    return 1;
}
