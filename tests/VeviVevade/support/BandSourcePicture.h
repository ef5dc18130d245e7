#pragma once
// A fake source picture for filter tests: a 24-bit picture with a mask that
// answers IAnimFilterDestCallsThis as the engine's filtered picture does for
// a filter line (it clears the rows it is given and draws its rectangle into
// them), and rows to hand to Blit.  When `shares` is set it also draws on
// several threads at once (IAnimFilterSharedBlit), as the engine's picture
// does for a plain picture, and checks that its callers keep that face's
// rules.
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterSharedBlit.h"
#include "Platform/com/ComObject.h"

namespace filtertest {

// A picture as rows (row 0 the bottom line), 3 bytes per pixel blue, green,
// red, and a mask of one byte per pixel.
struct RowPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> mask;
    std::vector<unsigned char*> pixelRows;
    std::vector<unsigned char*> maskRows;

    RowPicture(int w, int h, unsigned char level = 0, unsigned char maskLevel = 0)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(3 * w * h), level),
          mask(static_cast<std::size_t>(w * h), maskLevel) {
        for (int y = 0; y < h; ++y) {
            pixelRows.push_back(pixels.data() + 3 * w * y);
            maskRows.push_back(mask.data() + w * y);
        }
    }
    RowPicture(const RowPicture&) = delete;
    RowPicture& operator=(const RowPicture&) = delete;

    unsigned char* Pixel(int x, int y) { return pixelRows[static_cast<std::size_t>(y)] + 3 * x; }
    unsigned char& Mask(int x, int y) { return maskRows[static_cast<std::size_t>(y)][x]; }
    void Fill(unsigned char blue, unsigned char green, unsigned char red) {
        for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = blue, pixels[i + 1] = green, pixels[i + 2] = red;
    }
    // Random pixels; a mask of random levels with about a fifth of the
    // pixels absent (255) when `withMask`.
    void Randomize(unsigned seed, bool withMask) {
        std::mt19937 random(seed);
        for (unsigned char& b : pixels) b = static_cast<unsigned char>(random());
        for (unsigned char& m : mask) {
            const unsigned r = random() % 10;
            m = !withMask ? 0 : r < 2 ? 255 : r < 5 ? static_cast<unsigned char>(random()) : 0;
        }
    }
    unsigned char** Rows() { return pixelRows.data(); }
    unsigned char** MaskRows() { return maskRows.data(); }
};

// The source end of a filter line.  Owned by the test (its reference count
// does nothing); the filters linked to it must be released first.
class BandSourcePicture final
    : public platform::com::UncountedComObject<IAnimFilterDestCallsThis, IAnimFilterSharedBlit> {
public:
    explicit BandSourcePicture(RowPicture& picture) : picture_(picture) {}

    // What Blit answers (after drawing); S_OK unless a test changes it.
    HRESULT blitResult = S_OK;
    int blitCalls = 0;
    // From this call on (0 the first; -1 never) Blit answers E_FAIL.
    int failFromCall = -1;
    // Blit answers without drawing anything (a source without a picture).
    bool drawNothing = false;

    // BeginSharedBlit answers beginAnswer only when set (else E_NOTIMPL).
    bool shares = false;
    HRESULT beginAnswer = S_OK;
    std::atomic<int> sharedCalls{0};
    // A SharedBlit whose rows include this source row answers E_FAIL.
    int failSharedAtRow = -1;
    // Set when a shared call came outside Begin .. End, two calls drew
    // overlapping rows at once, or End came while a call was running.
    std::atomic<bool> sharedRulesBroken{false};
    int sharedPulls = 0;

    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        const int call = blitCalls++;
        if (failFromCall >= 0 && call >= failFromCall) return E_FAIL;
        return Draw(destX, destY, srcX, srcY, width, height, rows, maskRows);
    }
    HRESULT STDMETHODCALLTYPE BeginSharedBlit() override {
        if (!shares) return E_NOTIMPL;
        if (beginAnswer != S_OK) return beginAnswer;
        if (inShared_.exchange(true)) sharedRulesBroken = true;
        ++sharedPulls;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SharedBlit(int destX, int destY, int srcX, int srcY, int width, int height,
                                         unsigned char** rows, unsigned char** maskRows) override {
        ++sharedCalls;
        if (!inShared_) sharedRulesBroken = true;
        ++running_;
        // Each source row is drawn by one call at a time.
        for (int y = srcY; y < srcY + height && y < picture_.height; ++y) {
            if (y >= 0 && drawing_[static_cast<std::size_t>(y)].exchange(true)) sharedRulesBroken = true;
        }
        const bool fails = failSharedAtRow >= srcY && failSharedAtRow < srcY + height;
        const HRESULT result = fails ? E_FAIL : Draw(destX, destY, srcX, srcY, width, height, rows, maskRows);
        for (int y = srcY; y < srcY + height && y < picture_.height; ++y) {
            if (y >= 0) drawing_[static_cast<std::size_t>(y)] = false;
        }
        --running_;
        return result;
    }
    HRESULT STDMETHODCALLTYPE EndSharedBlit() override {
        if (!inShared_.exchange(false) || running_ != 0) sharedRulesBroken = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StopBlit(bool) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int&, bool) override {
        if (changed) *changed = *changed || changed_;
        changed_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                             int* origHeight) override {
        *width = *origWidth = picture_.width;
        *height = *origHeight = picture_.height;
        *hotspotX = *hotspotY = 0;
        return S_OK;
    }
    // Stores the link (uncounted) and announces the picture's size.
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override {
        IAnimFilterSrcCallsThis* link = nullptr;
        if (dest != nullptr &&
            dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link)) == S_OK) {
            link->SetSize(picture_.width, picture_.height);
            link->SetOrigsize(picture_.width, picture_.height);
            link->SetHotspot(0, 0);
            link->Release();
        }
        changed_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA&) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct*) override { return S_OK; }

private:
    HRESULT Draw(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                 unsigned char** maskRows) {
        if (drawNothing || (rows == nullptr && maskRows == nullptr)) return blitResult;
        if (width <= 0 || height <= 0) return blitResult;
        // The arrays are a picture of (destX + width) x (destY + height):
        // cleared, then the rectangle from (srcX, srcY) drawn in, clipped.
        for (int y = 0; y < destY + height; ++y) {
            for (int x = 0; x < destX + width; ++x) {
                if (rows) rows[y][3 * x] = rows[y][3 * x + 1] = rows[y][3 * x + 2] = 0;
                if (maskRows) maskRows[y][x] = 255;
            }
        }
        for (int y = 0; y < height && srcY + y < picture_.height; ++y) {
            for (int x = 0; x < width && srcX + x < picture_.width; ++x) {
                const unsigned char* p = picture_.Pixel(srcX + x, srcY + y);
                if (rows) {
                    unsigned char* d = rows[destY + y] + 3 * (destX + x);
                    d[0] = p[0], d[1] = p[1], d[2] = p[2];
                }
                if (maskRows) maskRows[destY + y][destX + x] = picture_.Mask(srcX + x, srcY + y);
            }
        }
        return blitResult;
    }

    RowPicture& picture_;
    bool changed_ = true;
    std::atomic<bool> inShared_{false};
    std::atomic<int> running_{0};
    std::vector<std::atomic<bool>> drawing_ = std::vector<std::atomic<bool>>(static_cast<std::size_t>(picture_.height));
};

}  // namespace filtertest
