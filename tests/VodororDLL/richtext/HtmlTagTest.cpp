// The open-element list of the HTML export: rendering, merging of the face,
// size and colour spans, and closing up to an element.
#include "VodororDLL/richtext/FormattedTextHtmlTag.h"

#include <gtest/gtest.h>

#include <string>

#include "VodororDLL/richtext/FormattedTextApplication.h"

namespace {

using Tag = FormattedText::HTMLTag;
using T = FormattedText;

// Clear-pixel tags that show their arguments.
class PixelTagApplication : public FormattedTextApplication {
public:
    // The result shows both arguments, for example "[7]" for width 7 without the flag, so an
    // expected string can pin the pixel's place as well as its width.
    CString GetClearpixelTag(int width, bool forTD) override {
        CString out;
        out.Format("[%d%s]", width, forTD ? "a" : "");
        return out;
    }
};

std::string CStringText(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

// Builds an element as it looks after text was already written into it. Whether an element has
// content decides how it merges and closes, so the tests use this for filled elements and the
// plain constructor for empty ones.
Tag WithContent(T::HTMLTagType type, const char* content, const char* attribute = "", int value = -1) {
    Tag tag(type, CString(attribute), value);
    tag.content = content;
    return tag;
}

TEST(HtmlTag, EmptyInlineElementsRenderNothingButAnEmptyCellKeepsItsClearPixel) {
    PixelTagApplication app;
    // The loop relies on the enum order: all types from HTMLFace to HTMLFaceSizeColor have to be
    // inline elements that vanish when empty. A type added inside that range is tested by this
    // loop too.
    for (int type = T::HTMLFace; type <= T::HTMLFaceSizeColor; ++type) {
        EXPECT_EQ(CStringText(Tag(static_cast<T::HTMLTagType>(type), CString("Arial"), 3).GetString(&app)), "") << type;
    }
    // A cell is written even when empty, and its value is the width handed to the clear-pixel tag.
    // The attribute text is pasted right behind the tag name, so it has to bring its own leading
    // space.
    EXPECT_EQ(CStringText(Tag(T::HTMLCell, CString(" width=5"), 7).GetString(&app)), "\r\n<td width=5>[7]</td>");
    EXPECT_EQ(CStringText(WithContent(T::HTMLRow, "x", " valign=baseline").GetString(&app)),
              "\r\n<tr valign=baseline>x</tr>");
    EXPECT_EQ(CStringText(WithContent(T::HTMLTable, "x", " width=3").GetString(&app)), "<table width=3>x</table>\r\n");
    // Unlike the cell, row, table and paragraph, a link supplies the space after the tag name
    // itself, so its attribute starts directly with href.
    EXPECT_EQ(CStringText(WithContent(T::HTMLLink, "x", "href=\"a\"").GetString(&app)), "<a href=\"a\">x</a>");
    // A paragraph renders without an application. Spans take their ids from one, and cells their
    // clear pixel.
    EXPECT_EQ(CStringText(WithContent(T::HTMLParagraph, "x", " align=right").GetString(nullptr)), "<p align=right>x</p>");
}

TEST(HtmlTag, SpansNameTheApplicationsStyleIndexes) {
    FormattedTextApplication app;
    Tag face = WithContent(T::HTMLFace, "x", "Arial");
    Tag otherFace = WithContent(T::HTMLFace, "x", "Courier New");
    EXPECT_EQ(CStringText(face.GetString(&app)), "<span id=f0>x</span>");
    EXPECT_EQ(CStringText(otherFace.GetString(&app)), "<span id=f1>x</span>");
    // Asking again for Arial gives f0 once more: the application remembers each face it has
    // numbered, so rendering the same face repeatedly does not add styles.
    EXPECT_EQ(CStringText(face.GetString(&app)), "<span id=f0>x</span>");
    // The combined type has its own numbering and starts at g0 although two faces are already
    // known. Its size goes in value and its colour in secondValue.
    Tag all = WithContent(T::HTMLFaceSizeColor, "x", "Arial", -16);
    all.secondValue = 255;
    EXPECT_EQ(CStringText(all.GetString(&app)), "<span id=g0>x</span>");
    // A span carries nothing but an id, so the application's style text has to define g0 for it to
    // have any effect.
    EXPECT_NE(app.GetStyleString().Find("g0"), -1);
}

TEST(HtmlTag, MergingCombinesTheSpansAndTakesTheInnerContent) {
    // One row holds an empty outer element, an inner one with content, and what the outer must be
    // after the merge. A type with a size or a colour alone keeps it in value; a type with both
    // keeps the size in value and the colour in secondValue.
    struct Case {
        T::HTMLTagType outer;
        const char* outerAttr;
        int outerValue;
        T::HTMLTagType inner;
        const char* innerAttr;
        int innerValue, innerSecond;
        T::HTMLTagType result;
        const char* attr;
        int value, second;
    };
    // The order of nesting must not matter. For a size of -16 around a face with colour 9, the 9
    // moves from the inner value to the outer secondValue, while -16 stays in value. For a colour
    // around a size, the outer's own 9 has to make room in the same way.
    const Case cases[] = {
        {T::HTMLFace, "F", -1, T::HTMLSize, "", -16, 0, T::HTMLFaceSize, "F", -16, 0},
        {T::HTMLFace, "F", -1, T::HTMLColor, "", 9, 0, T::HTMLFaceColor, "F", 9, 0},
        {T::HTMLFace, "F", -1, T::HTMLSizeColor, "", -16, 9, T::HTMLFaceSizeColor, "F", -16, 9},
        {T::HTMLSize, "", -16, T::HTMLFace, "F", -1, 0, T::HTMLFaceSize, "F", -16, 0},
        {T::HTMLSize, "", -16, T::HTMLColor, "", 9, 0, T::HTMLSizeColor, "", -16, 9},
        {T::HTMLSize, "", -16, T::HTMLFaceColor, "F", 9, 0, T::HTMLFaceSizeColor, "F", -16, 9},
        {T::HTMLColor, "", 9, T::HTMLFace, "F", -1, 0, T::HTMLFaceColor, "F", 9, 0},
        {T::HTMLColor, "", 9, T::HTMLSize, "", -16, 0, T::HTMLSizeColor, "", -16, 9},
        {T::HTMLColor, "", 9, T::HTMLFaceSize, "F", -16, 0, T::HTMLFaceSizeColor, "F", -16, 9},
        {T::HTMLFaceSize, "F", -16, T::HTMLColor, "", 9, 0, T::HTMLFaceSizeColor, "F", -16, 9},
        {T::HTMLFaceColor, "F", 9, T::HTMLSize, "", -16, 0, T::HTMLFaceSizeColor, "F", -16, 9},
        {T::HTMLSizeColor, "", -16, T::HTMLFace, "F", -1, 0, T::HTMLFaceSizeColor, "F", -16, 9},
    };
    for (const Case& c : cases) {
        Tag outer(c.outer, CString(c.outerAttr), c.outerValue);
        // The constructor takes one number, so the colour of an outer element that has both is set
        // separately.
        if (c.outer == T::HTMLSizeColor) outer.secondValue = 9;
        Tag inner = WithContent(c.inner, "x", c.innerAttr, c.innerValue);
        inner.secondValue = c.innerSecond;
        ASSERT_TRUE(outer.TryToMergeWith(&inner)) << c.outer << "/" << c.inner;
        EXPECT_EQ(outer.type, c.result) << c.outer << "/" << c.inner;
        EXPECT_EQ(CStringText(outer.attribute), c.attr) << c.outer << "/" << c.inner;
        EXPECT_EQ(outer.value, c.value) << c.outer << "/" << c.inner;
        EXPECT_EQ(outer.secondValue, c.second) << c.outer << "/" << c.inner;
        // The outer element takes over the inner text, so after a merge the inner one can be
        // dropped without losing anything.
        EXPECT_EQ(CStringText(outer.content), "x");
    }
    Tag full = WithContent(T::HTMLFace, "y", "F");
    Tag size = WithContent(T::HTMLSize, "x", "", -16);
    // The outer face already holds "y", which lies outside the size span. Merging would apply the
    // size to it as well, so the call refuses and leaves the type alone.
    EXPECT_FALSE(full.TryToMergeWith(&size));
    EXPECT_EQ(full.type, T::HTMLFace);
    Tag face(T::HTMLFace, CString("F"));
    Tag otherFace = WithContent(T::HTMLFace, "x", "G");
    Tag bold = WithContent(T::HTMLBold, "x");
    // Two faces contradict each other, and bold is not one of the properties a span combines. A
    // refused merge must not move the inner content either, as the last check shows.
    EXPECT_FALSE(face.TryToMergeWith(&otherFace));
    EXPECT_FALSE(face.TryToMergeWith(&bold));
    EXPECT_EQ(CStringText(face.content), "");
}

struct HtmlTagList : ::testing::Test {
    // The application is declared before the document because members are built in that order and
    // the document gets its address. The list starts with a root element of type HTMLText that
    // stays open and collects the finished markup.
    HtmlTagList() : doc(&app) { list.emplace_back(T::HTMLText, CString()); }
    std::string Root() const { return CStringText(list.front().content); }
    PixelTagApplication app;
    FormattedText doc;
    T::HTMLTagList list;
};

TEST_F(HtmlTagList, ClosingATypeThatIsNotOpenChangesNothing) {
    list.push_back(WithContent(T::HTMLFace, "x", "Arial"));
    // The combined types are in this list on purpose: an open face alone does not satisfy
    // HTMLFaceSize or HTMLFaceSizeColor, so asking to close them must not close the face.
    for (auto type : {T::HTMLBold, T::HTMLCell, T::HTMLFaceSize, T::HTMLFaceSizeColor, T::HTMLSizeColor}) {
        doc.HTMLCloseUntilTagClosed(list, type);
        ASSERT_EQ(list.size(), 2u) << type;
        EXPECT_EQ(CStringText(list.back().content), "x");
    }
    WyString attribute;
    int value = 0;
    // The type of the last argument selects the overload: a string receives the face name, an int
    // the number of a size or colour.
    EXPECT_TRUE(T::HTMLIsTagOpen(list, T::HTMLFace, attribute));
    EXPECT_EQ(attribute, "Arial");
    EXPECT_FALSE(T::HTMLIsTagOpen(list, T::HTMLSize, value));
}

TEST_F(HtmlTagList, AFaceSpanWithASizeSpanInsideClosesAsOneSpan) {
    list.emplace_back(T::HTMLCell, CString(" width=9"), 4);
    list.emplace_back(T::HTMLFace, CString("Arial"));
    list.push_back(WithContent(T::HTMLSize, "Hi", "", -16));
    // Closing the cell closes what is open inside it first. The empty face takes in the size span,
    // so one combined span a0 comes out instead of two nested ones, and the cell's clear pixel
    // follows the content.
    doc.HTMLCloseUntilTagClosed(list, T::HTMLCell);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Root(), "\r\n<td width=9><span id=a0>Hi</span>[4]</td>");

    // Closed by its combined type too, with an empty element between the
    // parts moved out in front of it.
    list.emplace_back(T::HTMLFace, CString("Arial"));
    list.emplace_back(T::HTMLBold, CString());
    list.push_back(WithContent(T::HTMLSize, "Yo", "", -16));
    // The bold element between the two parts is not closed. It ends up around the merged span and
    // stays open, which leaves the root and the bold element in the list.
    doc.HTMLCloseUntilTagClosed(list, T::HTMLFaceSize);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().type, T::HTMLBold);
    EXPECT_EQ(CStringText(list.back().content), "<span id=a0>Yo</span>");
}

