#pragma once
// The picture families of the settings pages, one painter per page script
// (each in <Family>Pictures.cpp beside this file).  The painter program
// calls every one of them in the order of kPagePictureFamilies.
#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

void PaintTransDialogPictures(Output& out);  // "sundw_"
void PaintDrehDialogPictures(Output& out);      // "dreh_"
void PaintScale100DialogPictures(Output& out);  // "scale100_"
void PaintScaleDialogPictures(Output& out);     // "scale_"

inline constexpr void (*kPagePictureFamilies[])(Output&) = {
    PaintTransDialogPictures,
    PaintDrehDialogPictures,
    PaintScale100DialogPictures,
    PaintScaleDialogPictures,
};

}  // namespace pagepictures
