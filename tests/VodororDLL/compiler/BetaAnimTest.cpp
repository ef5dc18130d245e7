// The quick compile: the geometry cache written from the pictures and read
// back into pictures that have no geometry, strictly in order; the missing
// files that stop it; and the lengths read from existing archives.
#include "VodororDLL/compiler/BetaAnim.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/Dib.h"
#include "Sources/WyCFile.h"
#include "Sources/WyZlib.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_bmp::WriteGreyBmp;

using ObjectPicturePtr = std::unique_ptr<ObjectPicture>;

// One cache record.
struct AnimRecord {
    std::string name;
    // In these tests the value 2 goes with a picture that has no alpha, and 0 with one that keeps
    // it.
    uint32_t flags;
    std::array<int16_t, 8> values;  // width, height, hot x, hot y, left, top, uncropped width, height
};

// Builds the expected file by hand instead of through the compiler's own writer, so that a change
// of the format shows up. A record is the 16-bit name length, the name, a zero byte, 32-bit flags
// and eight 16-bit values, low byte first throughout. For {"a", 2, ...} it starts 01 00 61 00 02
// 00 00 00, followed by 16 bytes of values: 24 bytes in all.
std::string Encode(const std::vector<AnimRecord>& records) {
    std::string bytes;
    // Masking after the shift gives negative values their two's complement bytes: -1 becomes FF FF
    // and -3 becomes FD FF.
    auto put16 = [&](int v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    for (const AnimRecord& r : records) {
        // The length does not count the zero byte that follows the name, so a reader has to step
        // over one byte more than the length says.
        put16(static_cast<int>(r.name.size()));
        bytes += r.name;
        bytes += '\0';
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((r.flags >> shift) & 0xFF);
        for (int16_t v : r.values) put16(v);
    }
    return bytes;
}

// A snapshot of what a picture says about its size, so that one comparison checks all of it and a
// failure prints both sides.
struct Geometry {
    bool known;
    int width, height, hotX, hotY, origWidth, origHeight;
    bool noAlpha;
    // Compares every field, also those of an unknown geometry; two unknown ones are equal only
    // because Of() sets the rest to zero and false.
    bool operator==(const Geometry&) const = default;
};

// GoogleTest finds this operator through the type and uses it in failure messages, in place of a
// dump of the bytes.
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    if (!g.known) return out << "unknown";
    return out << g.width << "x" << g.height << " hot " << g.hotX << "," << g.hotY << " orig " << g.origWidth << "x"
               << g.origHeight << (g.noAlpha ? " no alpha" : "");
}

// Asks for sizes only when the geometry is known. An unknown one is reduced to a single form, with
// noAlpha false even where the picture has no mask, so tests can compare it with one constant.
Geometry Of(const ObjectPicture& p) {
    if (!p.IsGeometryKnown()) return {false, 0, 0, 0, 0, 0, 0, false};
    return {true, p.GetXSize(), p.GetYSize(), p.GetHotX(), p.GetHotY(), p.GetOrigXSize(), p.GetOrigYSize(),
            p.IsNoAlpha() != 0};
}

// The members are destroyed in reverse order: first the pictures, then the project they were
// constructed with, and the folder last. Keep that order when adding members.
class BetaAnimTest : public testing::Test {
protected:
    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    std::vector<ObjectPicturePtr> pictures;

    // Lets the tests name their pictures without a folder: "plain.bmp" is looked up in the
    // temporary folder.
    BetaAnimTest() { project->AddFilePath(folder.SystemName("").c_str()); }

    // The vector owns the picture; the returned pointer holds until pictures.clear(). Adding more
    // pictures does not disturb it, because a growing vector moves the unique_ptrs and not the
    // objects they point to.
    ObjectPicture* Add(const char* name, const char* pic = nullptr, const char* mask = nullptr) {
        pictures.emplace_back(new ObjectPicture(project.get(), name, pic, mask));
        return pictures.back().get();
    }
    // The compiler gets the path without an extension, in the system's form with a backslash; the
    // file it uses is the one CachePath() names, with .PIN added.
    std::string Stem() const { return folder.SystemName("out") + "\\cache"; }
    std::string CachePath() const { return folder / "out/cache.PIN"; }

