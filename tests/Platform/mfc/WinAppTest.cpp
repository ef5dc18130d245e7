/*
 * Checks that the current application is the most recently constructed one still alive, and that
 * its message hook decides whether a key is consumed.
 */
#include <gtest/gtest.h>

#include "Platform/mfc/WinApp.h"

namespace {

class KeyEater final : public CWinApp {
public:
    BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_KEYDOWN ? TRUE : FALSE; }
};

TEST(WinApp, TheNewestApplicationAliveAnswersAndTheBaseTakesNothing) {
    EXPECT_EQ(AfxGetApp(), nullptr);  // a host that made none: nothing is consumed
    MSG key{nullptr, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    {
        CWinApp base;
        EXPECT_EQ(AfxGetApp(), &base);
        EXPECT_FALSE(AfxGetApp()->PreTranslateMessage(&key));
        {
            // While it lives, this object hides base; its destruction makes base current again.
            KeyEater eater;
            EXPECT_EQ(AfxGetApp(), &eater);
            EXPECT_TRUE(AfxGetApp()->PreTranslateMessage(&key));
        }
        EXPECT_EQ(AfxGetApp(), &base);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
