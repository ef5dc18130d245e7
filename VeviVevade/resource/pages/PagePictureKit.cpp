/*
 * Paints button tiles and turns canvases into picture streams on disk. PaintButtonFamily has Tile
 * draw one canvas per button state and passes each to Output::Write, which encodes it and writes
 * one file into the output's folder. A failed write clears the shared ok flag and painting goes
 * on, so the caller checks the flag once at the end.
 */
#include "VeviVevade/resource/pages/PagePictureKit.h"

#include <cstdio>
#include <fstream>

#include "VeviVevade/resource/PaintedPicture.h"

namespace pagepictures {
namespace {

std::vector<unsigned char> Encode(const Canvas& canvas, int hotX, int hotY) {
    // Rows are padded to multiples of four bytes: a width of 231 takes 693 bytes of colour, padded
    // to 696, and 232 of mask.
    const int stride = (canvas.width * 3 + 3) & ~3;
    const int maskStride = (canvas.width + 3) & ~3;
    std::vector<unsigned char> picture(static_cast<size_t>(stride) * canvas.height);
    // The mask starts fully hidden; only pixels that were Set are cleared to 0 below.
    std::vector<unsigned char> mask(static_cast<size_t>(maskStride) * canvas.height, 255);
    for (int y = 0; y < canvas.height; ++y) {
        // The stream holds the bottom row first, the canvas the top row.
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

}  // namespace

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

Canvas Tile(int size, Rgb base, int state, const std::function<bool(int, int)>& symbol) {
    Canvas canvas(size, size);
    const int shade = (state == 1 || state >= 3) ? -50 : 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Corners are never Set, so the mask hides them and the tile looks rounded.
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            if (corner) continue;
            // Shades from top to bottom: at size 20, +30 in row 0 to -27 in row 19, and 50 less
            // when clicked or pressed.
            const int light = (size / 2 - y) * 3 + shade;
            Rgb colour{Clamp(base.red + light), Clamp(base.green + light), Clamp(base.blue + light)};
            if (symbol(x, y)) colour = {Clamp(250 + shade), Clamp(250 + shade), Clamp(245 + shade)};
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // Comes after the symbol so that the frame wins where both touch the edge.
            if (edge) colour = (state == 2 || state == 4) ? Rgb{255, 240, 150} : Rgb{40, 40, 40};
            canvas.Set(x, y, colour);
        }
    return canvas;
}

void Output::Write(const std::string& name, const Canvas& canvas, int hotX, int hotY) {
    const std::vector<unsigned char> stream = Encode(canvas, hotX, hotY);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    if (stream.empty() || !out) {
        std::fprintf(stderr, "WyPagePainter: cannot write %s\n", (folder / name).c_str());
        ok = false;
    }
}

void PaintButtonFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol,
                       bool pressedSet, int hotX, int hotY) {
    // The order must match Tile's state numbers, as the index serves both.
    const char* suffixes[] = {"", "_clk", "_foc", "_prs", "_prs_foc"};
    for (int state = 0; state < (pressedSet ? 5 : 3); ++state)
        out.Write(name + suffixes[state], Tile(20, base, state, symbol), hotX, hotY);
}

}  // namespace pagepictures
