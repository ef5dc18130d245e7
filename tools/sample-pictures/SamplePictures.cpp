// Draws the pictures of the sample presentation into the folder given as
// the only argument: PNGs with alpha (background, ball, the walker's steps
// and shadow, the caret, the bubble, the cursor with a hotspot marker
// pixel), a BMP with a separate mask (the button) and the letters of the
// picture font, drawn from Liberation Sans.  Nothing is stored: every
// picture comes from here at build time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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

// The walker facing `direction` (one of the 32 directions of motion as the
// page counts them: 0 right, 8 up, 24 down): a body, a nose and two legs,
// the legs `stride` pixels from their place along the way it faces (0
// standing, -5 and 5 the two steps).  The body's tint goes from blue facing
// right to purple facing up or down.
Painter Walker(int direction, double stride) {
    const double angle = direction * 3.14159265358979 / 16.0;
    // Rows count down the picture, the page's y up.
    const double dx = std::cos(angle), dy = -std::sin(angle);
    const int tint = std::abs(direction > 16 ? direction - 32 : direction);  // 0 right .. 8 up or down
    return [=](int x, int y) {
        const BYTE body = Disc(x, y, 16, 14, 9, 3);
        const BYTE nose = Disc(x, y, 16 + 9 * dx, 14 + 9 * dy, 3, 1.5);
        const BYTE left = Disc(x, y, 11 + stride * dx, 28 + stride * dy * 0.3, 3, 1.5);
        const BYTE right = Disc(x, y, 21 - stride * dx, 28 - stride * dy * 0.3, 3, 1.5);
        const BYTE alpha = std::max(std::max(body, nose), std::max(left, right));
        const bool isNose = nose > body;
        return Rgba{static_cast<BYTE>(isNose ? 240 : 40 + 8 * tint), static_cast<BYTE>(isNose ? 200 : 90),
                    static_cast<BYTE>(isNose ? 40 : 200 - 8 * tint), alpha};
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
    // The cursor: an arrow on a transparent ground whose one white pixel at
    // (1, 1) marks the hotspot.
    png("arrow.png", 16, 16, [](int x, int y) {
        if (x == 1 && y == 1) return Rgba{255, 255, 255, 0};
        const bool arrow = x >= 2 && y >= 2 && x - 2 <= (y - 2) / 2 + 1 && y < 14;
        return Rgba{0, 0, 0, static_cast<BYTE>(arrow ? 255 : 0)};
    });
    // The walker: two steps in each of the 17 directions that go right (24
    // to 31 and 0 to 8; the sequences mirror them for the others), standing
    // still facing right, and its shadow.
    for (int direction = -8; direction <= 8; ++direction) {
        for (const bool second : {false, true}) {
            char name[32];
            const int own = (direction + 32) % 32;
            std::snprintf(name, sizeof name, "walk-%02d-%c.png", own, second ? 'b' : 'a');
            png(name, 32, 34, Walker(own, second ? 5.0 : -5.0));
        }
    }
    png("stand.png", 32, 34, Walker(0, 0.0));
    png("shadow.png", 32, 10, [](int x, int y) {
        return Rgba{0, 0, 0, static_cast<BYTE>(Disc(x, y * 3.0, 16, 15, 14, 6) / 2)};
    });

    // The button: a BMP and its mask in a BMP of its own (0 opaque).
    std::vector<BYTE> image, mask;
    Paint(96, 40, [](int x, int y) {
        const bool inside = x >= 2 && x < 94 && y >= 2 && y < 38;
        return Rgba{40, static_cast<BYTE>(140 + y), 60, static_cast<BYTE>(inside ? 255 : 0)};
    }, image, mask);
    ok = SaveBmp(folder + "button.bmp", image) && ok;
    ok = SaveBmp(folder + "button-mask.bmp", mask) && ok;

    // The picture font's letters.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-28, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    SelectObject(dc, font);
    for (const char* range : {"AZ", "az"}) {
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
