// Draws the pictures of the sample presentation into the folder given as
// the only argument: PNGs with alpha (background, ball, the walker's steps,
// stances and shadow, the caret, the bubble, the cursor with a hotspot
// marker pixel), the opaque ground of the 256-colour page, a BMP with a
// separate mask (the button) and the letters of the picture font (A to Z,
// a to z, the blank, the comma and the exclamation mark), drawn from
// Liberation Sans.  Nothing is stored: every
// picture comes from here at build time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "Platform/process/ProgramUsage.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/win32/GdiTypes.h"

namespace {

struct Rgba {
    BYTE red, green, blue, alpha;  // alpha 255 opaque
};
using Painter = std::function<Rgba(int x, int y)>;  // y counted from the top

// A packed bottom-up DIB of `bits` bits (24 or 8) in a byte vector.
std::vector<BYTE> MakeDib(int width, int height, int bits) {
    const int stride = ((width * bits / 8) + 3) & ~3;
    const int colours = bits == 8 ? 256 : 0;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + colours * 4 + static_cast<size_t>(stride) * height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biSizeImage = static_cast<DWORD>(stride * height);
    header->biClrUsed = static_cast<DWORD>(colours);
    BYTE* table = dib.data() + sizeof(BITMAPINFOHEADER);
    for (int i = 0; i < colours; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i);
    return dib;
}

BYTE* Row(std::vector<BYTE>& dib, int yFromTop) {
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    const int stride = ((header->biWidth * header->biBitCount / 8) + 3) & ~3;
    const size_t offset = sizeof(BITMAPINFOHEADER) + header->biClrUsed * 4;
    return dib.data() + offset + static_cast<size_t>(stride) * (header->biHeight - 1 - yFromTop);
}

// The colour picture and the 8-bit mask (0 opaque, 255 transparent).
void Paint(int width, int height, const Painter& paint, std::vector<BYTE>& image, std::vector<BYTE>& mask) {
    image = MakeDib(width, height, 24);
    mask = MakeDib(width, height, 8);
    for (int y = 0; y < height; ++y) {
        BYTE* colour = Row(image, y);
        BYTE* alpha = Row(mask, y);
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            colour[3 * x] = c.blue;
            colour[3 * x + 1] = c.green;
            colour[3 * x + 2] = c.red;
            alpha[x] = static_cast<BYTE>(255 - c.alpha);
        }
    }
}

bool SavePng(const std::string& path, int width, int height, const Painter& paint) {
    std::vector<BYTE> image, mask;
    Paint(width, height, paint, image, mask);
    ImageLoader saver;
    saver.SetImage(reinterpret_cast<BITMAPINFOHEADER*>(image.data()));
    saver.SetMask(reinterpret_cast<BITMAPINFOHEADER*>(mask.data()));
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
    const DWORD written = saver.Save(&file, ImageLoader::kTypePng);
    file.Close();
    return written != 0;
}

bool SaveBmp(const std::string& path, std::vector<BYTE>& dib) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    const DWORD offset = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + header->biClrUsed * 4);
    BITMAPFILEHEADER file_header{};
    file_header.bfType = 0x4D42;
    file_header.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dib.size());
    file_header.bfOffBits = offset;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(&file_header, sizeof file_header);
    file.Write(dib.data(), static_cast<UINT>(dib.size()));
    file.Close();
    return true;
}

// A disc of radius r around (cx, cy) with a soft edge of `soft` pixels.
BYTE Disc(double x, double y, double cx, double cy, double r, double soft) {
    const double d = std::hypot(x - cx, y - cy);
    if (d <= r - soft) return 255;
    if (d >= r) return 0;
    return static_cast<BYTE>(255.0 * (r - d) / soft);
}

// The directions of motion as the page counts them (0 right, 8 up, 16 left,
// 24 down): one step of each, a point on a square ring of radius 4.
constexpr int kRingX[32] = {4, 4, 4, 4, 4, 3, 2, 1, 0, -1, -2, -3, -4, -4, -4, -4,
                            -4, -4, -4, -4, -4, -3, -2, -1, 0, 1, 2, 3, 4, 4, 4, 4};
constexpr int kRingY[32] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1,
                            0, -1, -2, -3, -4, -4, -4, -4, -4, -4, -4, -4, -4, -3, -2, -1};

