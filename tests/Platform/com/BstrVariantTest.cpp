// Automation strings and values: the BSTR block layout, the Windows-1252
// conversions, and what VariantClear and VariantCopy own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/Variant.h"

namespace {

TEST(Bstr, BlockHasByteLengthPrefixAndTerminator) {
    const OLECHAR text[] = {'a', 0, 'b', 0x20AC};
    BSTR s = SysAllocStringLen(text, 4);
    ASSERT_NE(s, nullptr);
    uint32_t prefix = 0;
    // The length sits in the four bytes before the pointer. It counts bytes without the
    // terminator: 4 units of 2 bytes give 8.
    std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(SysStringLen(s), 4u);  // the zero unit inside counts
    EXPECT_EQ(SysStringByteLen(s), 8u);
    EXPECT_EQ(s[3], 0x20AC);
    EXPECT_EQ(s[4], 0);
    SysFreeString(s);

    // With no source text the length still decides the size of the block; index 3 below is the
    // terminator.
    BSTR zeros = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], 0);
    SysFreeString(zeros);

    const OLECHAR hello[] = {'h', 'i', 0, 'x', 0};
    BSTR upToTerminator = SysAllocString(hello);
    // Without a length the copy ends at the first zero unit, so the x is left out.
    EXPECT_EQ(SysStringLen(upToTerminator), 2u);
    SysFreeString(upToTerminator);

    // Null is a valid empty string: it yields null, has length 0 and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, Cp1252ConversionsBothWays) {
    std::string all;
    // Starts at 1 because the way back stops at a zero unit. The character for byte c therefore
    // stands at index c - 1.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    BSTR s = platform::com::BstrFromCp1252(all);
    ASSERT_EQ(SysStringLen(s), 255u);
    EXPECT_EQ(s[0x80 - 1], 0x20AC);  // the euro sign
    EXPECT_EQ(s[0xE4 - 1], 0xE4);
    EXPECT_EQ(platform::com::Cp1252FromBstr(s), all);
    SysFreeString(s);

    // Up to the first zero unit, as the text of a BSTR is read; characters
    // the code page lacks become '?'.
    const OLECHAR mixed[] = {'a', 0x0416, 'b', 0, 'c'};
    // The block holds all five units, but the conversion reads only the three before the embedded
    // zero.
    BSTR m = SysAllocStringLen(mixed, 5);
    EXPECT_EQ(platform::com::Cp1252FromBstr(m), "a?b");
    SysFreeString(m);
    EXPECT_EQ(platform::com::Cp1252FromBstr(nullptr), "");

    BSTR empty = platform::com::BstrFromCp1252("");
    // An empty text gets a real block of length 0 rather than null, although both convert back to
    // an empty text.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

// An IDispatch whose own methods all refuse. The variant test needs only its reference count,
// which shows who holds the object.
class Counted final : public platform::com::ComObject<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

TEST(Variant, CopyDuplicatesAndClearFreesWhatItOwns) {
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = platform::com::BstrFromCp1252("abc");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // The copy has its own block, so clearing the source leaves it intact and each variant frees
    // its own string.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(platform::com::Cp1252FromBstr(copy.bstrVal), "abc");
    EXPECT_EQ(VariantClear(&text), S_OK);
    // Resetting the type to VT_EMPTY means a second clear finds nothing to free.
    EXPECT_EQ(text.vt, VT_EMPTY);

    auto* object = new Counted;
    object->AddRef();
    VARIANT dispatch;
    VariantInit(&dispatch);
    dispatch.vt = VT_DISPATCH;
    dispatch.pdispVal = object;
    object->AddRef();  // the variant's reference
    // Copying over a BSTR frees the string and adds one reference.
    ASSERT_EQ(VariantCopy(&copy, &dispatch), S_OK);
    // Four references: the test's, the one dispatch holds, the one copy gained, and this call's
    // own. The next Release and the two clears take away three, so the final Release returns 0 and
    // deletes the object.
    EXPECT_EQ(object->AddRef(), 4u);
    object->Release();
    VariantClear(&copy);
    VariantClear(&dispatch);
    EXPECT_EQ(object->Release(), 0u);

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_R8;
    number.dblVal = 2.5;
    // The target was cleared above and is VT_EMPTY, so nothing has to be released before the
    // number goes in.
    ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
    EXPECT_EQ(copy.vt, VT_R8);
    EXPECT_EQ(copy.dblVal, 2.5);

    // Arrays of other elements than bytes are not supported.
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_I4;
    EXPECT_EQ(VariantCopy(&copy, &array), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&array), DISP_E_BADVARTYPE);
    // A refused clear leaves the type as it was, so the variant does not pass for an empty one.
    EXPECT_EQ(array.vt, VT_ARRAY | VT_I4);
}

}  // namespace
