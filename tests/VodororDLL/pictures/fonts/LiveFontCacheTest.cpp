// The bound of the system-font cache: it keeps at most its limit of fonts
// nobody holds, drops the least recently used first, and never takes a font
// from a holder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/gdi/Text.h"
#include "Platform/testing/FontFileOverride.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "tests/VodororDLL/support/FontFiles.h"

namespace {

constexpr const char* kCacheFace = "LiveFont Cache Sans";
using testing_fonts::kSansFontFile;

LOGFONTA CacheDescription(LONG height) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, kCacheFace, LF_FACESIZE - 1);
    return font;
}

class LiveFontCache : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::SetFontFileOverride(kCacheFace, kSansFontFile); }
    static void TearDownTestSuite() { platform::SetFontFileOverride(kCacheFace, ""); }
    void SetUp() override { LiveFont::FlushCache(); }
    void TearDown() override { LiveFont::FlushCache(); }
};

TEST_F(LiveFontCache, KeepsItsLimitDroppingTheLeastRecentlyUsedButNoHeldFont) {
    constexpr LONG kMany = static_cast<LONG>(LiveFont::kCacheLimit) + 20;
    // Held by its user the whole time, requested first.
    std::shared_ptr<LiveFont> held = LiveFont::GetLiveFont(CacheDescription(-8));
    ShapePicture* letter = held->GetGlyph('a')->GetPic(0);
    ASSERT_NE(letter, nullptr);
    // Not held, but used again and again.
    std::weak_ptr<LiveFont> recent = LiveFont::GetLiveFont(CacheDescription(-9));
    // Not held and not used again.
    std::weak_ptr<LiveFont> old = LiveFont::GetLiveFont(CacheDescription(-10));

    for (LONG height = 11; height < 11 + kMany; ++height) {
        LiveFont::GetLiveFont(CacheDescription(-height))->GetGlyph('x');
        LiveFont::GetLiveFont(CacheDescription(-9));
        EXPECT_LE(LiveFont::CachedCount(), LiveFont::kCacheLimit) << height;
    }
    EXPECT_EQ(LiveFont::CachedCount(), LiveFont::kCacheLimit);
    EXPECT_TRUE(old.expired()) << "the least recently used went";
    EXPECT_FALSE(recent.expired()) << "the one used again stays";
    EXPECT_EQ(LiveFont::GetLiveFont(CacheDescription(-9)), recent.lock());

    // The held font is still the cache's answer, and its glyphs live.
    EXPECT_EQ(LiveFont::GetLiveFont(CacheDescription(-8)), held);
    EXPECT_EQ(held->GetGlyph('a')->GetPic(0), letter);
    EXPECT_GT(letter->GetXSize(), 0);

    // Flushing lets go of the cache's share only.
    LiveFont::FlushCache();
    EXPECT_EQ(LiveFont::CachedCount(), 0u);
    EXPECT_EQ(held->GetGlyph('a')->GetPic(0), letter);
}

}  // namespace
