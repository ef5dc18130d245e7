// The 204-byte stored form of the wave record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/WaveRecord.h"

namespace {

// Copies the bytes out because the buffer holds plain bytes, not DWORD objects that a cast pointer
// could read.
DWORD DwordAt(const std::vector<BYTE>& bytes, std::size_t offset) {
    DWORD value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Only its address matters here, as a non-null lpfnNotify; the test never calls it.
void DummyEnd(DWORD_PTR, DWORD_PTR) {}

TEST(WaveRecordFile, FieldsSitAtTheirOffsetsAndPointersAreNeitherWrittenNorRead) {
    _WAVEHDREX record{};
    record.header.dwBufferLength = 8192;
    record.header.dwFlags = 1;
    // From here most numbers equal the field's own offset in the stored form, so a misplaced field
    // shows up by its value.
    record.nWaveID = 44;
    record.dwMixed = 48;
    record.bLooped = 60;
    record.nNotifyMsg = 68;
    record.dwNotifyDue = 88;
    record.nGroup = -100;
    record.dwTotalLength = 112;
    record.dwDataStart = 124;
    record.nBlockCount = 136;
    record.dwBufferPos = 196;
    record.bDataFollows = 1;
    record.b8Bit = 1;
    std::strcpy(record.szName, "THUNDER");
    int dummy = 0;
    record.header.lpData = reinterpret_cast<LPSTR>(&dummy);
    record.hwndNotify = reinterpret_cast<HWND>(&dummy);
    record.lpfnNotify = &DummyEnd;
    // Wider than 32 bits: a cut-off copy of it would leave 0x23456789 in the stored form instead
    // of zero.
    record.dwCallbackUser = 0x123456789;
    record.dwCallbackData = 77;
    record.hData = GlobalAlloc(GHND, 4);

    // The filler makes skipped bytes visible: a DWORD the writer left alone would read 0xEEEEEEEE,
    // not the expected 0.
    std::vector<BYTE> bytes(kWaveRecordFileSize, 0xEE);
    WriteWaveRecord(record, bytes.data());
    const struct {
        std::size_t offset;
        DWORD value;
    } fields[] = {{0, 0},     {4, 8192},  {16, 1},  {44, 44},   {48, 48},   {56, 0},           {60, 60},
                  {68, 68},   {76, 0},    {80, 0},  {84, 0},    {88, 88},   {100, 0xFFFFFF9C}, {108, 0xFFFFFFFF},
                  {112, 112}, {124, 124}, {128, 0}, {136, 136}, {196, 196}, {200, 0x00010001}};
    // The group -100 is stored as 0xFFFFFF9C, and the DWORD at 200 holds bDataFollows and b8Bit as
    // two 16-bit ones.
    for (const auto& f : fields) EXPECT_EQ(DwordAt(bytes, f.offset), f.value) << f.offset;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 140), "THUNDER");
    // The name field takes the 56 bytes from 140 up to dwBufferPos at 196, and its last byte must
    // be zero too.
    EXPECT_EQ(bytes[140 + 55], 0);

    _WAVEHDREX back{};
    ReadWaveRecord(bytes.data(), back);
    EXPECT_EQ(back.header.dwBufferLength, 8192u);
    EXPECT_EQ(back.nGroup, -100);
    EXPECT_EQ(back.dwDataStart, 124u);
    EXPECT_EQ(back.bDataFollows, 1);
    EXPECT_EQ(back.b8Bit, 1);
    EXPECT_STREQ(back.szName, "THUNDER");
    EXPECT_EQ(back.header.lpData, nullptr);
    EXPECT_EQ(back.hwndNotify, nullptr);
    EXPECT_EQ(back.lpfnNotify, nullptr);
    EXPECT_EQ(back.dwCallbackUser, 0u);
    EXPECT_EQ(back.hData, nullptr);
    EXPECT_EQ(back.nFile, nullptr);
    // The block still belongs to the test, since the record read back holds no handle to it.
    GlobalFree(record.hData);
}

// With 0xAB in every byte, each stored pointer is non-null and the name has no terminator. The
// reader must drop the pointers and end the name itself, at kWaveNameSize - 1 characters, while
// plain numbers such as dwTotalLength come through unchecked.
TEST(WaveRecordFile, StoredPointerFieldsAndAnUnterminatedNameAreHarmless) {
    std::vector<BYTE> bytes(kWaveRecordFileSize, 0xAB);
    _WAVEHDREX record{};
    ReadWaveRecord(bytes.data(), record);
    EXPECT_EQ(record.header.lpData, nullptr);
    EXPECT_EQ(record.lpNextBlock, nullptr);
    EXPECT_EQ(record.hwndNotify, nullptr);
    EXPECT_EQ(record.lpfnNotify, nullptr);
    EXPECT_EQ(record.dwCallbackData, 0u);
    EXPECT_EQ(record.hData, nullptr);
    EXPECT_EQ(record.nFile, nullptr);
    EXPECT_EQ(std::strlen(record.szName), kWaveNameSize - 1);
    EXPECT_EQ(record.dwTotalLength, 0xABABABABu);
}

}  // namespace
