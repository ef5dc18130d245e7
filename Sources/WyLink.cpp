/*
 * Implements a hyperlink value: the link text plus the settings of the browser window in which it
 * opens. The window setters write into one options record, mostly through Activate, and the
 * getters report those options only while HasBrowserOptions holds. Copying and comparing two links
 * first check that both answer the same GetIDAdress, then go through the virtual getters, so
 * overrides in a derived class take part.
 */
#include "Sources/WyLink.h"

#include <stdexcept>

using Browser = WyLink::WyLinkInNewBrowser;

bool Browser::operator=(const WyLinkInNewBrowser& other) {
    m_newBrowser = other.m_newBrowser;
    m_name = other.m_name;
    m_options = other.m_options;
    return true;
}

Browser::Options& Browser::Activate() noexcept {
    m_newBrowser = true;
    m_options.set = true;
    return m_options;
}

void Browser::SetNewBrowser(bool newBrowser) {
    m_newBrowser = newBrowser;
    // Switching on leaves the name and options alone; only switching off discards them.
    if (!newBrowser) {
        m_name.Empty();
        ClearBrowserOptions();
    }
}

void Browser::SetBrowserName(const WyString& name) {
    m_name = name;
    // Only the new-browser flag goes on here, so a name alone does not make HasBrowserOptions
    // true.
    m_newBrowser = true;
}

void Browser::SetBrowserSize(int width, int height, bool useAsBorder, bool noResizeAfterOpen) {
    // Zero is a valid size. A negative one leaves both on/off flags as they were, so other options
    // already set stay in force.
    if (width < 0 || height < 0) {
        m_options.width = -1;
        m_options.height = -1;
    } else {
        Options& options = Activate();
        options.width = width;
        options.height = height;
    }
    m_options.useAsBorder = useAsBorder;
    m_options.noResizeAfterOpen = noResizeAfterOpen;
}

bool Browser::GetBrowserSize(int& width, int& height, bool& useAsBorder, bool& noResizeAfterOpen) const {
    // Answered before the check, so the caller gets the stored border flag even when the result is
    // false.
    useAsBorder = m_options.useAsBorder;
    if (HasBrowserOptions() && m_options.width >= 0 && m_options.height >= 0) {
        width = m_options.width;
        height = m_options.height;
        noResizeAfterOpen = m_options.noResizeAfterOpen;
        return true;
    }
    width = -1;
    height = -1;
    noResizeAfterOpen = true;
    return false;
}

void Browser::SetBrowserPos(int x, int y) {
    if (x < 0 || y < 0) {
        m_options.x = -1;
        m_options.y = -1;
        return;
    }
    Options& options = Activate();
    options.x = x;
    options.y = y;
}

bool Browser::GetBrowserPos(int& x, int& y) const {
    if (HasBrowserOptions() && m_options.x >= 0 && m_options.y >= 0) {
        x = m_options.x;
        y = m_options.y;
        return true;
    }
    x = -1;
    y = -1;
    return false;
}

void Browser::SetResizable(bool on) { Activate().resizable = on; }
void Browser::SetScrollbars(bool on) { Activate().scrollbars = on; }
void Browser::SetDependent(bool on) { Activate().dependent = on; }

void Browser::SetBars(const bool* menuBar, const bool* toolBar, const bool* addressBar, const bool* statusBar) {
    // Must come before Activate, which would otherwise open a new browser for a call that sets
    // nothing.
    if (!menuBar && !toolBar && !addressBar && !statusBar) return;
    Options& options = Activate();
    if (menuBar) options.menuBar = *menuBar;
    if (toolBar) options.toolBar = *toolBar;
    if (addressBar) options.addressBar = *addressBar;
    if (statusBar) options.statusBar = *statusBar;
}

bool Browser::GetBars(bool& menuBar, bool& toolBar, bool& addressBar, bool& statusBar) const {
    const bool set = HasBrowserOptions();
    menuBar = set && m_options.menuBar;
    toolBar = set && m_options.toolBar;
    addressBar = set && m_options.addressBar;
    statusBar = set && m_options.statusBar;
    return set;
}

std::unique_ptr<WyLink> WyLink::Copy() const {
    auto copy = std::make_unique<WyLink>();
    copy->SetLink(this);
    return copy;
}

bool WyLink::IsEqual(const WyLink* other) const {
    // The browser options play no part in a comparison with null.
    if (!other) return HasNoLink();
    return other->GetIDAdress() == GetIDAdress() && other->GetLink() == GetLink() &&
           *other->GetBrowser() == *GetBrowser();
}

bool WyLink::HasNoLink() const { return m_link.IsEmpty(); }

void WyLink::SetLink(const WyString& link) { m_link = link; }

void WyLink::SetLink(const WyLink* other) {
    if (!other) return;
    // Checked before the first assignment, so a refused link leaves this one unchanged.
    if (other->GetIDAdress() != GetIDAdress())
        throw std::invalid_argument("WyLink::SetLink: the link is of another class");
    m_link = other->GetLink();
    m_browser = *other->GetBrowser();
}

WyString WyLink::GetLink() const { return m_link; }

const WyLink::WyLinkInNewBrowser* WyLink::GetBrowser() const { return &m_browser; }

// The address is compared, not the char's value, which other classes may share.
const void* WyLink::GetIDAdress() const { return &sm_cIDAddressProvider; }
