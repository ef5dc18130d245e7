// Read-ahead blocks: what the writer puts down the view reads back in place,
// buffers are reused from block to block, and bytes off the format are
// refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/Ordavest/protocol/ReadAheadBlock.h"

namespace {

using namespace ordavest::protocol;

// Two fields; a record with every kind, a record with NULLs, then an E_FAIL.
std::string SampleBlock(uint64_t generation = 7) {
    const std::vector<std::string> fields = {"Name", "N"};
    std::string bytes;
    BlockWriter writer;
    writer.Begin(bytes, generation, fields);
    writer.Entry(S_OK, 12.0);
    writer.Text(std::string("a\0\xE4", 3));
    writer.Integer(-5000000000);
    writer.Entry(S_OK, 13.0);
    writer.Null();
    writer.Real(2.5);
    writer.Entry(S_OK, 14.0);
    writer.Other();
    writer.Text("");
    writer.Entry(E_FAIL, 0);
    writer.Finish();
    EXPECT_EQ(writer.Entries(), 4u);
    return bytes;
}

TEST(ReadAheadBlockTest, ViewReadsWhatTheWriterWrote) {
    std::string bytes = SampleBlock();
    BlockView view;
    ASSERT_TRUE(view.Assign(bytes));
    EXPECT_EQ(view.Generation(), 7u);
    ASSERT_EQ(view.FieldCount(), 2u);
    EXPECT_EQ(view.Field(0), "Name");
    EXPECT_EQ(view.Field(1), "N");
    ASSERT_EQ(view.EntryCount(), 4u);
    EXPECT_EQ(view.Bookmark(1), 13.0);
    EXPECT_EQ(view.Result(3), E_FAIL);

    BlockValue v = view.Value(0, 0);
    EXPECT_EQ(v.kind, BlockKind::kText);
    EXPECT_EQ(v.text, std::string_view("a\0\xE4", 3));
    v = view.Value(0, 1);
    EXPECT_EQ(v.kind, BlockKind::kInteger);
    EXPECT_EQ(v.integer, -5000000000);
    EXPECT_EQ(view.Value(1, 0).kind, BlockKind::kNull);
    EXPECT_EQ(view.Value(1, 1).real, 2.5);
    EXPECT_EQ(view.Value(2, 0).kind, BlockKind::kOther);
    EXPECT_EQ(view.Value(2, 1).kind, BlockKind::kText);
    EXPECT_TRUE(view.Value(2, 1).text.empty());
}

TEST(ReadAheadBlockTest, BuffersAreReusedAcrossBlocks) {
    std::string bytes = SampleBlock(1);
    BlockView view;
    ASSERT_TRUE(view.Assign(bytes));
    // The caller gets a buffer back to receive into; the next block fills it.
    bytes = SampleBlock(2);
    const char* received = bytes.data();
    const std::size_t size = bytes.size();
    ASSERT_TRUE(view.Assign(bytes));
    EXPECT_EQ(view.Generation(), 2u);
    // Values are read where they lie in the received bytes.
    const char* text = view.Value(0, 0).text.data();
    EXPECT_TRUE(text >= received && text < received + size);

    // A writer keeps the buffer's capacity.
    std::string reply;
    reply.reserve(4096);
    const char* storage = reply.data();
    BlockWriter writer;
    const std::vector<std::string> fields = {"A"};
    writer.Begin(reply, 3, fields);
    writer.Entry(S_OK, 1);
    writer.Integer(1);
    writer.Finish();
    EXPECT_EQ(reply.data(), storage);
}

TEST(ReadAheadBlockTest, BytesOffTheFormatAreRefused) {
    const std::string good = SampleBlock();
    std::vector<std::string> bad;
    bad.push_back(good.substr(0, good.size() - 1));  // short
    bad.push_back(good + "x");                       // long
    {
        std::string b = good;  // an unknown kind: the first value's kind byte
        const std::size_t firstValue = 8 + 4 + (4 + 4) + (4 + 1) + 4 + 12;
        ASSERT_EQ(b[firstValue], static_cast<char>(BlockKind::kText));
        b[firstValue] = 9;
        bad.push_back(b);
    }
    {
        std::string b = good;  // a text length past the end
        b[8 + 4 + 8 + 5 + 4 + 12 + 4] = 0x7F;
        bad.push_back(b);
    }
    {
        std::string b = good;  // too many fields
        const uint32_t fields = kMaxBlockFields + 1;
        b.replace(8, 4, reinterpret_cast<const char*>(&fields), 4);
        bad.push_back(b);
    }
    {
        std::string b = good;  // too many entries
        const uint32_t entries = kMaxBlockEntries + 1;
        b.replace(8 + 4 + 8 + 5, 4, reinterpret_cast<const char*>(&entries), 4);
        bad.push_back(b);
    }
    bad.push_back("");
    for (std::size_t i = 0; i < bad.size(); ++i) {
        BlockView view;
        std::string bytes = bad[i];
        EXPECT_FALSE(view.Assign(bytes)) << i;
        EXPECT_EQ(view.EntryCount(), 0u) << i;
        EXPECT_EQ(view.FieldCount(), 0u) << i;
    }
}

}  // namespace