    // Makes the folder first, since the cache file cannot be created in a missing one. Each call
    // uses a fresh BetaAnim, so the only thing carried from one compile to the next is what the
    // pictures themselves have learned. The order of `pictures` becomes the order of the records.
    void WriteCache(CProgressDlg* dialog = nullptr) {
        std::filesystem::create_directories(folder / "out");
        BetaAnim anim(dialog);
        for (auto& picture : pictures) anim.AddPicture(picture.get());
        anim.QuickCompile1(Stem().c_str());
    }
    // Adds the pictures in the same order as WriteCache, which matters because the records are
    // matched in sequence. It makes no folder: a test that wants a cache has to put it there.
    void ReadCache(CProgressDlg* dialog = nullptr) {
        BetaAnim anim(dialog);
        for (auto& picture : pictures) anim.AddPicture(picture.get());
        anim.QuickCompile(Stem().c_str());
    }
};

// Four pictures take different ways to their geometry: no mask, a mask with a partly transparent
// pixel, a mask alone, and values set beforehand. The whole file is compared, then the geometry
// the pictures were left with.
TEST_F(BetaAnimTest, TheCacheHoldsOneRecordPerPictureInOrder) {
    // A picture without a mask, 4 x 3: the whole picture, no alpha, the
    // place of the box not computed.
    WriteGreyBmp(folder / "plain.bmp", 4, 3, [](int x, int) { return 40 * x; });
    Add("plain", "plain.bmp");
    // A picture 6 x 5 whose mask shows a 3 x 2 box at column 2, row 1 with
    // one partly transparent pixel; its hotspot is given.
    WriteGreyBmp(folder / "ball.bmp", 6, 5, [](int, int) { return 90; });
    // In the mask 255 is outside the shape and 0 is opaque. The box is columns 2 to 4 and rows 1
    // to 2; the single 128 at column 3, row 2 is what keeps the flags at 0 instead of 2.
    WriteGreyBmp(folder / "ball.msk.bmp", 6, 5, [](int x, int y) {
        if (x < 2 || x > 4 || y < 1 || y > 2) return 255;
        return x == 3 && y == 2 ? 128 : 0;
    });
    ObjectPicture* ball = Add("ball", "ball.bmp", "ball.msk.bmp");
    // The record holds the hotspot relative to the box: 3 - 2 = 1 and 2 - 1 = 1. The picture
    // itself keeps 3, 2, as checked below.
    ball->SetHotspot(3, 2);
    // A mask-only picture whose box holds only opaque values.
    WriteGreyBmp(folder / "shape.bmp", 5, 4, [](int x, int y) { return x >= 1 && x <= 2 && y == 3 ? 0 : 255; });
    Add("shape", nullptr, "shape.bmp");
    // A picture that knows its geometry: no file is read, the place of its
    // box is not kept.
    ObjectPicture* known = Add("known", "plain.bmp");
    // The arguments are width, height, hotspot and uncropped size. None of them agrees with the 4
    // x 3 file, so a measurement of plain.bmp would show in the record.
    known->SetPicGeometry(7, 8, 1, 2, 9, 10);

    WriteCache();
    // Left and top tell the cases apart: 2, 1 and 1, 3 are measured boxes, -1, 0 stands for the
    // picture without a mask, and -1, -1 for the geometry known beforehand. "shape" has no hotspot
    // of its own, so its record gets the origin seen from the box: 0 - 1 = -1 and 0 - 3 = -3.
    const std::string expected = Encode({
        {"plain", 2, {4, 3, 0, 0, -1, 0, 4, 3}},
        {"ball", 0, {3, 2, 1, 1, 2, 1, 6, 5}},
        {"shape", 2, {2, 1, -1, -3, 1, 3, 5, 4}},
        {"known", 2, {7, 8, 1, 2, -1, -1, 9, 10}},
    });
    // Comparing all the bytes also shows that the file has no header before the first record and
    // nothing after the last.
    EXPECT_EQ(testsupport::ReadFile(CachePath()), expected);
    // The pictures have their geometry now.
    EXPECT_EQ(Of(*pictures[0]), (Geometry{true, 4, 3, 0, 0, 4, 3, true}));
    // (a hotspot set before is kept)
    EXPECT_EQ(Of(*ball), (Geometry{true, 3, 2, 3, 2, 6, 5, false}));
    EXPECT_EQ(Of(*pictures[2]), (Geometry{true, 2, 1, -1, -3, 5, 4, true}));
}

