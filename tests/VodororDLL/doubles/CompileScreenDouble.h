#pragma once
// The screens to compile, as the engine's tests need them: each records what
// its page told it.
#include <map>
#include <string>
#include <vector>

class BaseObject;
class CompileScreen;
class DynaPage;

namespace doubles {

struct CompileScreenRecord {
    std::string name;
    std::string fileName;
    std::vector<BaseObject*> baseObjects;
    DynaPage* page = nullptr;
};

// The records of the screens alive.
std::map<const CompileScreen*, CompileScreenRecord>& CompileScreens();

}  // namespace doubles
