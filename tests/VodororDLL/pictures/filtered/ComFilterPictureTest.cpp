// Filtered pictures computed on the calling thread: both filter faces,
// change versions, pass-through, sources and marker symbols.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "fixtures/filters/StandInFilters.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"

using fixtures::FilterLine;
using fixtures::IdentityFilter;
using fixtures::InvertFilter;
using filtertest::DiffPixels;
using filtertest::EventRecorder;
using filtertest::MakeSource;

namespace {

// Every test here drives one ComFilterPicture without the job thread: ForceCalc or SyncBlit has
// finished the picture when it returns, so pixels, sizes and events can be checked on the next
// line. The picture is tested from both ends of a chain, as the source that is asked for changes
// and as the destination that is told its size. Pixels are compared with a generated source
// through DiffPixels, where an empty string means equal, and events are caught by an
// EventRecorder. A source owned by a unique_ptr needs KeepSrc(true) before the picture lets go of
// it, or both would delete it.
constexpr unsigned short kPictureReload = 0x7101;
constexpr unsigned short kPictureCalculated = 0x7102;
constexpr unsigned short kSizeChanged = 0x7103;

// The raw pointer goes to the caller, who hands it to a FilterLine or a unique_ptr. The default
// reload event 0 means the picture never asks for its source.
ComFilterPicture* NewPicture(Picture* source, const char* dispatcher, unsigned short reloadEvent = 0) {
    return new ComFilterPicture(-1, source, "descriptor", dispatcher, reloadEvent, kPictureCalculated, nullptr, -1);
}

TEST(ComFilterPicture, WithoutFiltersIsACopyOfItsSource) {
    std::unique_ptr<PDibPicture> source(MakeSource(7, 5));
    FilterLine line(NewPicture(source.get(), "none"), {}, false);
    ComFilterPicture* picture = line.picture();
    picture->KeepSrc(true);
    picture->ForceCalc();
    ASSERT_EQ(picture->GetXSize(), 7);
    ASSERT_EQ(picture->GetYSize(), 5);
    EXPECT_TRUE(picture->IsAllocated());
    EXPECT_EQ(DiffPixels(source.get(), picture), "");
}

TEST(ComFilterPicture, FilterLinesComputeThroughEveryFilter) {
    // inverts is how many InvertFilters are put in line; inverted says whether the result should
    // differ from the source by an inversion. An even number cancels out: 10 becomes 245 and then
    // 10 again.
    struct Case {
        const char* name;
        int inverts;
        bool inverted;
    };
    for (const Case& c : {Case{"one invert", 1, true}, Case{"invert twice", 2, false}, Case{"identity", 0, false}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PDibPicture> source(MakeSource(9, 4, 3));
        std::vector<fixtures::StandInFilter*> filters;
        for (int i = 0; i < c.inverts; ++i) filters.push_back(new InvertFilter);
        // The zero case still needs one filter, because the blit count below is read from filter
        // 0.
        if (filters.empty()) filters.push_back(new IdentityFilter);
        FilterLine line(NewPicture(source.get(), "none"), filters);
        line.picture()->KeepSrc(true);
        line.picture()->ForceCalc();
        ASSERT_EQ(line.picture()->GetXSize(), 9);
        EXPECT_EQ(DiffPixels(source.get(), line.picture(), 0, 0, c.inverted), "");
        // A single ForceCalc pulls exactly once through the first filter; a higher count would
        // mean the same picture was computed repeatedly.
        EXPECT_EQ(line.filter<fixtures::StandInFilter>(0)->BlitCount(), 1);
    }
}

TEST(ComFilterPicture, TransformColorGoesThroughTheWholeChain) {
    std::unique_ptr<PDibPicture> source(MakeSource(2, 2));
    FilterLine line(NewPicture(source.get(), "none"), {new InvertFilter});
    line.picture()->KeepSrc(true);
    ColorRGBA colour{10, 20, 30, 0};
    // The colour is changed in place and no picture has to be computed first. With one inversion
    // each channel becomes 255 minus itself: blue 10 gives 245, green 20 gives 235, red 30 gives
    // 225.
    line.picture()->TransformColorThroughChain(colour);
    EXPECT_EQ(colour.blue, 245);
    EXPECT_EQ(colour.green, 235);
    EXPECT_EQ(colour.red, 225);
}

// The picture as a chain source: a change advances its version once; a
// caller whose version is behind is brought up to date without an advance.
TEST(ComFilterPicture, IsChangedVersions) {
    // Not linked by a chain: linking a destination counts as a change until
    // that destination has pulled.
    std::unique_ptr<PDibPicture> source(MakeSource(3, 3));
    std::unique_ptr<ComFilterPicture> picture(NewPicture(source.get(), "none"));
    picture->KeepSrc(true);
    IAnimFilterDestCallsThis* asSource = picture.get();

    // The steps share one picture and run in order, so each row starts from the version the rows
    // before it left behind. Moving or inserting a row changes the expected numbers of those after
    // it.
    struct Step {
        const char* what;
        int version;  // the caller's version before the call
        bool track;
        bool touchSource;
        bool changed;
        int versionAfter;
    };
    // The picture stands at version 0 after the first row. SetChanged takes it to 1, and the
    // untracked call takes it to 2 although nothing was touched. The last caller brings 7, which
    // differs from 2, so it is told of a change and set back to 2.
    const Step steps[] = {
        {"first look: the source is new", -1, true, false, true, 0},
        {"nothing happened", 0, true, false, false, 0},
        {"a second caller behind", -1, true, false, true, 0},
        {"the source changed", 0, true, true, true, 1},
        {"untracked: the source always reports", 1, false, false, true, 2},
        {"a caller ahead is brought back", 7, true, false, true, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.touchSource) source->SetChanged();
        bool changed = false;
        // IsChanged writes the picture's version back through this argument, so it gets a local
        // copy and not the const table entry.
        int version = step.version;
        EXPECT_EQ(asSource->IsChanged(&changed, version, step.track), S_OK);
        EXPECT_EQ(changed, step.changed);
        EXPECT_EQ(version, step.versionAfter);
    }
}

// The six values are width, height, hotspot x and y, then original width and height. A source
// answers with its own geometry; without one the constructor's numbers are used, and the original
// size comes back as 5 x 4, the same as the size.
TEST(ComFilterPicture, GetPictureInfoOrderWithAndWithoutSource) {
    std::unique_ptr<PDibPicture> source(MakeSource(8, 6));
    source->SetHotspot(3, 2);
    source->SetOrigSize(16, 12);
    std::unique_ptr<ComFilterPicture> with(NewPicture(source.get(), "none"));
    with->KeepSrc(true);
    std::unique_ptr<ComFilterPicture> without(
        new ComFilterPicture(-1, 5, 4, "d", "none", kPictureReload, kPictureCalculated, 0, 0, 1, 2, nullptr));
    const std::pair<ComFilterPicture*, std::array<int, 6>> cases[] = {{with.get(), {8, 6, 3, 2, 16, 12}},
                                                                      {without.get(), {5, 4, 1, 2, 5, 4}}};
    for (const auto& [picture, want] : cases) {
        std::array<int, 6> got{};
        picture->GetPictureInfo(&got[0], &got[1], &got[2], &got[3], &got[4], &got[5]);
        EXPECT_EQ(got, want);
    }
}

TEST(ComFilterPicture, InterfaceAnswers) {
    std::unique_ptr<ComFilterPicture> picture(NewPicture(nullptr, "none"));
    void* out = nullptr;
    EXPECT_EQ(picture->QueryInterface(IID_IUnknown, &out), S_OK);
    // The two faces are separate bases and can have different addresses, so the answer is compared
    // with the cast pointer. IUnknown has to give the same pointer at each query, and this picture
    // answers it with the IAnimFilterSrcCallsThis face.
    EXPECT_EQ(out, static_cast<IAnimFilterSrcCallsThis*>(picture.get()));
    EXPECT_EQ(picture->QueryInterface(IID_IAnimFilterDestCallsThis, &out), S_OK);
    EXPECT_EQ(out, static_cast<IAnimFilterDestCallsThis*>(picture.get()));
    // out still holds the face from the query before, so the null check below proves that a
    // refused query clears it, as COM requires.
    EXPECT_EQ(picture->QueryInterface(IID_IAnimFilter, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // With no source and no size the answer is -1 x -1. A forced size is then returned unchanged
    // as 30 x 20, whatever the 2.0 passed along.
    int w = 0, h = 0;
    picture->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 2.0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(-1, -1));
    picture->SetForceSize(30, 20);
    picture->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 2.0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(30, 20));
}

TEST(ComFilterPicture, RequestRegistersOnceAndUnrequestAlways) {
    const std::string name = filtertest::TestDispatcher();
    std::unique_ptr<ComFilterPicture> picture(NewPicture(nullptr, "none"));
    picture->Request(name.c_str());
    picture->Request(name.c_str());
    const LONG dispatcherId = CommonObjectEventManager::staticGetDispatcher(name.c_str());
    auto* dispatcher = static_cast<CODispatcher*>(CommonObjectEventManager::FindObjectByID(dispatcherId));
    ASSERT_NE(dispatcher, nullptr);
    int entries = 0;
    // The whole list is counted because ExistsReceiver could not tell one entry from two.
    for (int i = 0; i < dispatcher->GetCount(); ++i) entries += dispatcher->GetNthID(i) == picture->GetID() ? 1 : 0;
    EXPECT_EQ(entries, 1);
    // Requests are not counted: one Unrequest removes the registration even after two calls to
    // Request.
    picture->Unrequest(name.c_str());
    EXPECT_FALSE(dispatcher->ExistsReceiver(picture->GetID()));
}

// A size change from the chain reallocates the buffer and sends the
// size-changed record with the descriptor cut at 255 bytes.
TEST(ComFilterPicture, SizeChangedEventCarriesTheRecord) {
    EventRecorder recorder(filtertest::TestDispatcher());
    // 300 characters are longer than the record can carry, so the cut becomes visible.
    const std::string longDescriptor(300, 'd');
    std::unique_ptr<ComFilterPicture> picture(
        new ComFilterPicture(-1, nullptr, longDescriptor.c_str(), recorder.dispatcher(), 0, 0, nullptr, -1));
    int param = 0;
    picture->SetSizeChangedCallback(kSizeChanged, &param);
    std::string seenDescriptor;
    void* seenParam = nullptr;
    ComFilterPicture* seenPicture = nullptr;
    // The handler copies the values out while the event is being handled, so the checks below do
    // not depend on the record still existing.
    recorder.SetHandler([&](COEvent* event) {
        auto* data = static_cast<ComFilterPicture::SizeChangedEventData*>(event->GetData());
        seenDescriptor = data->descriptor;
        seenParam = data->param;
        seenPicture = data->pPicture;
    });
    IAnimFilterSrcCallsThis* asDest = picture.get();
    asDest->SetSize(12, 7);
    EXPECT_EQ(recorder.Count(kSizeChanged), 1u);
    EXPECT_EQ(seenDescriptor, longDescriptor.substr(0, 255));
    EXPECT_EQ(seenParam, &param);
    EXPECT_EQ(seenPicture, picture.get());
    EXPECT_EQ(picture->GetXSize(), 12);
    // Row 6, column 11 is the last pixel of a 12 x 7 picture, so this also shows that the buffer
    // reaches the full new size. Mask 255 is transparent.
    EXPECT_EQ(*picture->GetMaskRow(6, 11), 255) << "a new buffer is clear";
    asDest->SetSize(12, 7);
    EXPECT_EQ(recorder.Count(kSizeChanged), 1u) << "the same size changes nothing";
    // The original size alone counts as a size change and sends a second event, while the picture
    // itself stays 12 x 7.
    asDest->SetOrigsize(24, 14);
    EXPECT_EQ(recorder.Count(kSizeChanged), 2u);
    EXPECT_EQ(picture->GetOrigXSize(), 24);
}

TEST(ComFilterPicture, QuickScaleOnResizeKeepsAScaledPreview) {
    std::unique_ptr<ComFilterPicture> picture(NewPicture(nullptr, "none"));
    IAnimFilterSrcCallsThis* asDest = picture.get();
    asDest->SetSize(4, 4);
    // Each column gets its own value, 0, 10, 20 and 30, and the mask is opaque, so scaled content
    // can be told from a cleared buffer, whose mask would be 255.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            picture->GetDataRow(y, x)[0] = static_cast<unsigned char>(10 * x);
            *picture->GetMaskRow(y, x) = 0;
        }
    }
    // This has to be set before the resize that should keep the preview. Column 7 of 8 then comes
    // from column 7 * 4 / 8 = 3 of the old picture, which holds 30.
    picture->QuickScaleOnResize(true);
    asDest->SetSize(8, 8);
    EXPECT_EQ(picture->GetDataRow(0, 7)[0], 30);
    EXPECT_EQ(*picture->GetMaskRow(7, 7), 0);
}