// The reader goes forward only when the record in front carries the picture's name. With the
// pictures "a" and "c", "a" uses the first record, then "c" meets the record "b", which stays in
// front, so "c" gets nothing although its own record follows.
TEST_F(BetaAnimTest, RecordsAreUsedInOrderByThePictureThatCarriesTheirName) {
    const std::vector<AnimRecord> cache = {
        {"a", 2, {1, 2, 0, 0, 0, 0, 1, 2}},
        {"b", 0, {3, 4, 1, 1, 0, 0, 5, 6}},
        {"c", 2, {7, 8, 2, 2, 0, 0, 9, 9}},
    };
    const Geometry a{true, 1, 2, 0, 0, 1, 2, true};
    const Geometry b{true, 3, 4, 1, 1, 5, 6, false};  // flags 0: the picture keeps its alpha
    const Geometry c{true, 7, 8, 2, 2, 9, 9, true};
    const Geometry none{false, 0, 0, 0, 0, 0, 0, false};
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<Geometry> expected;
    };
    // A picture without a match uses up no record. That is why "new" between "a" and "b" does no
    // harm, and why "a" still gets the first record after "ab" has failed on it. With "A" in first
    // place the record "a" is never taken, and it blocks "b" and "c" too.
    const Case cases[] = {
        {"as written", {"a", "b", "c"}, {a, b, c}},
        {"a picture added since: the pictures after it still match", {"a", "new", "b", "c"}, {a, none, b, c}},
        {"a picture removed since: its record is in the way", {"a", "c"}, {a, none}},
        {"a name differing in case does not match, and its record is in the way", {"A", "b", "c"}, {none, none, none}},
        {"a longer name does not match", {"ab", "a"}, {none, a}},
    };
    std::filesystem::create_directories(folder / "out");
    // One byte is no bitmap. It is enough because the mask only has to exist here; this read path
    // does not measure the picture.
    testsupport::WriteFile(folder / "m.bmp", "x");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        testsupport::WriteFile(CachePath(), Encode(cache));
        // New pictures for each case, since a geometry learned in one round would stay known in
        // the next.
        pictures.clear();
        // Mask-only pictures: they have alpha until a record says otherwise.
        for (const std::string& name : test.names) Add(name.c_str(), nullptr, "m.bmp");
        ReadCache();
        std::vector<Geometry> got;
        for (auto& picture : pictures) got.push_back(Of(*picture));
        EXPECT_EQ(got, test.expected);
    }
}

// Covers what is kept and what is refused: a known geometry wins over its record, and an
// incomplete or absent cache leaves the picture unknown without an exception.
TEST_F(BetaAnimTest, AKnownGeometryStaysAndAMissingOrShortCacheGivesNone) {
    std::filesystem::create_directories(folder / "out");
    testsupport::WriteFile(CachePath(), Encode({{"a", 2, {1, 2, 0, 0, 0, 0, 1, 2}}, {"b", 2, {3, 4, 0, 0, 0, 0, 3, 4}}}));
    ObjectPicture* first = Add("a");
    // Differs from the 1 x 2 in the record "a", so the check below can tell which of the two the
    // picture ended up with.
    first->SetPicGeometry(5, 5, 1, 1, 5, 5);
    ObjectPicture* second = Add("b");
    ReadCache();
    EXPECT_EQ(Of(*first), (Geometry{true, 5, 5, 1, 1, 5, 5, true})) << "(a picture without mask has no alpha)";
    EXPECT_EQ(Of(*second), (Geometry{true, 3, 4, 0, 0, 3, 4, true})) << "the first record was used up";

    // A record cut short, and no cache at all.
    std::string shortened = Encode({{"c", 0, {1, 1, 0, 0, 0, 0, 1, 1}}});
    // Takes one byte off the last value, leaving 23 of 24 bytes. The name and the width are still
    // complete, yet the record as a whole is not used.
    shortened.pop_back();
    testsupport::WriteFile(CachePath(), shortened);
    pictures.clear();
    ObjectPicture* third = Add("c");
    ReadCache();
    EXPECT_FALSE(third->IsGeometryKnown());
    std::filesystem::remove(CachePath());
    // The same picture serves again: it is still without a geometry after the shortened cache, so
    // a second read has something to look for.
    ReadCache();
    EXPECT_FALSE(third->IsGeometryKnown());
    EXPECT_FALSE(std::filesystem::exists(CachePath())) << "reading creates no cache";
}

