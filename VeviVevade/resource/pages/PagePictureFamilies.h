#pragma once
// The picture families of the settings pages, one painter per page script
// (each in <Family>Pictures.cpp beside this file).  The painter program
// calls every one of them in the order of kPagePictureFamilies.
#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

void PaintTransDialogPictures(Output& out);  // "sundw_"
void PaintRgbMixerDialogPictures(Output& out);  // "rgbmixer_"
void PaintTonwertDialogPictures(Output& out);   // "tonwert_"
void PaintHundKDialogPictures(Output& out);     // "hundk_"

inline constexpr void (*kPagePictureFamilies[])(Output&) = {
    PaintTransDialogPictures,
    PaintRgbMixerDialogPictures,
    PaintTonwertDialogPictures,
    PaintHundKDialogPictures,
};

}  // namespace pagepictures
