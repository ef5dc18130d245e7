#pragma once
// The target of a hyperlink in formatted text: the link text (an address or a
// file name) and the options of a new browser window in which it opens.
//
// The browser options count only while both the new-browser flag and the
// options flag are set: the getters answer their "nothing set" values
// otherwise.  Every setter of an option switches both flags on; switching the
// new browser off drops the window name and every option.
#include <memory>
#include <utility>

#include "Sources/WyString.h"

class WyLink {
public:
    class WyLinkInNewBrowser {
    public:
        WyLinkInNewBrowser() = default;
        WyLinkInNewBrowser(const WyLinkInNewBrowser& other) = default;

        // Copies every field; always true.
        bool operator=(const WyLinkInNewBrowser& other);
        // Every field equal, the window name compared case-sensitively.
        bool operator==(const WyLinkInNewBrowser& other) const = default;

        // Off also empties the window name and clears the options.
        void SetNewBrowser(bool newBrowser);
        bool OpensNewBrowser() const noexcept { return m_newBrowser; }
        // Also switches the new browser on.
        void SetBrowserName(const WyString& name);
        WyString GetBrowserName() const { return m_name; }

        bool HasBrowserOptions() const noexcept { return m_newBrowser && m_options.set; }
        // Back to the defaults; the window name and the new-browser flag stay.
        void ClearBrowserOptions() noexcept { m_options = Options{}; }

        // A negative width or height resets both to -1 (and switches nothing
        // on); the two flags are stored either way.
        void SetBrowserSize(int width, int height, bool useAsBorder, bool noResizeAfterOpen);
        // False (width and height -1, no-resize true, border as stored) unless
        // options are set and the size is not negative.
        bool GetBrowserSize(int& width, int& height, bool& useAsBorder, bool& noResizeAfterOpen) const;
        // A negative x or y resets both to -1 (and switches nothing on).
        void SetBrowserPos(int x, int y);
        // False (-1, -1) unless options are set and the position is not negative.
        bool GetBrowserPos(int& x, int& y) const;

        void SetResizable(bool on);
        void SetScrollbars(bool on);
        void SetDependent(bool on);
        bool IsResizable() const noexcept { return HasBrowserOptions() && m_options.resizable; }
        bool HasScrollbars() const noexcept { return HasBrowserOptions() && m_options.scrollbars; }
        bool IsDependent() const noexcept { return HasBrowserOptions() && m_options.dependent; }

        // Stores the flags whose pointers are not null; all four null change
        // nothing (not even the two flags).
        void SetBars(const bool* menuBar, const bool* toolBar, const bool* addressBar, const bool* statusBar);
        // False (and four false) unless options are set.
        bool GetBars(bool& menuBar, bool& toolBar, bool& addressBar, bool& statusBar) const;

    private:
        // Everything that "clearing the options" resets, in field order.
        struct Options {
            bool set = false;
            int width = -1;
            int height = -1;
            bool useAsBorder = false;
            bool noResizeAfterOpen = true;
            int x = -1;
            int y = -1;
            bool resizable = false;
            bool scrollbars = false;
            bool menuBar = false;
            bool toolBar = false;
            bool addressBar = false;
            bool statusBar = false;
            bool dependent = false;

            bool operator==(const Options& other) const = default;
        };

        // Switches the new browser and the options on, for a setter to fill.
        Options& Activate() noexcept;

        bool m_newBrowser = false;
        WyString m_name;
        Options m_options;
    };

    // Only its address matters: the identity of this class (GetIDAdress).  A
    // derived class answers the address of a static of its own.
    static constexpr char sm_cIDAddressProvider = 0;

    WyLink() = default;
    WyLink(const WyLink& other) = default;
    WyLink& operator=(const WyLink& other) = default;
    virtual ~WyLink() = default;

    // A new WyLink given this link through SetLink(const WyLink*), so a
    // derived class that does not override Copy throws there.
    virtual std::unique_ptr<WyLink> Copy() const;
    // Null: this link text is empty.  Otherwise the same identity, the same
    // link text (case-sensitive) and equal browser options.
    virtual bool IsEqual(const WyLink* other) const;
    virtual bool HasNoLink() const;
    // The browser options stay.
    virtual void SetLink(const WyString& link);
    // Null is ignored; a link of another identity throws
    // std::invalid_argument and changes nothing.  Otherwise copies the link
    // text and the browser options.
    virtual void SetLink(const WyLink* other);
    virtual WyString GetLink() const;
    virtual const WyLinkInNewBrowser* GetBrowser() const;
    WyLinkInNewBrowser* GetBrowser() {
        return const_cast<WyLinkInNewBrowser*>(std::as_const(*this).GetBrowser());
    }
    virtual const void* GetIDAdress() const;

private:
    WyString m_link;
    WyLinkInNewBrowser m_browser;
};
