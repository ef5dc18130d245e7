// The text filter: escaping, its parameter text and values, the dispatcher
// requests, descriptor resolution and the change test, the anchor, and the
// compositing of the host's bitmaps against a plain reference.
#include "VeviVevade/color/geometry/TextFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "VeviVevade/color/geometry/FilterTextEscaping.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/geometry/TextRenderDouble.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using texttest::Dib;
using texttest::RenderTarget;

// Reads the escaped text up to its terminator, which loses nothing, as the writer turns control
// bytes into hex digits.
std::string Escaped(const std::string& text) { return static_cast<const char*>(EscapeFilterText(text.c_str())); }
std::string Unescaped(const std::string& text) {
    // The string is built from the reported length, not up to a terminator, so a result with a
    // wrong length also fails the comparison.
    const WyString plain = UnescapeFilterText(text.c_str());
    return std::string(plain, plain.GetLength());
}

TEST(FilterTextEscaping, EscapesControlBytesAndSeparatorsWithBlankPaddedHex) {
    struct Case {
        std::string plain, escaped;
    };
    const Case cases[] = {
        {"a,b=c", "a\\2cb\\3dc"},  {"\n", "\\ a"},          {"&\\", "\\26\\5c"},
        {"\x01z\x1f", "\\ 1z\\1f"}, {"\xe9t\xff", "\xe9t\xff"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escaped(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(Unescaped(c.escaped), c.plain) << c.escaped;
    }
    // Any text of bytes 1..255 comes back, and its escaped form holds no
    // separator and no control byte.
    std::mt19937 random(5);
    // Zero is left out by 1 + random() % 255, because the text travels as a C string and would end
    // at the first zero byte.
    std::string text;
    for (int i = 0; i < 600; ++i) text += static_cast<char>(1 + random() % 255);
    const std::string escaped = Escaped(text);
    EXPECT_EQ(Unescaped(escaped), text);
    // The cast matters where char is signed: byte e9 would be negative there and wrongly count as
    // below 32.
    for (const char c : escaped) {
        EXPECT_FALSE(c == ',' || c == '=' || c == '&' || (static_cast<unsigned char>(c) < 32));
    }
}

TEST(FilterTextEscaping, UnescapeReadsWhatTheWriterProducesAndDropsACutOffEscape) {
    struct Case {
        const char* escaped;
        std::string plain;
    };
    // "\5c" gives the backslash and the reader goes on behind it, so the n that follows stays a
    // plain letter. In "\4A" the A counts as 65 - 48 = 17, which makes 4 * 16 + 17 = 81, the
    // letter Q. An escape with fewer than two digits left ends the text without a trace.
    const Case cases[] = {
        {"x\\5cny", "x\\ny"},  // a real backslash before n
        {"\\41\\ 9", "A\t"},
        {"\\4A", "Q"},         // upper-case digits count as code - 48
        {"ab\\4", "ab"},
        {"ab\\", "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Unescaped(c.escaped), c.plain) << c.escaped;
}

// A text filter between a 200 x 100 source picture and the render double.
class TextFilter : public ::testing::Test {
protected:
    RowPicture picture_{200, 100};
    BandSourcePicture source_{picture_};
    // A COM object lives by its reference count, so it is held by pointer: SetUp takes the
    // fixture's reference and TearDown gives it back.
    RenderTarget* target_ = new RenderTarget;
    filtertest::FilterPtr<CTextFilter> filter_ = filtertest::MakeFilter<CTextFilter>();

    void SetUp() override {
        target_->AddRef();
        // The counter is static because the release function is a plain function pointer without
        // access to the target, so it has to be cleared of what earlier tests counted.
        RenderTarget::releases = 0;
        picture_.Randomize(3, true);
    }
    void TearDown() override {
        // The filter has to go while the target still lives, because it withdraws its dispatcher
        // requests from the target at its end.
        filter_.reset();
        target_->Release();
        // The setting outlives the fixture, and a failed ASSERT in the compositing test leaves
        // that test with one thread still set.
        filter_testing::SetRowBandThreads(0);
    }

    // Links source and target and runs the change test.
    void Link() {
        // The destination comes before the change test, since a filter without one reports a
        // change every time.
        filter_->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target_));
        filtertest::LinkAndAccept(*filter_, source_);
    }
    RowPicture out_{200, 100};
    HRESULT Blit() { return filtertest::PullAll(*filter_, out_); }
    // Takes the current set over as the accepted one, from which Blit fills its render request.
    // The answer itself is dropped, as callers only need the takeover.
    void Accept() {
        bool changed = false;
        int version = -1;
        filter_->IsChanged(&changed, version, true);
    }
    // Changes the current set only; a test that wants to see the values drawn calls Accept as
    // well. A failed ASSERT leaves this helper but not the calling test.
    void Set(const std::string& text) { ASSERT_EQ(filter_->SetParameters(text.c_str(), 1), S_OK) << text; }
    std::string Parameters(bool accepted = false, int length = 1024) {
        // Filled with zeros, so a call that writes nothing reads back as the empty text.
        std::string buffer(static_cast<std::size_t>(length), '\0');
        if (accepted) {
            filter_->GetAcceptedParameters(buffer.data(), length);
        } else {
            filter_->GetParameters(buffer.data(), length);
        }
        return buffer.c_str();
    }
    // An opaque bitmap of one colour, fully covering.
    void Bitmaps(int w, int h, unsigned char blue, unsigned char green, unsigned char red) {
        target_->colour = Dib(w, h, 24);
        target_->alpha = Dib(w, h, 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A new Dib holds the byte EE everywhere, so both bitmaps are written in full.
                // Alpha counts transparency: 0 covers the picture and 255 leaves it as it is.
                unsigned char* p = target_->colour.At(x, y);
                p[0] = blue, p[1] = green, p[2] = red;
                *target_->alpha.At(x, y) = 0;
            }
    }
};

TEST_F(TextFilter, WritesItsSetsAsParameterTextWhenTheBufferHoldsTheTextsAnd158) {
    const std::string current =
        "pos=8, dir=0, offset=10, fname=Arial, fpia=0, fchs=0, fsz=10, fcol=16777215, fb=0, fi=0, fu=0, shd=100, "
        "shr=0, shg=0, shb=0, tr=0, txt=";
    EXPECT_EQ(Parameters(), current);
    // The accepted set starts apart from the current one, with -1 against 8 for pos and xArial
    // against Arial; only fsz and txt agree.
    EXPECT_EQ(Parameters(true),
              "pos=-1, dir=-1, offset=-1, fname=xArial, fpia=255, fchs=255, fsz=10, fcol=0, fb=1, fi=1, fu=1, "
              "shd=-1, shr=255, shg=255, shb=255, tr=-1, txt=");
    EXPECT_EQ(Parameters(false, 5 + 158), "");  // "Arial" + empty text + 158 is not below the length
    // One byte more and 5 + 0 + 158 = 163 lies below the length 164, so the whole text appears. A
    // short buffer gets nothing rather than a cut-off text.
    EXPECT_EQ(Parameters(false, 5 + 159), current);

    // What the settings page writes comes back unchanged.
    const std::string page =
        "pos=3, dir=1, offset=25, fname=Times New Roman, fpia=18, fchs=161, fsz=36, fcol=255, fb=1, fi=0, fu=1, "
        "shd=40, shr=10, shg=20, shb=30, tr=50, txt=" +
        Escaped("Line 1\\nA, B & C = D");
    // The comma and the equals sign of the text itself are escaped here, since a bare comma would
    // end the value of txt.
    Set(page);
    EXPECT_EQ(Parameters(), page);
}

TEST_F(TextFilter, ReadsEachKeyByNameAndKeepsMissingOnes) {
    struct Case {
        std::string text;
        std::string check;  // what Current() must show
    };
    // Shows members that a case does not name as well, so a refused value and a wrongly touched
    // neighbour both appear in the comparison.
    auto describe = [](const CTextFilter::Params& p) {
        return "pos " + std::to_string(p.pos) + " offset " + std::to_string(p.offset) + " size " +
               std::to_string(p.font.GetFontSize()) + " name " + p.font.GetFontName() + " bold " +
               std::to_string(p.font.IsBold()) + " shr " + std::to_string(p.shr) + " text " + p.text;
    };
    const std::string a199(199, 'a');
    // Text is cut to 199 characters, while a font size outside its range, such as 0 or 300, and an
    // empty or 64-character font name are refused and the old value stays. shr keeps only the low
    // byte, 300 - 256 = 44, and fb=2 counts as 1. Values are split at the separators before they
    // are unescaped, so "pos\3d7" stays text and does not set pos.
    const Case cases[] = {
        {"txt=" + std::string(250, 'a'), "pos 8 offset 10 size 10 name Arial bold 0 shr 0 text " + a199},
        {"fsz=0", "pos 8 offset 10 size 10 name Arial bold 0 shr 0 text "},
        {"fsz=300", "pos 8 offset 10 size 10 name Arial bold 0 shr 0 text "},
        {"fsz=288", "pos 8 offset 10 size 288 name Arial bold 0 shr 0 text "},
        {"fname=, pos=2", "pos 2 offset 10 size 10 name Arial bold 0 shr 0 text "},
        {"fname=" + std::string(64, 'f'), "pos 8 offset 10 size 10 name Arial bold 0 shr 0 text "},
        {"fname=Courier\\2c New", "pos 8 offset 10 size 10 name Courier, New bold 0 shr 0 text "},
        {"shr=300, fb=2", "pos 8 offset 10 size 10 name Arial bold 1 shr 44 text "},
        {"txt=pos\\3d7, pos=4", "pos 4 offset 10 size 10 name Arial bold 0 shr 0 text pos=7"},
        {"offset= 12x", "pos 8 offset 12 size 10 name Arial bold 0 shr 0 text "},
        {"offset=x", "pos 8 offset 0 size 10 name Arial bold 0 shr 0 text "},  // read as atoi reads
    };
    for (const Case& c : cases) {
        // Missing keys keep their values, so each case needs a new filter or it would show what
        // the case before it had set.
        filter_ = filtertest::MakeFilter<CTextFilter>();
        Set(c.text);
        EXPECT_EQ(describe(filter_->Current()), c.check) << c.text;
    }
    // A number beyond 32 bits reads as none: its member stays.
    filter_ = filtertest::MakeFilter<CTextFilter>();
    const int32_t offset = filter_->Current().offset;
    // 99999999999 is above 2147483647. The call still succeeds and takes pos, so one unusable
    // number does not refuse the rest of the text.
    EXPECT_EQ(filter_->SetParameters("pos=3, offset=99999999999", 1), S_OK);
    EXPECT_EQ(filter_->Current().pos, 3);
    EXPECT_EQ(filter_->Current().offset, offset);
    EXPECT_EQ(filter_->SetParameters(nullptr, 1), E_POINTER);
}

TEST_F(TextFilter, ResolvesTheTextThroughThePictureAndTurnsBackslashNIntoALineFeed) {
    Link();
    Set("txt=x\\5cny");
    // Two steps are at work: reading the parameters turns "\5c" into a backslash, and only the
    // resolved text turns the pair of backslash and n into a line feed.
    EXPECT_STREQ(filter_->Current().text, "x\\ny");
    EXPECT_EQ(filter_->CurrentResolvedText(), "x\ny");

    // The host's newly allocated text replaces the text (and is freed).
    target_->descriptors["<date>\\n<time>"] = "15.12.2026\\n12:00";
    // The table's key holds a backslash and an n, so the target is asked before line feeds are put
    // in, and the replacement then runs over its answer.
    Set("txt=<date>\\5cn<time>");
    EXPECT_EQ(filter_->CurrentResolvedText(), "15.12.2026\n12:00");
    EXPECT_TRUE(filter_->IsParamChanged());
    Accept();
    EXPECT_FALSE(filter_->IsParamChanged());
    EXPECT_EQ(filter_->AcceptedResolvedText(), "15.12.2026\n12:00");

    // Information fields changed: the text resolves again and the change
    // test reports it; other messages change nothing.
    target_->descriptors["<date>\\n<time>"] = "16.12.2026\\n08:00";
    IAnimMessageStruct other;
    other.message = 57658;
    // The table already holds the new date, so a stray resolve would make the change test report a
    // change; the counter shows that no lookup took place at all.
    const int resolves = target_->resolves;
    EXPECT_EQ(filter_->HandleEvent(&other), S_OK);
    EXPECT_EQ(target_->resolves, resolves);
    EXPECT_FALSE(filter_->IsParamChanged());
    IAnimMessageStruct fields;
    fields.message = kInformationFieldsChanged;
    EXPECT_EQ(filter_->HandleEvent(&fields), S_OK);
    EXPECT_EQ(filter_->CurrentResolvedText(), "16.12.2026\n08:00");
    // The message renews the current text only. The accepted one keeps the old date until Accept,
    // and this difference is what gets reported.
    EXPECT_TRUE(filter_->IsParamChanged());
    Accept();
    EXPECT_EQ(filter_->AcceptedResolvedText(), "16.12.2026\n08:00");

    // Without a destination every change test reports a change.
    filter_->SetDest(nullptr);
    // The set was accepted just before, so the missing destination is the only reason left for
    // this answer.
    EXPECT_TRUE(filter_->IsParamChanged());
}

TEST_F(TextFilter, RequestsBothDispatchersOnceAndDropsThemWhenItGoes) {
    Set("pos=1");  // no destination: nothing to ask
    EXPECT_FALSE(filter_->DispatchersRequested());
    target_->requestAnswer = E_FAIL;
    filter_->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target_));
    Set("pos=2");
    // The refusal of the first name ends the attempt, so the second dispatcher is not asked for.
    EXPECT_EQ(target_->requests, std::vector<std::string>{"TextFilterDispatcher"});
    EXPECT_FALSE(filter_->DispatchersRequested());
    target_->requestAnswer = S_OK;
    filter_->IsParamChanged();  // tried again
    EXPECT_TRUE(filter_->DispatchersRequested());
    // Once both are granted, neither the change test nor new parameters ask again.
    filter_->IsParamChanged();
    Set("pos=3");
    // The retry began with the first name again, which is why it stands here twice.
    EXPECT_EQ(target_->requests, (std::vector<std::string>{"TextFilterDispatcher", "TextFilterDispatcher",
                                                           "DispInformationFieldPageAllInstances"}));
    filter_.reset();
    // Each name is withdrawn once, although the first was asked for twice: the refused request
    // does not count.
    EXPECT_EQ(target_->unrequests,
              (std::vector<std::string>{"TextFilterDispatcher", "DispInformationFieldPageAllInstances"}));
}

