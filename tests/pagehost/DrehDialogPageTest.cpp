// The rotation page in the test host: the angle's five ways in (typed,
// held arrows, fixed turns, dial areas, the dragged turn handle), the
// mirror toggle, the parameter texts with ",AlignLeftBottom=1", the preview
// picture against the same private chain run directly, and its pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/registry/Registry.h"

#include "Interfaces/AnimFilterDialog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"

namespace {

using pagehost::Host;
using pagehost::kBegin;
using pagehost::kEnd;
using E = std::vector<UINT>;

class RotationPage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Ready()) << host.Problem();
        filter = new pagehost::RecordingFilter(host, "Rotate");
        filter->AddRef();
        ASSERT_TRUE(filter->Ready());
    }
    void TearDown() override {
        page.reset();
        if (filter != nullptr) filter->Release();
        filter = nullptr;
    }
    // Opens the page over the filter given the text, shows it, and forgets
    // what came so far.
    void Open(const char* parameters = nullptr) {
        if (parameters != nullptr) filter->SetParameters(parameters, 1);
        page = host.Open("Rotate");
        ASSERT_TRUE(page) << host.Problem();
        page->Connect(filter);
        page->Show();
        host.events.clear();
        filter->texts.clear();
    }

    Host& host = pagehost::SharedHost();
    pagehost::RecordingFilter* filter = nullptr;
    std::unique_ptr<pagehost::ShownPage> page;
};

// The page's angle as its field shows it.
int Angle(pagehost::ShownPage& page) { return std::atoi(page.EditText("EditTextAngle").c_str()); }

// Where the turn handle is drawn now, in window pixels.
std::pair<int, int> Handle(pagehost::ShownPage& page) {
    int x = 0;
    int y = 0;
    EXPECT_TRUE(page.ButtonCentre("ButtonTurn", &x, &y));
    return {x, y};
}

TEST_F(RotationPage, FixedTurnsAndArrowStepsSnapAndWrap) {
    struct Case {
        const char* start;
        const char* call;
        int angle;
    };
    for (const Case& c :
         {Case{"Angle=350", "Button45guz", 0}, Case{"Angle=10", "Button45guz", 45}, Case{"Angle=10", "Button45", 315},
          Case{"Angle=0", "Button45", 315}, Case{"Angle=10", "Button180", 180},
          Case{"Angle=359", "ButtonAngleRightDown", 0}, Case{"Angle=0", "ButtonAngleLeftDown", 359}}) {
        Open(c.start);
        ASSERT_EQ(page->EditText("EditTextAngle"), std::string(c.start).substr(6)) << c.start;
        page->Call(c.call);
        EXPECT_EQ(Angle(*page), c.angle) << c.start << " " << c.call;
        ASSERT_FALSE(filter->texts.empty()) << c.call;
        EXPECT_EQ(filter->texts.back(), "Angle=" + std::to_string(c.angle) + ",AlignLeftBottom=1") << c.call;
        page->Close();
        page.reset();
    }
}

