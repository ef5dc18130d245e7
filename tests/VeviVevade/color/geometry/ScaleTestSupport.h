#pragma once
// What the scaling filter tests share: running a picture through a filter
// with a text, a hotspot and an input maximum, and a target that records
// what the filter passes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VeviVevade/color/geometry/Scale100Filter.h"
#include "VeviVevade/color/geometry/ScaleFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/support/FakePictures.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace scaletest {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using filtertest::Text;

// The filter's output after its change test.
struct Scaled {
    HRESULT hr = E_FAIL;
    int width = 0, height = 0, hotspotX = 0, hotspotY = 0;
    std::unique_ptr<RowPicture> out;
};

// A filter linked to a picture, with a hotspot and an input maximum set
// before its first change test.
template <class Filter>
struct Line {
    RowPicture& picture;
    BandSourcePicture source;
    filtertest::FilterPtr<Filter> filter;

    Line(RowPicture& in, const std::string& text, int hotspotX = 0, int hotspotY = 0, int maxWidth = -1, int maxHeight = -1)
        : picture(in), source(in), filter(filtertest::MakeFilter<Filter>()) {
        EXPECT_EQ(filter->SetParameters(text.c_str(), 1), S_OK) << text;
        filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
        filter->SetHotspot(hotspotX, hotspotY);
        filter->SetMaxsize(maxWidth, maxHeight);
        ChangeTest();
    }
    ~Line() { filter->SetSource(nullptr); }

    // The change test as the receiving picture runs it, with its version.
    int version = -1;
    bool ChangeTest() {
        bool changed = false;
        filter->IsChanged(&changed, version, true);
        return changed;
    }
    // The whole output pulled.
    Scaled Pull() {
        Scaled s;
        int ow, oh;
        filter->GetPictureInfo(&s.width, &s.height, &s.hotspotX, &s.hotspotY, &ow, &oh);
        s.out = std::make_unique<RowPicture>(s.width, s.height, 77, 77);
        s.hr = filter->Blit(0, 0, 0, 0, s.width, s.height, s.out->Rows(), s.out->MaskRows());
        return s;
    }
};

template <class Filter>
Scaled RunFilter(RowPicture& in, const std::string& text, int hotspotX = 0, int hotspotY = 0, int maxWidth = -1,
           int maxHeight = -1) {
    Line<Filter> line(in, text, hotspotX, hotspotY, maxWidth, maxHeight);
    return line.Pull();
}

// The first differing byte of two pictures of the same size, or "".
inline std::string FirstDifference(RowPicture& expected, RowPicture& got) {
    if (expected.width != got.width || expected.height != got.height) return "size differs";
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                if (expected.Pixel(x, y)[ch] != got.Pixel(x, y)[ch]) {
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(ch) +
                           ": expected " + std::to_string(expected.Pixel(x, y)[ch]) + " got " +
                           std::to_string(got.Pixel(x, y)[ch]);
                }
            }
            if (expected.Mask(x, y) != got.Mask(x, y)) {
                return "mask " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                       std::to_string(expected.Mask(x, y)) + " got " + std::to_string(got.Mask(x, y));
            }
        }
    }
    return "";
}

// Restores the default thread count when a test ends.
struct Threads {
    explicit Threads(int n) { filter_testing::SetRowBandThreads(n); }
    ~Threads() { filter_testing::SetRowBandThreads(0); }
};

}  // namespace scaletest
