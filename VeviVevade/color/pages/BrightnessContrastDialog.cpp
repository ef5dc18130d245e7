/*
 * Supplies the record that turns the shared colour-slider base into the image-enhancement page.
 * The record is a function-local static, built on the first call of Page and shared by each page
 * object, together with the script cache it points to.
 */
#include "VeviVevade/color/pages/BrightnessContrastDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_brightnessContrastScripts;

}  // namespace

const ColorSliderPage& CBrightnessContrastDialog::Page() {
    static const ColorSliderPage page{{"Brightness", "Contrast", "Saturation"}, "IDS_HUNDK_HEADER", {"IDS_HUNDK_BRIGHTNESS", "IDS_HUNDK_CONTRAST", "IDS_HUNDK_SATURATION"}, "HLP_IMAGE_ENHANCEMENT", ", ", {1, 2, 0},
                                      &g_brightnessContrastScripts};
    return page;
}

CBrightnessContrastDialog::CBrightnessContrastDialog() : CColorSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(BrightnessContrast, CBrightnessContrastDialog);
