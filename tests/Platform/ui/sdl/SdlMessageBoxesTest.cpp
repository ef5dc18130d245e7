/*
 * Checks how a MessageBox type word becomes the layout of an SDL box: its buttons with their keys,
 * the answer for a closed box, and the icon. The layout is plain data, so no box is opened here.
 * Each button is flattened to a short string, which lets a whole row be compared at once and read
 * easily when it differs.
 */
#include "Platform/ui/sdl/SdlMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::SdlBoxIcon;

// "answer:label" per button, R for Return, E for Escape.
std::vector<std::string> Buttons(UINT type) {
    std::vector<std::string> out;
    for (const platform::ui::SdlBoxButton& button : platform::ui::SdlMessageBoxLayout(type).buttons) {
        out.push_back(std::to_string(button.answer) + ":" + button.label + (button.returnKey ? " R" : "") +
                      (button.escapeKey ? " E" : ""));
    }
    return out;
}

TEST(SdlMessageBoxes, ButtonsLeftToRightWithReturnOnTheDefaultAndEscapeOnCancel) {
    struct Case {
        UINT type;
        std::vector<std::string> buttons;
        // Cancel's answer where the box has that button, otherwise the default button's: MB_YESNO
        // with MB_DEFBUTTON2 gives IDNO.
        int closed;
    } cases[] = {
        {MB_OK, {"1:OK R E"}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {"1:OK", "2:Cancel R E"}, IDCANCEL},
        {MB_YESNO, {"6:Yes R", "7:No"}, IDYES},  // no Escape: the box wants a choice
        {MB_YESNO | MB_DEFBUTTON2, {"6:Yes", "7:No R"}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {"6:Yes", "7:No R", "2:Cancel E"}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {"3:Abort", "4:Retry", "5:Ignore R"}, IDIGNORE},
        {MB_RETRYCANCEL, {"4:Retry R", "2:Cancel E"}, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON4, {"2:Cancel R E", "10:Try Again", "11:Continue"}, IDCANCEL},
        {MB_OK | MB_HELP, {"1:OK R E", "9:Help"}, IDOK},
        {0x0000000Fu, {"1:OK R E"}, IDOK},  // an unknown type: OK
    };
    // A default past the last button falls back to the first: MB_DEFBUTTON4 on three buttons puts
    // Return on Cancel, which has Escape as well.
    for (const Case& c : cases) {
        EXPECT_EQ(Buttons(c.type), c.buttons) << std::hex << c.type;
        EXPECT_EQ(platform::ui::SdlMessageBoxLayout(c.type).closedAnswer, c.closed) << std::hex << c.type;
    }
}

TEST(SdlMessageBoxes, IconsBecomeSdlsErrorWarningAndInformationBoxes) {
    EXPECT_EQ(platform::ui::SdlMessageBoxLayout(MB_OK).icon, SdlBoxIcon::none);
    EXPECT_EQ(platform::ui::SdlMessageBoxLayout(MB_OK | MB_ICONERROR).icon, SdlBoxIcon::error);
    EXPECT_EQ(platform::ui::SdlMessageBoxLayout(MB_YESNO | MB_ICONWARNING).icon, SdlBoxIcon::warning);
    // A question has no icon of its own among these and shares the information one.
    EXPECT_EQ(platform::ui::SdlMessageBoxLayout(MB_YESNO | MB_ICONQUESTION).icon, SdlBoxIcon::information);
    EXPECT_EQ(platform::ui::SdlMessageBoxLayout(MB_OK | MB_ICONINFORMATION).icon, SdlBoxIcon::information);
}

}  // namespace
