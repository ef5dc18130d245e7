/*
 * Checks the bytes StringPool writes for shared texts and what it makes of good and damaged ones.
 * A pool is built for one direction, 1 for writing and 0 for reading, and using it the other way
 * raises an exception. Each entry is a four-byte index, followed by a length and the text only
 * when the index is the next unused one. Most reading cases therefore take bytes from a writing
 * pool, append to them where damage is wanted, and load them through a fresh pool whose numbering
 * starts again at 0.
 */
#include "VodororDLL/runtime/project/StringPool.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::Loading;
using testsupport::Stored;

// The pooled form written for the texts, in a fresh writing pool.
std::string Pooled(std::initializer_list<const char*> texts) {
    // The pool is local, so each call numbers its texts from 0 again and the results of two calls
    // are independent.
    StringPool pool(1);
    return Stored([&](CArchive& ar) {
        for (const char* text : texts) pool.Store(ar, text);
    });
}

TEST(StringPool, WritesEachTextOnceThenItsIndexAndReadsThemBack) {
    const std::string t254(254, 'x');
    const std::string t255(255, 'y');
    StringPool writing(1);
    const std::string bytes = Stored([&](CArchive& ar) {
        // The lengths 254 and 255 sit on either side of the point where one length byte no longer
        // suffices, since 0xFF announces a longer form.
        for (const char* text : {"abc", "abc", static_cast<const char*>(nullptr), t254.c_str(), t255.c_str()}) {
            writing.Store(ar, text);
        }
    });
    // Five calls leave three entries: the repeated "abc" and the null add none.
    EXPECT_EQ(writing.GetCount(), 3u);
    EXPECT_EQ(bytes, Bytes({0, 0, 0, 0, 3}) + "abc" +                 // "abc", new: index 0
                         Bytes({0, 0, 0, 0}) +                        // "abc" again
                         Bytes({0xFF, 0xFF, 0xFF, 0xFF}) +            // null
                         Bytes({1, 0, 0, 0, 0xFE}) + t254 +           // one-byte length
                         Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0}) + t255);  // 0xFF and a WORD

    StringPool reading(0);
    Loading in(bytes);
    const char* first = reading.Load(in.ar());
    const char* again = reading.Load(in.ar());
    EXPECT_STREQ(first, "abc");
    // The pointers are compared, not the characters: a repeated index must give back the text
    // already held.
    EXPECT_EQ(again, first);
    EXPECT_EQ(reading.Load(in.ar()), nullptr);
    EXPECT_EQ(reading.Load(in.ar()), t254);
    EXPECT_EQ(reading.Load(in.ar()), t255);
    EXPECT_EQ(reading.GetCount(), 3u);
}

TEST(StringPool, LengthsTakeTheArchiveStringForm) {
    // 0xFFFD still fits the WORD after 0xFF. 0xFFFE does not, because the archive format uses that
    // WORD to mark Unicode strings, so it moves on to 0xFFFF and a DWORD.
    const struct {
        int length;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
        {0x10000, Bytes({0xFF, 0xFF, 0xFF, 0, 0, 1, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 't');
        const std::string bytes = Pooled({text.c_str()});
        // Each pool is fresh, so the index is 0 and only the length prefix varies.
        EXPECT_EQ(bytes, Bytes({0, 0, 0, 0}) + c.prefix + text);
        StringPool reading(0);
        Loading in(bytes);
        EXPECT_EQ(reading.Load(in.ar()), text);
    }
}

TEST(StringPool, RefusesIndicesBeyondTheNextAndShortData) {
    // These take the indices 0 to 2, so 3 is the only new index a reader may accept next.
    const std::string three = Pooled({"a", "b", "c"});
    // The last two lengths are 0x7FFFFFFE, accepted as a length but with no text behind it, and
    // 0xFFFFFFFF, refused as a length with another cause.
    const struct {
        const char* what;
        std::string bytes;
        int cause;
    } cases[] = {
        {"index 5 after three texts", three + Bytes({5, 0, 0, 0, 1}) + "d", CArchiveException::badIndex},
        {"index 1 first", Bytes({1, 0, 0, 0, 1}) + "a", CArchiveException::badIndex},
        {"index 0xFFFFFFFE", three + Bytes({0xFE, 0xFF, 0xFF, 0xFF}), CArchiveException::badIndex},
        {"index cut short", three + Bytes({3, 0}), CArchiveException::endOfFile},
        {"length missing", three + Bytes({3, 0, 0, 0}), CArchiveException::endOfFile},
        {"text cut short", three + Bytes({3, 0, 0, 0, 4}) + "abc", CArchiveException::endOfFile},
        {"huge length, no text", Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}),
         CArchiveException::endOfFile},
        {"length beyond a CString", Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         CArchiveException::generic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringPool reading(0);
        Loading in(c.bytes);
        // The good entries load first, and the loop ends only when the damaged one throws.
        try {
            while (true) reading.Load(in.ar());
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        // A refused entry must not be counted, so the pool never holds more than the three good
        // texts.
        EXPECT_LE(reading.GetCount(), 3u);
    }
}

TEST(StringPool, UseInTheWrongDirectionIsShownAndRaisesTheUserException) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);

    StringPool reading(0);
    // The exception is caught inside the lambda, so Stored returns normally and its bytes can be
    // compared.
    const std::string written = Stored([&](CArchive& ar) { EXPECT_THROW(reading.Store(ar, "a"), CUserException); });
    EXPECT_EQ(written, "");

    StringPool writing(1);
    Loading in(Pooled({"a"}));
    EXPECT_THROW(writing.Load(in.ar()), CUserException);

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "StringPool::Store on loading StringPool");
    EXPECT_EQ(shown[1].text, "StringPool::Load on storing StringPool");
    EXPECT_EQ(shown[1].type, MB_OK);
}

TEST(StringPool, TextsReadDuringAProjectLoadOutliveThePool) {
    // While the project's memory pool allocates, the texts are carved from
    // it, so the names of loaded objects stay valid after the pool is gone.
    MemoryPool memory(65000);
    // The memory pool and the block switch are static settings of DObject, so both are put back at
    // the end. The pool pointer must go before the local memory does.
    DObject::UseMemoryPool(&memory);
    DObject::SetBlockAlloc(1);
    void* anchor = DObject::operator new(8);  // a counted use: the blocks go with it
    const char* text = nullptr;
    {
        StringPool reading(0);
        Loading in(Pooled({"Background"}));
        text = reading.Load(in.ar());
    }
    EXPECT_TRUE(memory.Owns(text));
    EXPECT_STREQ(text, "Background");
    // The text is checked before this line, because releasing the anchor lets the blocks holding
    // it go.
    DObject::operator delete(anchor);
    DObject::SetBlockAlloc(0);
    DObject::UseMemoryPool(nullptr);
}

}  // namespace