TEST_F(RotationPage, AHeldArrowSendsEveryStepInsideOnePairThatEndsAtTheRelease) {
    Open("Angle=10");
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonAngleRight", &x, &y));
    page->Press(x, y);
    page->Wait(390);
    // The first repeat comes after 400 ms, the next ones every 100 ms.
    while (filter->texts.size() < 5) page->Wait(10);
    EXPECT_EQ(host.Messages(), E{kBegin}) << "one 59925 for the whole hold";
    page->Release(x, y);
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    ASSERT_EQ(filter->texts.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(filter->texts[i], "Angle=" + std::to_string(11 + i) + ",AlignLeftBottom=1");
    EXPECT_EQ(Angle(*page), 15);
    page->Close();
}

TEST_F(RotationPage, ATypedAngleIsLimitedAndSentOnTheNextTurn) {
    Open();
    page->Objects()->EditTextSet("EditTextAngle", "");
    for (char typed : std::string("400")) page->Type(typed);
    page->Turns(2);
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(filter->texts, std::vector<std::string>{"Angle=359,AlignLeftBottom=1"});
    page->Close();
}

TEST_F(RotationPage, TheDialAreasPickTheirAngleAndTheCurrentOneSendsNothing) {
    Open("Angle=90");
    page->Call("Button90msk");
    EXPECT_EQ(host.Messages(), E{});
    EXPECT_TRUE(filter->texts.empty());
    // A click on the dial's lower left: the 315 area (the dial counts
    // counter-clockwise from its bottom).
    page->Move(2, 2, false);
    page->Press(40, 209 - 1 - 39);
    page->Release(40, 209 - 1 - 39);
    EXPECT_EQ(Angle(*page), 315);
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(filter->texts, std::vector<std::string>{"Angle=315,AlignLeftBottom=1"});
    page->Close();
}

TEST_F(RotationPage, TheDraggedHandleFollowsTheMouseAroundTheDialAndSendsOnlyAtTheRelease) {
    Open();
    const auto [restX, restY] = Handle(*page);
    // Window rows count down; the dial's centre (60, 59) is row 149 of 209.
    const int centreX = 60;
    const int centreRow = 209 - 1 - 59;
    // The handle is 14 pixels wide: its centre lies between two pixels.
    EXPECT_NEAR(restX, centreX, 1);
    EXPECT_NEAR(restY, centreRow + 32, 1) << "at rest on the bottom of the dial";
    page->Press(restX, restY);
    struct Step {
        int x, y, angle;
    };
    for (const Step& s :
         {Step{centreX + 30, centreRow, 90}, Step{centreX - 30, centreRow, 270}, Step{centreX, centreRow - 30, 180},
          Step{centreX, centreRow + 30, 0}, Step{centreX + 20, centreRow - 20, 135}}) {
        page->Move(s.x, s.y, true);
        page->Turns(1);
        EXPECT_EQ(Angle(*page), s.angle) << s.x << "," << s.y;
    }
    EXPECT_TRUE(filter->texts.empty()) << "nothing before the release";
    EXPECT_EQ(host.Messages(), E{});
    page->Release(centreX + 20, centreRow - 20);
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(filter->texts, std::vector<std::string>{"Angle=135,AlignLeftBottom=1"});
    page->Close();
}

TEST_F(RotationPage, TheFiltersTextSetsMirrorAndAngleAndMovesTheHandle) {
    Open();
    const auto rest = Handle(*page);
    filter->SetParameters("MirrorOn=1, Angle=90.000, CenterX=0, CenterY=0, AlignLeftBottom=1", 1);
    host.Refresh();
    page->Turns(1);
    EXPECT_EQ(page->StateSet("ButtonMirrorOn"), 1);
    EXPECT_EQ(Angle(*page), 90);
    const auto moved = Handle(*page);
    EXPECT_EQ(moved.first - rest.first, 32);
    EXPECT_EQ(moved.second - rest.second, -32) << "32 rows further up the window";

    // The mirror toggle: one pair with the flag.
    host.events.clear();
    filter->texts.clear();
    page->Call("ButtonMirror");
    EXPECT_EQ(page->StateSet("ButtonMirrorOn"), 0);
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(filter->texts, std::vector<std::string>{"MirrorOn=0,AlignLeftBottom=1"});
    // Shown again, the field shows the angle the page kept.
    page->Close();
    page->Show();
    EXPECT_EQ(page->EditText("EditTextAngle"), "90");
    page->Close();
}

TEST_F(RotationPage, TheCloseBroadcastClosesOnlyOnANonZeroFirstWordWithASecondOfTwo) {
    Open();
    for (CloseBroadcastWords words : {CloseBroadcastWords{0, 2}, CloseBroadcastWords{1, 5}}) {
        host.Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words);
        EXPECT_NE(page->EnginePage()->GetOnButton("ButtonTurn"), nullptr) << words.word0 << "," << words.word1;
    }
    CloseBroadcastWords closing{1, 2};
    EXPECT_EQ(host.Broadcast(FilterDialogEvent::kCloseBroadcast, &closing, sizeof closing), 0) << "not handled";
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonTurn"), nullptr);
    page->DropReference();  // closed by the broadcast
}

