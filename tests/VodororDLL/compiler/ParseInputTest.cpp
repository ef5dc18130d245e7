// The parser base: inputs (files, streams, markers, file lists), where its
// messages go, and its fatal errors, inputs that cannot be read among them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ios>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectFileParser.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

// An input whose reads fail once its text is read, as a file on a disk that
// went away does: the read throws what a file buffer throws.
class FailingReads : public std::istream {
public:
    explicit FailingReads(std::string text) : std::istream(nullptr), buffer_(std::move(text)) { rdbuf(&buffer_); }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::string text) : text_(std::move(text)) {
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }

    protected:
        int_type underflow() override {
            throw std::ios_base::failure("read failed", std::make_error_code(std::errc::io_error));
        }

    private:
        std::string text_;
    };
    Buffer buffer_;
};

class ParseInput : public testing::Test {
protected:
    std::string English(const char* label) {
        LocString* string = project->GetLocString(label);
        return string != nullptr ? std::string(string->GetChoice(LocString::English)) : std::string("<none>");
    }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
};

TEST_F(ParseInput, AStrayCharacterInAFileNamesTheFileAndLine) {
    std::string script = "PAGE() = IGNOREKEYBOARD\r\n";
    for (int line = 2; line < 12; ++line) script += "// line\r\n";
    script += "   #\r\n";
    std::filesystem::create_directory(folder / "Scripts");
    testsupport::WriteFile(folder / "Scripts/f.pag", script);
    DynaPage page(nullptr);
    pages parser;
    parser.SetProject(project.get());
    parser.SetPage(&page);
    // Windows separators and another letter case find the file.
    const std::string name = folder.SystemName("SCRIPTS\\F.PAG");
    parser.SetInfile(name.c_str(), nullptr);
    parser.m_bErrorBox = 0;
    platform::DebugMonitorCapture monitor;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parser.yyparse(), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The file as a person finds it, '/' between its folders.
    EXPECT_EQ(printed, Parse::DisplayName(name.c_str()) + ":12: expected ',' or one of 17 other words "
                       "before '#'\n");
    EXPECT_TRUE(compiler_tests::Same(parser.GetLastError(), {1, 12, 4, 12, 4}));
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0].first, "VodororDLL_Parse");
    EXPECT_EQ(monitor.Entries()[0].second, printed);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(page.GetIgnoreKeyboard());
}

TEST_F(ParseInput, WithTheSwitchOnMessagesGoToAMessageBox) {
    strings parser;
    parser.SetProject(project.get());
    parser.SetIStream(*new std::istringstream("A = ENGLISH('a');"));
    platform::DebugMonitorCapture monitor;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parser.yyparse(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string message = "istream:1: expected ENDOFFILE or a name without quotes before the end of the file\n";
    EXPECT_EQ(boxes.Shown()[0].text, message);
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0].second, message);
}

TEST_F(ParseInput, AMissingFileIsFatal) {
    strings parser;
    const std::string path = folder / "missing.str";
    EXPECT_THROW(parser.SetInfile(path.c_str(), nullptr), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "File not found: " + path + "\n");
}

TEST_F(ParseInput, AFolderIsFatalNamingItTheLineAndTheReason) {
    std::filesystem::create_directory(folder / "page.pag");
    const std::string name = folder / "page.pag";
    const std::string message =
        name + ":1: file cannot be read: " + std::make_error_code(std::errc::is_a_directory).message() + "\n";
    DynaPage page(nullptr);
    pages parser;
    parser.SetProject(project.get());
    parser.SetPage(&page);
    parser.SetInfile(name.c_str(), nullptr);
    EXPECT_THROW(parser.yyparse(), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, message);
    // Skipping the lines up to a marker reads the file too.
    strings table;
    EXPECT_THROW(table.SetInfile(name.c_str(), "#START"), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, message);
}