TEST_F(HtmlTagList, ACombinedCloseNeedsAllPartsAndEmptyOuterParts) {
    list.push_back(WithContent(T::HTMLFace, "a", "Arial"));
    list.push_back(WithContent(T::HTMLSize, "b", "", -16));
    doc.HTMLCloseUntilTagClosed(list, T::HTMLFaceSize);  // the face holds content
    EXPECT_EQ(list.size(), 3u);
    doc.HTMLCloseUntilTagClosed(list, T::HTMLFaceColor);  // no colour
    EXPECT_EQ(list.size(), 3u);
    // The list is built anew with a fresh root, because the face above holds text and would block
    // a combined close again.
    list.front().content = "";
    list.clear();
    list.emplace_back(T::HTMLText, CString());
    list.emplace_back(T::HTMLFace, CString("Arial"));
    list.emplace_back(T::HTMLSize, -16);
    list.push_back(WithContent(T::HTMLColor, "z", "", 255));
    // All three parts are open and the outer two are empty, so they fold into one span with the
    // text of the innermost.
    doc.HTMLCloseUntilTagClosed(list, T::HTMLFaceSizeColor);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Root(), "<span id=g0>z</span>");
}

TEST_F(HtmlTagList, ClosingBoldClosesTheItalicOpenedInsideIt) {
    list.push_back(WithContent(T::HTMLBold, "a"));
    list.push_back(WithContent(T::HTMLItalic, "b"));
    // Elements close from the inside out: the italic one is rendered into the bold content, giving
    // "a<i>b</i>", and then the bold one is rendered into the root.
    doc.HTMLCloseUntilTagClosed(list, T::HTMLBold);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Root(), "<b>a<i>b</i></b>");
}

