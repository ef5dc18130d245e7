/*
 * Stands in for a parse by copying the parser's setup and input into a shared record, then
 * returning the result the test chose. Setup values are captured when RunGrammar runs.
 */
#include "tests/VodororDLL/doubles/ScriptParserDouble.h"

#include <iostream>
#include <iterator>

#include "Sources/DObject.h"

namespace doubles {

ScriptParserCalls& ScriptParser() {
    static ScriptParserCalls calls;
    return calls;
}

}  // namespace doubles

sequenzen::sequenzen() { ++doubles::ScriptParser().parsers; }

sequenzen::~sequenzen() = default;

void sequenzen::SetBaseObject(BaseObject* object) { doubles::ScriptParser().object = object; }

int sequenzen::RunGrammar() {
    doubles::ScriptParserCalls& calls = doubles::ScriptParser();
    ++calls.parses;
    calls.blockAlloc = DObject::GetBlockAlloc();
    calls.errorBox = m_bErrorBox;
    calls.infile = FileName() != nullptr ? FileName() : "";
    calls.input.clear();
    // Standard input is left out, so a test never waits for the console.
    if (m_pIn != nullptr && m_pIn != &std::cin)
        calls.input.assign(std::istreambuf_iterator<char>(*m_pIn), std::istreambuf_iterator<char>());
    // The chosen error is passed on only for a non-zero result.
    if (calls.result != 0) {
        const Parse::PARSEERROR& e = calls.error;
        SetLastError(e.code, e.firstLine, e.firstColumn, e.lastLine, e.lastColumn);
    }
    return calls.result;
}
