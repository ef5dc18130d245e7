// Build tool: paints the pictures of the settings pages' "sundw_" family
// (the one-slider pages) and writes each as a picture stream of the picture
// box, with picture, mask and hot spot, into the folder "Pictures" below the
// output folder, which the resource packer then adds to the server's
// resource storage.
//
//     WyPagePainter <output folder>
//
// Our look: flat grey panels with a dark frame; buttons are rounded tiles
// with a symbol, darker when clicked, with a light frame when focused.
// Masks are 0 where the picture shows and 255 around it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Platform/kernel/ProgramUsage.h"
#include "VeviVevade/resource/PaintedPicture.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int red, green, blue;
};

// A picture being painted: colours and coverage, top row first.
struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    std::vector<bool> shown;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h), shown(pixels.size()) {}
    void Set(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        pixels[static_cast<size_t>(y) * width + x] = colour;
        shown[static_cast<size_t>(y) * width + x] = true;
    }
    void Fill(int x0, int y0, int w, int h, Rgb colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Set(x, y, colour);
    }
};

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

std::vector<unsigned char> Encode(const Canvas& canvas, int hotX, int hotY) {
    const int stride = (canvas.width * 3 + 3) & ~3;
    const int maskStride = (canvas.width + 3) & ~3;
    std::vector<unsigned char> picture(static_cast<size_t>(stride) * canvas.height);
    std::vector<unsigned char> mask(static_cast<size_t>(maskStride) * canvas.height, 255);
    for (int y = 0; y < canvas.height; ++y) {
        const int row = canvas.height - 1 - y;
        for (int x = 0; x < canvas.width; ++x) {
            const size_t at = static_cast<size_t>(y) * canvas.width + x;
            if (!canvas.shown[at]) continue;
            unsigned char* pixel = picture.data() + static_cast<size_t>(row) * stride + 3 * x;
            pixel[0] = static_cast<unsigned char>(canvas.pixels[at].blue);
            pixel[1] = static_cast<unsigned char>(canvas.pixels[at].green);
            pixel[2] = static_cast<unsigned char>(canvas.pixels[at].red);
            mask[static_cast<size_t>(row) * maskStride + x] = 0;
        }
    }
    return EncodePaintedPicture(canvas.width, canvas.height, picture, mask, hotX, hotY);
}

// A rounded button tile with a symbol; state 0 normal, 1 clicked, 2 focused,
// 3 pressed, 4 pressed and focused.
Canvas Tile(int size, Rgb base, int state, const std::function<bool(int, int)>& symbol) {
    Canvas canvas(size, size);
    const int shade = (state == 1 || state >= 3) ? -50 : 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            if (corner) continue;
            const int light = (size / 2 - y) * 3 + shade;
            Rgb colour{Clamp(base.red + light), Clamp(base.green + light), Clamp(base.blue + light)};
            if (symbol(x, y)) colour = {Clamp(250 + shade), Clamp(250 + shade), Clamp(245 + shade)};
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            if (edge) colour = (state == 2 || state == 4) ? Rgb{255, 240, 150} : Rgb{40, 40, 40};
            canvas.Set(x, y, colour);
        }
    return canvas;
}

struct Output {
    fs::path folder;
    bool ok = true;
    void Write(const std::string& name, const Canvas& canvas, int hotX = 0, int hotY = 0) {
        const std::vector<unsigned char> stream = Encode(canvas, hotX, hotY);
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        if (stream.empty() || !out) {
            std::fprintf(stderr, "WyPagePainter: cannot write %s\n", (folder / name).c_str());
            ok = false;
        }
    }
};

void PaintButtonFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol,
                       bool pressedSet) {
    const char* suffixes[] = {"", "_clk", "_foc", "_prs", "_prs_foc"};
    for (int state = 0; state < (pressedSet ? 5 : 3); ++state)
        out.Write(name + suffixes[state], Tile(20, base, state, symbol));
}

}  // namespace

int main(int argc, char** argv) {
    const int usage =
        platform::CheckProgramArguments(argc, argv, 1, 1,
                                        "usage: WyPagePainter <output folder>\n"
                                        "Paints the settings pages' pictures into <output folder>/Pictures.  The\n"
                                        "output folder is emptied first.\n");
    if (usage >= 0) return usage;
    Output out{fs::path(argv[1]) / "Pictures"};
    std::error_code error;
    fs::remove_all(argv[1], error);
    fs::create_directories(out.folder, error);
    if (error) {
        std::fprintf(stderr, "WyPagePainter: cannot make %s\n", out.folder.c_str());
        return 1;
    }

    // The page, drawn top row first (the page script places objects from
    // the lower left corner, y up): a band with the apply, lock and close
    // buttons at the top, a light field behind the header text, a box behind
    // the number, and the slider's track near the bottom.
    Canvas dialog(249, 136);
    dialog.Fill(0, 0, 249, 136, {40, 40, 40});
    dialog.Fill(1, 1, 247, 134, {214, 214, 210});
    dialog.Fill(1, 1, 247, 37, {190, 196, 204});
    dialog.Fill(48, 52, 153, 24, {236, 236, 232});
    dialog.Fill(94, 82, 44, 18, {246, 246, 242});
    dialog.Fill(55, 112, 139, 3, {90, 90, 90});
    out.Write("sundw_dialog", dialog);
    Canvas active(249, 3);
    active.Fill(0, 0, 249, 3, {60, 120, 220});
    out.Write("sundw_active", active);

    const Rgb blue{70, 110, 170};
    PaintButtonFamily(out, "sundw_drag", blue, [](int x, int y) { return (y == 6 || y == 10 || y == 14) && x > 4 && x < 15; },
                      true);
    PaintButtonFamily(out, "sundw_lock", blue,
                      [](int x, int y) { return (y > 9 && y < 16 && x > 5 && x < 14) || ((x == 7 || x == 12) && y > 4 && y <= 9) || (y == 4 && x > 7 && x < 12); },
                      true);
    PaintButtonFamily(out, "sundw_close", {170, 70, 70}, [](int x, int y) { return x > 4 && x < 15 && (x == y || x == 19 - y); }, false);
    PaintButtonFamily(out, "sundw_minusscharf", blue, [](int x, int y) { return y >= 9 && y <= 10 && x > 4 && x < 15; }, false);
    PaintButtonFamily(out, "sundw_plusscharf", blue,
                      [](int x, int y) { return (y >= 9 && y <= 10 && x > 4 && x < 15) || (x >= 9 && x <= 10 && y > 4 && y < 15); }, false);

    // The slider knob: its hot spot puts it on the track when the drag group
    // stands at 0 (the middle of the range -69..69).
    const char* knob[] = {"sundw_slider", "sundw_slider_clk", "sundw_slider_foc"};
    for (int state = 0; state < 3; ++state) {
        Canvas slider = Tile(12, {60, 60, 60}, state, [](int, int) { return false; });
        out.Write(knob[state], slider, -118, -17);
    }
    // The caret, placed by its edit field at the insertion point: from 3
    // pixels below the baseline up.
    Canvas cursor(1, 14);
    cursor.Fill(0, 0, 1, 14, {0, 0, 0});
    out.Write("sundw_scharf_cursor", cursor, 0, 3);
    // The edit mark: a line under the number's box.
    Canvas editmark(44, 2);
    editmark.Fill(0, 0, 44, 2, {60, 120, 220});
    out.Write("sundw_scharf_editmark", editmark, -94, -35);
    return out.ok ? 0 : 1;
}
