// Resizing a screen's back buffer, painting a window from it and snapshots
// of it in a general picture.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/AlphaScreen.h"
#include "tests/VodororDLL/support/TrueColourScreen.h"

namespace {

using testing_screens::TrueColourScreen;

// Pixel (x, y) of a true-colour buffer, rows bottom-up, set to a colour
// derived from its place.
void Paint(BitmapPicture& buffer) {
    for (int y = 0; y < buffer.GetYSize(); ++y)
        for (int x = 0; x < buffer.GetXSize(); ++x) {
            // GetDataRow takes the row before the column and answers the address of that pixel, so
            // the three bytes are written straight into the buffer.
            unsigned char* pixel = buffer.GetDataRow(y, x);
            // The bytes hold the column and the row modulo 256. The buffers painted here are at
            // most 16 pixels a side, so each pixel's place can be read back exactly.
            pixel[0] = static_cast<unsigned char>(x);
            pixel[1] = static_cast<unsigned char>(y);
            pixel[2] = 77;
        }
}

TEST(ScreenSizing, ResizeMakesABufferOfTheNewSizeThatTheNextCycleRedrawsWhole) {
    TrueColourScreen screen(8, 8);
    BitmapPicture* before = screen.GetCurrentBitmap();
    screen.AnimationCycle(nullptr, 0);  // takes in the first full redraw

    screen.Resize(8, 8);
    EXPECT_EQ(screen.GetCurrentBitmap(), before) << "an unchanged size keeps the buffer";
    // The flag is static and shared by the screens, so it is set by hand before the cycle. It
    // stays true here only because the cycle has nothing to redraw; a redraw clears it, as the
    // larger size shows below.
    LiveScreen::sm_bIdle = true;
    screen.AnimationCycle(nullptr, 0);
    EXPECT_TRUE(LiveScreen::sm_bIdle);

    screen.Resize(20, 6);
    // Only the new buffer's size is checked, not that its address differs from the old one: a
    // freed address may be handed out again.
    ASSERT_NE(screen.GetCurrentBitmap(), nullptr);
    EXPECT_EQ(screen.GetSizeX(), 20);
    EXPECT_EQ(screen.GetSizeY(), 6);
    EXPECT_EQ(screen.GetCurrentBitmap()->GetXSize(), 20);
    EXPECT_EQ(screen.GetCurrentBitmap()->GetYSize(), 6);
    LiveScreen::sm_bIdle = true;
    screen.AnimationCycle(nullptr, 0);
    EXPECT_FALSE(LiveScreen::sm_bIdle) << "the new buffer is redrawn whole";
}

// A screen whose buffer was taken by the next page gets a fresh one, whose
// version may equal the one last seen in the old: it is still redrawn whole.
TEST(ScreenSizing, AFreshBufferAfterAPageSwitchIsRedrawnWhole) {
    TrueColourScreen first(8, 8);
    first.AnimationCycle(nullptr, 0);
    TrueColourScreen second(8, 8);
    // Reactivating the second screen with the first as its predecessor takes the buffer over,
    // which leaves the first with none.
    second.Reactivate(nullptr, &first);
    ASSERT_EQ(first.GetCurrentBitmap(), nullptr);
    testing_screens::AlphaScreen other(0, {}, {});
    // The first screen comes back after a screen of another colour depth and must have a buffer
    // again. The assertion below guards the cycle that draws into it.
    first.Reactivate(nullptr, &other);
    ASSERT_NE(first.GetCurrentBitmap(), nullptr);
    LiveScreen::sm_bIdle = true;
    first.AnimationCycle(nullptr, 0);
    EXPECT_FALSE(LiveScreen::sm_bIdle);
}

TEST(ScreenSizing, ResizedTwoFiftySixColourScreenKeepsItsPalette) {
    testing_screens::AlphaScreen screen(0, {}, {});
    screen.Resize(5, 3);
    // The cast checks the kind of buffer as well as its presence: a resize has to make a
    // 256-colour picture again, since only that carries the colour table read below.
    auto* buffer = dynamic_cast<WinGPicture256*>(screen.GetCurrentBitmap());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetXSize(), 5);
    EXPECT_EQ(buffer->GetYSize(), 3);
    // The screen's palette gives entry i the green value i + 1, so entry 40 has 41. A buffer made
    // without copying the palette over would fail here.
    EXPECT_EQ(buffer->GetColours()[40].rgbGreen, 41);
}

