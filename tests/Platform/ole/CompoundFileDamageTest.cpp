// Damaged compound files are refused with STG_E_DOCFILECORRUPT, from a
// file and from lock bytes that note every read past their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

// Lock bytes over a string that remember whether anything asked for bytes
// beyond the end.
class StringLockBytes final : public platform::com::ComObject<ILockBytes> {
public:
    explicit StringLockBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    bool ReadPastEnd() const { return readPastEnd_; }

    // Asking for bytes beyond the end still succeeds, with a short count, so only the flag shows
    // the overrun. With 300 bytes held, a read of 512 at offset 0 sets the flag, copies 300 bytes
    // and returns S_OK. A read ending exactly at the last byte leaves the flag alone.
    HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) override {
        if (offset.QuadPart + cb > bytes_.size()) readPastEnd_ = true;
        const std::size_t n =
            offset.QuadPart >= bytes_.size() ? 0 : std::min<std::size_t>(cb, bytes_.size() - offset.QuadPart);
        std::memcpy(pv, bytes_.data() + offset.QuadPart, n);
        *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    // Writing and resizing are refused, so the damaged image stays as the case made it.
    HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER, const void*, ULONG, ULONG*) override {
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    // The name pointer stays null whatever the flag asks for, so the caller has no name to free.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        *stat = STATSTG{};
        stat->type = STGTY_LOCKBYTES;
        stat->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }

private:
    std::string bytes_;
    bool readPastEnd_ = false;
};

// Copies the value in the machine's own byte order, which matches the file's on little-endian
// machines. All four bytes must already lie within the string.
void Put32(std::string& file, std::size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); }
// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048. Holds for
// 512-byte sectors only.
std::size_t SectorAt(uint32_t sector) { return (sector + 1) * 512; }

// Where the parts of the sample file lie.
struct Sample {
    std::string file;
    // Searches just the first directory sector, whose four 128-byte entries are enough for the
    // root, "big", "small" and "dir". The length at offset 64 counts bytes with the terminator, 8
    // for "big", and keeps a mere prefix from matching. The remainder drops the two bytes after
    // that 16-bit field, which the 32-bit read also picks up.
    std::size_t EntryOf(const std::u16string& name) const {
        const std::size_t directory = SectorAt(Get32(file, 48));
        for (std::size_t at = directory; at < directory + 512; at += 128)
            if (std::memcmp(file.data() + at, name.data(), name.size() * 2) == 0 &&
                Get32(file, at + 64) % 0x10000 == (name.size() + 1) * 2)
                return at;
        ADD_FAILURE() << "no such entry";
        return 0;
    }
    // The entry's index in the directory, the form in which sibling and child links name it: an
    // entry 256 bytes in has id 2.
    uint32_t IdOf(const std::u16string& name) const {
        return static_cast<uint32_t>((EntryOf(name) - SectorAt(Get32(file, 48))) / 128);
    }
    // Looks in the first FAT sector, named at header offset 76. It holds 128 links of 4 bytes, so
    // the sector number must be below 128.
    std::size_t FatEntry(uint32_t sector) const { return SectorAt(Get32(file, 76)) + 4 * sector; }
    std::size_t MiniFatEntry(uint32_t sector) const { return SectorAt(Get32(file, 60)) + 4 * sector; }
};

// A file with a 5,000-byte stream "big", a 100-byte stream "small" in the
// mini stream and an empty storage "dir".
Sample MakeSample(const std::string& path) {
    {
        // No commit is made here: the changes are written when the storages are released, so this
        // block must end before the file is read back.
        Ref<IStorage> root;
        EXPECT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
        EXPECT_EQ(WriteStream(root.get(), u"big", Pattern(5000, 1)), S_OK);
        EXPECT_EQ(WriteStream(root.get(), u"small", Pattern(100, 2)), S_OK);
        Ref<IStorage> dir;
        EXPECT_EQ(root->CreateStorage(W(u"dir"), kCreate, 0, 0, &dir), S_OK);
    }
    return Sample{testsupport::ReadFile(path)};
}

// Opens the bytes and reads every stream: the first failure.
HRESULT OpenAndReadAll(IStorage* root) {
    // Covers the streams directly under the given storage and doesn't descend into child storages.
    // That is enough for the sample, whose "dir" is empty.
    for (const Element& e : Elements(root))
        if (e.type == STGTY_STREAM && ReadStream(root, e.name).size() != e.size) return STG_E_READFAULT;
    return S_OK;
}

