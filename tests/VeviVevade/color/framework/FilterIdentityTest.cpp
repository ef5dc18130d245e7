// Every class of the filter server keeps the identity it had when the
// classes began to describe themselves: class id, type, priority, place in
// the object map, ProgIDs, description, icon, name string id, page script,
// whether it can be created and whether it has a settings page, and the
// parameter texts a new filter writes.  The table was written once from the
// hand-kept catalogue; a change here is a change that hosts, stored chain
// texts and registries see.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/Guid.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"

namespace {

// One expected row, spelled out in literals and not computed from the catalogue, so a changed
// class cannot change its own expectation. The rows are filled by position: a field moved or
// inserted here must be moved in every row too, and neighbours of the same type would swap without
// a compile error.
struct KeptIdentity {
    // The key for lookups by name and the label in failure messages. In all rows the two ProgIDs
    // are built on it: "Blur" gives "QVFilter.Blur.1" and "QVFilter.Blur".
    const char* name;
    // Kept as text in registry form and parsed at the comparison, so the match is on the value of
    // the id and not on its spelling.
    const char* clsid;
    // Not a key, as values repeat: BlackWhiteness and RedEye share 28, and RotCrop, Chain and
    // Creator share 0. Code that needs one certain class has to go by class id or name.
    int type;
    // Most rows have 5000. The exceptions are easy to lose in an edit: 200 for Crop and RotCrop,
    // 500 for Scale, 700 for Scale100, 6000 for Text, and 9500 for PrintCrop, PrintScale and
    // Shadow.
    int priority;
    // Counted from one, with 0 for a class that is not in the object map. Sepia has 1 and is the
    // map's element 0; GradCurves has 42 and is element 41; Zero has 0. The 43 rows use each
    // number from 0 to 42 once.
    int mapPosition;
    // False for Chain and Creator, which the object map serves beside the filters. The parameter
    // text test leaves them out by this property of the catalogue entry.
    bool isFilter;
    const char* versionedProgId;
    // The same ProgID without the trailing ".1", kept as its own literal so that both forms are
    // pinned separately.
    const char* versionIndependentProgId;
    const char* description;
    // Null where a class has no icon, which holds for RedEye, Zero, Chain and Creator. The same
    // four have no name id.
    const char* icon;
    // The identifier is kept as text, not as a number. PrintCrop, PrintPad and PrintScale hold
    // their plain class name here in place of an IDS_ identifier.
    const char* nameId;
    // The page script is not unique; TransDialog.Page, for one, serves several classes. Null does
    // not mean that there is no settings page: Crop, RotCrop and PrintCrop have no script here and
    // yet have a page, so hasSettingsPage is a field of its own.
    const char* page;
    // False for Zero alone. That class stays in the catalogue and can be looked up, but the object
    // map offers no way to create it, so the map has 42 entries against 43 rows here.
    bool creatable;
    // What the page factory is expected to do, checked by calling it. False for PrintPad,
    // PrintScale, RedEye, Zero, Chain and Creator.
    bool hasSettingsPage;
};

// In the catalogue's order.
constexpr KeptIdentity kKeptIdentities[] = {
    {"AdoptColor", "{75A1B4E3-A840-48A4-94BE-F15881641363}", 26, 5000, 25, true, "QVFilter.AdoptColor.1", "QVFilter.AdoptColor", "Dorvik - Quorvantel Picture Filter", "icons_adoptcolor", "IDS_ADOPTCOLOR_NAME", "AdoptColor.Page", true, true},
    {"BlackWhiteness", "{1812A5A2-138A-11D3-86D1-0000B439FA73}", 28, 5000, 22, true, "QVFilter.BlackWhiteness.1", "QVFilter.BlackWhiteness", "Dorvik - Quorvantel Picture Filter", "icons_blackwhite", "IDS_BLACKWHITE_NAME", "TransDialog.Page", true, true},
    {"Blur", "{0D7F0C60-B433-11D1-8BA3-006097818B85}", 23, 5000, 8, true, "QVFilter.Blur.1", "QVFilter.Blur", "Dorvik - Quorvantel Picture Filter", "icons_weichz", "IDS_WEICH_NAME", "TransDialog.Page", true, true},
    {"BrightnessContrast", "{22646BB1-B35D-11D1-8BA2-006097818B85}", 11, 5000, 2, true, "QVFilter.BrightnessContrast.1", "QVFilter.BrightnessContrast", "Dorvik - Quorvantel Picture Filter", "icons_hkuk", "IDS_HUNDK_NAME", "ColorDialog.Page", true, true},
    {"ColorTuning", "{5BDC4CD2-B52C-11D2-8673-0000B439FA73}", 15, 5000, 5, true, "QVFilter.ColorTuning.1", "QVFilter.ColorTuning", "Dorvik - Quorvantel Picture Filter", "icons_colorequalizer", "IDS_FARBEQUALIZER_NAME", "farbequalizer.Page", true, true},
    {"Crop", "{8E05F821-C237-11D1-8BAE-006097818B85}", 5, 200, 15, true, "QVFilter.Crop.1", "QVFilter.Crop", "Dorvik - Quorvantel Picture Filter", "icons_crop", "IDS_CROP_NAME", nullptr, true, true},
    {"DuoColor", "{F98A2EBB-B460-4865-98F8-42A1E7967A2C}", 27, 5000, 35, true, "QVFilter.DuoColor.1", "QVFilter.DuoColor", "Dorvik - Quorvantel Picture Filter", "icons_bicolor", "IDS_DUOCOLOR_NAME", "DuoColor.Page", true, true},
    {"Emboss", "{691B17A1-8E83-11D2-8C69-006097818B85}", 41, 5000, 10, true, "QVFilter.Emboss.1", "QVFilter.Emboss", "Dorvik - Quorvantel Picture Filter", "icons_emboss", "IDS_EMBOSS_NAME", "TransDialog.Page", true, true},
    {"Exposure", "{6510E97B-D53A-4165-9FB5-41303F27F6D6}", 18, 5000, 30, true, "QVFilter.Exposure.1", "QVFilter.Exposure", "Dorvik - Quorvantel Picture Filter", "icons_exposure", "IDS_EXPOSURE_NAME", "ColorDialog.Page", true, true},
    {"Exposure2", "{E55F9DE2-F225-4492-B6B6-5A439DCA2589}", 39, 5000, 29, true, "QVFilter.Exposure2.1", "QVFilter.Exposure2", "Dorvik - Quorvantel Picture Filter", "icons_filter1", "IDS_EXPOSURE2_NAME", "ColorDialog.Page", true, true},
    {"FindEdges", "{691B17A3-8E83-11D2-8C69-006097818B85}", 40, 5000, 11, true, "QVFilter.FindEdges.1", "QVFilter.FindEdges", "Dorvik - Quorvantel Picture Filter", "icons_konturenfinden", "IDS_FINDEDGES_NAME", "TransDialog.Page", true, true},
    {"Gamma", "{AE5D50B8-6009-4346-A961-1912F278021B}", 16, 5000, 31, true, "QVFilter.Gamma.1", "QVFilter.Gamma", "Dorvik - Quorvantel Picture Filter", "icons_colorbalance", "IDS_CCEX_NAME", "ColCorExDialog.Page", true, true},
    {"GradCurves", "{999E06F0-DDA2-4C02-B1E2-5C649EC821C6}", 10, 5000, 42, true, "QVFilter.GradCurves.1", "QVFilter.GradCurves", "Dorvik - Quorvantel Picture Filter", "icons_gradat", "IDS_GRADCURVES_NAME", "GradCurvesDialog.Page", true, true},
    {"Histo", "{DA95A074-A9D3-43AB-A728-06933CF15B7D}", 19, 5000, 33, true, "QVFilter.Histo.1", "QVFilter.Histo", "Dorvik - Quorvantel Picture Filter", "icons_tonaladj", "IDS_HISTO_NAME", "TransDialog.Page", true, true},
    {"HSB", "{1DE7C841-119E-11D2-9F91-0000B439FA73}", 14, 5000, 3, true, "QVFilter.HSB.1", "QVFilter.HSB", "Dorvik - Quorvantel Picture Filter", "icons_hsb", "IDS_HSB_NAME", "HsbDialog.Page", true, true},
    {"ImgBg", "{0C776E9F-3ADC-4C21-9D6B-DE2C111611EA}", 36, 5000, 34, true, "QVFilter.ImgBg.1", "QVFilter.ImgBg", "Dorvik - Quorvantel Picture Filter", "icons_colorfiller", "IDS_IMGBG_NAME", "AdoptColor.Page", true, true},
    {"Invert", "{E5106B10-7B14-11D3-831B-0000B49C96AF}", 33, 5000, 24, true, "QVFilter.Invert.1", "QVFilter.Invert", "Dorvik - Quorvantel Picture Filter", "icons_invert", "IDS_INVERT_NAME", "TransDialog.Page", true, true},
    {"InvertMask", "{94D2FD22-AF3A-458B-B907-6055B0E5AC95}", 37, 5000, 36, true, "QVFilter.InvertMask.1", "QVFilter.InvertMask", "Dorvik - Quorvantel Picture Filter", "icons_invmask", "IDS_INVERTMASK_NAME", "AdoptColor.Page", true, true},
    {"Offset", "{39954481-B9CB-11D1-8BA8-006097818B85}", 35, 5000, 21, true, "QVFilter.Offset.1", "QVFilter.Offset", "Dorvik - Quorvantel Picture Filter", "icons_shift", "IDS_OFFSET_NAME", "HundKDialog.Page", true, true},
    {"Optimize", "{0211E896-5734-4B08-A7E5-E528E1411671}", 12, 5000, 32, true, "QVFilter.Optimize.1", "QVFilter.Optimize", "Dorvik - Quorvantel Picture Filter", "icons_exposure", "IDS_OPT_NAME", "OptimizeDialog.Page", true, true},
    {"Passpartout", "{6FCF8540-CDB6-11D4-AF30-80B25AC10801}", 30, 5000, 27, true, "QVFilter.Passpartout.1", "QVFilter.Passpartout", "Dorvik - Quorvantel Picture Filter", "icons_passpartout", "IDS_PASS_NAME", "PasspartoutDialog.Page", true, true},
    {"PrintCrop", "{7917185A-9AF9-4C1F-BA62-29DF0E1D37C7}", 1, 9500, 18, true, "QVFilter.PrintCrop.1", "QVFilter.PrintCrop", "Dorvik - Quorvantel Picture Filter", "icons_crop", "PrintCrop", nullptr, true, true},
    {"PrintPad", "{15FC1E6A-1095-419D-A133-76C9A3B0974C}", 3, 5000, 17, true, "QVFilter.PrintPad.1", "QVFilter.PrintPad", "Dorvik - Quorvantel Picture Filter", "icons_passpartout", "PrintPad", nullptr, true, false},
    {"PrintScale", "{22D5226E-5DDE-423C-A8D1-CF2E581438F4}", 2, 9500, 19, true, "QVFilter.PrintScale.1", "QVFilter.PrintScale", "Dorvik - Quorvantel Picture Filter", "icons_scale", "PrintScale", nullptr, true, false},
    {"Rauchglas", "{176FA57B-768E-46EB-860D-89A53C79BA15}", 38, 5000, 28, true, "QVFilter.Rauchglas.1", "QVFilter.Rauchglas", "Dorvik - Quorvantel Picture Filter", "icons_smokedglass", "IDS_SMOKY_NAME", "SmokedGlassDialog.Page", true, true},
    {"RedEye", "{4487E4AC-EBD3-4423-B46B-529FDDE087B1}", 28, 5000, 37, true, "QVFilter.RedEye.1", "QVFilter.RedEye", "Dorvik - Quorvantel Picture Filter", nullptr, nullptr, nullptr, true, false},
    {"RGBColor", "{F71E20E1-9279-11D1-B7F9-006097818B85}", 20, 5000, 7, true, "QVFilter.RGBColor.1", "QVFilter.RGBColor", "Dorvik - Quorvantel Picture Filter", "icons_color", "IDS_COLOR_NAME", "ColorDialog.Page", true, true},
    {"RgbMixer", "{AD718012-C671-4B0B-9718-C2A0E50011A6}", 9000, 5000, 39, true, "QVFilter.RgbMixer.1", "QVFilter.RgbMixer", "Dorvik - Quorvantel Picture Filter", "icons_colormixer", "IDS_RGBMIXER_NAME", "RgbMixerDialog.Page", true, true},
    {"Rotate", "{8E05F823-C237-11D1-8BAE-006097818B85}", 4, 5000, 12, true, "QVFilter.Rotate.1", "QVFilter.Rotate", "Dorvik - Quorvantel Picture Filter", "icons_rotate", "IDS_DREH_NAME", "DrehDialog.Page", true, true},
    {"RotCrop", "{23E8902B-5EC2-11D2-8612-0000B439FA73}", 0, 200, 16, true, "QVFilter.RotCrop.1", "QVFilter.RotCrop", "Dorvik - Quorvantel Picture Filter", "icons_bildlage", "IDS_ROTCROP_NAME", nullptr, true, true},
    {"Scale", "{8E05F822-C237-11D1-8BAE-006097818B85}", 6, 500, 13, true, "QVFilter.Scale.1", "QVFilter.Scale", "Dorvik - Quorvantel Picture Filter", "icons_scale", "IDS_SCALE_NAME", "ScaleDialog.Page", true, true},
    {"Scale100", "{BCD234CB-DA2C-4468-BEF3-FDFFC340ACA3}", 7, 700, 14, true, "QVFilter.Scale100.1", "QVFilter.Scale100", "Dorvik - Quorvantel Picture Filter", "icons_percentscale", "IDS_SCALE100_NAME", "Scale100Dialog.Page", true, true},
    {"Sepia", "{907F8FCE-B815-4540-ADA2-2E8884620416}", 29, 5000, 1, true, "QVFilter.Sepia.1", "QVFilter.Sepia", "Dorvik - Quorvantel Picture Filter", "icons_sepia", "IDS_SEPIA_NAME", "TransDialog.Page", true, true},
    {"Shadow", "{D02A52E1-BDA1-11D1-8BAA-006097818B85}", 25, 9500, 20, true, "QVFilter.Shadow.1", "QVFilter.Shadow", "Dorvik - Quorvantel Picture Filter", "icons_light_fx", "IDS_SCHATTEN_NAME", "SchattenDialog.Page", true, true},
    {"Sharpen", "{1F5FA2F0-B433-11D1-8BA3-006097818B85}", 22, 5000, 4, true, "QVFilter.Sharpen.1", "QVFilter.Sharpen", "Dorvik - Quorvantel Picture Filter", "icons_scharfz", "IDS_SCHARF_NAME", "TransDialog.Page", true, true},
    {"SoftFrame", "{91798080-3B94-11D3-82DA-0000B49C96AF}", 31, 5000, 23, true, "QVFilter.SoftFrame.1", "QVFilter.SoftFrame", "Dorvik - Quorvantel Picture Filter", "icons_softframe", "IDS_SOFTFRAME_NAME", "SoftFrameDialog.Page", true, true},
    {"Staub", "{1A0F6CF0-7A77-11D3-831A-0000B49C96AF}", 21, 5000, 9, true, "QVFilter.Staub.1", "QVFilter.Staub", "Dorvik - Quorvantel Picture Filter", "icons_staub", "IDS_STAUB_NAME", "HundKDialog.Page", true, true},
    {"Text", "{CD67FBD0-7106-40F3-B2EB-FB447178D33A}", 32, 6000, 38, true, "QVFilter.Text.1", "QVFilter.Text", "Dorvik - Quorvantel Picture Filter", "icons_text", "IDS_TEXT_NAME", "TextDialog.Page", true, true},
    {"Tonwert", "{7437BB73-6BB2-4132-9D33-9E177A196A42}", 9, 5000, 26, true, "QVFilter.Tonwert.1", "QVFilter.Tonwert", "Dorvik - Quorvantel Picture Filter", "icons_tonwert", "IDS_TONWERT_NAME", "TonwertDialog.Page", true, true},
    {"Transparency", "{358792E2-A884-11D1-8B98-006097818B85}", 34, 5000, 6, true, "QVFilter.Transparency.1", "QVFilter.Transparency", "Dorvik - Quorvantel Picture Filter", "icons_transpar", "IDS_TRANS_NAME", "TransDialog.Page", true, true},
    {"Zero", "{B8D09B50-97CE-11D1-8B87-006097818B85}", 43, 5000, 0, true, "QVFilter.Zero.1", "QVFilter.Zero", "Dorvik - Quorvantel Picture Filter", nullptr, nullptr, nullptr, false, false},
    {"Chain", "{643311F2-0AAE-11D2-8BF5-006097818B85}", 0, 5000, 40, false, "QVFilter.Chain.1", "QVFilter.Chain", "QVFilter - Filterchain", nullptr, nullptr, nullptr, true, false},
    {"Creator", "{E27C6520-0BF5-11D2-8BF7-006097818B85}", 0, 5000, 41, false, "QVFilter.Creator.1", "QVFilter.Creator", "QVFilter - Filtercreator", nullptr, nullptr, nullptr, true, false},
};

// Turns an optional text into a string, so that EXPECT_EQ compares characters and not addresses.
// Null becomes "(none)", which keeps it apart from an empty text and readable in a failure
// message.
std::string TextOr(const char* text) { return text == nullptr ? std::string("(none)") : std::string(text); }

// Compares by index, so the order of the catalogue is pinned along with its content. A class
// inserted in the middle shifts all rows after it and shows up as many failures, each under the
// name of the expected row.
TEST(FilterIdentity, TheCatalogueKeepsEveryClassAsItWas) {
    const auto catalogue = FilterCatalogue();
    // This has to stop the test on a mismatch, because the loop uses one index for both tables and
    // would read past the shorter one.
    ASSERT_EQ(catalogue.size(), std::size(kKeptIdentities));
    for (size_t i = 0; i < catalogue.size(); ++i) {
        // A reference and not a copy, since the lookups at the end of the loop are compared by
        // address.
        const FilterCatalogueEntry& entry = catalogue[i];
        const KeptIdentity& kept = kKeptIdentities[i];
        SCOPED_TRACE(kept.name);
        EXPECT_STREQ(entry.name, kept.name);
        // Compares parsed ids, so upper or lower case digits in the table would make no
        // difference.
        EXPECT_EQ(entry.clsid, platform::ParseGuid(kept.clsid).value());
        EXPECT_EQ(entry.type, kept.type);
        EXPECT_EQ(entry.priority, kept.priority);
        EXPECT_EQ(entry.mapPosition, kept.mapPosition);
        EXPECT_EQ(entry.isFilter, kept.isFilter);
        EXPECT_STREQ(entry.versionedProgId, kept.versionedProgId);
        EXPECT_STREQ(entry.versionIndependentProgId, kept.versionIndependentProgId);
        EXPECT_STREQ(entry.description, kept.description);
        EXPECT_EQ(TextOr(entry.icon), TextOr(kept.icon));
        EXPECT_EQ(TextOr(entry.nameId), TextOr(kept.nameId));
        EXPECT_EQ(TextOr(entry.page), TextOr(kept.page));
        // Both lookups must return this very element, not an equal one. That also proves the keys
        // unique: if two entries shared a class id, the lookup could give just one address for it,
        // and the other entry would fail here. It relies on the catalogue being a view of the same
        // storage that the lookups search.
        EXPECT_EQ(FindCatalogueEntry(entry.clsid), &entry);
        EXPECT_EQ(FindCatalogueEntryByName(kept.name), &entry);
    }
}

// Checks the map against the catalogue from the map's side. Equal size, a known name in each slot
// and a matching position together leave no room for a missing, extra or repeated class.
TEST(FilterIdentity, TheObjectMapServesTheSameClassesInTheSameOrder) {
    // Holds the 42 names that may be created, built from the kept rows and not from the catalogue,
    // so the expectation stays independent of the code under test.
    std::set<std::string> creatable;
    for (const KeptIdentity& kept : kKeptIdentities)
        if (kept.creatable) creatable.insert(kept.name);
    const auto map = FilterObjectMap();
    ASSERT_EQ(map.size(), creatable.size());
    for (size_t i = 0; i < map.size(); ++i) {
        SCOPED_TRACE(map[i].name);
        // The map has its own order, so the partner is found by name and not by index. AdoptColor
        // is the first row of the catalogue, for example, but has map position 25.
        const FilterCatalogueEntry* entry = FindCatalogueEntryByName(map[i].name);
        // Ends the test for an unknown name, as the lines below read through the pointer.
        ASSERT_NE(entry, nullptr);
        // The index counts from zero and the position from one: AdoptColor at i = 24 must say 25.
        // A class listed twice would need two positions at once and fail at one of them.
        EXPECT_EQ(entry->mapPosition, static_cast<int>(i) + 1);
        // The map holds a pointer to the id. The ids themselves are compared, so the two tables
        // need not share storage.
        EXPECT_EQ(*map[i].clsid, entry->clsid);
        EXPECT_NE(map[i].create, nullptr);
        // Catches a class that has slipped into the map although its row says it cannot be
        // created, as for Zero.
        EXPECT_EQ(creatable.count(map[i].name), 1u);
    }
}

// Runs over all kept rows, including those without a page and the Zero class that the map leaves
// out. The page is made from the catalogue entry alone, with no filter object behind it.
TEST(FilterIdentity, EveryFilterWithAPageStillMakesIt) {
    for (const KeptIdentity& kept : kKeptIdentities) {
        SCOPED_TRACE(kept.name);
        const FilterCatalogueEntry* entry = FindCatalogueEntryByName(kept.name);
        ASSERT_NE(entry, nullptr);
        // Starts at null, so a factory that leaves the argument alone counts as having made no
        // page.
        IUnknown* page = nullptr;
        // The versioned ProgID goes in as the name the page is to carry. IUnknown is requested
        // because all COM objects answer it, which keeps the check independent of the kind of
        // page.
        const HRESULT hr = CreateFilterDialogObject(*entry, kept.versionedProgId, IID_IUnknown,
                                                    reinterpret_cast<void**>(&page));
        // Works in both directions: a page that has gone missing fails, and so does a page that
        // turns up for a class without one.
        EXPECT_EQ(page != nullptr, kept.hasSettingsPage);
        if (!kept.hasSettingsPage) {
            // A class without a page must give this exact code, the same answer that CreateDialog
            // of a filter without a page gives. Any other failure code would count as a change.
            EXPECT_EQ(hr, E_NOINTERFACE);
        }
        // The caller owns the reference it was given. The test for null is needed because six of
        // the rows get no page.
        if (page != nullptr) page->Release();
    }
}

// The texts a new filter writes: GetParameters (its current set) and
// GetAcceptedParameters (its accepted set), in the object map's order.
struct KeptParameterText {
    // Matched against the name in the object map, so the row order is for the reader and the test
    // does not depend on it.
    const char* name;
    // The values a filter works with straight after creation, before any parameter text has been
    // set.
    const char* current;
    // Often differs from the current text on purpose of the values alone: Sepia starts at 000 here
    // against 100, BrightnessContrast at 000 against -001. The keys can differ too, as RotCrop
    // writes AdjustOri, DlgSizeX and DlgSizeY in its current text but not in this one. For Crop,
    // Offset and a few others both texts are equal.
    const char* accepted;
};

// The texts are compared byte for byte, so irregular spacing belongs to the expectation: "Blue=105
// , Green=000" has a blank before the comma, and HSB has none between "Bright=000," and "HueR".
// Padding counts as well, with the sign outside the three digits: -1 is written -001. Tidying a
// row here breaks the test. There are 40 rows, one for each of the 42 map entries except Chain and
// Creator.
const KeptParameterText kKeptParameterTexts[] = {
    {"Sepia", R"(Sepia=000)", R"(Sepia=100)"},
    {"BrightnessContrast", R"(Brightness=000, Contrast=000, Saturation=000)", R"(Brightness=-001, Contrast=-001, Saturation=-001)"},
    {"HSB", R"(Hue=000, Sat=000, Bright=000,HueR=000, SatR=000, BrightR=000,HueY=000, SatY=000, BrightY=000,HueG=000, SatG=000, BrightG=000,HueC=000, SatC=000, BrightC=000,HueB=000, SatB=000, BrightB=000,HueM=000, SatM=000, BrightM=000)", R"(Hue=-001, Sat=-001, Bright=-001,HueR=-001, SatR=-001, BrightR=-001,HueY=-001, SatY=-001, BrightY=-001,HueG=-001, SatG=-001, BrightG=-001,HueC=-001, SatC=-001, BrightC=-001,HueB=-001, SatB=-001, BrightB=-001,HueM=-001, SatM=-001, BrightM=-001)"},
    {"Sharpen", R"(Sharpness=000,ExtraParam=|SHARP|)", R"(Sharpness=255,ExtraParam=|SHARP|)"},
    {"ColorTuning", R"(SatR=000,SatY=000,SatG=000,SatC=000,SatB=000,SatM=000)", R"(SatR=-001,SatY=-001,SatG=-001,SatC=-001,SatB=-001,SatM=-001)"},
    {"Transparency", R"(Transparency=000)", R"(Transparency=100)"},
    {"RGBColor", R"(Red=000, Green=000, Blue=000)", R"(Red=-001, Green=-001, Blue=-001)"},
    {"Blur", R"(Blurness=000)", R"(Blurness=255)"},
    {"Staub", R"(MaxRgnSize=005, GrayTolerance=045)", R"(MaxRgnSize=-001, GrayTolerance=-001)"},
    {"Emboss", R"(EmbossStrength=000)", R"(EmbossStrength=255)"},
    {"FindEdges", R"(EdgeEnhance=000)", R"(EdgeEnhance=255)"},
    {"Rotate", R"(MirrorOn=0, Angle=0.000, CenterX=0, CenterY=0, AlignLeftBottom=1)", R"(MirrorOn=1, Angle=90.000, CenterX=10, CenterY=10, AlignLeftBottom=0)"},
    {"Scale", R"(KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=100, MaximumVerticalSize=100, ExtraParam=|SCALE|)", R"(KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=-001, MaximumVerticalSize=-001, ExtraParam=|SCALE|)"},
    {"Scale100", R"(KeepProportions=1, AllowEnlarge=1, HorizontalProz=100, VerticalProz=100, ExtraParam=|SCALE100|)", R"(KeepProportions=1, AllowEnlarge=1, HorizontalProz=100, VerticalProz=100, ExtraParam=|SCALE100|)"},
    {"Crop", R"(LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, FixRatioOn=0)", R"(LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, FixRatioOn=0)"},
    {"RotCrop", R"(LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, FixRatioOn=0, AdjustOri=1, DlgSizeX=100, DlgSizeY=100, Mirrored=0, Angle=0.0000,Rot1X=0.25000,Rot1Y=0.50000, Rot2X=0.75000, Rot2Y=0.50000)", R"(LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, FixRatioOn=0, Mirrored=0, Angle=0.0000,Rot1X=0.25000,Rot1Y=0.50000, Rot2X=0.75000, Rot2Y=0.50000)"},
    {"PrintPad", R"(AspectRatioX=1, AspectRatioY=1, ForceRatio=0, Toggle=0, Landscape=0, PadColor=ffffff)", R"(AspectRatioX=1, AspectRatioY=1, ForceRatio=0, Toggle=0, Landscape=0, PadColor=ffffff)"},
    {"PrintCrop", R"(MarginL=0.0000, MarginR=1.0000, MarginB=0.0000, MarginT=1.0000, Width=15.0000, Height=10.0000, Measur=1, PPI=100.0000, FixedPPI=0)", R"(MarginL=0.0000, MarginR=1.0000, MarginB=0.0000, MarginT=1.0000, Width=0.0000, Height=0.0000, Measur=1, PPI=0.0000, FixedPPI=0)"},
    {"PrintScale", R"(PrintWidth=100, PrintHeight=100, PrintTurn=0)", R"(PrintWidth=100, PrintHeight=100, PrintTurn=0)"},
    {"Shadow", R"(LightDirection=1350, InnerOn=0, LightIntensity=000, ShadowDensity=000, ShadowBlur=020, Size=000, ShadowDistance=003, ShadowRed=000, ShadowGreen=000, ShadowBlue=000)", R"(LightDirection=0000, InnerOn=1, LightIntensity=020, ShadowDensity=100, ShadowBlur=000, Size=005, ShadowDistance=000, ShadowRed=255, ShadowGreen=255, ShadowBlue=255)"},
    {"Offset", R"(OffsetX=000, OffsetY=000)", R"(OffsetX=000, OffsetY=000)"},
    {"BlackWhiteness", R"(BlackWhiteNess=100)", R"(BlackWhiteNess=-001)"},
    {"SoftFrame", R"(FrameWidth=000, SoftCorner=1, Oben=1, Unten=1, Rechts=1, Links=1)", R"(FrameWidth=-001, SoftCorner=0, Oben=0, Unten=0, Rechts=0, Links=0)"},
    {"Invert", R"(Inversity=000)", R"(Inversity=-001)"},
    {"AdoptColor", R"(Intensity=100, ColorRed=000, ColorGreen=000, ColorBlue=000)", R"(Intensity=000, ColorRed=255, ColorGreen=255, ColorBlue=255)"},
    {"Tonwert", R"(AutoContrast=1, AutoContrastRGB=0, AutoTone=0, Hi=000, Med=000, Lo=000, Addhi=000, Addmed=000, Addlo=000)", R"(AutoContrast=0, AutoContrastRGB=1, AutoTone=1, Hi=-001, Med=-001, Lo=-001, Addhi=-001, Addmed=-001, Addlo=-001)"},
    {"Passpartout", R"(BordersizeOn=1, Borderhori=001, Borderverti=001, TotalHori=0150, TotalVerti=0150, Radius=005, Blue=105 , Green=000, Red=000, Poscorhori=000, Poscorverti=000, Transparency=000)", R"(BordersizeOn=0, Borderhori=000, Borderverti=000, TotalHori=0000, TotalVerti=0000, Radius=000, Blue=255 , Green=255, Red=255, Poscorhori=001, Poscorverti=001, Transparency=255)"},
    {"Rauchglas", R"(BordersizeOn=1, Borderhori=075, Borderverti=075, TotalHori=0150, TotalVerti=0150, Radius=005, Blue=180 , Green=180, Red=180, Poscorhori=000, Poscorverti=000, Transparency=000, SrcWidth=0000, SrcHeight=0000)", R"(BordersizeOn=0, Borderhori=000, Borderverti=000, TotalHori=0000, TotalVerti=0000, Radius=000, Blue=255 , Green=255, Red=255, Poscorhori=010, Poscorverti=010, Transparency=255, SrcWidth=0000, SrcHeight=0000)"},
    {"Exposure2", R"(Red=000, Green=000, Blue=000)", R"(Red=-001, Green=-001, Blue=-001)"},
    {"Exposure", R"(Red=000, Green=000, Blue=000)", R"(Red=-001, Green=-001, Blue=-001)"},
    {"Gamma", R"(S10=000,S20=000,S30=000,S40=000,S50=000,S11=000,S21=000,S31=000,S41=000,S51=000,S12=000,S22=000,S32=000,S42=000,S52=000,S13=000,S23=000,S33=000,S43=000,S53=000,S14=000,S24=000,S34=000,S44=000,S54=000,S15=000,S25=000,S35=000,S45=000,S55=000,S16=000,S26=000,S36=000,S46=000,S56=000)", R"(S10=-001,S20=-001,S30=-001,S40=-001,S50=-001,S11=-001,S21=-001,S31=-001,S41=-001,S51=-001,S12=-001,S22=-001,S32=-001,S42=-001,S52=-001,S13=-001,S23=-001,S33=-001,S43=-001,S53=-001,S14=-001,S24=-001,S34=-001,S44=-001,S54=-001,S15=-001,S25=-001,S35=-001,S45=-001,S55=-001,S16=-001,S26=-001,S36=-001,S46=-001,S56=-001)"},
    {"Optimize", R"(Slider1=000, Slider2=000, Slider3=000, Slider4=000)", R"(Slider1=-001, Slider2=-001, Slider3=-001, Slider4=-001)"},
    {"Histo", R"(Intensity=000)", R"(Intensity=-001)"},
    {"ImgBg", R"(Blue=180 , Green=180, Red=180, Transparency=000)", R"(Blue=255 , Green=255, Red=255, Transparency=255)"},
    {"DuoColor", R"(Intensity=100, ColorRed=000, ColorGreen=000, ColorBlue=000, Red2=255, Green2=255, Blue2=255)", R"(Intensity=000, ColorRed=255, ColorGreen=255, ColorBlue=255, Red2=000, Green2=000, Blue2=000)"},
    {"InvertMask", R"(Blue=255 , Green=255, Red=255, Transparency=000)", R"(Blue=000 , Green=000, Red=000, Transparency=255)"},
    {"RedEye", R"(N=0)", R"(N=0)"},
    {"Text", R"(pos=8, dir=0, offset=10, fname=Arial, fpia=0, fchs=0, fsz=10, fcol=16777215, fb=0, fi=0, fu=0, shd=100, shr=0, shg=0, shb=0, tr=0, txt=)", R"(pos=-1, dir=-1, offset=-1, fname=xArial, fpia=255, fchs=255, fsz=10, fcol=0, fb=1, fi=1, fu=1, shd=-1, shr=255, shg=255, shb=255, tr=-1, txt=)"},
    {"RgbMixer", R"(BOnK=0, BOnR=1, BOnG=1, BOnB=1, BBypass=0,BRgb0=1, BRgb1=0, BRgb2=0, BRgb3=0,BCon0=0, BCon1=0, BCon2=0, BCon3=0,kR=000, kG=000, kB=000, kC=000,rR=100, rG=000, rB=000, rC=000,gR=000, gG=100, gB=000, gC=000,bR=000, bG=000, bB=100, bC=000)", R"(BOnK=1, BOnR=0, BOnG=0, BOnB=0, BBypass=1,BRgb0=0, BRgb1=1, BRgb2=1, BRgb3=1,BCon0=1, BCon1=1, BCon2=1, BCon3=1,kR=-001, kG=-001, kB=-001, kC=-001,rR=-001, rG=-001, rB=-001, rC=-001,gR=-001, gG=-001, gB=-001, gC=-001,bR=-001, bG=-001, bB=-001, bC=-001)"},
    {"GradCurves", R"(nL=02, nR=02, nG=02, nB=02, xL1=000, xL2=255, xL3=255, xL4=255, xL5=255, xL6=255, xL7=255, xL8=255, xL9=255, xL10=255, xL11=255, xL12=255, xR1=255, xR2=255, xR3=255, xR4=255, xR5=255, xR6=255, xR7=255, xR8=255, xR9=255, xR10=255, xR11=255, xR12=255, xG1=255, xG2=255, xG3=255, xG4=255, xG5=255, xG6=255, xG7=255, xG8=255, xG9=255, xG10=255, xG11=255, xG12=255, xB1=255, xB2=255, xB3=255, xB4=255, xB5=255, xB6=255, xB7=255, xB8=255, xB9=255, xB10=255, xB11=255, xB12=255, yL1=000, yL2=255, yL3=255, yL4=255, yL5=255, yL6=255, yL7=255, yL8=255, yL9=255, yL10=255, yL11=255, yL12=255, yR1=255, yR2=255, yR3=255, yR4=255, yR5=255, yR6=255, yR7=255, yR8=255, yR9=255, yR10=255, yR11=255, yR12=255, yG1=255, yG2=255, yG3=255, yG4=255, yG5=255, yG6=255, yG7=255, yG8=255, yG9=255, yG10=255, yG11=255, yG12=255, yB1=255, yB2=255, yB3=255, yB4=255, yB5=255, yB6=255, yB7=255, yB8=255, yB9=255, yB10=255, yB11=255, yB12=255, Linear=0, YIQOn=0, FilterOn=0)", R"(nL=03, nR=03, nG=03, nB=03, xL1=255, xL2=127, xL3=000, xL4=000, xL5=000, xL6=000, xL7=000, xL8=000, xL9=000, xL10=000, xL11=000, xL12=000, xR1=000, xR2=000, xR3=000, xR4=000, xR5=000, xR6=000, xR7=000, xR8=000, xR9=000, xR10=000, xR11=000, xR12=000, xG1=000, xG2=000, xG3=000, xG4=000, xG5=000, xG6=000, xG7=000, xG8=000, xG9=000, xG10=000, xG11=000, xG12=000, xB1=000, xB2=000, xB3=000, xB4=000, xB5=000, xB6=000, xB7=000, xB8=000, xB9=000, xB10=000, xB11=000, xB12=000, yL1=255, yL2=127, yL3=000, yL4=000, yL5=000, yL6=000, yL7=000, yL8=000, yL9=000, yL10=000, yL11=000, yL12=000, yR1=000, yR2=000, yR3=000, yR4=000, yR5=000, yR6=000, yR7=000, yR8=000, yR9=000, yR10=000, yR11=000, yR12=000, yG1=000, yG2=000, yG3=000, yG4=000, yG5=000, yG6=000, yG7=000, yG8=000, yG9=000, yG10=000, yG11=000, yG12=000, yB1=000, yB2=000, yB3=000, yB4=000, yB5=000, yB6=000, yB7=000, yB8=000, yB9=000, yB10=000, yB11=000, yB12=000, Linear=1, YIQOn=1, FilterOn=1)"},
};

// Creates each filter the way a client of the map would, through its create function, and reads
// both texts before anything else touches the object. What is compared is therefore the state a
// constructor leaves behind.
TEST(FilterIdentity, ANewFilterWritesTheSameParameterTexts) {
    // Counts the filters that got as far as the comparison, for the check after the loop.
    size_t checked = 0;
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        const FilterCatalogueEntry* catalogued = FindCatalogueEntryByName(entry.name);
        ASSERT_NE(catalogued, nullptr);
        // Chain and Creator have no row in the text table, so they must be skipped before the
        // search below, which would otherwise end the test on them.
        if (!catalogued->isFilter) continue;
        SCOPED_TRACE(entry.name);
        // Stays null if the table has no row for the class, so a filter newly added to the map
        // fails here until its texts are recorded. The search does not stop at a match; with two
        // rows of one name the later one would be used.
        const KeptParameterText* kept = nullptr;
        for (const KeptParameterText& text : kKeptParameterTexts)
            if (std::strcmp(text.name, entry.name) == 0) kept = &text;
        ASSERT_NE(kept, nullptr);
        IAnimFilterParameter* filter = nullptr;
        // Asks straight for the parameter interface. A failure ends the whole test, as there would
        // be no object to read from or to release.
        ASSERT_EQ(entry.create(IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter)), S_OK);
        // Large enough for the longest text, that of GradCurves, with 945 characters in either
        // set. Both buffers start empty, so a call that writes nothing shows up as a mismatch with
        // the kept text.
        char current[4096] = "";
        char accepted[4096] = "";
        filter->GetParameters(current, sizeof current);
        filter->GetAcceptedParameters(accepted, sizeof accepted);
        EXPECT_STREQ(current, kept->current);
        EXPECT_STREQ(accepted, kept->accepted);
        // Gives up the one reference that create returned. The comparisons above do not end the
        // test on a mismatch, so this line is reached after a wrong text as well.
        filter->Release();
        ++checked;
    }
    // The loop goes from the map to the table, and this closes the other direction. A row whose
    // class has left the map, or a second row for the same class, makes the table longer than the
    // 40 filters counted.
    EXPECT_EQ(checked, std::size(kKeptParameterTexts));
}

}  // namespace
