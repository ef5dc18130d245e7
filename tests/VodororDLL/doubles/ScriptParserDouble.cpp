#include "tests/VodororDLL/doubles/ScriptParserDouble.h"

namespace doubles {

ScriptParserCalls& ScriptParser() {
    static ScriptParserCalls calls;
    return calls;
}

}  // namespace doubles

Parse::~Parse() = default;

Parse* Parse::SetInfile(const char* name, const char*) {
    doubles::ScriptParser().infile = name != nullptr ? name : "";
    return this;
}

int Parse::yyparse() {
    doubles::ScriptParser().errorBox = m_bErrorBox;
    return doubles::ScriptParser().result;
}

Parse::PARSEERROR Parse::GetLastError() const { return doubles::ScriptParser().error; }

sequenzen::sequenzen() { ++doubles::ScriptParser().parsers; }

sequenzen::~sequenzen() = default;

void sequenzen::SetBaseObject(BaseObject* object) { doubles::ScriptParser().object = object; }
