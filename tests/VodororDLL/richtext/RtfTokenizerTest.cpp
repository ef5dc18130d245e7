// The RTF tokenizer: tokens, keyword lookup, parameters, bounds, the font
// and colour tables and the structural errors.
#include "VodororDLL/richtext/QVRtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A copy of what the reader holds after one token. All five fields take part in the comparison, so
// a wrong parameter or spelling fails as well as a wrong class.
struct Token {
    int cls;
    int major;
    int minor;
    int param;
    std::string text;
    bool operator==(const Token&) const = default;
};

// GoogleTest uses this to print the tokens of a failed comparison.
std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << "{" << t.cls << "," << t.major << "," << t.minor << "," << t.param << ",\"" << t.text << "\"}";
}

// Every token up to and with the end of input, as RTFGetToken gives them.
std::vector<Token> Tokens(const char* rtf) {
    QVRtf reader;
    reader.SetRTFText(rtf);
    std::vector<Token> tokens;
    for (;;) {
        const int cls = reader.RTFGetToken();
        // The minor code is kept for control words only and written as 0 for the rest, so expected
        // tokens need not name a value the other classes give no meaning to. The fields must be
        // copied at once, as the next call overwrites them.
        tokens.push_back({cls, reader.rtfMajor_, cls == QVRtf::rtfControl ? reader.rtfMinor_ : 0, reader.rtfParam,
                          reader.rtfTextBuf});
        if (cls == QVRtf::rtfEOF) return tokens;
    }
}

// The marker for a missing parameter differs from 0, so that \b and \b0 can be told apart: the
// first switches on, the second off.
constexpr int kNone = QVRtf::rtfNoParam;
constexpr int kText = QVRtf::rtfText;
constexpr int kCtl = QVRtf::rtfControl;

Token Text(int c) { return {kText, c, 0, kNone, std::string(1, static_cast<char>(c))}; }
Token Eof() { return {QVRtf::rtfEOF, 0, 0, kNone, ""}; }

TEST(RtfTokenizer, TokensOfSmallInputs) {
    struct Case {
        const char* rtf;
        std::vector<Token> tokens;
    };
    // For groups the major code is 0 at the opening brace and 1 at the closing one; for text it is
    // the character itself, from 0 to 255. So \'e4 and the raw byte 0xE4 both give 228 and differ
    // only in the recorded spelling.
    const Case cases[] = {
        {"{\\rtf1 A}",
         {{QVRtf::rtfGroup, 0, 0, kNone, "{"},
          {kCtl, QVRtf::rtfVersion, -1, 1, "\\rtf1"},
          Text('A'),
          {QVRtf::rtfGroup, 1, 0, kNone, "}"},
          Eof()}},
        {"\\b0\\b\\li-360", {{kCtl, QVRtf::rtfCharAttr, QVRtf::rtf_b, 0, "\\b0"},
                             {kCtl, QVRtf::rtfCharAttr, QVRtf::rtf_b, kNone, "\\b"},
                             {kCtl, QVRtf::rtfParAttr, QVRtf::rtf_li, -360, "\\li-360"},
                             Eof()}},
        // The second backslash starts the next token; a space ending a word
        // is dropped, other delimiters start the next token.
        {"\\par\\par x;\\b;", {{kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_par, kNone, "\\par"},
                               {kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_par, kNone, "\\par"},
                               Text('x'),
                               Text(';'),
                               {kCtl, QVRtf::rtfCharAttr, QVRtf::rtf_b, kNone, "\\b"},
                               Text(';'),
                               Eof()}},
        {"\\'e4\\'E4", {{kText, 228, 0, kNone, "\\'e4"}, {kText, 228, 0, kNone, "\\'E4"}, Eof()}},
        {"\\{\\}\\\\\\:", {{kText, '{', 0, kNone, "\\{"},
                           {kText, '}', 0, kNone, "\\}"},
                           {kText, '\\', 0, kNone, "\\\\"},
                           {kText, ':', 0, kNone, "\\:"},
                           Eof()}},
        // Raw line breaks never come out; an escaped one is a paragraph.
        {"a\r\nb\\\n", {Text('a'), Text('b'), {kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_par, kNone, "\\\n"}, Eof()}},
        {"\t\\tab", {{kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_tab, kNone, "\t"},
                     {kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_tab, kNone, "\\tab"},
                     Eof()}},
        // The character-attribute "cgrid" comes first and has no code.
        {"\\cgrid\\~\\*", {{kCtl, QVRtf::rtfCharAttr, -1, kNone, "\\cgrid"},
                          {kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_nobrkspace, kNone, "\\~"},
                          {kCtl, QVRtf::rtfSpecialChar, QVRtf::rtf_optdest, kNone, "\\*"},
                          Eof()}},
        {"\\xyz \\Par\\#", {{QVRtf::rtfUnknown, 0, 0, kNone, "\\xyz"},
                           {QVRtf::rtfUnknown, 0, 0, kNone, "\\Par"},
                           {QVRtf::rtfUnknown, 0, 0, kNone, "\\#"},
                           Eof()}},
        // Parameters saturate; a sign without digits is kept in the text.
        {"\\li99999999999\\li-99999999999\\fi-x",
         {{kCtl, QVRtf::rtfParAttr, QVRtf::rtf_li, 2147483647, "\\li99999999999"},
          {kCtl, QVRtf::rtfParAttr, QVRtf::rtf_li, -2147483647, "\\li-99999999999"},
          {kCtl, QVRtf::rtfParAttr, QVRtf::rtf_fi, kNone, "\\fi-"},
          Text('x'),
          Eof()}},
        // Input that ends inside an escape leaves the token unknown.
        {"\\", {{QVRtf::rtfUnknown, 0, 0, kNone, "\\"}, Eof()}},
        {"\\'e", {{QVRtf::rtfUnknown, 0, 0, kNone, "\\'e"}, Eof()}},
        {"\\b", {{kCtl, QVRtf::rtfCharAttr, QVRtf::rtf_b, kNone, "\\b"}, Eof()}},
        {"\xE4", {{kText, 0xE4, 0, kNone, "\xE4"}, Eof()}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.rtf), c.tokens) << c.rtf;
}