// A filtered picture of the project over "dreh_thumb" fed through the
// filters in order (the last one writes the picture), as the page builds
// its preview.
class DirectChain {
public:
    DirectChain(pagehost::ShownPage& page, std::vector<IAnimFilter*> filters, const char* name)
        : m_page(page), m_filters(std::move(filters)), m_name(name) {
        void* created = nullptr;
        page.Objects()->PictureCreate(name, "dreh_thumb", &created);
        auto* picture = static_cast<IUnknown*>(created);
        if (picture == nullptr || m_filters.empty()) return;
        for (size_t i = 0; i + 1 < m_filters.size(); ++i) m_filters[i]->SetDest(m_filters[i + 1]);
        m_filters.back()->SetDest(picture);
        m_filters.front()->SetSource(picture);
        picture->Release();
        page.Objects()->PictureCalculate(name);
    }
    ~DirectChain() {
        m_filters.front()->SetSource(nullptr);
        for (IAnimFilter* filter : m_filters) {
            filter->SetDest(nullptr);
            filter->Release();
        }
        m_page.Objects()->PictureDelete(m_name.c_str());
    }

private:
    pagehost::ShownPage& m_page;
    std::vector<IAnimFilter*> m_filters;
    std::string m_name;
};

// Takes a ProgID's keys out of the host's registry, so that it names no
// class, and registers the server again when it goes.
class HiddenProgId {
public:
    explicit HiddenProgId(const char* progId) {
        for (const char* sub : {"\\CLSID", "\\CurVer"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(progId) + sub).c_str());
    }
    ~HiddenProgId() {
        HMODULE library = LoadLibraryA(OZMAR_FILTER_LIBRARY);
        const auto registerServer = library == nullptr ? nullptr
                                                       : reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(
                                                             GetProcAddress(library, "DllRegisterServer")));
        EXPECT_TRUE(registerServer != nullptr && registerServer() == S_OK);
    }
};

// The preview equals the same private chain run directly, with and without
// the blur class; and a figure for the resolving note, printed (not
// asserted): one turn of a dragged handle through to the recomputed
// preview.
TEST_F(RotationPage, TimesADialDragStepAndThePreviewEqualsTheChainRunDirectly) {
    Open("Angle=90");
    {
        DirectChain direct(*page,
                           {host.MakeFilter("Rotate", "Angle=90, CenterY=13, AlignLeftBottom=0"),
                            host.MakeFilter("Blur", "Blurness=70")},
                           "dreh_direct");
        const std::vector<uint8_t> preview = host.PictureBytes("DrehPicture");
        EXPECT_FALSE(preview.empty());
        EXPECT_TRUE(preview == host.PictureBytes("dreh_direct")) << "rotated by 90 and blurred by 70";
        EXPECT_FALSE(preview == host.PictureBytes("dreh_thumb"));
    }

    using Clock = std::chrono::steady_clock;
    const auto [x, y] = Handle(*page);
    page->Press(x, y);
    std::vector<long long> steps;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        page->Move(60 - 10 - 5 * i, 149 + 20, true);  // one turn: the angle, the field, the preview
        steps.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    page->Release(40, 169);
    // The peer: a turn whose mouse move changes nothing on the page.
    std::vector<long long> idle;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        page->Move(230 - i, 20, false);
        idle.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    std::printf(
        "[ figures  ] dial drag step to the recomputed preview (46 x 55, rotate and blur): %lld %lld %lld %lld %lld "
        "us; "
        "a turn with a mouse move that changes nothing: %lld %lld %lld %lld %lld us\n",
        steps[0], steps[1], steps[2], steps[3], steps[4], idle[0], idle[1], idle[2], idle[3], idle[4]);
    page->Close();

    // Without the blur class the preview is the rotated thumbnail alone.
    {
        HiddenProgId noBlur("QVFilter.Blur");
        filter->SetParameters("Angle=225", 1);
        page->Show();
        DirectChain direct(*page, {host.MakeFilter("Rotate", "Angle=225, CenterY=13, AlignLeftBottom=0")},
                           "dreh_direct");
        EXPECT_EQ(Angle(*page), 225);
        EXPECT_TRUE(host.PictureBytes("DrehPicture") == host.PictureBytes("dreh_direct")) << "rotated, not blurred";
        page->Close();
    }
}

