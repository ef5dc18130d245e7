#include "Sources/QVCommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class QVCommandLineTest : public testing::Test {
protected:
    void SetUp() override { QVCommandLine::ClearStaticCommandLine(); }
    void TearDown() override { QVCommandLine::ClearStaticCommandLine(); }

    // The value of `name` through a buffer of `size`, or "<none>".
    static std::string Lookup(const char* name, int size = 64) {
        std::string buffer(static_cast<size_t>(size), 'x');
        QVCommandLine cmd;
        const int result = cmd.GetStringParameter(buffer.data(), size, name);
        if (result == 0) {
            EXPECT_EQ(buffer[0], '\0');
            return "<none>";
        }
        EXPECT_EQ(result, static_cast<int>(std::string(buffer.c_str()).size()) + 1);
        return buffer.c_str();
    }
};

TEST_F(QVCommandLineTest, FindsNamedParametersAndPassesOverOtherWords) {
    QVCommandLine::UseStaticCommandLine(R"("C:\p.exe" Wnd=Normal cwd = "C:\My Dir" product=X)");
    QVCommandLine cmd;
    char buffer[32];
    EXPECT_EQ(cmd.GetStringParameter(buffer, sizeof buffer, "cwd"), 10);
    EXPECT_STREQ(buffer, R"(C:\My Dir)");

    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"WND", "Normal"}, {"product", "X"}, {"C:\\p.exe", "<none>"}, {"Dir", "<none>"}, {"cw", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lookup(c.name), c.value) << c.name;
}

TEST_F(QVCommandLineTest, WordSyntax) {
    const struct {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"a==b", "a", "b"},                 // several '='
        {"a=b=c", "a", "b"},                // an unquoted value ends at '='
        {"a=b=c", "b", "<none>"},           // ... and is no name for what follows
        {"plain \"q w\" a=1", "a", "1"},    // quoted words without '=' are passed over
        {"\"n m\"=\"v w\"", "n m", "v w"},  // quoted names and values
        {"a=\"open", "a", "<none>"},        // a value without closing quote ends the scan
        {"\"open a=1", "a", "<none>"},      // so does such a word
        {"a=\"\" b=2", "a", ""},            // an empty quoted value
        {"a=1 x=", "x", ""},                // a value cut off by the end is empty
        {"x==", "x", ""},                   // ... also after several '='
        {"x= \t", "x", ""},                 // ... and after blanks
        {"x= =b", "x", ""},                 // a value ended by '=' is empty
        {"x= b=2", "x", "b"},               // blanks before a value are skipped
        {"\ta\t=\t7\t", "a", "7"},          // tabs count as blanks
    };
    for (const auto& c : cases) {
        QVCommandLine::ClearStaticCommandLine();
        QVCommandLine::UseStaticCommandLine(c.line);
        EXPECT_EQ(Lookup(c.name), c.value) << c.line;
    }
}

TEST_F(QVCommandLineTest, ValueThatDoesNotFitIsPassedOver) {
    QVCommandLine::UseStaticCommandLine("x=12345 x=1234 x=99");
    EXPECT_EQ(Lookup("x", 5), "1234");
    EXPECT_EQ(Lookup("x", 3), "99");
    EXPECT_EQ(Lookup("x", 2), "<none>");
    EXPECT_EQ(Lookup("x", 6), "12345");

    QVCommandLine cmd;
    EXPECT_EQ(cmd.GetStringParameter(nullptr, 0, "x"), 6);  // the size the first match needs
    EXPECT_EQ(cmd.GetStringParameter(nullptr, 0, "y"), 0);
}

TEST_F(QVCommandLineTest, LongParameters) {
    QVCommandLine::UseStaticCommandLine("n=42 neg=-7 text=abc big=99999999999");
    QVCommandLine cmd;
    EXPECT_EQ(cmd.GetLongParameter("n", 5), 42);
    EXPECT_EQ(cmd.GetLongParameter("neg", 5), -7);
    EXPECT_EQ(cmd.GetLongParameter("text", 5), 0);
    EXPECT_EQ(cmd.GetLongParameter("big", 5), 2147483647);
    EXPECT_EQ(cmd.GetLongParameter("missing", 5), 5);
}

TEST_F(QVCommandLineTest, AddedParametersOverrideEarlierOnes) {
    QVCommandLine::UseStaticCommandLine(R"("C:\p.exe" cwd=C:\old n=1)");
    QVCommandLine::AddParameter("cwd", R"(D:\x)");
    QVCommandLine::AddParameter("n", 2);
    EXPECT_EQ(Lookup("cwd"), R"(D:\x)");
    EXPECT_EQ(QVCommandLine().GetLongParameter("n", 0), 2);

    // A second static line goes in front of the first.
    QVCommandLine::UseStaticCommandLine("cwd=E:\\y");
    EXPECT_EQ(Lookup("cwd"), "E:\\y");
    EXPECT_EQ(Lookup("n"), "2");
}

TEST_F(QVCommandLineTest, AddParameterStartsFromTheProcessCommandLine) {
    // The test program's own arguments hold no such name.
    EXPECT_EQ(Lookup("ozmarTestValue"), "<none>");
    QVCommandLine::AddParameter("ozmarTestValue", "with blank");
    EXPECT_EQ(Lookup("ozmarTestValue"), "with blank");
    QVCommandLine::ClearStaticCommandLine();
    EXPECT_EQ(Lookup("ozmarTestValue"), "<none>");
}

}  // namespace