TEST_F(TextFilter, FillsTheRenderRequestFromTheAcceptedSet) {
    Link();
    Set("pos=5, dir=2, offset=7, fname=Verdana, fsz=20, fcol=65280, fi=1, shd=60, shr=1, shg=2, shb=3, tr=40, "
        "txt=Hi\\5cnthere");
    // This pull comes before Accept, so its request still carries the default pos 8 that Link
    // accepted.
    Blit();
    EXPECT_EQ(target_->renders, 1);
    EXPECT_EQ(target_->lastRequest.pos, 8);  // not yet accepted
    Accept();
    Blit();
    const TextRenderRequest& r = target_->lastRequest;
    // The last two numbers are the size of the whole source picture, not of the text.
    EXPECT_EQ(std::vector<int>({r.pos, r.dir, r.offset, r.shd, r.shr, r.shg, r.shb, r.tr, r.width, r.height}),
              std::vector<int>({5, 2, 7, 60, 1, 2, 3, 40, 200, 100}));
    // The resolution is the one the target answers in GetDPI.
    EXPECT_EQ(r.dpi, 300.0);
    // The target copies text and font while it handles the request, so these checks do not depend
    // on how long the request's pointers stay valid.
    EXPECT_EQ(target_->lastText, "Hi\nthere");
    EXPECT_TRUE(target_->lastFont == filter_->Accepted().font);
    EXPECT_STREQ(target_->lastFont.GetFontName(), "Verdana");
    // The target does set a release function here, yet the filter leaves it uncalled when no
    // bitmaps came with it.
    EXPECT_EQ(RenderTarget::releases, 0);  // no bitmaps, nothing to release
}