// The walker's way round the walk page, as walker.seq walks it: from
// (296, 40) one leg of 7 ring steps in each direction, 0 to 31, back to the
// start; page coordinates, y up.  The ground draws it as a sandy track
// under the walker's feet.
constexpr int kRouteStartX = 296;
constexpr int kRouteStartY = 40;
constexpr int kRouteScale = 7;

// The walker's size; the page places it by its lower left corner.
constexpr int kWalkerWidth = 48;
constexpr int kWalkerHeight = 60;

// The walker facing `direction` (one of the 32 directions of motion): a
// round body with two eyes and a nose on the side it faces, and two feet
// `stride` pixels from their place along the way it faces (0 standing, -6
// and 6 the two steps).  The body's tint goes from blue facing sideways
// to purple facing up or down.
Painter Walker(int direction, double stride) {
    const double angle = direction * 3.14159265358979 / 16.0;
    // Rows count down the picture, the page's y up.
    const double dx = std::cos(angle), dy = -std::sin(angle);
    const auto turned = [&](double degrees, double length, double& x, double& y) {
        const double a = angle + degrees * 3.14159265358979 / 180.0;
        x = 24 + length * std::cos(a);
        y = 24 - length * std::sin(a);
    };
    double leftEyeX, leftEyeY, rightEyeX, rightEyeY;
    turned(40, 10, leftEyeX, leftEyeY);
    turned(-40, 10, rightEyeX, rightEyeY);
    const int tint = 8 - std::min(std::abs(direction - 8), std::abs(direction - 24));  // 0 sideways .. 8 up or down
    return [=](int x, int y) {
        const BYTE body = Disc(x, y, 24, 24, 18, 3);
        const BYTE nose = Disc(x, y, 24 + 17 * dx, 24 + 17 * dy, 5, 2);
        const BYTE eyes = std::max(Disc(x, y, leftEyeX, leftEyeY, 3.5, 1.5), Disc(x, y, rightEyeX, rightEyeY, 3.5, 1.5));
        const BYTE left = Disc(x, y, 15 + stride * dx, 51 + stride * dy * 0.4, 6, 2);
        const BYTE right = Disc(x, y, 33 - stride * dx, 51 - stride * dy * 0.4, 6, 2);
        const BYTE feet = std::max(left, right);
        const BYTE alpha = std::max(std::max(body, nose), feet);
        if (nose > body / 2) return Rgba{245, 200, 40, alpha};
        if (eyes > 128) return Rgba{255, 255, 255, alpha};
        if (feet > body) return Rgba{60, 40, 30, alpha};
        // A light from the upper left on the body.
        const int light = static_cast<int>(std::max(0.0, 60 - 4 * std::hypot(x - 17.0, y - 16.0)));
        return Rgba{static_cast<BYTE>(std::min(255, 40 + 12 * tint + light)), static_cast<BYTE>(std::min(255, 80 + light)),
                    static_cast<BYTE>(std::min(255, 210 - 6 * tint + light / 2)), alpha};
    };
}

// The distance from (x, y) to the segment from (ax, ay) to (bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(x - ax - t * vx, y - ay - t * vy);
}

// A repeatable noise of -1 to 1 for a pixel.
double Grain(int x, int y) {
    unsigned n = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return ((n ^ (n >> 16)) & 0xFFFF) / 32767.5 - 1.0;
}

