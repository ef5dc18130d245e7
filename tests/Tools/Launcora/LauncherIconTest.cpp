// The launchers' program icon: resource 128 of the program, a 48 x 48
// picture that windows show: a blue tile with soft rounded corners and a
// white triangle on it.
#include <gtest/gtest.h>

#include "Platform/ui/Icon.h"
#include "Tools/Launcora/LauncherIcon.h"

namespace {

const BYTE* At(const platform::ui::WindowIcon& icon, int x, int y) {
    return icon.rgba.data() + (static_cast<size_t>(y) * icon.width + x) * 4;
}

TEST(LauncherIcon, IsTheProgramsIcon128AndAPictureWindowsShow) {
    RegisterLauncherIcon();
    const HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(kLauncherIconId));
    ASSERT_NE(icon, nullptr);
    const platform::ui::WindowIcon image = platform::ui::IconImage(icon);
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 48);
    // Transparent corners, a smoothed edge, an opaque blue tile, the white
    // triangle in the middle.
    EXPECT_EQ(At(image, 0, 0)[3], 0);
    EXPECT_EQ(At(image, 47, 47)[3], 0);
    const BYTE edge = At(image, 3, 3)[3];
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    const BYTE* tile = At(image, 8, 40);
    EXPECT_EQ(tile[3], 255);
    EXPECT_GT(tile[2], tile[0]);  // blue over red
    const BYTE* triangle = At(image, 24, 24);
    EXPECT_EQ(triangle[3], 255);
    EXPECT_GE(triangle[0], 240);
    EXPECT_GE(triangle[1], 240);
    EXPECT_GE(triangle[2], 240);
}

}  // namespace
