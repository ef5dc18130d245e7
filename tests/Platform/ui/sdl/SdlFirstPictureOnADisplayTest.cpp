// The SDL backend's windows on an X display map with their first picture:
// a window to be shown stays unmapped until something is presented in it,
// and the X server shows that picture from the moment it maps the window
// (read back as the map is seen, tests/support/XScreen.h); a window that is
// never drawn is still shown after some pumps.  ctest runs these under
// support/on-a-display (SdlFirstPictureOnADisplay) and sets OZMAR_DISPLAY_MAP_TESTS;
// elsewhere they skip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/ui/WindowBackend.h"
#include "tests/support/XScreen.h"

namespace {

using platform::ui::WindowInput;

class SdlFirstPictureOnADisplay : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (std::getenv("OZMAR_DISPLAY_MAP_TESTS") == nullptr || display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "runs only on a display of its own (ctest's SdlFirstPictureOnADisplay entry)";
        backend_ = platform::ui::WindowBackendNamed("sdl");
        ASSERT_NE(backend_, nullptr);
        ASSERT_TRUE(watcher_.Watching());
    }

    // Whether a window of at least that size was mapped since the last look.
    bool MappedSince(int width, int height) { return !watcher_.NextMapped(width, height, 0).Empty(); }

    platform::ui::WindowBackend* backend_ = nullptr;
    testsupport::XMapWatcher watcher_;
};

TEST_F(SdlFirstPictureOnADisplay, AWindowMapsWithItsFirstPictureShownByTheServer) {
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    std::unique_ptr<platform::ui::NativeWindow> window = backend_->Open(40, 40, kWidth, kHeight, "first", true);
    ASSERT_NE(window, nullptr);
    // Pumped, but nothing drawn yet: not mapped.
    for (int i = 0; i < 10; ++i) backend_->PumpEvents([](const WindowInput&) {});
    EXPECT_FALSE(MappedSince(kWidth, kHeight));

    // A picture with a colour in each quarter, so that a shift or a swap of
    // channels shows.
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            BYTE* p = pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
            p[0] = x < kWidth / 2 ? 200 : 10;   // blue
            p[1] = y < kHeight / 2 ? 150 : 30;  // green
            p[2] = 90;                          // red
        }
    }
    window->Present(pixels.data(), kWidth * 3, kWidth, kHeight, RECT{0, 0, kWidth, kHeight});

    const testsupport::Picture first = watcher_.NextMapped(kWidth, kHeight, 10000);
    ASSERT_EQ(first.width, kWidth) << "the window's map was not seen";
    ASSERT_EQ(first.height, kHeight);
    EXPECT_EQ(first.bgr, pixels) << "the window was mapped without its picture";
}

TEST_F(SdlFirstPictureOnADisplay, AWindowThatIsNeverDrawnIsStillShown) {
    std::unique_ptr<platform::ui::NativeWindow> window = backend_->Open(40, 40, 50, 30, "undrawn", true);
    ASSERT_NE(window, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        backend_->PumpEvents([](const WindowInput&) {});
        mapped = MappedSince(50, 30);
        if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(mapped) << "a window that nothing is drawn in never showed";
    // Hidden, and shown again: it waits for a picture again.
    window->Show(false);
    window->Show(true);
    EXPECT_FALSE(MappedSince(50, 30));
}

}  // namespace
