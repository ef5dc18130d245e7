// The offset and dust-removal pages' own parameter texts and what they read
// from one, on the recording host page (the engine hands neither out; the
// pages' travel through the engine is in tests/pagehost/HundKPageTest.cpp).
#include <gtest/gtest.h>

#include <string>

#include "VeviVevade/color/pages/OffsetDialog.h"
#include "VeviVevade/color/pages/StaubDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

class OffsetProbe final : public CHundKDialog {
public:
    OffsetProbe() : CHundKDialog(COffsetDialog::Page()) {}
    using CHundKDialog::GetParameters;
    using CHundKDialog::SetParameters;
};

class StaubProbe final : public CHundKDialog {
public:
    StaubProbe() : CHundKDialog(CStaubDialog::Page()) {}
    using CHundKDialog::GetParameters;
    using CHundKDialog::SetParameters;
};

TEST(HundKDialog, WritesTheLowerRowFirstAndEachPartOnlyWhereItFits) {
    PageHostDouble host;
    ShownPageProbe<OffsetProbe> offset(host, "QVFilter.Offset.1");
    ShownPageProbe<StaubProbe> dust(host, "QVFilter.Staub.1");
    EXPECT_EQ(dust.Text(1024), "GrayTolerance=045,MaxRgnSize=005");
    EXPECT_EQ(offset.Text(1024), "OffsetX=000,OffsetY=000");
    struct Case {
        int length;
        const char* text;
    };
    for (const Case& c : {Case{24, "OffsetX=000,OffsetY=000"}, Case{23, "OffsetX=000,"}, Case{12, "OffsetX=000"},
                          Case{11, ","}, Case{2, ","}, Case{1, ""}}) {
        EXPECT_EQ(offset.Text(c.length), c.text) << c.length;
    }
    offset->SetParameters("OffsetX=-5");
    EXPECT_EQ(offset.Text(1024), "OffsetX=-005,OffsetY=000");
}

TEST(HundKDialog, AFilterTextMovesOnlyTheRowsWhoseKeysItHolds) {
    PageHostDouble host;
    ShownPageProbe<OffsetProbe> offset(host, "QVFilter.Offset.1");
    offset->SetParameters("OffsetX=3");
    offset->SetParameters("OffsetY=7");
    EXPECT_EQ(host.edits["EditTextZahlK2"], "7");
    EXPECT_EQ(host.edits["EditTextZahlH2"], "3");
    EXPECT_EQ(offset.Text(1024), "OffsetX=003,OffsetY=007");
    // Out of the row's range: kept as read, shown clamped by the field.
    offset->SetParameters("OffsetY=99999999999");
    EXPECT_EQ(offset.Text(1024), "OffsetX=003,OffsetY=007") << "beyond 32 bits: unchanged";
}

}  // namespace
