/*
 * Checks the clipboard data object, the enumerator of its formats and the helpers that fill and
 * read format and medium records. Data goes in through SetData, whose last argument decides
 * whether the object or the sender owns the medium, and comes out through GetData as a medium the
 * receiver releases. Reference counts tie the pieces together: small holders take and drop one
 * reference, and a medium that cannot be copied holds the object itself. The enumerator works on
 * the formats present when it was made, so they must be stored first.
 */
#include "Sources/DataXfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"

namespace {

// A data object with its first reference, released at the end.
struct DataObject {
    // Create returns an object whose count is still zero; this AddRef makes it one, which is why a
    // later QueryInterface and Release answer 1.
    DataObject() : object(CDataXferObj::Create()) { object->AddRef(); }
    ~DataObject() { object->Release(); }
    IDataObject* operator->() const { return object; }
    IDataObject* object;
};

FORMATETC Format(CLIPFORMAT number) {
    FORMATETC format;
    WyClipboard::SetFormatHGlobal(&format, number);
    return format;
}

STGMEDIUM Medium(const std::string& bytes) {
    STGMEDIUM medium;
    // A failure is reported but does not stop the test, since a helper that returns a value cannot
    // use the ASSERT macros.
    EXPECT_EQ(WyClipboard::SetMediumDataHGlobal(&medium, static_cast<DWORD>(bytes.size()), bytes.data()), 0);
    return medium;
}

std::string Read(const STGMEDIUM& medium) {
    // The length comes from the block itself, so comparing with the sent text also checks that the
    // block is no larger than what was asked for.
    std::string bytes(GlobalSize(medium.hGlobal), '\0');
    EXPECT_EQ(WyClipboard::GetMediumDataHGlobal(&medium, static_cast<DWORD>(bytes.size()), bytes.data()), 0);
    return bytes;
}

TEST(CDataXferObjTest, FreshObjectHasNoDataAndAnswersItsInterfacesOnly) {
    DataObject data;
    FORMATETC text = Format(CF_TEXT);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
    EXPECT_EQ(data->GetDataHere(&text, &medium), DV_E_FORMATETC);

    void* out = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, &out), S_OK);
    EXPECT_EQ(out, data.object);
    EXPECT_EQ(data->Release(), 1u);  // QueryInterface added one
    // The data object does not answer for its enumerator, and a refused query must clear the
    // pointer, which still holds the address from the query before.
    EXPECT_EQ(data->QueryInterface(IID_IEnumFORMATETC, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(CDataXferObjTest, DataReadBackIsACopyThatSurvivesTheReceiversRelease) {
    DataObject data;
    FORMATETC text = Format(CF_TEXT);
    STGMEDIUM sent = Medium("hello");
    ASSERT_EQ(data->SetData(&text, &sent, TRUE), S_OK);  // the object owns it now

    // The second round matters: if the first receiver had been given the stored block, its
    // ReleaseStgMedium would have freed it and this GetData would hand out dead memory.
    for (int receiver = 0; receiver < 2; ++receiver) {
        STGMEDIUM got{};
        ASSERT_EQ(data->GetData(&text, &got), S_OK);
        EXPECT_EQ(got.tymed, TYMED_HGLOBAL);
        EXPECT_NE(got.hGlobal, sent.hGlobal);
        EXPECT_EQ(Read(got), "hello");
        ReleaseStgMedium(&got);
    }
    EXPECT_EQ(Read(sent), "hello");  // the stored block is untouched
}

TEST(CDataXferObjTest, SendersMediaStayTheSenders) {
    STGMEDIUM sent = Medium("kept");
    {
        DataObject data;
        FORMATETC text = Format(CF_TEXT);
        // FALSE leaves ownership with the sender. The inner block ends the object's life, so the
        // read after it shows that the destructor left the memory alone.
        ASSERT_EQ(data->SetData(&text, &sent, FALSE), S_OK);
    }
    EXPECT_EQ(Read(sent), "kept");
    ReleaseStgMedium(&sent);
}

TEST(CDataXferObjTest, MatchesOnFormatAndAspectAndTakesTheFirstEntry) {
    DataObject data;
    FORMATETC text = Format(CF_TEXT);
    STGMEDIUM first = Medium("first");
    STGMEDIUM second = Medium("second");
    data->SetData(&text, &first, TRUE);
    data->SetData(&text, &second, TRUE);

    // The medium kind and the index are changed but the format and aspect are not, so the entry is
    // still found. Two entries match, and the one stored earlier wins.
    FORMATETC otherMedium = text;
    otherMedium.tymed = 4;
    otherMedium.lindex = 7;
    STGMEDIUM got{};
    ASSERT_EQ(data->GetData(&otherMedium, &got), S_OK);
    EXPECT_EQ(Read(got), "first");
    ReleaseStgMedium(&got);

    // A different aspect alone is enough for no match, in GetData and QueryGetData alike.
    FORMATETC otherAspect = text;
    otherAspect.dwAspect = 2;
    EXPECT_EQ(data->GetData(&otherAspect, &got), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&otherAspect), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
}

TEST(CDataXferObjTest, MediumThatCannotBeCopiedKeepsTheObjectAlive) {
    FORMATETC format = Format(CF_TEXT);
    // With a kind other than global memory the object cannot duplicate the content. It hands out
    // the same handle and puts a counted reference in pUnkForRelease, so whoever holds the medium
    // also keeps the object alive.
    format.tymed = 4;
    int handle = 0;
    STGMEDIUM stored{4, &handle, nullptr};
    STGMEDIUM got{};
    {
        DataObject data;
        data->SetData(&format, &stored, FALSE);
        ASSERT_EQ(data->GetData(&format, &got), S_OK);
        EXPECT_EQ(got.hGlobal, &handle);
        // When this block ends, the test's own reference is gone and the one inside the medium is
        // all that remains.
        EXPECT_NE(got.pUnkForRelease, nullptr);
    }
    ReleaseStgMedium(&got);  // the last reference: ASan sees a use after free otherwise
}

TEST(CDataXferObjTest, UnsupportedOperationsAnswerAndTrace) {
    platform::DebugMonitorCapture capture;
    DataObject data;
    FORMATETC in = Format(CF_TEXT);
    FORMATETC out = in;
    // The pointer starts out non-null so that the check below proves the call cleared it.
    out.ptd = reinterpret_cast<DVTARGETDEVICE*>(&in);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&in, &out), E_NOTIMPL);
    EXPECT_EQ(out.ptd, nullptr);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&in, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    IEnumFORMATETC* enumerator = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &enumerator), E_NOTIMPL);

    using Entry = platform::DebugMonitorCapture::Entry;
    // DUnadvise and the refused EnumFormatEtc leave no trace, so five unsupported calls give three
    // entries.
    EXPECT_EQ(capture.Entries(), (std::vector<Entry>{{"DataObject", "In CDataXferObj::GetCanonicalFormatEtc"},
                                                     {"DataObject", "In CDataXferObj::DAdvise"},
                                                     {"DataObject", "In CDataXferObj::EnumDAdvise"}}));
}

