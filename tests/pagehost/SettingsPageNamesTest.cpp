// The names the settings-page viewer takes: keys, ProgIDs and titles in any
// letter case, a beginning or the first five letters that fit one page
// only, and the nearest names for a name that fits none or several.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pagehost/review/SettingsPageNames.h"

namespace {

using review::ChoosePage;
using review::NamedPage;

const std::vector<NamedPage> kPages = {
    {"Sepia", "Sepia"},           {"Histo", "Equalize Brightness"}, {"Rotate", "Rotate"},
    {"RotCrop", "Straighten and crop"}, {"GradCurves", "Gradation curves"}, {"Exposure", "Exposure"},
    {"Exposure2", "Exposure (fine)"},
};

TEST(SettingsPageNames, AKeyAProgIdOrATitleInAnyCaseChoosesItsPage) {
    const struct {
        const char* asked;
        const char* key;
    } cases[] = {
        {"Sepia", "Sepia"},
        {"QVFilter.Sepia.1", "Sepia"},
        {"qvfilter.histo", "Histo"},
        {"rotate", "Rotate"},
        {"Equalize Brightness", "Histo"},
        {"  equalize   BRIGHTNESS ", "Histo"},
        {"Gradation", "GradCurves"},         // the beginning of one title only
        {"Rotation", "Rotate"},              // the first five letters of one page only
        {"Exposure", "Exposure"},            // an exact key before the pages it begins
        {"exposure (FINE)", "Exposure2"},
    };
    for (const auto& c : cases) {
        const review::PageChoice choice = ChoosePage(kPages, c.asked);
        ASSERT_NE(choice.page, nullptr) << c.asked;
        EXPECT_EQ(choice.page->key, c.key) << c.asked;
    }
}

TEST(SettingsPageNames, ANameOfNoPageOrOfSeveralGetsTheNearestNames) {
    // "Rot" begins two pages: both are offered, nothing is chosen.
    review::PageChoice choice = ChoosePage(kPages, "Rot");
    EXPECT_EQ(choice.page, nullptr);
    ASSERT_GE(choice.nearest.size(), 2u);
    EXPECT_EQ(choice.nearest[0]->key, "Rotate");
    EXPECT_EQ(choice.nearest[1]->key, "RotCrop");
    // A misspelt key: the nearest in spelling first, at most five.
    choice = ChoosePage(kPages, "Sepai");
    EXPECT_EQ(choice.page, nullptr);
    ASSERT_FALSE(choice.nearest.empty());
    EXPECT_EQ(choice.nearest[0]->key, "Sepia");
    EXPECT_LE(choice.nearest.size(), 5u);
    // A misspelt beginning of a long title: that title first.
    choice = ChoosePage(kPages, "Gradiation");
    ASSERT_FALSE(choice.nearest.empty());
    EXPECT_EQ(choice.nearest[0]->key, "GradCurves");
    EXPECT_EQ(ChoosePage(kPages, "").page, nullptr);
    EXPECT_EQ(ChoosePage(kPages, "QVFilter.Nope.1").page, nullptr);
}

}  // namespace
