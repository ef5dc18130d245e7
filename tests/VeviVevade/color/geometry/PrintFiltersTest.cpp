// Print layout filters: the pad's size and colouring, the print crop
// composite seen from a line and a chain, their texts and buffers.
#include "VeviVevade/color/geometry/PrintFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VeviVevade/color/chain/FilterChain.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/RotateFilter.h"
#include "VeviVevade/color/geometry/ScaleFilter.h"
#include "tests/VeviVevade/color/geometry/GeometryLineSupport.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using geometrytest::ChangeTest;
using geometrytest::Held;
using geometrytest::RecordingTarget;
using geometrytest::Text;

// The pad's colouring of one pixel, written from its rule: absent pixels
// take the pad colour, partly absent ones are mixed with it, every mask
// becomes 0.
void PadReference(const unsigned char* in, unsigned char inMask, const unsigned char pad[3], unsigned char* out) {
    // The two end cases agree with the general mix. For pad 200, picture 100 and mask 51 it is
    // (200 * 51 + 100 * 204) / 255 = 120.
    for (int c = 0; c < 3; ++c) {
        if (inMask == 0) {
            out[c] = in[c];
        } else if (inMask == 255) {
            out[c] = pad[c];
        } else {
            out[c] = static_cast<unsigned char>((pad[c] * inMask + in[c] * (255 - inMask)) / 255);
        }
    }
}

// A pad filter linked to a random picture, with its text accepted. The source is built on in, so
// in is declared first; the destructor cuts the link before any member goes.
struct PadLine {
    RowPicture in;
    BandSourcePicture source{in};
    filtertest::FilterPtr<CPrintPadFilter> pad = filtertest::MakeFilter<CPrintPadFilter>();

    PadLine(int w, int h, const char* text, unsigned seed = 11) : in(w, h) {
        in.Randomize(seed, true);
        filtertest::LinkAndAccept(*pad, source);
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(pad->SetParameters(text, 1), S_OK);
        // The sizes are read only after this call has taken the text into the output geometry.
        ChangeTest(*pad);
    }
    ~PadLine() { pad->SetSource(nullptr); }
    int Width() const { return pad->OutputGeometry().width; }
    int Height() const { return pad->OutputGeometry().height; }
};