// The walk page's ground, 640 x 480: a meadow that darkens towards its
// foot, with grain, a few flowers, and the walker's way as a sandy track
// under its feet (the feet stand 24 pixels right of and 6 above the
// walker's corner).
Painter Ground() {
    std::vector<std::pair<double, double>> track;
    int x = kRouteStartX + kWalkerWidth / 2, y = kRouteStartY + 6;
    track.emplace_back(x, y);
    for (int direction = 0; direction < 32; ++direction) {
        x += kRouteScale * kRingX[direction];
        y += kRouteScale * kRingY[direction];
        track.emplace_back(x, y);
    }
    return [track](int px, int row) {
        const double gx = px, gy = 479 - row;  // page coordinates
        double near = 1e9;
        for (size_t i = 0; i + 1 < track.size(); ++i) {
            near = std::min(near, SegmentDistance(gx, gy, track[i].first, track[i].second, track[i + 1].first,
                                                  track[i + 1].second));
        }
        const double grain = Grain(px, row);
        // The meadow: lighter green at the top, darker towards the foot.
        double red = 70 + 40 * gy / 480, green = 120 + 60 * gy / 480, blue = 40 + 20 * gy / 480;
        red += 14 * grain;
        green += 18 * grain;
        // Flowers: small discs on a loose grid, away from the track.
        const int cellX = px / 53, cellY = row / 47;
        const double fx = cellX * 53 + 26 + 20 * Grain(cellX, cellY + 100);
        const double fy = cellY * 47 + 23 + 18 * Grain(cellX + 100, cellY);
        if (std::hypot(px - fx, row - fy) < 3.5 && near > 24) {
            const bool yellow = Grain(cellX + 7, cellY + 7) > 0;
            return Rgba{255, static_cast<BYTE>(yellow ? 220 : 110), static_cast<BYTE>(yellow ? 60 : 150), 255};
        }
        // The track: sand with a soft edge.
        const double sand = std::clamp((16.0 - near) / 4.0, 0.0, 1.0);
        const double sandRed = 205 + 20 * grain, sandGreen = 175 + 18 * grain, sandBlue = 120 + 12 * grain;
        red = red * (1 - sand) + sandRed * sand;
        green = green * (1 - sand) + sandGreen * sand;
        blue = blue * (1 - sand) + sandBlue * sand;
        const auto clampByte = [](double v) { return static_cast<BYTE>(std::clamp(v, 0.0, 255.0)); };
        return Rgba{clampByte(red), clampByte(green), clampByte(blue), 255};
    };
}

// The letter drawn from Liberation Sans at 28 pixels: its coverage as alpha,
// white, the baseline 6 pixels above the bottom.
bool SaveGlyph(const std::string& path, HDC dc, char letter) {
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size = GetGlyphOutlineA(dc, static_cast<BYTE>(letter), GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR) return false;
    std::vector<BYTE> coverage(size + 1);
    if (size > 0 && GetGlyphOutlineA(dc, static_cast<BYTE>(letter), GGO_GRAY8_BITMAP, &metrics, size, coverage.data(),
                                     &identity) == GDI_ERROR)
        return false;
    const int width = std::max<int>(metrics.gmCellIncX, 1);
    const int height = 30;
    const int baseline = height - 6;
    const int stride = (static_cast<int>(metrics.gmBlackBoxX) + 3) & ~3;
    return SavePng(path, width, height, [&](int x, int y) {
        const int gx = x - metrics.gmptGlyphOrigin.x;
        const int gy = y - (baseline - metrics.gmptGlyphOrigin.y);
        BYTE alpha = 0;
        if (size > 0 && gx >= 0 && gy >= 0 && gx < static_cast<int>(metrics.gmBlackBoxX) &&
            gy < static_cast<int>(metrics.gmBlackBoxY))
            alpha = static_cast<BYTE>(std::min(255, coverage[static_cast<size_t>(gy) * stride + gx] * 255 / 64));
        return Rgba{255, 255, 255, alpha};
    });
}


// A line of text drawn with the font selected into `dc`: its coverage (0 to
// 255) in a block as wide as the text's advances and `height` high, the
// baseline `descent` pixels above the bottom.
struct TextBlock {
    int width = 0;
    int height = 0;
    std::vector<BYTE> coverage;
    BYTE At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? coverage[static_cast<size_t>(y) * width + x] : 0;
    }
};

TextBlock DrawText(HDC dc, const std::string& text, int height, int descent) {
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    TextBlock block;
    block.height = height;
    struct Letter {
        GLYPHMETRICS metrics;
        std::vector<BYTE> bits;
        int left;
    };
    std::vector<Letter> letters;
    for (const char c : text) {
        Letter letter{};
        const DWORD size =
            GetGlyphOutlineA(dc, static_cast<BYTE>(c), GGO_GRAY8_BITMAP, &letter.metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR) continue;
        letter.bits.resize(size + 1);
        if (size > 0 && GetGlyphOutlineA(dc, static_cast<BYTE>(c), GGO_GRAY8_BITMAP, &letter.metrics, size,
                                         letter.bits.data(), &identity) == GDI_ERROR)
            continue;
        letter.left = block.width;
        block.width += letter.metrics.gmCellIncX;
        letters.push_back(std::move(letter));
    }
    block.coverage.assign(static_cast<size_t>(block.width) * height, 0);
    const int baseline = height - descent;
    for (const Letter& letter : letters) {
        const GLYPHMETRICS& m = letter.metrics;
        const int stride = (static_cast<int>(m.gmBlackBoxX) + 3) & ~3;
        if (letter.bits.size() <= 1) continue;
        for (int gy = 0; gy < static_cast<int>(m.gmBlackBoxY); ++gy) {
            for (int gx = 0; gx < static_cast<int>(m.gmBlackBoxX); ++gx) {
                const int x = letter.left + m.gmptGlyphOrigin.x + gx;
                const int y = baseline - m.gmptGlyphOrigin.y + gy;
                if (x < 0 || y < 0 || x >= block.width || y >= height) continue;
                const int value = letter.bits[static_cast<size_t>(gy) * stride + gx] * 255 / 64;
                block.coverage[static_cast<size_t>(y) * block.width + x] = static_cast<BYTE>(std::min(255, value));
            }
        }
    }
    return block;
}

