/*
 * Feeds ScreenArchive with archives built in memory and checks the tables it fills, the position
 * where it stops and the report it makes on failure. Archive writes the pieces in the order they
 * are read, and Read runs ScreenArchive::Read over the bytes. Two tests call the decoders
 * directly, so the expansion of codes is checked apart from the piece layout. Many failure cases
 * are beginnings of one good archive, cut at offsets worked out from that layout.
 */
#include "VodororDLL/pictures/sprites/ScreenArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/support/LargestAllocation.h"

namespace {

using ByteBuffer = std::vector<unsigned char>;

using testing_screens::PutDword;

// An inflated archive: palette piece (entry i = i, i + 1, i + 2), background
// index, sprite data, the alpha-index piece with its count and, when given,
// the alpha-alpha piece.
ByteBuffer Archive(const ByteBuffer& sprites, int levels, const ByteBuffer& index, const ByteBuffer* alphaAlpha) {
    ByteBuffer out;
    // 256 entries of 3 bytes plus the background index, which counts as part of the palette piece.
    PutDword(out, 769);
    // The BYTE casts wrap, so entry 255 is 255, 0, 1.
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {BYTE(i), BYTE(i + 1), BYTE(i + 2)});
    out.push_back(42);
    PutDword(out, static_cast<DWORD>(sprites.size()));
    out.insert(out.end(), sprites.begin(), sprites.end());
    // The piece length includes the two bytes of the level count: a 512-byte index is stored as
    // 514.
    PutDword(out, static_cast<DWORD>(index.size() + 2));
    out.insert(out.end(), {BYTE(levels), BYTE(levels >> 8)});
    out.insert(out.end(), index.begin(), index.end());
    if (alphaAlpha) {
        PutDword(out, static_cast<DWORD>(alphaAlpha->size()));
        out.insert(out.end(), alphaAlpha->begin(), alphaAlpha->end());
    }
    return out;
}

ScreenArchiveContents Read(ByteBuffer bytes, UINT* position = nullptr) {
    // The file works on the buffer of the by-value parameter, which stays alive until the function
    // returns.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    ScreenArchiveContents out;
    ScreenArchive::Read(file, out);
    if (position) *position = file.GetPosition();
    return out;
}

// Two levels over a table whose rows count up from 0 and from 7.
ByteBuffer TwoLevelIndex() {
    ByteBuffer index(512);
    // The second row wraps to 0 at i = 505, where 505 - 256 + 7 = 256.
    for (int i = 0; i < 512; ++i) index[i] = static_cast<BYTE>(i < 256 ? i : i - 256 + 7);
    return index;
}

