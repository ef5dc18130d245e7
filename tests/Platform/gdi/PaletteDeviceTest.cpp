// Device capabilities: the desktop's DCs report no palette; a palette
// device reports its palette and reserved entries and still draws as a
// memory DC.
#include <gtest/gtest.h>

#include "Platform/gdi/Gdi.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"

namespace {

TEST(PaletteDevice, TheDesktopReportsNoPaletteAndAPaletteDeviceItsReservedEntries) {
    // Installed ahead of the first GetDC and, being a local, in force until the test ends.
    platform::ScopedWindowBackend headless("headless");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    for (HDC desktop : {screen, memory}) {
        ASSERT_NE(desktop, nullptr);
        EXPECT_EQ(GetDeviceCaps(desktop, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(desktop, NUMRESERVED), 0);
        EXPECT_EQ(GetDeviceCaps(desktop, SIZEPALETTE), 0);
        EXPECT_EQ(GetDeviceCaps(desktop, BITSPIXEL), 24);
    }
    // A DC from GetDC is released, not deleted. The memory DC stays alive because the palette
    // device is compared with it below.
    ReleaseDC(nullptr, screen);

    HDC device = platform::CreatePaletteDeviceDC(20);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetObjectType(device), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_NE(GetDeviceCaps(device, RASTERCAPS) & RC_PALETTE, 0);
    // With the palette bit masked out, both DCs must report the same raster capabilities.
    EXPECT_EQ(GetDeviceCaps(device, RASTERCAPS) & ~RC_PALETTE, GetDeviceCaps(memory, RASTERCAPS));
    EXPECT_EQ(GetDeviceCaps(device, NUMRESERVED), 20);
    // The colour count follows the number of reserved entries, not the palette size of 256 that
    // goes with 8 bits per pixel.
    EXPECT_EQ(GetDeviceCaps(device, NUMCOLORS), 20);
    EXPECT_EQ(GetDeviceCaps(device, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(device, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(device, LOGPIXELSX), GetDeviceCaps(memory, LOGPIXELSX));
    // Its system palette is the emulated one.
    PALETTEENTRY ours[256] = {}, desktops[256] = {};
    ASSERT_EQ(GetSystemPaletteEntries(device, 0, 256, ours), 256u);
    ASSERT_EQ(GetSystemPaletteEntries(memory, 0, 256, desktops), 256u);
    // Only the three colour bytes are compared; peFlags is left out.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(ours[i].peRed, desktops[i].peRed) << i;
        EXPECT_EQ(ours[i].peGreen, desktops[i].peGreen) << i;
        EXPECT_EQ(ours[i].peBlue, desktops[i].peBlue) << i;
    }

    // It draws into the bitmap selected into it.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    // The section has 24 bits per pixel although the device reports 8, so drawing must go by the
    // selected bitmap and not by the reported depth.
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(device, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ previous = SelectObject(device, bitmap);
    ASSERT_NE(previous, nullptr);
    // WHITENESS needs no source, so the source DC may be null.
    EXPECT_TRUE(BitBlt(device, 0, 0, 2, 2, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(static_cast<BYTE*>(bits)[0], 255);
    // Putting the previous bitmap back frees ours for deletion.
    SelectObject(device, previous);
    DeleteObject(bitmap);
    EXPECT_TRUE(DeleteDC(device));
    DeleteDC(memory);

    // Any number of reserved entries a palette of 256 can hold.
    HDC noStatic = platform::CreatePaletteDeviceDC(2);
    ASSERT_NE(noStatic, nullptr);
    EXPECT_EQ(GetDeviceCaps(noStatic, NUMRESERVED), 2);
    DeleteDC(noStatic);
    // Both sides of the allowed range give a null handle: a negative count, and 257, one more than
    // the palette holds.
    EXPECT_EQ(platform::CreatePaletteDeviceDC(-1), nullptr);
    EXPECT_EQ(platform::CreatePaletteDeviceDC(257), nullptr);
}

}  // namespace
