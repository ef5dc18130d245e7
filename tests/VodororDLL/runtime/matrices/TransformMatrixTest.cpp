// Transform matrices: the kinds, their integer translations and bounds,
// products that follow their factors, inverses, and the change flags that
// the page's turn reports.
#include "VodororDLL/runtime/matrices/TransformMatrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"
#include "tests/VodororDLL/support/CallbackTurnPage.h"

namespace {

using testing_pages::CallbackTurnPage;

// The point comes in by value and Apply changes it in place, so the caller's point stays as it was
// and the mapped copy can be compared inside one expectation.
CPoint32 Applied(const TransformMatrix& matrix, CPoint32 point) {
    matrix.Apply(point);
    return point;
}
// The same by-value copy for the way back. For a matrix that has no inverse the copy comes back
// unchanged.
CPoint32 Inverted(const TransformMatrix& matrix, CPoint32 point) {
    matrix.ApplyInverse(point);
    return point;
}

TEST(TransformMatrix, KindsMapPointsAndKeepTheirIntegerTranslation) {
    struct Case {
        const char* what;
        // A factory instead of a matrix, since each case goes through a different constructor. The
        // loop takes ownership of what it returns.
        std::function<TransformMatrix*()> make;
        CPoint32 in;
        CPoint32 out;
        bool pure;
        CPoint32 integer;  // the integer translation, when pure
    };
    // In the general case (3, 4) gives 2*3 + 1*4 + 0.5 = 10.5, so 10, and -1*3 + 0.5*4 - 0.5 =
    // -1.5, so -1. The second row must use the incoming x: with the new x of 10 it would give -8.
    // Likewise -5.7 becomes -5, where rounding down would give -6.
    const Case cases[] = {
        {"translation", [] { return new TransformMatrix(3, 4); }, {1, 1}, {4, 5}, true, {3, 4}},
        {"90 degrees: the remainder of cos 90 truncates to 0",
         [] { return new TransformMatrix(90.0); },
         {10, 0},
         {0, 10},
         false,
         {}},
        {"0 degrees is the translation by (0, 0)",
         [] { return new TransformMatrix(0.0); },
         {7, -7},
         {7, -7},
         true,
         {0, 0}},
        {"six coefficients of a translation truncate toward zero",
         [] { return new TransformMatrix(1, 0, 5.7, 0, 1, -5.7); },
         {0, 0},
         {5, -5},
         true,
         {5, -5}},
        {"general: from the incoming x and y, truncated toward zero",
         [] { return new TransformMatrix(2, 1, 0.5, -1, 0.5, -0.5); },
         {3, 4},
         {10, -1},
         false,
         {}},
        {"beyond the int range the translation saturates",
         [] { return new TransformMatrix(1, 0, 1e12, 0, 1, -1e12); },
         {0, 0},
         {INT_MAX, INT_MIN},
         true,
         {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TransformMatrix> matrix(c.make());
        EXPECT_EQ(Applied(*matrix, c.in), c.out);
        // The overload on two ints writes its results back into x and y and has to agree with the
        // one on points.
        int x = c.in.x, y = c.in.y;
        matrix->Apply(x, y);
        EXPECT_EQ(CPoint32(x, y), c.out);
        EXPECT_EQ(matrix->IsPureTranslate(), c.pure);
        // For the other kinds the integer translation is left unchecked; their table entry is just
        // a filler.
        if (c.pure) {
            EXPECT_EQ(CPoint32(matrix->GetIntX(), matrix->GetIntY()), c.integer);
        }
    }
}

TEST(TransformMatrix, BoundsClampTheComputedTranslationButNotATranslationGiven) {
    TransformMatrix matrix(0, 0);
    matrix.SetBounds(0, 0, 100, 100);
    // The six-coefficient form computes the integer translation from 150 and -20 and clamps it
    // into 0 to 100 on both axes, giving (100, 0). The last argument is the change flags.
    matrix.Reinit(1, 0, 150, 0, 1, -20, 1);
    EXPECT_EQ(CPoint32(matrix.GetIntX(), matrix.GetIntY()), CPoint32(100, 0));
    // The coefficients themselves keep the unclamped values; the bounds touch the integer
    // translation alone.
    EXPECT_EQ(matrix.GetC(), 150);
    EXPECT_EQ(matrix.GetF(), -20);
    // Points move by the clamped translation: 1 + 100 and 1 + 0, not 1 + 150 and 1 - 20.
    EXPECT_EQ(Applied(matrix, {1, 1}), CPoint32(101, 1));
    // The bounds are still set here, but a translation given as two integers is taken as it is.
    matrix.Reinit(150, -20, 1);
    EXPECT_EQ(CPoint32(matrix.GetIntX(), matrix.GetIntY()), CPoint32(150, -20));
}

TEST(TransformMatrix, ApplyInverseUndoesTranslationsAndInvertsGeneralMatrices) {
    TransformMatrix rotation(90.0);
    EXPECT_EQ(Inverted(rotation, {0, 10}), CPoint32(10, 0));
    // Forward 2*3 + 5 = 11 and 2*4 + 7 = 15; back (11 - 5) / 2 = 3 and (15 - 7) / 2 = 4.
    TransformMatrix scaled(2, 0, 5, 0, 2, 7);
    EXPECT_EQ(Applied(scaled, {3, 4}), CPoint32(11, 15));
    EXPECT_EQ(Inverted(scaled, {11, 15}), CPoint32(3, 4));
    TransformMatrix bounded(1, 0, 150, 0, 1, -20);
    bounded.SetBounds(0, 0, 100, 100);
    // The constructor ran before there were bounds, so the same coefficients are set again to have
    // the translation computed within them.
    bounded.Reinit(1, 0, 150, 0, 1, -20, 1);
    // 101 - 100 = 1 and 1 - 0 = 1. Undoing the raw coefficients would give (-49, 21), and a point
    // would not return to where it came from.
    EXPECT_EQ(Inverted(bounded, {101, 1}), CPoint32(1, 1));  // the translation Apply used

    platform::DebugMonitorCapture capture;
    // The determinant is 1*4 - 2*2 = 0, so there is no inverse. The point must stay as it is, and
    // one error entry must name the matrix.
    TransformMatrix singular(1, 2, 3, 2, 4, 5);
    singular.SetName("flat");
    EXPECT_EQ(Inverted(singular, {8, 9}), CPoint32(8, 9));
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].first, "VodororDLL_Error");
    EXPECT_NE(capture.Entries()[0].second.find("flat"), std::string::npos);
}

TEST(TransformMatrix, ATranslationChangesOnlyWhenItDiffers) {
    // This flag is shared by all matrices, so an earlier test may have left it set.
    TransformMatrix::GlobalResetChanged();
    TransformMatrix matrix(10, 20);
    EXPECT_EQ(matrix.GetChanged(), 1);
    EXPECT_TRUE(TransformMatrix::GlobalIsChanged());
    // The matrix's own flags and the shared one are cleared separately; both must be down for the
    // next checks to show what Reinit does.
    matrix.ResetChanged();
    TransformMatrix::GlobalResetChanged();

    // Flags are passed, yet an equal translation drops them, and the shared flag stays down too.
    matrix.Reinit(10, 20, 1);
    EXPECT_EQ(matrix.GetChanged(), 0);
    EXPECT_FALSE(TransformMatrix::GlobalIsChanged());
    matrix.Reinit(11, 20, 2);
    EXPECT_EQ(matrix.GetChanged(), 2);
    EXPECT_TRUE(TransformMatrix::GlobalIsChanged());

    // A matrix that was something else changes even when its last integer
    // translation happens to be the new one.
    matrix.ResetChanged();
    matrix.Reinit(90.0, 1);
    // Clears what the rotation reported, so the flag checked below can come from the new
    // translation alone.
    matrix.ResetChanged();
    matrix.Reinit(11, 20, 1);
    EXPECT_EQ(matrix.GetChanged(), 1);
    EXPECT_EQ(Applied(matrix, {0, 0}), CPoint32(11, 20));
}

TEST(TransformMatrix, NamesCompareExactly) {
    TransformMatrix matrix(0, 0);
    EXPECT_EQ(matrix.IsNamed(""), 1);
    matrix.SetName("Group");
    EXPECT_EQ(matrix.IsNamed("Group"), 1);
    EXPECT_EQ(matrix.IsNamed("group"), 0);
    EXPECT_EQ(matrix.IsNamed("Grou"), 0);
    EXPECT_EQ(matrix.IsNamed(nullptr), 0);
}

TEST(TransformMatrix, AProductFollowsItsFactorsOnlyWhenTheyChanged) {
    CallbackTurnPage page;
    TransformMatrix* outer = page.AddTransformMatrix(new TransformMatrix(3, 4));
    TransformMatrix* inner = page.AddTransformMatrix(new TransformMatrix(10, 20));
    // Two translations multiply to their sum, (3 + 10, 4 + 20), and the product still counts as a
    // pure translation.
    TransformMatrix* product = page.AddTransformMatrix(new TransformMatrix(outer, inner));
    EXPECT_TRUE(product->IsPureTranslate());
    EXPECT_EQ(CPoint32(product->GetIntX(), product->GetIntY()), CPoint32(13, 24));
    TransformMatrix* first = nullptr;
    TransformMatrix* second = nullptr;
    product->GetFactors(first, second);
    EXPECT_EQ(first, outer);
    EXPECT_EQ(second, inner);
    // The turn clears the flags left from construction; otherwise the silent change below would be
    // picked up along with them.
    page.Turn();

    // A factor changed without flags: the product is not recomputed.
    inner->Reinit(1, 0, 50, 0, 1, 60, 0);
    page.Turn();
    EXPECT_EQ(Applied(*product, {0, 0}), CPoint32(13, 24));
    // With flags it is, and takes the factor's flags over.
    outer->Reinit(2, 0, 0, 0, 2, 0, 2);
    // Called directly rather than through a turn, because a turn would also clear the flags that
    // the next line reads.
    product->CheckChanged();
    EXPECT_EQ(product->GetChanged(), 2);
    EXPECT_FALSE(product->IsPureTranslate());
    // (1, 0) moves by the inner (50, 60) first, then scales by 2.
    EXPECT_EQ(Applied(*product, {1, 0}), CPoint32(102, 120));
    // The inverse runs the steps backwards: 102 / 2 - 50 = 1 and 120 / 2 - 60 = 0.
    EXPECT_EQ(Inverted(*product, {102, 120}), CPoint32(1, 0));

    // A product needs both factors.
    platform::DebugMonitorCapture capture;
    // The call is refused with one debug message, and the product keeps the factors it had.
    product->Reinit(outer, nullptr, 1);
    EXPECT_EQ(capture.Entries().size(), 1u);
    product->GetFactors(first, second);
    EXPECT_EQ(second, inner);
}

// Which bindings a change with these flags triggers.
TEST(TransformMatrix, ChangesTriggerTheChangedOrTheDragChangedBinding) {
    struct Case {
        int flags;
        bool withDrag;
        std::vector<std::string> calls;
    };
    // Flag 1 goes to the changed binding and flag 2 to the drag binding; 3 triggers both, changed
    // first. Without a drag binding, flag 2 falls back to the changed one. With 0 nothing is
    // called, although the coefficients do change.
    const Case cases[] = {
        {1, true, {"matrix m c"}},  {2, true, {"drag m d"}}, {3, true, {"matrix m c", "drag m d"}},
        {2, false, {"matrix m c"}}, {0, true, {}},
    };
    char changedData[] = "c";
    char dragData[] = "d";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", drag binding " << c.withDrag);
        CallbackTurnPage page;
        TransformMatrix* matrix = page.AddTransformMatrix(new TransformMatrix(0, 0));
        matrix->SetName("m");
        matrix->SetChangedCallbackSerializer(page.Bind(new TransMatChangedCallBackSerializer(
            static_cast<TransMatChangedCallBackSerializer::Callback>(&CallbackTurnPage::OnMatrix), matrix, changedData,
            &page)));
        if (c.withDrag)
            matrix->SetDragChangedCallbackSerializer(page.Bind(new TransMatChangedCallBackSerializer(
                static_cast<TransMatChangedCallBackSerializer::Callback>(&CallbackTurnPage::OnDragMatrix), matrix,
                dragData, &page)));
        // A new matrix starts out changed, so this first turn already makes calls. They are thrown
        // away to leave those of the Reinit below.
        page.Turn();
        page.TakeCalls();

