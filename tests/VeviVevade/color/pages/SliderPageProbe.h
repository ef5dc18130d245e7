#pragma once
// Test support for the multi-slider page families: a page of a family
// made with a class's record, whose own parameter text and sliders the test
// can reach, linked to a recording host page (PageHostDouble).  One probe
// per test; the page thread is the test's.
#include <string>

#include "tests/VeviVevade/color/pages/PageTestSupport.h"

namespace pagetest {

// A page of the class Base (made with the arguments, such as a family's
// record), linked to the host; the test holds one reference, which Drop
// gives up (after a Close when shown).
template <class Base>
class SliderPageProbe final : public Base {
public:
    template <class... Args>
    SliderPageProbe(const char* progId, PageHostDouble& host, const Args&... args) : Base(args...) {
        NameAndLink(this, progId, host);
    }
    using Base::GetParameters;
    using Base::SetParameters;

    // The page's own text in a buffer of length characters ("<untouched>"
    // when it writes nothing).
    std::string Text(int length) { return OwnText(*this, length); }
    // Connects a filter to the page.
    void Connect(IAnimFilterParameter* filter) { pagetest::Connect(this, filter); }
    void Drop() { static_cast<IAnimLinkable*>(this)->Release(); }
};

}  // namespace pagetest
