// Group declarations: the matrix a page makes of a group (a translation, or
// the product of two named matrices), factor rings, and the archive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptObjectsPage.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"

namespace {

using script_objects::ObjectsPage;
using script_objects::PicturesProject;

DynaGroup* Group(ObjectsPage& page, const char* name, short x, short y, const char* first = nullptr,
                 const char* second = nullptr) {
    auto* group = new DynaGroup(name);
    group->SetPos(x, y);
    group->SetFactorNames(first != nullptr ? new SimpString(first) : nullptr,
                          second != nullptr ? new SimpString(second) : nullptr);
    page.Script().AddGroup(group);
    return group;
}

CPoint32 Origin(TransformMatrix* matrix) {
    CPoint32 point(0, 0);
    matrix->Apply(point);
    return point;
}

// A group with both factor names is the product of the page's matrices of
// those names, made on the way; with the first only it is the translation
// to its own position.
TEST(DynaGroup, ATranslationOrTheProductOfTwoNamedMatrices) {
    PicturesProject project{};
    ObjectsPage page(project.get());
    Group(page, "h", 100, 0);
    Group(page, "k", 0, 50);
    Group(page, "product", 1, 1, "h", "k");
    Group(page, "firstOnly", 3, 4, "h");

    TransformMatrix* product = page.GetTransformMatrix("product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(Origin(product), CPoint32(100, 50));
    EXPECT_TRUE(product->IsNamed("product"));
    ASSERT_NE(page.GetTransformMatrix("h"), nullptr) << "the factors are the page's matrices";
    page.SetGroupPosition("h", 10, 0);
    product->CheckChanged();
    EXPECT_EQ(Origin(product), CPoint32(10, 50)) << "the product follows its factors";

    TransformMatrix* firstOnly = page.GetTransformMatrix("firstOnly");
    ASSERT_NE(firstOnly, nullptr);
    EXPECT_EQ(Origin(firstOnly), CPoint32(3, 4));

    // The first factor is the product's first argument: with a turn, the
    // order shows.
    auto* turn = new TransformMatrix(1.5707963267948966);
    turn->SetName("turn");
    page.AddTransformMatrix(turn);
    Group(page, "turned", 0, 0, "turn", "k");
    TransformMatrix* turned = page.GetTransformMatrix("turned");
    ASSERT_NE(turned, nullptr);
    TransformMatrix* k = page.GetTransformMatrix("k");
    TransformMatrix inOrder(turn, k);
    TransformMatrix reversed(k, turn);
    CPoint32 expected(10, 0);
    CPoint32 wrong(10, 0);
    CPoint32 actual(10, 0);
    inOrder.Apply(expected);
    reversed.Apply(wrong);
    turned->Apply(actual);
    ASSERT_NE(expected, wrong);
    EXPECT_EQ(actual, expected);
}

// Groups that are factors of themselves, directly or through another group,
// would make their matrices for ever: the inner request finds no matrix.
TEST(DynaGroup, AFactorRingEnds) {
    PicturesProject project{};
    ObjectsPage page(project.get());
    Group(page, "self", 0, 0, "self", "self");
    Group(page, "a", 0, 0, "b", "b");
    Group(page, "b", 5, 5, "a", "a");
    EXPECT_NE(page.GetTransformMatrix("self"), nullptr);
    EXPECT_NE(page.GetTransformMatrix("a"), nullptr);
    EXPECT_NE(page.GetTransformMatrix("b"), nullptr);
}

TEST(DynaGroup, VersionOneAndTheCurrentRecord) {
    testing_projects::ArchiveText old;
    old.Object("DynaGroup");
    old.Version("DynaGroup", 1);
    old.Name("g");
    old.Null();
    old.Word(7).Word(0xFFFE);
    auto read = doubles::LoadObject<DynaGroup>(old.str());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsNamed("g"));
    EXPECT_EQ(read->GetXPos(), 7);
    EXPECT_EQ(read->GetYPos(), -2);
    EXPECT_EQ(read->GetChangedSequence(), nullptr);

    DynaGroup group("g");
    group.SetPos(-3, 9);
    group.SetFactorNames(new SimpString("f"), new SimpString("s"));
    group.SetChangedSequence(new DynaSeq);
    group.SetDragChangedSequence(new DynaSeq);
    const std::string stored = doubles::Stored([&](CArchive& ar) { ar << &group; });
    auto back = doubles::LoadObject<DynaGroup>(stored);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsNamed("g"));
    EXPECT_EQ(back->GetXPos(), -3);
    EXPECT_EQ(back->GetYPos(), 9);
    EXPECT_NE(back->GetChangedSequence(), nullptr);
    EXPECT_NE(back->GetDragChangedSequence(), nullptr);
    PicturesProject project{};
    ObjectsPage page(project.get());
    Group(page, "f", 1, 0);
    Group(page, "s", 0, 2);
    std::unique_ptr<TransformMatrix> matrix(back->CreateTransformMatrix(&page));
    EXPECT_EQ(Origin(matrix.get()), CPoint32(1, 2)) << "both factor names came back";

    testing_projects::ArchiveText newer;
    newer.Object("DynaGroup");
    newer.Version("DynaGroup", 4);
    EXPECT_THROW(doubles::LoadObject<DynaGroup>(newer.str()), CNotSupportedException);
}

}  // namespace
