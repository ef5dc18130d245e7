// Compound files exchanged with libgsf, the peer reader and writer of the
// format: it reads what we write, we read what it writes (512- and
// 4,096-byte sectors), and a version 4 file built byte by byte keeps its
// version when we change it.
#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

// The whole input, read through libgsf.
std::string GsfBytes(GsfInput* input) {
    std::string bytes(static_cast<std::size_t>(gsf_input_size(input)), '\0');
    if (!bytes.empty() && gsf_input_read(input, bytes.size(), reinterpret_cast<guint8*>(bytes.data())) == nullptr)
        return "<error>";
    return bytes;
}

// Every stream of a file as libgsf sees it: "dir/name" -> bytes.
void GsfCollect(GsfInfile* dir, const std::string& prefix, std::map<std::string, std::string>& out) {
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        const std::string name = prefix + gsf_input_name(child);
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0)
            GsfCollect(GSF_INFILE(child), name + "/", out);
        else
            out[name] = GsfBytes(child);
        g_object_unref(child);
    }
}

std::map<std::string, std::string> GsfRead(const std::string& path) {
    std::map<std::string, std::string> out;
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (input == nullptr) {
        g_clear_error(&error);
        return out;
    }
    GsfInfile* ole = gsf_infile_msole_new(input, &error);
    if (ole != nullptr) {
        GsfCollect(ole, "", out);
        g_object_unref(ole);
    } else {
        out["<error>"] = error != nullptr ? error->message : "";
        g_clear_error(&error);
    }
    g_object_unref(input);
    return out;
}

// Writes a file with libgsf: "dir/name" -> bytes (one level of folders).
void GsfWrite(const std::string& path, unsigned sectorSize, const std::map<std::string, std::string>& streams) {
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(path.c_str(), &error);
    ASSERT_NE(file, nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new_full(file, sectorSize, 64);
    ASSERT_NE(ole, nullptr);
    std::map<std::string, GsfOutput*> dirs;
    for (const auto& [name, bytes] : streams) {
        GsfOutfile* parent = ole;
        std::string leaf = name;
        if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
            const std::string dir = name.substr(0, slash);
            if (dirs.count(dir) == 0) dirs[dir] = gsf_outfile_new_child(ole, dir.c_str(), TRUE);
            parent = GSF_OUTFILE(dirs[dir]);
            leaf = name.substr(slash + 1);
        }
        GsfOutput* child = gsf_outfile_new_child(parent, leaf.c_str(), FALSE);
        ASSERT_TRUE(gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data())));
        gsf_output_close(child);
        g_object_unref(child);
    }
    for (auto& [dir, output] : dirs) {
        gsf_output_close(output);
        g_object_unref(output);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(file);
}

// Every stream of a storage through our layer: "dir/name" -> bytes.
void OurCollect(IStorage* storage, const std::string& prefix, std::map<std::string, std::string>& out) {
    for (const Element& e : Elements(storage)) {
        const std::string name = prefix + std::string(e.name.begin(), e.name.end());
        if (e.type == STGTY_STORAGE) {
            Ref<IStorage> child;
            ASSERT_EQ(storage->OpenStorage(W(e.name), nullptr, kRead, nullptr, 0, &child), S_OK);
            OurCollect(child.get(), name + "/", out);
        } else {
            out[name] = ReadStream(storage, e.name);
        }
    }
}

std::map<std::string, std::string> OurRead(const std::string& path) {
    std::map<std::string, std::string> out;
    Ref<IStorage> root;
    const HRESULT hr = StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root);
    if (FAILED(hr)) {
        out["<error>"] = std::to_string(hr);
        return out;
    }
    OurCollect(root.get(), "", out);
    return out;
}

// Streams of every kind: empty, mini-stream sized, at the cut-off, large,
// in a folder.
std::map<std::string, std::string> SampleStreams() {
    return {{"Scripts/color.strings", Pattern(44960, 1)},
            {"Scripts/a.Page", Pattern(4095, 2)},
            {"Scripts/b.seq", Pattern(4096, 3)},
            {"small", Pattern(100, 4)},
            {"empty", ""},
            {"large", Pattern(300000, 5)}};
}

class CompoundFileInterop : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
};

TEST_F(CompoundFileInterop, LibgsfReadsWhatWeWrite) {
    const std::string path = folder_ / "ours.cfb";
    const auto streams = SampleStreams();
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
        Ref<IStorage> scripts;
        ASSERT_EQ(root->CreateStorage(W(u"Scripts"), kCreate, 0, 0, &scripts), S_OK);
        for (const auto& [name, bytes] : streams) {
            const bool inFolder = name.rfind("Scripts/", 0) == 0;
            ASSERT_EQ(WriteStream(inFolder ? scripts.get() : root.get(), Wide(inFolder ? name.substr(8) : name), bytes),
                      S_OK);
        }
        // Enough elements for a directory of several sectors and a tree of
        // several levels.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(WriteStream(scripts.get(), Wide("n" + std::to_string(i)), std::string(i, 'x')), S_OK);
    }
    auto expected = streams;
    for (int i = 0; i < 40; ++i) expected["Scripts/n" + std::to_string(i)] = std::string(i, 'x');
    EXPECT_EQ(GsfRead(path), expected);
    EXPECT_EQ(testsupport::ReadFile(path)[26], 3);
}

