// The formats under which a dragged filter, its settings page and its
// parameter text go onto a data object.
#include "VeviVevade/color/creator/ClipboardFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Sources/DataXfer.h"

namespace {

// The data object's formats by name with their payloads (every byte of the
// block), in the order they were offered.
using Offered = std::vector<std::pair<std::string, std::string>>;

// Used to turn a format number back into its name. A format missing from this list appears as "?"
// in the results and fails the comparison.
const char* const kFormatNames[] = {kFilterFormat,       kFilterFormatFitForIA,       kScaleFilterFormat,
                                    kFilterDialogFormat, kFilterDialogFormatFitForIA, kFilterParameterFormat};

// Reads a data object back through its enumerator, as a drop target would, and checks that the
// formats offer plain content in global memory. The order of enumeration is kept because the tests
// compare it too.
Offered Contents(IDataObject* data) {
    Offered offered;
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC format{};
    while (formats->Next(1, &format, nullptr) == S_OK) {
        std::string name = "?";
        // Registering a name again returns the number it already has, so this looks the format up
        // without creating a second one.
        for (const char* known : kFormatNames)
            if (RegisterClipboardFormatA(known) == format.cfFormat) name = known;
        EXPECT_EQ(format.dwAspect, DVASPECT_CONTENT);
        EXPECT_EQ(format.lindex, -1);
        EXPECT_EQ(format.tymed, TYMED_HGLOBAL);
        STGMEDIUM medium{};
        EXPECT_EQ(data->GetData(&format, &medium), S_OK);
        const char* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        // The length comes from the block and not from a search for the zero, so a missing zero or
        // extra bytes change the result. The bytes are copied before the block is unlocked and
        // freed.
        offered.emplace_back(name, std::string(bytes, GlobalSize(medium.hGlobal)));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    formats->Release();
    return offered;
}

// The explicit length keeps the zero inside the string: "Intensity=050" becomes 14 bytes and an
// empty text one byte.
std::string WithZero(const char* text) { return std::string(text, std::strlen(text) + 1); }

TEST(ClipboardFormats, FiltersGoUnderTheirGroupsFormatsWithTheirZero) {
    // Scale100, Scale, Offset and Shadow use the plain pair of formats, and other names the
    // FitForIA pair. Scale alone gets a third format. A missing ".1" or different case is enough
    // to fall into the other group.
    const struct {
        const char* progId;
        Offered expected;
    } cases[] = {
        {"QVFilter.Scale100.1",
         {{kFilterDialogFormat, WithZero("QVFilter.Scale100.1")}, {kFilterFormat, WithZero("QVFilter.Scale100.1")}}},
        {"QVFilter.Scale.1",
         {{kFilterDialogFormat, WithZero("QVFilter.Scale.1")},
          {kFilterFormat, WithZero("QVFilter.Scale.1")},
          {kScaleFilterFormat, WithZero("QVFilter.Scale.1")}}},
        {"QVFilter.Offset.1",
         {{kFilterDialogFormat, WithZero("QVFilter.Offset.1")}, {kFilterFormat, WithZero("QVFilter.Offset.1")}}},
        {"QVFilter.Shadow.1",
         {{kFilterDialogFormat, WithZero("QVFilter.Shadow.1")}, {kFilterFormat, WithZero("QVFilter.Shadow.1")}}},
        {"QVFilter.Sepia.1",
         {{kFilterDialogFormatFitForIA, WithZero("QVFilter.Sepia.1")},
          {kFilterFormatFitForIA, WithZero("QVFilter.Sepia.1")}}},
        // The four are compared by exact text.
        {"QVFilter.Scale",
         {{kFilterDialogFormatFitForIA, WithZero("QVFilter.Scale")},
          {kFilterFormatFitForIA, WithZero("QVFilter.Scale")}}},
        {"qvfilter.scale.1",
         {{kFilterDialogFormatFitForIA, WithZero("qvfilter.scale.1")},
          {kFilterFormatFitForIA, WithZero("qvfilter.scale.1")}}},
    };
    for (const auto& c : cases) {
        IDataObject* data = CDataXferObj::Create();
        // The test's own reference, given back by the Release at the end of the case.
        data->AddRef();
        // In the order of a settings page's drag.
        SaveDialogAsText(data, c.progId);
        SaveFilterAsText(data, c.progId);
        EXPECT_EQ(Contents(data), c.expected) << c.progId;
        data->Release();
    }
}

TEST(ClipboardFormats, ParameterTextGoesUnderItsFormat) {
    // Empty parameters are still offered, as a block with just the zero.
    for (const char* text : {"Intensity=050", ""}) {
        IDataObject* data = CDataXferObj::Create();
        data->AddRef();
        SaveParameterAsText(data, text);
        EXPECT_EQ(Contents(data), (Offered{{kFilterParameterFormat, WithZero(text)}})) << text;
        data->Release();
    }
}

TEST(ClipboardFormats, ANullDataObjectIsLeftAlone) {
    // There is nothing to compare; the test passes when the three calls return without touching
    // the null pointer.
    SaveFilterAsText(nullptr, "QVFilter.Scale.1");
    SaveDialogAsText(nullptr, "QVFilter.Sepia.1");
    SaveParameterAsText(nullptr, "a=1");
}

}  // namespace
