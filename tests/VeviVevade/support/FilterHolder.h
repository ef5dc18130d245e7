#pragma once
// Holds one reference on a filter object made with new, and links it to a
// source picture for a pull.
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "tests/VeviVevade/support/BandSourcePicture.h"

namespace filtertest {

struct ReleaseFilter {
    void operator()(CVeviVevade* filter) const { static_cast<IAnimFilter*>(filter)->Release(); }
};

template <class Filter>
using FilterPtr = std::unique_ptr<Filter, ReleaseFilter>;

template <class Filter, class... Args>
FilterPtr<Filter> MakeFilter(Args&&... args) {
    Filter* filter = new Filter(std::forward<Args>(args)...);
    static_cast<IAnimFilter*>(filter)->AddRef();
    return FilterPtr<Filter>(filter);
}

// Links the filter to the source and runs the change test once, so that the
// filter has accepted the source's size and its parameters.
inline void LinkAndAccept(CVeviVevade& filter, BandSourcePicture& source) {
    filter.SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    bool changed = false;
    int version = 0;
    filter.IsChanged(&changed, version, true);
}

// Pulls the whole picture of the filter's accepted size into `out`.
inline HRESULT PullAll(CVeviVevade& filter, RowPicture& out) {
    return filter.Blit(0, 0, 0, 0, out.width, out.height, out.Rows(), out.MaskRows());
}

}  // namespace filtertest
