/*
 * Checks how menus, menu entries, submenus and the menu command are stored in an archive and read
 * back. Builder functions fill objects with telling values, the tests store them to bytes, load
 * them and compare both the fields and the bytes of a second store. Other tests edit or assemble
 * bytes by hand to show which versions and counts are refused. Field order matters throughout,
 * since a submenu begins with its entry record and a command with its DynaCom part.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;

using testing_strings::Str;

std::string Text(const SimpString* string) { return std::string(SimpString::Char(string, nullptr, nullptr)); }

template <class T>
std::string StoredObject(T* object) {
    // WriteObject puts the class record in front of the fields. Loading needs it to create the
    // right class, and the refusal test cuts it off to reuse the fields alone.
    return doubles::Stored([&](CArchive& ar) { ar.WriteObject(object); });
}

// Gives the fields values that a wrong width or sign would spoil: 70000 does not fit in 16 bits,
// and the x position and z order are negative. The four entries cover the fixed flag, the
// separator, the function with a parameter, and the submenu.
std::unique_ptr<DynaMenu> FullMenu() {
    auto menu = std::make_unique<DynaMenu>("file");
    menu->SetTopPics(Str("t1"), Str("t2"), Str("t3"));
    menu->SetCenterInactPics(Str("ci"));
    menu->SetCenterActPics(Str("ca1"), Str("ca2"), Str("ca3"));
    menu->SetCenterFocusPics(Str("cf"));
    menu->SetBottomPics(Str("b1"), Str("b2"), Str("b3"));
    menu->SetSeparatorPics(Str("s"));
    menu->SetPosition(-1, 70000);
    menu->SetZOrder(-7);
    menu->SetCloseDelay(500);
    menu->SetContexthelp(Str("help.htm"));
    menu->SetCurrentEntry(Str("open"));
    menu->AddEntry(Str("open"), true);
    menu->AddSeparator();
    menu->AddEntry(Str("save"), "IsDirty", Str("doc"));
    menu->AddSubmenu(Str("recent"));
    return menu;
}

std::unique_ptr<DynaMenuEntry> FullEntry() {
    auto entry = std::make_unique<DynaMenuEntry>("open");
    entry->SetButtonName(Str("openButton"));
    entry->SetText(Str("Open..."));
    entry->SetFont(Str("Arial"));
    entry->SetColor(10, 20, 30);
    entry->SetDisabColor(40, 50, 60);
    entry->SetTextOffset(3, -4);
    entry->SetMaxlen(12);
    entry->SetIcon(Str("icon"));
    entry->SetIconOffset(-5, 6);
    // A fixed value and a function are both set for the switch, and likewise for the enabled state
    // below. The two are separate fields, so the function must not wipe out the false.
    entry->SetIconSwitch(false);
    entry->SetIconSwitch("HasIcon", Str("p1"));
    entry->SetEnabled(false);
    entry->SetEnabled("CanOpen", nullptr);
    entry->SetRightspace(9);
    // An empty sequence is enough to make the entry's record hold another object inside it.
    entry->SetClickSeq(new DynaSeq);
    return entry;
}

// arrowY chooses between the two forms of SetArrowOffset. With x alone, y counts as not set, which
// is different from a y of 0.
std::unique_ptr<DynaSubmenu> FullSubmenu(bool arrowY) {
    auto submenu = std::make_unique<DynaSubmenu>("recent");
    submenu->SetText(Str("Recent"));
    submenu->SetArrow(Str("arrow"));
    if (arrowY) {
        submenu->SetArrowOffset(11, 2);
    } else {
        submenu->SetArrowOffset(11);
    }
    submenu->SetContexthelp(Str("recent.htm"));
    submenu->AddEntry(Str("a"), true);
    submenu->AddSeparator();
    submenu->AddSubmenu(Str("more"));
    return submenu;
}

TEST(DynaMenuArchive, AFullMenuComesBackFieldForField) {
    auto menu = FullMenu();
    const std::string bytes = StoredObject(menu.get());
    auto back = doubles::LoadObject<DynaMenu>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "file");
    EXPECT_EQ(Text(back->GetPic(DynaMenu::kTop, 2)), "t3");
    EXPECT_EQ(back->GetPic(DynaMenu::kCenterInact, 1), nullptr) << "a single name leaves the others absent";
    EXPECT_EQ(Text(back->GetPic(DynaMenu::kSeparator, 0)), "s");
    EXPECT_EQ(back->GetPositionX(), -1);
    EXPECT_EQ(back->GetPositionY(), 70000);
    EXPECT_EQ(back->GetZOrder(), -7);
    EXPECT_EQ(back->GetCloseDelay(), 500);
    EXPECT_EQ(Text(back->GetContexthelp()), "help.htm");
    EXPECT_EQ(Text(back->GetCurrentEntry()), "open");
    // Stops the test on a wrong count, because the iterator below is followed four times without a
    // check for the end.
    ASSERT_EQ(back->GetEntries().size(), 4u);
    auto it = back->GetEntries().begin();
    const DynaMenu::Entry* open = *it++;
    const DynaMenu::Entry* separator = *it++;
    const DynaMenu::Entry* save = *it++;
    const DynaMenu::Entry* recent = *it;
    EXPECT_EQ(open->kind, DynaMenu::Entry::kEntry);
    EXPECT_TRUE(open->current);
    EXPECT_EQ(separator->kind, DynaMenu::Entry::kSeparator);
    EXPECT_EQ(separator->name, nullptr);
    EXPECT_FALSE(save->current);
    // The function name is held by pointer and may be absent, so it must be known to exist before
    // it is read.
    ASSERT_NE(save->function, nullptr);
    EXPECT_STREQ(*save->function, "IsDirty");
    EXPECT_EQ(Text(save->parameter), "doc");
    EXPECT_EQ(recent->kind, DynaMenu::Entry::kSubmenu);
    EXPECT_EQ(Text(recent->name), "recent");
    // Comparing the bytes also covers the fields not read above, such as the focus and bottom
    // pictures.
    EXPECT_EQ(StoredObject(back.get()), bytes) << "stored again, the same bytes";
}

TEST(DynaMenuArchive, EntryAndSubmenuRoundTripWithTheirColoursAndFlags) {
    auto entry = FullEntry();
    const std::string bytes = StoredObject(entry.get());
    // The colour goes as flag, red, green, blue; then the disabled colour.
    EXPECT_NE(bytes.find(Bytes({1, 10, 20, 30, 1, 40, 50, 60})), std::string::npos);
    auto back = doubles::LoadObject<DynaMenuEntry>(bytes);
    // The flag takes the lowest byte, followed by red, green and blue: 0x1E140A01 for 10, 20, 30.
    EXPECT_EQ(back->GetColor().AsInt(), 1 | 10 << 8 | 20 << 16 | 30 << 24);
    EXPECT_FALSE(back->GetIconSwitch());
    EXPECT_FALSE(back->GetEnabled());
    EXPECT_STREQ(*back->GetEnabledFunc(), "CanOpen");
    EXPECT_EQ(back->GetEnabledParm(), nullptr);
    EXPECT_NE(back->GetClickSeq(), nullptr);
    EXPECT_EQ(back->GetMaxlen(), 12);
    EXPECT_EQ(StoredObject(back.get()), bytes);

    const std::string without = StoredObject(FullSubmenu(false).get());
    const std::string with = StoredObject(FullSubmenu(true).get());
    // The flag is stored in both forms, so the difference is just the four bytes of y.
    EXPECT_EQ(with.size(), without.size() + 4) << "arrow offset y only behind a set flag";
    for (const bool arrowY : {false, true}) {
        const std::string& submenuBytes = arrowY ? with : without;
        auto submenu = doubles::LoadObject<DynaSubmenu>(submenuBytes);
        EXPECT_EQ(submenu->GetArrowOffsetX(), 11);
        EXPECT_EQ(submenu->HasArrowOffsetY(), arrowY);
        // Without the flag y reads as 0, so HasArrowOffsetY is needed to tell an absent y from a
        // stored zero.
        EXPECT_EQ(submenu->GetArrowOffsetY(), arrowY ? 2 : 0);
        EXPECT_EQ(Text(submenu->GetText()), "Recent") << "the entry record comes first";
        ASSERT_EQ(submenu->GetEntries().size(), 3u);
        EXPECT_EQ(submenu->GetEntries().back()->kind, DynaMenu::Entry::kSubmenu);
        EXPECT_EQ(StoredObject(submenu.get()), submenuBytes);
    }
}

TEST(DynaMenuArchive, CompactProjectsPoolTheNames) {
    auto menu = FullMenu();
    auto entry = FullEntry();
    auto command = std::make_unique<DynaMenuCom>(Str("file"));
    // The first function stores the three objects and the second checks the bytes it is given. All
    // three share one archive, so the names that occur in more than one of them go through the
    // same pool.
    testing_projects::CompactRoundTrip(
        [&] {
            return doubles::Stored([&](CArchive& ar) {
                ar.WriteObject(menu.get());
                ar.WriteObject(entry.get());
                ar.WriteObject(command.get());
            });
        },
        [&](const std::string& bytes) {
            // No string object is stored in this form, so the class name CObString must not occur
            // even once.
            EXPECT_EQ(bytes.find("CObString"), std::string::npos);
            doubles::Loading in(bytes);
            // The reads follow the order of the writes, since nothing in the archive lets them be
            // picked out by class.
            auto m = doubles::ReadOwned<DynaMenu>(in.ar());
            auto e = doubles::ReadOwned<DynaMenuEntry>(in.ar());
            auto c = doubles::ReadOwned<DynaMenuCom>(in.ar());
            EXPECT_STREQ(m->GetName(), "file");
            EXPECT_EQ(Text(m->GetEntries().back()->name), "recent");
            EXPECT_STREQ(*(*std::next(m->GetEntries().begin(), 2))->function, "IsDirty");
            EXPECT_STREQ(e->GetName(), "open");
            EXPECT_STREQ(*e->GetIconSwitchFunc(), "HasIcon");
            EXPECT_EQ(std::string(c->GetName(nullptr)), "file");
        });
}

TEST(DynaMenuArchive, OtherVersionsAndNegativeCountsAreRefused) {
    for (const char* cls : {"DynaMenu", "DynaMenuEntry"}) {
        // These are the neighbours of the valid version 1. The bytes end right after the word, so
        // it has to be refused before any field is read.
        for (int version : {0, 2}) {
            SCOPED_TRACE(std::string(cls) + " " + std::to_string(version));
            EXPECT_THROW(doubles::LoadObject<CObject>(ClassRecord(cls) + Bytes({version, 0})), CNotSupportedException);
        }
    }
    // A submenu reads its entry record (version 1) before its own word.
    const std::string entry = StoredObject(std::make_unique<DynaMenuEntry>("x").get());
    // Without its class record the entry's data can stand behind that of DynaSubmenu. The entry
    // part then loads properly, and the refusal comes from the submenu's own word 2.
    const std::string entryFields = entry.substr(ClassRecord("DynaMenuEntry").size());
    EXPECT_THROW(doubles::LoadObject<DynaSubmenu>(ClassRecord("DynaSubmenu") + entryFields + Bytes({2, 0})),
                 CNotSupportedException);
    // The command: its DynaCom part (version 3, no position), then its word.
    EXPECT_THROW(doubles::LoadObject<DynaMenuCom>(ClassRecord("DynaMenuCom") + Bytes({3, 0, 2, 0})),
                 CNotSupportedException);

    // A menu whose entry count is negative.
    DynaMenu empty;
    std::string bytes = StoredObject(&empty);
    // An empty menu ends with its entry count. This makes sure that the last four bytes are that
    // zero before they are turned into -1.
    ASSERT_EQ(bytes.substr(bytes.size() - 4), Bytes({0, 0, 0, 0}));
    bytes.replace(bytes.size() - 4, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    // A bad count is reported as a damaged archive, with another exception than an unsupported
    // version.
    EXPECT_THROW(doubles::LoadObject<DynaMenu>(bytes), CArchiveException);
}

TEST(DynaMenuCom, KindTextAndRoundTrip) {
    DynaMenuCom command(Str("m\t"));
    EXPECT_EQ(command.GetComType(), 36);
    // The name holds a real tab, which the source text must write as a backslash and a t to stay a
    // valid literal.
    EXPECT_EQ(std::string(command.DumpSource()), "Menu(\"m\\t\")");
    EXPECT_EQ(std::string(DynaMenuCom(nullptr).DumpSource()), "Menu(\"\")");
    // The text is compared after loading too, which shows that the archive keeps the tab itself
    // and that it is escaped only once.
    auto back = doubles::LoadObject<DynaMenuCom>(StoredObject(&command));
    EXPECT_EQ(std::string(back->DumpSource()), "Menu(\"m\\t\")");
}

}  // namespace