// The picture with the text over it, written from the compositing rule:
// bitmap pixel (c, r) lies on picture pixel (x + c, y + r).
void TextReference(RowPicture& picture, Dib& colour, Dib& alpha, int x, int y) {
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            // Row 0 is the lowest row in the bitmap and in the picture alike, so no row is
            // flipped.
            const int c = px - x, r = py - y;
            if (c < 0 || r < 0 || c >= colour.width || r >= colour.height) continue;
            const int a = *alpha.At(c, r);
            const unsigned char* t = colour.At(c, r);
            unsigned char* p = picture.Pixel(px, py);
            unsigned char& d = picture.Mask(px, py);
            if (a == 255) continue;
            if (a == 0) {
                for (int k = 0; k < 3; ++k) p[k] = t[k];
                d = 0;
            } else if (d == 0) {
                // Over an opaque picture pixel this is a plain weighted mean, and the pixel stays
                // opaque. With a = 51, p = 100 and t = 200 it gives (5100 + 40800) / 255 = 180.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((p[k] * a + t[k] * (255 - a)) / 255);
            } else if (d == 255) {
                // A fully clear picture pixel has no visible colour to mix in, so colour and
                // transparency come from the bitmap alone.
                for (int k = 0; k < 3; ++k) p[k] = t[k];
                d = static_cast<unsigned char>(a);
            } else {
                // The weights are scaled to 255 * 255 = 65025, and qw needs the old mask, so both
                // come before d is written. With a = 51 and d = 102, pw is 52020, qw is 7803 and
                // the new mask is 5202 / 255 = 20; colours 200 over 100 become 186. As a is at
                // most 254 here, pw is at least 255 and the divisor is never zero.
                const int pw = 65025 - a * 255, qw = a * (255 - d);
                d = static_cast<unsigned char>(d * a / 255);
                for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((t[k] * pw + p[k] * qw) / (pw + qw));
            }
        }
}

