/*
 * Runs data through the zlib wrappers and compares the result with what zlib's own uncompress or
 * the Compress helper gives, so that a mistake shared by both directions would still show. WyZlib
 * moves a whole stream from a source to a sink in one call, while WyZlibRead and WyZlibWrite work
 * piece by piece. Trouble is reported in two ways. A failing stream underneath and a call after
 * Close throw an exception with a code, whereas damaged compressed data throws nothing and leaves
 * an error code to be asked for.
 */
#include "Sources/WyZlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Sources/WyFile.h"
#include "tests/support/Streams.h"
#include "tests/support/TempFolder.h"

namespace {

using ByteVector = std::vector<Bytef>;
using testsupport::CodeOf;
using testsupport::Compress;
using testsupport::MemorySink;
using testsupport::MemorySource;

// Text-like bytes with some repetition, so that they compress a little.
ByteVector Sample(size_t size) {
    ByteVector out(size);
    unsigned seed = 12345;
    for (size_t i = 0; i < size; ++i) {
        // The fixed seed gives the same bytes on every run, and the unsigned product simply wraps.
        // The character is picked from bit 16 upwards because the low bits of such a generator
        // repeat quickly. The 14 is the number of characters in the literal without its
        // terminating null.
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<Bytef>("etaoin shrdlu\n"[(seed >> 16) % 14]);
    }
    return out;
}

ByteVector Uncompress(const ByteVector& data, size_t size) {
    ByteVector out(size);
    // Goes in as the room in the buffer and comes back as the bytes written. A size below the real
    // length makes uncompress fail, and a shorter result shrinks the vector, so the caller's
    // comparison notices it.
    uLongf got = size;
    EXPECT_EQ(uncompress(out.data(), &got, data.data(), data.size()), Z_OK);
    out.resize(got);
    return out;
}

// Reads `reader` to its end in pieces of `piece` bytes.
ByteVector ReadAll(IWyRead& reader, DWORD piece) {
    // A piece may be at most 256 bytes, the size of the buffer. A short read does not end the
    // loop, only a read of 0 does.
    ByteVector out;
    Bytef buf[256];
    while (DWORD n = reader.stRead(buf, piece)) out.insert(out.end(), buf, buf + n);
    return out;
}

TEST(WyZlib, DeflatesAnEmptySourceToACompleteStream) {
    MemorySource source({});
    MemorySink sink;
    WyZlib zlib;
    EXPECT_EQ(zlib.stDeflate(sink, source, 0), 0u);
    // Even without input the stream has to be finished, so header, empty block and check value are
    // written instead of nothing.
    EXPECT_EQ(sink.data, (ByteVector{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(WyZlib, DeflatesAndInflatesInZlibFormat) {
    const ByteVector data = Sample(5000);
    WyZlib zlib;  // one object serves several streams in turn

    MemorySource source(data);
    MemorySink deflated;
    EXPECT_EQ(zlib.stDeflate(deflated, source, 0), data.size());
    EXPECT_EQ(Uncompress(deflated.data, data.size()), data);

    MemorySource part(data);
    MemorySink partDeflated;
    // A limit of 0 means the whole source, any other value counts uncompressed bytes. The stream
    // is still completed after 250 bytes, or Uncompress would not get Z_OK.
    EXPECT_EQ(zlib.stDeflate(partDeflated, part, 250), 250u);
    EXPECT_EQ(Uncompress(partDeflated.data, 250), ByteVector(data.begin(), data.begin() + 250));

    MemorySource compressed(Compress(data));
    MemorySink inflated;
    EXPECT_EQ(zlib.stInflate(inflated, compressed, 0), data.size());
    EXPECT_EQ(inflated.data, data);
    EXPECT_EQ(zlib.GetLastError(), 0);
}

TEST(WyZlib, InflateStopsAtTheLimit) {
    const ByteVector data = Sample(1000);
    MemorySource source(Compress(data));
    MemorySink sink;
    WyZlib zlib;
    // When inflating, the limit counts bytes produced. Stopping there with compressed data left
    // over is no error, so the last error stays 0.
    EXPECT_EQ(zlib.stInflate(sink, source, 10), 10u);
    EXPECT_EQ(sink.data, ByteVector(data.begin(), data.begin() + 10));
    EXPECT_EQ(zlib.GetLastError(), 0);
}

TEST(WyZlib, RecoversFromAFailingStreamUnderneath) {
    const ByteVector data = Sample(1000);
    WyZlib zlib;
    MemorySource failing(data);
    failing.failWith = 1;
    MemorySink sink;
    // The code set in the memory stream must arrive unchanged in the exception. Source and sink
    // use different codes, 1 and 2, to show which of them failed.
    EXPECT_EQ(CodeOf([&] { zlib.stDeflate(sink, failing, 0); }), 1);

    MemorySource compressed(Compress(data));
    sink.failWith = 2;
    EXPECT_EQ(CodeOf([&] { zlib.stInflate(sink, compressed, 0); }), 2);

    MemorySource source(data);
    // A fresh sink is needed because the other one is still set to fail. The WyZlib object stays
    // the same, as the point is that two broken-off streams leave it usable.
    MemorySink good;
    EXPECT_EQ(zlib.stDeflate(good, source, 0), data.size());
    EXPECT_EQ(Uncompress(good.data, data.size()), data);
}

// Damaged and truncated streams end quietly with what could be produced, and
// say why they ended.
TEST(WyZlib, BrokenStreamsEndQuietlyAndReportTheirError) {
    const ByteVector data = Sample(1000);
    const ByteVector good = Compress(data);
    struct Case {
        const char* label;
        std::function<void(ByteVector&)> damage;
        bool allData;  // every byte is produced before the error shows
        int error;
    };
    // The check value is the last four bytes of the stream. Losing or changing it therefore leaves
    // the data complete and the error comes after the last byte, while a wrong first byte is
    // refused before any output.
    const Case cases[] = {
        {"intact", [](ByteVector&) {}, true, 0},
        {"truncated", [](ByteVector& b) { b.resize(b.size() / 2); }, false, ZlibImplementation::kSourceEnded},
        {"check value lost", [](ByteVector& b) { b.resize(b.size() - 4); }, true, ZlibImplementation::kSourceEnded},
        {"bad header", [](ByteVector& b) { b[0] = 0x00; }, false, Z_DATA_ERROR},
        {"bad check value", [](ByteVector& b) { b.back() ^= 0xFF; }, true, Z_DATA_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ByteVector compressed = good;
        c.damage(compressed);

        MemorySource source(compressed);
        WyZlibRead reader(source);
        // 1000 is 27 times 37 plus 1, so the end of the data does not fall on the end of a full
        // piece.
        const ByteVector got = ReadAll(reader, 37);
        if (c.allData)
            EXPECT_EQ(got, data);
        else
            EXPECT_TRUE(got.size() < data.size() && std::equal(got.begin(), got.end(), data.begin()));
        EXPECT_EQ(reader.GetError(), c.error);
        // After the end, reads give 0 without touching the source.
        const int reads = source.reads;
        Bytef byte;
        EXPECT_EQ(reader.stRead(&byte, 1), 0u);
        EXPECT_EQ(source.reads, reads);

        // The first source has been read already, so the same bytes get a new one. The single call
        // must produce as many bytes and the same error as the piecewise reader.
        MemorySource again(compressed);
        MemorySink sink;
        WyZlib zlib;
        EXPECT_EQ(zlib.stInflate(sink, again, 0), got.size());
        EXPECT_EQ(zlib.GetLastError(), c.error);
    }
}

TEST(WyZlib, CallsInTheWrongStateFail) {
    MemorySource source(Compress(Sample(10)));
    WyZlibRead reader(source);
    reader.Close();
    Bytef byte;
    EXPECT_EQ(CodeOf([&] { reader.stRead(&byte, 1); }), -11);
    EXPECT_EQ(CodeOf([&] { reader.Close(); }), -11);

    MemorySink sink;
    WyZlibWrite writer(sink);
    writer.Close();
    EXPECT_EQ(CodeOf([&] { writer.stWrite("x", 1); }), -11);
    // Written out instead of using CodeOf because the text is checked too. Without the ADD_FAILURE
    // a second Close that does not throw would pass unnoticed.
    try {
        writer.Close();
        ADD_FAILURE() << "closed twice";
    } catch (const WyStreamException& e) {
        EXPECT_EQ(e.GetCode(), -11);
        EXPECT_STREQ(e.GetText(), "Zlib-Fehler");
    }
}

TEST(WyZlibWrite, CompletesTheStreamOnCloseOrDestruction) {
    const ByteVector data = Sample(3000);
    MemorySink closed;
    MemorySink destroyed;
    {
        WyZlibWrite byClose(closed);
        WyZlibWrite byDestructor(destroyed);
        for (size_t at = 0; at < data.size(); at += 701) {
            // The last piece is shorter: 3000 bytes make four pieces of 701 and one of 196.
            const DWORD n = static_cast<DWORD>(std::min<size_t>(701, data.size() - at));
            // A successful write returns 0, not the number of bytes taken.
            EXPECT_EQ(byClose.stWrite(data.data() + at, n), 0u);
            byDestructor.stWrite(data.data() + at, n);
        }
        byClose.Close();
        EXPECT_EQ(Uncompress(closed.data, data.size()), data);
    }
    // Compared after the block because byDestructor completes its stream only when it goes out of
    // scope. Equality also shows that destroying the closed writer adds nothing to its sink.
    EXPECT_EQ(destroyed.data, closed.data);
}

TEST(WyZlibWrite, AFailingSinkThrowsFromCloseAndIsTracedFromTheDestructor) {
    const ByteVector data = Sample(100);
    MemorySink sink;
    {
        WyZlibWrite writer(sink);
        writer.stWrite(data.data(), static_cast<DWORD>(data.size()));
        // Set after the write, so that it is the finishing of the stream in Close that meets the
        // failure.
        sink.failWith = 2;
        EXPECT_EQ(CodeOf([&] { writer.Close(); }), 2);
        EXPECT_EQ(CodeOf([&] { writer.Close(); }), -11);  // the failed stream is gone
    }

    platform::DebugMonitorCapture capture;
    // The sink must work again for the second writer's write. Its failure is then switched on just
    // before the destructor runs, which reports it as a debug entry instead of an exception.
    sink.failWith = 0;
    {
        WyZlibWrite writer(sink);
        writer.stWrite(data.data(), static_cast<DWORD>(data.size()));
        sink.failWith = 2;
    }
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "WyZlib");
}

TEST(WyZlib, RoundTripThroughAFile) {
    // Declared first so that it outlives the file objects below.
    const testsupport::TempFolder folder;
    const std::string name = folder / "data.z";
    ByteVector data = Sample(20000);
    // Mixes byte values outside the sample text into every third place. The product is shifted and
    // then cut to its low eight bits: i = 3 gives 23757, shifted 2969, stored 153.
    for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<Bytef>(i * 7919 >> 3);

    {
        WyFile file(name.c_str(), WyFile::modeCreate | WyFile::modeWrite);
        WyZlibWrite writer(file);
        for (size_t at = 0; at < data.size(); at += 999)
            writer.stWrite(data.data() + at, static_cast<DWORD>(std::min<size_t>(999, data.size() - at)));
        // The writer has to be closed before the file, since the end of the stream is still
        // written through it.
        writer.Close();
        file.Close();
    }
    WyFile file(name.c_str(), WyFile::modeRead);
    WyZlibRead reader(file);
    EXPECT_EQ(ReadAll(reader, 77), data);
    EXPECT_EQ(reader.GetError(), 0);
}

}  // namespace
