#include "VodororDLL/pictures/fonts/PictureFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/VodororDLL/support/Int16Records.h"

namespace {

using testing_int16::Int16s;

// A base object whose pictures are letters of known original widths.  A
// loaded letter is 0 x 0 (nothing to point at); an unloaded one has a size
// but no rows.
class LetterSet {
public:
    ObjectPicture* Add(const std::string& name, int width, bool loaded = true) {
        auto* letter = new ObjectPicture(nullptr, name.c_str(), "l.bmp", nullptr);
        const short size = loaded ? 0 : 1;
        letter->SetPicGeometry(size, size, 0, 0, static_cast<short>(width), 1);
        base_.AddPicture(letter);  // the base object owns its letters
        return letter;
    }
    BaseObject* base() { return &base_; }

private:
    BaseObject base_;
};

// A plain font with every printable ASCII character one pixel wide, so a
// text's width is its length.
class OnePixelFont {
public:
    OnePixelFont() {
        for (int c = 0x20; c < 0x7F; ++c) letters_.Add(std::string("p") + static_cast<char>(c), 1);
        font_ = std::make_unique<Font>(letters_.base(), "narrow", "p", 0, 0, 0, 0);
    }
    const Font& font() const { return *font_; }

private:
    LetterSet letters_;
    std::unique_ptr<Font> font_;
};

// ---- Letters and widths ------------------------------------------------------

TEST(PictureFont, SubPixelFontMeasuresInQuarterPixels) {
    LetterSet set;
    set.Add("f200", 4);  // the space makes the font sub-pixel
    ObjectPicture* a0 = set.Add("f410", 5);
    ObjectPicture* a1 = set.Add("f411", 100);  // other phases add no width
    set.Add("f420", 6);
    set.Add("f430", 7);
    ObjectPicture* lowHex = set.Add("f0a1", 1);
    ObjectPicture* highCode = set.Add("fea3", 1);
    set.Add("f440", 50, false);  // 'D' is not loaded
    Font font(set.base(), "sub", "f", 0, 12, 3, 16);

    EXPECT_EQ(font.GetLength("ABC"), 5);    // (5 + 6 + 7 + 3) / 4
    EXPECT_EQ(font.GetLength("A"), 2);      // a remainder counts as a whole pixel
    EXPECT_EQ(font.GetLength("ABCDE"), 5);  // missing and unloaded letters add nothing
    EXPECT_EQ(font.GetLength(nullptr), 0);

    EXPECT_EQ(font.GetLetter('A', 0), a0);
    EXPECT_EQ(font.GetLetter('A', 1), a1);
    EXPECT_EQ(font.GetLetter('A', 5), a1);
    EXPECT_EQ(font.GetLetter('A', -3), a1);
    EXPECT_EQ(font.GetLetter('\x0a', 1), lowHex);
    EXPECT_EQ(font.GetLetter('\xea', 3), highCode);
    EXPECT_EQ(font.GetLetter('D', 0), nullptr);
    EXPECT_EQ(font.GetAscent(), 12);
    EXPECT_EQ(font.GetDescent(), 3);
    EXPECT_EQ(font.GetLinespacing(), 16);
}

TEST(PictureFont, PlainFontFindsEveryByteAndCodeZero) {
    LetterSet set;
    ObjectPicture* zero = set.Add("p", 1);
    ObjectPicture* a = set.Add("pa", 3);
    ObjectPicture* eAcute = set.Add("p\xe9", 4);
    ObjectPicture* yDiaeresis = set.Add("p\xff", 5);
    Font font(set.base(), "plain", "p", 0, 0, 0, 0);

    EXPECT_EQ(font.GetLetter('\0', 0), zero);
    EXPECT_EQ(font.GetLetter('a', 2), a);  // the phase means nothing to a plain font
    EXPECT_EQ(font.GetLetter('\xe9', 0), eAcute);
    EXPECT_EQ(font.GetLetter('\xff', 0), yDiaeresis);
    EXPECT_EQ(font.GetLetter('A', 0), nullptr);
    EXPECT_EQ(font.GetLength("a\xe9\xff"), 12);
}

TEST(PictureFont, UpperCaseFontDrawsSmallLettersWithCapitals) {
    LetterSet set;
    ObjectPicture* capA = set.Add("uA", 3);
    set.Add("ua", 90);
    set.Add("uB", 4);
    set.Add("uC", 5);
    ObjectPicture* sharpS = set.Add("u\xdf", 6);
    ObjectPicture* capYDiaeresis = set.Add("u\x9f", 7);
    Font font(set.base(), "caps", "u", 1, 0, 0, 0);

    EXPECT_EQ(font.GetLength("abc"), 12);
    EXPECT_EQ(font.GetLength("abc"), font.GetLength("ABC"));
    EXPECT_EQ(font.GetLetter('a', 0), capA);
    EXPECT_EQ(font.GetLetter('\xdf', 0), sharpS);  // ß has no capital of its own
    EXPECT_EQ(font.GetLetter('\xff', 0), capYDiaeresis);
}

TEST(PictureFont, UpperCaseTableIsCodePage1252) {
    const struct {
        int code;
        int upper;
    } cases[] = {{'a', 'A'},   {'z', 'Z'},   {'{', '{'},   {'A', 'A'},   {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
                 {0xE0, 0xC0}, {0xFE, 0xDE}, {0xF7, 0xF7}, {0xDF, 0xDF}, {0xFF, 0x9F}, {0xB5, 0xB5}};
    for (const auto& c : cases) EXPECT_EQ(Font::e_acToupper[c.code], c.upper) << c.code;
    int mapped = 0;
    for (int c = 0; c < 256; ++c) mapped += Font::e_acToupper[c] != c;
    EXPECT_EQ(mapped, 26 + 3 + 30 + 1);  // a-z, š œ ž, à-þ without ÷, ÿ
}

TEST(PictureFont, NamesCompareCaseSensitively) {
    LetterSet set;
    Font named(set.base(), "Title", "t", 0, 0, 0, 0);
    EXPECT_STREQ(named.GetFontName(), "Title");
    EXPECT_EQ(named.IsNamed("Title"), 1);
    EXPECT_EQ(named.IsNamed("title"), 0);

    Font empty(nullptr, "ignored", "t", 0, 0, 0, 0);
    EXPECT_STREQ(empty.GetFontName(), "");
    EXPECT_EQ(empty.IsNamed(""), 1);
    EXPECT_EQ(empty.IsNamed("ignored"), 0);
    EXPECT_EQ(empty.GetLength("abc"), 0);
}

// ---- Shortening --------------------------------------------------------------

struct ShortenCase {
    const char* text;
    int width;
    bool changed;
    const char* result;
};

// Runs the case on both string types, which must agree.
template <class Shorten>
void ExpectShortened(const ShortenCase& c, Shorten shorten) {
    CString cstring(c.text);
    WyString wystring(c.text);
    EXPECT_EQ(shorten(cstring, c.width), c.changed) << c.text << " in " << c.width;
    EXPECT_EQ(shorten(wystring, c.width), c.changed) << c.text << " in " << c.width;
    EXPECT_STREQ(cstring, c.result) << c.text << " in " << c.width;
    EXPECT_STREQ(wystring, c.result) << c.text << " in " << c.width;
}

TEST(PictureFont, ShortenWithEllipsis) {
    const OnePixelFont narrow;
    const ShortenCase cases[] = {
        {"abcdefgh", 8, false, "abcdefgh"},  // fits
        {"abcdefgh", 10, false, "abcdefgh"},
        {"abcdefghij", 9, true, "abcdef..."},
        {"abcdefgh", 7, true, "abcd..."},
        {"abcdefgh", 2, true, "abcd..."},  // four characters stay even when too wide
        {"abcd", 3, true, "abcd..."},
        {"", -1, true, "..."},
    };
    for (const auto& c : cases) {
        ExpectShortened(c, [&](auto& text, int width) { return narrow.font().ShortenWithEllipsis(text, width); });
    }
}

TEST(PictureFont, ShortenWithEllipsisAsPath) {
    const OnePixelFont narrow;
    const ShortenCase cases[] = {
        {"C:\\dir1\\dir2\\file", 17, false, "C:\\dir1\\dir2\\file"},
        {"C:\\dir1\\dir2\\file", 16, true, "C:\\...\\dir2\\file"},
        {"C:\\dir1\\dir2\\file", 12, true, "C:\\...\\file"},
        {"C:\\dir1\\dir2\\file", 10, true, "...\\file"},
        {"C:\\dir1\\dir2\\file", 7, true, "file"},
        {"C:\\dir1\\dir2\\file", 3, true, "file..."},
        {"\\\\server\\share\\file", 18, true, "\\\\...\\share\\file"},  // the doubled separator stays
        {"dir/sub\\name.txt", 12, true, "...\\name.txt"},               // the later of both separators is the last
        {"dir/sub/longname.txt", 8, true, "longn..."},
        {"abcdefgh", 7, true, "abcd..."},  // without separators as a plain text
    };
    for (const auto& c : cases) {
        ExpectShortened(c, [&](auto& text, int width) { return narrow.font().ShortenWithEllipsisAsPath(text, width); });
    }
}

// ---- Archive form ------------------------------------------------------------

std::string StoredFont(Font& font) {
    SerialInit::ResetVersion();
    return testsupport::Stored([&](CArchive& ar) { ar << &font; });
}

// The loaded font with the letters the archive made, which the test owns.
struct LoadedFont {
    std::unique_ptr<Font> font;
    std::vector<std::unique_ptr<ObjectPicture>> letters;
};

LoadedFont LoadFont(const std::string& bytes) {
    SerialInit::ResetVersion();
    testsupport::Loading loading(bytes);
    LoadedFont loaded{testsupport::ReadOwned<Font>(loading.ar()), {}};
    std::set<ObjectPicture*> seen;
    for (int c = 0; c < 256; ++c) {
        for (int phase = 0; phase < 4; ++phase) {
            ObjectPicture* letter = loaded.font->GetLetter(static_cast<char>(c), phase);
            if (letter && seen.insert(letter).second) loaded.letters.emplace_back(letter);
        }
    }
    return loaded;
}

// A font record as the archive holds it: the class, then the fields.
std::string FontRecord(const std::string& fields) { return testsupport::ClassRecord("Font") + fields; }

// A name object at the end of a record, which a wrong letter count misreads.
std::string NameRecord(const std::string& name) {
    return testsupport::ClassRecord("CObString") + Int16s({2}) + testsupport::Bytes({static_cast<int>(name.size())}) +
           name;
}

// `count` null object references.
std::string Nulls(int count) { return std::string(2 * static_cast<std::size_t>(count), '\0'); }

TEST(PictureFontArchive, UpperCaseFontStoresOnlyItsOwnLettersAndReloads) {
    LetterSet set;
    set.Add("uA", 3);
    set.Add("ua", 90);
    set.Add("u\xdf", 6);
    Font original(set.base(), "caps", "u", 1, 11, -2, 14);
    const std::string bytes = StoredFont(original);

    LoadedFont loaded = LoadFont(bytes);
    ASSERT_TRUE(loaded.font);
    EXPECT_STREQ(loaded.font->GetFontName(), "caps");
    EXPECT_EQ(loaded.font->GetAscent(), 11);
    EXPECT_EQ(loaded.font->GetDescent(), -2);
    EXPECT_EQ(loaded.font->GetLinespacing(), 14);
    EXPECT_EQ(loaded.letters.size(), 2u);  // 'A' and 'ß'; 'a' was left out
    EXPECT_EQ(loaded.font->GetLength("a\xdf"), 9);
    EXPECT_EQ(loaded.font->GetLetter('a', 0), loaded.font->GetLetter('A', 0));
    EXPECT_EQ(StoredFont(*loaded.font), bytes);
}

TEST(PictureFontArchive, SubPixelFontInAStringPoolProject) {
    auto project = testing_projects::MakeProject();
    StringPool writing(1);
    testing_projects::ScopedCurrentProject current(*project, &writing);
    LetterSet set;
    set.Add("s200", 2);
    set.Add("s410", 5);
    Font original(set.base(), "pooled", "s", 0, 0, 0, 0);
    const std::string bytes = StoredFont(original);
    // The font's name is the pool's third text, after its two letters' names.
    const std::string pooledName = testsupport::Bytes({2, 0, 0, 0, 6}) + "pooled";
    ASSERT_GE(bytes.size(), pooledName.size());
    EXPECT_EQ(bytes.substr(bytes.size() - pooledName.size()), pooledName);

    StringPool reading(0);
    ProjectTestAccess::SetCAS(*project, 1, &reading);
    LoadedFont loaded = LoadFont(bytes);
    EXPECT_STREQ(loaded.font->GetFontName(), "pooled");
    EXPECT_EQ(loaded.font->GetLength(" A"), 2);
    EXPECT_EQ(loaded.letters.size(), 2u);

    StringPool rewriting(1);
    ProjectTestAccess::SetCAS(*project, 1, &rewriting);
    EXPECT_EQ(StoredFont(*loaded.font), bytes);
}

TEST(PictureFontArchive, EachVersionReadsItsFieldsAndLetterCount) {
    // Version 1: plain letters and the name only.
    LoadedFont v1 = LoadFont(FontRecord(Int16s({1}) + Nulls(256) + NameRecord("one")));
    EXPECT_STREQ(v1.font->GetFontName(), "one");
    EXPECT_EQ(v1.font->GetLength("abc"), 0);

    // Version 4: the upper-case flag, then the 196 letters it keeps.
    LoadedFont v4 = LoadFont(FontRecord(Int16s({4, 1}) + Nulls(196) + NameRecord("four")));
    EXPECT_STREQ(v4.font->GetFontName(), "four");

    // Version 5: sub-pixel, so 1024 letters.
    LoadedFont v5 = LoadFont(FontRecord(Int16s({5}) + testsupport::Bytes({1}) + Int16s({0}) + Nulls(1024) + NameRecord("five")));
    EXPECT_STREQ(v5.font->GetFontName(), "five");
    EXPECT_EQ(v5.font->GetAscent(), 0);

    // Version 6, sub-pixel and upper-case: four phases of each kept code.
    LoadedFont v6 =
        LoadFont(FontRecord(Int16s({6, 9, 2, 12}) + testsupport::Bytes({1}) + Int16s({1}) + Nulls(4 * 196) + NameRecord("six")));
    EXPECT_STREQ(v6.font->GetFontName(), "six");
    EXPECT_EQ(v6.font->GetAscent(), 9);
    EXPECT_EQ(v6.font->GetLinespacing(), 12);
}

TEST(PictureFontArchive, ANameOfAnotherObjectIsRefused) {
    // Indices: Font class 1, the first font 2, CObString class 3, its name 4;
    // the second font names object 4 as its own.
    const std::string bytes =
        FontRecord(Int16s({1}) + Nulls(256) + NameRecord("one")) + Int16s({0x8001, 1}) + Nulls(256) + Int16s({4});
    SerialInit::ResetVersion();
    testsupport::Loading loading(bytes);
    auto first = testsupport::ReadOwned<Font>(loading.ar());
    ASSERT_TRUE(first);
    try {
        testsupport::ReadOwned<Font>(loading.ar());
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    EXPECT_STREQ(first->GetFontName(), "one");
}

TEST(PictureFontArchive, VersionsOutside1To6AreRefused) {
    for (int version : {0, 7}) {
        EXPECT_THROW(LoadFont(FontRecord(Int16s({version}) + Nulls(257))), CNotSupportedException) << version;
    }
}

}  // namespace