// The first differing byte of the block of `expected` at (x0, y0) of the
// size of `shown`, or "".
std::string Compare(RowPicture& expected, RowPicture& shown, int x0 = 0, int y0 = 0) {
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // Colours are compared even where the mask says fully clear, so the filter has to pass
            // those on unchanged too.
            for (int k = 0; k < 3; ++k)
                if (expected.Pixel(x0 + x, y0 + y)[k] != shown.Pixel(x, y)[k])
                    return "pixel " + std::to_string(x0 + x) + "," + std::to_string(y0 + y);
            if (expected.Mask(x0 + x, y0 + y) != shown.Mask(x, y))
                return "mask " + std::to_string(x0 + x) + "," + std::to_string(y0 + y);
        }
    return "";
}

TEST_F(TextFilter, PlacesTheBitmapOnTheAnchorOfItsPosition) {
    struct Case {
        int pos, x, y;
    };
    // 200 x 100, offset 10.
    const Case cases[] = {{1, 10, 89},  {2, 100, 89}, {3, 189, 89}, {4, 10, 50}, {5, 189, 50},
                          {6, 10, 10},  {7, 100, 10}, {8, 189, 10}, {9, 100, 50}, {0, 0, 0}, {10, 0, 0}};
    // The offset counts inwards from the outermost pixel: pos 3 gives x = 200 - 1 - 10 = 189 and y
    // = 100 - 1 - 10 = 89, with rows counted from the bottom. Centred axes ignore the offset, and
    // values outside 1 to 9 anchor at (0, 0).
    Link();
    // With a single pixel and no hotspot, the covered pixel is the anchor itself.
    Bitmaps(1, 1, 1, 2, 3);
    for (const Case& c : cases) {
        Set("offset=10, pos=" + std::to_string(c.pos));
        Accept();
        picture_.Fill(200, 200, 200);
        ASSERT_EQ(Blit(), S_OK);
        int changed = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (out_.Pixel(x, y)[0] == 1) {
                    ++changed;
                    EXPECT_EQ(x, c.x) << "pos " << c.pos;
                    EXPECT_EQ(y, c.y) << "pos " << c.pos;
                    EXPECT_EQ(out_.Mask(x, y), 0);
                }
        // Without the count, a bitmap that was not drawn would pass unnoticed.
        EXPECT_EQ(changed, 1) << "pos " << c.pos;
    }
    EXPECT_EQ(RenderTarget::releases, 11);
}

