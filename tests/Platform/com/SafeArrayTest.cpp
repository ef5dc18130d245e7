// Byte arrays, the form of binary data in a VARIANT: bounds, access, copies
// and the variant functions that own them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/com/SafeArray.h"

namespace {

TEST(SafeArray, ByteVectorsInAndOutOfVariants) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    LONG low = -1, high = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 2);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), DISP_E_BADINDEX);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::memcpy(data, "a\0b", 3);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);  // still accessed
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);

    VARIANT bytes;
    VariantInit(&bytes);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = array;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &bytes), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    ASSERT_NE(copy.parray, array);
    EXPECT_EQ(std::string(static_cast<const char*>(copy.parray->pvData), 3), std::string("a\0b", 3));
    EXPECT_EQ(VariantClear(&bytes), S_OK);  // frees the array (LeakSanitizer watches)
    EXPECT_EQ(bytes.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&copy), S_OK);

    // Empty arrays, and no arrays of other elements.
    SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &high), S_OK);
    EXPECT_EQ(high, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 3), nullptr);
}

}  // namespace