// Reload on the first pull: the answer becomes the source, owned by the
// picture; a receiver that answers nothing makes the pull fail.
TEST(ComFilterPicture, FirstPullFetchesTheSourceThroughTheReloadEvent) {
    EventRecorder recorder(filtertest::TestDispatcher());
    // No unique_ptr here, since the picture becomes the owner once the handler has put this
    // pointer in the slot.
    PDibPicture* delivered = MakeSource(5, 3);
    int seenWidth = 0;
    std::string seenDescriptor;
    bool answer = false;
    recorder.SetHandler([&](COEvent* event) {
        auto* data = static_cast<ComFilterPicture::ReloadEventData*>(event->GetData());
        seenWidth = data->srcWidth;
        seenDescriptor = data->descriptor;
        if (answer) *data->ppSlot = delivered;
    });
    FilterLine line(new ComFilterPicture(-1, 5, 3, "the picture", recorder.dispatcher(), kPictureReload,
                                         kPictureCalculated, 0, 0, 0, 0, nullptr),
                    {}, false);
    ComFilterPicture* picture = line.picture();
    picture->KeepSrc(true);
    IAnimFilterSrcCallsThis* asDest = picture;
    asDest->SetSize(5, 3);

    // S_FALSE is a success code to the SUCCEEDED macro, so the exact value is compared to tell a
    // pull without a picture from a good one.
    EXPECT_EQ(picture->SyncBlit(), S_FALSE) << "no picture delivered";
    EXPECT_EQ(recorder.Count(kPictureReload), 1u);
    EXPECT_EQ(picture->GetSrcPicPtr(), nullptr);

    // A failed fetch is not final: the next pull sends the reload event again, which makes the
    // count 2.
    answer = true;
    EXPECT_EQ(picture->SyncBlit(), S_OK);
    EXPECT_EQ(recorder.Count(kPictureReload), 2u);
    EXPECT_EQ(seenWidth, 5);
    EXPECT_EQ(seenDescriptor, "the picture");
    EXPECT_EQ(picture->GetSrcPicPtr(), delivered);
    // KeepSrc(true) was set above, and the delivery switched it off: a fetched source belongs to
    // the picture and is deleted with it.
    EXPECT_FALSE(picture->GetKeepSrc());
    EXPECT_EQ(DiffPixels(delivered, picture), "");

    EXPECT_EQ(picture->SyncBlit(), S_OK);
    EXPECT_EQ(recorder.Count(kPictureReload), 2u) << "a present source is not fetched again";
}

