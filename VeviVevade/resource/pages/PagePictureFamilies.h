#pragma once
// The picture families of the settings pages, one painter per page script
// (each in <Family>Pictures.cpp beside this file).  The painter program
// calls every one of them in the order of kPagePictureFamilies.
#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

void PaintTransDialogPictures(Output& out);  // "sundw_"
void PaintAdoptColorPictures(Output& out);   // "adoptcolor_"
void PaintDuoColorPictures(Output& out);     // "duocolor_"

inline constexpr void (*kPagePictureFamilies[])(Output&) = {
    PaintTransDialogPictures,
    PaintAdoptColorPictures,
    PaintDuoColorPictures,
};

}  // namespace pagepictures
