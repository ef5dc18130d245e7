#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/mfc/WinApp.h"

namespace {

std::string OptionTextOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "program");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return platform::OptionText(static_cast<int>(argv.size()), argv.data());
}

// The arguments arrive in UTF-8 and are handed on in Windows-1252, as every
// other name from outside is.
TEST(OptionText, ConvertsTheArgumentsFromUtf8) {
    EXPECT_EQ(OptionTextOf({"Key", "\u00DCn\u00EFc\u00F6d\u00E9/Sample.cas", "Server=None"}),
              "Key \334n\357c\366d\351/Sample.cas Server=None");
    EXPECT_EQ(OptionTextOf({"\u00E9.cas", "cwd=/Pr\u00E9sentations 2\u20AC"}),
              "\351.cas cwd=\"/Pr\351sentations 2\200\"");
}

// An argument that Windows-1252 cannot hold is refused with its number, its
// text and the reason, never passed on altered.
TEST(OptionText, RefusesAnArgumentItCannotHoldAndNamesIt) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> named;  // parts of the message
    } cases[] = {
        {{"Key", "\u03A9mega.cas"}, {"Argument 2", "\"?mega.cas\"", "U+03A9"}},
        {{"Key", "ok.cas", "FirstPageParam1=\U0001F600"}, {"Argument 3", "FirstPageParam1=?", "U+1F600"}},
        {{"bad\377.cas"}, {"Argument 1", "\"bad?.cas\"", "byte 0xFF at offset 3 is not UTF-8"}},
    };
    for (const auto& c : cases) {
        try {
            OptionTextOf(c.arguments);
            ADD_FAILURE() << "accepted: " << c.arguments.back();
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            for (const std::string& part : c.named) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

}  // namespace
