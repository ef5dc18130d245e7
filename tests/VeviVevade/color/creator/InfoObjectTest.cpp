// The filter info objects on a fake engine page over the server's own
// resource (the packed resource of the server library, lent to the test
// program), the string-table step of the page loader, and the resource's
// icons and display names.
#include "VeviVevade/color/creator/InfoObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/kernel/Resources.h"
#include "Sources/Dib.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/color/creator/FakeEnginePage.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace {

using creatortest::FakeEnginePage;
using filtertest::LendServerResource;

// Lets unique_ptr give back a COM reference in place of calling delete. It needs no null check,
// because unique_ptr does not call its deleter for a null pointer.
struct ReleaseUnknown {
    void operator()(IUnknown* object) const { object->Release(); }
};
using ParameterPtr = std::unique_ptr<IAnimFilterParameter, ReleaseUnknown>;

// The info object of the catalogue's class, by its parameter face.
ParameterPtr InfoOf(const char* catalogueName) {
    // The returned pointer takes over the reference made here. The name has to be in the
    // catalogue, since the lookup result is dereferenced unchecked.
    IAnimFilterParameter* info = nullptr;
    EXPECT_EQ(CreateFilterInfoObject(*FindCatalogueEntryByName(catalogueName), IID_IAnimFilterParameter,
                                     reinterpret_cast<void**>(&info)),
              S_OK);
    return ParameterPtr(info);
}

// Takes a reference of its own for the link and drops it before returning, so info stays with the
// caller. The result of Link is handed back unchecked because some tests expect a refusal.
HRESULT LinkTo(IAnimFilterParameter* info, IUnknown* host) {
    IAnimLinkable* linkable = nullptr;
    EXPECT_EQ(info->QueryInterface(IID_IAnimLinkable, reinterpret_cast<void**>(&linkable)), S_OK);
    const HRESULT hr = linkable->Link(host, nullptr);
    linkable->Release();
    return hr;
}

// Tells "nothing written" apart from "empty text": an untouched buffer comes back as 63 '#'
// characters, an empty value as "". The length is only what the info object is told, and must not
// exceed the 64 bytes really there. S_OK is expected either way.
std::string NamedValue(IAnimFilterParameter* info, const char* name, int length) {
    std::vector<char> buffer(64, '#');
    buffer.back() = '\0';
    EXPECT_EQ(info->GetNamedValue(name, buffer.data(), length), S_OK);
    return buffer.data();
}

std::vector<std::string> PictureNames(const FakeEnginePage& page) {
    std::vector<std::string> names;
    for (const creatortest::AddedPicture& picture : page.pictures) names.push_back(picture.name);
    return names;
}

// Which icons and whether the string table were already handed out is remembered per process. Both
// records are reset before each test, as otherwise the results would depend on which tests ran
// earlier.
class InfoObject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LendServerResource());
        filter_testing::ResetLoadedIcons();
        filter_testing::ResetStringTable();
    }
};

TEST_F(InfoObject, AnswersItsIconNameAndActiveFlagAsParameters) {
    const ParameterPtr info = InfoOf("BrightnessContrast");
    char buffer[32];
    EXPECT_EQ(info->GetParameters(buffer, sizeof buffer), S_OK);
    EXPECT_STREQ(buffer, "icons_hkuk");
    // The old text proves that the second call writes the buffer itself and does not merely leave
    // the first result standing.
    std::strcpy(buffer, "old");
    EXPECT_EQ(info->GetAcceptedParameters(buffer, sizeof buffer), S_OK);
    EXPECT_STREQ(buffer, "icons_hkuk");
    std::strcpy(buffer, "old");
    // "icons_hkuk" has ten characters and needs 11 bytes with its zero. At size 10 the call still
    // returns S_OK but leaves the buffer alone, so the return value does not reveal the shortage.
    EXPECT_EQ(info->GetParameters(buffer, 10), S_OK) << "ten characters do not fit below 10";
    EXPECT_STREQ(buffer, "old");

    EXPECT_EQ(NamedValue(info.get(), "IsActive", 2), "1");
    // The value "1" needs two bytes; told of one, the object writes nothing. An unknown name,
    // checked next, has the same effect.
    EXPECT_EQ(NamedValue(info.get(), "IsActive", 1), std::string(63, '#'));
    EXPECT_EQ(NamedValue(info.get(), "Other", 64), std::string(63, '#'));
    EXPECT_EQ(NamedValue(info.get(), "Name", 64), "") << "no display name before the link";

    // Both setters accept their input and change nothing, which the unchanged flag below confirms.
    EXPECT_EQ(info->SetParameters("Intensity=5", 1), S_OK);
    EXPECT_EQ(info->SetNamedValue("IsActive", "0"), S_OK);
    EXPECT_EQ(NamedValue(info.get(), "IsActive", 2), "1");
}

