/*
 * Checks how a palette is read from a stream and how one colour is looked up in a DIB.
 * PaletteSection builds the bytes, a CMemFile hands them to Palette::Init, and the entries are
 * inspected through GetPalette. Short sections must raise both an alert and an exception, so a
 * recording backend takes the message boxes there. The lookup test needs no stream and works on
 * DIBs of several depths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/base/Palette.h"

namespace {

using ByteBuffer = std::vector<unsigned char>;

// The palette section: a word that is not used, then `entries` triples blue,
// green, red with blue = i, green = i + 1, red = i + 2.
ByteBuffer PaletteSection(int entries) {
    ByteBuffer bytes{0xAA, 0xBB, 0xCC, 0xDD};
    for (int i = 0; i < entries; ++i) {
        bytes.push_back(static_cast<BYTE>(i));
        bytes.push_back(static_cast<BYTE>(i + 1));
        bytes.push_back(static_cast<BYTE>(i + 2));
    }
    return bytes;
}

TEST(PaletteTest, ReadsTheTriplesAsEntries) {
    ByteBuffer bytes = PaletteSection(256);
    bytes.push_back(0x99);  // what follows is left alone
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    Palette palette;
    palette.Init(&file);

    EXPECT_EQ(file.GetPosition(), 4u + 768u);
    const RGBQUAD* entries = palette.GetPalette();
    // At 255 the bytes have wrapped: green is 256, stored as 0, and red is 257, stored as 1.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(entries[i].rgbBlue, static_cast<BYTE>(i)) << i;
        EXPECT_EQ(entries[i].rgbGreen, static_cast<BYTE>(i + 1)) << i;
        EXPECT_EQ(entries[i].rgbRed, static_cast<BYTE>(i + 2)) << i;
        EXPECT_EQ(entries[i].rgbReserved, 0) << i;
    }
}

TEST(PaletteTest, PrematureEndIsReportedAndKeepsWhatWasRead) {
    struct Case {
        size_t length;
        int entriesKept;
    };
    // The cuts fall inside the leading word, right after it, two bytes into the eleventh triple,
    // and one byte before the end. An incomplete triple does not count: 4 + 767 bytes hold 255
    // whole entries.
    const Case cases[] = {{2, 0}, {4, 0}, {4 + 3 * 10 + 2, 10}, {4 + 767, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ByteBuffer bytes = PaletteSection(256);
        bytes.resize(c.length);
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);

        Palette palette;
        EXPECT_THROW(palette.Init(&file), CUserException);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Palette - RGBTRIPLE - premature EOF");
        EXPECT_EQ(boxes.Shown()[0].caption, "Alert");
        const RGBQUAD* entries = palette.GetPalette();
        if (c.entriesKept > 0) {
            EXPECT_EQ(entries[c.entriesKept - 1].rgbGreen, c.entriesKept);
        }
        // The first entry not completed stays zero; had it been read, red would be 2, 12 or,
        // wrapped from 257, 1.
        EXPECT_EQ(entries[c.entriesKept].rgbRed, 0);
    }
}

TEST(PaletteTest, PaletteEntryIsAColorref) {
    struct Deleter {
        void operator()(BITMAPINFOHEADER* dib) const { PDibPicture::DeleteDib(dib); }
    };
    std::unique_ptr<BITMAPINFOHEADER, Deleter> indexed(PDibPicture::CreateDib(8, 1, 1));
    // RGBQUAD starts with blue and COLORREF keeps red in its low byte, so blue 0x10, green 0x20,
    // red 0x30 become 0x00102030, and the reserved 0x55 must not show up.
    reinterpret_cast<RGBQUAD*>(indexed.get() + 1)[7] = RGBQUAD{0x10, 0x20, 0x30, 0x55};
    EXPECT_EQ(PaletteEntry(indexed.get(), 7), 0x00102030u);
    EXPECT_EQ(PaletteEntry(indexed.get(), 255), RGB(0xFF, 0xFF, 0xFF));

    // Outside the colour table there is no colour.
    std::unique_ptr<BITMAPINFOHEADER, Deleter> nibbles(PDibPicture::CreateDib(4, 1, 1));
    std::unique_ptr<BITMAPINFOHEADER, Deleter> mask(PDibPicture::CreateDib(-8, 1, 1));
    std::unique_ptr<BITMAPINFOHEADER, Deleter> trueColour(PDibPicture::CreateDib(24, 1, 1));
    // Eight bits give entries 0..255 and four bits 0..15, so 256 and 16 are the first indices
    // refused.
    EXPECT_EQ(PaletteEntry(indexed.get(), 256), CLR_INVALID);
    EXPECT_EQ(PaletteEntry(indexed.get(), -1), CLR_INVALID);
    EXPECT_EQ(PaletteEntry(nibbles.get(), 16), CLR_INVALID);
    EXPECT_NE(PaletteEntry(nibbles.get(), 15), CLR_INVALID);
    EXPECT_EQ(PaletteEntry(mask.get(), 0), CLR_INVALID);
    EXPECT_EQ(PaletteEntry(trueColour.get(), 0), CLR_INVALID);
    EXPECT_EQ(PaletteEntry(nullptr, 0), CLR_INVALID);
}

}  // namespace
