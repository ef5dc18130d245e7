// The archive's ownership checks for whole loads: a class held to the top of
// the archive, and objects that a reference read made and no owner claimed.
#include "Platform/mfc/Archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;

// Reads one object of any class, which it owns unless it is itself; counts
// the objects made.
class TopOnly : public CObject {
    DECLARE_SERIAL(TopOnly)
public:
    TopOnly() { ++s_made; }
    ~TopOnly() override {
        if (m_pInner != this) delete m_pInner;
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) return;
        m_pInner = ar.ReadObject(nullptr);
    }
    CObject* m_pInner = nullptr;
    static int s_made;
};
int TopOnly::s_made = 0;
IMPLEMENT_SERIAL(TopOnly, CObject, 1)

int CauseOf(CArchive& ar) {
    try {
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(TopOnly)));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// Index 1: the class, 2: the top object.
const std::string kTop = ClassRecord("TopOnly");

TEST(ArchiveTopLevel, AClassHeldToTheTopIsRefusedInsideAnotherObjectBeforeItIsMade) {
    const std::string nested = kTop + Bytes({0x01, 0x80, 0x00, 0x00});
    {
        testsupport::Loading in(nested);
        in.ar().SetTopLevelOnly(RUNTIME_CLASS(TopOnly));
        TopOnly::s_made = 0;
        EXPECT_EQ(CauseOf(in.ar()), CArchiveException::badClass);
        EXPECT_EQ(TopOnly::s_made, 1) << "the inner object is never made";
    }
    {
        // Not held to the top: nesting is the archive's ordinary form.
        testsupport::Loading in(nested);
        EXPECT_EQ(CauseOf(in.ar()), -1);
    }
    {
        // At the top, one after the other, each referring to itself inside.
        testsupport::Loading in(kTop + Bytes({0x02, 0x00, 0x01, 0x80, 0x03, 0x00}));
        in.ar().SetTopLevelOnly(RUNTIME_CLASS(TopOnly));
        EXPECT_EQ(CauseOf(in.ar()), -1);
        EXPECT_EQ(CauseOf(in.ar()), -1);
    }
}

TEST(ArchiveTopLevel, AnObjectWithoutOwnerFailsTheCheckUntilClaimed) {
    // A TopOnly with nothing inside, read as a reference, then by its owner.
    testsupport::Loading in(kTop + Bytes({0x00, 0x00, 0x02, 0x00}));
    std::unique_ptr<CObject> object(in.ar().ReadReferenceObject(RUNTIME_CLASS(TopOnly)));
    try {
        in.ar().CheckAllClaimed();
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    EXPECT_EQ(in.ar().ReadOwnedObject(RUNTIME_CLASS(TopOnly)), object.get());
    EXPECT_NO_THROW(in.ar().CheckAllClaimed());
}

}  // namespace
