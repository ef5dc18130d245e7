// The filter base: links, the change protocol, the pull, forwarding and the
// catalogue-driven identity.
#include "VeviVevade/color/framework/CVeviVevade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"

#include "VeviVevade/color/framework/FilterServer.h"
#include "tests/VeviVevade/support/FakePictures.h"
#include "tests/VeviVevade/support/FilterHolder.h"
#include "tests/VeviVevade/support/TestFilter.h"

namespace {

using filtertest::Held;
using testsupport::filters::FakeSourcePicture;
using testsupport::filters::FakeTargetPicture;
using testsupport::filters::TestFilter;

// Rows of a w x h picture for Blit.
struct Rows {
    // Both planes start zeroed, with every row in its own heap block. A 4 x 3 picture gets 3 rows
    // of 12 colour bytes and 3 rows of 4 mask bytes.
    Rows(int w, int h) : pixels(static_cast<std::size_t>(h), std::vector<unsigned char>(3 * w)),
                         mask(static_cast<std::size_t>(h), std::vector<unsigned char>(w)) {
        // The pointer tables are filled after the planes have their final size and point into
        // these very vectors. Resizing a row would leave them dangling, and a copied Rows would
        // still point into the original.
        for (auto& row : pixels) pixelRows.push_back(row.data());
        for (auto& row : mask) maskRows.push_back(row.data());
    }
    std::vector<std::vector<unsigned char>> pixels;
    std::vector<std::vector<unsigned char>> mask;
    std::vector<unsigned char*> pixelRows;
    std::vector<unsigned char*> maskRows;
};

// A source picture, a filter and a target picture, linked from the filter.
struct TestFilterLine {
    Held<FakeSourcePicture> source{new FakeSourcePicture(4, 3)};
    Held<TestFilter> filter{new TestFilter};
    Held<FakeTargetPicture> target{new FakeTargetPicture};
    TestFilterLine() {
        filter->SetSource(source->GetUnknown());
        filter->SetDest(target->GetUnknown());
    }
    // The links are cut by hand before the Held members are destroyed, which happens after this
    // body. Both ends let go: the filter drops its source and target, then the two fakes drop
    // theirs.
    ~TestFilterLine() {
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
        source->Unlink();
        target->Unlink();
    }
    // The version goes in and out: the filter compares it with its own and brings it up to date,
    // so a test keeps one variable per imagined caller.
    bool Changed(int& version, bool track = true) {
        bool changed = false;
        EXPECT_EQ(filter->IsChanged(&changed, version, track), S_OK);
        return changed;
    }
    // Asks for the whole 4 x 3 picture from the origin, so rows must be at least that large.
    HRESULT Pull(Rows& rows) { return filter->Blit(0, 0, 0, 0, 4, 3, rows.pixelRows.data(), rows.maskRows.data()); }
};

TEST(FilterObject, ReportsAChangeUntilACompletePullThenOnlyNewParameters) {
    TestFilterLine line;
    int version = -1;
    EXPECT_TRUE(line.Changed(version));
    EXPECT_TRUE(line.Changed(version));  // still set: no pull yet
    Rows rows(4, 3);
    ASSERT_EQ(line.Pull(rows), S_OK);
    // The pull takes no version, so this is still the number the change tests handed out. It is
    // the baseline for the single advance checked below.
    const int settled = version;
    EXPECT_FALSE(line.Changed(version));
    EXPECT_EQ(version, settled);

    // New parameters: one advance for the caller that is current, none for
    // a second caller that still holds the old version.
    ASSERT_EQ(line.filter->SetParameters("Intensity=10", 1), S_OK);
    EXPECT_TRUE(line.Changed(version));
    EXPECT_EQ(version, settled + 1);
    EXPECT_EQ(line.filter->ChangeVersion(), settled + 1);
    // This caller still holds the old number. It is told of the change and brought to settled + 1,
    // while the filter's own counter stays where the first caller moved it.
    int other = settled;
    EXPECT_TRUE(line.Changed(other));
    EXPECT_EQ(other, settled + 1);
    EXPECT_EQ(line.filter->ChangeVersion(), settled + 1);

    ASSERT_EQ(line.Pull(rows), S_OK);
    EXPECT_FALSE(line.Changed(version));
}

TEST(FilterObject, PullsFromTheSourceAndAnnouncesItsGeometry) {
    TestFilterLine line;
    line.source->Fill(10, 20, 250);
    line.source->Mask(1, 2) = 77;
    // Intensity is added to each colour byte and the sum is clamped: 10, 20 and 250 become 20, 30
    // and 255.
    ASSERT_EQ(line.filter->SetParameters("Intensity=10", 1), S_OK);
    int width = 0, height = 0, hx = -1, hy = -1, ow = 0, oh = 0;
    ASSERT_EQ(line.filter->GetPictureInfo(&width, &height, &hx, &hy, &ow, &oh), S_OK);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(line.target->width, 4);
    EXPECT_EQ(line.target->origHeight, 3);

    Rows rows(4, 3);
    ASSERT_EQ(line.Pull(rows), S_OK);
    // Bytes 3 to 5 of a row are its second pixel, at three bytes a pixel. Mask(1, 2) takes the
    // column first, which is why it comes back as mask[2][1].
    EXPECT_EQ(rows.pixels[2][3], 20);
    EXPECT_EQ(rows.pixels[2][4], 30);
    EXPECT_EQ(rows.pixels[2][5], 255);
    EXPECT_EQ(rows.mask[2][1], 77);  // the mask is the source's
}

TEST(FilterObject, StopBeforeThePullKeepsTheChangeFlags) {
    TestFilterLine line;
    int version = -1;
    line.Changed(version);
    Rows rows(4, 3);
    // A stop set ahead of the pull makes it end with S_FALSE, and the input still counts as
    // changed. Were the flags cleared here, the caller would take an unfinished picture for a
    // current one. The stop is withdrawn before the second pull.
    line.filter->StopBlit(true);
    EXPECT_EQ(line.Pull(rows), S_FALSE);
    EXPECT_TRUE(line.filter->InputChanged());
    EXPECT_TRUE(line.Changed(version));
    line.filter->StopBlit(false);
    EXPECT_EQ(line.Pull(rows), S_OK);
    EXPECT_FALSE(line.Changed(version));
}

TEST(FilterObject, StopFromAnotherThreadEndsTheRunningPull) {
    TestFilterLine line;
    // The helper thread is joined inside the callback, so the stop is in place before the source
    // returns its rows. StopBlit must not wait for a lock the pulling thread holds at that moment,
    // or the join would not return.
    line.source->duringBlit = [&] { std::thread([&] { line.filter->StopBlit(true); }).join(); };
    Rows rows(4, 3);
    EXPECT_EQ(line.Pull(rows), S_FALSE);
}

TEST(FilterObject, ParametersChangeOnOneThreadWhileAnotherComputes) {
    TestFilterLine line;
    std::atomic<bool> done{false};
    // The page thread makes no test assertions; it writes and reads texts such as "Intensity=6,
    // Flag=1" at i = 13. The results of the pulls are not compared either, since they depend on
    // timing. The test is about both threads getting through.
    std::thread page([&] {
        for (int i = 0; i < 200; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "Intensity=%d, Flag=%d", i % 7, i % 2);
            line.filter->SetParameters(text, 1);
            char back[64] = {};
            line.filter->GetAcceptedParameters(back, sizeof back);
        }
        done = true;
    });
    Rows rows(4, 3);
    int version = -1;
    while (!done) {
        line.Changed(version);
        line.Pull(rows);
    }
    // The thread uses line and done by reference, so it has to end before they go out of scope.
    page.join();
}

