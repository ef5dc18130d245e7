/*
 * Pins down how a link and its browser-window options are set, reset, compared and copied. The
 * option tests run setters on a new object and compare everything the getters answer, flattened by
 * Describe into one string. Two flags lead that string, new browser and has options, and the
 * tables show which setters switch them on and which calls clear the values behind them. The link
 * tests then add the text and the class identity, both of which count in equality, and check that
 * links of different classes do not mix.
 */
#include "Sources/WyLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Browser = WyLink::WyLinkInNewBrowser;

// Everything the getters answer, in one line, so a table row shows all of it:
// "new opts name size=ok(w,h,border,noResize) pos=ok(x,y) res scroll dep bars=ok(menu tool address status)".
std::string Describe(const Browser& b) {
    // The start values differ from what a fresh object answers for the numbers, noResize and the
    // bars, so a getter that returned false without filling its outputs would show up in the
    // string.
    int w = 7, h = 7, x = 7, y = 7;
    bool border = false, noResize = false, menu = true, tool = true, address = true, status = true;
    const bool sizeOk = b.GetBrowserSize(w, h, border, noResize);
    const bool posOk = b.GetBrowserPos(x, y);
    const bool barsOk = b.GetBars(menu, tool, address, status);
    auto bit = [](bool v) { return v ? "1" : "0"; };
    return std::string(bit(b.OpensNewBrowser())) + bit(b.HasBrowserOptions()) + " '" +
           static_cast<const char*>(b.GetBrowserName()) + "' size=" + bit(sizeOk) + "(" + std::to_string(w) + "," +
           std::to_string(h) + "," + bit(border) + bit(noResize) + ") pos=" + bit(posOk) + "(" + std::to_string(x) +
           "," + std::to_string(y) + ") " + bit(b.IsResizable()) + bit(b.HasScrollbars()) + bit(b.IsDependent()) +
           " bars=" + bit(barsOk) + "(" + bit(menu) + bit(tool) + bit(address) + bit(status) + ")";
}

// An untouched object: both flags off, no name, size and position refused with -1, border off,
// no-resize on, and every other option off.
constexpr const char* kFresh = "00 '' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=0(0000)";

// One table row: act prepares a new object, and expected is the Describe string it must lead to.
struct BrowserCase {
    const char* name;
    std::function<void(Browser&)> act;
    const char* expected;
};