// Both directions, reading and writing, move the bar by one for each picture and show the name of
// the one being checked.
TEST_F(BetaAnimTest, TheDialogCountsEachPictureItChecks) {
    Add("first");
    Add("second");
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    auto position = [&] {
        return SendDlgItemMessageA(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS, PBM_GETPOS, 0, 0);
    };
    auto status = [&] {
        char text[128] = "";
        GetDlgItemTextA(dialog.m_hWnd, CProgressDlg::IDC_STATUS, text, sizeof text);
        return std::string(text);
    };
    ReadCache(&dialog);  // without a cache the pictures are still counted
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(status(), "Checking size of picture second");
    // These pictures have no files at all; with the geometry given, writing the cache has nothing
    // to measure.
    pictures[0]->SetPicGeometry(1, 1, 0, 0, 1, 1);
    pictures[1]->SetPicGeometry(1, 1, 0, 0, 1, 1);
    WriteCache(&dialog);
    // Still 2 and not 4: the count begins again with the second compile although the dialog is the
    // same.
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(status(), "Checking size of picture second");
}

// The files are looked for when a picture is added, before any compile is started. A refusal shows
// one message box, writes one entry to the debug monitor with the same text, and throws.
TEST_F(BetaAnimTest, MissingFilesStopTheCompile) {
    struct Case {
        const char* pic;
        const char* mask;
        const char* message;  // none: accepted
    };
    // The content does not matter, because adding a picture only asks whether the file exists.
    testsupport::WriteFile(folder / "there.bmp", "x");
    const Case cases[] = {
        {"gone.bmp", nullptr, "betaani: Picture for p not found"},
        {"there.bmp", "gone.bmp", "betaani: Mask for p not found"},
        {nullptr, "gone.bmp", "betaani: Mask for p not found"},
        {nullptr, nullptr, nullptr},        // mask-only without alpha: nothing needed
        {"there.bmp", nullptr, nullptr},    // no alpha: no mask needed
        {nullptr, "there.bmp", nullptr},    // mask-only
    };
    for (const Case& test : cases) {
        // Declared before the backend that points to it, so it is destroyed after it. A new
        // recorder in each round keeps the count of boxes at one per case.
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        platform::DebugMonitorCapture capture;
        pictures.clear();
        ObjectPicture* picture = Add("p", test.pic, test.mask);
        BetaAnim anim(nullptr);
        if (test.message == nullptr) {
            EXPECT_NO_THROW(anim.AddPicture(picture));
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        EXPECT_THROW(anim.AddPicture(picture), CUserException) << test.message;
        // Has to stop the test when it fails, since the next line reads the first box.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, test.message);
        EXPECT_EQ(capture.Entries(),
                  (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Error", test.message}}));
    }
}

// The same pair of files ends differently in the two modes: with a dialog the compile stops and
// the picture stays unknown, without one the error is printed and the compile goes on.
TEST_F(BetaAnimTest, AMaskOfAnotherSizeStopsTheDialogCompileWhenTheGeometryIsMeasured) {
    // The picture is 4 x 3, its mask 5 x 3.
    WriteGreyBmp(folder / "p.bmp", 4, 3, [](int, int) { return 90; });
    // Column 0 is transparent, so a use of this mask would put the box at column 1 and the hotspot
    // at -1. The zeros expected from the console run show that the mask was left out.
    WriteGreyBmp(folder / "m.bmp", 5, 3, [](int x, int) { return x == 0 ? 255 : 0; });
    // The sharp s is the single byte DF here but two bytes in the printed UTF-8 text. For that
    // reason the search in the output leaves off the last two characters, that letter and the
    // exclamation mark.
    const std::string message = "Fehler: Bild " + folder.SystemName("p.bmp") + " und Maske " +
                                folder.SystemName("m.bmp") + " sind verschieden gro\xDF!";
    {
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        Add("p", "p.bmp", "m.bmp");
        CProgressDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr));
        EXPECT_THROW(WriteCache(&dialog), CUserException);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, message);
        EXPECT_FALSE(pictures[0]->IsGeometryKnown());
    }
    // Console mode prints the report and measures the picture with an opaque
    // mask of its size: the whole picture, no alpha.
    pictures.clear();
    Add("p", "p.bmp", "m.bmp");
    testing::internal::CaptureStdout();
    WriteCache();
    // (printed in UTF-8)
    EXPECT_NE(testing::internal::GetCapturedStdout().find(message.substr(0, message.size() - 2)), std::string::npos);
    EXPECT_EQ(Of(*pictures[0]), (Geometry{true, 4, 3, 0, 0, 4, 3, true}));
    // Left and top are 0, 0 and not the -1, 0 of a picture without a mask: the replacement mask
    // was really measured, and its box starts at the corner.
    EXPECT_EQ(testsupport::ReadFile(CachePath()), Encode({{"p", 2, {4, 3, 0, 0, 0, 0, 4, 3}}}));
}

