/*
 * Stores a picture with its mask and hotspot in a picture box over in-memory storage, then reads
 * it back by name and compares the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "VeviVevade/color/framework/WyMemoryStorage.h"
#include "VeviVevade/color/framework/WyPicBox.h"
#include "tests/VeviVevade/picturebox/PicBoxTestSupport.h"

namespace {

using namespace picboxtest;

// A box with the whole layout in a memory compound file.
struct MemoryBox {
    // Declared before the box, so it is destroyed after it: the box works on this storage by raw
    // pointer.
    StoragePtr root{new WyMemoryStorage(4096)};
    std::unique_ptr<wyPicBox> box{new wyPicBox(root.get(), 11, nullptr, false, false)};
    StoragePtr pictures{nullptr};
};

TEST(PicBoxStore, PictureWithMaskComesBackWithItsHotspot) {
    MemoryBox m;
    ASSERT_FALSE(m.box->HadError());
    // 22 pixels make 66 bytes a row here and 22 in the mask, which a DIB pads to 68 and 24.
    const DibPtr picture = MakeDib(22, 13, 24, 1);
    const DibPtr mask = MakeDib(22, 13, 8, 2);
    PicBoxPicture p;
    p.name = "icon";
    p.picture = picture.get();
    p.mask = mask.get();
    p.hotspotX = -98;
    p.hotspotY = -237;
    ASSERT_TRUE(m.box->AddFile(p));

    BITMAPINFOHEADER* gotPicture = nullptr;
    BITMAPINFOHEADER* gotMask = nullptr;
    int x = 0;
    int y = 0;
    m.box->GetPic("icon", &gotPicture, &gotMask, &x, &y);
    // Owned before the first assertion, so that a failing one does not leak them.
    const DibPtr pictureOwner(gotPicture);
    const DibPtr maskOwner(gotMask);
    ASSERT_NE(gotPicture, nullptr);
    ASSERT_NE(gotMask, nullptr);
    EXPECT_EQ(DibBytes(gotPicture), DibBytes(picture.get()));
    EXPECT_EQ(DibBytes(gotMask), DibBytes(mask.get()));
    EXPECT_EQ(x, -98);
    EXPECT_EQ(y, -237);
    EXPECT_FALSE(m.box->HadError());
}

}  // namespace