TEST(RtfTokenizer, EndOfInputRepeatsAndLongWordsAreCut) {
    QVRtf reader;
    reader.SetRTFText("");
    // Asking again after the end is allowed and gives the end once more, so a loop may look at it
    // twice.
    EXPECT_EQ(reader.RTFGetToken(), QVRtf::rtfEOF);
    EXPECT_EQ(reader.RTFGetToken(), QVRtf::rtfEOF);

    // A word longer than the token buffer is cut at 1,023 bytes (an unknown
    // word); its parameter and the next token are read as usual.
    const std::string word = "\\" + std::string(3000, 'b') + "12 x";
    // The three tokens are the cut word, the x and the end. The 12 is read as the parameter
    // although the letters before it no longer fitted, and the blank after it is dropped.
    const std::vector<Token> tokens = Tokens(word.c_str());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].cls, QVRtf::rtfUnknown);
    EXPECT_EQ(tokens[0].text.size(), 1023u);
    EXPECT_EQ(tokens[0].param, 12);
    EXPECT_EQ(tokens[1], Text('x'));
}

TEST(RtfTokenizer, PushBackAndPeek) {
    QVRtf reader;
    reader.SetRTFText("\\b1 x");
    EXPECT_THROW(reader.RTFUngetToken(), QVRtf::CRTFError);  // no current token
    // Peeking reads a token and pushes it back, so there is room for no other until it has been
    // fetched.
    EXPECT_EQ(reader.RTFPeekToken(), QVRtf::rtfControl);
    EXPECT_THROW(reader.RTFUngetToken(), QVRtf::CRTFError);  // one is pushed back already
    // The pushed-back token comes again with its parameter intact, and only the call after it
    // moves on to the x.
    EXPECT_EQ(reader.RTFGetToken(), QVRtf::rtfControl);
    EXPECT_EQ(reader.rtfParam, 1);
    EXPECT_EQ(reader.RTFGetToken(), QVRtf::rtfText);
    EXPECT_EQ(reader.rtfMajor_, 'x');

    reader.RTFSetToken(QVRtf::rtfControl, QVRtf::rtfParAttr, QVRtf::rtf_s, 3, "\\s");
    // The parameter is appended to the spelling, giving \s3; without a parameter the spelling
    // stays as passed.
    EXPECT_STREQ(reader.rtfTextBuf, "\\s3");
    EXPECT_TRUE(reader.RTFCheckCMM(QVRtf::rtfControl, QVRtf::rtfParAttr, QVRtf::rtf_s));
    reader.RTFSetToken(QVRtf::rtfControl, QVRtf::rtfParAttr, QVRtf::rtf_s, QVRtf::rtfNoParam, "\\s");
    EXPECT_STREQ(reader.rtfTextBuf, "\\s");
}

