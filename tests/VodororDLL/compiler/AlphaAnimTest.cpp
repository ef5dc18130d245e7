// The screen compiler: archives written from pictures made here, read back
// piece by piece, activated by a 256-colour screen and drawn.
#include "VodororDLL/compiler/AlphaAnim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/Dib.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/ScreenArchive.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/compiler/AlphaAnimAccess.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_bmp::WriteGreyBmp;

using ByteBuffer = std::vector<unsigned char>;
using AlphaRgb = std::array<int, 3>;  // red, green, blue
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;
// Colour and mask value by (x, row), rows in DIB order.
using AlphaColourAt = std::function<AlphaRgb(int, int)>;
using MaskAt = std::function<int(int, int)>;

// Colours in cells of their own, so that the optimised palette holds each
// exactly; the greys are white at mask 128 and 64 over black, the dark red
// the red at 128 over black.
constexpr AlphaRgb kAlphaBlack{0, 0, 0};
constexpr AlphaRgb kAlphaWhite{255, 255, 255};
constexpr AlphaRgb kGrey127{127, 127, 127};
constexpr AlphaRgb kGrey191{191, 191, 191};
constexpr AlphaRgb kAlphaRed{200, 40, 40};
constexpr AlphaRgb kDarkRed{99, 19, 19};

void WritePicture(const std::string& path, int width, int height, const AlphaColourAt& colour) {
    DibPtr dib(DibCreate(24, width, height));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const AlphaRgb c = colour(x, y);
            BYTE* p = dib::Pixels(dib.get()) + stride * y + 3 * x;
            p[0] = static_cast<BYTE>(c[2]);
            p[1] = static_cast<BYTE>(c[1]);
            p[2] = static_cast<BYTE>(c[0]);
        }
    }
    testing_bmp::WriteBmp(path, dib.get());
}