TEST_F(HtmlTagList, AnEmptySpanLetsWhatOpenedInsideItEncloseItAndStayOpen) {
    list.emplace_back(T::HTMLFace, CString("Arial"));
    list.push_back(WithContent(T::HTMLBold, "x"));
    // The empty face and the bold element inside it change places: the face span is rendered
    // inside the bold content, and bold stays open for text that follows in another face.
    doc.HTMLCloseUntilTagClosed(list, T::HTMLFace);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().type, T::HTMLBold);
    EXPECT_EQ(CStringText(list.back().content), "<span id=f0>x</span>");
    // The root is still empty because the bold element has not been closed, and its markup reaches
    // the root only then.
    EXPECT_EQ(Root(), "");
}

TEST(HtmlSpecialChars, MarkupAndLatin1GetEntities) {
    EXPECT_STREQ(T::HTMLSpecialChar('&'), "&amp;");
    EXPECT_STREQ(T::HTMLSpecialChar('"'), "&quot;");
    EXPECT_STREQ(T::HTMLSpecialChar('<'), "&lt;");
    EXPECT_STREQ(T::HTMLSpecialChar('>'), "&gt;");
    // The cast gives a negative value where char is signed, so the lookup has to treat its
    // argument as an unsigned byte. The checks up to 255 cover the upper end of that range.
    EXPECT_STREQ(T::HTMLSpecialChar(static_cast<char>(160)), "&nbsp;");
    // A soft hyphen is written as a plain "-", not as an entity.
    EXPECT_STREQ(T::HTMLSpecialChar(static_cast<char>(173)), "-");
    EXPECT_STREQ(T::HTMLSpecialChar(static_cast<char>(196)), "&Auml;");
    EXPECT_STREQ(T::HTMLSpecialChar(static_cast<char>(247)), "&divide;");
    EXPECT_STREQ(T::HTMLSpecialChar(static_cast<char>(255)), "&yuml;");
    // A null result means that there is no replacement, so a caller has to test for it before
    // using the string. Writing int{'a'} gives all values in the braces the same type, which the
    // loop needs to deduce its list.
    for (int c : {int{'a'}, 0x80, 0x9f, 166, 178, 179, 185, 215}) {
        EXPECT_EQ(T::HTMLSpecialChar(static_cast<char>(c)), nullptr) << c;
    }
}

}  // namespace