TEST(ComFilterPicture, ReleaseWhileIdle) {
    EventRecorder recorder(filtertest::TestDispatcher());
    std::unique_ptr<PDibPicture> kept(MakeSource(4, 4));
    // The reload event is received but its slot stays empty, so a pull that depends on it has to
    // fail.
    recorder.SetHandler([](COEvent*) {});
    FilterLine line(NewPicture(kept.get(), recorder.dispatcher(), kPictureReload), {}, false);
    ComFilterPicture* picture = line.picture();
    picture->KeepSrc(true);

    // The geometry form keeps the source and only asks for a reload.
    picture->ReleasePicture(40, 30, 80, 60, 1, 1);
    EXPECT_EQ(picture->GetSrcPicPtr(), kept.get());
    EXPECT_EQ(picture->SyncBlit(), S_FALSE) << "the reload asked for delivered nothing";
    EXPECT_EQ(recorder.Count(kPictureReload), 1u);

    // The plain form lets the (kept, so not deleted) source go and remembers
    // its geometry.
    PDibPicture* fresh = MakeSource(4, 4);
    picture->SetSrcPic(fresh, true);
    picture->ReleasePicture();
    EXPECT_EQ(picture->GetSrcPicPtr(), nullptr);
    int w = 0, h = 0;
    // Null may be passed for the values that are not wanted. The 4 x 4 is remembered from the
    // released source, as there is no source left to ask.
    picture->GetPictureInfo(&w, &h, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(4, 4));
    // The release only dropped the pointer, so the test still owns this picture and has to delete
    // it.
    delete fresh;
}

