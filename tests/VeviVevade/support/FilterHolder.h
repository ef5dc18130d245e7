#pragma once
// Holds one reference on a COM object or a filter made with new, links a
// filter to a source picture for a pull, sets and reads its parameter text
// and reads its name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "tests/VeviVevade/support/BandSourcePicture.h"

namespace filtertest {

struct ReleaseFilter {
    void operator()(CVeviVevade* filter) const { static_cast<IAnimFilter*>(filter)->Release(); }
};

// Holds one reference on a COM object made with new.
template <class T>
class Held {
public:
    explicit Held(T* object) : object_(object) { object_->AddRef(); }
    ~Held() { object_->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    T* get() const { return object_; }

private:
    T* object_;
};

template <class Filter>
using FilterPtr = std::unique_ptr<Filter, ReleaseFilter>;

template <class Filter, class... Args>
FilterPtr<Filter> MakeFilter(Args&&... args) {
    Filter* filter = new Filter(std::forward<Args>(args)...);
    static_cast<IAnimFilter*>(filter)->AddRef();
    return FilterPtr<Filter>(filter);
}

// A maker of new filters of the class, for tables of filters.
template <class Filter>
std::function<CVeviVevade*()> Maker() {
    return [] { return static_cast<CVeviVevade*>(new Filter); };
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

// Sets the text and lets the change test accept it.
inline void Accept(CVeviVevade& filter, const std::string& text) {
    ASSERT_EQ(filter.SetParameters(text.c_str(), 1), S_OK) << text;
    bool changed = false;
    int version = -1;
    filter.IsChanged(&changed, version, true);
}

// The filter's parameter text: the accepted one or the one last set, read
// into a buffer of `length` characters.
inline std::string Text(IAnimFilterParameter& filter, bool accepted, int length = 1024) {
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    if (accepted) {
        filter.GetAcceptedParameters(buffer.data(), length);
    } else {
        filter.GetParameters(buffer.data(), length);
    }
    return buffer.c_str();
}

// The filter's name ("" for a name of 200 characters or more).
inline std::string NameOf(IAnimFilter* filter) {
    char name[200] = "";
    filter->GetName(name, sizeof name);
    return name;
}

}  // namespace filtertest