TEST_F(InfoObject, LinkAddsTheFourIconsOncePerProcessAndTakesTheLocalName) {
    FakeEnginePage first;
    FakeEnginePage second;
    const ParameterPtr info = InfoOf("BrightnessContrast");
    ASSERT_EQ(LinkTo(info.get(), first.GetUnknown()), S_OK);
    // The order counts in this comparison: the plain icon comes first, then its three variants.
    EXPECT_EQ(PictureNames(first),
              (std::vector<std::string>{"icons_hkuk", "icons_hkuk_clk", "icons_hkuk_foc", "icons_hkuk_prs_foc"}));
    for (const creatortest::AddedPicture& picture : first.pictures) {
        EXPECT_EQ(picture.pictureBits, 24) << picture.name;
        EXPECT_EQ(picture.maskBits, 8) << picture.name;
        EXPECT_GT(picture.width, 0);
        EXPECT_EQ(picture.hotspotX, 0);
        EXPECT_EQ(picture.hotspotY, 0);
    }
    // Fatal, because the next line reads the first table.
    ASSERT_EQ(first.stringTables.size(), 1u);
    EXPECT_NE(first.stringTables[0].find("IDS_HUNDK_NAME"), std::string::npos);
    EXPECT_EQ(first.localised, std::vector<std::string>{"IDS_HUNDK_NAME"});
    EXPECT_EQ(NamedValue(info.get(), "Name", 64), "Brightness and contrast");
    // 10 + 1 + 3 + 1 + 8 letters and spaces make 23, so a length of 23 leaves no room for the
    // closing zero.
    EXPECT_EQ(NamedValue(info.get(), "Name", 23), std::string(63, '#')) << "23 characters need 24 bytes";

    // A second page gets neither the icons nor the string table again;
    // another filter's icons still come.
    const ParameterPtr again = InfoOf("BrightnessContrast");
    ASSERT_EQ(LinkTo(again.get(), second.GetUnknown()), S_OK);
    EXPECT_TRUE(second.pictures.empty());
    EXPECT_TRUE(second.stringTables.empty());
    // The name is asked of each page anew, even of one that was not given the table.
    EXPECT_EQ(second.localised, std::vector<std::string>{"IDS_HUNDK_NAME"});
    // The record of icons goes by filter, not by process as a whole. The second page had no
    // pictures so far, so the list compared below holds this filter's four and nothing else.
    const ParameterPtr other = InfoOf("Histo");
    ASSERT_EQ(LinkTo(other.get(), second.GetUnknown()), S_OK);
    EXPECT_EQ(PictureNames(second), (std::vector<std::string>{"icons_tonaladj", "icons_tonaladj_clk",
                                                              "icons_tonaladj_foc", "icons_tonaladj_prs_foc"}));
}

TEST_F(InfoObject, LinkRefusesHostsThatAreNotEnginePages) {
    const ParameterPtr info = InfoOf("Sepia");
    EXPECT_EQ(LinkTo(info.get(), nullptr), E_NOINTERFACE);

    // Lacking the page interface stops the link before anything is handed over, although the other
    // two interfaces would answer.
    FakeEnginePage noPage;
    noPage.answersPage = false;
    EXPECT_EQ(LinkTo(info.get(), noPage.GetUnknown()), E_NOINTERFACE);
    EXPECT_TRUE(noPage.pictures.empty());
    EXPECT_TRUE(noPage.stringTables.empty());

    // Without the page's objects the icons are added, the name stays empty.
    FakeEnginePage noObjects;
    // The icons are added before the page's objects are asked for, so this link fails with its
    // first half already done.
    noObjects.answersObjects = false;
    EXPECT_EQ(LinkTo(info.get(), noObjects.GetUnknown()), E_NOINTERFACE);
    // The same info object was refused twice above. Had those attempts marked the icons as loaded,
    // this page would have received none.
    EXPECT_EQ(noObjects.pictures.size(), 4u) << "a refused host did not use up the icons";
    EXPECT_EQ(NamedValue(info.get(), "Name", 64), "");
}

