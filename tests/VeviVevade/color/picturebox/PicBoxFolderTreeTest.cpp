/*
 * Runs picture boxes on a real temporary folder and checks their work both through the box and on
 * disk. Pictures and masks are made in memory, stored with AddFile, then read back, renamed,
 * deleted or searched for, while std::filesystem shows which files the box really left. Each test
 * builds its own TreeBox, so no files carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "tests/VeviVevade/color/picturebox/PicBoxTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picboxtest;
using testsupport::TempFolder;

// A box on a folder tree ("<folder>/album_wy/Pictures/...").
struct TreeBox {
    // Declared before the box because members are destroyed in reverse order: the box goes first,
    // while its folder object still exists.
    TempFolder folder;
    std::unique_ptr<wyPicBox> box;
    explicit TreeBox(bool fileMode = false) {
        std::string path = folder / "album";
        // The box is given its path with backslashes, while the checks on disk use forward
        // slashes. The box keeps its files under "album_wy", not under the "album" passed here.
        std::replace(path.begin(), path.end(), '/', '\\');
        box = std::make_unique<wyPicBox>(path.c_str(), true, fileMode, false);
    }
    std::string Pictures(const std::string& name = "") const { return folder / ("album_wy/Pictures/" + name); }
};

TEST(PicBoxFolderTree, StoreReplacesRenamesAndDeletesFiles) {
    TreeBox t;
    ASSERT_NE(t.box->GetPictures(), nullptr);
    const DibPtr first = MakeDib(8, 6, 24, 1);
    const DibPtr second = MakeDib(9, 7, 24, 2);
    const DibPtr mask = MakeDib(9, 7, 8, 3);
    PicBoxPicture p;
    p.name = "pic";
    p.picture = first.get();
    ASSERT_TRUE(t.box->AddFile(p));
    p.picture = second.get();
    p.mask = mask.get();
    ASSERT_TRUE(t.box->AddFile(p));
    // One file under the name, nothing staged left over.
    std::vector<std::string> files;
    // A temporary file left by the second AddFile would appear here as an extra name, and a
    // picture added instead of replaced as a second entry.
    for (const auto& entry : std::filesystem::directory_iterator(t.Pictures()))
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"pic"});
    EXPECT_EQ(DibBytes(Load(*t.box, "pic").picture.get()), DibBytes(second.get()));

    t.box->RenamePicture("pic", "renamed", nullptr);
    EXPECT_EQ(Load(*t.box, "pic").picture, nullptr);
    // The mask must move along with the picture under the new name.
    const Loaded renamed = Load(*t.box, "renamed");
    ASSERT_NE(renamed.picture, nullptr);
    EXPECT_NE(renamed.mask, nullptr);
    // From inside Pictures this name would lead one level up, to album_wy/escaped, which is the
    // path checked next. The picture must still be there as "renamed" afterwards.
    t.box->RenamePicture("renamed", "..\\escaped", nullptr);  // refused
    EXPECT_FALSE(std::filesystem::exists(t.folder / "album_wy/escaped"));

    EXPECT_TRUE(t.box->PictureExists("renamed", nullptr));
    t.box->DeletePicture("renamed", nullptr);
    EXPECT_FALSE(t.box->PictureExists("renamed", nullptr));
    EXPECT_EQ(Load(*t.box, "renamed").picture, nullptr);
}

TEST(PicBoxFolderTree, LooseSearchMatchesOnlyAroundItsOwnWildcard) {
    TreeBox t(true);
    ASSERT_TRUE(t.box->IsFileMode());
    const DibPtr picture = MakeDib(4, 4, 24);
    PicBoxPicture p;
    p.name = "photo-123";
    p.picture = picture.get();
    p.jpeg = 1;  // no mask: a file "photo-123.JPG"
    ASSERT_TRUE(t.box->AddFile(p));
    ASSERT_TRUE(std::filesystem::exists(t.Pictures("photo-123.JPG")));
    testsupport::WriteFile(t.Pictures("photo-9.inf"), "info");

    // "photo-9" finds photo-123.JPG although the digits differ, and "PHOTO-1" shows that case is
    // ignored. "photo" without the dash finds nothing. A * or ? in the asked name is no wildcard:
    // as a pattern "ph*-1" would fit the start of the file's name. The photo-9.inf written above
    // must not be returned for the type JPG.
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"photo-9", true}, {"PHOTO-1", true}, {"photo", false}, {"ph*-1", false}, {"p?oto-1", false}};
    for (const auto& c : cases) {
        PicBoxStreamInfo info;
        StreamPtr stream(t.box->FindPictureStream(c.name, "JPG", info));
        EXPECT_EQ(stream != nullptr, c.found) << c.name;
        if (stream) {
            EXPECT_NE(std::string(info.path).find("photo-123.JPG"), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(t.box->GetFileSize("photo-123"),
              static_cast<int>(std::filesystem::file_size(t.Pictures("photo-123.JPG"))));
    EXPECT_EQ(t.box->GetFileSize("none"), -1);
}

TEST(PicBoxFolderTree, ImageFileInfoCopiesTheAskedPart) {
    TreeBox t;
    const DibPtr picture = MakeDib(6, 5, 24, 1);
    const DibPtr mask = MakeDib(6, 5, 8, 2);
    PicBoxPicture p;
    p.name = "pm";
    p.picture = picture.get();
    p.mask = mask.get();
    ASSERT_TRUE(t.box->AddFile(p));

    char buffer[64];
    bool wantPicture = true, wantMask = false;
    // Goes in as the room in the buffer and comes back as the full size of the part, even when
    // less was copied. The picture's rows alone take 100 bytes (18 padded to 20, five times), so
    // only its first 64 bytes arrive.
    int length = sizeof buffer;
    ASSERT_TRUE(t.box->GetImageFileInfo("pm", &wantPicture, &wantMask, &length, buffer, nullptr));
    EXPECT_EQ(length, static_cast<int>(DibSize(picture.get())));
    EXPECT_EQ(std::string(buffer, sizeof buffer), DibBytes(picture.get()).substr(0, sizeof buffer));

    wantPicture = false;
    wantMask = true;
    // The call before overwrote the length with the picture's size, so the buffer's room has to be
    // set again.
    length = sizeof buffer;
    ASSERT_TRUE(t.box->GetImageFileInfo("pm", &wantPicture, &wantMask, &length, buffer, nullptr));
    EXPECT_EQ(length, static_cast<int>(DibSize(mask.get())));
    EXPECT_EQ(std::string(buffer, sizeof buffer), DibBytes(mask.get()).substr(0, sizeof buffer));

    // Exactly one part must be asked for; both at once or neither is refused.
    for (bool both : {true, false}) {
        wantPicture = wantMask = both;
        length = sizeof buffer;
        EXPECT_FALSE(t.box->GetImageFileInfo("pm", &wantPicture, &wantMask, &length, buffer, nullptr));
    }
}

}  // namespace
