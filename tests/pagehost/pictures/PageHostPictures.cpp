// Draws the pictures of the settings pages' test host into the folder given
// as the only argument, and writes there the two base-object files of its
// picture fonts: the letters of "bo_fo_FunctionCondTwoMedium_13" and "_11",
// drawn black from DejaVu Sans Condensed at 13 and 11 pixels (the printable
// characters of Windows-1252 but the apostrophe, which a script name cannot
// hold), the menu frame pictures "props *", the separator "seperator *" and
// the tick "ctx_haken".  PNGs with alpha; nothing is stored in the tree.
#include <algorithm>
#include <cstdio>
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

bool SavePng(const std::string& path, int width, int height, const Painter& paint) {
    std::vector<BYTE> image = MakeDib(width, height, 24);
    std::vector<BYTE> mask = MakeDib(width, height, 8);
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
    ImageLoader saver;
    saver.SetImage(reinterpret_cast<BITMAPINFOHEADER*>(image.data()));
    saver.SetMask(reinterpret_cast<BITMAPINFOHEADER*>(mask.data()));
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
    const DWORD written = saver.Save(&file, ImageLoader::kTypePng);
    file.Close();
    return written != 0;
}

// A picture font's letters and the base-object file that names them.
struct FontDrawing {
    const char* baseObject;  // its name and file name
    const char* prefix;      // of the letters' picture names
    int pixels;              // the face's height
    int height;              // of every letter picture
    int descent;             // rows below the baseline
};

// Draws the letter black, its coverage as alpha, the baseline `descent`
// rows above the bottom; false when the face has no glyph for it.
bool SaveGlyph(const std::string& path, HDC dc, unsigned char letter, const FontDrawing& font) {
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size = GetGlyphOutlineA(dc, letter, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR) return false;
    std::vector<BYTE> coverage(size + 1);
    if (size > 0 && GetGlyphOutlineA(dc, letter, GGO_GRAY8_BITMAP, &metrics, size, coverage.data(), &identity) ==
                        GDI_ERROR)
        return false;
    const int width = std::max<int>(metrics.gmCellIncX, 1);
    const int baseline = font.height - font.descent;
    const int stride = (static_cast<int>(metrics.gmBlackBoxX) + 3) & ~3;
    return SavePng(path, width, font.height, [&](int x, int y) {
        const int gx = x - metrics.gmptGlyphOrigin.x;
        const int gy = y - (baseline - metrics.gmptGlyphOrigin.y);
        BYTE alpha = 0;
        if (size > 0 && gx >= 0 && gy >= 0 && gx < static_cast<int>(metrics.gmBlackBoxX) &&
            gy < static_cast<int>(metrics.gmBlackBoxY))
            alpha = static_cast<BYTE>(std::min(255, coverage[static_cast<size_t>(gy) * stride + gx] * 255 / 64));
        return Rgba{0, 0, 0, alpha};
    });
}

// The letters and the base-object file of one font; false on any failure.
bool DrawFont(const std::string& folder, const FontDrawing& font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT face = CreateFontA(-font.pixels, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans Condensed");
    SelectObject(dc, face);
    std::string script = std::string("// The letters of the picture font of ") + font.baseObject +
                         ", written by the picture program.\r\nBASEOBJECT('" + font.baseObject + "') = FILENAME('" +
                         font.baseObject + "'), DESTDIR('out\\'), PATH('pictures\\')";
    bool ok = true;
    for (int code = 32; code < 256; ++code) {
        if (code == '\'' || (code >= 127 && code < 160)) continue;
        char file[48];
        std::snprintf(file, sizeof file, "%s-%02x.png", font.prefix, code);
        if (!SaveGlyph(folder + file, dc, static_cast<unsigned char>(code), font)) continue;  // not in the face
        script += std::string(",\r\n    {'") + font.prefix + static_cast<char>(code) + "', '" + file + "', '" + file +
                  "'}";
    }
    script += "\r\n";
    DeleteObject(face);
    DeleteDC(dc);
    CFile out;
    if (!out.Open((folder + font.baseObject + ".bo").c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
    out.Write(script.data(), static_cast<UINT>(script.size()));
    out.Close();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int usage =
        platform::CheckProgramArguments(argc, argv, 1, 1,
                                        "usage: ozmar_pagehost_pictures <picture folder>\n"
                                        "Draws the settings pages' test host's pictures and writes its two font\n"
                                        "base-object files into <picture folder>, which must exist.\n");
    if (usage >= 0) return usage;
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    const auto png = [&](const std::string& name, int width, int height, const Painter& paint) {
        if (!SavePng(folder + name, width, height, paint)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name.c_str());
            ok = false;
        }
    };

    // The menu: a light panel with a dark frame, in tiles of 4 pixels; the
    // rows of an entry are 18 pixels high.
    const Rgba frame{60, 60, 60, 255};
    const Rgba panel{245, 245, 240, 255};
    const auto tile = [&](const char* name, int width, int height, bool left, bool top, bool right, bool bottom) {
        png(name, width, height, [=](int x, int y) {
            const bool edge = (left && x == 0) || (top && y == 0) || (right && x == width - 1) ||
                              (bottom && y == height - 1);
            return edge ? frame : panel;
        });
    };
    tile("props-lt.png", 4, 4, true, true, false, false);
    tile("props-t.png", 4, 4, false, true, false, false);
    tile("props-rt.png", 4, 4, false, true, true, false);
    tile("props-l.png", 4, 18, true, false, false, false);
    tile("props-c.png", 4, 18, false, false, false, false);
    tile("props-r.png", 4, 18, false, false, true, false);
    tile("props-lb.png", 4, 4, true, false, false, true);
    tile("props-b.png", 4, 4, false, false, false, true);
    tile("props-rb.png", 4, 4, false, false, true, true);
    const auto separator = [&](const char* name, bool left, bool right) {
        png(name, 4, 6, [=](int x, int y) {
            if ((left && x == 0) || (right && x == 3)) return frame;
            return y == 3 ? Rgba{150, 150, 150, 255} : panel;
        });
    };
    separator("seperator-l.png", true, false);
    separator("seperator-c.png", false, false);
    separator("seperator-r.png", false, true);
    png("ctx-haken.png", 12, 12, [](int x, int y) {
        const bool tick = (x >= 2 && x <= 4 && y == x + 4) || (x >= 4 && x <= 10 && y == 12 - x);
        return Rgba{20, 20, 20, static_cast<BYTE>(tick ? 255 : 0)};
    });

    ok = DrawFont(folder, {"bo_fo_FunctionCondTwoMedium_13", "f13_", 13, 16, 4}) && ok;
    ok = DrawFont(folder, {"bo_fo_FunctionCondTwoMedium_11", "f11_", 11, 14, 3}) && ok;
    if (!ok) std::fprintf(stderr, "cannot write the font base objects into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
