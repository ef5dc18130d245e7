// Archive forms of the random-walk and jumping motion descriptions, in
// both archive forms (names as CObString objects, or pooled in CAS), with
// their old version and refused versions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "VodororDLL/runtime/paths/SplineIPath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using K = Position::AbsRel;

// The IPath part of a description with nothing set, without its version
// word (which only the first object carries).
std::string BareIPathPart() {
    return Bytes({0, 0}) /* name */ + Bytes({0, 0}) /* end of destinations */ +
           std::string(8, '\0') /* position, speed, bounds, acceleration */ + Bytes({0, 0}) /* variance */ +
           Bytes({0, 0, 0, 0}) /* deviation, direction */ + std::string(14, '\0');
}

template <class Kind>
std::string Store(Kind& path) {
    return doubles::Stored([&](CArchive& ar) { ar.WriteObject(&path); });
}

template <class Kind>
void Fill(Kind& path) {
    path.SetName("hop");
    path.AddDest(new Position(new Value(10), new Value(20), K::kAbsolute, K::kAbsolute));
    path.AddDest(new Position(nullptr, new Value(5), K::kFree, K::kRelative));
    path.SetIniSpeed(new Value(40));
    path.SetDirVar(new Pair(-1, 3));
}

template <class Kind>
void RoundTrips(const char* className) {
    SCOPED_TRACE(className);
    Kind empty;
    EXPECT_EQ(Store(empty), ClassRecord(className) + Bytes({4, 0}) + BareIPathPart() + Bytes({2, 0}));

    // CAR: the name is a CObString object; stored again, the copy gives
    // the same bytes.
    Kind path;
    Fill(path);
    const std::string car = Store(path);
    auto loaded = doubles::LoadObject<Kind>(car);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetName(), "hop");
    EXPECT_EQ(Store(*loaded), car);

    // CAS: the name goes through the project's string pool (its length
    // byte, then the text).
    auto project = testing_projects::MakeProject();
    const auto storeCAS = [&](Kind& kind) {
        StringPool writing(1);
        testing_projects::ScopedCurrentProject current(*project, &writing);
        return Store(kind);
    };
    const std::string cas = storeCAS(path);
    EXPECT_NE(cas, car);
    EXPECT_NE(cas.find(Bytes({3}) + "hop"), std::string::npos);
    std::unique_ptr<Kind> pooled;
    {
        StringPool reading(0);
        testing_projects::ScopedCurrentProject current(*project, &reading);
        pooled = doubles::LoadObject<Kind>(cas);
    }
    ASSERT_TRUE(pooled);
    EXPECT_STREQ(pooled->GetName(), "hop");
    EXPECT_EQ(storeCAS(*pooled), cas);
}

TEST(PathKindArchive, RoundTripsInBothForms) {
    RoundTrips<RandIPath>("RandIPath");
    RoundTrips<SplineIPath>("SplineIPath");
}

TEST(PathKindArchive, VersionOneCarriesItsWordWithEveryObject) {
    for (const char* name : {"RandIPath", "SplineIPath"}) {
        SCOPED_TRACE(name);
        // The second object refers to the class (0x8001) and carries the
        // kind's word again; the IPath word (4) only once.
        const std::string two = ClassRecord(name) + Bytes({4, 0}) + BareIPathPart() + Bytes({1, 0}) +
                                Bytes({0x01, 0x80}) + BareIPathPart() + Bytes({1, 0});
        doubles::Loading in(two);
        auto first = doubles::ReadOwned<IPath>(in.ar());
        auto second = doubles::ReadOwned<IPath>(in.ar());
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->GetRuntimeClass(), first->GetRuntimeClass());

        for (int version : {0, 3}) {
            EXPECT_THROW(
                doubles::LoadObject<IPath>(ClassRecord(name) + Bytes({4, 0}) + BareIPathPart() + Bytes({version, 0})),
                CNotSupportedException)
                << version;
        }
    }
}

}  // namespace
