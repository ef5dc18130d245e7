#pragma once
// What the tests of the crop and print filters share: a counted reference
// holder, a target picture that records what a filter announces and asks
// downstream, and the change test run once.
#include <gtest/gtest.h>

#include <string>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace geometrytest {

using filtertest::Held;
using filtertest::Text;

// The receiving end of a line: records the geometry, the maximum and the
// best-fit scale it is given, and answers a best-fit size and 300 dpi.
class RecordingTarget final : public platform::com::ComObject<IAnimFilterSrcCallsThis> {
public:
    int width = 0, height = 0, origWidth = 0, origHeight = 0, hotspotX = 0, hotspotY = 0;
    int maxWidth = 0, maxHeight = 0;
    int bestWidth = -1, bestHeight = -1;
    double askedScale = 0;

    HRESULT STDMETHODCALLTYPE SetSize(int w, int h) override { return width = w, height = h, S_OK; }
    HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) override { return hotspotX = x, hotspotY = y, S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrigsize(int w, int h) override { return origWidth = w, origHeight = h, S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxsize(int w, int h) override { return maxWidth = w, maxHeight = h, S_OK; }
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* w, int* h, double scale) override {
        askedScale = scale;
        *w = bestWidth;
        *h = bestHeight;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockTarget() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* src) override {
        IAnimFilterDestCallsThis* queried = nullptr;
        if (src != nullptr) src->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&queried));
        if (source_ != nullptr) source_->Release();
        source_ = queried;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char*, char**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override { return *dpi = 300.0, S_OK; }
    HRESULT STDMETHODCALLTYPE SendEvent(const char*, unsigned int, void*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Request(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unrequest(const char*) override { return S_OK; }

    // The filter that linked itself here, as its destination interface.
    IAnimFilterDestCallsThis* Source() const { return source_; }
    void Unlink() { SetMeAsSrc(nullptr); }

private:
    ~RecordingTarget() override {
        if (source_ != nullptr) source_->Release();
    }
    IAnimFilterDestCallsThis* source_ = nullptr;
};

// One change test of a caller that holds `version`; true when it reported
// a change.
inline bool ChangeTest(IAnimFilterDestCallsThis& filter, int& version) {
    bool changed = false;
    EXPECT_EQ(filter.IsChanged(&changed, version, true), S_OK);
    return changed;
}
// One change test of a new caller.
inline bool ChangeTest(IAnimFilterDestCallsThis& filter) {
    int version = -1;
    return ChangeTest(filter, version);
}

}  // namespace geometrytest