TEST(ScreenArchiveTest, ReadsPiecesRawOrCoded) {
    const ByteBuffer sprites{1, 2, 3, 4, 5};
    const ByteBuffer index = TwoLevelIndex();
    // Two levels need 2 x 3 / 2 = 3 entries, one for each pair of levels regardless of order.
    const ByteBuffer alphaAlpha{1, 2, 2};
    // Ascending codes of 66 values and a last one of 58, from 0 and from 7.
    const ByteBuffer codedIndex{0xFF, 0x00, 0xFF, 0x42, 0xFF, 0x84, 0xF7, 0xC6,
                           0xFF, 0x07, 0xFF, 0x49, 0xFF, 0x8B, 0xF7, 0xCD};
    // Stored longer than its size, so coded: two literals.
    const ByteBuffer codedAlphaAlpha{0x00, 0x01, 0x01, 0x02, 0x02};
    struct Case {
        const char* name;
        ByteBuffer storedIndex;
        ByteBuffer storedAlphaAlpha;
    };
    // A piece as long as its finished table is taken raw, any other length is decoded. The coded
    // index uses 16 bytes for 512: 0xFF gives 66 values, so a row's codes start at 0, 66, 132 and
    // 198, and 0xF7 adds the last 58 to reach 256.
    const Case cases[] = {
        {"both raw", index, alphaAlpha},
        {"coded index", codedIndex, alphaAlpha},
        {"coded alpha-alpha table", index, codedAlphaAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer bytes = Archive(sprites, 2, c.storedIndex, &c.storedAlphaAlpha);
        bytes.push_back(0x99);  // left unread
        UINT position = 0;
        ScreenArchiveContents got = Read(bytes, &position);
        // Reading has to stop right after the last table, before the extra byte.
        EXPECT_EQ(position, bytes.size() - 1);
        // Green is the middle byte of an entry, so entry 200 holds 201 there.
        EXPECT_EQ(got.palette.GetPalette()[200].rgbGreen, 201);
        EXPECT_EQ(got.backgroundIndex, 42);
        EXPECT_EQ(got.spriteData, sprites);
        EXPECT_EQ(got.alphaLevels, 2);
        EXPECT_EQ(got.alphaIndex, index);
        EXPECT_EQ(got.alphaAlphaTab, alphaAlpha);
    }
}

TEST(ScreenArchiveTest, ACountOfZeroEndsAfterTheCount) {
    ByteBuffer bytes = Archive({}, 0, {}, nullptr);
    bytes.insert(bytes.end(), {7, 7, 7, 7});  // no alpha-alpha piece is read
    UINT position = 0;
    ScreenArchiveContents got = Read(bytes, &position);
    // Had reading gone on, the four extra bytes would have been taken for the length of another
    // piece.
    EXPECT_EQ(position, bytes.size() - 4);
    EXPECT_TRUE(got.spriteData.empty());
    EXPECT_EQ(got.alphaLevels, 0);
    EXPECT_TRUE(got.alphaIndex.empty());
    EXPECT_TRUE(got.alphaAlphaTab.empty());

    // Tables of an earlier read go.
    got.alphaLevels = 1;
    got.alphaIndex.assign(256, 1);
    got.alphaAlphaTab.assign(1, 1);
    ByteBuffer again = Archive({}, 0, {}, nullptr);
    CMemFile file(again.data(), static_cast<UINT>(again.size()));
    ScreenArchive::Read(file, got);
    EXPECT_EQ(got.alphaLevels, 0);
    EXPECT_TRUE(got.alphaIndex.empty());
    EXPECT_TRUE(got.alphaAlphaTab.empty());
}

TEST(ScreenArchiveTest, CodesDecodeExactly) {
    // 0x7F is the longest literal code: it announces 0x7F + 1 = 128 bytes that follow as they are.
    ByteBuffer literal128{0x7F};
    for (int i = 0; i < 128; ++i) literal128.push_back(static_cast<BYTE>(i * 3));
    ByteBuffer expected128(literal128.begin() + 1, literal128.end());

    struct Case {
        const char* name;
        // Picks the decoder: true for DecompressAlphaIndex, false for DecompressRunlength.
        bool alphaIndexCode;
        ByteBuffer in;
        ByteBuffer out;
    };
    // Both decoders copy n + 1 bytes for a code n below 0x80. In alpha-index code, 0x80 to 0xBF
    // repeat a byte and 0xC0 to 0xFF count up from it, each for the low six bits + 3 values, so
    // 0xC1 0x05 gives 5, 6, 7, 8. In run-length code everything from 0x80 up repeats, for the low
    // seven bits + 3, so 0xC0 gives 67 equal bytes.
    const Case cases[] = {
        {"literal of 1", true, {0x00, 0x55}, {0x55}},
        {"literal of 128", true, literal128, expected128},
        {"fill of 3", true, {0x80, 0x09}, ByteBuffer(3, 0x09)},
        {"fill of 66", true, {0xBF, 0x09}, ByteBuffer(66, 0x09)},
        {"ascending from 0xFE", true, {0xC0, 0xFE}, {0xFE, 0xFF, 0x00}},
        {"ascending of 66",
         true,
         {0xFF, 0x10},
         [] {
             ByteBuffer b;
             for (int i = 0; i < 66; ++i) b.push_back(BYTE(0x10 + i));
             return b;
         }()},
        {"mixed", true, {0x01, 0xAA, 0xBB, 0x81, 0x00, 0xC1, 0x05}, {0xAA, 0xBB, 0, 0, 0, 0, 5, 6, 7, 8}},
        {"run-length literal of 128", false, literal128, expected128},
        {"run-length fill of 3", false, {0x80, 0x04}, ByteBuffer(3, 0x04)},
        {"run-length fill of 130", false, {0xFF, 0x04}, ByteBuffer(130, 0x04)},
        {"run-length fill is no ascending code", false, {0xC0, 0xFE}, ByteBuffer(67, 0xFE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand with a marker byte, so that output left unwritten tends to show in the
        // comparison.
        ByteBuffer out(c.out.size(), 0xEE);
        const DWORD size = static_cast<DWORD>(out.size());
        const DWORD length = static_cast<DWORD>(c.in.size());
        EXPECT_TRUE(c.alphaIndexCode ? ScreenArchive::DecompressAlphaIndex(out.data(), size, c.in.data(), length)
                                     : ScreenArchive::DecompressRunlength(out.data(), size, c.in.data(), length));
        EXPECT_EQ(out, c.out);
    }
}

TEST(ScreenArchiveTest, CodesThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        ByteBuffer in;
        DWORD size;
    };
    // The codes stay below 0xC0, where both decoders read them alike. Input and output must end
    // together: 0x81 makes four bytes for a size of 3, while 0x80 makes three for a size of 4, and
    // both are refused.
    const Case cases[] = {
        {"run past the output", {0x81, 0x01}, 3}, {"literal past the output", {0x02, 1, 2, 3}, 2},
        {"literal cut short", {0x02, 1, 2}, 3},   {"run without its byte", {0x01, 1, 2, 0x80}, 5},
        {"output short", {0x80, 0x01}, 4},        {"no input", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoders are told c.size, so the 8 bytes behind it are a guard that must keep its
        // filling even when decoding fails.
        ByteBuffer out(c.size + 8, 0xEE);
        const DWORD length = static_cast<DWORD>(c.in.size());
        EXPECT_FALSE(ScreenArchive::DecompressAlphaIndex(out.data(), c.size, c.in.data(), length));
        EXPECT_FALSE(ScreenArchive::DecompressRunlength(out.data(), c.size, c.in.data(), length));
        EXPECT_EQ(ByteBuffer(out.begin() + c.size, out.end()), ByteBuffer(8, 0xEE)) << "wrote past the output";
    }
}

TEST(ScreenArchiveTest, FailuresNameTheirStep) {
    const ByteBuffer sprites{1, 2, 3};
    const ByteBuffer alphaAlpha{1, 2, 1};
    const ByteBuffer good = Archive(sprites, 2, TwoLevelIndex(), &alphaAlpha);
    // The palette piece is 4 + 769 = 773 bytes. The index piece then starts at 773 + 4 + 3 = 780
    // and the alpha-alpha piece at 780 + 6 + 512 = 1298.
    const size_t spritesAt = 773;
    const size_t indexAt = spritesAt + 4 + sprites.size();
    const size_t pairsAt = indexAt + 6 + 512;
    const std::string prefix = "LiveScreen256::LoadSprites - ";
    struct Case {
        ByteBuffer bytes;
        std::string trace;
        // Some steps add a line feed to the box text that the trace lacks; for the others both
        // texts are equal.
        bool boxLineFeed;
    };
    const ByteBuffer oversizedRun{0xBF, 0x00};  // 66 bytes into a table of 1
    // One level makes a table of one entry, so this byte counts as raw; it is its value, 3, that
    // is refused.
    const ByteBuffer levelAboveN{3};
    // Each cut ends inside the piece its message names: at 772 just the background index is
    // lacking, at indexAt + 5 one of the two count bytes. The coded indexes miss their size from
    // both sides: 0x80 gives 3 bytes of 512, and four runs of 66 give 264 for a table of 256.
    const Case cases[] = {
        {ByteBuffer(good.begin(), good.begin() + 772), "LiveScreen256::Activate - m_BackgroundColorIdx - premature EOF",
         false},
        {ByteBuffer(good.begin(), good.begin() + spritesAt + 3), prefix + "Sprite data length - premature EOF", true},
        {ByteBuffer(good.begin(), good.begin() + indexAt - 1), prefix + "Sprite data - premature EOF", true},
        {ByteBuffer(good.begin(), good.begin() + indexAt + 2), prefix + "Alpha index length - premature EOF", true},
        {ByteBuffer(good.begin(), good.begin() + indexAt + 5), prefix + "number of Alpha indices - premature EOF", true},
        {ByteBuffer(good.begin(), good.begin() + pairsAt - 1), prefix + "Alpha index - premature EOF", true},
        {Archive(sprites, 2, {0x80, 0x01}, nullptr), prefix + "compressed Alpha index - premature EOF", false},
        {Archive(sprites, 1, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, nullptr),
         prefix + "compressed Alpha index - premature EOF", false},
        {ByteBuffer(good.begin(), good.begin() + pairsAt + 3), prefix + "Alpha Alpha Tab length - premature EOF", false},
        {ByteBuffer(good.begin(), good.end() - 1), prefix + "Alpha Alpha Tab - premature EOF\n", false},
        {Archive(sprites, 1, ByteBuffer(256, 0), &oversizedRun), prefix + "compressed Alpha Alpha Tab - premature EOF",
         false},
        {Archive(sprites, 1, ByteBuffer(256, 0), &levelAboveN), prefix + "Alpha Alpha Tab - premature EOF\n", false},
        // Levels are mask bytes; 65,535 of them would make a table of 2 GB.
        {Archive(sprites, 256, {0x80, 0x00}, &alphaAlpha), prefix + "number of Alpha indices - premature EOF", true},
        {Archive(sprites, 65535, {0x80, 0x00}, &alphaAlpha), prefix + "number of Alpha indices - premature EOF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        platform::DebugMonitorCapture trace;
        // The whole read runs inside the measurement, so buffers allocated before the exception
        // count too.
        const std::size_t largest =
            testsupport::LargestAllocation::During([&] { EXPECT_THROW(Read(c.bytes), CUserException); });
        EXPECT_LT(largest, 64u * 1024);  // no table is allocated ahead of its data
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.boxLineFeed ? c.trace + "\n" : c.trace);
        // Compares the whole list, so a second trace entry or another channel fails the case as
        // well.
        EXPECT_EQ(trace.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Error", c.trace}}));
    }
}

}  // namespace