ByteBuffer Inflate(const std::string& path) {
    CFile file(path.c_str(), CFile::modeRead);
    WyCFile source(&file);
    WyZlibRead zlib(source);
    ByteBuffer out;
    BYTE buffer[4096];
    for (DWORD got; (got = zlib.stRead(buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + got);
    EXPECT_EQ(zlib.GetError(), 0);
    return out;
}

// The pieces of an inflated archive, each a 32-bit length and its bytes.
std::vector<ByteBuffer> Pieces(const ByteBuffer& inflated) {
    std::vector<ByteBuffer> pieces;
    size_t at = 0;
    while (at + 4 <= inflated.size()) {
        const size_t length = inflated[at] | inflated[at + 1] << 8 | inflated[at + 2] << 16 |
                              static_cast<size_t>(inflated[at + 3]) << 24;
        at += 4;
        if (at + length > inflated.size()) break;
        pieces.emplace_back(inflated.begin() + static_cast<std::ptrdiff_t>(at),
                            inflated.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    EXPECT_EQ(at, inflated.size()) << "the pieces fill the stream";
    return pieces;
}

AlphaRgb PaletteColour(const ByteBuffer& palettePiece, int index) {
    return {palettePiece[3 * index + 2], palettePiece[3 * index + 1], palettePiece[3 * index]};
}

// The optimised entry (10..245) that holds the colour exactly; -1 if none.
int IndexOf(const ByteBuffer& palettePiece, const AlphaRgb& colour) {
    for (int i = 10; i < 246; ++i) {
        if (PaletteColour(palettePiece, i) == colour) return i;
    }
    return -1;
}

// Standard output while it lives; ends the capture also when a test's call
// throws.
class PrintedLines {
public:
    PrintedLines() { testing::internal::CaptureStdout(); }
    ~PrintedLines() {
        if (!taken_) testing::internal::GetCapturedStdout();
    }
    std::string Take() {
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
};

class AlphaAnimTest : public testing::Test {
protected:
    AlphaAnimTest() { project->AddFilePath(folder.SystemName("").c_str()); }

    // A picture of the base object, with its hotspot fixed at (0, 0).
    ObjectPicture* Add(const char* name, const char* picture, const char* mask) {
        auto* added = new ObjectPicture(project.get(), name, picture, mask);
        added->SetHotspot(0, 0);
        things->AddPicture(added);
        return added;
    }
    // Compiles the base object's pictures into out\<name>.WYA.
    DWORD Compile(const char* name) {
        AlphaAnim anim(nullptr);
        things->Add2AlphaAnim(&anim);
        PrintedLines lines;
        const DWORD result = anim.CompressCompile((folder.SystemName("out") + "\\" + name).c_str(), nullptr);
        printed = lines.Take();
        for (const char* extension : {".PAL", ".DAT", ".BIN", ".AAT"}) {
            EXPECT_FALSE(std::filesystem::exists(folder / (std::string("out/") + name + extension))) << extension;
        }
        return result;
    }
    std::vector<ByteBuffer> ArchivePieces(const char* name) {
        return Pieces(Inflate(folder / (std::string("out/") + name + ".WYA")));
    }
    // The screen activated on the archive, with the base object's pictures
    // on its sprite data.
    std::unique_ptr<LiveScreen256> Activate(const char* name) {
        project->AddFilePath(folder.SystemName("out").c_str());
        auto screen = std::make_unique<LiveScreen256>(project.get(), 64, 64, nullptr);
        objects.RemoveAll();
        objects.AddTail(things.get());
        EXPECT_EQ(screen->Activate(&objects, name, nullptr), 0);
        return screen;
    }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    std::unique_ptr<BaseObject> things = std::make_unique<BaseObject>("Things");
    CObList objects;
    std::string printed;
};

// A picture drawn over an opaque 8-bit target of one palette index.
struct Drawn {
    doubles::MemoryBitmap target;
    Drawn(ObjectPicture* picture, int width, int height, BYTE under) : target(width, height, 0) {
        for (int y = 0; y < height; ++y) {
            target.SetColourRow(y, ByteBuffer(static_cast<size_t>(width), under));
            target.SetMaskRow(y, ByteBuffer(static_cast<size_t>(width), 0));
        }
        picture->Blit(&target, 0, 0, nullptr);
    }
    int At(int x, int y) const { return target.ColourRow(y)[static_cast<size_t>(x)]; }
};

TEST_F(AlphaAnimTest, NoPicturesWriteNothingButTheFolders) {
    AlphaAnim anim(nullptr);
    EXPECT_EQ(anim.CompressCompile((folder.SystemName("sub") + "\\deeper\\screen").c_str(), nullptr), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub/deeper"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "sub/deeper"));
}

TEST_F(AlphaAnimTest, WithoutPartialTransparencyTheArchiveHoldsThreePieces) {
    // 130 equal pixels without a mask.
    WritePicture(folder / "plain.bmp", 130, 1, [](int, int) { return kAlphaRed; });
    ObjectPicture* plain = Add("plain", "plain.bmp", nullptr);
    // A mask that is 0 in the whole box.
    WritePicture(folder / "block.bmp", 3, 2, [](int x, int) { return x < 2 ? kAlphaWhite : kAlphaBlack; });
    WriteGreyBmp(folder / "block.msk.bmp", 3, 2, [](int, int) { return 0; });
    ObjectPicture* block = Add("block", "block.bmp", "block.msk.bmp");
    block->SetNoDither(1);  // mapped to the nearest colours
    // An opaque run of 65, 64 transparent pixels, one opaque pixel.
    WritePicture(folder / "holes.bmp", 130, 1, [](int x, int) { return x < 65 ? kAlphaWhite : kAlphaBlack; });
    WriteGreyBmp(folder / "holes.msk.bmp", 130, 1, [](int x, int) { return x >= 65 && x < 129 ? 255 : 0; });
    ObjectPicture* holes = Add("holes", "holes.bmp", "holes.msk.bmp");
    // A mask without a picture: covered, 128 transparent, covered.
    WriteGreyBmp(folder / "shape.bmp", 130, 1, [](int x, int) { return x == 0 || x == 129 ? 0 : 255; });
    ObjectPicture* shape = Add("shape", nullptr, "shape.bmp");
    // A mask without a picture that covers its whole box: no rows.
    WriteGreyBmp(folder / "solid.bmp", 3, 1, [](int, int) { return 0; });
    ObjectPicture* solid = Add("solid", nullptr, "solid.bmp");

    const DWORD result = Compile("plain");
    const std::vector<ByteBuffer> pieces = ArchivePieces("plain");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 769u);
    EXPECT_EQ(pieces[2], (ByteBuffer{0, 0}));
    EXPECT_EQ(result, pieces[1].size());

    const BYTE red = static_cast<BYTE>(IndexOf(pieces[0], kAlphaRed));
    const BYTE white = static_cast<BYTE>(IndexOf(pieces[0], kAlphaWhite));
    const BYTE black = static_cast<BYTE>(IndexOf(pieces[0], kAlphaBlack));
    ASSERT_NE(IndexOf(pieces[0], kAlphaRed), -1);
    ASSERT_NE(IndexOf(pieces[0], kAlphaWhite), -1);
    ASSERT_NE(IndexOf(pieces[0], kAlphaBlack), -1);
    EXPECT_EQ(pieces[0][768], black) << "the background is black";
    const ByteBuffer expected{
        0x7F, red, 0x80, red,                // plain: 129 equal, then one
        0x00, white, 0x80, black,            // block row 0: a run of 2, a single pixel
        0x00, white, 0x80, black,            // block row 1
        0x3F, white, 0xFF, 0x40, black,      // holes: opaque run of 65, 64 transparent, one opaque
        0x00, 0xFF, 0x00,                    // shape: covered, 128 transparent, covered
    };
    EXPECT_EQ(pieces[1], expected);

    EXPECT_TRUE(plain->IsNoAlpha());
    EXPECT_TRUE(block->IsNoAlpha()) << "mask 0 in the box";
    EXPECT_FALSE(holes->IsNoAlpha());
    EXPECT_FALSE(shape->IsNoAlpha());
    EXPECT_EQ(shape->GetXSize(), 130);
    EXPECT_TRUE(solid->IsNoAlpha());
    EXPECT_EQ(solid->GetXSize(), 3);
    EXPECT_EQ(block->GetXSize(), 3);
    EXPECT_EQ(block->GetYSize(), 2);

    // The screen reads it back and draws the source colours.
    std::unique_ptr<LiveScreen256> screen = Activate("plain");
    EXPECT_EQ(screen->GetAlphaLevelCount(), 0);
    const RGBQUAD* palette = screen->GetPaletteEntries();
    auto colour = [&](int index) { return AlphaRgb{palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue}; };
    const Drawn drawnPlain(plain, 130, 1, 0);
    const Drawn drawnHoles(holes, 130, 1, 3);
    for (int x = 0; x < 130; ++x) {
        EXPECT_EQ(colour(drawnPlain.At(x, 0)), kAlphaRed) << x;
        if (x >= 65 && x < 129) {
            EXPECT_EQ(drawnHoles.At(x, 0), 3) << "transparent: " << x;
        } else {
            EXPECT_EQ(colour(drawnHoles.At(x, 0)), x < 65 ? kAlphaWhite : kAlphaBlack) << x;
        }
    }
    const Drawn drawnBlock(block, 3, 2, 0);
    EXPECT_EQ(colour(drawnBlock.At(1, 1)), kAlphaWhite);
    EXPECT_EQ(colour(drawnBlock.At(2, 0)), kAlphaBlack);
}

TEST_F(AlphaAnimTest, PartlyTransparentPixelsBecomeAlphaIndicesThatDrawTheirBlend) {
    // Row 0: an opaque run, 64 transparent pixels, 33 white pixels at 128.
    // Row 1: the colours that the blends over black give, opaque, then
    // single pixels of each partial pair.
    const int width = 162;
    auto mask = [](int x, int y) {
        if (y == 0) return x < 65 ? 0 : x < 129 ? 255 : 128;
        static const int tail[] = {128, 64, 128, 0, 128, 64};
        return x < 156 ? 0 : tail[x - 156];
    };
    auto colour = [](int x, int y) {
        if (y == 0) return x < 65 ? kAlphaRed : x < 129 ? kAlphaBlack : kAlphaWhite;
        static const AlphaRgb head[] = {kGrey127, kGrey191, kDarkRed, kAlphaBlack};
        static const AlphaRgb tail[] = {kAlphaWhite, kAlphaWhite, kAlphaRed, kAlphaRed, kAlphaRed, kAlphaWhite};
        return x < 156 ? head[x % 4] : tail[x - 156];
    };
    WritePicture(folder / "soft.bmp", width, 2, colour);
    WriteGreyBmp(folder / "soft.msk.bmp", width, 2, mask);
    ObjectPicture* soft = Add("soft", "soft.bmp", "soft.msk.bmp");

    Compile("soft");
    const std::vector<ByteBuffer> pieces = ArchivePieces("soft");
    ASSERT_EQ(pieces.size(), 4u);
    const ByteBuffer& palettePiece = pieces[0];
    const int white = IndexOf(palettePiece, kAlphaWhite);
    const int red = IndexOf(palettePiece, kAlphaRed);
    ASSERT_NE(white, -1);
    ASSERT_NE(red, -1);

    // Three pairs, numbered by palette index, then mask value.
    const int count = pieces[2][0] | pieces[2][1] << 8;
    ASSERT_EQ(count, 3);
    const int whiteFirst = white < red;
    const int white64 = whiteFirst ? 1 : 2;
    const int white128 = whiteFirst ? 2 : 3;
    const int red128 = whiteFirst ? 3 : 1;
    const ByteBuffer row0{0x3F, static_cast<BYTE>(red), 0xFF, 0x9F, static_cast<BYTE>(white128)};
    ASSERT_GE(pieces[1].size(), row0.size());
    EXPECT_EQ(ByteBuffer(pieces[1].begin(), pieces[1].begin() + 5), row0);

    // The reader takes both tables; each alpha index over black draws the
    // blend's colour, which the palette holds exactly.
    std::unique_ptr<LiveScreen256> screen = Activate("soft");
    ASSERT_EQ(screen->GetAlphaLevelCount(), 3);
    const RGBQUAD* palette = screen->GetPaletteEntries();
    auto rgb = [&](int index) { return AlphaRgb{palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue}; };
    const BYTE black = palettePiece[768];
    ASSERT_EQ(rgb(black), kAlphaBlack);
    EXPECT_EQ(rgb(screen->GetAlphaIndex()[(white128 - 1) * 256 + black]), kGrey127);
    EXPECT_EQ(rgb(screen->GetAlphaIndex()[(white64 - 1) * 256 + black]), kGrey191);
    EXPECT_EQ(rgb(screen->GetAlphaIndex()[(red128 - 1) * 256 + black]), kDarkRed);
    // Two layers of white at 128 make white at 64.
    EXPECT_EQ(screen->GetAlphaAlphaTab()[(white128 - 1) * white128 / 2 + (white128 - 1)], white64);

    const Drawn drawn(soft, width, 2, black);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const int m = mask(x, y);
            const AlphaRgb source = colour(x, y);
            AlphaRgb expected = source;
            // t is the background's share.
            for (int c = 0; c < 3; ++c) expected[c] = source[c] * (255 - m) / 255;
            EXPECT_EQ(rgb(drawn.At(x, y)), expected) << x << ", " << y << " at mask " << m;
        }
    }
}

double Psnr(const std::vector<AlphaRgb>& a, const std::vector<AlphaRgb>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) sum += (a[i][c] - b[i][c]) * (a[i][c] - b[i][c]);
    }
    const double mse = sum / (3.0 * static_cast<double>(a.size()));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(AlphaAnimTest, PicturesOfManyColoursShareOnePaletteAndDrawCloseToTheirSources) {
    // A small first picture of one colour; a gradient whose dithering adds
    // colours to the palette, with a soft right edge of many mask values;
    // a picture of other colours with a soft disc.  The partly transparent
    // pixels of the gradient use colours the first picture's palette lacks.
    WritePicture(folder / "dot.bmp", 2, 2, [](int, int) { return kAlphaRed; });
    Add("dot", "dot.bmp", nullptr);
    auto gradient = [](int x, int y) { return AlphaRgb{4 * x, 2 * y, 255 - 4 * x}; };
    auto edge = [](int x, int y) { return x < 40 ? 0 : std::min(255, (x - 40) * 11 + (y % 5) * 3); };
    WritePicture(folder / "gradient.bmp", 64, 32, gradient);
    WriteGreyBmp(folder / "gradient.msk.bmp", 64, 32, edge);
    ObjectPicture* first = Add("gradient", "gradient.bmp", "gradient.msk.bmp");
    auto warm = [](int x, int y) { return AlphaRgb{255, 200 + 2 * y, 10 * x}; };
    auto disc = [](int x, int y) {
        const int d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
        return d < 49 ? 0 : d < 144 ? (d - 49) * 255 / 95 : 255;
    };
    WritePicture(folder / "warm.bmp", 24, 24, warm);
    WriteGreyBmp(folder / "warm.msk.bmp", 24, 24, disc);
    ObjectPicture* second = Add("warm", "warm.bmp", "warm.msk.bmp");

    Compile("many");
    const std::vector<ByteBuffer> pieces = ArchivePieces("many");
    ASSERT_EQ(pieces.size(), 4u);
    const int count = pieces[2][0] | pieces[2][1] << 8;
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 254);

    std::unique_ptr<LiveScreen256> screen = Activate("many");
    ASSERT_EQ(screen->GetAlphaLevelCount(), count);
    const RGBQUAD* palette = screen->GetPaletteEntries();
    auto rgb = [&](int index) { return AlphaRgb{palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue}; };
    // Drawn over the background entry (the colour nearest to black):
    // opaque pixels near their source, partly transparent ones near the
    // source's blend over it, transparent ones leave it.
    const BYTE background = pieces[0][768];
    const AlphaRgb under = rgb(background);
    struct Sample {
        ObjectPicture* picture;
        int width, height;
        AlphaColourAt colour;
        MaskAt mask;
        double softPsnr;  // the disc's few partly transparent pixels share clusters with the edge's
    } samples[] = {{first, 64, 32, gradient, edge, 25.0}, {second, 24, 24, warm, disc, 15.0}};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.picture->GetName());
        // Drawn in box coordinates; the box starts at the left and top of the
        // visible pixels.
        int left = s.width, top = s.height;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (s.mask(x, y) < 255) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
            }
        }
        const Drawn drawn(s.picture, s.picture->GetXSize(), s.picture->GetYSize(), background);
        std::vector<AlphaRgb> opaque, opaqueSource, soft, softSource;
        for (int y = 0; y < s.picture->GetYSize(); ++y) {
            for (int x = 0; x < s.picture->GetXSize(); ++x) {
                const int m = s.mask(left + x, top + y);
                const AlphaRgb source = s.colour(left + x, top + y);
                const AlphaRgb got = rgb(drawn.At(x, y));
                if (m == 255) {
                    EXPECT_EQ(got, under) << x << ", " << y;
                } else if (m == 0) {
                    opaque.push_back(got);
                    opaqueSource.push_back(source);
                } else {
                    AlphaRgb blend;
                    for (int c = 0; c < 3; ++c) blend[c] = (source[c] * (255 - m) + under[c] * m) / 255;
                    soft.push_back(got);
                    softSource.push_back(blend);
                }
            }
        }
        ASSERT_FALSE(opaque.empty());
        ASSERT_FALSE(soft.empty());
        const double opaquePsnr = Psnr(opaque, opaqueSource);
        const double softPsnr = Psnr(soft, softSource);
        EXPECT_GE(opaquePsnr, 30.0);
        EXPECT_GE(softPsnr, s.softPsnr);
    }
}

