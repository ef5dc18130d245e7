#include "VodororDLL/DibExports.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/Dib.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

// DIBs loaded from a module's resources: one block per module and name,
// handed out again on every load and never freed, as resource memory is
// not.  DIBLFree leaves them alone.
struct ResourceDibs {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, std::string>, PDIB> byName;

    bool Holds(PDIB dib) {
        for (const auto& entry : byName) {
            if (entry.second == dib) return true;
        }
        return false;
    }
};

ResourceDibs& Resources() {
    static auto* dibs = new ResourceDibs;
    return *dibs;
}

// The bytes of the DIB without a file header.
std::size_t DibBytes(PDIB dib) { return DIBFileSize(dib) - kDibFileHeaderSize; }

}  // namespace

extern "C" {

BITMAPINFOHEADER* DIBLLoad(const char* file) { return file != nullptr ? DibOpenFile(file) : nullptr; }

BITMAPINFOHEADER* DIBLLoadFromResource(const char* name, HINSTANCE module) {
    PDIB dib = nullptr;
    if (name != nullptr) {
        ResourceDibs& dibs = Resources();
        std::lock_guard<std::mutex> guard(dibs.lock);
        PDIB& slot = dibs.byName[{module, name}];
        if (slot == nullptr) slot = DibOpenFromModule(name, module);
        dib = slot;
    }
    DispatchSoundMessages();
    return dib;
}

int DIBLDraw(BITMAPINFOHEADER* dib, HDC hdc, int x, int y) {
    const int rows = dib != nullptr ? DIBPaint(dib, hdc, x, y) : 0;
    DispatchSoundMessages();
    return rows;
}

int DIBLHeight(BITMAPINFOHEADER* dib) { return dib != nullptr ? dib->biHeight : 0; }

int DIBLWidth(BITMAPINFOHEADER* dib) { return dib != nullptr ? dib->biWidth : 0; }

void DIBLFree(BITMAPINFOHEADER* dib) {
    if (dib == nullptr) return;
    ResourceDibs& dibs = Resources();
    {
        std::lock_guard<std::mutex> guard(dibs.lock);
        if (dibs.Holds(dib)) return;
    }
    DibFree(dib);
}

void DIBLDibDrawWithMask(HDC hdc, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int x, int y, int width,
                         int height, int sourceX, int unused) {
    DIBDrawWithMask(hdc, picture, mask, x, y, width, height, sourceX, unused, 0);
    DispatchSoundMessages();
}

void DIBLMirror256(BITMAPINFOHEADER* dib) {
    Mirror256(dib);
    DispatchSoundMessages();
}

// The host keeps its pointer, so the DIB is mapped in its own block: the
// mapping is made on a copy and copied back when it fits the block.  A DIB
// whose mapped form needs more room (an RLE8 DIB being expanded) stays as
// it is.
void DIBLDibMapToPalette(BITMAPINFOHEADER* dib, HPALETTE palette) {
    if (dib != nullptr && palette != nullptr) {
        const std::size_t size = DibBytes(dib);
        auto* copy = new BYTE[size];
        std::memcpy(copy, dib, size);
        PDIB mapped = DibMapToPalette(reinterpret_cast<PDIB>(copy), palette);
        if (mapped == nullptr) {
            delete[] copy;
        } else {
            const std::size_t mappedSize = DibBytes(mapped);
            if (mappedSize <= size) {
                std::memcpy(dib, mapped, mappedSize);
            } else {
                QVDebugMonitor("VodororDLL_Error", "DIBLDibMapToPalette - the mapped DIB does not fit its block");
            }
            DibFree(mapped);
        }
    }
    DispatchSoundMessages();
}

HPALETTE CreateDIBPalette(BITMAPINFOHEADER* dib) { return dib != nullptr ? MakeDIBPalette(dib) : nullptr; }

}  // extern "C"
