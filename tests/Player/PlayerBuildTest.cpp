// The player build of the engine (compiled with VODOROR_PLAYER) loads
// archives exactly as the authoring build does but stores nothing; the
// foundation, compiled once, learns it from the services the engine
// registers when its library loads.
#include <gtest/gtest.h>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "Sources/FilePath.h"
#include "Sources/RuntimeServices.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/FoundationServices.h"

namespace {

TEST(PlayerBuild, ArchivedObjectsStoreNothingButStillLoad) {
    ASSERT_FALSE(kStoresArchives);
    RegisterFoundationServices();
    ASSERT_FALSE(RuntimeStoresArchives());

    SerialInit::ResetVersion();
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        CObString name("ab");
        name.Serialize(ar);
        FilePath path;
        path.Serialize(ar);
        ar.Close();
    }
    EXPECT_EQ(stored.GetLength(), 0u);

    // The bytes the authoring build writes for a CObString "ab".
    const unsigned char bytes[] = {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00, 'C', 'O', 'b', 'S', 't',
                                   'r', 'i', 'n', 'g', 0x02, 0x00, 0x02, 'a', 'b'};
    CMemFile file;
    file.Write(bytes, sizeof bytes);
    file.SeekToBegin();
    SerialInit::ResetVersion();
    CArchive ar(&file, CArchive::load);
    CObString* loaded = nullptr;
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*loaded), "ab");
    DObject::Kill(loaded);
}

TEST(PlayerBuild, PictureNamesPointIntoTheStringPool) {
    // The player's names live in the project's string pool: the picture
    // keeps the pointer it is given and never frees it.
    static const char pooled[] = "Background";
    BitmapPicture picture;
    picture.SetName(pooled);
    EXPECT_EQ(picture.GetName(), pooled);
    picture.SetName(nullptr);
    EXPECT_STREQ(picture.GetName(), "");
}

}  // namespace