// Records the text characters that reach the handler.
class TextRecorder : public QVRtf {
public:
    std::string text;
    int unknown = 0;
    void ReadText(int major) override { text += static_cast<char>(major); }
    void ReadUnknown(int, int) override { ++unknown; }
};

TEST(RtfTokenizer, DestinationsAreSkippedOrReadOn) {
    TextRecorder reader;
    // The info, stylesheet and picture groups leave no text, while header and footnote are read on
    // like the body, which gives a, h, f and b. The one unknown word is \zz.
    reader.RTFRead(
        "{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\pict 0102}a{\\header h}{\\footnote f}"
        "{\\pntext x}\\zz b");
    EXPECT_EQ(reader.text, "ahfb");  // numbering text is passed over
    EXPECT_EQ(reader.unknown, 1);
}

// Stands in for a font that is missing or has no name, so that a comparison fails with a message
// instead of reading through a null pointer.
std::string FontName(QVRtf::RTFFont* font) { return font && font->rtfFName ? font->rtfFName : "(none)"; }

TEST(RtfTokenizer, BothFontTableLayouts) {
    // In the first layout each entry has braces of its own; in the second the entries follow one
    // another directly and end at the semicolon. Both must give the same table.
    for (const char* rtf : {"{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}",
                            "{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New Roman;}"}) {
        QVRtf reader;
        reader.RTFRead(rtf);
        EXPECT_EQ(FontName(reader.RTFGetFont(0)), "Arial") << rtf;
        EXPECT_EQ(FontName(reader.RTFGetFont(1)), "Times New Roman") << rtf;
        EXPECT_EQ(reader.RTFGetFont(1)->rtfFFamily, QVRtf::rtf_froman);
        EXPECT_EQ(FontName(reader.RTFGetFont(-1)), "Times New Roman");  // the entry read last
        EXPECT_EQ(reader.RTFGetFont(2), nullptr);
        // The list runs from the newest entry to the oldest, so font 1 points to font 0, and font
        // 0 ends the list.
        EXPECT_EQ(reader.RTFGetFont(1)->rtfNextFont, reader.RTFGetFont(0));
        EXPECT_EQ(reader.RTFGetFont(0)->rtfNextFont, nullptr);
    }
}

// Replaces every font-table name.
class FontRenamer : public QVRtf {
public:
    // The name comes by reference, and what is left in it is what the table stores, so Foo is
    // found as <Foo> afterwards.
    void CheckFontName(WyString& name) override { name = WyString("<") + name + ">"; }
};

TEST(RtfTokenizer, FontNamesAlternatesAndCuts) {
    QVRtf reader;
    // Font 0 has no name and gets Arial. In font 1 the panose group stands before the name and
    // must not become part of it, while the group after it gives the alternate name.
    reader.RTFRead("{\\fonttbl{\\f0\\fnil ;}{\\f1\\fswiss{\\*\\panose 02}Arial{\\*\\falt Helvetica};}}");
    EXPECT_EQ(FontName(reader.RTFGetFont(0)), "Arial");
    EXPECT_EQ(reader.RTFGetFont(0)->rtfFAltName, nullptr);
    EXPECT_EQ(FontName(reader.RTFGetFont(1)), "Arial");
    ASSERT_NE(reader.RTFGetFont(1)->rtfFAltName, nullptr);
    EXPECT_STREQ(reader.RTFGetFont(1)->rtfFAltName, "Helvetica");

    const std::string longName = "{\\fonttbl{\\f0\\fnil " + std::string(5000, 'n') + ";}}";
    // Sets the reader back before its second text, so that font 0 is the long name and nothing
    // from the first table.
    reader.RTFInit();
    reader.RTFRead(longName.c_str());
    EXPECT_EQ(FontName(reader.RTFGetFont(0)).size(), 1023u);

    FontRenamer renamer;
    // Numbers need not start at 0 or be in sequence; a font is looked up by the number it was
    // declared with.
    renamer.RTFRead("{\\fonttbl{\\f3\\fnil Foo;}{\\f4\\fnil ;}}");
    EXPECT_EQ(FontName(renamer.RTFGetFont(3)), "<Foo>");
    EXPECT_EQ(FontName(renamer.RTFGetFont(4)), "Arial");  // empty names are not checked
}