TEST(ComFilterPicture, WithoutReloadEventTheFlagHasNoEffect) {
    EventRecorder recorder(filtertest::TestDispatcher());
    std::unique_ptr<PDibPicture> source(MakeSource(3, 3));
    FilterLine line(NewPicture(source.get(), recorder.dispatcher(), 0), {}, false);
    line.picture()->KeepSrc(true);
    // With a reload event this request would make the pull depend on a delivery, as in
    // ReleaseWhileIdle. With event 0 the present source is simply used.
    line.picture()->ReloadPicOnNextBlit();
    line.picture()->ForceCalc();
    EXPECT_EQ(recorder.Count(kPictureReload), 0u);
    EXPECT_EQ(DiffPixels(source.get(), line.picture()), "");
}

// Link and copy symbols with a 4 x 3 link symbol need 16 x 12: a 10 x 10
// picture grows, its content moving up and right by (6, 2), and the
// symbols sit along the bottom row.
TEST(ComFilterPicture, MarkerSymbolsGrowThePicture) {
    std::unique_ptr<PDibPicture> link(new PDibPicture(24, 4, 3, 1, 1));
    std::unique_ptr<PDibPicture> copy(new PDibPicture(24, 2, 2, 1, 1));
    link->Clear(200, 0, 0, 0);
    copy->Clear(0, 200, 0, 0);
    // The symbols are static and so shared by all filtered pictures, while SetSymbols chooses per
    // picture which of them to show.
    ComFilterPicture::SetLinkPic(link.get());
    ComFilterPicture::SetCopyPic(copy.get());

    std::unique_ptr<PDibPicture> source(MakeSource(10, 10, 50));
    FilterLine line(NewPicture(source.get(), "none"), {}, false);
    ComFilterPicture* picture = line.picture();
    picture->KeepSrc(true);
    picture->SetSymbols(true, true, false);
    picture->ForceCalc();

    EXPECT_EQ(picture->GetXSize(), 16);
    EXPECT_EQ(picture->GetYSize(), 12);
    // The offsets are the growth in each direction: 16 - 10 = 6 columns and 12 - 10 = 2 rows. Row
    // 0 is the bottom row, so content two rows further on has moved up.
    EXPECT_EQ(DiffPixels(source.get(), picture, 6, 2), "");
    // Pixel bytes are stored blue, green, red, so red is index 2 although Clear takes it first.
    // The link symbol fills columns 0 to 3, which puts the copy symbol at column 4.
    EXPECT_EQ(picture->GetDataRow(0, 0)[2], 200) << "link symbol (red) at x 0";
    EXPECT_EQ(picture->GetDataRow(0, 4)[1], 200) << "copy symbol (green) after the link symbol";
    EXPECT_EQ(*picture->GetMaskRow(11, 0), 255) << "the new area is transparent";

    // Without a link symbol no symbol is drawn over the pulled content.
    ComFilterPicture::DeleteLinkPic();
    picture->ForceCalc();
    // The pixel at (0, 0) is the source's own again, so the content is no longer shifted, and the
    // copy symbol is left out too although it is still switched on.
    EXPECT_EQ(picture->GetDataRow(0, 0)[2], source->GetDataRow(0, 0)[2]);
}

}  // namespace
