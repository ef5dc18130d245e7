// The pictures of the RGB mixer page, family "rgbmixer_".
#include "VeviVevade/resource/pages/PagePictureFamilies.h"
#include "VeviVevade/resource/pages/SliderPagePictures.h"

namespace pagepictures {

void PaintRgbMixerDialogPictures(Output& out) {
    constexpr int kWidth = 219;
    constexpr int kHeight = 388;
    constexpr int kRows[] = {176, 120, 64, 8};  // red, green, blue, constant
    // The page: the button band with the header, the output field, the
    // channel line, and per slider row a box behind its number and the
    // slider's track.
    PagePanel dialog(kWidth, kHeight);
    dialog.Frame({214, 214, 210});
    dialog.Fill(1, 353, kWidth - 2, 34, {190, 196, 204});
    dialog.Fill(48, 325, 150, 22, {236, 236, 232});
    dialog.Fill(8, 270, kWidth - 16, 50, {224, 224, 220});
    dialog.Fill(8, 238, kWidth - 16, 30, {232, 228, 214});
    for (int row : kRows) {
        dialog.Fill(95, row + 36, 44, 18, {246, 246, 242});
        dialog.Fill(40, row + 21, 139, 3, {90, 90, 90});
    }
    out.Write("rgbmixer_dialog", dialog.canvas);
    Canvas active(kWidth, 3);
    active.Fill(0, 0, kWidth, 3, {60, 120, 220});
    out.Write("rgbmixer_active", active);

    PaintFrameButtons(out, "rgbmixer_");
    const Rgb blue{70, 110, 170};
    // Output switches: a dot when chosen; relative switches: a tick.
    PaintSwitchFamily(out, "rgbmixer_radio", blue,
                      [](int x, int y) { return (x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) < 12; });
    const auto tick = [](int x, int y) { return (x >= 5 && x <= 8 && y == x + 5) || (x > 8 && x < 15 && y == 22 - x); };
    PaintSwitchFamily(out, "rgbmixer_check", blue, tick);
    // The channel menu's button: an arrow down; greyed on the grey channel.
    const auto arrow = [](int x, int y) { return y >= 7 && y <= 12 && x >= 5 + (y - 7) && x <= 14 - (y - 7); };
    PaintButtonFamily(out, "rgbmixer_channel", blue, arrow, false);
    out.Write("rgbmixer_channel_dis", Tile(20, {170, 170, 170}, 0, arrow));
    // The mark of a changed channel and the menu's tick.
    Canvas used(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) < 14) used.Set(x, y, {220, 120, 30});
    out.Write("rgbmixer_channelused", used);
    Canvas haken(12, 12);
    for (int x = 1; x < 11; ++x) haken.Set(x, x < 4 ? 5 + x : 11 - (x - 4), {0, 0, 0});
    out.Write("rgbmixer_menuhaken", haken);

    const char* rows[] = {"red", "green", "blue", "const"};
    const Rgb knobs[] = {{190, 50, 50}, {50, 150, 60}, {50, 80, 190}, {60, 60, 60}};
    for (int i = 0; i < 4; ++i) {
        const std::string row = rows[i];
        PaintSliderRow(out,
                       {"rgbmixer_slider" + row, "rgbmixer_" + row + "minus", "rgbmixer_" + row + "plus",
                        "rgbmixer_" + row + "_editmark"},
                       knobs[i], 109, kRows[i] + 17, 95, kRows[i] + 34);
    }
    PaintCaret(out, "rgbmixer_cursor");
}

}  // namespace pagepictures
