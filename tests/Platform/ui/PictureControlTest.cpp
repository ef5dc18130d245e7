// Bitmap resources and the picture control: a packed DIB resource becomes a
// bitmap of its pixels, malformed ones none, and a static control with
// SS_BITMAP shows the bitmap it is given.
#include "Platform/ui/PictureControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/testing/HeadlessWindowTesting.h"

namespace {

// The address of a static is unique within the process, so it serves as a module handle that no
// other module's resources share. Nothing reads the byte behind it.
HINSTANCE PictureModule() {
    static const char marker = 0;
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&marker));
}

// A 4-bit packed DIB of 2 x 2 pixels: bottom row red, blue; top row green, red.
std::vector<uint8_t> SmallDib() {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 4;
    // Three colours make the table 12 bytes instead of the full 16, so the pixel rows start at 40
    // + 12 = 52.
    header.biClrUsed = 3;
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // Table entries are stored blue, green, red, reserved, which is why red reads 0, 0, 255.
    const uint8_t colours[] = {0, 0, 255, 0, /* red */ 255, 0, 0, 0, /* blue */ 0, 255, 0, 0 /* green */};
    bytes.insert(bytes.end(), std::begin(colours), std::end(colours));
    // The high four bits are the left pixel: 0x01 is entry 0 then 1 (red, blue), 0x20 is entry 2
    // then 0 (green, red).
    const uint8_t rows[] = {0x01, 0, 0, 0, 0x20, 0, 0, 0};  // bottom row first, 4-byte rows
    bytes.insert(bytes.end(), std::begin(rows), std::end(rows));
    return bytes;
}

void RegisterPicture(int id, const std::vector<uint8_t>& bytes) {
    // The registration gets a bare pointer, so the bytes must outlive the call. When the outer
    // vector grows it moves the inner ones, and their buffers stay where they are.
    static std::vector<std::vector<uint8_t>> kept;
    kept.push_back(bytes);
    platform::RegisterResource(PictureModule(), RT_BITMAP, MAKEINTRESOURCE(id), kept.back().data(),
                               kept.back().size());
}

TEST(BitmapResources, LoadAPackedDibAndRefuseMalformedOnes) {
    RegisterPicture(1, SmallDib());
    platform::ScopedResourceModule resources(PictureModule());
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(1));
    EXPECT_FALSE(bitmap.LoadBitmap(1)) << "the object holds one already";
    BITMAP shape{};
    ASSERT_NE(bitmap.GetBitmap(&shape), 0);
    EXPECT_EQ(shape.bmWidth, 2);
    EXPECT_EQ(shape.bmHeight, 2);

    std::vector<uint8_t> shortRows = SmallDib();
    // The DIB is 40 + 12 + 8 = 60 bytes, so 59 leaves the last row one byte short.
    shortRows.resize(shortRows.size() - 1);
    std::vector<uint8_t> tooManyColours = SmallDib();
    tooManyColours[32] = 17;  // biClrUsed beyond 16 entries
    std::vector<uint8_t> compressed = SmallDib();
    compressed[16] = 2;  // BI_RLE4
    RegisterPicture(2, shortRows);
    RegisterPicture(3, tooManyColours);
    RegisterPicture(4, compressed);
    RegisterPicture(5, std::vector<uint8_t>(10, 0));
    // Id 5 is shorter than a header, and id 6 was not registered at all.
    for (int id : {2, 3, 4, 5, 6}) {
        EXPECT_EQ(LoadBitmapA(PictureModule(), MAKEINTRESOURCE(id)), nullptr) << id;
    }
}

TEST(BitmapResources, APictureControlShowsItsBitmap) {
    RegisterPicture(1, SmallDib());
    platform::ScopedWindowBackend headless("headless");
    HWND top = platform::CreateWindowRecord(nullptr, 40, 40);
    platform::ui::RegisterStandardControls();
    HWND picture = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 5, 6, 20, 20, top,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    CStatic control;
    ASSERT_TRUE(control.Attach(picture));
    HBITMAP bitmap = LoadBitmapA(PictureModule(), MAKEINTRESOURCE(1));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(control.SetBitmap(bitmap), nullptr);
    EXPECT_EQ(control.GetBitmap(), bitmap);
    RECT client{};
    GetClientRect(picture, &client);
    EXPECT_EQ(client.right, 2) << "sized to the bitmap";
    // Paints at once, so the pixels can be read without running a message loop.
    UpdateWindow(picture);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(top);
    // Adds the control's position in the top-level window and turns the stored blue, green, red
    // order into an RGB value.
    auto colour = [&](int x, int y) {
        const BYTE* at = pixels.At(5 + x, 6 + y);
        return RGB(at[2], at[1], at[0]);
    };
    EXPECT_EQ(colour(0, 0), RGB(0, 255, 0));  // top row first on the screen
    EXPECT_EQ(colour(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(colour(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(colour(1, 1), RGB(0, 0, 255));
    // The wrapper lets go of the handle before the window is destroyed, and the bitmap is deleted
    // only once no control shows it.
    control.Detach();
    DestroyWindow(top);
    DeleteObject(bitmap);
}

}  // namespace
