#pragma once
// The script parsers for the engine's tests: they record how they were set
// up and answer the outcome the test set, without reading the script.
#include <string>

#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"

namespace doubles {

struct ScriptParserCalls {
    int parsers = 0;               // parsers made
    std::string infile;            // the last SetInfile's name
    BaseObject* object = nullptr;  // the last SetBaseObject's object
    int errorBox = -1;             // m_bErrorBox when the last parse ran
    int result = 0;                // what yyparse answers
    Parse::PARSEERROR error{};     // what GetLastError answers after a parse
    int pageParsers = 0;           // pages parsers made
    int stringParsers = 0;         // strings parsers made
    std::string input;             // the text of the last SetInput's stream
    Project* project = nullptr;    // the last SetProject's project
    DynaPage* page = nullptr;      // the last SetPage's script
    int blockAlloc = -1;           // DObject::GetBlockAlloc when the last parse ran
    int parses = 0;                // parses run
};

// The calls since the test last reset it (ScriptParser() = {}).
ScriptParserCalls& ScriptParser();

}  // namespace doubles
