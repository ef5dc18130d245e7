// The alpha indices of a screen: pairs numbered as they come while there are
// few enough, merged cheapest first beyond 254, and the tables built from
// the clusters.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "tests/VodororDLL/compiler/AlphaAnimAccess.h"

namespace {

using compiler_tests::AlphaAnimSteps;
using AlphaIndex = AlphaAnim::AlphaIndex;

RGBQUAD Colour(int red, int green, int blue) {
    return RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}

TEST(AlphaIndexTest, FewPairsAreNumberedByPaletteIndexThenMaskValue) {
    AlphaAnimSteps anim;
    for (int i = 0; i < 256; ++i) anim.Palette()[i] = Colour(i, 255 - i, i / 2);
    anim.Count(200, 3, 5);
    anim.Count(5, 3, 1);
    anim.Count(7, 1, 9);
    anim.Count(1, 250, 2);
    anim.BuildAlphaList();
    anim.BuildAlphaIndices();

    ASSERT_EQ(anim.Count(), 4);
    const std::pair<int, int> expected[] = {{7, 1}, {5, 3}, {200, 3}, {1, 250}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(anim.Entry(k)->GetPairAlpha(), expected[k - 1].first);
        EXPECT_EQ(anim.Entry(k)->GetPaletteIndex(), expected[k - 1].second);
        EXPECT_EQ(anim.Entry(k)->GetWeight(), 0u) << "nothing is weighed";
        EXPECT_EQ(anim.Entry(k)->GetPartner(), nullptr);
    }
    EXPECT_EQ(anim.Entry(3)->GetCount(), 5u);
    EXPECT_EQ(anim.Entry(1)->GetRed(), 1);
    EXPECT_EQ(anim.Entry(1)->GetGreen(), 254);

    // Every counted pair becomes its own alpha index; the rest stay 0.
    anim.RedoAlphaArray();
    EXPECT_EQ(anim.Counter(7, 1), 1u);
    EXPECT_EQ(anim.Counter(5, 3), 2u);
    EXPECT_EQ(anim.Counter(200, 3), 3u);
    EXPECT_EQ(anim.Counter(1, 250), 4u);
    EXPECT_EQ(anim.Counter(6, 1), 0u);
}

TEST(AlphaIndexTest, NoPairsGiveNoAlphaIndex) {
    AlphaAnimSteps anim;
    anim.Count(1, 0, 0);
    anim.BuildAlphaList();
    anim.BuildAlphaIndices();
    EXPECT_EQ(anim.Count(), 0);
    EXPECT_EQ(anim.GetNearestAlphaIndex(9, 77), 77) << "without clusters the palette index is kept";
}

TEST(AlphaIndexTest, OnePairAbove254MergesTheClosestTwo) {
    AlphaAnimSteps anim;
    // 254 colours 40 apart, and entry 254 one step of blue from entry 0.
    for (int i = 0; i < 254; ++i) anim.Palette()[i] = Colour(40 * (i % 7), 40 * (i / 7 % 7), 40 * (i / 49));
    anim.Palette()[254] = Colour(0, 0, 1);
    for (int i = 0; i < 255; ++i) anim.Count(100, i, 1);
    anim.BuildAlphaList();
    anim.BuildAlphaIndices();

    ASSERT_EQ(anim.Count(), 254);
    const int merged = anim.GetNearestAlphaIndex(100, 0);
    EXPECT_EQ(anim.GetNearestAlphaIndex(100, 254), merged);
    EXPECT_EQ(anim.Entry(merged)->GetCount(), 2u);
    EXPECT_EQ(anim.Entry(merged)->GetBlue(), 1) << "(0 + 1 + 1) / 2";
    // Every other pair keeps a cluster of its own.
    std::set<int> seen{merged};
    for (int i = 1; i < 254; ++i) {
        const int k = anim.GetNearestAlphaIndex(100, static_cast<BYTE>(i));
        EXPECT_TRUE(seen.insert(k).second) << i;
        EXPECT_EQ(anim.Entry(k)->GetRed(), anim.Palette()[i].rgbRed) << i;
        EXPECT_EQ(anim.Entry(k)->GetCount(), 1u) << i;
    }
}

TEST(AlphaIndexTest, MergingAndLayeringClusters) {
    const RGBQUAD palette[2] = {Colour(10, 0, 0), Colour(20, 0, 0)};
    auto* big = new AlphaIndex(50, 0, 3, palette);
    auto* small = new AlphaIndex(50, 1, 1, palette);
    AlphaIndex::List list{big, small};
    small->CalcWeight(&list);
    ASSERT_EQ(small->GetPartner(), big);
    EXPECT_EQ(small->Merge(), big);
    EXPECT_EQ(big->GetCount(), 4u);
    EXPECT_EQ(big->GetRed(), 13) << "(3 x 10 + 20 + 2) / 4";
    EXPECT_EQ(big->GetAlpha(), 50);
    big->Kill();
    small->Kill();

    const RGBQUAD two[2] = {Colour(200, 100, 0), Colour(0, 100, 200)};
    const AlphaIndex a(128, 0, 1, two);
    const AlphaIndex b(128, 1, 1, two);
    const AlphaIndex both(&a, &b);
    EXPECT_EQ(both.GetAlpha(), 64) << "128 x 128 / 255";
    EXPECT_EQ(both.GetRed(), 100);
    EXPECT_EQ(both.GetGreen(), 100);
    EXPECT_EQ(both.GetBlue(), 100);
}

TEST(AlphaIndexTest, AlphaAlphaTables) {
    // One alpha index: the single byte 1.
    AlphaAnimSteps one;
    one.Count(50, 0, 4);
    one.BuildAlphaList();
    one.BuildAlphaIndices();
    EXPECT_EQ(one.BuildAlphaAlphaTab(), 1u);
    EXPECT_EQ(one.AlphaAlphaTab(), std::vector<BYTE>{1});

    // White at 64 (index 1) and at 128 (index 2), over dark red at 30
    // (index 3): two layers of 128 give the 64 one; the lower triangle has
    // (u - 1) u / 2 + (v - 1) for u >= v.
    AlphaAnimSteps three;
    three.Palette()[0] = Colour(255, 255, 255);
    three.Palette()[1] = Colour(120, 0, 0);
    three.Count(64, 0, 1);
    three.Count(128, 0, 1);
    three.Count(30, 1, 1);
    three.BuildAlphaList();
    three.BuildAlphaIndices();
    ASSERT_EQ(three.Entry(3)->GetPaletteIndex(), 1);
    EXPECT_EQ(three.BuildAlphaAlphaTab(), 6u);
    const std::vector<BYTE>& table = three.AlphaAlphaTab();
    EXPECT_EQ(table[2], 1) << "2 over 2";
    EXPECT_EQ(table[3 * 2 / 2 + 2], 3) << "3 over 3 stays nearest the red one";
}

}  // namespace
