/*
 * Checks how a picture made of colour rows and a one-byte-per-pixel mask obtains, shares, crops
 * and gives up its storage. A picture either keeps both parts in one block of its own or refers to
 * DIBs handed in by the caller, and its flags record which parts are absent and who owns the rest.
 * Most tests build a picture, change it through Reinit, Shrink or an adjustment, then compare
 * addresses, flags and pixel bytes. Mask value 255 means invisible and 0 fully visible. DIBs held
 * in a PDibPtr remain the test's own, so a picture may free them only when told that it owns them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "tests/VodororDLL/support/PDibPtr.h"

namespace {

using ByteBuffer = std::vector<unsigned char>;

// Opens the protected block bookkeeping to the tests.
class PDibProbe : public PDibPicture {
public:
    using PDibPicture::PDibPicture;
    using PDibPicture::ReallocateBuffer;
    using PDibPicture::ReleaseBuffer;

    // Size of the picture's own block in bytes; 0 while it has none, as when it refers to the
    // caller's DIBs.
    uint32_t Capacity() const { return m_nBufferSize; }
    unsigned char* Block() const { return m_pBuffer; }
    // Overwrites the whole flag word, so a test can plant bits that no constructor call here would
    // set.
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
};

// Header pointers are typed, and adding to them would step by whole structures; the cast makes
// every offset count in bytes.
unsigned char* ByteAt(void* base, std::ptrdiff_t offset) { return static_cast<unsigned char*>(base) + offset; }

// The pixel rows of a DIB made by CreateDib (a 40-byte header, then the
// colour table of biClrUsed entries).
unsigned char* Pixels(BITMAPINFOHEADER* dib) { return ByteAt(dib, 40 + 4 * static_cast<std::ptrdiff_t>(dib->biClrUsed)); }

// Copies just the pixels of the row. The padding up to a multiple of four bytes is left out, so
// comparisons do not depend on its content. The row must exist, since the pointer is used
// unchecked.
ByteBuffer MaskRow(const PDibPicture& p, int32_t row) {
    const unsigned char* mask = p.GetMaskRow(row);
    return ByteBuffer(mask, mask + p.GetXSize());
}

// Takes three bytes per pixel, so it suits 24-bit pictures only; an 8-bit row would be read past
// its pixels.
ByteBuffer ColourRow(const PDibPicture& p, int32_t row) {
    const unsigned char* data = p.GetDataRow(row);
    return ByteBuffer(data, data + 3 * p.GetXSize());
}

// Writes through the row pointers and leaves the padding bytes alone.
void FillMask(PDibPicture& p, unsigned char value) {
    for (int32_t y = 0; y < p.GetYSize(); ++y) std::fill_n(p.GetMaskRow(y), p.GetXSize(), value);
}

using testing_pictures::PDibPtr;

// ---- Re-initialisation by size ------------------------------------------------

TEST(PDibPictureTest, TrueColourPictureWithMaskIsLaidOutInOneBlock) {
    PDibProbe p(8, 1, 1, 0, 0);  // no block yet
    const int32_t before = p.GetCurrentVersion();
    // A hotspot other than 0 is needed here to show that Reinit resets it.
    p.SetHotspot(4, 4);
    p.Reinit(24, 3, 2, 1, 1, 0);

    unsigned char* block = p.Block();
    // Data row table, colour DIB rounded up to pointer alignment, mask row
    // table, mask DIB: 2 x 8 + 64, then 2 x 8 + 40 + 2 x 4 rounded up.
    EXPECT_EQ(p.Capacity(), 144u);
    // The offsets follow from the parts before them: 16 bytes of row pointers, then 40 + 24 bytes
    // of colour DIB end at 80, and another 16 bytes of pointers put the mask header at 96.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(p.GetDataRowTable()), block);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(p.GetPictureHeader()), block + 16);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(p.GetMaskRowTable()), block + 80);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(p.GetMaskHeader()), block + 96);

    EXPECT_EQ(p.GetDataRow(0), block + 16 + 40);
    EXPECT_EQ(p.GetDataRow(1) - p.GetDataRow(0), 12);  // 9 bytes padded to 12
    // The mask has one byte per pixel but no colour table, so its rows begin straight after the
    // 40-byte header.
    EXPECT_EQ(p.GetMaskRow(0), block + 96 + 40);
    EXPECT_EQ(p.GetMaskRow(1) - p.GetMaskRow(0), 4);
    for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(MaskRow(p, y), ByteBuffer(3, 255));

    const BITMAPINFOHEADER& colour = *p.GetPictureHeader();
    EXPECT_EQ(colour.biSize, 40u);
    EXPECT_EQ(colour.biWidth, 3);
    EXPECT_EQ(colour.biHeight, 2);
    EXPECT_EQ(colour.biBitCount, 24);
    EXPECT_EQ(colour.biSizeImage, 24u);
    EXPECT_EQ(colour.biClrUsed, 0u);
    const BITMAPINFOHEADER& mask = *p.GetMaskHeader();
    EXPECT_EQ(mask.biBitCount, PDibPicture::kMaskBitCount);
    EXPECT_EQ(mask.biSizeImage, 8u);
    EXPECT_EQ(mask.biClrUsed, 0u);

    EXPECT_EQ(p.GetFlags(), uint32_t{PDibPicture::kColour24});
    EXPECT_EQ(p.GetXSize(), 3);
    EXPECT_EQ(p.GetYSize(), 2);
    EXPECT_EQ(p.GetOrigXSize(), 3);
    EXPECT_EQ(p.GetOrigYSize(), 2);
    EXPECT_EQ(p.GetHotX(), 0);
    EXPECT_EQ(p.GetHotY(), 0);
    EXPECT_NE(p.GetCurrentVersion(), before);
    EXPECT_EQ(p.GetPDibPicture(), &p);
}

TEST(PDibPictureTest, PartsDecideBlockSizeAndFlags) {
    struct Case {
        int bits, width, height, withPicture, withMask;
        uint32_t size;
        uint32_t flags;
    };
    // The size is the sum of the wanted parts. For 8 bits without a mask: 2 x 8 for the row table,
    // then 40 + 256 x 4 + 2 x 4 for the DIB, 1088 in all. For the 10 x 10 mask: 80 + 40 + 10 x 12
    // = 240. Flag 1 marks absent colour data, 2 an absent mask and 4 a 24-bit depth.
    const Case cases[] = {
        {24, 3, 2, 1, 1, 144, 0x0004},
        {24, 5, 1, 1, 1, 120, 0x0004},
        {8, 3, 2, 1, 0, 1088, 0x0002},  // 256-entry colour table
        {24, 3, 2, 0, 1, 64, 0x0005},   // mask only
        {24, 0, 0, 1, 1, 80, 0x0004},   // headers only
        {8, 3, 2, 0, 0, 0, 0x0003},
        {24, -1, 2, 0, 1, 240, 0x0005},  // a negative size makes 10 x 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.width << "x" << c.height << " parts "
                                        << c.withPicture << c.withMask);
        PDibProbe p(c.bits, c.width, c.height, c.withPicture, c.withMask);
        EXPECT_EQ(p.Capacity(), c.size);
        EXPECT_EQ(p.GetFlags(), c.flags);
        EXPECT_EQ(p.GetPictureHeader() != nullptr, c.withPicture != 0);
        EXPECT_EQ(p.GetDataRowTable() != nullptr, c.withPicture != 0);
        EXPECT_EQ(p.GetMaskHeader() != nullptr, c.withMask != 0);
        EXPECT_EQ(p.GetMaskRowTable() != nullptr, c.withMask != 0);
        if (c.width < 0) {
            EXPECT_EQ(p.GetXSize(), 10);
            EXPECT_EQ(p.GetYSize(), 10);
        }
    }
}

TEST(PDibPictureTest, BlockIsKeptWhileItFitsAndIsNotFarTooLarge) {
    // This needs 163280 bytes: two row tables of 1600, a colour DIB of 40 + 200 x 600 and a mask
    // DIB of 40 + 200 x 200. A 20 x 20 picture needs 2000, so the limit for reuse is 1.5 x 2000 +
    // 5000 = 8000, and the block is far above it.
    PDibProbe p(24, 200, 200, 1, 1);
    unsigned char* large = p.Block();
    const uint32_t capacity = p.Capacity();

    p.Reinit(24, 20, 20, 1, 1, 1);  // keepBuffer: the large block stays
    EXPECT_EQ(p.Block(), large);
    EXPECT_EQ(p.Capacity(), capacity);

    p.Reinit(24, 20, 20, 1, 1, 0);  // more than 1.5 x + 5000: reallocated exactly
    EXPECT_NE(p.Block(), large);
    const uint32_t small = p.Capacity();
    EXPECT_LT(small, 5000u);

    unsigned char* block = p.Block();
    // 19 x 19 needs 1912 bytes, which fits in the 2000 at hand. The recorded capacity stays that
    // of the block, not of the smaller picture.
    p.Reinit(24, 19, 19, 1, 1, 0);  // smaller, within the slack: reused
    EXPECT_EQ(p.Block(), block);
    EXPECT_EQ(p.Capacity(), small);

    // 30 x 30 needs 4280 bytes, more than the 2000 available, so slack does not come into it.
    p.Reinit(24, 30, 30, 1, 1, 0);  // larger than the capacity: reallocated
    EXPECT_GT(p.Capacity(), small);
}

TEST(PDibPictureTest, KeepBufferKeepsTheMaskAtTheSameSize) {
    PDibProbe p(24, 3, 2, 1, 1);
    // Any value but 255 will do: it shows whether Reinit refilled the mask or left it alone.
    FillMask(p, 7);
    p.Reinit(24, 3, 2, 1, 1, 1);
    EXPECT_EQ(MaskRow(p, 1), ByteBuffer(3, 7));
    p.Reinit(24, 3, 2, 1, 1, 0);
    EXPECT_EQ(MaskRow(p, 1), ByteBuffer(3, 255));
}

TEST(PDibPictureTest, ReinitKeepsOnlyTheBaseBit) {
    PDibProbe p(24, 3, 2, 1, 1);
    // Of these bits only 0x2000 may outlive Reinit. The others describe the old storage and depth
    // and are worked out anew; an 8-bit picture with both parts sets none of them.
    p.SetFlags(0x2000 | 0x0800 | 0x0200 | 0x0100 | 0x0040 | 0x0008 | 0x0004);
    p.Reinit(8, 3, 2, 1, 1, 0);
    EXPECT_EQ(p.GetFlags(), 0x2000u);
}

TEST(PDibPictureTest, RefusedSizesAndDepthsLeaveThePictureUnchanged) {
    // One pixel byte, the block address and the version are noted beforehand, because a refusal
    // has to come before anything is released or changed.
    PDibProbe p(24, 3, 2, 1, 1);
    p.GetDataRow(1)[0] = 42;
    const int32_t version = p.GetCurrentVersion();
    unsigned char* block = p.Block();

    EXPECT_THROW(p.Reinit(24, 100000, 100000, 1, 1, 0), CMemoryException);  // the block would pass 4 GB
    // The mask alone would take 4 x 10^18 bytes. That fits in 64 bits but not in 32, so the size
    // has to be worked out in the wider type before it is compared.
    EXPECT_THROW(p.Reinit(8, 2000000000, 2000000000, 0, 1, 0), CMemoryException);
    // A depth of 4 is accepted by CreateDib, but a picture takes neither 4 nor 0.
    EXPECT_THROW(p.Reinit(4, 3, 2, 1, 1, 0), CNotSupportedException);
    EXPECT_THROW(p.Reinit(0, 3, 2, 1, 1, 0), CNotSupportedException);

    EXPECT_EQ(p.Block(), block);
    EXPECT_EQ(p.GetXSize(), 3);
    EXPECT_EQ(p.GetYSize(), 2);
    EXPECT_EQ(p.GetFlags(), uint32_t{PDibPicture::kColour24});
    EXPECT_EQ(p.GetDataRow(1)[0], 42);
    EXPECT_EQ(p.GetCurrentVersion(), version);
}

// ---- Pictures over DIBs ----------------------------------------------------------

TEST(PDibPictureTest, WrappedDibsStayTheCallersUnlessOwned) {
    PDibPtr colour(PDibPicture::CreateDib(24, 3, 2));
    PDibPtr mask(PDibPicture::CreateDib(-8, 3, 2));
    {
        PDibProbe p(8, 5, 5, 1, 1);  // its block is given up
        p.SetHotspot(1, 1);
        // The argument after the DIBs is 0, so they are used in place and not copied. The two null
        // tables make the picture build its own row tables, and the final false leaves the DIBs
        // with the caller.
        p.Reinit(24, colour.get(), mask.get(), 0, nullptr, nullptr, false);
        EXPECT_EQ(p.Block(), nullptr);
        EXPECT_EQ(p.Capacity(), 0u);
        EXPECT_EQ(p.GetFlags(), uint32_t{PDibPicture::kColour24});
        EXPECT_EQ(p.GetPictureHeader(), colour.get());
        EXPECT_EQ(p.GetMaskHeader(), mask.get());
        EXPECT_EQ(p.GetXSize(), 3);
        EXPECT_EQ(p.GetYSize(), 2);
        EXPECT_EQ(p.GetOrigXSize(), 3);
        EXPECT_EQ(p.GetHotX(), 0);
        EXPECT_EQ(p.GetDataRow(0), Pixels(colour.get()));
        EXPECT_EQ(p.GetDataRow(1), Pixels(colour.get()) + 12);
        EXPECT_EQ(p.GetMaskRow(1), Pixels(mask.get()) + 4);
        // Row 1, pixel 2 is at byte 1 x 12 + 2 x 3 = 18 of the caller's pixels, where it is looked
        // up after the picture has been destroyed.
        p.GetDataRow(1, 2)[0] = 9;
    }
    // The picture is gone; the DIBs and what it wrote stay.
    EXPECT_EQ(Pixels(colour.get())[12 + 6], 9);

    // Owned DIBs go with the picture (the leak checker would see them).
    PDibProbe owner(24, PDibPicture::CreateDib(24, 3, 2), PDibPicture::CreateDib(-8, 3, 2), 0, nullptr, nullptr, true);
    EXPECT_EQ(owner.GetFlags(), uint32_t{PDibPicture::kColour24 | PDibPicture::kOwnsHeaders});
    owner.Reinit(24, 3, 2, 1, 1, 0);  // frees them too
    // The ownership bit has to go with the DIBs: the headers now lie inside the picture's own
    // block and must not be freed one by one.
    EXPECT_EQ(owner.GetFlags(), uint32_t{PDibPicture::kColour24});
}

TEST(PDibPictureTest, CallerRowTablesAreUsedAndNeverFreed) {
    PDibPtr colour(PDibPicture::CreateDib(24, 3, 2));
    PDibPtr mask(PDibPicture::CreateDib(-8, 3, 2));
    unsigned char** rows = nullptr;
    unsigned char** maskRows = nullptr;
    // CreateRowPointer allocates a table because the pointer passed in is null. The test frees
    // both tables at the end.
    PDibPicture::CreateRowPointer(24, colour.get(), &rows);
    PDibPicture::CreateRowPointer(-8, mask.get(), &maskRows);
    {
        PDibPicture p(24, colour.get(), mask.get(), 0, rows, maskRows, false);
        EXPECT_EQ(p.GetDataRowTable(), rows);
        EXPECT_EQ(p.GetMaskRowTable(), maskRows);
        // One bit per table records that it came from outside; these bits keep the picture from
        // deleting it.
        EXPECT_EQ(p.GetFlags(), uint32_t{PDibPicture::kColour24 | PDibPicture::kCallerDataRows |
                                         PDibPicture::kCallerMaskRows});
        // Re-wrapping with built tables frees only those.
        p.Reinit(24, colour.get(), mask.get(), 0, nullptr, nullptr, false);
        EXPECT_NE(p.GetDataRowTable(), rows);
        // Both tables describe the same DIB, so their entries agree although the tables differ.
        // Reading rows[1] also relies on the caller's table being still alive.
        EXPECT_EQ(p.GetDataRow(1), rows[1]);
    }
    delete[] rows;  // still the caller's: a double free would show here
    delete[] maskRows;
}

TEST(PDibPictureTest, MissingDibsGiveMaskOnlyAndNoMaskPictures) {
    PDibPtr colour(PDibPicture::CreateDib(8, 3, 2));
    PDibPtr greyMask(PDibPicture::CreateDib(8, 5, 4));  // an ordinary 8-bit DIB as mask
    struct Case {
        BITMAPINFOHEADER* picture;
        BITMAPINFOHEADER* mask;
        int bits;
        uint32_t flags;
        int32_t width, height;
    };
    // The size is taken from the colour DIB, or from the mask if there is no colour DIB, and is 0
    // x 0 with neither. The 24-bit flag follows the requested depth even when there are no colour
    // data.
    const Case cases[] = {
        {colour.get(), nullptr, 8, PDibPicture::kNoMask, 3, 2},
        {nullptr, greyMask.get(), 24, PDibPicture::kNoColourData | PDibPicture::kColour24, 5, 4},
        {nullptr, nullptr, 8, PDibPicture::kNoColourData | PDibPicture::kNoMask, 0, 0},
    };
    for (const Case& c : cases) {
        PDibPicture p(c.bits, c.picture, c.mask, 0, nullptr, nullptr, false);
        EXPECT_EQ(p.GetFlags(), c.flags);
        EXPECT_EQ(p.GetXSize(), c.width);
        EXPECT_EQ(p.GetYSize(), c.height);
        EXPECT_EQ(p.GetDataRowTable() != nullptr, c.picture != nullptr);
        EXPECT_EQ(p.GetMaskRowTable() != nullptr, c.mask != nullptr);
        // Rows start behind the 256-entry colour table.
        if (c.picture) {
            EXPECT_EQ(p.GetDataRow(1), Pixels(c.picture) + 4);
        }
        if (c.mask) {
            // Five mask bytes are padded to 8, so row 3 starts 24 bytes into the pixels.
            EXPECT_EQ(p.GetMaskRow(3), Pixels(c.mask) + 3 * 8);
        }
    }
}

TEST(PDibPictureTest, CopiedDibsGetABlockOfTheirOwn) {
    PDibPtr colour(PDibPicture::CreateDib(8, 3, 2));
    PDibPtr mask(PDibPicture::CreateDib(8, 3, 2));  // with a colour table, as grey masks may come
    reinterpret_cast<RGBQUAD*>(ByteAt(colour.get(), 40))[5] = RGBQUAD{1, 2, 3, 0};
    // Eight bytes cover two rows of 3 pixels padded to 4, so row 1 starts with the values 14 and
    // 104.
    for (int i = 0; i < 8; ++i) {
        Pixels(colour.get())[i] = static_cast<unsigned char>(10 + i);
        Pixels(mask.get())[i] = static_cast<unsigned char>(100 + i);
    }

    // The 1 after the DIBs asks for a copy, which is why this picture has a block although it was
    // made from DIBs.
    PDibProbe p(8, colour.get(), mask.get(), 1, nullptr, nullptr, false);
    ASSERT_NE(p.Block(), nullptr);
    EXPECT_EQ(p.GetFlags(), 0u);
    EXPECT_EQ(p.GetXSize(), 3);
    EXPECT_EQ(p.GetYSize(), 2);
    EXPECT_NE(p.GetPictureHeader(), colour.get());
    EXPECT_EQ(p.GetPictureHeader()->biBitCount, 8);
    const RGBQUAD copied = reinterpret_cast<RGBQUAD*>(ByteAt(p.GetPictureHeader(), 40))[5];
    EXPECT_EQ(copied.rgbBlue, 1);
    EXPECT_EQ(copied.rgbRed, 3);
    EXPECT_EQ(p.GetMaskHeader()->biBitCount, PDibPicture::kMaskBitCount);  // made anew
    EXPECT_EQ(ByteBuffer(p.GetDataRow(1), p.GetDataRow(1) + 3), (ByteBuffer{14, 15, 16}));
    // The source mask has a 1024-byte colour table before its pixels and the new mask has none, so
    // the copy must find the rows separately on each side.
    EXPECT_EQ(MaskRow(p, 1), (ByteBuffer{104, 105, 106}));

    Pixels(colour.get())[4] = 0;  // the picture has its own copy
    EXPECT_EQ(p.GetDataRow(1)[0], 14);

    // Mask only: at least 1 x 1, no colour part.
    PDibPtr empty(PDibPicture::CreateDib(-8, 0, 0));
    PDibPicture maskOnly(24, nullptr, empty.get(), 1, nullptr, nullptr, false);
    EXPECT_EQ(maskOnly.GetFlags(), uint32_t{PDibPicture::kNoColourData | PDibPicture::kColour24});
    EXPECT_EQ(maskOnly.GetXSize(), 1);
    EXPECT_EQ(maskOnly.GetYSize(), 1);
}

TEST(PDibPictureTest, CopyReadsNoFurtherThanTheSourceImage) {
    // A source whose image size says one row only: the second row is not read.
    PDibPtr colour(PDibPicture::CreateDib(24, 2, 2));
    // A row of two pixels is 6 bytes padded to 8, so the full image is 16 bytes. Halving the
    // stated size leaves row 1 outside it, though the memory is there and filled with 77.
    colour->biSizeImage = 8;
    std::fill_n(Pixels(colour.get()), 16, 77);
    PDibPicture p(24, colour.get(), nullptr, 1, nullptr, nullptr, false);
    EXPECT_EQ(ColourRow(p, 0), ByteBuffer(6, 77));
    EXPECT_EQ(ColourRow(p, 1), ByteBuffer(6, 0));
}

// ---- Cropping ---------------------------------------------------------------------

// A 24-bit picture whose pixel (x, y) has colour (x, y, 9) and mask 255,
// except for the given visible pixels.
struct Visible {
    int32_t x, y;
    unsigned char mask;
};
// The constructor has already set the mask to 255, so only the listed pixels become visible. Since
// each colour holds its own coordinates, a cropped row tells where it came from. Coordinates above
// 255 would wrap in the byte.
std::unique_ptr<PDibProbe> Sprite(int32_t width, int32_t height, const std::vector<Visible>& pixels) {
    auto p = std::make_unique<PDibProbe>(24, width, height, 1, 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            unsigned char* pixel = p->GetDataRow(y, x);
            pixel[0] = static_cast<unsigned char>(x);
            pixel[1] = static_cast<unsigned char>(y);
            pixel[2] = 9;
        }
    }
    for (const Visible& v : pixels) *p->GetMaskRow(v.y, v.x) = v.mask;
    return p;
}

TEST(PDibPictureTest, ShrinkToTheOnlyVisiblePixel) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "in place");
        auto p = Sprite(4, 3, {{2, 1, 0}});
        p->SetHotspot(5, 6);
        // The address is taken before Shrink, to compare with the row pointer afterwards.
        unsigned char* oldRow = p->GetDataRow(1, 2);
        p->Shrink(128, compact);

        EXPECT_EQ(p->GetXSize(), 1);
        EXPECT_EQ(p->GetYSize(), 1);
        // The hotspot moves with the cropped corner (2, 1): 5 - 2 = 3 and 6 - 1 = 5.
        EXPECT_EQ(p->GetHotX(), 3);
        EXPECT_EQ(p->GetHotY(), 5);
        EXPECT_EQ(p->GetOrigXSize(), 4);  // the size before cropping
        EXPECT_EQ(p->GetPictureHeader()->biWidth, 1);
        EXPECT_EQ(p->GetMaskHeader()->biHeight, 1);
        EXPECT_EQ(ColourRow(*p, 0), (ByteBuffer{2, 1, 9}));
        EXPECT_EQ(MaskRow(*p, 0), ByteBuffer{0});
        if (compact) {
            // Compacting moves the pixels to the front, directly behind their headers, as in a
            // newly made DIB.
            EXPECT_EQ(p->GetDataRow(0), ByteAt(p->GetPictureHeader(), 40));
            EXPECT_EQ(p->GetMaskRow(0), ByteAt(p->GetMaskHeader(), 40));
        } else {
            // In place no pixel is moved; the row table entry merely points at the first column
            // kept.
            EXPECT_EQ(p->GetDataRow(0), oldRow);
        }
    }
}

TEST(PDibPictureTest, ShrinkKeepsTheBoxOfAllVisiblePixels) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "in place");
        // (4, 3) has mask 200: invisible at threshold 128.
        auto p = Sprite(6, 5, {{1, 1, 0}, {3, 2, 127}, {2, 3, 50}, {4, 3, 200}});
        p->Shrink(128, compact);
        ASSERT_EQ(p->GetXSize(), 3);
        ASSERT_EQ(p->GetYSize(), 3);
        // The hotspot was at 0 and the box starts at column 1, row 1, so it ends up at -1: it may
        // lie outside the picture.
        EXPECT_EQ(p->GetHotX(), -1);
        EXPECT_EQ(p->GetHotY(), -1);
        EXPECT_EQ(ColourRow(*p, 0), (ByteBuffer{1, 1, 9, 2, 1, 9, 3, 1, 9}));
        EXPECT_EQ(ColourRow(*p, 2), (ByteBuffer{1, 3, 9, 2, 3, 9, 3, 3, 9}));
        // Row 0 is the old row 1, columns 1 to 3. Invisible pixels inside the box keep their mask
        // of 255.
        EXPECT_EQ(MaskRow(*p, 0), (ByteBuffer{0, 255, 255}));
        EXPECT_EQ(MaskRow(*p, 1), (ByteBuffer{255, 255, 127}));
        EXPECT_EQ(MaskRow(*p, 2), (ByteBuffer{255, 50, 255}));
        if (compact) {
            // Three pixels take 9 bytes, padded to 12, so the three rows make an image of 36
            // bytes.
            EXPECT_EQ(p->GetDataRow(1) - p->GetDataRow(0), 12);
            EXPECT_EQ(p->GetPictureHeader()->biSizeImage, 36u);
        }
    }

    auto wide = Sprite(6, 5, {{1, 1, 0}, {4, 3, 200}});
    // At threshold 255 the pixel with mask 200 counts, which stretches the box to columns 1 to 4
    // and rows 1 to 3. A mask of 255 still does not count, as the comparison is strict; otherwise
    // nothing would be cropped.
    wide->Shrink(255, true);
    EXPECT_EQ(wide->GetXSize(), 4);
    EXPECT_EQ(wide->GetYSize(), 3);
}

TEST(PDibPictureTest, ShrinkWithoutVisiblePixelsLeavesAnEmptyPicture) {
    auto p = Sprite(4, 3, {});
    p->SetHotspot(2, 2);
    p->Shrink(128, true);
    EXPECT_EQ(p->GetXSize(), 0);
    EXPECT_EQ(p->GetYSize(), 0);
    // With no box there is no corner to subtract, so the hotspot stays where it was.
    EXPECT_EQ(p->GetHotX(), 2);
    // An empty picture gives a null row, so callers must check the size or the pointer before they
    // write.
    EXPECT_EQ(p->GetDataRow(0), nullptr);
}

TEST(PDibPictureTest, ShrinkNeedsATrueColourBlockWithBothParts) {
    PDibPtr colour(PDibPicture::CreateDib(24, 3, 2));
    PDibPtr mask(PDibPicture::CreateDib(-8, 3, 2));  // all 0: every pixel visible
    std::vector<std::unique_ptr<PDibPicture>> pictures;
    // Each of the four pictures misses one condition: an 8-bit depth, no mask, no colour data, and
    // DIBs of the caller in place of an own block.
    pictures.push_back(std::make_unique<PDibPicture>(8, 3, 2, 1, 1));
    pictures.push_back(std::make_unique<PDibPicture>(24, 3, 2, 1, 0));
    pictures.push_back(std::make_unique<PDibPicture>(24, 3, 2, 0, 1));
    pictures.push_back(std::make_unique<PDibPicture>(24, colour.get(), mask.get(), 0, nullptr, nullptr, false));
    for (auto& p : pictures) {
        // The picture made without a mask has no row to write to. In the 8-bit and the mask-only
        // picture this is the one visible pixel, so a Shrink that went ahead would leave 1 x 1.
        if (p->GetMaskRowTable()) *p->GetMaskRow(0, 0) = 0;
        p->Shrink(255, true);
        EXPECT_EQ(p->GetXSize(), 3);
        EXPECT_EQ(p->GetYSize(), 2);
    }
}

// ---- Adjustments --------------------------------------------------------------------

TEST(PDibPictureTest, AdjustmentsClampEveryByte) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets each case
        // carry its own call.
        void (*adjust)(PDibPicture&);
        ByteBuffer colours;
        ByteBuffer masks;
    };
    // Two pixels of three bytes, chosen so that the changes pass both ends of the range: 250 + 10
    // stops at 255, 5 - 20 at 0, and a mask of 200 + 100 at 255.
    const ByteBuffer colours{10, 20, 30, 250, 5, 128};
    const ByteBuffer masks{0, 200};
    const Case cases[] = {
        {"more transparent", [](PDibPicture& p) { p.SetTransparency(100); }, colours, {100, 255}},
        {"less transparent", [](PDibPicture& p) { p.SetTransparency(-300); }, colours, {0, 0}},
        {"at least 50", [](PDibPicture& p) { p.ClipTransparency(50); }, colours, {50, 200}},
        {"at least 300", [](PDibPicture& p) { p.ClipTransparency(300); }, colours, {255, 255}},
        {"colours", [](PDibPicture& p) { p.ChangeBGR(10, -20, 300); }, {20, 0, 255, 255, 0, 255}, masks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDibPicture p(24, 2, 1, 1, 1);
        std::copy(colours.begin(), colours.end(), p.GetDataRow(0));
        std::copy(masks.begin(), masks.end(), p.GetMaskRow(0));
        c.adjust(p);
        EXPECT_EQ(ColourRow(p, 0), c.colours);
        EXPECT_EQ(MaskRow(p, 0), c.masks);
    }

    // Without the part concerned nothing happens.
    PDibPicture indexed(8, 2, 1, 1, 0);
    indexed.GetDataRow(0)[0] = 10;
    // ChangeBGR works on 24-bit data, and here the byte is a colour index; SetTransparency finds
    // no mask. Both have to return without touching the row.
    indexed.ChangeBGR(5, 5, 5);
    indexed.SetTransparency(5);
    EXPECT_EQ(indexed.GetDataRow(0)[0], 10);
}

// ---- Releasing and reallocating --------------------------------------------------------

TEST(PDibPictureTest, ReleaseAndReallocateTheStorage) {
    // A mask-only picture shows that reallocation restores just the parts that were there before:
    // 64 bytes and no colour header.
    PDibProbe p(24, 3, 2, 0, 1);
    p.SetHotspot(1, 1);
    const uint32_t flags = p.GetFlags();
    const uint32_t capacity = p.Capacity();

    p.ReleaseBuffer();
    EXPECT_EQ(p.Block(), nullptr);
    EXPECT_EQ(p.Capacity(), 0u);
    EXPECT_EQ(p.GetDataRowTable(), nullptr);
    EXPECT_EQ(p.GetMaskRowTable(), nullptr);
    EXPECT_EQ(p.GetPictureHeader(), nullptr);
    EXPECT_EQ(p.GetMaskHeader(), nullptr);
    // The flags outlive the release, so that ReallocateBuffer can still tell which parts to build.
    EXPECT_EQ(p.GetFlags(), flags);
    EXPECT_EQ(p.GetMaskRow(0), nullptr);

    p.ReallocateBuffer();
    EXPECT_EQ(p.Capacity(), capacity);
    EXPECT_EQ(p.GetFlags(), flags);
    EXPECT_EQ(p.GetPictureHeader(), nullptr);
    // The storage is new, not recovered: the mask is filled with 255 again and earlier pixels are
    // lost.
    EXPECT_EQ(MaskRow(p, 1), ByteBuffer(3, 255));

    // Owned DIBs are released as well (the leak checker would see them).
    PDibProbe wrapped(24, PDibPicture::CreateDib(24, 3, 2), PDibPicture::CreateDib(-8, 3, 2), 0, nullptr, nullptr, true);
    wrapped.ReleaseBuffer();
    EXPECT_EQ(wrapped.GetPictureHeader(), nullptr);
    // The bit remains although the DIBs are gone, so until the next reallocation it does not prove
    // that there are headers to free.
    EXPECT_EQ(wrapped.GetFlags() & PDibPicture::kOwnsHeaders, uint32_t{PDibPicture::kOwnsHeaders});
    wrapped.ReallocateBuffer();
    // The picture now has a block of its own in place of the two DIBs, so the ownership bit is
    // dropped.
    EXPECT_EQ(wrapped.GetFlags(), uint32_t{PDibPicture::kColour24});
    EXPECT_NE(wrapped.Block(), nullptr);
}

TEST(PDibPictureTest, DeletingANamedPictureIsTraced) {
    // The capture has to exist before the pictures are deleted, as it collects what is traced from
    // then on.
    platform::DebugMonitorCapture capture;
    auto* named = new PDibPicture(24, 1, 1, 1, 1);
    named->SetName("Ball");
    named->Kill();
    // This picture has no name and leaves no entry, so exactly one is expected. The call also
    // takes the static form of Kill.
    Picture::Kill(new PDibPicture(24, 1, 1, 1, 1));
    const std::vector<platform::DebugMonitorCapture::Entry> expected{{"PDibPicture", "Deleting Ball"}};
    EXPECT_EQ(capture.Entries(), expected);
}

// ---- Plain DIBs ------------------------------------------------------------------------

TEST(PDibPictureTest, NewDibsGetHeaderAndStandardColours) {
    PDibPtr indexed(PDibPicture::CreateDib(8, 3, 2));
    EXPECT_EQ(indexed->biSize, 40u);
    EXPECT_EQ(indexed->biPlanes, 1);
    EXPECT_EQ(indexed->biCompression, BI_RGB);
    EXPECT_EQ(indexed->biSizeImage, 8u);
    EXPECT_EQ(indexed->biClrUsed, 256u);
    const auto* table = reinterpret_cast<const RGBQUAD*>(ByteAt(indexed.get(), 40));
    EXPECT_EQ(table[1].rgbRed, 0x80);  // dark red
    EXPECT_EQ(table[1].rgbBlue, 0);
    EXPECT_EQ(table[12].rgbBlue, 0xFF);
    EXPECT_EQ(table[12].rgbRed, 0);
    // Entry 23 equals entry 7, because 23 - 16 = 7; likewise the last entry, 255, equals entry 15.
    EXPECT_EQ(table[16 + 7].rgbGreen, 0xC0);  // the 16 colours repeat
    EXPECT_EQ(table[255].rgbRed, 0xFF);

    struct Case {
        int bits, width, height;
        WORD bitCount;
        DWORD colours, imageSize;
    };
    // Image size is the padded row times the height: 3 x 3 = 9 bytes become 12, times 2 is 24, and
    // a mask row of 5 becomes 8, times 3 is 24. Depths of 24 and 32 bits and the mask have no
    // colour table.
    const Case cases[] = {
        {4, 9, 2, 4, 16, 16},  // 4.5 bytes padded to 8
        {24, 3, 2, 24, 0, 24},
        {-8, 5, 3, PDibPicture::kMaskBitCount, 0, 24},
        {32, 3, 1, 32, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        PDibPtr dib(PDibPicture::CreateDib(c.bits, c.width, c.height));
        EXPECT_EQ(dib->biBitCount, c.bitCount);
        EXPECT_EQ(dib->biClrUsed, c.colours);
        EXPECT_EQ(dib->biSizeImage, c.imageSize);
        // Writing every byte of the stated image lets a memory checker notice a block allocated
        // too short.
        std::fill_n(Pixels(dib.get()), c.imageSize, 1);  // the block holds them
    }

    PDibPicture::ReinitDib(nullptr, 8, 3, 2);  // nothing to do
    EXPECT_THROW(PDibPicture::CreateDib(24, 100000, 100000), CMemoryException);
}

TEST(PDibPictureTest, RowTablesFollowTheRowsOfADib) {
    PDibPtr dib(PDibPicture::CreateDib(4, 9, 3));
    unsigned char** rows = nullptr;
    PDibPicture::CreateRowPointer(4, dib.get(), &rows);
    ASSERT_NE(rows, nullptr);
    // A 4-bit DIB has 16 colours of 4 bytes each, so its pixels begin 64 bytes after the header.
    EXPECT_EQ(rows[0], ByteAt(dib.get(), 40 + 64));
    EXPECT_EQ(rows[2] - rows[1], 8);

    // A given table is filled, not replaced; a top-down DIB keeps row 0 at
    // the bottom.
    unsigned char** given = rows;
    // A negative height means that the top row is stored first. Row 2 is then at the start of the
    // pixels, and row 0 is two rows of 8 bytes further on.
    dib->biHeight = -3;
    PDibPicture::CreateRowPointer(4, dib.get(), &rows);
    EXPECT_EQ(rows, given);
    EXPECT_EQ(rows[2], ByteAt(dib.get(), 40 + 64));
    EXPECT_EQ(rows[0], ByteAt(dib.get(), 40 + 64 + 16));
    // CreateRowPointer allocated the table with its first call and the caller has to free it,
    // once, since the second call reused it.
    delete[] rows;

    PDibPicture::CreateRowPointer(8, nullptr, &rows);  // nothing to do
}

}  // namespace
