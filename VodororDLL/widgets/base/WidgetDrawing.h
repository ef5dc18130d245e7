#pragma once
// Drawing shared by the widgets that paint pictures into their own targets
// (context menus, scrollers, multi-buttons).
class BitmapPicture;
class Picture;

// Draws the picture into the target with its top-left corner at (x, y),
// whatever its hot spot, which is left as it was.
void BlitWithHotspot(BitmapPicture* target, Picture* picture, int x, int y);