TEST(CompoundFileDamage, DamagedFilesAreRefusedWithoutReadingPastTheEnd) {
    testsupport::TempFolder folder;
    const Sample sample = MakeSample(folder / "sample.cfb");
    // In a directory entry the first sector is at offset 116 and the size at 120. The check for
    // 5000 below confirms these offsets before any damage relies on them.
    const uint32_t bigStart = Get32(sample.file, sample.EntryOf(u"big") + 116);
    const uint32_t smallStart = Get32(sample.file, sample.EntryOf(u"small") + 116);
    ASSERT_EQ(Get32(sample.file, sample.EntryOf(u"big") + 120), 5000u);

    // Each damage finds its offsets in the intact sample, or in the copy before changing it, and
    // then edits only the copy.
    struct Case {
        const char* what;
        std::function<void(const Sample&, std::string&)> damage;
    };
    // "big" fills ten sectors, 5,120 bytes, and "small" two mini sectors of 64, 128 bytes, so
    // sizes 5121 and 129 are one byte too many. The FAT loop sends the fourth sector of "big" back
    // to its second, and bigStart + 9 is its last sector, where the chain should end.
    const Case cases[] = {
        {"cut header", [](const Sample&, std::string& f) { f.resize(300); }},
        {"cut before the FAT", [](const Sample&, std::string& f) { f.resize(f.size() - 512); }},
        {"FAT loop", [&](const Sample& s, std::string& f) { Put32(f, s.FatEntry(bigStart + 3), bigStart + 1); }},
        {"FAT link into the FAT",
         [&](const Sample& s, std::string& f) { Put32(f, s.FatEntry(bigStart + 9), Get32(f, 76)); }},
        {"mini FAT loop", [&](const Sample& s, std::string& f) { Put32(f, s.MiniFatEntry(smallStart), smallStart); }},
        {"sibling loop",
         [](const Sample&, std::string& f) {
             // The root is entry 0, and its child link at offset 76 names the top of the tree of
             // its elements. Pointing that entry's left link, at offset 68, to itself makes a walk
             // of the tree endless.
             const uint32_t top = Get32(f, SectorAt(Get32(f, 48)) + 76);
             Put32(f, SectorAt(Get32(f, 48)) + 128 * top + 68, top);
         }},
        {"child leads back to the root", [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"dir") + 76, 0); }},
        {"two parents", [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"dir") + 76, s.IdOf(u"small")); }},
        {"sector past the end", [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"big") + 116, 100); }},
        {"mini sector past the end", [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"small") + 116, 50); }},
        {"size beyond its chain", [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"big") + 120, 5121); }},
        {"mini size beyond its chain",
         [](const Sample& s, std::string& f) { Put32(f, s.EntryOf(u"small") + 120, 129); }},
        {"directory in the FAT's sector", [](const Sample&, std::string& f) { Put32(f, 48, Get32(f, 76)); }},
        {"FAT count beyond the file", [](const Sample&, std::string& f) { Put32(f, 44, 1000); }},
        {"bad name length", [](const Sample& s, std::string& f) { f[s.EntryOf(u"small") + 64] = 70; }},
        {"unused entry in the tree", [](const Sample& s, std::string& f) { f[s.EntryOf(u"small") + 66] = 0; }},
        {"sector size", [](const Sample&, std::string& f) { f[30] = 10; }},
        {"byte order", [](const Sample&, std::string& f) { f[28] = 0; }},
        {"first entry not the root", [](const Sample&, std::string& f) { f[SectorAt(Get32(f, 48)) + 66] = 1; }},
        {"two entries of one name",
         [](const Sample& s, std::string& f) {
             // The 66 bytes are the 64-byte name field and its 2-byte length. Type and links stay,
             // so "dir" is still a storage but now bears the name "big".
             f.replace(s.EntryOf(u"dir"), 66, f.substr(s.EntryOf(u"big"), 66));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that damages don't add up.
        std::string damaged = sample.file;
        c.damage(sample, damaged);
        testsupport::WriteFile(folder / "damaged.cfb", damaged);
        Ref<IStorage> root;
        HRESULT hr = StgOpenStorage(W(Wide(folder / "damaged.cfb")), nullptr, kRead, nullptr, 0, &root);
        // OpenAndReadAll itself returns only S_OK or STG_E_READFAULT, so the expected code has to
        // come from the open call.
        if (SUCCEEDED(hr)) hr = OpenAndReadAll(root.get());
        EXPECT_EQ(hr, STG_E_DOCFILECORRUPT);
        root.Reset();

        auto* bytes = new StringLockBytes(damaged);
        // The test's own reference keeps the object alive until ReadPastEnd has been asked, even
        // when the open fails or root has let go of it.
        bytes->AddRef();
        hr = StgOpenStorageOnILockBytes(bytes, nullptr, STGM_PRIORITY, nullptr, 0, &root);
        if (SUCCEEDED(hr)) hr = OpenAndReadAll(root.get());
        EXPECT_EQ(hr, STG_E_DOCFILECORRUPT);
        EXPECT_FALSE(bytes->ReadPastEnd());
        root.Reset();
        bytes->Release();
    }

    // The undamaged sample passes the same checks.
    Ref<IStorage> root;
    // Without this, a reader that refused every file would pass all the cases above.
    ASSERT_EQ(StgOpenStorage(W(Wide(folder / "sample.cfb")), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(OpenAndReadAll(root.get()), S_OK);
}

// Storages nest at most 256 deep in files that are read.
TEST(CompoundFileDamage, NestingIsBounded) {
    testsupport::TempFolder folder;
    for (int depth : {256, 257}) {
        SCOPED_TRACE(depth);
        const std::string path = folder / ("nested" + std::to_string(depth) + ".cfb");
        {
            Ref<IStorage> root;
            ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
            // Holds every level open while the next is created, since parent is a plain pointer
            // into it. The whole chain is released before root at the end of the block.
            std::vector<Ref<IStorage>> chain(static_cast<std::size_t>(depth));
            IStorage* parent = root.get();
            for (Ref<IStorage>& child : chain) {
                // Creating 257 levels must succeed too: the limit is tested on opening alone.
                ASSERT_EQ(parent->CreateStorage(W(u"d"), kCreate, 0, 0, &child), S_OK);
                parent = child.get();
            }
        }
        Ref<IStorage> root;
        // The root isn't counted: 256 storages below it still open, and one more makes the whole
        // file refused.
        EXPECT_EQ(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root),
                  depth == 256 ? S_OK : STG_E_DOCFILECORRUPT);
    }
}

}  // namespace