// Compares two tables, the map of classes that can be made and the catalogue, through real filter
// objects. Entries that are not filters are skipped.
TEST_F(InfoObject, EveryBuiltFilterClassAnswersItsCataloguesInfoObject) {
    int filters = 0;
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        const FilterCatalogueEntry* catalogued = FindCatalogueEntry(*entry.clsid);
        if (!catalogued->isFilter) continue;
        ++filters;
        IAnimFilter* filter = nullptr;
        ASSERT_EQ(entry.create(IID_IAnimFilter, reinterpret_cast<void**>(&filter)), S_OK) << entry.name;
        IAnimFilterParameter* info = nullptr;
        // A catalogue entry without an icon means that the filter must refuse, and info must be
        // null after the refusal, so there is only the filter to release.
        if (catalogued->icon == nullptr) {  // a class without info object
            EXPECT_EQ(filter->CreateInfoObject(IID_IAnimFilterParameter, reinterpret_cast<void**>(&info)),
                      E_NOINTERFACE)
                << entry.name;
            EXPECT_EQ(info, nullptr) << entry.name;
            filter->Release();
            continue;
        }
        ASSERT_EQ(filter->CreateInfoObject(IID_IAnimFilterParameter, reinterpret_cast<void**>(&info)), S_OK)
            << entry.name;
        char icon[64] = {};
        info->GetParameters(icon, sizeof icon);
        EXPECT_STREQ(icon, catalogued->icon) << entry.name;
        info->Release();
        filter->Release();
    }
    // Without this, an empty map would pass the test with nothing checked.
    EXPECT_GT(filters, 0);
}

TEST_F(InfoObject, TheResourceHoldsFourIconsAndANameForEveryFilterWithAnInfoObject) {
    FakeEnginePage page;
    // This storage goes to the FilterBox, whose short life serves only to hand the string table to
    // the page. The test does not use or close it afterwards.
    IWyStorage* resource = new WyResourceStorage(nullptr);
    {
        { FilterBox strings(page.GetUnknown(), resource); }
        // The picture box gets a new storage, since the first one was given away. The test keeps
        // this one and closes it at the end, once the picture box that reads from it is gone.
        resource = new WyResourceStorage(nullptr);
        wyPicBox box(resource, 1, nullptr, false, false);
        for (const FilterCatalogueEntry& entry : FilterCatalogue()) {
            if (entry.icon == nullptr) continue;
            for (const char* suffix : kFilterIconSuffixes) {
                const std::string name = std::string(entry.icon) + suffix;
                // Both start as null, so a picture missing from the resource is reported by name.
                // What GetPic returns belongs to the caller, hence the two DibFree calls in each
                // round.
                BITMAPINFOHEADER* picture = nullptr;
                BITMAPINFOHEADER* mask = nullptr;
                box.GetPic(name.c_str(), &picture, &mask, nullptr, nullptr);
                EXPECT_NE(picture, nullptr) << name;
                EXPECT_NE(mask, nullptr) << name;
                DibFree(reinterpret_cast<PDIB>(picture));
                DibFree(reinterpret_cast<PDIB>(mask));
            }
            WyString display;
            page.StringLocalize(entry.nameId, &display);
            // The table holds the IDS_ keys; a filter named by another key
            // is shown by the key itself.
            if (std::strncmp(entry.nameId, "IDS_", 4) == 0) {
                // The fake page returns the id itself when no table defines it, so a differing
                // text proves that the entry exists.
                EXPECT_NE(display, WyString(entry.nameId)) << entry.nameId;
            }
        }
    }
    resource->Close();
}

TEST_F(InfoObject, TheStringTableGoesToTheEngineOncePerProcessEvenAfterAFailedAttempt) {
    FakeEnginePage page;
    // No host page: nothing is parsed and nothing is used up.
    { FilterBox none(nullptr, new WyResourceStorage(nullptr)); }
    // A storage without "Scripts": nothing to parse, and the attempt counts.
    { FilterBox empty(page.GetUnknown(), new WyMemoryStorage(0)); }
    { FilterBox full(page.GetUnknown(), new WyResourceStorage(nullptr)); }
    // The full storage came last, yet its table did not arrive: the attempt with the empty storage
    // had used up the single turn.
    EXPECT_TRUE(page.stringTables.empty());

    // Opens a fresh turn, so that the second half tests the missing compiler interface and not the
    // leftover of the first half.
    filter_testing::ResetStringTable();
    FakeEnginePage noCompiler;
    noCompiler.answersCompiler = false;
    { FilterBox withoutCompiler(noCompiler.GetUnknown(), new WyResourceStorage(nullptr)); }
    { FilterBox full(page.GetUnknown(), new WyResourceStorage(nullptr)); }
    // The page asked about is the one with a compiler; it gets nothing because the turn is spent
    // even when the host cannot take the table.
    EXPECT_TRUE(page.stringTables.empty()) << "the page without a compiler had its turn";
}

}  // namespace