// A read that fails part way ends the input there: the parse stops, frees
// what its stacks hold (the sanitizers watch), keeps what was complete, and
// then raises the error naming the input and the line it reached.
TEST_F(ParseInput, AReadThatFailsPartWayIsFatalOnceTheParseHasFreedItsStacks) {
    DynaPage page(nullptr);
    BaseObject object{"Hero"};
    strings table;
    table.SetProject(project.get());
    pages script;
    script.SetProject(project.get());
    script.SetPage(&page);
    sequenzen sequences;
    sequences.SetBaseObject(&object);
    projekte projectFile;
    basisobjekte baseObjectFile;
    const struct {
        const char* grammar;
        Parse* parser;
        const char* text;
    } cases[] = {
        {"string table", &table, "A = ENGLISH('a');\nB = GERMAN('b' \"c"},
        {"page script", &script, "PAGE() = IGNOREKEYBOARD\nMENU('m') = TOPPICS('a', 'b'"},
        {"sequence script", &sequences, "'a' = DIE\n'b' = SEQ('p', RAND('q'"},
        {"project file", &projectFile, "PROJECT('s') = FILENAME('s.car')\nFONT('f') = PREFIX('p'"},
        {"base-object file", &baseObjectFile, "BASEOBJECT('b') = FILENAME('b')\n, {'p', 'p.bmp'"},
    };
    const std::string message =
        "istream:2: file cannot be read: " + std::make_error_code(std::errc::io_error).message() + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grammar);
        boxes.Clear();
        c.parser->m_bErrorBox = 0;
        c.parser->SetInteractive(1);  // a character per read: the text is read before the failure
        c.parser->SetIStream(*new FailingReads(c.text));
        testing::internal::CaptureStdout();
        EXPECT_THROW(c.parser->yyparse(), CUserException);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no syntax error is reported";
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, message);
    }
    EXPECT_EQ(English("A"), "a");
    EXPECT_TRUE(page.GetIgnoreKeyboard());
    EXPECT_NE(object.Frames("a"), nullptr);
}

TEST_F(ParseInput, AMarkerSkipsUpToItsLineAndTheNextLineIsLineOne) {
    testsupport::WriteFile(folder / "t.str", "garbage (\n#START here\r\nA = ENGLISH('a')\n#\n");
    strings parser;
    parser.SetProject(project.get());
    parser.m_bErrorBox = 0;
    parser.SetInfile((folder / "t.str").c_str(), "#START");
    testing::internal::CaptureStdout();
    EXPECT_EQ(parser.yyparse(), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, folder / "t.str" + ":2: expected ';' or ',' before '#'\n");
    EXPECT_EQ(parser.GetLastError().firstLine, 2);
}

TEST_F(ParseInput, FileListsGoOnWithTheNextFile) {
    testsupport::WriteFile(folder / "a.str", "A = ENGLISH('a');\n");
    testsupport::WriteFile(folder / "b.str", "skip\n--\nB = ENGLISH('b'); ENDOFFILE\n");
    const std::string a = folder / "a.str";
    const std::string b = folder / "b.str";
    const char* names[] = {a.c_str(), b.c_str(), nullptr};
    const char* markers[] = {nullptr, "--", nullptr};
    strings parser;
    parser.SetProject(project.get());
    parser.m_bErrorBox = 0;
    parser.SetInfiles(names, markers);
    EXPECT_EQ(parser.yyparse(), 0);
    EXPECT_EQ(English("A"), "a");
    EXPECT_EQ(English("B"), "b");
}

TEST_F(ParseInput, CarriageReturnsBeforeLineFeedsAreNotText) {
    strings parser;
    parser.SetProject(project.get());
    const compiler_tests::ParseRun run =
        compiler_tests::Run(parser, "A = ENGLISH('one\r\ntwo'),\r\n GERMAN(\"x\r\n); ENDOFFILE\r\n");
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(English("A"), "one\ntwo");
    EXPECT_EQ(run.printed, "istream:3: quote not closed: a text in double quotes must end on the line it starts\n");
}

// The input is read in blocks; a carriage return before a line feed is
// dropped wherever the blocks end, one not before a line feed is kept, and
// one character at a time reads the same text.
TEST_F(ParseInput, BlocksOfEverySizeDropTheSameCarriageReturns) {
    const std::string text = "a\r\nb\r\r\n\rc\r\n\r\n\r";
    const std::string expected = "a\nb\r\n\rc\n\n\r";
    for (int block = 1; block <= 8; ++block) {
        for (int interactive = 0; interactive <= 1; ++interactive) {
            SCOPED_TRACE(testing::Message() << "block " << block << (interactive ? " interactive" : ""));
            strings parser;
            parser.SetInteractive(interactive);
            parser.SetIStream(*new std::istringstream(text));
            std::string read;
            char buffer[8];
            for (int got; (got = parser.ReadInput(buffer, block)) > 0;) {
                EXPECT_LE(got, block);
                read.append(buffer, static_cast<size_t>(got));
            }
            EXPECT_EQ(read, expected);
            EXPECT_EQ(parser.ReadInput(buffer, block), 0);
        }
    }
}