TEST(FilterObject, UnlinkedOperationsAnswerTheirFallbacks) {
    Held<TestFilter> filter(new TestFilter);
    int w = 0, h = 0;
    EXPECT_EQ(filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0), S_OK);
    // Both sizes started at 0, so -1 shows that the filter wrote its fallback rather than leaving
    // the arguments alone.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(filter->Request("Somewhere"), E_FAIL);
    EXPECT_EQ(filter->Unrequest("Somewhere"), S_OK);
    EXPECT_EQ(filter->SendEvent("Somewhere", 1, nullptr), S_OK);
    double dpi = -1;
    EXPECT_EQ(filter->GetDPI(&dpi), S_OK);
    EXPECT_EQ(dpi, -1);
    ColorRGBA color{1, 2, 3, 4};
    EXPECT_EQ(filter->TransformColor(color), S_OK);
    // Red reads 3, the third initialiser, so the colour comes back as it went in.
    EXPECT_EQ(color.red, 3);
    // The out pointer is preset to a non-null address here and below, so a null afterwards proves
    // that the failing call cleared it.
    void* out = &w;
    EXPECT_EQ(filter->QueryDest(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(filter->LockTarget(), S_OK);
    // The sepia class has its settings page, named with its ProgID; the info
    // object does not exist yet.
    out = &w;
    ASSERT_EQ(filter->CreateDialog(IID_IAnimFilterDialog, &out), S_OK);
    char name[32];
    EXPECT_EQ(static_cast<IAnimFilterDialog*>(out)->GetFilterName(name, sizeof name), S_OK);
    EXPECT_STREQ(name, "QVFilter.Sepia.1");
    // The page came back with a reference for the caller, which is given up here.
    static_cast<IAnimFilterDialog*>(out)->Release();
    Held<TestFilter> pagelessFilter(new TestFilter("PrintScale"));
    out = &w;
    EXPECT_EQ(pagelessFilter->CreateDialog(IID_IUnknown, &out), E_NOINTERFACE) << "a class without a page";
    EXPECT_EQ(out, nullptr);
    out = &w;
    EXPECT_EQ(filter->CreateInfoObject(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(FilterObject, LinkedCallsGoDownstream) {
    TestFilterLine line;
    line.target->bestWidth = 300;
    line.target->bestHeight = 200;
    int w = 0, h = 0;
    line.filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(line.filter->Request("Gallery"), S_OK);
    EXPECT_EQ(line.target->requests, std::vector<std::string>{"Gallery"});
    double dpi = 0;
    line.filter->GetDPI(&dpi);
    EXPECT_EQ(dpi, 300.0);
}

TEST(FilterObject, SetDestLinksBothWays) {
    Held<TestFilter> first(new TestFilter);
    Held<TestFilter> second(new TestFilter);
    // One call sets both directions: the second filter can name the first as its source without a
    // SetSource of its own.
    first->SetDest(second->GetUnknown());
    IAnimFilter* back = nullptr;
    ASSERT_EQ(second->QuerySource(IID_IAnimFilter, reinterpret_cast<void**>(&back)), S_OK);
    // The cast picks the IAnimFilter part of the object, as the address of an interface base can
    // differ from that of the whole filter.
    EXPECT_EQ(back, static_cast<IAnimFilter*>(first.get()));
    back->Release();
    // Geometry announced to the first reaches the second at the change test.
    first->SetSize(640, 480);
    int version = -1;
    bool changed = false;
    first->IsChanged(&changed, version, true);
    int width = 0, height = 0, hx, hy, ow, oh;
    second->GetPictureInfo(&width, &height, &hx, &hy, &ow, &oh);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // SetDest made two links, and each end is cleared on its own filter before the holders let go.
    first->SetDest(nullptr);
    second->SetSource(nullptr);
}

TEST(FilterObject, NameTypeAndPriorityComeFromTheCatalogue) {
    Held<TestFilter> sepia(new TestFilter("Sepia"));
    Held<TestFilter> crop(new TestFilter("Crop"));
    int type = 0, priority = 0;
    sepia->GetType(&type);
    sepia->GetPriority(&priority);
    EXPECT_EQ(type, 29);
    EXPECT_EQ(priority, 5000);
    crop->GetType(&type);
    crop->GetPriority(&priority);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(priority, 200);

    // "QVFilter.Sepia.1" has 16 characters.
    struct Case {
        int length;
        const char* expected;
    };
    // Length counts the terminator, so 17 is the smallest that fits. Shorter positive lengths give
    // an empty text, zero and negative ones leave the buffer alone, and the answer is S_OK
    // throughout.
    for (const Case& c : {Case{17, "QVFilter.Sepia.1"}, Case{16, ""}, Case{1, ""}, Case{0, "untouched"},
                          Case{-5, "untouched"}}) {
        char buffer[32] = "untouched";
        EXPECT_EQ(sepia->GetName(buffer, c.length), S_OK);
        EXPECT_STREQ(buffer, c.expected) << c.length;
    }
}

TEST(FilterObject, NamedValuesNeedRoomForTheTerminator) {
    Held<TestFilter> filter(new TestFilter);
    ASSERT_EQ(filter->SetNamedValue("Label", "123456789"), S_OK);
    char buffer[16] = "old";
    // Nine characters need ten bytes. Unlike GetName, a short buffer is an error here and keeps
    // its old content.
    EXPECT_EQ(filter->GetNamedValue("Label", buffer, 9), E_FAIL);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(filter->GetNamedValue("Label", buffer, 10), S_OK);
    EXPECT_STREQ(buffer, "123456789");
    EXPECT_EQ(filter->GetNamedValue("label", buffer, 16), E_FAIL);  // names compare exactly
    EXPECT_EQ(filter->GetNamedValue("Label", buffer, 0), E_FAIL);
    filter->SetNamedValue("Label", "x");
    EXPECT_EQ(filter->GetNamedValue("Label", buffer, 16), S_OK);
    EXPECT_STREQ(buffer, "x");
}

TEST(FilterObject, EveryLiveFilterHoldsTheModule) {
    const long before = FilterModuleLockCount();
    auto* filter = new TestFilter;
    // A new filter starts without a reference. This AddRef makes the test its owner, and the
    // single Release below destroys it and gives the module lock back.
    filter->AddRef();
    EXPECT_EQ(FilterModuleLockCount(), before + 1);
    filter->Release();
    EXPECT_EQ(FilterModuleLockCount(), before);
}

}  // namespace