TEST_F(CompoundFileInterop, WeReadWhatLibgsfWrites) {
    for (unsigned sectorSize : {512u, 4096u}) {
        SCOPED_TRACE(sectorSize);
        const std::string path = folder_ / ("gsf" + std::to_string(sectorSize) + ".cfb");
        const auto streams = SampleStreams();
        GsfWrite(path, sectorSize, streams);
        const std::string file = testsupport::ReadFile(path);
        ASSERT_GT(file.size(), 512u);
        EXPECT_EQ(static_cast<unsigned>(1u << static_cast<unsigned char>(file[30])), sectorSize);
        EXPECT_EQ(OurRead(path), streams);
    }
}

// The order in which a chain of n units is laid out again: runs of 1, 2 and
// 3 units, the runs in reverse order, so that no run continues the one
// before it (0..11 becomes 9 10 11, 7 8, 6, 3 4 5, 1 2, 0).
std::vector<std::size_t> ScatteredOrder(std::size_t n) {
    std::vector<std::vector<std::size_t>> runs;
    for (std::size_t at = 0, length = 1; at < n; at += length, length = length % 3 + 1) {
        runs.emplace_back();
        for (std::size_t i = at; i < std::min(n, at + length); ++i) runs.back().push_back(i);
    }
    std::vector<std::size_t> order;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) order.insert(order.end(), run->begin(), run->end());
    return order;
}

// Lays a chain of a version 3 file out again in the same units, scattered:
// `unitAt(u)` is where unit u's bytes lie, `linkAt(u)` where its link lies,
// `startAt` where the chain's first unit is named.
void Scatter(std::string& f, std::size_t unitBytes, std::size_t startAt,
             const std::function<std::size_t(uint32_t)>& unitAt, const std::function<std::size_t(uint32_t)>& linkAt) {
    std::vector<uint32_t> units;
    for (uint32_t u = Get32(f, startAt); u != 0xFFFFFFFE; u = Get32(f, linkAt(u))) units.push_back(u);
    std::vector<std::string> bytes;
    for (uint32_t u : units) bytes.push_back(f.substr(unitAt(u), unitBytes));
    const std::vector<std::size_t> order = ScatteredOrder(units.size());
    // Unit i of the chain goes where unit order[i] was.
    auto put32 = [&f](std::size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    put32(startAt, units[order[0]]);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const uint32_t place = units[order[i]];
        f.replace(unitAt(place), unitBytes, bytes[i]);
        put32(linkAt(place), i + 1 < units.size() ? units[order[i + 1]] : 0xFFFFFFFE);
    }
}

// Chains that do not lie in one piece (the directory, the mini stream, a
// stream in it and a large stream, each in runs out of order) are read the
// same by us and by libgsf, whole and from any offset.
TEST_F(CompoundFileInterop, ScatteredChainsReadFromAnyOffset) {
    const std::string path = folder_ / "scattered.cfb";
    const std::map<std::string, std::string> streams{
        {"big", Pattern(6000, 1)}, {"m0", Pattern(300, 2)}, {"m1", Pattern(300, 3)}, {"m2", Pattern(300, 4)}};
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
        for (const auto& [name, bytes] : streams) ASSERT_EQ(WriteStream(root.get(), Wide(name), bytes), S_OK);
        Ref<IStorage> dir;
        ASSERT_EQ(root->CreateStorage(W(u"dir"), kCreate, 0, 0, &dir), S_OK);
    }
    std::string f = testsupport::ReadFile(path);
    ASSERT_EQ(Get32(f, 44), 1u);  // one FAT sector, named in the header
    const auto sectorAt = [](uint32_t s) { return std::size_t{s + 1} * 512; };
    const auto fatAt = [&f, sectorAt](uint32_t s) { return sectorAt(Get32(f, 76)) + 4 * std::size_t{s}; };
    const std::size_t directory = sectorAt(Get32(f, 48));
    const auto entryOf = [&f, directory](const std::u16string& name) {
        for (std::size_t at = directory; at < directory + 2 * 512; at += 128)
            if (std::memcmp(&f[at], name.data(), name.size() * 2) == 0 && f[at + 64] == char((name.size() + 1) * 2))
                return at;
        ADD_FAILURE() << "no entry";
        return directory;
    };
    // Mini sectors first, while the mini stream still lies in one piece.
    const std::size_t miniStream = sectorAt(Get32(f, directory + 116));
    Scatter(
        f, 64, entryOf(u"m1") + 116, [&](uint32_t u) { return miniStream + 64 * std::size_t{u}; },
        [&](uint32_t u) { return sectorAt(Get32(f, 60)) + 4 * std::size_t{u}; });
    const std::size_t bigStart = entryOf(u"big") + 116;
    Scatter(f, 512, bigStart, sectorAt, fatAt);
    Scatter(f, 512, directory + 116, sectorAt, fatAt);  // the mini stream
    Scatter(f, 512, 48, sectorAt, fatAt);               // the directory
    ASSERT_NE(Get32(f, 48), 0u);
    testsupport::WriteFile(path, f);

    EXPECT_EQ(GsfRead(path), streams);
    EXPECT_EQ(OurRead(path), streams);

    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root), S_OK);
    for (const auto& [name, bytes] : streams) {
        SCOPED_TRACE(name);
        Ref<IStream> stream;
        ASSERT_EQ(root->OpenStream(W(Wide(name)), nullptr, kRead, 0, &stream), S_OK);
        for (std::size_t at : {0, 1, 63, 64, 65, 200, 511, 512, 513, 1535, 1536, 3000, 5999}) {
            if (at >= bytes.size()) continue;
            for (std::size_t length : {1, 63, 512, 1025, 6000}) {
                LARGE_INTEGER to;
                to.QuadPart = static_cast<LONGLONG>(at);
                ASSERT_EQ(stream->Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
                std::string part(length, '\0');
                ULONG got = 0;
                ASSERT_EQ(stream->Read(part.data(), static_cast<ULONG>(length), &got), S_OK);
                part.resize(got);
                EXPECT_EQ(part, bytes.substr(at, length)) << at << "+" << length;
            }
        }
    }
}