        matrix->Reinit(1, 0, 5, 0, 1, 5, c.flags);
        page.Turn();
        EXPECT_EQ(page.TakeCalls(), c.calls);
        EXPECT_EQ(matrix->GetChanged(), 0);
    }
}

TEST(TransformMatrix, AMatrixAndItsBindingForgetEachOther) {
    CallbackTurnPage page;
    char data[] = "x";
    const auto callback = static_cast<TransMatChangedCallBackSerializer::Callback>(&CallbackTurnPage::OnMatrix);

    // The binding goes first: the matrix no longer reaches it.
    TransformMatrix* kept = page.AddTransformMatrix(new TransformMatrix(0, 0));
    auto* gone = page.Bind(new TransMatChangedCallBackSerializer(callback, kept, data, &page));
    kept->SetChangedCallbackSerializer(gone);
    // One binding sits in both slots, so its removal has to clear both.
    kept->SetDragChangedCallbackSerializer(gone);
    EXPECT_TRUE(page.callbacks.Remove(gone));
    // Flags 3 would reach either slot, so a pointer left in one of them would show up here.
    kept->Reinit(5, 5, 3);
    page.Turn();
    EXPECT_TRUE(page.TakeCalls().empty());

    // The matrix goes first, with a change reported: nothing is delivered
    // about it, and the binding stays harmless.
    auto* matrix = new TransformMatrix(0, 0);
    auto* binding = page.Bind(new TransMatChangedCallBackSerializer(callback, matrix, data, &page));
    matrix->SetChangedCallbackSerializer(binding);
    // Reports the change before the turn, so that a call is already due when the matrix dies.
    matrix->CheckChanged();
    delete matrix;
    EXPECT_EQ(binding->GetMatrix(), nullptr);
    page.Turn();
    EXPECT_TRUE(page.TakeCalls().empty());

    // A binding replaced by another is released by the matrix.
    TransformMatrix* other = page.AddTransformMatrix(new TransformMatrix(0, 0));
    auto* replaced = page.Bind(new TransMatChangedCallBackSerializer(callback, other, data, &page));
    other->SetChangedCallbackSerializer(replaced);
    // Setting null also counts as a replacement. The old binding still exists on the page but must
    // no longer point to the matrix.
    other->SetChangedCallbackSerializer(nullptr);
    EXPECT_EQ(replaced->GetMatrix(), nullptr);
}

}  // namespace
