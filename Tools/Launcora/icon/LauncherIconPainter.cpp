// Build tool: paints the launchers' program icon (icon resource 128) and
// writes it as a C++ source that embeds the picture and registers it as the
// program's icon.
//
//     LauncherIconPainter <output source>
//
// The icon is a 48 x 48 tile with rounded corners, blue from top to bottom
// darker, with a white "play" triangle; edges are smoothed by 4 x 4 samples
// per pixel.  The picture is a packed 32-bit DIB (rows bottom-up, blue,
// green, red, alpha), the form the window layer reads icons in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/process/ProgramUsage.h"

namespace {

constexpr int kSize = 48;
constexpr double kCorner = 9.0;
constexpr int kSamples = 4;  // per side of a pixel

// Whether a point lies on the rounded tile.
bool OnTile(double x, double y) {
    const double inset = 1.0;
    const double lo = inset + kCorner, hi = kSize - inset - kCorner;
    const double cx = std::clamp(x, lo, hi), cy = std::clamp(y, lo, hi);
    if (x < inset || y < inset || x > kSize - inset || y > kSize - inset) return false;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCorner * kCorner;
}

// Whether a point lies in the triangle pointing right.
bool OnTriangle(double x, double y) {
    const double left = 18.0, right = 34.0, top = 13.0, bottom = 35.0, middle = (top + bottom) / 2;
    if (x < left || x > right) return false;
    const double half = (bottom - top) / 2 * (right - x) / (right - left);
    return y >= middle - half && y <= middle + half;
}

struct Pixel {
    double red = 0, green = 0, blue = 0, alpha = 0;  // alpha-weighted sums
};

Pixel Paint(int px, int py) {
    Pixel sum;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
            if (!OnTile(x, y)) continue;
            double r = 40 - y / 3, g = 110 - y, b = 215 - y * 1.5;  // darker towards the bottom
            if (OnTriangle(x, y)) r = g = b = 250;
            sum.red += r;
            sum.green += g;
            sum.blue += b;
            sum.alpha += 1;
        }
    }
    return sum;
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

std::vector<uint8_t> PackedDib() {
    std::vector<uint8_t> bytes(40, 0);
    auto put32 = [&bytes](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, kSize);
    put32(8, kSize);  // rows bottom-up
    bytes[12] = 1;    // planes
    bytes[14] = 32;   // bits per pixel; compression 0 (BI_RGB)
    put32(20, kSize * kSize * 4);
    for (int row = kSize - 1; row >= 0; --row) {
        for (int x = 0; x < kSize; ++x) {
            const Pixel p = Paint(x, row);
            const double n = p.alpha > 0 ? p.alpha : 1;
            bytes.push_back(Byte(p.blue / n));
            bytes.push_back(Byte(p.green / n));
            bytes.push_back(Byte(p.red / n));
            bytes.push_back(Byte(255.0 * p.alpha / (kSamples * kSamples)));
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int usage = platform::CheckProgramArguments(
        argc, argv, 1, 1,
        "usage: LauncherIconPainter <output source>\n"
        "Paints the launchers' program icon and writes it as a C++ source that\n"
        "registers it as the program's icon resource 128.\n");
    if (usage >= 0) return usage;
    const std::vector<uint8_t> dib = PackedDib();
    std::string source =
        "// Written by LauncherIconPainter at build time: the launchers' program icon.\n"
        "#include \"Tools/Launcora/LauncherIcon.h\"\n\n"
        "#include \"Platform/ui/Icon.h\"\n\n"
        "namespace {\n\nconst unsigned char kIcon[] = {";
    for (std::size_t i = 0; i < dib.size(); ++i) {
        if (i % 16 == 0) source += "\n   ";
        source += " " + std::to_string(dib[i]) + ",";
    }
    source +=
        "\n};\n\n}  // namespace\n\n"
        "void RegisterLauncherIcon() {\n"
        "    platform::RegisterResource(nullptr, RT_GROUP_ICON, MAKEINTRESOURCE(kLauncherIconId), kIcon, sizeof kIcon);\n"
        "}\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    out.close();
    if (!out) {
        std::fprintf(stderr, "LauncherIconPainter: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
