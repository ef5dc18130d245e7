// The pictures of the two-row pages (offset, dust removal), family "hundk_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintHundKDialogPictures(Output& out) {
    // The two backgrounds (one per filter, told apart by the band's
    // colour): the button band with the header, two rows each with a box
    // behind its number and the slider's track.
    const Rgb bands[] = {{190, 196, 204}, {204, 198, 186}};
    const char* names[] = {"hundk_dialog", "hundk_dialog_2"};
    for (int i = 0; i < 2; ++i) {
        PagePanel dialog(220, 161);
        dialog.Frame({214, 214, 210});
        dialog.Fill(1, 132, 218, 28, bands[i]);
        for (int row : {0, 60}) {
            dialog.Fill(94, row + 34, 44, 18, {246, 246, 242});
            dialog.Fill(55, row + 21, 139, 3, {90, 90, 90});
        }
        out.Write(names[i], dialog.canvas);
    }
    Canvas active(220, 3);
    active.Fill(0, 0, 220, 3, {60, 120, 220});
    out.Write("hundk_active", active);

    PaintFrameButtons(out, "hundk_");
    PaintSliderRow(out, {"hundk_sliderk", "hundk_minusk", "hundk_plusk", "hundk_k_editmark"}, {60, 60, 60}, 124, 17,
                   94, 34);
    PaintSliderRow(out, {"hundk_sliderhk", "hundk_minushk", "hundk_plushk", "hundk_hk_editmark"}, {60, 60, 60}, 124,
                   77, 94, 94);
    PaintCaret(out, "hundk_k_cursor");
    PaintCaret(out, "hundk_hk_cursor");
}

}  // namespace pagepictures
