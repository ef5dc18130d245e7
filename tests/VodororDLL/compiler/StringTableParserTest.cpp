// The string-table grammar: labels with their translations into a project.
#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using compiler_tests::ParseRun;

class StringTables : public testing::Test {
protected:
    // Each call gets a new parser but the same fixture project, so a second Parse in one test adds
    // to what the first one left.
    ParseRun Parse(const std::string& text) {
        strings parser;
        parser.SetProject(project.get());
        return compiler_tests::Run(parser, text);
    }
    std::string Text(const char* label, LocString::Language language) {
        LocString* string = project->GetLocString(label);
        return string != nullptr ? std::string(string->GetChoice(language)) : std::string("<none>");
    }

    testing_projects::ProjectPtr project = testing_projects::MakeProject();
};

TEST_F(StringTables, EntriesSetTheirTranslations) {
    // The C++ escapes hand the parser a backslash and an n, and it must turn these two characters
    // into one line feed for the German text to match.
    const ParseRun run = Parse("HELLO = ENGLISH('Hello'), GERMAN(\"Hallo\\n\"); ENDOFFILE");
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(project->GetLocStringListPtr()->size(), 1u);
    EXPECT_EQ(Text("HELLO", LocString::English), "Hello");
    EXPECT_EQ(Text("HELLO", LocString::German), "Hallo\n");
}

TEST_F(StringTables, TextsJoinAndEveryLanguageHasItsKeyword) {
    // Keywords match in upper, lower and mixed case, and texts join across both kinds of quotes:
    // 'a' 'b' "c" becomes abc. Comments and a CR LF line end may stand between entries.
    const ParseRun run = Parse(
        "// a table\n"
        "A = english('a' 'b' \"c\"), FRENCH('f'), Italian('i'), SPANISH('s'), PORTUGUESE('p'), DUTCH('d'),\n"
        "    GERMAN('first'), GERMAN('second');\r\n"
        "/* comment */ ENGLISHTEXT = ENGLISH(\"\"); EndOfFile");
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(Text("A", LocString::English), "abc");
    EXPECT_EQ(Text("A", LocString::French), "f");
    EXPECT_EQ(Text("A", LocString::Italian), "i");
    EXPECT_EQ(Text("A", LocString::Spanish), "s");
    EXPECT_EQ(Text("A", LocString::Portuguese), "p");
    EXPECT_EQ(Text("A", LocString::Dutch), "d");
    EXPECT_EQ(Text("A", LocString::German), "second") << "the later translation wins";
    EXPECT_NE(project->GetLocString("ENGLISHTEXT"), nullptr) << "a longer word is a label";
}

TEST_F(StringTables, ALabelDefinedTwiceKeepsBoth) {
    ASSERT_EQ(Parse("HELLO = ENGLISH('one'); HELLO = ENGLISH('two'); ENDOFFILE").result, 0);
    // The newer entry takes the plain label; the older one stays reachable under the label with "
    // alt" added.
    EXPECT_EQ(Text("HELLO", LocString::English), "two");
    EXPECT_EQ(Text("HELLO alt", LocString::English), "one");
}

TEST_F(StringTables, OnlyTheEndKeywordAddsNothing) {
    EXPECT_EQ(Parse("ENDOFFILE").result, 0);
    EXPECT_TRUE(project->GetLocStringListPtr()->empty());
}

TEST_F(StringTables, LongTranslationsAndManyEntriesParse) {
    std::string table = "LONG = ENGLISH(\"" + std::string(20000, 'x') + "\");\n";
    for (int i = 0; i < 2000; ++i) table += "L" + std::to_string(i) + " = ENGLISH('t');\n";
    table += "ENDOFFILE";
    const ParseRun run = Parse(table);
    ASSERT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(Text("LONG", LocString::English).size(), 20000u);
    EXPECT_EQ(project->GetLocStringListPtr()->size(), 2001u);
}

TEST_F(StringTables, SyntaxErrorsNameWhatWasFoundAndExpected) {
    struct Case {
        const char* text;
        const char* message;
        // Parse before :: finds the type although the fixture has a method of that name, because
        // lookup there ignores functions.
        Parse::PARSEERROR error;
    };
    const Case cases[] = {
        {"HELLO = ENGLISH('Hello');", "istream:1: expected ENDOFFILE or a name without quotes before the end of the file\n",
         {1, 1, 24, 1, 24}},
        {"= ENGLISH('x'); ENDOFFILE", "istream:1: expected ENDOFFILE or a name without quotes before '='\n",
         {1, 1, 0, 1, 0}},
        // The semicolon left out at the end of line 1.
        {"A = ENGLISH('x')\nB = ENGLISH('y'); ENDOFFILE",
         "istream:1: expected ';' or ',' before B on line 2\n", {1, 2, 1, 2, 1}},
        {"A = KLINGON('x'); ENDOFFILE", "istream:1: KLINGON does not belong here\n", {1, 1, 4, 1, 10}},
        {"A = ENGLISH('x') # ; ENDOFFILE", "istream:1: expected ';' or ',' before '#'\n",
         {1, 1, 17, 1, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParseRun run = Parse(c.text);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.printed, c.message);
        EXPECT_TRUE(compiler_tests::Same(run.error, c.error))
            << run.error.code << " " << run.error.firstLine << " " << run.error.firstColumn << " "
            << run.error.lastLine << " " << run.error.lastColumn;
    }
}

TEST_F(StringTables, AnOpenQuoteIsReportedAndTheStringClosedAtTheLineEnd) {
    const ParseRun run = Parse("A = ENGLISH(\"open\n); ENDOFFILE");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.printed, "istream:1: quote not closed: a text in double quotes must end on the line it starts\n");
    EXPECT_EQ(Text("A", LocString::English), "open");
}

TEST_F(StringTables, EntriesBeforeAnErrorStayInTheProject) {
    // C stands where a semicolon or comma has to follow, so the parse fails there, yet B has
    // already reached the project.
    EXPECT_EQ(Parse("A = ENGLISH('a'); B = ENGLISH('b') C").result, 1);
    EXPECT_EQ(Text("A", LocString::English), "a");
    EXPECT_EQ(Text("B", LocString::English), "b");
}

TEST_F(StringTables, EveryPrefixOfATableIsAcceptedOrRefusedWithoutLoss) {
    // Cut anywhere, the label taken into its entry, the texts being joined
    // and the double-quoted text being built are each freed once (the
    // sanitizers watch), and the complete entries stay.
    const std::string table =
        "A = ENGLISH('one' \"two\" 'three'), GERMAN(\"x\" \"\");\r\nB = FRENCH(\"f\"), DUTCH('d'); ENDOFFILE";
    ASSERT_EQ(Parse(table).result, 0);
    for (size_t length = 0; length < table.size(); ++length) {
        SCOPED_TRACE(table.substr(0, length));
        // Each cut needs its own project: the fixture's one already holds A from the full parse
        // above and would hide a lost entry.
        testing_projects::ProjectPtr cut = testing_projects::MakeProject();
        strings parser;
        parser.SetProject(cut.get());
        const ParseRun run = compiler_tests::Run(parser, table.substr(0, length));
        // Even the longest prefix ends in ENDOFFIL, which is not the end keyword, so every cut
        // must fail.
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.error.code, 1) << run.printed;
        // Past this position the prefix holds the whole first entry with its semicolon and at
        // least the B after it.
        if (length > table.find("B =")) {
            EXPECT_NE(cut->GetLocString("A"), nullptr);
        }
    }
}

}  // namespace
