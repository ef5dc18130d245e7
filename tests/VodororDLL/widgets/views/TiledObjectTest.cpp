// The tiled object: a picture tiled from its pixel (0, 0) whatever its hot
// spot, a rectangle of one colour, resizing, the change to one colour for
// good, and the empty object of a missing picture (checked in the window).
#include <gtest/gtest.h>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "tests/VodororDLL/widgets/views/PictureWidgetPage.h"

namespace {

using picwidgettest::kBackground;
using TiledObject = picwidgettest::PictureWidgetTest;

// Gives each pixel of a small picture its own colour, with x in the low byte and y in the next:
// Tile(2, 1) is 0x400102. A tile that starts at the wrong pixel, or has its axes swapped,
// therefore cannot match by chance.
DWORD Tile(int x, int y) { return 0x400000 + (y << 8) + x; }

// The rectangle at (left, bottom) shows `inside`, the rest the background.
picwidgettest::PixelRule BoxRule(int left, int bottom, int width, int height, const picwidgettest::PixelRule& inside) {
    // Captures by copy because the returned rule is called after this function's parameters are
    // gone. `inside` receives coordinates counted from the rectangle's own corner, so one rule
    // serves wherever the rectangle stands.
    return [=](int x, int y) {
        const bool in = x >= left && x < left + width && y >= bottom && y < bottom + height;
        return in ? inside(x - left, y - bottom) : kBackground;
    };
}

TEST_F(TiledObject, TilesThePictureFromItsCornerWhateverItsHotSpot) {
    AddPicture("tile", 3, 2, Tile)->SetHotspot(1, 1);
    CommonObjectTiledObject tiled(&manager, 0, "tile", 10, 20, 7, 5);
    EXPECT_TRUE(tiled.IsObjectType(CommonObjectBase::kTiledObject));
    EXPECT_TRUE(tiled.IsObjectType(CommonObjectBase::kObject));
    EXPECT_FALSE(tiled.IsObjectType(CommonObjectBase::kEmpty));
    EXPECT_FALSE(tiled.HasFixedWidth());
    EXPECT_FALSE(tiled.HasFixedHeight());
    // Seven columns of a picture three wide show 0 1 2 0 1 2 0, and five rows of one two high show
    // 0 1 0 1 0, so both directions end on a partial tile. Honouring the hot spot (1, 1) would
    // shift this pattern.
    ExpectWindow(BoxRule(10, 20, 7, 5, [](int x, int y) { return Tile(x % 3, y % 2); }));

    // Resizing must cut the pattern at the far edges only: the corner stays at (10, 20) and still
    // shows the picture's pixel (0, 0).
    tiled.SetWidth(4);
    tiled.SetHeight(3);
    ExpectWindow(BoxRule(10, 20, 4, 3, [](int x, int y) { return Tile(x % 3, y % 2); }));

    // A size of 0 is the picture's own.
    CommonObjectTiledObject own(&manager, 0, "tile", 0, 0, 0, 0);
    EXPECT_EQ(own.GetWidth(), 3);
    EXPECT_EQ(own.GetHeight(), 2);
}

TEST_F(TiledObject, SetColorMakesATiledObjectOneColourForGood) {
    PDibPicture* tile = AddPicture("tile", 3, 2, Tile);
    CommonObjectTiledObject tiled(&manager, 0, tile, 30, 5, 6, 4);
    tiled.SetColor(0, 0, 255, 0);
    EXPECT_EQ(tiled.GetTiledPicture(), nullptr);
    ASSERT_NE(tiled.GetUniPicture(), nullptr);
    ExpectWindow(BoxRule(30, 5, 6, 4, [](int, int) { return DWORD{0x0000FF}; }));

    tiled.Reinit(tile);  // no tiled picture left to change
    tiled.SetWidth(8);
    tiled.SetColor(0, 255, 0, 0);
    // The new width and the second colour take effect, while the Reinit before them brings no tile
    // back.
    ExpectWindow(BoxRule(30, 5, 8, 4, [](int, int) { return DWORD{0x00FF00}; }));
    EXPECT_TRUE(tiled.IsObjectType(CommonObjectBase::kTiledObject));
}

TEST_F(TiledObject, OneColourRectangleAndAnotherTile) {
    CommonObjectTiledObject box(&manager, 0, 2, 3, 5, 6, 255, 0, 0, 0);
    AddPicture("tile", 2, 2, Tile);
    PDibPicture* other = AddPicture("other", 1, 1, [](int, int) { return 0x00FF00; });
    CommonObjectTiledObject tiled(&manager, 0, "tile", 50, 40, 4, 4);
    // Only the picture changes; the 4 by 4 size stays, so the single green pixel is repeated over
    // all sixteen.
    tiled.Reinit(other);
    ExpectWindow([&](int x, int y) {
        if (x >= 2 && x < 7 && y >= 3 && y < 9) return DWORD{0xFF0000};
        if (x >= 50 && x < 54 && y >= 40 && y < 44) return DWORD{0x00FF00};
        return kBackground;
    });
}

TEST_F(TiledObject, AMissingPictureLeavesItEmpty) {
    CommonObjectTiledObject missing(&manager, 0, "missing", 10, 10, 4, 4);
    // The cast gives the null pointer a type, which selects the constructor taking a picture
    // rather than the one taking a name.
    CommonObjectTiledObject null(&manager, 0, static_cast<Picture*>(nullptr), 10, 10, 4, 4);
    for (CommonObjectTiledObject* widget : {&missing, &null}) {
        EXPECT_TRUE(widget->IsObjectType(CommonObjectBase::kEmpty));
        EXPECT_EQ(widget->GetActiveObject(), nullptr);
        widget->SetColor(1, 2, 3, 0);
        widget->SetWidth(9);
        // The empty object keeps width 0, neither the 4 it was constructed with nor the 9 just
        // set.
        EXPECT_EQ(widget->GetWidth(), 0);
    }
    ExpectWindow([](int, int) { return kBackground; });
}

}  // namespace