// The splash picture that the launchers show while the sample loads, 480 x
// 320: the sample's name over the meadow of the walk page with the walker
// facing eight ways round it, and a light band at the foot where the
// launcher writes its rights notice (from 294 down).
Painter Splash(const TextBlock& title, const TextBlock& subtitle) {
    const Painter ground = Ground();
    std::vector<Painter> walkers;
    for (int i = 0; i < 8; ++i) walkers.push_back(Walker(i * 4, 0.0));
    return [=](int x, int y) {
        if (y >= 290) return Rgba{245, 245, 240, 255};
        Rgba c = ground(x + 80, y + 60);
        // The walkers on a ring round the middle, each facing away from it.
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265358979 / 4.0;
            const int left = static_cast<int>(240 + 120 * std::cos(a)) - kWalkerWidth / 2;
            const int top = static_cast<int>(165 - 62 * std::sin(a)) - kWalkerHeight / 2;
            if (x < left || y < top || x >= left + kWalkerWidth || y >= top + kWalkerHeight) continue;
            const Rgba w = walkers[static_cast<size_t>(i)](x - left, y - top);
            c.red = static_cast<BYTE>((w.red * w.alpha + c.red * (255 - w.alpha)) / 255);
            c.green = static_cast<BYTE>((w.green * w.alpha + c.green * (255 - w.alpha)) / 255);
            c.blue = static_cast<BYTE>((w.blue * w.alpha + c.blue * (255 - w.alpha)) / 255);
        }
        // The two lines of text, white with a dark shadow, centred.
        const auto line = [&](const TextBlock& text, int top) {
            const int left = (480 - text.width) / 2;
            const BYTE shadow = text.At(x - left - 2, y - top - 2);
            const BYTE ink = text.At(x - left, y - top);
            c.red = static_cast<BYTE>(c.red * (255 - shadow / 2) / 255);
            c.green = static_cast<BYTE>(c.green * (255 - shadow / 2) / 255);
            c.blue = static_cast<BYTE>(c.blue * (255 - shadow / 2) / 255);
            c.red = static_cast<BYTE>((255 * ink + c.red * (255 - ink)) / 255);
            c.green = static_cast<BYTE>((255 * ink + c.green * (255 - ink)) / 255);
            c.blue = static_cast<BYTE>((255 * ink + c.blue * (255 - ink)) / 255);
        };
        line(title, 10);
        line(subtitle, 258);
        return c;
    };
}

}  // namespace

