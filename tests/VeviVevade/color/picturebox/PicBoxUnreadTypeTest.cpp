// Pictures of a type that the image loader does not read (GIF, PPM) give
// nothing: a picture file hands out no picture, an embedded file also sets
// the box's error flag and writes the box's error line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/File.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "tests/VeviVevade/color/picturebox/PicBoxTestSupport.h"

namespace {

using namespace picboxtest;

// A GIF of one transparent pixel, and a PPM of one red pixel.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
    43);
const std::string kPpm("P6\n1 1\n255\n\xFF\x00\x00", 14);

TEST(PicBoxUnreadType, PicturesTheLoaderCannotReadComeBackEmpty) {
    TraceLog::sf_InitTrace(nullptr, false);
    const struct {
        const char* type;
        const std::string& bytes;
    } cases[] = {{"GIF", kGif}, {"PPM", kPpm}};
    for (const auto& c : cases) {
        for (const bool asFile : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.type << (asFile ? " file" : " embedded"));
            StoragePtr root(new WyMemoryStorage(4096));
            wyPicBox box(root.get(), 11, nullptr, false, false);
            CMemFile source;
            source.Write(c.bytes.data(), static_cast<UINT>(c.bytes.size()));
            source.SeekToBegin();
            ASSERT_TRUE(box.AddFile("pic", c.type, &source, asFile));
            PicBoxStreamInfo info;
            StreamPtr stream(box.FindPictureStream("pic", c.type, info));
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(info.isFile, asFile);
            stream.reset();

            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            box.GetPic("pic", c.type, &picture, &mask, -1, -1, nullptr, nullptr);
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(mask, nullptr);
            if (asFile) {
                EXPECT_FALSE(box.HadError());
            } else {
                EXPECT_TRUE(box.HadError());
                const std::string line = TraceLog::GetLastLogEntry();
                EXPECT_NE(line.find("PicBox::GetPic(): Fehler"), std::string::npos) << line;
                EXPECT_NE(line.find("beim Lesen des Bildes pic"), std::string::npos) << line;
            }
        }
    }
}

}  // namespace