TEST(RtfTokenizer, ColourTable) {
    QVRtf reader;
    reader.RTFRead("{\\colortbl;\\red255\\green0\\blue0;\\blue7;}");
    // The semicolon straight after \colortbl closes an empty entry. Its -1 values mean that no
    // colour was given, which is different from black, and it takes number 0, so the red one is
    // number 1.
    const QVRtf::RTFColor* first = reader.RTFGetColor(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rtfCRed, -1);
    EXPECT_EQ(first->rtfCGreen, -1);
    EXPECT_EQ(first->rtfCBlue, -1);
    const QVRtf::RTFColor* red = reader.RTFGetColor(1);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->rtfCRed, 255);
    EXPECT_EQ(red->rtfCGreen, 0);
    EXPECT_EQ(red->rtfCBlue, 0);
    EXPECT_EQ(reader.RTFGetColor(2)->rtfCBlue, 7);
    // The last entry names only blue; the parts left out stay at -1 and do not become 0.
    EXPECT_EQ(reader.RTFGetColor(2)->rtfCRed, -1);
    // As with fonts, -1 asks for the entry read last.
    EXPECT_EQ(reader.RTFGetColor(-1), reader.RTFGetColor(2));
    EXPECT_EQ(reader.RTFGetColor(3), nullptr);
}

TEST(RtfTokenizer, StructuralErrorsThrowOneMessage) {
    const char* const broken[] = {
        "{\\fonttbl x}",                           // layout undetermined
        "{\\fonttbl{\\f0\\fnil A;}\\f1\\fnil B;}",  // a grouped table without "{"
        "{\\fonttbl{\\fswiss A;}}",                // no font number
        "{\\fonttbl{\\f0 Arial;}}",                // no family
        "{\\fonttbl{\\f0\\fnil Arial;x}}",         // no "}" after the entry
        "{\\fonttbl{\\f0\\fnil Arial",             // end of input inside the table
        "{\\fonttbl{\\f0\\fnil Arial{\\*\\falt B",  // ... inside an alternate name
        "{\\colortbl;\\red255\\b;}",               // malformed entry
        "{\\colortbl;\\red255",                    // end of input inside an entry
    };
    for (const char* rtf : broken) {
        // Each input gets a new reader, because an error leaves the old one in the middle of a
        // table.
        QVRtf reader;
        try {
            reader.RTFRead(rtf);
            ADD_FAILURE() << "no error for " << rtf;
        } catch (const QVRtf::CRTFError& error) {
            // All kinds of broken structure share one message, so a caller cannot tell from it
            // what was wrong.
            EXPECT_STREQ(error.GetMessage(), "RTF Parser Exception: RTF Parsing Error") << rtf;
        }
    }
}

TEST(RtfTokenizer, DeepNestingIsCountedNotRecursed) {
    std::string rtf = "{\\info";
    rtf += std::string(200000, '{');
    rtf += "x";
    // One closing brace more than was opened in the line above, for the group of \info itself. The
    // y then stands outside the skipped group and must be read, while the x inside must not; a
    // count off by one would lose the y.
    rtf += std::string(200001, '}');
    rtf += "y";
    TextRecorder reader;
    reader.RTFRead(rtf.c_str());
    EXPECT_EQ(reader.text, "y");
}

}  // namespace
