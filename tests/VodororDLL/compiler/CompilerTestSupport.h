#pragma once
// Runs the script parsers on text for the compiler's tests: messages go to
// standard output (captured) or to recorded message boxes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/compiler/Parse.h"

namespace compiler_tests {

struct ParseRun {
    int result = 0;
    std::string printed;  // standard output during the parse
    Parse::PARSEERROR error{};
};

// Parses the text from a stream with messages on standard output.
inline ParseRun Run(Parse& parser, const std::string& text) {
    parser.m_bErrorBox = 0;
    parser.SetIStream(*new std::istringstream(text));
    ParseRun run;
    testing::internal::CaptureStdout();
    run.result = parser.yyparse();
    run.printed = testing::internal::GetCapturedStdout();
    run.error = parser.GetLastError();
    return run;
}

inline bool Same(const Parse::PARSEERROR& a, const Parse::PARSEERROR& b) {
    return a.code == b.code && a.firstLine == b.firstLine && a.firstColumn == b.firstColumn &&
           a.lastLine == b.lastLine && a.lastColumn == b.lastColumn;
}

}  // namespace compiler_tests