// ---- The preview against the dial and the rotation filter ----

// The dial as the page's description gives it: centre (60, 59) in page
// coordinates (row 149 of the 209-row window), the handle's circle of
// radius 32.
constexpr double kDialCentreX = 60.0;
constexpr double kDialCentreRow = 209 - 1 - 59;
constexpr double kDialRadius = 32.0;

// The centres of the thumbnail's two marks (its yellow sun and its red
// house) in a picture, and of every pixel the predicate takes.
struct TurnMarks {
    double sunX = 0, sunY = 0, houseX = 0, houseY = 0;
    int sun = 0, house = 0;
    // The direction from the sun to the house in degrees, counter-clockwise
    // as seen (rows count down).
    double Direction() const {
        return std::atan2(-(houseY / house - sunY / sun), houseX / house - sunX / sun) * 180.0 / std::numbers::pi;
    }
};

TurnMarks FindTurnMarks(const testsupport::Picture& picture) {
    TurnMarks marks;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            const int blue = p[0], green = p[1], red = p[2];
            if (red > 180 && green > 150 && blue < 130) {
                marks.sunX += x;
                marks.sunY += y;
                ++marks.sun;
            } else if (red > 110 && green < 90 && blue < 90) {
                marks.houseX += x;
                marks.houseY += y;
                ++marks.house;
            }
        }
    return marks;
}

// A 24- or 32-bit picture of the project (header and bits) as rows from the
// top.
testsupport::Picture DibPicture(const std::vector<uint8_t>& bytes) {
    testsupport::Picture picture;
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return picture;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    const int step = header.biBitCount / 8;
    if (step != 3 && step != 4) return picture;
    picture.width = header.biWidth;
    picture.height = std::abs(header.biHeight);
    const size_t stride = ((static_cast<size_t>(picture.width) * header.biBitCount + 31) / 32) * 4;
    picture.bgr.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (int row = 0; row < picture.height; ++row) {
        const int stored = header.biHeight > 0 ? picture.height - 1 - row : row;
        const uint8_t* from = bytes.data() + header.biSize + stride * static_cast<size_t>(stored);
        for (int x = 0; x < picture.width; ++x)
            std::memcpy(&picture.bgr[(static_cast<size_t>(row) * picture.width + x) * 3], from + x * step, 3);
    }
    return picture;
}

// The angle b - a brought into -180..180.
double TurnBetween(double a, double b) { return std::remainder(b - a, 360.0); }

