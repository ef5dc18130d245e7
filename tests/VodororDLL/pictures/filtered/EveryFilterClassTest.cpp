// Every filter class of the server as a host meets it: the creator over the
// registry the server wrote lists the forty filters in their order, and
// each one, made by ProgID, computes a picture through the engine's
// filtered picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"
#include "tests/VodororDLL/pictures/filtered/ServerFilterLine.h"

namespace {

using EveryFilterClass = filtertest::ServerFilterLineTest;

TEST_F(EveryFilterClass, TheCreatorListsFortyFiltersAndEachComputesAPicture) {
    IAnimFilterCreator* creator = Make<IAnimFilterCreator>("QVFilter.Creator");
    ASSERT_NE(creator, nullptr);
    int count = 0;
    ASSERT_EQ(creator->GetCount(&count), S_OK);
    std::vector<std::pair<std::string, int>> listed;
    for (int i = 0; i < count; ++i) {
        char name[64] = {};
        int type = -1;
        EXPECT_EQ(creator->GetNameAndType(i, name, sizeof name, &type), S_OK);
        listed.emplace_back(name, type);
    }
    creator->Release();

    std::unique_ptr<PDibPicture> source(filtertest::MakeSource(40, 23, 5));
    for (const auto& [progId, type] : listed) {
        SCOPED_TRACE(progId);
        IAnimFilter* filter = Make<IAnimFilter>(progId.c_str());
        ASSERT_NE(filter, nullptr);
        IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain");
        ASSERT_NE(chain, nullptr);
        filtertest::ServerFilterLine line(
            new ComFilterPicture(-1, source.get(), "every", "none", 0x7301, 0x7302, nullptr, -1), chain, filter);
        line.picture->KeepSrc(true);
        line.picture->ForceCalc();
        EXPECT_EQ(line.picture->SyncBlit(), S_OK);
        EXPECT_GT(line.picture->GetXSize(), 0);
        EXPECT_GT(line.picture->GetYSize(), 0);
    }

    EXPECT_EQ(count, 40);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), std::make_pair(std::string("QVFilter.RgbMixer.1"), 9000));
    EXPECT_EQ(listed.back(), std::make_pair(std::string("QVFilter.RotCrop.1"), 0));
}

}  // namespace
