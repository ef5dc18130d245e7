// The shared reading and writing of table-described parameter texts: each
// key type with its scanner, the written form (leads, digits, tail), the
// buffer rules and the defaults.
#include "VeviVevade/color/framework/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/ParameterRecords.h"

namespace {

// Members stand in the order Level, Tint, On, so the brace lists below such as {-5, 255, false}
// fill them in the order the keys are written.
struct TableTestParams {
    int32_t level;
    unsigned char tint;
    bool on;
};

// Each row gives the key, its type, the member's offset, a low and a high bound, the default, the
// digits and the lead put before the key. Reading does not clamp to the bounds: a Tint of 300 is
// stored as 44, not 255.
constexpr ParameterKey kTableTestKeys[] = {
    {"Level", ParameterType::kInt, offsetof(TableTestParams, level), -100, 100, 20, 3, ""},
    {"Tint", ParameterType::kByte, offsetof(TableTestParams, tint), 0, 255, 7, 3, ", "},
    {"On", ParameterType::kBool, offsetof(TableTestParams, on), 0, 1, 1, 1, ","},
};
// With 30 as the minimum, a buffer length of 30 or less gets no text at all; the string is the
// tail written after the last key.
const ParameterTable kTableTestTable{kTableTestKeys, 30, ", ExtraParam=|MIX|"};

// Returns what the buffer holds after the call, so "untouched" means nothing was written although
// the answer was S_OK. The length is passed on unchecked and must not exceed the 1024 bytes of the
// buffer.
std::string TableTextWritten(const TableTestParams& set, int length = 1024) {
    char buffer[1024] = "untouched";
    EXPECT_EQ(WriteTableParameters(kTableTestTable, &set, buffer, length), S_OK);
    return buffer;
}

TEST(ParameterTable, WritesEveryKeyWithItsLeadAndDigitsThenTheTail) {
    TableTestParams set{};
    SetTableDefaults(kTableTestTable, &set);
    EXPECT_EQ(TableTextWritten(set), "Level=020, Tint=007,On=1, ExtraParam=|MIX|");
    // The sign comes on top of the three digits: -5 gives -005.
    EXPECT_EQ(TableTextWritten({-5, 255, false}), "Level=-005, Tint=255,On=0, ExtraParam=|MIX|");
}

TEST(ParameterTable, WritesNothingUpToTheMinimumOrWhenTheTextDoesNotFit) {
    const TableTestParams set{1, 2, true};
    EXPECT_EQ(TableTextWritten(set, 30), "untouched");
    const std::string whole = TableTextWritten(set);
    EXPECT_EQ(whole, "Level=001, Tint=002,On=1, ExtraParam=|MIX|");
    // The whole text has 42 characters, so a length of 42 lacks room for the ending null and
    // leaves the buffer alone, while 43 is just enough. Both lie above the minimum of 30, so here
    // only the fit decides.
    EXPECT_EQ(TableTextWritten(set, static_cast<int>(whole.size())), "untouched");
    EXPECT_EQ(TableTextWritten(set, static_cast<int>(whole.size()) + 1), whole);
    EXPECT_EQ(WriteTableParameters(kTableTestTable, &set, nullptr, 31), E_POINTER);
    // The minimum is judged before the pointer: at 30 a null buffer is no error, at 31 it is.
    EXPECT_EQ(WriteTableParameters(kTableTestTable, &set, nullptr, 30), S_OK);
}

TEST(ParameterTable, ReadsEachKeyWithItsScanner) {
    struct Case {
        const char* text;
        TableTestParams expected;
    };
    // 300 is 256 + 44, hence the 44. In the third text the key that is out of range does not stop
    // the reading, and Tint after it still arrives.
    const Case cases[] = {
        {"Level=-042, Tint=300,On=5", {-42, 44, true}},  // the byte's low byte, any nonzero is on
        {"On=0", {9, 9, false}},                         // absent keys keep their members
        {"Level=99999999999, Tint=3", {9, 3, true}},     // beyond 32 bits reads as absent
        {"Tint: 12, Level:-7", {-7, 12, true}},          // one character skipped after the key
        {"", {9, 9, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 9s differ from the defaults 20 and 7, so a reader that filled absent keys with
        // defaults would fail here.
        TableTestParams set{9, 9, true};
        EXPECT_EQ(ReadTableParameters(kTableTestTable, c.text, &set, "QVFilter.Test.1"), S_OK);
        EXPECT_EQ(set.level, c.expected.level);
        EXPECT_EQ(set.tint, c.expected.tint);
        EXPECT_EQ(set.on, c.expected.on);
    }
    TableTestParams set{9, 9, true};
    EXPECT_EQ(ReadTableParameters(kTableTestTable, nullptr, &set, "QVFilter.Test.1"), E_POINTER);
}

TEST(ParameterTable, WritesWhatTheClassAddsAfterTheTailWithinTheSameBufferRules) {
    const TableTestParams set{1, 2, true};
    char buffer[64] = "untouched";
    EXPECT_EQ(WriteTableParameters(kTableTestTable, &set, buffer, sizeof buffer, ", Size=0010"), S_OK);
    const std::string whole = buffer;
    EXPECT_EQ(whole, "Level=001, Tint=002,On=1, ExtraParam=|MIX|, Size=0010");
    std::strcpy(buffer, "untouched");
    // The addition counts towards the fit: 42 characters and 11 more make 53, and a length of 53
    // has no room for the null. Nothing is written then, not even the table's part, which would
    // have fitted alone.
    EXPECT_EQ(WriteTableParameters(kTableTestTable, &set, buffer, static_cast<int>(whole.size()), ", Size=0010"), S_OK);
    EXPECT_STREQ(buffer, "untouched");
}

// The first key beyond 32 bits is traced: the table's keys first, then the
// keys the class reads by its own rules.
TEST(ParameterTable, TracesTheFirstKeyBeyond32BitsTheTablesBeforeTheClasssOwn) {
    // Switch has no row and so no member to land in; it is passed by name only so that its value
    // can be checked for range.
    constexpr const char* kOwnKeys[] = {"Switch"};
    const ParameterTable table{kTableTestKeys, 30, "", kOwnKeys};
    struct Case {
        const char* text;
        const char* traced;
    };
    // The order of the table decides, not that of the text: in the second case Switch stands first
    // in the text, yet Tint is traced.
    const Case cases[] = {
        {"Switch=99999999999, Tint=4", "Switch"},
        {"Switch=99999999999, Tint=99999999999", "Tint"},
        {"Level=99999999999, Tint=99999999999", "Level"},
    };
    TraceLog::sf_InitTrace(nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TableTestParams set{9, 9, true};
        EXPECT_EQ(ReadTableParameters(table, c.text, &set, "QVFilter.Test.1"), S_OK);
        // Only the last entry is looked at, so tracing a second key after the first would show up
        // here as the wrong name.
        const std::string line = TraceLog::GetLastLogEntry();
        EXPECT_NE(line.find(std::string("value of ") + c.traced + " out of range"), std::string::npos) << line;
        EXPECT_NE(line.find(c.text), std::string::npos) << line;
    }
}

// A double key: read as "%lf" reads it, kept when absent or not finite (and
// then traced), written with its decimals.
TEST(ParameterTable, ReadsAndWritesADoubleKey) {
    struct Turn {
        int32_t steps;
        double angle;
    };
    // For a double the digits count decimals: 3 writes 12.25 as 12.250. The bounds 0 and 360 do
    // not hold back a read value either, as the -70.005 below shows.
    constexpr ParameterKey kTurnKeys[] = {
        {"Steps", ParameterType::kInt, offsetof(Turn, steps), 0, 9, 0, 1, ""},
        {"Angle", ParameterType::kDouble, offsetof(Turn, angle), 0, 360, 90, 3, ", "},
    };
    const ParameterTable table{kTurnKeys, 10};
    Turn turn{};
    SetTableDefaults(table, &turn);
    EXPECT_EQ(turn.angle, 90.0);
    struct Case {
        const char* text;
        const char* written;
    };
    // The cases share one Turn and must run in this order, since each expected text carries over
    // what earlier ones stored: Steps stays 3 until "Steps=4", and the -0.000 outlives both 1e999,
    // which overflows to infinity, and nan.
    const Case cases[] = {
        {"Angle=12.25", "Steps=0, Angle=12.250"},
        {"Angle: -7.0005e1, Steps=3", "Steps=3, Angle=-70.005"},
        {"Angle=-0", "Steps=3, Angle=-0.000"},
        {"Steps=4", "Steps=4, Angle=-0.000"},
        {"Angle=1e999, Steps=5", "Steps=5, Angle=-0.000"},
        {"Angle=nan", "Steps=5, Angle=-0.000"},
    };
    TraceLog::sf_InitTrace(nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadTableParameters(table, c.text, &turn, "QVFilter.Test.1"), S_OK);
        char buffer[64] = "";
        EXPECT_EQ(WriteTableParameters(table, &turn, buffer, sizeof buffer), S_OK);
        EXPECT_STREQ(buffer, c.written);
    }
    const std::string line = TraceLog::GetLastLogEntry();
    EXPECT_NE(line.find("value of Angle out of range"), std::string::npos) << line;
}

// A table whose text is one shared record: the record's reader sets every
// member and names the malformed key for the trace; its writer writes the
// record into buffers longer than the minimum.
TEST(ParameterTable, ReadsAndWritesAWholeRecord) {
    // The minimum of 49 belongs to the table, while the keys, defaults and limits come from the
    // record's own parse and format functions.
    constexpr ParameterTable table =
        RecordParameterTable(kParameterRecordForm<PrintScaleParams, ParsePrintScaleParams, FormatPrintScaleParams>, 49);
    EXPECT_FALSE(table.empty());
    PrintScaleParams set;
    TraceLog::sf_InitTrace(nullptr, false);
    EXPECT_EQ(ReadTableParameters(table, "PrintHeight=0, PrintTurn=1, PrintWidth=99999999999", &set, "QVFilter.Test.1"),
              S_OK);
    EXPECT_EQ(set.printWidth, 100);  // malformed: the default
    EXPECT_EQ(set.printHeight, 1);   // clamped
    EXPECT_TRUE(set.printTurn);
    const std::string line = TraceLog::GetLastLogEntry();
    // The name carries its equals sign here, unlike the keys of a row table, because it is traced
    // as the record's reader gives it.
    EXPECT_NE(line.find("value of PrintWidth= out of range"), std::string::npos) << line;
    // An empty text resets the whole record, where a table of keys would have kept the members as
    // they were.
    EXPECT_EQ(ReadTableParameters(table, "", &set, "QVFilter.Test.1"), S_OK);
    EXPECT_FALSE(set.printTurn);  // an absent key gives its default too
    EXPECT_EQ(ReadTableParameters(table, nullptr, &set, "QVFilter.Test.1"), E_POINTER);

    char buffer[64] = "untouched";
    // The text has 44 characters and would fit into 49 with its null, so it is the minimum alone
    // that holds it back; 50 is the first length that writes.
    EXPECT_EQ(WriteTableParameters(table, &set, buffer, 49), S_OK);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(WriteTableParameters(table, &set, buffer, 50), S_OK);
    EXPECT_STREQ(buffer, "PrintWidth=100, PrintHeight=100, PrintTurn=0");
    EXPECT_EQ(WriteTableParameters(table, &set, nullptr, 50), E_POINTER);
}

}  // namespace