// The preview as the page draws it turns with the handle, counter-clockwise
// by the angle, about the dial's centre, and stays inside the dial's circle;
// the rotation filter, given the text the page sends it, turns the same
// picture the same way.
TEST_F(RotationPage, ThePreviewTurnsWithTheHandleAndAsTheFilterAboutTheDialsCentreInsideItsCircle) {
    if (platform::WindowBackendName(host.Window()->GetHWnd()) != "headless") GTEST_SKIP() << "headless pixels";
    Open();
    struct Seen {
        double preview, filter, handle;
    };
    std::optional<Seen> atZero;
    for (int angle : {0, 45, 90, 135, 180, 270, 359, -45, -90, -135}) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        filter->SetParameters(("Angle=" + std::to_string(angle)).c_str(), 1);
        host.Refresh();
        page->Move(2, 2, false);  // off every button
        page->Turns(2);
        const testsupport::Picture shown = host.PagePixels(248, 209);
        page->Objects()->ObjectOff("ObjectThumb");
        page->Turns(2);
        const testsupport::Picture without = host.PagePixels(248, 209);
        page->Objects()->ObjectOn("ObjectThumb");

        // The preview's pixels: where the page differs without it.
        testsupport::Picture preview = shown;
        double sumX = 0, sumY = 0, farthest = 0;
        int count = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                uint8_t* p = preview.bgr.data() + (static_cast<size_t>(y) * shown.width + x) * 3;
                if (std::memcmp(shown.At(x, y), without.At(x, y), 3) == 0) {
                    std::memset(p, 255, 3);  // white: no mark
                    continue;
                }
                sumX += x;
                sumY += y;
                ++count;
                farthest = std::max(farthest, std::hypot(x - kDialCentreX, y - kDialCentreRow));
            }
        ASSERT_GT(count, 46 * 20);
        EXPECT_LE(farthest, kDialRadius) << "inside the dial's circle";
        EXPECT_NEAR(sumX / count, kDialCentreX, 1.5) << "about the dial's centre";
        EXPECT_NEAR(sumY / count, kDialCentreRow, 1.5) << "about the dial's centre";

        // The rotation filter's own result on the thumbnail, given the text
        // the page sends the filters it edits.
        TurnMarks byFilter;
        {
            DirectChain direct(
                *page, {host.MakeFilter("Rotate", ("Angle=" + std::to_string(angle) + ",AlignLeftBottom=1").c_str())},
                "dreh_direct");
            byFilter = FindTurnMarks(DibPicture(host.PictureBytes("dreh_direct")));
        }
        const TurnMarks byPage = FindTurnMarks(preview);
        ASSERT_GT(byPage.sun * byPage.house * byFilter.sun * byFilter.house, 0) << "both marks in both pictures";
        const auto [handleX, handleY] = Handle(*page);
        const Seen seen{byPage.Direction(), byFilter.Direction(),
                        std::atan2(-(handleY - kDialCentreRow), handleX - kDialCentreX) * 180.0 / std::numbers::pi};
        if (!atZero) atZero = seen;
        // Counter-clockwise by the angle, all three.
        EXPECT_NEAR(TurnBetween(angle, TurnBetween(atZero->preview, seen.preview)), 0.0, 6.0) << "the preview";
        EXPECT_NEAR(TurnBetween(angle, TurnBetween(atZero->filter, seen.filter)), 0.0, 6.0) << "the filter";
        EXPECT_NEAR(TurnBetween(angle, TurnBetween(atZero->handle, seen.handle)), 0.0, 6.0) << "the handle";
    }
    page->Close();
}

// The page gives 248 x 209 pixels and draws 220 x 137 at its lower left: the
// host's window takes what it draws, the spare rows above it gone.
TEST_F(RotationPage, TheHostsWindowFitsWhatThePageDraws) {
    Open();
    page->Move(2, 2, false);
    page->Wait(100);
    const testsupport::Picture given = host.PagePixels(248, 209);
    page->FitWindow();
    page->Wait(100);
    RECT client{};
    GetClientRect(host.Window()->GetHWnd(), &client);
    EXPECT_EQ(client.right - client.left, 220);
    EXPECT_EQ(client.bottom - client.top, 137);
    EXPECT_EQ(testsupport::Difference(given.Crop(0, 72, 220, 137), host.PagePixels(220, 137)), "")
        << "the page's rows moved up by the 72 spare ones";
    // The handle is still where the pointer finds it.
    const auto [x, y] = Handle(*page);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 137);
    (void)x;
    page->Close();
}

// Compares the page's pixels with a reviewed image (written for review when
// OZMAR_WRITE_REVIEWED names a folder).
void ExpectLooksAsReviewed(Host& host, const char* name, int width, int height) {
    EXPECT_EQ(pagehost::ShownAsReviewed(host, width, height, name), "") << name;
}

TEST_F(RotationPage, TheRotationPageLooksAsReviewedShownAndWithTheHandleAtItsAngle) {
    Open();
    page->Move(2, 2, false);  // off every button
    page->Wait(100);
    ExpectLooksAsReviewed(host, "dreh-shown.png", 248, 209);
    // Input goes in through the headless backend only: on a real display
    // (the SDL backend under xvfb) the shown page is what is compared.
    if (platform::WindowBackendName(host.Window()->GetHWnd()) != "headless") {
        page->Close();
        return;
    }
    // An edit: the counter-clockwise turn to 135 (0 + 45 three times) moves
    // the handle to the dial's upper right and turns the preview with it.
    page->Call("Button45guz");
    page->Call("Button45guz");
    page->Call("Button45guz");
    page->Call("ButtonMirror");
    page->Wait(100);
    EXPECT_EQ(Angle(*page), 135);
    ExpectLooksAsReviewed(host, "dreh-turned.png", 248, 209);
    page->Close();
}

}  // namespace
