#pragma once
// Script commands archived in the old form, as older compilers wrote them: a
// word before every object, DynaCom version 3 without position.
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace testing_commands {

// A sequence of the commands: its class record, its word, the commands and
// the end of the list.
inline std::string OldSequence(const std::string& commands) {
    return testsupport::ClassRecord("DynaSeq") + testsupport::Bytes({1, 0}) + commands + testsupport::Bytes({0, 0});
}
// One command: its class record, the DynaCom word and its fields.
inline std::string OldCommand(const std::string& commandClass, const std::string& fields) {
    return testsupport::ClassRecord(commandClass) + testsupport::Bytes({3, 0}) + fields;
}
// A name stored as a CObString.
inline std::string NameObject(const std::string& text) {
    return testsupport::ClassRecord("CObString") + testsupport::Bytes({2, 0, static_cast<int>(text.size())}) + text;
}

}  // namespace testing_commands