TEST_F(TextFilter, CompositesLikeTheReferenceForWholePullsTilesAndThreads) {
    // A random bitmap with every kind of transparency, its hotspot moving
    // it partly beyond the left and bottom edges.
    std::mt19937 random(11);
    target_->colour = Dib(93, 41, 24);
    target_->alpha = Dib(93, 41, 8);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 93; ++x) {
            for (int k = 0; k < 3; ++k) target_->colour.At(x, y)[k] = static_cast<unsigned char>(random());
            // A quarter of the pixels covers fully and a quarter is clear; plain random bytes
            // would reach these two special values only about once in 128 pixels.
            const unsigned r = random() % 4;
            *target_->alpha.At(x, y) = r == 0 ? 0 : r == 1 ? 255 : static_cast<unsigned char>(random());
        }
    target_->hotspotX = 30;
    target_->hotspotY = 20;
    Link();
    Set("pos=6, offset=10");  // anchor (10, 10): bitmap (0, 0) on (-20, -10)
    Accept();
    RowPicture expected(200, 100);
    expected.pixels = picture_.pixels;
    expected.mask = picture_.mask;
    // What remains visible are bitmap columns 20 to 92 on x 0 to 72 and rows 10 to 40 on y 0 to
    // 30.
    TextReference(expected, target_->colour, target_->alpha, -20, -10);

    for (const int threads : {1, 0}) {
        filter_testing::SetRowBandThreads(threads);
        ASSERT_EQ(Blit(), S_OK);
        EXPECT_EQ(Compare(expected, out_), "") << threads;
        // Tiles drawn at an offset inside their arrays.
        for (int ty = 0; ty < 100; ty += 23)
            for (int tx = 0; tx < 200; tx += 37) {
                // 37 and 23 do not divide the picture evenly, so the last column of tiles is 15
                // wide and the last row 8 high.
                const int w = std::min(37, 200 - tx), h = std::min(23, 100 - ty);
                RowPicture tile(w + 2, h + 3);
                // The first pair is the place inside the arrays, the second the place in the
                // picture; mixing them up would shift the tile.
                ASSERT_EQ(filter_->Blit(2, 3, tx, ty, w, h, tile.Rows(), tile.MaskRows()), S_OK);
                RowPicture inner(w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        std::copy_n(tile.Pixel(x + 2, y + 3), 3, inner.Pixel(x, y));
                        inner.Mask(x, y) = tile.Mask(x + 2, y + 3);
                    }
                ASSERT_EQ(Compare(expected, inner, tx, ty), "") << tx << "," << ty;
            }
    }
    // The mask alone is the mask of the whole pull; pixels alone count the
    // picture as opaque.
    RowPicture maskOnly(200, 100);
    ASSERT_EQ(filter_->Blit(0, 0, 0, 0, 200, 100, nullptr, maskOnly.MaskRows()), S_OK);
    EXPECT_EQ(maskOnly.mask, expected.mask);
    picture_.mask.assign(picture_.mask.size(), 0);
    RowPicture opaque(200, 100);
    opaque.pixels = picture_.pixels;
    TextReference(opaque, target_->colour, target_->alpha, -20, -10);
    RowPicture pixelsOnly(200, 100);
    ASSERT_EQ(filter_->Blit(0, 0, 0, 0, 200, 100, pixelsOnly.Rows(), nullptr), S_OK);
    EXPECT_EQ(pixelsOnly.pixels, opaque.pixels);
}

