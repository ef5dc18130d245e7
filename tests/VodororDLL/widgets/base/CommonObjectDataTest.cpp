// Additional data as text, and the generic layout placement stored in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using widgettest::TestWidget;

// Checks that a widget's keyed data survives the trip through its text dump, and that the generic
// layout placement is kept as two such entries. A test fills a widget, dumps it, reads the text
// into a second widget and compares the raw bytes found there with expected ones. The dump is an
// array the caller has to free, so the helper takes it into a unique_ptr and works on a string
// copy. Damaged texts take the same route, with the surviving keys read back from a fresh dump.
class CommonObjectDataTest : public eventtest::EventTest {
protected:
    std::string Dump(TestWidget& widget) {
        std::unique_ptr<char[]> text(widget.DumpAdditionalData());
        return text.get();
    }
    // Reads from a block of exactly the text's size, so a read past its end
    // is caught.
    void Read(TestWidget& widget, const std::string& text) {
        auto block = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(block.get(), text.c_str(), text.size() + 1);
        widget.ReadDumpedAdditionalData(block.get());
    }
    // An absent key and an entry of length 0 both give an empty vector, so a test that must prove
    // absence asks GetAdditionalData for null itself.
    std::vector<unsigned char> Stored(TestWidget& widget, const char* key) {
        LONG length = 0;
        auto* bytes = static_cast<unsigned char*>(widget.GetAdditionalData(key, &length));
        return bytes == nullptr ? std::vector<unsigned char>{} : std::vector<unsigned char>(bytes, bytes + length);
    }
    // Text entries are stored with their terminating zero, so it is included by default:
    // Bytes("LB") is the three bytes 'L', 'B', 0.
    static std::vector<unsigned char> Bytes(const std::string& text, bool zero = true) {
        return std::vector<unsigned char>(text.begin(), text.end() + (zero ? 1 : 0));
    }
    static std::vector<unsigned char> Number(int32_t value) {
        std::vector<unsigned char> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }
};

TEST_F(CommonObjectDataTest, EachKindDumpsByItsFirstLetterAndReadsBack) {
    TestWidget widget(Manager());
    // A widget without data still dumps the closing bar; it is the second of the two bars that end
    // the filled dumps below.
    EXPECT_EQ(Dump(widget), "|");

    widget.SetGenericLayoutInfo("C");
    EXPECT_EQ(Dump(widget), "<sLyXY>=LB||");
    TestWidget copy(Manager());
    Read(copy, Dump(widget));
    EXPECT_EQ(Stored(copy, "sLyXY"), Bytes("LB"));

    const unsigned char bytes[] = {0x0A, 0xFF};
    widget.SetAdditionalData("bK", bytes, 2);
    const int32_t number = -2147483647 - 1;
    widget.SetAdditionalData("nBig", &number, 4);
    widget.SetAdditionalData("nText", 12);  // stored as the 3 bytes "12"
    widget.SetAdditionalData("xOther", "anything");
    // The entries come out sorted by key, not in the order they were set: sLyXY was set first and
    // stands fourth. Bytes are written as lowercase hex pairs, and a key with the letter x has no
    // text form, so its value shows as (null).
    EXPECT_EQ(Dump(widget), "<bK>=0aff|<nBig>=-2147483648|<nText>=12|<sLyXY>=LB|<xOther>=(null)||");

    TestWidget back(Manager());
    Read(back, Dump(widget));
    EXPECT_EQ(Stored(back, "bK"), (std::vector<unsigned char>{0x0A, 0xFF}));
    EXPECT_EQ(Stored(back, "nBig"), Number(number));
    // Not the bytes that went in: the three bytes of text were dumped as digits, and reading an n
    // entry turns digits into a 4-byte number.
    EXPECT_EQ(Stored(back, "nText"), Number(12));
    EXPECT_EQ(Stored(back, "sLyXY"), Bytes("LB"));
    EXPECT_EQ(back.GetAdditionalData("xOther", nullptr), nullptr);
}