TEST(WyLinkBrowser, SettersAndGetters) {
    // SetBars takes pointers so that null can mean "leave this bar alone"; these two give the
    // lambdas something to point to.
    const bool on = true, off = false;
    const BrowserCase cases[] = {
        {"fresh", [](Browser&) {}, kFresh},
        {"position switches both flags on", [](Browser& b) { b.SetBrowserPos(10, 20); },
         "11 '' size=0(-1,-1,01) pos=1(10,20) 000 bars=1(0000)"},
        {"position 0,0 is a position", [](Browser& b) { b.SetBrowserPos(0, 0); },
         "11 '' size=0(-1,-1,01) pos=1(0,0) 000 bars=1(0000)"},
        {"negative position switches nothing on", [](Browser& b) { b.SetBrowserPos(10, -1); }, kFresh},
        {"negative position resets a stored one",
         [](Browser& b) {
             b.SetBrowserPos(10, 20);
             // One negative coordinate is enough to drop both stored values. The two flags stay
             // on, because the first call set them and a rejected position does not take them
             // back.
             b.SetBrowserPos(-3, 20);
         },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=1(0000)"},
        {"size stores both flags", [](Browser& b) { b.SetBrowserSize(400, 300, true, false); },
         "11 '' size=1(400,300,10) pos=0(-1,-1) 000 bars=1(0000)"},
        // A rejected size keeps the border flag but answers no-resize as on.
        {"negative size keeps the flags only", [](Browser& b) { b.SetBrowserSize(-1, 300, true, false); },
         "00 '' size=0(-1,-1,11) pos=0(-1,-1) 000 bars=0(0000)"},
        {"negative size resets a stored one",
         [](Browser& b) {
             b.SetBrowserSize(400, 300, false, false);
             // The border flag comes from this rejected call, since the first one passed false.
             // No-resize is answered as on although both calls passed false.
             b.SetBrowserSize(400, -5, true, false);
         },
         "11 '' size=0(-1,-1,11) pos=0(-1,-1) 000 bars=1(0000)"},
        {"size 0 by 0 is a size", [](Browser& b) { b.SetBrowserSize(0, 0, false, true); },
         "11 '' size=1(0,0,01) pos=0(-1,-1) 000 bars=1(0000)"},
        {"a false flag still switches options on", [](Browser& b) { b.SetResizable(false); },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=1(0000)"},
        {"resizable, scroll bars, dependent",
         [](Browser& b) {
             b.SetResizable(true);
             b.SetScrollbars(true);
             b.SetDependent(true);
         },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 111 bars=1(0000)"},
        {"each flag on its own", [](Browser& b) { b.SetScrollbars(true); },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 010 bars=1(0000)"},
        {"bars all null change nothing", [](Browser& b) { b.SetBars(nullptr, nullptr, nullptr, nullptr); }, kFresh},
        {"bars store only the given ones",
         [&](Browser& b) {
             b.SetBars(&on, &on, &on, &on);
             // Only the tool bar changes, which turns 1111 into 1011.
             b.SetBars(nullptr, &off, nullptr, nullptr);
         },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=1(1011)"},
        {"a name opens a new browser without options", [](Browser& b) { b.SetBrowserName("Win"); },
         "10 'Win' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=0(0000)"},
        {"new browser alone has no options", [](Browser& b) { b.SetNewBrowser(true); },
         "10 '' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=0(0000)"},
        {"new browser off drops name and options",
         [&](Browser& b) {
             b.SetBrowserName("Win");
             b.SetBrowserSize(400, 300, true, false);
             b.SetBrowserPos(1, 2);
             b.SetBars(&on, &on, &on, &on);
             b.SetResizable(true);
             // Switching the new browser off goes further than ClearBrowserOptions: the name goes
             // too, and the object looks fresh again.
             b.SetNewBrowser(false);
         },
         kFresh},
        // The old values must be gone, not only hidden behind the flags.
        {"options cleared by new browser off do not come back",
         [&](Browser& b) {
             b.SetBrowserSize(400, 300, true, false);
             b.SetBrowserPos(1, 2);
             b.SetBars(&on, &on, &on, &on);
             b.SetResizable(true);
             b.SetNewBrowser(false);
             b.SetNewBrowser(true);
             // Switching one option on makes the options count again. Had the earlier size,
             // position or bars merely been hidden, they would reappear here; only the scroll bar
             // digit may be 1.
             b.SetScrollbars(true);
         },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 010 bars=1(0000)"},
        {"clear keeps name and new browser",
         [&](Browser& b) {
             b.SetBrowserName("Win");
             b.SetBrowserSize(400, 300, true, false);
             b.SetBrowserPos(1, 2);
             b.SetBars(&on, nullptr, nullptr, nullptr);
             b.SetDependent(true);
             // Everything set above goes except the name and the new-browser flag, so the string
             // starts with "10 'Win'".
             b.ClearBrowserOptions();
         },
         "10 'Win' size=0(-1,-1,01) pos=0(-1,-1) 000 bars=0(0000)"},
        {"cleared values stay cleared when options come back",
         [&](Browser& b) {
             b.SetBrowserSize(400, 300, true, false);
             b.SetDependent(true);
             b.ClearBrowserOptions();
             // Brings the options back with one setter; the earlier size and the dependent flag
             // must not return with it, hence 100 and not 101.
             b.SetResizable(true);
         },
         "11 '' size=0(-1,-1,01) pos=0(-1,-1) 100 bars=1(0000)"},
    };
    for (const BrowserCase& c : cases) {
        Browser b;
        c.act(b);
        EXPECT_EQ(Describe(b), c.expected) << c.name;
    }
}

// Sets every option to a value a fresh object does not have, except no-resize, so that a field
// left out of the assignment would be seen in the copy.
TEST(WyLinkBrowser, AssignmentAndEqualityCoverEveryField) {
    const bool on = true;
    Browser full;
    full.SetBrowserName("Win");
    full.SetBrowserSize(400, 300, true, false);
    full.SetBrowserPos(1, 2);
    full.SetBars(&on, &on, &on, &on);
    full.SetResizable(true);
    full.SetScrollbars(true);
    full.SetDependent(true);

    Browser copy;
    EXPECT_TRUE(copy = full);
    EXPECT_TRUE(copy == full);
    EXPECT_EQ(Describe(copy), Describe(full));

    // One field changed at a time makes the options unequal.
    const std::function<void(Browser&)> changes[] = {
        [](Browser& b) { b.SetBrowserName("win"); },  // case-sensitive
        [](Browser& b) { b.SetBrowserSize(401, 300, true, false); },
        [](Browser& b) { b.SetBrowserSize(400, 300, false, false); },
        [](Browser& b) { b.SetBrowserSize(400, 300, true, true); },
        [](Browser& b) { b.SetBrowserPos(1, 3); },
        [](Browser& b) { b.SetResizable(false); },
        [](Browser& b) { b.SetScrollbars(false); },
        [](Browser& b) { b.SetDependent(false); },
        [](Browser& b) {
            const bool no = false;
            b.SetBars(nullptr, nullptr, nullptr, &no);
        },
        [](Browser& b) { b.ClearBrowserOptions(); },
    };
    // Every change starts from a new copy of full, so a single difference must be enough to break
    // equality, and the index names the one that was missed.
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        Browser changed(full);
        changes[i](changed);
        EXPECT_FALSE(changed == full) << "change " << i;
    }

    // Stored values behind switched-off flags still count.
    Browser hidden, plain;
    // The size is rejected and both flags stay off, yet the border flag is stored, and that alone
    // makes the two objects unequal.
    hidden.SetBrowserSize(-1, 300, true, false);
    EXPECT_FALSE(hidden == plain);
}

// A link class with an identity of its own that does not override Copy.
class OtherLink : public WyLink {
public:
    // The address is the identity of the class, not the value, so the 0 has no meaning.
    static constexpr char sm_cIDAddressProvider = 0;
    const void* GetIDAdress() const override { return &sm_cIDAddressProvider; }
};

// Builds a link with a named browser window. Without resizable the setter is not called at all,
// since even passing false would switch the options on.
WyLink MakeLink(const char* text, bool resizable) {
    WyLink link;
    link.SetLink(WyString(text));
    link.GetBrowser()->SetBrowserName("Win");
    if (resizable) link.GetBrowser()->SetResizable(true);
    return link;
}

TEST(WyLink, IsEqual) {
    const WyLink a = MakeLink("http://a/", true);
    const WyLink same = MakeLink("http://a/", true);
    const WyLink otherCase = MakeLink("HTTP://A/", true);
    const WyLink otherOptions = MakeLink("http://a/", false);
    OtherLink otherClass;
    // Gets the same text and, below, the same options as a, so that only the class identity can
    // make the two unequal.
    otherClass.SetLink(WyString("http://a/"));
    *otherClass.GetBrowser() = *a.GetBrowser();

    EXPECT_TRUE(a.IsEqual(&same));
    EXPECT_TRUE(a.IsEqual(&a));
    EXPECT_FALSE(a.IsEqual(&otherCase));
    EXPECT_FALSE(a.IsEqual(&otherOptions));
    EXPECT_FALSE(a.IsEqual(&otherClass));
    // Asked from the other side too, because the comparison must be symmetric.
    EXPECT_FALSE(otherClass.IsEqual(&a));

    // Null equals a link without text, whatever its options.
    EXPECT_FALSE(a.IsEqual(nullptr));
    WyLink empty;
    EXPECT_TRUE(empty.HasNoLink());
    EXPECT_TRUE(empty.IsEqual(nullptr));
    // Even with an option set the link still equals null, as only the missing text counts.
    empty.GetBrowser()->SetResizable(true);
    EXPECT_TRUE(empty.IsEqual(nullptr));
}

// Replacing the text leaves the browser options alone, whereas taking over another link replaces
// text and options together.
TEST(WyLink, SetLinkFromTextKeepsOptionsAndFromLinkCopiesBoth) {
    WyLink link = MakeLink("a.htm", true);
    link.SetLink(WyString("b.htm"));
    EXPECT_EQ(link.GetLink(), "b.htm");
    EXPECT_FALSE(link.HasNoLink());
    EXPECT_TRUE(link.GetBrowser()->IsResizable());

    WyLink target;
    target.SetLink(&link);
    EXPECT_TRUE(target.IsEqual(&link));
    EXPECT_EQ(target.GetBrowser()->GetBrowserName(), "Win");

    // The cast selects the overload that takes a link; a null link leaves the target as it was.
    target.SetLink(static_cast<const WyLink*>(nullptr));  // ignored
    EXPECT_TRUE(target.IsEqual(&link));
}

TEST(WyLink, LinkOfAnotherClassIsRefusedAndChangesNothing) {
    OtherLink other;
    other.SetLink(WyString("x.htm"));
    WyLink link = MakeLink("a.htm", true);
    // A snapshot to prove that the refused call below changed neither the text nor the options.
    const WyLink before = link;

    EXPECT_THROW(link.SetLink(&other), std::invalid_argument);
    EXPECT_TRUE(link.IsEqual(&before));
    EXPECT_THROW(other.SetLink(&link), std::invalid_argument);
    // OtherLink inherits Copy from WyLink. The inherited version refuses an object of another
    // class instead of returning a plain WyLink in its place.
    EXPECT_THROW(other.Copy(), std::invalid_argument);
}

TEST(WyLink, CopyIsEqualAndIndependent) {
    const WyLink link = MakeLink("http://a/", true);
    const std::unique_ptr<WyLink> copy = link.Copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsEqual(&link));
    EXPECT_TRUE(link.IsEqual(copy.get()));

    copy->SetLink(WyString("http://b/"));
    // This wipes the name and the options of the copy. If both links shared one browser object,
    // the original would lose "Win" and its resizable flag as well.
    copy->GetBrowser()->SetNewBrowser(false);
    EXPECT_EQ(link.GetLink(), "http://a/");
    EXPECT_EQ(link.GetBrowser()->GetBrowserName(), "Win");
    EXPECT_TRUE(link.GetBrowser()->IsResizable());
}

}  // namespace
