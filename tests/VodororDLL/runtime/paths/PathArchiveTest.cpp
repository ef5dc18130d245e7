// Archive forms of the motion descriptions: round trips of every setting,
// old versions, and refused archives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;
using K = Position::AbsRel;

using testing_screens::PageScreen;

std::string Store(IPath& path) {
    SerialInit::ResetVersion();
    return Stored([&](CArchive& ar) { ar.WriteObject(&path); });
}

template <class T>
std::unique_ptr<T> Load(const std::string& bytes) {
    SerialInit::ResetVersion();
    Loading in(bytes);
    return testsupport::ReadOwned<T>(in.ar());
}

// The IPath part of a description with nothing set.
std::string EmptyIPathPart() {
    return Bytes({4, 0}) + Bytes({0, 0}) /* name */ + Bytes({0, 0}) /* end of destinations */ +
           Bytes({0, 0, 0, 0, 0, 0, 0, 0}) /* position, speed, bounds, acceleration */ +
           Bytes({0, 0}) /* acceleration variance */ + Bytes({0, 0, 0, 0}) /* deviation, direction */ +
           std::string(14, '\0');
}

TEST(IPathArchive, EmptyFormsByteForByte) {
    MouseIPath mouse(3, -2);
    EXPECT_EQ(Store(mouse), ClassRecord("MouseIPath") + EmptyIPathPart() + Bytes({3, 0, 3, 0, 0xFE, 0xFF}));
    ImmedIPath immed;
    EXPECT_EQ(Store(immed), ClassRecord("ImmedIPath") + EmptyIPathPart() + Bytes({2, 0}));

    // A version 1 mouse path has no offset; the unarchived kinds keep the
    // mouse path's class.
    auto old = Load<MouseIPath>(ClassRecord("MouseIPath") + EmptyIPathPart() + Bytes({1, 0}));
    ASSERT_TRUE(old);
    Mouse90IPath ninety(1, 2);
    EXPECT_EQ(ninety.GetRuntimeClass(), RUNTIME_CLASS(MouseIPath));
}

TEST(IPathArchive, SettingsAndDestinationsRoundTrip) {
    LinearIPath path;
    path.SetName("walk");
    path.AddDest(new Position(new Value(10), new Value(20), K::kAbsolute, K::kAbsolute));
    path.AddDest(new Position(new Value(5), nullptr, K::kRelative, K::kFree));
    path.SetIniPos(new Position(new Value(1), new Value(2), K::kAbsolute, K::kAbsolute));
    path.SetIniSpeed(new Value(50));
    path.SetSpeedVar(new Pair(10, 90));
    path.SetAccel(new Value(7));
    path.SetAccelVar(3);
    path.SetDirVar(new Pair(-2, 2));
    path.SetIniDir(new Value(8));
    path.SetDirKeep(4);
    path.SetGrav(9);
    path.SetMaxSpeed(120);
    path.SetNostop();
    const std::string bytes = Store(path);
    auto loaded = Load<LinearIPath>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetName(), "walk");
    // Stored again, the copy gives the same bytes.
    EXPECT_EQ(Store(*loaded), bytes);

    // And the copy moves as the original: from (1, 2) at speed 50 upward,
    // turned toward (10, 20).
    testing_pages::BarePage page;
    PageScreen screen(&page);
    ActiveObject object(&screen, 0);
    ActIPath ap(&object, loaded.get(), 1000);
    EXPECT_EQ(CPoint32(ap.m_nX, ap.m_nY), CPoint32(1, 2));
    EXPECT_EQ(CPoint32(ap.m_nDestX, ap.m_nDestY), CPoint32(10, 20));
    EXPECT_EQ(ap.m_nSpeed, 50);
    EXPECT_EQ(ap.m_nMaxSpeed, 120);
    EXPECT_EQ(ap.m_nGrav, 9);
    EXPECT_EQ(ap.m_nDirKeep, 4);
    EXPECT_EQ(ap.m_nAccel, 7);
}

TEST(IPathArchive, RefusedArchives) {
    // The abstract base itself: a message box and the user exception.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    EXPECT_THROW(Load<IPath>(ClassRecord("IPath") + EmptyIPathPart()), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Object of pure virtual class IPath in archive");

    // Versions outside the accepted ranges.
    for (const std::string& bytes :
         {ClassRecord("ImmedIPath") + Bytes({2, 0}), ClassRecord("ImmedIPath") + Bytes({5, 0}),
          ClassRecord("ImmedIPath") + EmptyIPathPart() + Bytes({3, 0}),
          ClassRecord("MouseIPath") + EmptyIPathPart() + Bytes({4, 0})}) {
        EXPECT_THROW(Load<IPath>(bytes), CNotSupportedException);
    }

    // The path owns its destinations: one object twice is refused.
    const std::string dest = ClassRecord("Position") + Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const auto cause = [](const std::string& bytes) {
        try {
            Load<IPath>(bytes);
        } catch (const CArchiveException& e) {
            return e.m_cause;
        }
        return -1;
    };
    // The Position object is object 2 (the path is 1): 0x0002 refers to it.
    EXPECT_EQ(cause(ClassRecord("ImmedIPath") + Bytes({4, 0, 0, 0}) + dest + Bytes({2, 0}) + Bytes({0, 0})),
              CArchiveException::badIndex);
    // Cut short.
    const std::string whole = ClassRecord("ImmedIPath") + EmptyIPathPart() + Bytes({2, 0});
    EXPECT_EQ(cause(whole.substr(0, whole.size() - 5)), CArchiveException::endOfFile);
}

}  // namespace
