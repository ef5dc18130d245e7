#include "tests/VodororDLL/doubles/ScriptParserDouble.h"

#include <istream>
#include <iterator>

#include "Sources/DObject.h"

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

Parse* Parse::SetInput(std::istream* input) {
    doubles::ScriptParser().input.assign(std::istreambuf_iterator<char>(*input), std::istreambuf_iterator<char>());
    return this;
}

void Parse::SetProject(Project* project) { doubles::ScriptParser().project = project; }

int Parse::yyparse() {
    ++doubles::ScriptParser().parses;
    doubles::ScriptParser().blockAlloc = DObject::GetBlockAlloc();
    doubles::ScriptParser().errorBox = m_bErrorBox;
    return doubles::ScriptParser().result;
}

Parse::PARSEERROR Parse::GetLastError() const { return doubles::ScriptParser().error; }

sequenzen::sequenzen() { ++doubles::ScriptParser().parsers; }

sequenzen::~sequenzen() = default;

void sequenzen::SetBaseObject(BaseObject* object) { doubles::ScriptParser().object = object; }

pages::pages() { ++doubles::ScriptParser().pageParsers; }

pages::~pages() = default;

void pages::SetPage(DynaPage* page) { doubles::ScriptParser().page = page; }

strings::strings() { ++doubles::ScriptParser().stringParsers; }

strings::~strings() = default;