int main(int argc, char** argv) {
    const int usage =
        platform::CheckProgramArguments(argc, argv, 1, 1,
                                        "usage: sample_pictures <picture folder>\n"
                                        "Draws the sample presentation's pictures into <picture folder>, which must\n"
                                        "exist.\n");
    if (usage >= 0) return usage;
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    const auto png = [&](const std::string& name, int width, int height, const Painter& paint) {
        if (!SavePng(folder + name, width, height, paint)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name.c_str());
            ok = false;
        }
    };

    // The start page's background: an opaque gradient.
    png("background.png", 640, 480, [](int x, int y) {
        return Rgba{static_cast<BYTE>(20 + x / 8), static_cast<BYTE>(40 + y / 6), 120, 255};
    });
    // A red ball with a soft edge.
    png("ball.png", 48, 48, [](int x, int y) {
        const BYTE light = static_cast<BYTE>(std::max(0.0, 200 - 4 * std::hypot(x - 18.0, y - 16.0)));
        return Rgba{static_cast<BYTE>(std::min(255, 180 + light / 3)), light, light, Disc(x, y, 24, 24, 22, 3)};
    });
    // The caret: a thin bar; the bubble: a rounded pale box.
    png("caret.png", 2, 24, [](int, int) { return Rgba{0, 0, 0, 255}; });
    png("tip.png", 120, 40, [](int x, int y) {
        const BYTE inside = std::min(Disc(x, y, 60, 20, 60, 2), static_cast<BYTE>(x > 2 && x < 117 && y > 2 && y < 37 ? 255 : 0));
        return Rgba{255, 250, 200, inside};
    });
    // The name field's box: a dark, half transparent band with a light rim.
    png("fieldbox.png", 408, 38, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x >= 406 || y >= 36;
        return rim ? Rgba{230, 230, 255, 200} : Rgba{10, 20, 60, 110};
    });
    // The cursor: an arrow on a transparent ground whose one white pixel at
    // (1, 1) marks the hotspot.
    png("arrow.png", 16, 16, [](int x, int y) {
        if (x == 1 && y == 1) return Rgba{255, 255, 255, 0};
        const bool arrow = x >= 2 && y >= 2 && x - 2 <= (y - 2) / 2 + 1 && y < 14;
        return Rgba{0, 0, 0, static_cast<BYTE>(arrow ? 255 : 0)};
    });
    // The walk page's ground.
    png("ground.png", 640, 480, Ground());
    // The walker: two steps in each of the 17 directions that go right (24
    // to 31 and 0 to 8; the sequences mirror them for the others), standing
    // still facing the ways it stops in, and its shadow.
    for (int direction = -8; direction <= 8; ++direction) {
        for (const bool second : {false, true}) {
            char name[32];
            const int own = (direction + 32) % 32;
            std::snprintf(name, sizeof name, "walk-%02d-%c.png", own, second ? 'b' : 'a');
            png(name, kWalkerWidth, kWalkerHeight, Walker(own, second ? 6.0 : -6.0));
        }
    }
    for (const int direction : {2, 3, 7, 25, 29, 30, 31}) {
        char name[32];
        std::snprintf(name, sizeof name, "stand-%02d.png", direction);
        png(name, kWalkerWidth, kWalkerHeight, Walker(direction, 0.0));
    }
    png("shadow.png", kWalkerWidth, 12, [](int x, int y) {
        return Rgba{0, 0, 0, static_cast<BYTE>(Disc(x, y * 3.0, 24, 18, 20, 8) / 2)};
    });

    // The button: a BMP and its mask in a BMP of its own (0 opaque).
    std::vector<BYTE> image, mask;
    Paint(96, 40, [](int x, int y) {
        const bool inside = x >= 2 && x < 94 && y >= 2 && y < 38;
        return Rgba{40, static_cast<BYTE>(140 + y), 60, static_cast<BYTE>(inside ? 255 : 0)};
    }, image, mask);
    ok = SaveBmp(folder + "button.bmp", image) && ok;
    ok = SaveBmp(folder + "button-mask.bmp", mask) && ok;

    // The launchers' splash picture for the sample (the build puts it
    // beside the archives as the product's picture).
    {
        HDC splashDc = CreateCompatibleDC(nullptr);
        HFONT big = CreateFontA(-44, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
        HFONT small = CreateFontA(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
        SelectObject(splashDc, big);
        const TextBlock title = DrawText(splashDc, "Ozmar sample", 56, 12);
        SelectObject(splashDc, small);
        const TextBlock subtitle = DrawText(splashDc, "A walk in thirty-two directions", 30, 7);
        png("splash.png", 480, 320, Splash(title, subtitle));
        DeleteObject(big);
        DeleteObject(small);
        DeleteDC(splashDc);
    }

    // The picture font's letters.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-28, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    SelectObject(dc, font);
    for (const char* range : {"AZ", "az", "  ", ",,", "!!"}) {
        for (char letter = range[0]; letter <= range[1]; ++letter) {
            char name[32];
            std::snprintf(name, sizeof name, "glyph-%02x.png", static_cast<unsigned char>(letter));
            if (!SaveGlyph(folder + name, dc, letter)) {
                std::fprintf(stderr, "cannot draw the letter %c\n", letter);
                ok = false;
            }
        }
    }
    DeleteObject(font);
    DeleteDC(dc);
    return ok ? 0 : 1;
}