// A file is read as its editor wrote it, in UTF-8 or in Windows-1252: a
// UTF-8 letter that the code page has comes out as its one byte wherever the
// blocks end, any other byte as it stands.  A stream handed in holds the
// system's own text and is read byte for byte.
TEST_F(ParseInput, AFileInUtf8OrWindows1252ReadsAsTheSameLetters) {
    const std::string letters = "Fu\xDFweg \x80\n\xD6l!";  // "Fußweg €", "Öl!" (Windows-1252)
    const struct {
        const char* what;
        std::string written;
        std::string read;
    } cases[] = {
        {"UTF-8", "Fu\xC3\x9Fweg \xE2\x82\xAC\r\n\xC3\x96l!", letters},
        {"Windows-1252", "Fu\xDFweg \x80\r\n\xD6l!", letters},
        // An arrow (no Windows-1252 form), a lead byte cut short, one before
        // no continuation byte, a lone continuation byte, the "Ã©" of
        // Windows-1252 that is also UTF-8.
        {"other bytes", "\xE2\x86\x92 \xC3 \xC3(\x9F \xC3\xA9", "\xE2\x86\x92 \xC3 \xC3(\x9F \xE9"},
    };
    for (const auto& c : cases) {
        const std::string file = folder / "t.str";
        testsupport::WriteFile(file, c.written);
        for (int block = 1; block <= 8; ++block) {
            for (int interactive = 0; interactive <= 1; ++interactive) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", block " << block << (interactive ? " interactive" : ""));
                strings parser;
                parser.SetInteractive(interactive);
                parser.SetInfile(file.c_str(), nullptr);
                std::string read;
                char buffer[8];
                for (int got; (got = parser.ReadInput(buffer, block)) > 0;) {
                    EXPECT_LE(got, block);
                    read.append(buffer, static_cast<size_t>(got));
                }
                EXPECT_EQ(read, c.read);
            }
        }
    }
    strings parser;
    parser.SetIStream(*new std::istringstream("Fu\xC3\x9Fweg"));
    char buffer[16];
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(parser.ReadInput(buffer, sizeof buffer))), "Fu\xC3\x9Fweg");
}

// Token locations: the first character's line and column, and those of the
// last, for tokens with and without line feeds anywhere in them, as a walk
// over every character counts them.
TEST_F(ParseInput, TokenLocationsCountLinesAndColumns) {
    const char* const tokens[] = {"x", "abc", "\n", "\n\n", "a\nbc", "ab\n", "\nab", "a\n\nb\nxyz", ""};
    strings parser;
    Parse::YYLTYPE walked = parser.Location();
    for (int round = 0; round < 3; ++round) {
        for (const char* token : tokens) {
            SCOPED_TRACE(testing::PrintToString(std::string(token)));
            const int length = static_cast<int>(std::strlen(token));
            for (int i = 0; i < length; ++i) {
                if (token[i] == '\n') {
                    ++walked.last_line;
                    walked.last_column = 0;
                } else {
                    ++walked.last_column;
                }
                if (i == 0) {
                    walked.first_line = walked.last_line;
                    walked.first_column = walked.last_column;
                }
            }
            const Parse::YYLTYPE& got = parser.Advance(token, length);
            EXPECT_EQ(got.first_line, walked.first_line);
            EXPECT_EQ(got.first_column, walked.first_column);
            EXPECT_EQ(got.last_line, walked.last_line);
            EXPECT_EQ(got.last_column, walked.last_column);
        }
    }
}

TEST_F(ParseInput, AnEmptyInputIsTheEndAtOnce) {
    strings parser;
    const compiler_tests::ParseRun run = compiler_tests::Run(parser, "");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.printed, "istream:1: expected ENDOFFILE or a name without quotes before the end of the file\n");
    pages pageParser;
    DynaPage page(nullptr);
    pageParser.SetPage(&page);
    EXPECT_EQ(compiler_tests::Run(pageParser, "").result, 0) << "a page may be empty";
}

}  // namespace