TEST(ScreenSizing, SnapshotCopiesTheBufferIntoANewOrAReusedPicture) {
    TrueColourScreen screen(6, 4);
    Paint(*screen.GetCurrentBitmap());
    // A null pointer asks Snapshot to make the picture. It is passed by reference and belongs to
    // the caller afterwards, hence the unique_ptr below.
    PDibPicture* picture = nullptr;
    screen.Snapshot(picture);
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<PDibPicture> owned(picture);
    // The pointer is captured by reference, so the same check serves the second picture once the
    // variable has been changed.
    auto matches = [&] {
        // The size comes first, so that a picture of the wrong size is refused before the loops
        // read pixels it does not have.
        if (picture->GetXSize() != 6 || picture->GetYSize() != 4) return false;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const unsigned char* pixel = picture->GetDataRow(y, x);
                if (pixel[0] != x || pixel[1] != y || pixel[2] != 77) return false;
            }
        return true;
    };
    EXPECT_EQ(picture->GetPictureHeader()->biBitCount, 24);
    EXPECT_EQ(picture->GetMaskHeader(), nullptr) << "colours only";
    EXPECT_TRUE(matches());

    // A picture of another size is made to fit, in place.
    auto* other = new PDibPicture(24, 30, 2, 1, 1);
    // This deletes the first snapshot, so the raw pointer must be moved on to the new picture
    // before it is used again.
    owned.reset(other);
    picture = other;
    screen.Snapshot(picture);
    EXPECT_EQ(picture, other);
    EXPECT_EQ(picture->GetMaskHeader(), nullptr);
    EXPECT_TRUE(matches());
}

TEST(ScreenSizing, TwoFiftySixColourSnapshotCarriesTheScreensPalette) {
    testing_screens::AlphaScreen screen(0, {}, {});
    screen.Resize(3, 2);
    // One byte is one pixel here. Row 1, column 2 is the far corner of the 3 by 2 buffer, so a
    // mix-up of rows and columns or a wrong row length would lose the value.
    screen.GetCurrentBitmap()->GetDataRow(1, 2)[0] = 200;
    PDibPicture* picture = nullptr;
    screen.Snapshot(picture);
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<PDibPicture> owned(picture);
    // The depth is asserted before the colour table is read, because the test relies on the table
    // of an 8-bit picture.
    ASSERT_EQ(picture->GetPictureHeader()->biBitCount, 8);
    EXPECT_EQ(picture->GetDataRow(1, 2)[0], 200);
    // The colour table follows the header directly, so stepping one header on reaches its first
    // entry.
    const auto* colours = reinterpret_cast<const RGBQUAD*>(picture->GetPictureHeader() + 1);
    EXPECT_EQ(colours[200].rgbBlue, 200);
    EXPECT_EQ(colours[200].rgbGreen, 201);
    EXPECT_EQ(colours[200].rgbRed, 202);
}

TEST(ScreenSizing, WithoutABufferSnapshotAndPaintDoNothing) {
    TrueColourScreen screen(4, 4);
    screen.ReleaseBuffers();
    PDibPicture* picture = nullptr;
    screen.Snapshot(picture);
    EXPECT_EQ(picture, nullptr);
    // The structure is all zero: it has no device context and an empty rectangle, so there is
    // nothing Redraw could draw to.
    PAINTSTRUCT paint{};
    screen.Redraw(&paint);
    EXPECT_EQ(screen.IsZombie(), 0);
    EXPECT_FALSE(screen.IsLiveScreenChild());
}

TEST(ScreenSizing, PaintCopiesThePaintRectangleFromTheBuffer) {
    constexpr int kSize = 16;
    HWND window = platform::CreateWindowRecord(nullptr, kSize, kSize);
    TrueColourScreen screen(kSize, kSize);
    // The cycle has to come before Paint. The window then holds the old contents, and the pattern
    // can reach it only through Redraw.
    screen.AnimationCycle(window, 0);  // the buffer is first copied to the window
    Paint(*screen.GetCurrentBitmap());

    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    // The rectangle is set by hand to the whole window, so the test does not depend on what
    // BeginPaint reports as invalid.
    paint.rcPaint = RECT{0, 0, kSize, kSize};
    screen.Redraw(&paint);
    EndPaint(window, &paint);

    const auto pixels = platform::HeadlessWindowPixels(window);
    // Window rows run top-down, buffer rows bottom-up.
    const int x = 3, y = 5;
    // Buffer row 5 of 16 is window row 16 - 1 - 5 = 10.
    const BYTE* pixel = pixels.At(x, kSize - 1 - y);
    EXPECT_EQ(pixel[0], x);
    EXPECT_EQ(pixel[1], y);
    EXPECT_EQ(pixel[2], 77);
    DestroyWindow(window);
}

}  // namespace