TEST_F(CommonObjectDataTest, DamagedDumpsStoreNothingWrongAndReadPastNoEnd) {
    // With its kind letter this key has 300 characters and maxKey has 255; the table expects the
    // first to be skipped and the second to be stored.
    const std::string longKey = "s" + std::string(299, 'k');
    const std::string maxKey = "s" + std::string(254, 'k');
    struct Case {
        std::string text;
        std::vector<std::string> keys;  // what is stored afterwards
    };
    // Among the refused values are uppercase hex, an odd number of hex digits, and 2147483648,
    // which is one more than an int32_t can hold.
    const Case cases[] = {
        {"<k>=0a|", {}},
        {"<bk=1|", {}},
        {"<bX>=0g|", {}},
        {"<bX>=0A|", {}},
        {"<bX>=0a0|", {}},
        {"<nN>=12x|", {}},
        {"<nN>=|", {}},
        {"<nN>=2147483648|", {}},
        {"<nN>=-|", {}},
        {"<" + longKey + ">=v|", {}},
        {"<sA>=no end", {}},
        {"<sA>no equals|", {}},
        {"<>=x|", {}},
        {"sA>=x|", {}},
        // Skipped entries do not stop the reading, a missing end does.
        {"<k>=0a|<bX>=0g|<sB>=ok||", {"sB"}},
        {"<" + maxKey + ">=v|<sB>=ok|", {"sB", maxKey}},
        {"<sB>=ok|<sA>=x", {"sB"}},
        {"<sB>=ok|junk<sC>=no|", {"sB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TestWidget widget(Manager());
        Read(widget, c.text);
        std::vector<std::string> keys;
        std::unique_ptr<char[]> dump(widget.DumpAdditionalData());
        // The ++p steps past the '<' just handled; without it strchr would find the same one
        // again.
        for (const char* p = dump.get(); (p = std::strchr(p, '<')) != nullptr; ++p) {
            keys.emplace_back(p + 1, std::strchr(p, '>') - p - 1);
        }
        // The order counts as well: the dump is sorted, so sB comes before maxKey although the
        // text had them the other way round.
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(CommonObjectDataTest, ATextValueKeepsItsCharactersAndGainsItsZero) {
    TestWidget widget(Manager());
    Read(widget, "<sName>=a=b c|<sEmpty>=|");
    EXPECT_EQ(Stored(widget, "sName"), Bytes("a=b c"));
    // An empty value is still an entry, one zero byte long.
    EXPECT_EQ(Stored(widget, "sEmpty"), Bytes(""));
}

TEST_F(CommonObjectDataTest, GenericLayoutInfoStoresTheAlignmentAndTheDistances) {
    TestWidget parent(Manager());
    parent.pos = {10, 20};
    parent.width = 100;
    parent.height = 50;
    TestWidget child(Manager(), &parent);
    child.pos = {15, 30};
    child.width = 20;
    child.height = 10;
    const auto offsets = [](int32_t l, int32_t b, int32_t r, int32_t t) {
        std::vector<unsigned char> bytes(16);
        const int32_t values[] = {l, b, r, t};
        std::memcpy(bytes.data(), values, 16);
        return bytes;
    };

    // To the parent's edges as they are now: left, bottom, right, top.
    child.SetGenericLayoutInfo("RT");
    EXPECT_EQ(Stored(child, "sLyXY"), Bytes("RT"));
    // Left 15 - 10 = 5, bottom (20 + 50) - (30 + 10) = 30, right (10 + 100) - (15 + 20) = 75, top
    // 30 - 20 = 10.
    EXPECT_EQ(Stored(child, "bLyFO"), offsets(5, 30, 75, 10));

    child.SetGenericLayoutInfo("XYZ", 1, 2, 3, 4);
    // XYZ is no alignment the widget accepts, so LB is stored in place of the earlier RT. The
    // explicit distances replace the measured ones.
    EXPECT_EQ(Stored(child, "sLyXY"), Bytes("LB"));
    EXPECT_EQ(Stored(child, "bLyFO"), offsets(1, 2, 3, 4));

    // Without parent only the alignment.
    TestWidget alone(Manager());
    alone.SetGenericLayoutInfo(nullptr);
    EXPECT_EQ(Stored(alone, "sLyXY"), Bytes("LB"));
    EXPECT_EQ(alone.GetAdditionalData("bLyFO", nullptr), nullptr);
}

}  // namespace