// A version 4 file built byte by byte: header (4,096 bytes), FAT, directory,
// mini FAT, mini stream, and a 5,000-byte stream in two sectors.
std::string Version4File() {
    constexpr std::size_t kSector = 4096;
    std::string file(kSector * 7, '\0');
    auto put16 = [&file](std::size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    auto put32 = [&file](std::size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    auto sector = [](uint32_t s) { return (s + 1) * kSector; };
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(&file[0], signature, 8);
    put16(24, 0x3E);
    put16(26, 4);
    put16(28, 0xFFFE);
    put16(30, 12);
    put16(32, 6);
    put32(40, 1);           // directory sectors
    put32(44, 1);           // FAT sectors
    put32(48, 1);           // first directory sector
    put32(56, 4096);        // mini stream cut-off
    put32(60, 2);           // first mini FAT sector
    put32(64, 1);           // mini FAT sectors
    put32(68, 0xFFFFFFFE);  // no DIFAT
    put32(76, 0);           // the FAT is sector 0
    for (int i = 1; i < 109; ++i) put32(76 + 4 * i, 0xFFFFFFFF);
    // FAT: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-5 "Big".
    for (uint32_t i = 0; i < 1024; ++i) put32(sector(0) + 4 * i, 0xFFFFFFFF);
    const uint32_t fat[] = {0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 5, 0xFFFFFFFE};
    for (uint32_t i = 0; i < 6; ++i) put32(sector(0) + 4 * i, fat[i]);
    // Mini FAT: "Small" in mini sectors 0-1.
    for (uint32_t i = 0; i < 1024; ++i) put32(sector(2) + 4 * i, 0xFFFFFFFF);
    put32(sector(2), 1);
    put32(sector(2) + 4, 0xFFFFFFFE);
    // Directory: root (child 1), "Small" (left 2), "Big".
    auto entry = [&](uint32_t id, const std::u16string& name, uint8_t type, uint32_t left, uint32_t right,
                     uint32_t child, uint32_t start, uint64_t size) {
        const std::size_t at = sector(1) + 128 * id;
        for (std::size_t i = 0; i < name.size(); ++i) put16(at + 2 * i, name[i]);
        put16(at + 64, static_cast<uint16_t>((name.size() + 1) * 2));
        file[at + 66] = static_cast<char>(type);
        file[at + 67] = 1;
        put32(at + 68, left);
        put32(at + 72, right);
        put32(at + 76, child);
        put32(at + 116, start);
        std::memcpy(&file[at + 120], &size, 8);
    };
    for (uint32_t id = 3; id < 32; ++id) entry(id, u"", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    entry(0, u"Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, 128);
    entry(1, u"Small", 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0, 100);
    entry(2, u"Big", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 4, 5000);
    file.replace(sector(3), 100, Pattern(100, 11));
    file.replace(sector(4), 5000, Pattern(5000, 12));
    return file;
}

TEST_F(CompoundFileInterop, Version4FilesAreReadAndKeepTheirVersion) {
    const std::string path = folder_ / "v4.cfb";
    testsupport::WriteFile(path, Version4File());
    const std::map<std::string, std::string> original{{"Small", Pattern(100, 11)}, {"Big", Pattern(5000, 12)}};
    EXPECT_EQ(OurRead(path), original);
    EXPECT_EQ(GsfRead(path), original);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"Added", Pattern(7000, 13)), S_OK);
    }
    const std::string file = testsupport::ReadFile(path);
    EXPECT_EQ(file[26], 4);
    EXPECT_EQ(file.size() % 4096, 0u);
    auto changed = original;
    changed["Added"] = Pattern(7000, 13);
    EXPECT_EQ(OurRead(path), changed);
    EXPECT_EQ(GsfRead(path), changed);
}

}  // namespace