TEST_F(TextFilter, ReadsOnlyBitmapsOfTheRightLayoutAndReleasesOncePerBlit) {
    struct Case {
        const char* what;
        // Spoils one thing in a pair of bitmaps that is otherwise good, so the outcome belongs to
        // that one change.
        void (*prepare)(RenderTarget&);
        bool drawn;
        int releases;
    };
    // If either bitmap is missing, nothing is released; a complete pair is released once even when
    // its layout is refused. The huge colour table has 2^30 entries of 4 bytes, which is 2^32 and
    // becomes 0 in 32 bits, so a size computed that way would look like no table at all.
    const Case cases[] = {
        {"plain", [](RenderTarget&) {}, true, 1},
        {"alpha with a colour table", [](RenderTarget& t) { t.alpha = Dib(4, 3, 8, 256); }, true, 1},
        {"alpha with bit-field masks", [](RenderTarget& t) { t.alpha = Dib(4, 3, 8, 0, 3); }, true, 1},
        {"no colour bitmap", [](RenderTarget& t) { t.colour = Dib(); }, false, 0},
        {"no alpha bitmap", [](RenderTarget& t) { t.alpha = Dib(); }, false, 0},
        {"short header", [](RenderTarget& t) { t.colour.Header()->biSize = 12; }, false, 1},
        {"32-bit colour", [](RenderTarget& t) { t.colour = Dib(4, 3, 32); }, false, 1},
        {"24-bit alpha", [](RenderTarget& t) { t.alpha = Dib(4, 3, 24); }, false, 1},
        {"alpha narrower", [](RenderTarget& t) { t.alpha = Dib(3, 3, 8); }, false, 1},
        {"alpha lower", [](RenderTarget& t) { t.alpha = Dib(4, 2, 8); }, false, 1},
        {"top-down", [](RenderTarget& t) { t.colour.Header()->biHeight = -3; }, false, 1},
        {"run-length compressed", [](RenderTarget& t) { t.alpha.Header()->biCompression = 1; }, false, 1},
        {"huge colour table", [](RenderTarget& t) { t.alpha.Header()->biClrUsed = 1u << 30; }, false, 1},
        {"beyond the picture", [](RenderTarget& t) { t.hotspotX = 1000; }, false, 1},
        {"no release function", [](RenderTarget& t) { t.setRelease = false; }, true, 0},
    };
    Link();
    Set("pos=9");
    Accept();
    for (const Case& c : cases) {
        // Each case alters the target, so bitmaps, hotspot and release function are set afresh
        // first.
        Bitmaps(4, 3, 7, 7, 7);
        target_->hotspotX = 0;
        target_->setRelease = true;
        c.prepare(*target_);
        // Picks the cases whose rows start behind a table or masks, at 40 + 1024 or 40 + 12. Their
        // new alpha still holds EE, which would mix 7 over 9 to 8 instead of 7.
        if (c.drawn && target_->alpha.offset != sizeof(BITMAPINFOHEADER))
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) *target_->alpha.At(x, y) = 0;
        RenderTarget::releases = 0;
        picture_.Fill(9, 9, 9);
        filter_->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source_));  // marks the output changed
        ASSERT_EQ(Blit(), S_OK) << c.what;
        // pos 9 anchors at the centre (100, 50), where the lower left bitmap pixel lies; its left
        // neighbour has to keep the picture's 9.
        EXPECT_EQ(out_.Pixel(100, 50)[0], c.drawn ? 7 : 9) << c.what;
        EXPECT_EQ(out_.Pixel(99, 50)[0], 9) << c.what;
        EXPECT_EQ(RenderTarget::releases, c.releases) << c.what;
        // A pull that refused the bitmaps still counts as complete and clears the mark set through
        // SetSource.
        EXPECT_FALSE(filter_->OutputChanged() || filter_->InputChanged()) << c.what;
    }
}

TEST_F(TextFilter, AStopReleasesTheBitmapsAndASourceFailureSendsNoRequest) {
    Link();
    Bitmaps(20, 20, 1, 1, 1);
    Set("pos=9");
    Accept();
    filter_->StopBlit(true);
    EXPECT_EQ(Blit(), S_FALSE);
    // The stop takes effect after the bitmaps were handed over, so they still have to be given
    // back.
    EXPECT_EQ(RenderTarget::releases, 1);
    EXPECT_TRUE(filter_->OutputChanged());
    // The stop holds until it is withdrawn; otherwise the next S_FALSE could come from it and not
    // from the source.
    filter_->StopBlit(false);

    source_.blitResult = S_FALSE;
    const int renders = target_->renders;
    EXPECT_EQ(Blit(), S_FALSE);
    // The source is pulled before the text is requested, so its failure costs no rendering.
    EXPECT_EQ(target_->renders, renders);
    EXPECT_TRUE(filter_->OutputChanged());
    source_.blitResult = S_OK;
    EXPECT_EQ(Blit(), S_OK);
    EXPECT_FALSE(filter_->OutputChanged());
}

}  // namespace
