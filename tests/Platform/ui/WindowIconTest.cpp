// Class icons: an icon's picture (a packed 32-bit DIB) reaches the native
// window of every top-level window of the class, at its creation and when
// the class icon changes; pictures that are no such DIB show no icon.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/Window.h"

namespace {

// Writes the lowest byte first whatever the host's byte order: 257 becomes 1, 1, 0, 0. The caller
// must leave four bytes from the offset on, as nothing is checked here.
void PutLe32(std::vector<BYTE>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// A packed DIB of 32 bits, 2 x 2 pixels (bottom-up for a positive height):
// pixel (x, y) from the top is blue x, green y, red 200, alpha 100 + x.
std::vector<BYTE> TwoByTwo(int height = 2, uint16_t bits = 32, uint32_t compression = 0) {
    // A 40-byte header and four pixels of four bytes. There is no colour table at 32 bits, and
    // rows of 8 bytes need no padding.
    std::vector<BYTE> bytes(40 + 16, 0);
    PutLe32(bytes, 0, 40);
    PutLe32(bytes, 4, 2);
    // A negative height is stored as its two's complement, so -2 becomes 0xFFFFFFFE and marks the
    // rows as top-down.
    PutLe32(bytes, 8, static_cast<uint32_t>(height));
    bytes[12] = 1;
    bytes[14] = static_cast<BYTE>(bits);
    PutLe32(bytes, 16, compression);
    for (int row = 0; row < 2; ++row) {
        // With a positive height the first row in memory is the bottom one, so row 0 holds y = 1.
        const int y = height > 0 ? 1 - row : row;
        for (int x = 0; x < 2; ++x) {
            BYTE* p = bytes.data() + 40 + (row * 2 + x) * 4;
            p[0] = static_cast<BYTE>(x);
            p[1] = static_cast<BYTE>(y);
            p[2] = 200;
            p[3] = static_cast<BYTE>(100 + x);
        }
    }
    return bytes;
}

HICON RegisteredIcon(const char* name, const std::vector<BYTE>& bytes) {
    static std::vector<std::vector<BYTE>> kept;  // resources live as long as the process
    kept.push_back(bytes);
    platform::RegisterResource(nullptr, RT_GROUP_ICON, name, kept.back().data(), kept.back().size());
    return LoadIconA(nullptr, name);
}

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowIcons, PicturesAreReadTopDownAsRgba) {
    // Blue and red change places on the way from DIB to RGBA: the pixel at (1, 0) is stored as 1,
    // 0, 200, 101 and read as 200, 0, 1, 101.
    const std::vector<BYTE> expected = {200, 0, 0, 100, 200, 0, 1, 101, 200, 1, 0, 100, 200, 1, 1, 101};
    for (int height : {2, -2}) {
        const platform::ui::WindowIcon image =
            platform::ui::IconImage(RegisteredIcon(height > 0 ? "UpIcon" : "DownIcon", TwoByTwo(height)));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.rgba, expected) << height;
    }
    std::vector<BYTE> cut = TwoByTwo();
    cut.pop_back();
    std::vector<BYTE> wide = TwoByTwo();
    // Only the width field changes, so the header also claims far more pixels than the 16 bytes
    // behind it.
    PutLe32(wide, 4, 257);
    // Each case spoils one property of a picture that is otherwise accepted, except the last,
    // which is too short to hold a header.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } refused[] = {
        {"CutIcon", cut},
        {"Bits24Icon", TwoByTwo(2, 24)},
        {"PackedIcon", TwoByTwo(2, 32, 3)},
        {"FlatIcon", TwoByTwo(0)},
        {"WideIcon", wide},
        {"TinyIcon", {'I', 'C', 'O'}},
    };
    for (const auto& c : refused) EXPECT_TRUE(platform::ui::IconImage(RegisteredIcon(c.name, c.bytes)).Empty()) << c.name;
    EXPECT_TRUE(platform::ui::IconImage(nullptr).Empty());
}

TEST(WindowIcons, TheClassIconReachesEveryTopLevelWindowOfTheClass) {
    const HICON first = RegisteredIcon("FirstIcon", TwoByTwo());
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &PlainProcedure;
    windowClass.hIcon = first;
    windowClass.lpszClassName = "IconedWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowA("IconedWindow", "", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowA("IconedWindow", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(platform::WindowIconShown(window).width, 2);
    // The icon belongs to the class, so it can be read through a child window as well.
    EXPECT_EQ(GetClassLongPtrA(child, GCLP_HICON), reinterpret_cast<ULONG_PTR>(first));

    // Top-down rows put the top-left pixel right behind the header, so offset 40 + 2 is its red
    // byte, raised from 200 to 255 to tell the two icons apart.
    std::vector<BYTE> red = TwoByTwo(-2);
    red[40 + 2] = 255;
    const HICON second = RegisteredIcon("SecondIcon", red);
    HWND other = CreateWindowA("IconedWindow", "", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    // The change is made through the child, yet both top-level windows must show it, including the
    // one created before the second icon was set.
    EXPECT_EQ(SetClassLongPtrA(child, GCLP_HICON, reinterpret_cast<LONG_PTR>(second)), reinterpret_cast<ULONG_PTR>(first));
    for (HWND shown : {window, other}) {
        const platform::ui::WindowIcon icon = platform::WindowIconShown(shown);
        ASSERT_EQ(icon.rgba.size(), 16u);
        EXPECT_EQ(icon.rgba[0], 255);  // red of the top-left pixel
    }

    EXPECT_EQ(SetClassLongPtrA(window, GCLP_HICON, 0), reinterpret_cast<ULONG_PTR>(second));
    EXPECT_TRUE(platform::WindowIconShown(window).Empty());
    // A return of 0 could also mean that the former value was 0, so the last error is what shows
    // the index was refused.
    EXPECT_EQ(SetClassLongPtrA(window, -12, 1), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // The class can be unregistered only when its windows are gone. The child goes with its
    // parent.
    DestroyWindow(other);
    DestroyWindow(window);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), 0u);
    EXPECT_TRUE(UnregisterClassA("IconedWindow", nullptr));
}

}  // namespace
