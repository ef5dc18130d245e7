/*
 * Both ends of a filter line for tests, without an engine. Linking the source to a filter makes it
 * announce its size, original size and hotspot at once; a Blit then copies its pixels into the
 * caller's rows, while the target stores what it is told in public fields for the test to read.
 * Each end keeps a counted reference to its neighbour until it is relinked, unlinked or destroyed.
 * If the neighbour holds one in return, the two keep each other alive until Unlink is called. The
 * destructors are private, so neither object can be a local variable.
 */
#pragma once
// Fake ends of a filter line, as the engine's filtered picture behaves at
// either end: a source picture that answers IAnimFilterDestCallsThis with
// the pixels of a small picture, and a target picture that answers
// IAnimFilterSrcCallsThis and records what the line announces.
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"

namespace testsupport::filters {

// A picture of width x height pixels (blue, green, red) and mask.  Blit
// clears the asked rectangle of the given rows and copies the picture's
// rectangle there, clipped to the picture.
class FakeSourcePicture final : public platform::com::ComObject<IAnimFilterDestCallsThis> {
public:
    FakeSourcePicture(int width, int height) : width_(width), height_(height) {
        // The cast comes first so that the whole product is computed in size_t. The picture starts
        // black with mask 0, whereas Blit marks places without a picture with 255.
        pixels_.assign(static_cast<std::size_t>(width) * height * 3, 0);
        mask_.assign(static_cast<std::size_t>(width) * height, 0);
    }

    // Rows follow each other without padding, and nothing checks the range. In a picture 4 wide,
    // pixel (1, 2) is number 2 * 4 + 1 = 9 and starts at byte 27.
    unsigned char* Pixel(int x, int y) { return &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3]; }
    unsigned char& Mask(int x, int y) { return mask_[static_cast<std::size_t>(y) * width_ + x]; }
    void Fill(unsigned char blue, unsigned char green, unsigned char red) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Pixel(x, y)[0] = blue;
                Pixel(x, y)[1] = green;
                Pixel(x, y)[2] = red;
            }
    }

    // What Blit answers after it drew (S_OK by default), and a hook that runs
    // inside it.
    HRESULT blitResult = S_OK;
    // Runs after the call is counted and before any row is written. Setting `changed` to true in
    // here has no lasting effect, because Blit clears it at its end.
    std::function<void()> duringBlit;
    int blits = 0;
    bool changed = true;

    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        ++blits;
        if (duringBlit) duringBlit();
        // Clearing comes first, so pixels beyond the picture end as black with mask 255. With a
        // picture 4 wide, srcX 3 and width 3, the first column is copied from x = 3 and the other
        // two stay cleared. Rows and columns outside the asked rectangle are not touched.
        for (int r = 0; r < height; ++r) {
            if (rows != nullptr) std::memset(rows[destY + r] + 3 * destX, 0, 3 * static_cast<std::size_t>(width));
            if (maskRows != nullptr) std::memset(maskRows[destY + r] + destX, 255, static_cast<std::size_t>(width));
            const int y = srcY + r;
            if (y < 0 || y >= height_) continue;
            for (int c = 0; c < width; ++c) {
                const int x = srcX + c;
                if (x < 0 || x >= width_) continue;
                if (rows != nullptr) std::memcpy(rows[destY + r] + 3 * (destX + c), Pixel(x, y), 3);
                if (maskRows != nullptr) maskRows[destY + r][destX + c] = Mask(x, y);
            }
        }
        // Cleared even when blitResult is a failure, so a failed pull leaves no change pending
        // here.
        changed = false;
        return blitResult;
    }
    HRESULT STDMETHODCALLTYPE StopBlit(bool) override { return S_OK; }
    // A pending change must give the caller a number it does not have yet. With version_ 0 and a
    // caller at 0, version_ becomes 1, and the caller gets true and 1. Asking does not clear
    // `changed`; only Blit does. After that the caller at 1 gets no change, but one still at 0 is
    // told once and brought to 1. A true already in *out is kept.
    HRESULT STDMETHODCALLTYPE IsChanged(bool* out, int& version, bool) override {
        bool result = changed;
        if (result && version == version_) ++version_;
        if (version != version_) {
            result = true;
            version = version_;
        }
        *out = *out || result;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                             int* origHeight) override {
        *width = width_;
        *height = height_;
        *hotspotX = *hotspotY = 0;
        *origWidth = width_;
        *origHeight = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override {
        // The new reference is taken before the old one is released, so linking the same filter
        // again cannot destroy it in between. A null dest only removes the link.
        IAnimFilterSrcCallsThis* queried = nullptr;
        if (dest != nullptr) dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&queried));
        if (dest_ != nullptr) dest_->Release();
        dest_ = queried;
        if (dest_ != nullptr) {
            dest_->SetSize(width_, height_);
            dest_->SetOrigsize(width_, height_);
            dest_->SetHotspot(0, 0);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA&) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct*) override { return S_OK; }

    // Drops the link to the first filter (the line's owner unlinks both ends).
    void Unlink() { SetMeAsDest(nullptr); }

private:
    ~FakeSourcePicture() override {
        if (dest_ != nullptr) dest_->Release();
    }

    int width_;
    int height_;
    // Goes up only in IsChanged, when a change is pending and the caller already holds the current
    // number.
    int version_ = 0;
    std::vector<unsigned char> pixels_;
    std::vector<unsigned char> mask_;
    // Counted reference from QueryInterface, or null when unlinked.
    IAnimFilterSrcCallsThis* dest_ = nullptr;
};

// The receiving end: records the announced geometry and the requests.
class FakeTargetPicture final : public platform::com::ComObject<IAnimFilterSrcCallsThis> {
public:
    int width = 0;
    int height = 0;
    int origWidth = 0;
    int origHeight = 0;
    // Set by the test rather than recorded: the answer of
    // GetBestFitPictureSizeWithCurrentParameters, whatever factor is passed.
    int bestWidth = 0;
    int bestHeight = 0;
    // In order of arrival, repeats included; Unrequest takes nothing out.
    std::vector<std::string> requests;
    // The last maximum size and scale factor passed on.
    int maxWidth = 0;
    int maxHeight = 0;
    double scaleFactor = 0;

    HRESULT STDMETHODCALLTYPE SetSize(int w, int h) override {
        // Only the last announcement is kept, so a test cannot tell from these fields how many
        // there were.
        width = w;
        height = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHotspot(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrigsize(int w, int h) override {
        origWidth = w;
        origHeight = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMaxsize(int w, int h) override {
        maxWidth = w;
        maxHeight = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* w, int* h, double) override {
        *w = bestWidth;
        *h = bestHeight;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double f) override {
        scaleFactor = f;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockTarget() override { return S_OK; }
    // Takes the new reference before dropping the old one, like the source's SetMeAsDest, but
    // calls nothing else on its neighbour. Null unlinks.
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* src) override {
        IAnimFilterDestCallsThis* queried = nullptr;
        if (src != nullptr) src->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&queried));
        if (source_ != nullptr) source_->Release();
        source_ = queried;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char*, char**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override {
        *dpi = 300.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendEvent(const char*, unsigned int, void*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Request(const char* name) override {
        // The text is copied, so the caller's buffer may go away afterwards; name must not be
        // null.
        requests.emplace_back(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unrequest(const char*) override { return S_OK; }

    void Unlink() { SetMeAsSrc(nullptr); }

private:
    ~FakeTargetPicture() override {
        // Gives back the link's reference if Unlink was not called before.
        if (source_ != nullptr) source_->Release();
    }

    IAnimFilterDestCallsThis* source_ = nullptr;
};

}  // namespace testsupport::filters
