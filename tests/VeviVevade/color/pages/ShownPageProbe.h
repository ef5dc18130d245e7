#pragma once
// A settings page made on the recording host page and shown for the
// probe's lifetime (closed and released when it goes), with its
// parameter-text operations opened to the test: the page's own text is
// reached in the engine only through a drag's data object, and the texts it
// reads only as a connected filter's complete text.  Test thread
// only; the probe holds the page's only reference besides its shown one.
#include <string>

#include "tests/VeviVevade/color/pages/PageTestSupport.h"

namespace pagetest {

// Page is a page class whose parameter-text operations the probe's
// subclass makes public (see the family tests).
template <class Page>
class ShownPageProbe {
public:
    explicit ShownPageProbe(PageHostDouble& host, const char* progId) : m_pPage(new Page()) {
        NameAndLink(m_pPage, progId, host);
        m_pPage->Show(0, 0);
    }
    ~ShownPageProbe() {
        m_pPage->Close();
        static_cast<IAnimLinkable*>(m_pPage)->Release();
    }
    ShownPageProbe(const ShownPageProbe&) = delete;
    ShownPageProbe& operator=(const ShownPageProbe&) = delete;

    Page* operator->() { return m_pPage; }
    // The page's own text in a buffer of the length ("<untouched>" when it
    // wrote nothing).
    std::string Text(int length) { return OwnText(*m_pPage, length); }

private:
    Page* m_pPage;
};

}  // namespace pagetest