// The folder "missing" is deliberately not created, so the cache file cannot be opened in it.
TEST_F(BetaAnimTest, ACacheThatCannotBeCreatedFailsAtTheFirstWrite) {
    ObjectPicture* picture = Add("a");
    // With the geometry known there is nothing to measure, and the exception can only come from
    // the output file.
    picture->SetPicGeometry(1, 1, 0, 0, 1, 1);
    BetaAnim anim(nullptr);
    anim.AddPicture(picture);
    EXPECT_THROW(anim.QuickCompile1((folder.SystemName("missing") + "\\cache").c_str()), CFileException);
    // Without pictures nothing is written at all.
    BetaAnim empty(nullptr);
    // The same impossible path gives no exception when there is no record to write.
    EXPECT_NO_THROW(empty.QuickCompile1((folder.SystemName("missing") + "\\cache").c_str()));
}

// A screen archive: the pieces as given, compressed into one zlib stream.
void WriteScreenArchive(const std::string& path, const std::string& content) {
    // The compressor lives in an inner block, so it is gone before the file is closed and whatever
    // it writes at its end still finds the file open.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    WyCFile stream(&file);
    {
        WyZlibWrite packed(stream);
        packed.stWrite(content.data(), static_cast<DWORD>(content.size()));
    }
    file.Close();
}

// Copies the bytes as they lie in memory, low byte first on this platform: 769, or 0x301, becomes
// 01 03 00 00. The explicit length keeps the zero bytes.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The content is a length, a piece of that many bytes, and a second length, which is the result.
// In the first case 4 + 769 bytes are passed over and the next four give 4321; the "rows" behind
// them are not needed.
TEST_F(BetaAnimTest, TheSpriteLengthOfAScreenArchive) {
    struct Case {
        const char* what;
        std::string content;  // none written when empty
        DWORD expected;
    };
    // Wherever the stream ends before the second length is complete the answer is 0, the same as
    // for a missing archive, so a caller cannot tell those cases apart.
    const Case cases[] = {
        {"the palette piece, then the sprite length", U32(769) + std::string(769, 'p') + U32(4321) + "rows", 4321},
        {"a longer first piece is skipped in parts", U32(2000) + std::string(2000, 'p') + U32(77), 77},
        {"an empty first piece", U32(0) + U32(5), 5},
        {"the second length cut short", U32(769) + std::string(769, 'p') + "\x01\x02", 0},
        {"the first piece cut short", U32(769) + std::string(100, 'p'), 0},
        {"no archive", "", 0},
    };
    for (const Case& test : cases) {
        // Clears away the archive of the round before, which would otherwise answer for the "no
        // archive" case. Removing a file that is not there is no error.
        std::filesystem::remove(folder / "screen.WYA");
        if (!test.content.empty()) WriteScreenArchive(folder / "screen.WYA", test.content);
        BetaAnim anim(nullptr);
        EXPECT_EQ(anim.QuickCompile2(folder.SystemName("screen").c_str()), test.expected) << test.what;
    }
    // Bytes that are no zlib stream give 0 too.
    testsupport::WriteFile(folder / "screen.WYA", "not compressed at all");
    EXPECT_EQ(BetaAnim(nullptr).QuickCompile2(folder.SystemName("screen").c_str()), 0u);
}

// Here the length stands uncompressed in the first four bytes, so a plain write can make the test
// file and the text behind it need not be a valid stream.
TEST_F(BetaAnimTest, TheDataLengthAtTheHeadOfABaseObjectArchive) {
    BetaAnim anim(nullptr);
    EXPECT_EQ(anim.QuickCompile3(folder.SystemName("things").c_str()), 0u) << "no archive";
    // Four different bytes, so a read that swapped or dropped one would give another number.
    testsupport::WriteFile(folder / "things.WYC", U32(0x01020304) + "compressed");
    EXPECT_EQ(anim.QuickCompile3(folder.SystemName("things").c_str()), 0x01020304u);
    testsupport::WriteFile(folder / "things.WYC", "abc");
    EXPECT_EQ(anim.QuickCompile3(folder.SystemName("things").c_str()), 0u) << "fewer than 4 bytes";
}

}  // namespace
