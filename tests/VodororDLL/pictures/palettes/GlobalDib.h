#pragma once
// A packed DIB in a global memory block for the palette tests: header,
// `tableEntries` colour-table entries (zeroed), then zeroed pixel rows.
#include <cstring>

#include "Platform/ole/DataObject.h"
#include "Platform/win32/GdiTypes.h"

class GlobalDib {
public:
    GlobalDib(int bitCount, int width, int height, DWORD clrUsed, int tableEntries) {
        const DWORD stride = ((bitCount * width + 31) >> 3) & ~3u;
        const std::size_t size = sizeof(BITMAPINFOHEADER) + 4u * tableEntries + std::size_t{stride} * height;
        handle_ = GlobalAlloc(GHND, size);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bitCount);
        header.biSizeImage = stride * height;
        header.biClrUsed = clrUsed;
        std::memcpy(GlobalLock(handle_), &header, sizeof(header));
        GlobalUnlock(handle_);
    }
    ~GlobalDib() { GlobalFree(handle_); }
    GlobalDib(const GlobalDib&) = delete;
    GlobalDib& operator=(const GlobalDib&) = delete;

    HGLOBAL Handle() const { return handle_; }

    // The block's memory for setting up table and pixels (blocks move only
    // when they are resized, which these tests never do).
    BITMAPINFOHEADER* Header() const {
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(handle_));
        GlobalUnlock(handle_);
        return header;
    }
    RGBQUAD* Table() const { return reinterpret_cast<RGBQUAD*>(Header() + 1); }
    // Row `y` counted from the top, for a table of `tableEntries` entries.
    BYTE* Row(int y, int tableEntries) const {
        const BITMAPINFOHEADER* h = Header();
        const DWORD stride = ((h->biBitCount * h->biWidth + 31) >> 3) & ~3u;
        return reinterpret_cast<BYTE*>(Table() + tableEntries) + std::size_t{stride} * (h->biHeight - y - 1);
    }

    // The header's colour count, read through a short lock of its own.
    DWORD ClrUsed() const {
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(handle_));
        const DWORD count = header->biClrUsed;
        GlobalUnlock(handle_);
        return count;
    }

private:
    HGLOBAL handle_;
};