TEST(PrintPadFilter, ComputesThePaddedSizeFromTheRatioTurnedToThePicture) {
    struct Case {
        // The ratio is turned to the picture's own orientation: 300 x 100 at 3:2 needs 300 * 2 / 3
        // = 200 rows, and 100 x 300 needs 200 columns. Toggle turns it the other way, giving 300 *
        // 3 / 2 = 450. The Landscape flag decides for a square picture alone. For 301 x 200 the
        // height of 200.67 is cut to 200, so nothing is added.
        int w, h;
        const char* text;
        int width, height;
        bool landscape;
    };
    const Case cases[] = {
        {300, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=0", 300, 100, false},
        {300, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1", 300, 200, true},
        {300, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1, Toggle=1", 300, 450, true},
        {100, 300, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1", 200, 300, false},
        {100, 300, "AspectRatioX=2, AspectRatioY=3, ForceRatio=1, Landscape=1", 200, 300, false},
        {100, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1, Landscape=1", 150, 100, true},
        {100, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1, Landscape=0", 100, 150, false},
        {301, 200, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1", 301, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PadLine line(c.w, c.h, c.text);
        EXPECT_EQ(line.Width(), c.width);
        EXPECT_EQ(line.Height(), c.height);
        EXPECT_EQ(line.pad->OutputGeometry().origWidth, c.width);
        // Without a forced ratio the expected flag in the table has no meaning and is not
        // compared.
        if (std::strstr(c.text, "ForceRatio=1") != nullptr) {
            EXPECT_EQ(line.pad->PadLandscape(), c.landscape);
        }
        // The best-fit query has to give the same size as the geometry, so that a caller can plan
        // with it.
        int w = 0, h = 0;
        ASSERT_EQ(line.pad->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0), S_OK);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // A picture without height keeps its size.
    auto pad = filtertest::MakeFilter<CPrintPadFilter>();
    ASSERT_EQ(pad->SetParameters("ForceRatio=1", 1), S_OK);
    ChangeTest(*pad);
    // Starting at -1 shows that both results are really written, the height of 0 included.
    int w = -1, h = -1;
    pad->ComputePadSize(40, 0, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 0);
}

TEST(PrintPadFilter, CentresThePictureAndLaysAbsentPixelsOntoThePadColour) {
    struct Case {
        int w, h;
        const char* text;
        // The offset is half of what was added: (200 - 100) / 2 = 50 rows in the first case and
        // (30 - 20) / 2 = 5 columns in the last.
        int padX, padY;
    };
    const Case cases[] = {
        {300, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1, PadColor=204080", 0, 50},
        {30, 20, "PadColor=ff", 0, 0},
        {20, 30, "AspectRatioX=1, AspectRatioY=1, ForceRatio=1, PadColor=123456", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PadLine line(c.w, c.h, c.text);
        CropAspect aspect;
        ASSERT_TRUE(ParseCropAspect(c.text, aspect));
        // The lowest byte of the colour is blue, which comes first in a pixel: 204080 gives 0x80,
        // 0x40, 0x20, and a short ff is pure blue.
        const unsigned char pad[3] = {static_cast<unsigned char>(aspect.padColor & 0xFF),
                                      static_cast<unsigned char>((aspect.padColor >> 8) & 0xFF),
                                      static_cast<unsigned char>((aspect.padColor >> 16) & 0xFF)};
        // Filled with 9s so that a pixel the pull leaves out does not pass for a padded one.
        RowPicture out(line.Width(), line.Height(), 9, 9);
        ASSERT_EQ(filtertest::PullAll(*line.pad, out), S_OK);
        EXPECT_FALSE(line.pad->OutputChanged() || line.pad->InputChanged());
        // The pad keeps no finished picture in a work block, which is why repeated pulls have to
        // go back to the source.
        EXPECT_EQ(line.pad->WorkBlock1(), nullptr);
        for (int y = 0; y < line.Height(); ++y) {
            for (int x = 0; x < line.Width(); ++x) {
                const int ix = x - c.padX, iy = y - c.padY;
                const bool inside = ix >= 0 && ix < c.w && iy >= 0 && iy < c.h;
                const unsigned char absent[3] = {0, 0, 0};
                unsigned char expected[3];
                // Outside the picture the rule is fed a black pixel with mask 255, which yields
                // the plain pad colour; the padding and the absent pixels thus share one rule.
                PadReference(inside ? line.in.Pixel(ix, iy) : absent, inside ? line.in.Mask(ix, iy) : 255, pad,
                             expected);
                ASSERT_EQ(std::memcmp(out.Pixel(x, y), expected, 3), 0) << x << "," << y;
                ASSERT_EQ(out.Mask(x, y), 0) << x << "," << y;
            }
        }
        // An inner rectangle to an offset, and again: every pull computes
        // the picture anew.
        RowPicture part(12, 9);
        // The remainder keeps the 8 rows inside all three outputs: heights of 200, 20 and 30 give
        // first rows 40, 0 and 10. The target is filled exactly up to its edges, 2 + 10 columns
        // and 1 + 8 rows.
        ASSERT_EQ(line.pad->Blit(2, 1, 7, 40 % line.Height(), 10, 8, part.Rows(), part.MaskRows()), S_OK);
        ASSERT_EQ(line.pad->Blit(2, 1, 7, 40 % line.Height(), 10, 8, part.Rows(), part.MaskRows()), S_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(std::memcmp(part.Pixel(2 + x, 1 + y), out.Pixel(7 + x, 40 % line.Height() + y), 3), 0);
    }
}

TEST(PrintPadFilter, ALandscapeFlagAgainstThePictureIsNoLastingChange) {
    PadLine line(300, 100, "AspectRatioX=3, AspectRatioY=2, ForceRatio=1, Landscape=0");
    // The picture is wider than high, so the pad is landscape in spite of Landscape=0, while the
    // accepted text keeps the flag as it was given. If the corrected flag were compared with the
    // text, the filter would report a change again and again.
    EXPECT_TRUE(line.pad->PadLandscape());
    EXPECT_NE(Text(*line.pad, true).find("Landscape=0"), std::string::npos);
    // A version of -1 stands for a caller that has seen nothing yet, so the first test reports a
    // change; after the pull the same version must report none.
    int version = -1;
    EXPECT_TRUE(ChangeTest(*line.pad, version));
    RowPicture out(line.Width(), line.Height());
    ASSERT_EQ(filtertest::PullAll(*line.pad, out), S_OK);
    EXPECT_FALSE(ChangeTest(*line.pad, version));
    // Copies are no change either.
    ASSERT_EQ(line.pad->SetParameters("AspectRatioX=3, AspectRatioY=2, ForceRatio=1, Landscape=0, Copy=4", 1), S_OK);
    EXPECT_FALSE(line.pad->IsParamChanged());
    // The counterpart to the copies: a new pad colour alters pixels, so it has to count as a
    // change.
    ASSERT_EQ(line.pad->SetParameters("AspectRatioX=3, AspectRatioY=2, ForceRatio=1, PadColor=0", 1), S_OK);
    EXPECT_TRUE(line.pad->IsParamChanged());
}

TEST(PrintPadFilter, FailsWithoutSourceOrWhenStopped) {
    auto pad = filtertest::MakeFilter<CPrintPadFilter>();
    RowPicture out(4, 4);
    ChangeTest(*pad);
    // A pull that could not be done leaves the change pending, so that a later one does not take
    // the output for finished.
    EXPECT_EQ(pad->Blit(0, 0, 0, 0, 4, 4, out.Rows(), out.MaskRows()), S_FALSE);
    EXPECT_TRUE(pad->OutputChanged() || pad->InputChanged());

    PadLine line(20, 10, "ForceRatio=1");
    RowPicture picture(line.Width(), line.Height());
    // While the stop is set the pull gives S_FALSE and the output stays marked as changed; once it
    // is lifted, the same pull succeeds and clears the mark.
    line.pad->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*line.pad, picture), S_FALSE);
    EXPECT_TRUE(line.pad->OutputChanged());
    line.pad->StopBlit(false);
    EXPECT_EQ(filtertest::PullAll(*line.pad, picture), S_OK);
    EXPECT_FALSE(line.pad->OutputChanged());
}

TEST(PrintPadFilter, TextsNeedABufferOf100AndThereIsNoSettingsPage) {
    auto pad = filtertest::MakeFilter<CPrintPadFilter>();
    EXPECT_EQ(Text(*pad, false, 99), "");
    EXPECT_EQ(Text(*pad, true, 99), "");
    // Nothing has been accepted yet, so this shows the accepted record's starting ratio of 1:1,
    // not the 3:2 of the current text below.
    EXPECT_EQ(Text(*pad, true, 100),
              "AspectRatioX=1, AspectRatioY=1, ForceRatio=0, Toggle=0, Landscape=0, PadColor=ffffff");
    ASSERT_EQ(pad->SetParameters("Copy=3", 1), S_OK);
    EXPECT_EQ(Text(*pad, false),
              "AspectRatioX=3, AspectRatioY=2, ForceRatio=0, Toggle=0, Landscape=0, PadColor=ffffff, Copy=3");
    // A colour beyond 32 bits reads as none: the default colour.
    ASSERT_EQ(pad->SetParameters("PadColor=fffffffff, Copy=4", 1), S_OK);
    EXPECT_EQ(Text(*pad, false),
              "AspectRatioX=3, AspectRatioY=2, ForceRatio=0, Toggle=0, Landscape=0, PadColor=ffffff, Copy=4");
    // The pointer holds its own address, a value that is not null and easy to recognise, so the
    // last check proves that the refused call did not touch it.
    void* dialog = &dialog;
    EXPECT_EQ(pad->CreateDialog(IID_IUnknown, &dialog), static_cast<HRESULT>(-1));
    EXPECT_EQ(dialog, &dialog);
}

// ---- Print crop ----

TEST(PrintCropFilter, CutsThroughItsInnerCropAndAnswersItsResolution) {
    RowPicture in(200, 100);
    in.Randomize(4, true);
    BandSourcePicture source(in);
    auto printCrop = filtertest::MakeFilter<CPrintCropFilter>();
    Held<RecordingTarget> target(new RecordingTarget);
    printCrop->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    printCrop->SetDest(target->GetUnknown());
    double dpi = 0;
    // Asked before any parameters are set, the composite answers with its own default PPI of 100.
    ASSERT_EQ(printCrop->GetDPI(&dpi), S_OK);
    EXPECT_EQ(dpi, 100.0);  // not the target's 300

    // Of 200 columns the margins keep 50 to 150, and of 100 rows 10 to 90, which leaves 100 x 80.
    // MarginB is the one that skips the first rows, so row 0 is the bottom of the picture.
    ASSERT_EQ(printCrop->SetParameters("MarginL=0.25, MarginR=0.75, MarginB=0.1, MarginT=0.9, PPI=300", 1), S_OK);
    int version = -1;
    EXPECT_TRUE(ChangeTest(*printCrop, version));
    EXPECT_EQ(target->width, 100);
    EXPECT_EQ(target->height, 80);
    ASSERT_EQ(printCrop->GetDPI(&dpi), S_OK);
    EXPECT_EQ(dpi, 300.0);

    // The target sees the composite, and its pulls come from the inner crop.
    IUnknown* seen = nullptr;
    ASSERT_NE(target->Source(), nullptr);
    // COM gives one object a single IUnknown pointer, so comparing these pointers tells whether
    // the target is linked to the composite or to the filter inside it. The query adds a
    // reference, hence the Release.
    target->Source()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&seen));
    EXPECT_EQ(seen, printCrop->GetUnknown());
    seen->Release();
    RowPicture out(100, 80);
    ASSERT_EQ(target->Source()->Blit(0, 0, 0, 0, 100, 80, out.Rows(), out.MaskRows()), S_OK);
    // The offsets of 50 columns and 10 rows are the left and bottom margins in pixels.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(std::memcmp(out.Pixel(x, y), in.Pixel(x + 50, y + 10), 3), 0);
    EXPECT_FALSE(ChangeTest(*printCrop, version));

    // Sizes and maxima travel to the inner crop.
    ASSERT_EQ(printCrop->SetMaxsize(400, 200), S_OK);
    EXPECT_EQ(printCrop->InputGeometry().maxWidth, 400);
    EXPECT_EQ(target->maxWidth, 200);
    EXPECT_EQ(target->maxHeight, 160);

    // Unlinking the composite unlinks the inner line's ends.
    printCrop->SetSource(nullptr);
    printCrop->SetDest(nullptr);
    IUnknown* link = nullptr;
    EXPECT_EQ(printCrop->QueryDest(IID_IUnknown, reinterpret_cast<void**>(&link)), E_NOINTERFACE);
    EXPECT_EQ(printCrop->QuerySource(IID_IUnknown, reinterpret_cast<void**>(&link)), E_NOINTERFACE);
    target->Unlink();
}

TEST(PrintCropFilter, WritesItsRecordAndTheInnerCropsMarginsAsAccepted) {
    auto printCrop = filtertest::MakeFilter<CPrintCropFilter>();
    EXPECT_EQ(Text(*printCrop, false),
              "MarginL=0.0000, MarginR=1.0000, MarginB=0.0000, MarginT=1.0000, Width=15.0000, Height=10.0000, "
              "Measur=1, PPI=100.0000, FixedPPI=0");
    ASSERT_EQ(printCrop->SetParameters("MarginL=0.1, MarginR=0.9, MarginT=0.5, Width=21, Height=29.7, Measur=0, "
                                       "PPI=300, FixedPPI=1",
                                       1),
              S_OK);
    // MarginB is missing from the text and is written with its default, 0.0000.
    EXPECT_EQ(Text(*printCrop, false),
              "MarginL=0.1000, MarginR=0.9000, MarginB=0.0000, MarginT=0.5000, Width=21.0000, Height=29.7000, "
              "Measur=0, PPI=300.0000, FixedPPI=1");
    // The margins already show the new values while the keys after them do not: the margins are
    // the inner crop's, and the rest comes from the composite's own accepted record, still at its
    // starting values.
    EXPECT_EQ(Text(*printCrop, true),
              "MarginL=0.1000, MarginR=0.9000, MarginB=0.0000, MarginT=0.5000, Width=0.0000, Height=0.0000, "
              "Measur=1, PPI=0.0000, FixedPPI=0");
    EXPECT_EQ(Text(printCrop->InnerCrop(), false),
              "LeftMargin=0.1000, RightMargin=0.9000, BottomMargin=0.0000, TopMargin=0.5000, ShrinkAlpha=0, "
              "FixRatioOn=0, AdjustOri=0");
    // The text has about 130 characters, so 249 is refused by a fixed least size and not for want
    // of room.
    EXPECT_EQ(Text(*printCrop, false, 249), "");
    EXPECT_EQ(Text(*printCrop, true, 249), "");
    // A non-finite margin reads as none: the default margin.
    EXPECT_EQ(printCrop->SetParameters("MarginL=nan, MarginR=0.8", 1), S_OK);
    EXPECT_NE(Text(*printCrop, false).find("MarginL=0.0000, MarginR=0.8000"), std::string::npos);
}

TEST(PrintCropFilter, IsOneFilterOfAChain) {
    RowPicture in(40, 30);
    in.Randomize(8, false);
    BandSourcePicture source(in);
    Held<RecordingTarget> target(new RecordingTarget);
    IAnimFilterChain* chain = nullptr;
    ASSERT_EQ(CreateFilterObject<VeviVevadeChain>(IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
    chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    chain->SetDest(target.get());
    auto printCrop = filtertest::MakeFilter<CPrintCropFilter>();
    auto offset = filtertest::MakeFilter<COffsetFilter>();
    // The crop sits at position 0, next to the source, so the offset filter behind it receives the
    // cropped picture.
    ASSERT_EQ(chain->InsertAt(0, static_cast<IAnimFilter*>(printCrop.get())), S_OK);
    ASSERT_EQ(chain->InsertAt(1, static_cast<IAnimFilter*>(offset.get())), S_OK);
    // The upper half of both directions is kept: 20 x 15 pixels, starting at picture pixel (20,
    // 15) and ending at (39, 29).
    ASSERT_EQ(printCrop->SetParameters("MarginL=0.5, MarginB=0.5", 1), S_OK);

    // The filter after it finds the composite as its source.
    IAnimFilter* before = nullptr;
    ASSERT_EQ(offset->QuerySource(IID_IAnimFilter, reinterpret_cast<void**>(&before)), S_OK);
    // Both sides are compared as the same interface, because an object's interfaces may lie at
    // different addresses.
    EXPECT_EQ(before, static_cast<IAnimFilter*>(printCrop.get()));
    // The query handed out a counted reference, which is given back here.
    before->Release();

    EXPECT_TRUE(ChangeTest(*target->Source()));
    EXPECT_EQ(target->width, 20);
    EXPECT_EQ(target->height, 15);
    RowPicture out(20, 15);
    ASSERT_EQ(target->Source()->Blit(0, 0, 0, 0, 20, 15, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(std::memcmp(out.Pixel(0, 0), in.Pixel(20, 15), 3), 0);
    EXPECT_EQ(std::memcmp(out.Pixel(19, 14), in.Pixel(39, 29), 3), 0);

    // The filters leave the chain first; its source and target are unlinked after that, and the
    // raw chain pointer is released last of these.
    EXPECT_EQ(chain->Clear(), S_OK);
    // The chain lets go of its pictures only when told to.
    chain->SetSource(nullptr);
    chain->SetDest(nullptr);
    chain->Release();
    target->Unlink();
}

// ---- Print scale ----

TEST(PrintScaleFilter, GivesItsInnerFiltersAQuarterTurnAndThePrintBox) {
    auto printScale = filtertest::MakeFilter<CPrintScaleFilter>();
    EXPECT_EQ(Text(*printScale, false), "PrintWidth=100, PrintHeight=100, PrintTurn=0");
    ASSERT_EQ(printScale->SetParameters("PrintTurn=1, PrintWidth=800, PrintHeight=600", 1), S_OK);
    // The inner filters are driven by texts, so the turn is checked by parsing the text the
    // composite has set on the rotation.
    RotateParams turn;
    ASSERT_TRUE(ParseRotateParams(Text(printScale->InnerRotation(), false).c_str(), turn));
    EXPECT_EQ(turn.angle, 90.0);
    EXPECT_FALSE(turn.mirrorOn);
    // rfind with position 0 tests for a prefix, so keys that follow the box in the scaling's text
    // do not matter here.
    EXPECT_EQ(Text(printScale->InnerScaling(), false)
                  .rfind("KeepProportions=2, AllowEnlarge=1, MaximumHorizontalSize=800, MaximumVerticalSize=600", 0),
              0u);
    EXPECT_EQ(Text(*printScale, false), "PrintWidth=800, PrintHeight=600, PrintTurn=1");
    EXPECT_EQ(Text(*printScale, true), "PrintWidth=800, PrintHeight=600, PrintTurn=1");
    EXPECT_EQ(Text(*printScale, false, 49), "");
    EXPECT_EQ(Text(*printScale, true, 49), "");

    // Unlike the passe-partout filter, this one starts from its defaults with a new text: the
    // height goes back to 100 and the turn to 0.
    ASSERT_EQ(printScale->SetParameters("PrintWidth=50", 1), S_OK);
    EXPECT_EQ(Text(*printScale, true), "PrintWidth=50, PrintHeight=100, PrintTurn=0");
    EXPECT_EQ(printScale->SetParameters("PrintWidth=1e99", 1), S_OK);  // 1 read as an integer
    // A width too large for a 32-bit integer reads as missing and falls back to 100, while the
    // valid height beside it is still taken.
    EXPECT_EQ(printScale->SetParameters("PrintWidth=99999999999, PrintHeight=70", 1), S_OK);
    EXPECT_EQ(Text(*printScale, false), "PrintWidth=100, PrintHeight=70, PrintTurn=0");
    void* dialog = &dialog;
    EXPECT_EQ(printScale->CreateDialog(IID_IUnknown, &dialog), static_cast<HRESULT>(-1));
    EXPECT_EQ(dialog, &dialog);
}

TEST(PrintScaleFilter, TurnsAndScalesThroughItsInnerLine) {
    RowPicture in(40, 20);
    in.Randomize(2, false);
    BandSourcePicture source(in);
    auto printScale = filtertest::MakeFilter<CPrintScaleFilter>();
    Held<RecordingTarget> target(new RecordingTarget);
    printScale->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    printScale->SetDest(target->GetUnknown());
    ASSERT_EQ(printScale->SetParameters("PrintTurn=1, PrintWidth=80, PrintHeight=60", 1), S_OK);
    int version = -1;
    EXPECT_TRUE(ChangeTest(*printScale, version));
    // Turned to 20 x 40, then into the box turned upright (60 x 80).
    EXPECT_EQ(printScale->InnerRotation().OutputGeometry().width, 20);
    EXPECT_EQ(printScale->InnerRotation().OutputGeometry().height, 40);
    // The turned picture of 20 x 40 could grow by 60 / 20 = 3 across but by 80 / 40 = 2 down. The
    // smaller factor wins, so it becomes 40 x 80 and keeps its proportions.
    EXPECT_EQ(target->width, 40);
    EXPECT_EQ(target->height, 80);
    RowPicture out(40, 80);
    ASSERT_EQ(target->Source()->Blit(0, 0, 0, 0, 40, 80, out.Rows(), out.MaskRows()), S_OK);
    EXPECT_EQ(out.mask, std::vector<unsigned char>(40 * 80, 0));  // an opaque picture stays opaque
    EXPECT_FALSE(ChangeTest(*printScale, version));
    printScale->SetSource(nullptr);
    printScale->SetDest(nullptr);
    target->Unlink();
}

}  // namespace
