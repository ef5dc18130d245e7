#pragma once
// The host's side of the text filter for the filter tests: a target picture
// (IAnimFilterSrcCallsThis) whose SendEvent answers the render request
// 58672 with bitmaps of the test's own and counts the releases, answers the
// default-text request 58676, resolves descriptors from a table and records
// dispatcher requests.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/TextRenderRequest.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/geometry/FontProperty.h"

namespace texttest {

// A packed bottom-up DIB of width x height at 24 or 8 bits, rows padded to
// 4 bytes, with `tableEntries` colour-table entries (or three masks when
// `compression` is 3) between the header and the rows.
struct Dib {
    std::vector<unsigned char> bytes;
    int width = 0, height = 0, bitCount = 0;
    std::size_t offset = 0, stride = 0;

    Dib() = default;
    Dib(int w, int h, int bits, unsigned tableEntries = 0, unsigned compression = 0)
        : width(w), height(h), bitCount(bits) {
        stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
        offset = sizeof(BITMAPINFOHEADER) + (compression == 3 ? 12 : tableEntries * 4u);
        bytes.assign(offset + stride * static_cast<std::size_t>(h), 0xEE);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bits);
        header.biCompression = compression;
        header.biClrUsed = compression == 3 ? 0 : tableEntries;
        std::memcpy(bytes.data(), &header, sizeof header);
    }
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    unsigned char* At(int x, int y) { return bytes.data() + offset + stride * y + x * bitCount / 8; }
};

class RenderTarget final : public platform::com::ComObject<IAnimFilterSrcCallsThis> {
public:
    // What the renderer hands out; bitmaps left empty (no bytes) stay null.
    Dib colour, alpha;
    int hotspotX = 0, hotspotY = 0;
    bool setRelease = true;

    // What the filter asked.
    int renders = 0;
    TextRenderRequest lastRequest{};
    std::string lastText;
    FontProperty lastFont;
    std::vector<std::string> requests, unrequests;
    HRESULT requestAnswer = S_OK;  // for every Request
    std::map<std::string, std::string> descriptors;  // text -> resolved text
    int resolves = 0;
    std::string defaultText;  // written for 58676
    int width = 0, height = 0;

    static inline int releases = 0;

    HRESULT STDMETHODCALLTYPE SetSize(int w, int h) override {
        width = w;
        height = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHotspot(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrigsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* w, int* h, double) override {
        *w = *h = -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown*) override { return S_OK; }  // the test holds the filter
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char* text, char** result) override {
        ++resolves;
        const auto found = descriptors.find(text);
        if (found != descriptors.end()) {
            *result = new char[found->second.size() + 1];
            std::memcpy(*result, found->second.c_str(), found->second.size() + 1);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override {
        *dpi = 300.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendEvent(const char* dispatcher, unsigned int message, void* data) override {
        if (std::strcmp(dispatcher, kTextFilterDispatcher) != 0) return S_OK;
        if (message == kTextDefaultMessage) {
            std::strncpy(static_cast<char*>(data), defaultText.c_str(), 199);
        } else if (message == kTextRenderMessage) {
            auto* request = static_cast<TextRenderRequest*>(data);
            ++renders;
            EXPECT_EQ(request->colourBitmap, nullptr);
            EXPECT_EQ(request->release, nullptr);
            lastRequest = *request;
            lastText = request->text;
            lastFont = *request->font;
            request->colourBitmap = colour.bytes.empty() ? nullptr : colour.Header();
            request->alphaBitmap = alpha.bytes.empty() ? nullptr : alpha.Header();
            request->hotspotX = hotspotX;
            request->hotspotY = hotspotY;
            if (setRelease) request->release = [](TextRenderRequest*) { ++releases; };
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Request(const char* name) override {
        requests.emplace_back(name);
        return requestAnswer;
    }
    HRESULT STDMETHODCALLTYPE Unrequest(const char* name) override {
        unrequests.emplace_back(name);
        return S_OK;
    }
};

}  // namespace texttest
