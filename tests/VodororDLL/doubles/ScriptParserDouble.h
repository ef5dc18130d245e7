#pragma once
// The sequence-script parser for the engine's tests: it records how it was
// set up and answers the outcome the test set, without reading the script.
#include <string>

#include "VodororDLL/compiler/SequenceScriptParser.h"

namespace doubles {

struct ScriptParserCalls {
    int parsers = 0;               // parsers made
    std::string infile;            // the input's file name when the last parse ran
    BaseObject* object = nullptr;  // the last SetBaseObject's object
    int errorBox = -1;             // m_bErrorBox when the last parse ran
    int result = 0;                // what yyparse answers
    Parse::PARSEERROR error{};     // what GetLastError answers after a failed parse
    std::string input;             // the text of the input when the last parse ran
    int blockAlloc = -1;           // DObject::GetBlockAlloc when the last parse ran
    int parses = 0;                // parses run
};

// The calls since the test last reset it (ScriptParser() = {}).
ScriptParserCalls& ScriptParser();

}  // namespace doubles