TEST_F(AlphaAnimTest, ABareFileEntryAndTheBackgroundColour) {
    WritePicture(folder / "bare.bmp", 4, 1, [](int x, int) { return x < 2 ? kAlphaWhite : kAlphaRed; });
    AlphaAnim anim(nullptr);
    anim.AddPicture(folder.SystemName("bare.bmp").c_str(), nullptr, 1);
    anim.AddPicture(10, 10, 0, 0, 255);
    {
        PrintedLines lines;
        EXPECT_EQ(anim.CompressCompile((folder.SystemName("out") + "\\bare").c_str(), nullptr), 4u);
    }
    const std::vector<ByteBuffer> pieces = ArchivePieces("bare");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(PaletteColour(pieces[0], pieces[0][768]), (AlphaRgb{0, 0, 255})) << "the background has an entry";
    const BYTE white = static_cast<BYTE>(IndexOf(pieces[0], kAlphaWhite));
    const BYTE red = static_cast<BYTE>(IndexOf(pieces[0], kAlphaRed));
    EXPECT_EQ(pieces[1], (ByteBuffer{0x00, white, 0x00, red}));
}

TEST_F(AlphaAnimTest, AMissingNamedFileStopsBeforeAnythingIsWritten) {
    WritePicture(folder / "here.bmp", 2, 2, [](int, int) { return kAlphaRed; });
    struct Case {
        const char* picture;
        const char* mask;
        const char* report;
    } cases[] = {
        {"gone.bmp", nullptr, "alphaani: Picture for ghost not found"},
        {"here.bmp", "gone.msk.bmp", "alphaani: Mask for ghost not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ObjectPicture picture(project.get(), "ghost", c.picture, c.mask);
        AlphaAnim anim(nullptr);
        PrintedLines lines;
        EXPECT_THROW(picture.Add2AlphaAnim(&anim), CUserException);
        EXPECT_NE(lines.Take().find(c.report), std::string::npos);
        EXPECT_EQ(anim.CompressCompile((folder.SystemName("out") + "\\ghost").c_str(), nullptr), 0u);
        EXPECT_FALSE(std::filesystem::exists(folder / "out/ghost.WYA"));
    }

    // A picture whose files are there is queued with its weight.
    ObjectPicture found(project.get(), "found", "here.bmp", nullptr);
    found.SetWeight(7);
    compiler_tests::AlphaAnimSteps anim;
    found.Add2AlphaAnim(&anim);
    ASSERT_EQ(anim.Pictures().size(), 1u);
    EXPECT_EQ(anim.Pictures().front()->GetWeight(), 7u);
    EXPECT_EQ(anim.Pictures().front()->GetPicture(), &found);
}

TEST_F(AlphaAnimTest, AFailedCompileLeavesNoFilesBehind) {
    WritePicture(folder / "good.bmp", 2, 2, [](int, int) { return kAlphaRed; });
    Add("good", "good.bmp", nullptr);
    testsupport::WriteFile(folder / "broken.bmp", "not a picture");
    Add("broken", "broken.bmp", nullptr);
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    AlphaAnim anim(nullptr);
    things->Add2AlphaAnim(&anim);
    PrintedLines lines;
    EXPECT_THROW(anim.CompressCompile((folder.SystemName("out") + "\\broken").c_str(), nullptr), CUserException);
    const std::string out = lines.Take();
    EXPECT_NE(out.find("Fehler beim GlobalLock von"), std::string::npos) << out;
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown()[0].text.find("alphaani: Can't read image"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
}

TEST(AlphaAnimCodes, PackedTablesDecodeToTheirSource) {
    using compiler_tests::AlphaAnimSteps;
    ByteBuffer rising(256), equal(256, 7), scattered(256), mixed;
    for (int i = 0; i < 256; ++i) {
        rising[i] = static_cast<BYTE>(i);
        scattered[i] = static_cast<BYTE>(i * 37 + (i & 1) * 5);
    }
    for (int i = 0; i < 256; ++i) mixed.push_back(static_cast<BYTE>(i < 100 ? 3 : i < 140 ? i : i * 11));
    struct Case {
        const char* name;
        ByteBuffer table;
        size_t packedSize;  // the table's own size: stored whole
        ByteBuffer head;         // the first packed bytes
    } cases[] = {
        {"rising", rising, 8, {0xFF, 0x00, 0xFF, 0x42, 0xFF, 0x84, 0xF7, 0xC6}},
        {"equal", equal, 8, {0xBF, 7, 0xBF, 7, 0xBF, 7, 0xB7, 7}},
        {"scattered", scattered, 256, {scattered[0], scattered[1]}},
        {"mixed", mixed, 0, {0xBF, 3, 0x9F, 3, 0xC0 | 37, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteBuffer packed = AlphaAnimSteps::PackAlphaIndex(c.table);
        if (c.packedSize != 0) {
            EXPECT_EQ(packed.size(), c.packedSize);
        }
        EXPECT_EQ(ByteBuffer(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
        if (packed.size() < c.table.size()) {
            ByteBuffer out(c.table.size());
            EXPECT_TRUE(ScreenArchive::DecompressAlphaIndex(out.data(), static_cast<DWORD>(out.size()), packed.data(),
                                                            static_cast<DWORD>(packed.size())));
            EXPECT_EQ(out, c.table);
        } else {
            EXPECT_EQ(packed, c.table);
        }
    }

    // The alpha-alpha code: runs of up to 130, literals ending before three
    // equal bytes; a table that would not shrink keeps its length.
    struct RunCase {
        ByteBuffer table;
        ByteBuffer packed;
    } runs[] = {
        {ByteBuffer(130, 9), {0xFF, 9}},
        {ByteBuffer(131, 9), {0xFF, 9, 0x00, 9}},
        {{1, 2, 5, 5, 5, 5, 5, 5}, {0x01, 1, 2, 0x83, 5}},
        {{1}, {1}},
        {{1, 2}, {1, 2}},
    };
    for (const RunCase& r : runs) {
        ByteBuffer data = r.table;
        DWORD length = static_cast<DWORD>(data.size());
        AlphaAnimSteps::RunlengthCompress(data.data(), length);
        EXPECT_EQ(ByteBuffer(data.begin(), data.begin() + length), r.packed);
        if (length < r.table.size()) {
            ByteBuffer out(r.table.size());
            EXPECT_TRUE(ScreenArchive::DecompressRunlength(out.data(), static_cast<DWORD>(out.size()), data.data(),
                                                           length));
            EXPECT_EQ(out, r.table);
        }
    }
}

}  // namespace
