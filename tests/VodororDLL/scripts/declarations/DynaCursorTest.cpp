// Cursor declarations on a real page: the roles each one sets, the hot spot
// and the picture shown, and the archive forms (an old record has no
// right-button, right-left-button and focus cursors).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptObjectsPage.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"

namespace {

using script_objects::ObjectsPage;
using script_objects::PicturesProject;
using Cursors = ObjectsPage::Cursors;

// Roles the page had before a cursor is applied.
void SetOldRoles(ObjectsPage& page) {
    page.SetButtonCursor("oldButton");
    page.SetRButtonCursor("oldR");
    page.SetRLButtonCursor("oldRL");
    page.SetFocusCursor("oldFocus");
}

// Two version-2 records in one archive, each after its own version word:
// name, default, button, hot spot.
TEST(DynaCursor, AnOldRecordSetsOnlyTheButtonAndDefaultCursors) {
    testing_projects::ArchiveText b;
    for (const char* name : {"first", "second"}) {
        b.Object("DynaCursor");
        b.Word(2);
        b.Name(name);
        b.Name("arrow");
        b.Name("hand");
        b.Dword(3).Dword(0xFFFFFFFC);
    }
    doubles::Loading in(b.str());
    auto first = doubles::ReadOwned<DynaCursor>(in.ar());
    auto second = doubles::ReadOwned<DynaCursor>(in.ar());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsNamed("second"));

    PicturesProject project{"arrow", "hand"};
    ObjectsPage page(project.get());
    SetOldRoles(page);
    first->Activate(&page, 0);
    EXPECT_EQ(page.GetCursors(), (Cursors{"arrow", "hand", "oldR", "oldRL", "oldFocus", "arrow", 3, -4}));
    EXPECT_NE(page.GetCursorObject(), nullptr);
}

// Every role set and stored in the current form; the mode picks the picture
// shown.  A cursor without default picture leaves the drawn cursor alone.
TEST(DynaCursor, TheCurrentRecordCarriesEveryRole) {
    DynaCursor cursor("c");
    cursor.SetInactName("arrow");
    cursor.SetActName("hand");
    cursor.SetRActName("right");
    cursor.SetRLActName("both");
    cursor.SetFocusName("focus");
    cursor.SetOffset(1, 2);
    const std::string stored = doubles::Stored([&](CArchive& ar) { ar << &cursor; });
    auto back = doubles::LoadObject<DynaCursor>(stored);
    ASSERT_NE(back, nullptr);

    PicturesProject project{"arrow", "hand", "right", "both", "focus"};
    struct Case {
        int mode;
        const char* shown;
    };
    for (const Case c : {Case{0, "arrow"}, Case{1, "hand"}, Case{2, "focus"}}) {
        ObjectsPage page(project.get());
        back->Activate(&page, c.mode);
        EXPECT_EQ(page.GetCursors(), (Cursors{"arrow", "hand", "right", "both", "focus", c.shown, 1, 2})) << c.mode;
    }

    ObjectsPage page(project.get());
    DynaCursor rolesOnly("r");
    rolesOnly.SetActName("hand");
    rolesOnly.Activate(&page, 0);
    EXPECT_EQ(page.GetCursorObject(), nullptr);
    EXPECT_EQ(page.GetCursors().button, "hand");

    testing_projects::ArchiveText newer;
    newer.Object("DynaCursor");
    newer.Word(6);
    EXPECT_THROW(doubles::LoadObject<DynaCursor>(newer.str()), CNotSupportedException);
}

}  // namespace