// An enumerator over formats 1..count, with its one reference.
struct Enumerator {
    explicit Enumerator(int count) {
        for (int i = 1; i <= count; ++i) {
            // The loop number serves as the clipboard format, so a test can tell from cfFormat
            // which position it was given. The media stay empty because enumeration does not need
            // them.
            FORMATETC format = Format(static_cast<CLIPFORMAT>(i));
            STGMEDIUM medium{TYMED_NULL, nullptr, nullptr};
            data->SetData(&format, &medium, FALSE);
        }
        // The enumerator is created after the loop because it copies the list at this moment.
        EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &it), S_OK);
    }
    // The destructor body runs before the members are destroyed, so the enumerator goes first and
    // the data object after it.
    ~Enumerator() { it->Release(); }
    DataObject data;
    IEnumFORMATETC* it = nullptr;
};

TEST(CEnumFormatEtcTest, NextHandsOutFormatsInOrderUntilTheEnd) {
    Enumerator two(2);
    std::array<FORMATETC, 2> got{};
    // The odd starting value shows that the call really writes the count, also when it is zero.
    ULONG fetched = 9;
    EXPECT_EQ(two.it->Next(2, got.data(), &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, 1);
    EXPECT_EQ(got[1].cfFormat, 2);
    EXPECT_EQ(two.it->Next(2, got.data(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    Enumerator three(3);
    EXPECT_EQ(three.it->Next(2, got.data(), &fetched), S_OK);
    EXPECT_EQ(three.it->Next(2, got.data(), &fetched), S_OK);  // fewer than asked is still S_OK
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, 3);
    EXPECT_EQ(three.it->Next(2, got.data(), &fetched), S_FALSE);
    EXPECT_EQ(three.it->Reset(), S_OK);
    EXPECT_EQ(three.it->Next(1, got.data(), nullptr), S_OK);  // one needs no count back
    EXPECT_EQ(got[0].cfFormat, 1);
    // Without a count the caller could not tell how many of two records were filled, so this is an
    // error even though formats remain.
    EXPECT_EQ(three.it->Next(2, got.data(), nullptr), E_POINTER);
    // A missing array gives S_FALSE, the same answer as at the end.
    EXPECT_EQ(three.it->Next(2, nullptr, &fetched), S_FALSE);
}

TEST(CEnumFormatEtcTest, EnumeratorKeepsItsOwnCopyOfTheFormats) {
    Enumerator one(1);
    FORMATETC later = Format(CF_UNICODETEXT);
    STGMEDIUM medium{TYMED_NULL, nullptr, nullptr};
    one.data->SetData(&later, &medium, FALSE);
    std::array<FORMATETC, 2> got{};
    ULONG fetched = 0;
    // Two are asked for and one comes back, although the data object holds two formats by now.
    EXPECT_EQ(one.it->Next(2, got.data(), &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
}

TEST(CEnumFormatEtcTest, SkipStopsShortOfTheEndAndCloneKeepsThePlace) {
    Enumerator three(3);
    // A skip must leave at least one format to fetch, so 3 of 3 is refused, and a refused skip
    // does not move the place.
    EXPECT_EQ(three.it->Skip(3), S_FALSE);
    // Taken as a signed 32-bit number this count would be -1 and seem to fit; it has to be treated
    // as huge.
    EXPECT_EQ(three.it->Skip(0xFFFFFFFFu), S_FALSE);
    EXPECT_EQ(three.it->Skip(1), S_OK);

    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(three.it->Clone(&clone), S_OK);
    FORMATETC got{};
    EXPECT_EQ(three.it->Next(1, &got, nullptr), S_OK);  // the original moves on alone
    EXPECT_EQ(clone->Next(1, &got, nullptr), S_OK);
    // The one successful skip moved the place from 0 to 1, where format 2 stands. The clone took
    // over that place and was not moved by the original's Next.
    EXPECT_EQ(got.cfFormat, 2);
    void* out = nullptr;
    ASSERT_EQ(clone->QueryInterface(IID_IEnumFORMATETC, &out), S_OK);
    // Clone gave one reference and QueryInterface a second, so the two releases answer 1 and then
    // 0.
    EXPECT_EQ(clone->Release(), 1u);
    EXPECT_EQ(clone->Release(), 0u);
}

TEST(WyClipboardTest, FormatRecordsDescribeGlobalMemory) {
    FORMATETC format{};
    ASSERT_EQ(WyClipboard::RegisterFormatHGlobal(&format, "DataXferTest Format"), 0);
    // Registered names are compared without regard to case, so both spellings get the same number.
    EXPECT_EQ(format.cfFormat, RegisterClipboardFormatA("DATAXFERTEST FORMAT"));
    EXPECT_EQ(format.ptd, nullptr);
    EXPECT_EQ(format.dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(format.lindex, -1);
    EXPECT_EQ(format.tymed, TYMED_HGLOBAL);
    EXPECT_EQ(WyClipboard::RegisterFormatHGlobal(&format, ""), -1);
}

TEST(WyClipboardTest, MediumDataErrors) {
    // Zero bytes still make a valid medium with a block of size 0, and reading nothing from it
    // succeeds.
    STGMEDIUM empty = Medium("");
    EXPECT_EQ(GlobalSize(empty.hGlobal), 0u);
    EXPECT_EQ(Read(empty), "");

    STGMEDIUM shortBlock = Medium("abc");
    char target[8] = {};
    // Asking for more than the block holds fails with -3, while asking for less copies just that
    // part. The zeroed target then ends the two copied bytes as a string.
    EXPECT_EQ(WyClipboard::GetMediumDataHGlobal(&shortBlock, 4, target), -3);
    EXPECT_EQ(WyClipboard::GetMediumDataHGlobal(&shortBlock, 2, target), 0);
    EXPECT_EQ(std::string(target), "ab");

    // This is a plain copy of the record that shares the handle, so shortBlock alone is released
    // at the end.
    STGMEDIUM otherType = shortBlock;
    otherType.tymed = TYMED_NULL;
    EXPECT_EQ(WyClipboard::GetMediumDataHGlobal(&otherType, 1, target), -4);
    STGMEDIUM noHandle{TYMED_HGLOBAL, nullptr, nullptr};
    EXPECT_EQ(WyClipboard::GetMediumDataHGlobal(&noHandle, 1, target), -4);

    ReleaseStgMedium(&empty);
    ReleaseStgMedium(&shortBlock);
}

}  // namespace
