/*
 * Builds small collection files byte by byte, opens them through the sound library and checks what
 * comes back by name: play times, data in memory or streamed, raw data, listings and quick
 * loaders. Most tests go the same way: the fixture code lays out the waves, the bytes are written
 * to a temporary folder, the collection is opened, and loaded data is compared with the pattern it
 * was made from. The open collection and the language belong to the whole library, so the tests
 * must put both back. The last test plays such waves on the fake device and compares the output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/WaveCollection.h"
#include "tests/VodororDLL/support/LoadedWaves.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/support/TempFolder.h"

namespace {

using soundfixtures::CollectedWave;
using soundfixtures::CollectionFile;
using soundfixtures::Get32;
using soundfixtures::Put32;
namespace record = soundfixtures::record;

using soundfixtures::BlockBytes;
using soundfixtures::Wave;

// A failed load gives a Wave that compares equal to nullptr, which the tests for damaged and
// closed collections rely on.
Wave Load(const char* name) { return Wave(LoadCollectedWave(name)); }

// Bytes that differ from wave to wave.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    // The term i / 251 breaks the repeat that i * 7 alone would have every 256 bytes. Byte 8192
    // differs from byte 0 by 32 (8192 / 251), so a block read from the wrong position does not
    // pass for the right one.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + seed * 13 + i / 251);
    return bytes;
}

// `size` bytes of a file the library opened, from `position`; empty when
// they cannot be read.
std::string FileBytes(const std::shared_ptr<platform::File>& file, DWORD position, std::size_t size) {
    std::string bytes(size, '\0');
    std::int64_t at = 0;
    std::size_t done = 0;
    // A short read counts as a failure too, so a comparison never runs on the leftover zeros of a
    // half-filled string.
    if (file->Seek(position, 0, at) != 0 || file->Read(bytes.data(), size, done) != 0 || done != size) return {};
    return bytes;
}

// The 16-bit data of a loaded wave: in memory, or what it streams from.
std::string WaveBytes(const _WAVEHDREX& wave) {
    // A record has either its data in hData or a file to stream from; a null hData is what tells
    // the two apart.
    return wave.hData != nullptr ? BlockBytes(wave.hData, wave.dwTotalLength)
                                 : FileBytes(wave.nFile, wave.dwDataStart, wave.dwTotalLength);
}

// Whether another thread can take the library's mutex now.
bool MutexIsFree() {
    // The try has to come from another thread: on the thread that holds the mutex, try_lock is
    // undefined for a plain mutex and succeeds for a recursive one, so a lock left behind would go
    // unseen.
    return std::async(std::launch::async,
                      [] {
                          if (!soundlib::m_hIOMutex.try_lock()) return false;
                          // Unlocked on the thread that took it, as a mutex requires, and before
                          // the answer, so that asking changes nothing.
                          soundlib::m_hIOMutex.unlock();
                          return true;
                      })
        .get();
}

// Each test starts with no collection and no language, and closes what it
// opened.
class WaveCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSound(nullptr);
        // An earlier test may have left a collection or a language behind, and either would change
        // which names are found here.
        CloseWaveCollection();
        SoundSetLanguage(0);
    }
    void TearDown() override {
        CloseWaveCollection();
        SoundSetLanguage(0);
    }

    // Writes a file into the test's folder and answers its name as the
    // system holds it.
    std::string Put(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(folder_ / name, bytes);
        return folder_.SystemName(name);
    }
    // Answers 1 when the collection opened and 0 when it was refused. The file name is the same
    // each time, so a later call overwrites the earlier file.
    int Open(const std::string& bytes) { return SetWaveCollection(Put("waves.dat", bytes).c_str(), nullptr); }

    testsupport::TempFolder folder_;
};

TEST_F(WaveCollectionTest, LanguageAndDirectoryOrderDecideWhichEntryANameFinds) {
    struct Case {
        bool neutralFirst;
        char language;
        DWORD boom;  // play time of the entry "boom" finds
        DWORD only;  // of the entry "only" finds (a French wave)
    };
    // The first entry in directory order that is neutral or in the current language wins; a
    // language match is not preferred. With 'G', "boom" finds 100 if the neutral entry comes first
    // and 200 if the German one does. With 0 or 'F' the German entry is passed over, so the order
    // no longer matters, and only 'F' finds the French wave.
    const Case cases[] = {
        {true, 'G', 100, 0}, {false, 'G', 200, 0}, {true, 0, 100, 0}, {false, 0, 100, 0}, {false, 'F', 100, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "neutral first " << c.neutralFirst << ", language " << int(c.language));
        const CollectedWave neutral{"Boom", 0, 100, Pattern(10, 1)};
        const CollectedWave german{"BOOM", 'G', 200, Pattern(10, 2)};
        const CollectedWave french{"only", 'F', 300, Pattern(10, 3)};
        ASSERT_EQ(Open(soundfixtures::Collection(c.neutralFirst ? std::vector{neutral, german, french}
                                                                : std::vector{german, neutral, french})
                           .bytes),
                  1);
        EXPECT_EQ(SoundSetLanguage(c.language), c.language);
        // The answer is the play time, not a size in bytes: all three waves have 10 bytes of data.
        // Upper and lower case do not matter.
        EXPECT_EQ(QueryCollectedWaveSize("boom"), c.boom);
        EXPECT_EQ(QueryCollectedWaveSize("ONLY"), c.only);
        EXPECT_EQ(QueryCollectedWaveSize("missing"), 0u);
        EXPECT_EQ(QueryCollectedWaveSize(nullptr), 0u);
    }
}

TEST_F(WaveCollectionTest, AWaveOfOneBlockLoadsWholeAndALongerOneStreams) {
    // 8192 bytes are the most that load into memory; a single byte more makes the wave stream.
    const std::string block = Pattern(8192, 1);
    const std::string longer = Pattern(8193, 2);
    const CollectionFile file = soundfixtures::Collection(
        {{"Whole", 0, 10, block}, {"Long", 0, 20, longer}, {"Narrow", 0, 30, "\x01\xFE\x7F\x80", true}});
    ASSERT_EQ(Open(file.bytes), 1);

    Wave whole = Load("whole");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->nFile, nullptr);
    EXPECT_EQ(whole->header.dwBufferLength, 8192u);
    EXPECT_EQ(whole->dwTotalLength, 8192u);
    EXPECT_EQ(whole->dwLoadedLength, 8192u);
    EXPECT_EQ(BlockBytes(whole->hData, 8192), block);
    EXPECT_STREQ(whole->szName, "whole");  // as passed

    Wave stream = Load("Long");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->hData, nullptr);
    ASSERT_NE(stream->nFile, nullptr);
    EXPECT_EQ(stream->header.dwBufferLength, 8192u);
    EXPECT_EQ(stream->dwTotalLength, 8193u);
    // The start is a position in the whole file, so a reader can seek there without knowing where
    // the record is.
    EXPECT_EQ(stream->dwDataStart, file.dataAt[1]);
    EXPECT_EQ(WaveBytes(*stream), longer);

    // 8-bit samples become byte x 255.
    Wave narrow = Load("narrow");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->dwTotalLength, 8u);
    // The bytes are taken as signed: 0xFE is -2 and gives -510, 0x80 is -128 and gives -32640.
    // Four stored bytes so become eight.
    EXPECT_EQ(BlockBytes(narrow->hData, 8), soundfixtures::Samples({255, -510, 32385, -32640}));
}

TEST_F(WaveCollectionTest, ASavedQuickLoaderReopenedGivesTheSameWaves) {
    const std::vector<CollectedWave> waves = {
        {"Click", 0, 11, Pattern(100, 1)},
        {"Tick", 'G', 22, Pattern(50, 2), true},
        {"Music", 0, 33, Pattern(20000, 3)},                // streams from behind its record
        {"Speech", 0, 44, Pattern(9000, 4), false, false},  // streams from the data file
    };
    const CollectionFile file = soundfixtures::Collection(waves);
    const std::string data = Put("waves.dat", file.bytes);
    const std::string quick = folder_.SystemName("waves.qld");
    // "Tick" is a German wave; without this language neither the first round of loads nor the one
    // after reopening would find it.
    SoundSetLanguage('G');
    ASSERT_EQ(SetWaveCollection(data.c_str(), nullptr), 1);
    std::vector<std::string> before;
    for (const CollectedWave& wave : waves) {
        Wave loaded = Load(wave.name.c_str());
        ASSERT_TRUE(loaded) << wave.name;
        // These bytes, read through the data file alone, are the measure for the loads through the
        // quick loader below.
        before.push_back(WaveBytes(*loaded));
    }
    ASSERT_EQ(SaveQuickLoader(quick.c_str()), 1);
    CloseWaveCollection();

    // Records, the data of the short waves and of the one that follows its
    // record; the other long wave's data stays in the data file.
    const std::string saved = testsupport::ReadFile(folder_ / "waves.qld");
    // The count, four directory entries of 64 bytes, four records of 204 and the data: 21226 bytes
    // in all. "Tick" takes 50 bytes and not 100, so 8-bit data is saved as stored and widened only
    // on loading.
    EXPECT_EQ(saved.size(), 4 + 4 * 64 + 4 * 204 + 100 + 50 + 20000u);
    const std::size_t speechRecord = Get32(saved, soundfixtures::EntryAt(3) + soundfixtures::kEntryPosition);
    // This start still counts from the beginning of the data file, not of the quick loader, so the
    // two files have to be opened together.
    EXPECT_EQ(Get32(saved, speechRecord + record::kDataStart), file.dataAt[3]);

    ASSERT_EQ(SetWaveCollection(data.c_str(), quick.c_str()), 1);
    for (std::size_t i = 0; i < waves.size(); ++i) {
        SCOPED_TRACE(waves[i].name);
        Wave loaded = Load(waves[i].name.c_str());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(WaveBytes(*loaded), before[i]);
        EXPECT_EQ(QueryCollectedWaveSize(waves[i].name.c_str()), waves[i].playTime);
    }

    // A damaged quick loader fails the open.
    std::string damaged = saved;
    // The first four bytes are the number of entries; read as a signed number this is -1.
    Put32(damaged, 0, 0xFFFFFFFFu);
    EXPECT_EQ(SetWaveCollection(data.c_str(), Put("bad.qld", damaged).c_str()), 0);
}

TEST_F(WaveCollectionTest, SaveQuickLoaderRefusesWhatWouldMisplaceOrDestroyData) {
    const CollectionFile file = soundfixtures::Collection({{"Click", 0, 11, Pattern(100, 1)}});
    EXPECT_EQ(SaveQuickLoader(folder_.SystemName("none.qld").c_str()), 0);  // no collection

    const std::string data = Put("waves.dat", file.bytes);
    ASSERT_EQ(SetWaveCollection(data.c_str(), nullptr), 1);
    // The data file itself, under its name and through a link.
    ASSERT_EQ(symlink((folder_ / "waves.dat").c_str(), (folder_ / "link.qld").c_str()), 0);
    // Writing here would destroy the very data the collection reads from. The link has another
    // name, so comparing names would not be enough to notice it.
    EXPECT_EQ(SaveQuickLoader(data.c_str()), 0);
    EXPECT_EQ(SaveQuickLoader(folder_.SystemName("link.qld").c_str()), 0);
    EXPECT_EQ(testsupport::ReadFile(folder_ / "waves.dat"), file.bytes);
    EXPECT_EQ(SaveQuickLoader(folder_.SystemName("no-folder/x.qld").c_str()), 0);

    const std::string quick = folder_.SystemName("waves.qld");
    ASSERT_EQ(SaveQuickLoader(quick.c_str()), 1);
    const std::string saved = testsupport::ReadFile(folder_ / "waves.qld");
    ASSERT_EQ(SetWaveCollection(data.c_str(), quick.c_str()), 1);
    // Opened with a quick loader, the directory's positions are the quick
    // loader's: no second quick loader from them.
    EXPECT_EQ(SaveQuickLoader(folder_.SystemName("other.qld").c_str()), 0);
    // The refusal has to come before the target is opened for writing, or the quick loader in use
    // would be emptied; its bytes are compared below.
    EXPECT_EQ(SaveQuickLoader(quick.c_str()), 0);
    EXPECT_EQ(testsupport::ReadFile(folder_ / "waves.qld"), saved);
}

TEST_F(WaveCollectionTest, DamagedFilesFailTheOpenOrTheLoad) {
    const CollectionFile good =
        soundfixtures::Collection({{"A", 0, 10, Pattern(100, 1)}, {"B", 0, 20, Pattern(9000, 2)}});
    const std::size_t entryA = soundfixtures::EntryAt(0);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int opens;
        bool loadsA;
        bool loadsB;
    };
    // The open checks only the directory: its count, its extent and the end of each name. A count
    // of 1000 would need 64004 bytes, far more than the file has. Records and data are checked
    // when a wave is loaded, so damage there costs that wave alone and the other still loads.
    const Case cases[] = {
        {"no count", [](std::string& b) { b.resize(2); }, 0, false, false},
        {"negative count", [](std::string& b) { Put32(b, 0, 0xFFFFFFFFu); }, 0, false, false},
        {"directory past the end", [](std::string& b) { Put32(b, 0, 1000); }, 0, false, false},
        {"name without terminator", [&](std::string& b) { b.replace(entryA, 52, std::string(52, 'A')); }, 0, false,
         false},
        {"record past the end", [&](std::string& b) { Put32(b, entryA + 52, static_cast<std::uint32_t>(b.size())); }, 1,
         false, true},
        {"record cut by the end",
         [&](std::string& b) { Put32(b, entryA + 52, static_cast<std::uint32_t>(b.size() - 100)); }, 1, false, true},
        {"data past the end", [&](std::string& b) { b.resize(good.dataAt[1] + 100); }, 1, true, false},
        {"length past the end", [&](std::string& b) { Put32(b, good.recordAt[0] + 4, 0x7FFFFFFFu); }, 1, false, true},
        {"empty data", [&](std::string& b) { Put32(b, good.recordAt[0] + 4, 0); }, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the damage of one does not carry over to the next.
        std::string bytes = good.bytes;
        c.damage(bytes);
        ASSERT_EQ(Open(bytes), c.opens);
        EXPECT_EQ(Load("A") != nullptr, c.loadsA);
        EXPECT_EQ(Load("B") != nullptr, c.loadsB);
        if (!c.loadsA) {
            // The raw data comes by another call than the load, and it must refuse the same
            // damage, even when no header is asked for.
            EXPECT_EQ(GetCollectedWaveData("A", nullptr, 0), nullptr);
        }
        // A failed open or load must let go of the mutex on its way out; otherwise the next thread
        // to need it would wait for ever.
        EXPECT_TRUE(MutexIsFree());
        CloseWaveCollection();
    }
}

TEST_F(WaveCollectionTest, CollectedWaveDataIsRawAndItsHeaderAtMostOneRecord) {
    const CollectionFile file =
        soundfixtures::Collection({{"Click", 0, 11, Pattern(100, 1)}, {"Narrow", 0, 22, "\x01\xFE\x7F\x80", true}});
    ASSERT_EQ(Open(file.bytes), 1);

    // The filler shows where the copy ends: of the 300 bytes allowed, only the 204 of the record
    // are written, and the other 116 of the 320 keep 0xAB.
    std::string header(320, '\xAB');
    HGLOBAL narrow = GetCollectedWaveData("narrow", header.data(), 300);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(BlockBytes(narrow, 4), "\x01\xFE\x7F\x80");  // not widened
    // The block is larger than the four bytes of data in it, so its size does not tell the length
    // of the wave.
    EXPECT_EQ(GlobalSize(narrow), 8 + 20u);
    EXPECT_EQ(header.substr(0, 204), file.bytes.substr(file.recordAt[1], 204));
    EXPECT_EQ(header.substr(204), std::string(116, '\xAB'));
    // The block belongs to the caller, who has to free it.
    GlobalFree(narrow);

    std::string small(16, '\xAB');
    HGLOBAL click = GetCollectedWaveData("CLICK", small.data(), 10);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(BlockBytes(click, 100), Pattern(100, 1));
    // With less room than a record, the header is cut to exactly the size given.
    EXPECT_EQ(small.substr(0, 10), file.bytes.substr(file.recordAt[0], 10));
    EXPECT_EQ(small.substr(10), std::string(6, '\xAB'));
    GlobalFree(click);

    EXPECT_EQ(GetCollectedWaveData("missing", header.data(), 204), nullptr);
    EXPECT_TRUE(MutexIsFree());
}

TEST_F(WaveCollectionTest, ListingCopiesTerminatedNamesInTheCurrentLanguage) {
    ASSERT_EQ(Open(soundfixtures::Collection(
                       {{"One", 0, 1, "aa"}, {"Two", 'G', 2, "bb"}, {"Three", 'F', 3, "cc"}, {"four", 0, 4, "dd"}})
                       .bytes),
              1);
    EXPECT_EQ(QueryFilesInCollection(), 4);
    char name[16];
    // With language 0 the listing takes in entries of every language, unlike the lookup by name,
    // which finds only neutral ones then. Names come back in upper case.
    EXPECT_EQ(GetSoundFile(2, name, sizeof name), 1);
    EXPECT_STREQ(name, "THREE");
    SoundSetLanguage('G');
    // The number counts only the entries the language lets through: "THREE" is French and is
    // skipped, so 2 gives "FOUR", the fourth entry of the directory, and 3 is past the end.
    const char* german[] = {"ONE", "TWO", "FOUR"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(GetSoundFile(n, name, sizeof name), 1);
        EXPECT_STREQ(name, german[n]);
    }
    EXPECT_EQ(GetSoundFile(3, name, sizeof name), 0);
    EXPECT_EQ(GetSoundFile(4, name, sizeof name), 0);
    EXPECT_EQ(GetSoundFile(-1, name, sizeof name), 0);

    // Cut to the buffer and terminated within it.
    std::string buffer(8, '\xAB');
    EXPECT_EQ(GetSoundFile(0, buffer.data(), 3), 1);
    // Room for three means two letters and the terminator. The expected text is given with its
    // length because it has a zero byte inside.
    EXPECT_EQ(buffer, std::string("ON\0\xAB\xAB\xAB\xAB\xAB", 8));
    buffer.assign(8, '\xAB');
    // This call numbers all entries whatever the language, so 2 is the French "THREE" although 'G'
    // is set. It answers the full length of the name, 5, even when the copy is cut.
    EXPECT_EQ(QuerySoundName(2, buffer.data(), 3), 5);
    EXPECT_EQ(buffer, std::string("TH\0\xAB\xAB\xAB\xAB\xAB", 8));
    EXPECT_EQ(QuerySoundName(3, name, sizeof name), 4);
    EXPECT_STREQ(name, "FOUR");
    EXPECT_EQ(QuerySoundName(4, name, sizeof name), 0);
    EXPECT_EQ(QuerySoundName(-1, name, sizeof name), 0);
    // A buffer without room for the terminator gets 0, the same answer as a number out of range.
    EXPECT_EQ(QuerySoundName(0, name, 0), 0);
}

TEST_F(WaveCollectionTest, ClosingForgetsTheCollectionAndCutsOffItsStreams) {
    ASSERT_EQ(Open(soundfixtures::Collection({{"Long", 0, 5, Pattern(9000, 1)}}).bytes), 1);
    // At 9000 bytes the wave is over one block, so its record depends on the collection's file
    // after loading.
    Wave stream = Load("long");
    ASSERT_TRUE(stream);
    CloseWaveCollection();
    EXPECT_EQ(QueryFilesInCollection(), 0);
    EXPECT_EQ(Load("long"), nullptr);
    EXPECT_EQ(QueryCollectedWaveSize("long"), 0u);
    // The loaded record's file is closed: reading through it fails.
    EXPECT_FALSE(stream->nFile->IsOpen());
    EXPECT_EQ(FileBytes(stream->nFile, stream->dwDataStart, 16), "");

    // Opening another collection replaces an open one.
    ASSERT_EQ(Open(soundfixtures::Collection({{"A", 0, 1, "aa"}, {"B", 0, 2, "bb"}}).bytes), 1);
    ASSERT_EQ(SetWaveCollection(Put("other.dat", soundfixtures::Collection({{"C", 0, 3, "cc"}}).bytes).c_str(), ""), 1);
    EXPECT_EQ(QueryFilesInCollection(), 1);
    EXPECT_EQ(QueryCollectedWaveSize("c"), 3u);
    // A failed open does not bring back the collection that was open before: nothing is open
    // afterwards.
    EXPECT_EQ(SetWaveCollection(folder_.SystemName("missing.dat").c_str(), nullptr), 0);
    EXPECT_EQ(QueryFilesInCollection(), 0);
}

// Collection waves played on the fake device: what the output carries is the
// wave's data, streamed from behind its record or from the data file, in
// 16 bits or widened from 8 (the last sample of a short last refill is 0).
TEST(CollectedWavePlayback, StreamedAndWholeWavesSoundAsStored) {
    soundtest::SoundRig rig;
    // Three full blocks and 100 bytes more, so the stream has to be refilled several times and
    // ends in a short piece.
    const std::string music = Pattern(3 * 8192 + 100, 1);
    // Widened, these 6000 samples come to 12000 bytes, more than one block, so this wave streams
    // as well.
    const std::string narrow = Pattern(6000, 2);
    std::vector<std::int16_t> widened;
    // The cast to signed char matters where plain char is unsigned: 0xFE would otherwise count as
    // 254 instead of -2.
    for (char byte : narrow) widened.push_back(static_cast<std::int16_t>(static_cast<signed char>(byte) * 255));
    widened.back() = 0;
    const std::string click = Pattern(1000, 3);
    const CollectionFile file = soundfixtures::Collection(
        {{"Music", 0, 1, music}, {"Narrow", 0, 2, narrow, true, false}, {"Click", 0, 3, click}});
    soundtest::WriteFile(rig.folder() / "waves.dat", file.bytes);
    ASSERT_EQ(SetWaveCollection(rig.folder().SystemName("waves.dat").c_str(), nullptr), 1);
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);

    const struct {
        const char* name;
        std::string sound;
    } cases[] = {{"music", music}, {"narrow", soundfixtures::Samples(widened)}, {"click", click}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wave wave = Load(c.name);
        ASSERT_TRUE(wave);
        const int id = PlayMemoryWave(wave.get());
        ASSERT_NE(id, 0);
        // The blocks are filled by this call on the test's own thread, so the queue can be read
        // right after it.
        soundlib::ReadBlocks();
        std::string output;
        for (std::size_t i = 0; i < rig.fake().Queued(); ++i) {
            const std::vector<BYTE> block = rig.fake().QueuedBlock(i);
            output.append(block.begin(), block.end());
        }
        // Checked first so that both substr calls below start within the output; past its end they
        // would throw.
        ASSERT_GE(output.size(), c.sound.size() + 2);
        EXPECT_EQ(output.substr(0, c.sound.size()), c.sound);
        EXPECT_EQ(output.substr(c.sound.size() + 1, 2), std::string(2, '\0'));  // silence after the end
        // The next case reads from the first queued block on, so this wave must be out of the
        // output before that one starts.
        StopPlayingMemoryWave(id, 0);
    }
    // This test does not use the fixture above, so it has to close the collection itself.
    CloseWaveCollection();
}

}  // namespace
