// Array values: the cycle through values and repeats, and the archive form.
#include "VodororDLL/runtime/conditions/ArrayValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Stored;

// Draws n values in a row. Each draw moves the value's own position on, so a later call continues
// where this one stopped.
std::vector<LONG> Take(ArrayValue& value, int n) {
    std::vector<LONG> out;
    for (int i = 0; i < n; ++i) out.push_back(value.GetValue(nullptr));
    return out;
}

TEST(ArrayValue, CyclesThroughValuesAndRepeats) {
    ArrayValue empty;
    // With nothing to cycle through, each draw gives 0 instead of failing.
    EXPECT_EQ(Take(empty, 2), (std::vector<LONG>{0, 0}));
    EXPECT_EQ(empty.GetAnzValuesWithRepeat(), 0);
    EXPECT_EQ(empty.IsArrayValue(), 1);
    EXPECT_EQ(empty.IsRegularValue(), 0);

    ArrayValue plain;
    for (LONG v : {1, 2, 3}) plain.AddValue(v, 1);
    EXPECT_EQ(Take(plain, 4), (std::vector<LONG>{1, 2, 3, 1}));
    EXPECT_EQ(plain.GetAnzValuesWithRepeat(), 3);
    // Four draws have left the position after the first value, so the next draw would give 2;
    // getting 1 shows that Reset went back to the start.
    plain.Reset();
    EXPECT_EQ(plain.GetValue(nullptr), 1);

    ArrayValue repeated;
    repeated.AddValue(5, 2);
    repeated.AddValue(7, 1);
    // One cycle is 2 + 1 = 3 draws, so six draws show two whole cycles.
    EXPECT_EQ(Take(repeated, 6), (std::vector<LONG>{5, 5, 7, 5, 5, 7}));
    EXPECT_EQ(repeated.GetAnzValuesWithRepeat(), 3);

    // A repeat given after plain values gives those earlier ones a count of
    // 1; a count below 1 gives its value once.
    ArrayValue late;
    late.AddValue(1, 1);
    late.AddValue(2, 3);
    late.AddValue(3, 0);
    late.AddValue(4, -2);
    // The cycle is 1 + 3 + 1 + 1 = 6 draws long, and the seventh starts over with 1.
    EXPECT_EQ(Take(late, 7), (std::vector<LONG>{1, 2, 2, 2, 3, 4, 1}));
    EXPECT_EQ(late.GetAnzValuesWithRepeat(), 6);
}

TEST(ArrayValueArchive, RoundTripsAndRefusesDamagedBlocks) {
    ArrayValue repeated;
    repeated.AddValue(5, 2);
    repeated.AddValue(-1, 1);
    ArrayValue plain;
    plain.AddValue(9, 1);
    SerialInit::ResetVersion();
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(&repeated);
        ar.WriteObject(&plain);
    });
    const std::string body = Bytes({2, 0, 0, 0, 0, 0}) +  // Value version, constant 0
                             Bytes({2, 0, 2, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 2, 0, 1, 0});
    // The second object refers back to the class by tag and carries neither version word. Its last
    // word is 0 because no value repeats, so no repeat counts follow.
    EXPECT_EQ(bytes,
              ClassRecord("ArrayValue") + body + Bytes({0x01, 0x80}) + Bytes({0, 0, 0, 0, 1, 0, 9, 0, 0, 0, 0, 0}));

    // Loading must start from the same version state as storing did, since only the first object
    // carries the version words.
    SerialInit::ResetVersion();
    testsupport::Loading in(bytes);
    auto first = testsupport::ReadOwned<ArrayValue>(in.ar());
    auto second = testsupport::ReadOwned<ArrayValue>(in.ar());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Take(*first, 4), (std::vector<LONG>{5, 5, -1, 5}));
    EXPECT_EQ(Take(*second, 2), (std::vector<LONG>{9, 9}));

    // A sound start up to and including the array's own version; each case below continues with
    // the count of values.
    const std::string head = ClassRecord("ArrayValue") + Bytes({2, 0, 0, 0, 0, 0, 2, 0});
    struct Damaged {
        const char* what;
        std::string bytes;
        int cause;
    };
    // The count FF FF reads as -1 in 16 bits. The short blocks promise two entries but hold fewer,
    // or end before the repeat word.
    const Damaged cases[] = {
        {"negative count", head + Bytes({0xFF, 0xFF}), CArchiveException::generic},
        {"short values", head + Bytes({2, 0, 5, 0, 0, 0, 6, 0}), CArchiveException::endOfFile},
        {"no repeat word", head + Bytes({1, 0, 5, 0, 0, 0}), CArchiveException::endOfFile},
        {"short repeats", head + Bytes({2, 0, 5, 0, 0, 0, 6, 0, 0, 0, 2, 0, 1, 0}), CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            doubles::LoadObject<ArrayValue>(c.bytes);
            // Reached only if the damaged block was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
    // Here the array's own version is 3 instead of 2, which is refused as unsupported and not as
    // damage.
    EXPECT_THROW(doubles::LoadObject<ArrayValue>(ClassRecord("ArrayValue") + Bytes({2, 0, 0, 0, 0, 0, 3, 0, 0, 0})),
                 CNotSupportedException);
}

}  // namespace
