// Build tool: paints the four icon pictures of every filter of the catalogue
// (the icon name with "", "_clk", "_foc" and "_prs_foc") and writes each as
// a picture stream of the picture box, with picture and mask, into the
// folder "Pictures" below the output folder, which the resource packer then
// adds to the server's resource storage.
//
//     WyIconPainter <output folder>
//
// An icon is a 32 x 32 tile with rounded corners in a colour of its own,
// carrying a 5 x 5 symmetric pattern made from its name; the clicked state
// is darker with the pattern moved by one pixel, the focused states carry a
// light frame.  The mask is 0 on the tile and 255 around it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Platform/process/ProgramUsage.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/creator/InfoObject.h"
#include "VeviVevade/resource/PaintedPicture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 32;
constexpr int kCornerRadius = 6;

struct Rgb {
    int red, green, blue;
};

uint32_t Hash(const std::string& text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// A saturated colour from the name: hue from the hash, on a mid brightness.
Rgb TileColour(uint32_t hash) {
    const double hue = (hash % 360) / 60.0;
    const int sector = static_cast<int>(hue);
    const double f = hue - sector;
    const int hi = 200, lo = 60;
    const int up = lo + static_cast<int>((hi - lo) * f);
    const int down = hi - static_cast<int>((hi - lo) * f);
    switch (sector % 6) {
        case 0: return {hi, up, lo};
        case 1: return {down, hi, lo};
        case 2: return {lo, hi, up};
        case 3: return {lo, down, hi};
        case 4: return {up, lo, hi};
        default: return {hi, lo, down};
    }
}

bool OnTile(int x, int y) {
    const int r = kCornerRadius;
    const int cx = x < r ? r : (x >= kSize - r ? kSize - r - 1 : x);
    const int cy = y < r ? r : (y >= kSize - r ? kSize - r - 1 : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The picture stream of one state of the icon.
std::vector<unsigned char> PaintState(const std::string& icon, bool clicked, bool focused) {
    const uint32_t hash = Hash(icon);
    const Rgb tile = TileColour(hash);
    const int shade = clicked ? -50 : 0;
    const int shift = clicked ? 1 : 0;
    const int stride = (kSize * 3 + 3) & ~3;
    std::vector<unsigned char> picture(static_cast<std::size_t>(stride) * kSize);
    std::vector<unsigned char> mask(static_cast<std::size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y) {   // y counts from the top
        const int row = kSize - 1 - y;  // DIB rows are bottom-up
        for (int x = 0; x < kSize; ++x) {
            const bool on = OnTile(x, y);
            mask[static_cast<std::size_t>(row) * kSize + x] = on ? 0 : 255;
            Rgb colour{0, 0, 0};
            if (on) {
                // Top-lit tile: a little lighter above, darker below.
                const int light = (kSize / 2 - y) * 2 + shade;
                colour = {Clamp(tile.red + light), Clamp(tile.green + light), Clamp(tile.blue + light)};
                // The pattern: 5 x 5 cells of 4 pixels from (6, 6), mirrored
                // about the middle column, a cell set by a bit of the hash.
                const int px = x - 6 - shift, py = y - 6 - shift;
                if (px >= 0 && py >= 0 && px < 20 && py < 20) {
                    const int cx = px / 4, cy = py / 4;
                    const int column = cx < 3 ? cx : 4 - cx;
                    if ((hash >> (cy * 3 + column)) & 1u)
                        colour = {Clamp(245 + shade), Clamp(245 + shade), Clamp(240 + shade)};
                }
                if (focused && !(OnTile(x - 2, y) && OnTile(x + 2, y) && OnTile(x, y - 2) && OnTile(x, y + 2)))
                    colour = {255, 250, 200};
            }
            unsigned char* pixel = picture.data() + static_cast<std::size_t>(row) * stride + 3 * x;
            pixel[0] = static_cast<unsigned char>(colour.blue);
            pixel[1] = static_cast<unsigned char>(colour.green);
            pixel[2] = static_cast<unsigned char>(colour.red);
        }
    }
    return EncodePaintedPicture(kSize, kSize, picture, mask, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int usage =
        platform::CheckProgramArguments(argc, argv, 1, 1,
                                        "usage: WyIconPainter <output folder>\n"
                                        "Paints the filter icons into <output folder>/Pictures.  The output folder\n"
                                        "is emptied first.\n");
    if (usage >= 0) return usage;
    const fs::path pictures = fs::path(argv[1]) / "Pictures";
    std::error_code error;
    fs::remove_all(argv[1], error);
    fs::create_directories(pictures, error);
    if (error) {
        std::fprintf(stderr, "WyIconPainter: cannot make %s\n", pictures.c_str());
        return 1;
    }
    std::set<std::string> icons;
    for (const FilterCatalogueEntry& entry : FilterCatalogue())
        if (entry.icon != nullptr) icons.insert(entry.icon);
    for (const std::string& icon : icons) {
        int state = 0;
        for (const char* suffix : kFilterIconSuffixes) {
            const bool clicked = state == 1 || state == 3;
            const bool focused = state >= 2;
            ++state;
            const std::vector<unsigned char> stream = PaintState(icon, clicked, focused);
            std::ofstream out(pictures / (icon + suffix), std::ios::binary);
            out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
            if (stream.empty() || !out) {
                std::fprintf(stderr, "WyIconPainter: cannot write %s%s\n", icon.c_str(), suffix);
                return 1;
            }
        }
    }
    return 0;
}
