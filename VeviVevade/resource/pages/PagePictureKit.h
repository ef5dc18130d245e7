#pragma once
// The drawing kit of the settings pages' picture painter (a build tool):
// a canvas of colours and coverage, our button tiles, and the output that
// writes each picture as a picture stream (picture, mask, hot spot) into the
// folder the resource packer adds to the filter server's resource storage.
//
// Our look: flat grey panels with a dark frame; buttons are rounded tiles
// with a symbol, darker when clicked, with a light frame when focused.
// Masks are 0 where the picture shows and 255 around it.
//
// Single-threaded; every object owns its pixels.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pagepictures {

struct Rgb {
    int red, green, blue;
};

// Our blue, of the coloured buttons and marks, and the light field behind
// numbers and texts.
inline constexpr Rgb kBlue{70, 110, 170};
inline constexpr Rgb kLightField{246, 246, 242};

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

int Clamp(int v);

// A rounded button tile with a symbol; state 0 normal, 1 clicked, 2 focused,
// 3 pressed, 4 pressed and focused.
Canvas Tile(int size, Rgb base, int state, const std::function<bool(int, int)>& symbol);

// Writes pictures into one folder; `ok` turns false at the first failure,
// which is reported on standard error.
struct Output {
    std::filesystem::path folder;
    bool ok = true;
    void Write(const std::string& name, const Canvas& canvas, int hotX = 0, int hotY = 0);
};

// A button's pictures: name, "_clk", "_foc", and with pressedSet also
// "_prs" and "_prs_foc", as 20 x 20 tiles, with the hot spot given.
void PaintButtonFamily(Output& out, const std::string& name, Rgb base, const std::function<bool(int, int)>& symbol,
                       bool pressedSet, int hotX = 0, int hotY = 0);

}  // namespace pagepictures
