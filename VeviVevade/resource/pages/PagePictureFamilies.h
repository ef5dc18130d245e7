#pragma once
// The picture families of the settings pages, one painter per page script
// (each in <Family>Pictures.cpp beside this file).  The painter program
// calls every one of them in the order of kPagePictureFamilies.
#include "VeviVevade/resource/pages/PagePictureKit.h"

namespace pagepictures {

void PaintTransDialogPictures(Output& out);     // "sundw_"
void PaintAdoptColorPictures(Output& out);      // "adoptcolor_"
void PaintDuoColorPictures(Output& out);        // "duocolor_"
void PaintColorDialogPictures(Output& out);     // "color_"
void PaintColCorExDialogPictures(Output& out);  // "ccex_"
void PaintHsbDialogPictures(Output& out);       // "hsb_"
void PaintFarbEqualizerPictures(Output& out);   // "fe_"
void PaintOptimizeDialogPictures(Output& out);  // "opt_"
void PaintDrehDialogPictures(Output& out);      // "dreh_"
void PaintScale100DialogPictures(Output& out);  // "scale100_"
void PaintScaleDialogPictures(Output& out);     // "scale_"
void PaintRgbMixerDialogPictures(Output& out);  // "rgbmixer_"
void PaintTonwertDialogPictures(Output& out);   // "tonwert_"
void PaintHundKDialogPictures(Output& out);     // "hundk_"
void PaintSoftFrameDialogPictures(Output& out);  // "softframe_"
void PaintSchattenDialogPictures(Output& out);   // "schatten_"
void PaintPasspartoutDialogPictures(Output& out);   // "passpt_"
void PaintSmokedGlassDialogPictures(Output& out);   // "smoked_"
void PaintTextDialogPictures(Output& out);       // "text_"

inline constexpr void (*kPagePictureFamilies[])(Output&) = {
    PaintTransDialogPictures,
    PaintAdoptColorPictures,
    PaintDuoColorPictures,
    PaintColorDialogPictures,
    PaintColCorExDialogPictures,
    PaintHsbDialogPictures,
    PaintFarbEqualizerPictures,
    PaintOptimizeDialogPictures,
    PaintDrehDialogPictures,
    PaintScale100DialogPictures,
    PaintScaleDialogPictures,
    PaintRgbMixerDialogPictures,
    PaintTonwertDialogPictures,
    PaintHundKDialogPictures,
    PaintSoftFrameDialogPictures,
    PaintSchattenDialogPictures,
    PaintPasspartoutDialogPictures,
    PaintSmokedGlassDialogPictures,
    PaintTextDialogPictures,
};

}  // namespace pagepictures
