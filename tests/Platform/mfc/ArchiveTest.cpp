/*
 * Checks the archive's byte format and its behaviour on loading, mostly by storing objects,
 * comparing the exact bytes and reading them back. Classes and objects share one run of indices
 * starting at 1, and a later mention of either is written as its index. Other tests feed hand-made
 * bytes to provoke load errors, or follow who owns an object that is referred to more than once.
 * TaggedStr keeps its version in a static, so Store and Loaded reset it for a new archive, and its
 * count of live objects reveals leaks.
 */
#include "Platform/mfc/Archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "tests/support/ArchiveBytes.h"

namespace {

// A string object with a version word before the first object of its class
// in each archive, the way the system's archived strings are written.
class TaggedStr : public CObject {
    DECLARE_SERIAL(TaggedStr)
public:
    TaggedStr() { ++s_live; }
    explicit TaggedStr(const char* text) : m_text(text) { ++s_live; }
    ~TaggedStr() override { --s_live; }

    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // -1 means that no object of the class has been stored in this archive yet, so the
            // version word comes before the first text and no other.
            if (s_version == -1) {
                s_version = 2;
                ar << static_cast<WORD>(2);
            }
            ar << m_text;
        } else {
            // The unknown version -1 is below 2, so the first object reads the word; once it has
            // given 2, later objects go straight to their text.
            if (s_version <= 1) {
                WORD w;
                ar >> w;
                s_version = static_cast<short>(w);
            }
            ar >> m_text;
        }
    }

    static short s_version;
    // Counts constructed objects less destroyed ones, so a test can tell whether a failed load
    // freed what it had made.
    static int s_live;
    CString m_text;
};
short TaggedStr::s_version = -1;
int TaggedStr::s_live = 0;
// The schema number 1 is what appears as 01 00 in the class records below.
IMPLEMENT_SERIAL(TaggedStr, CObject, 1)

// Serial, but with nothing of its own to write.
class Blank : public CObject {
    // Without a Serialize of its own, a further object of this class takes just the two bytes of
    // its class reference. That keeps the archive with thousands of them small.
    DECLARE_SERIAL(Blank)
};
IMPLEMENT_SERIAL(Blank, CObject, 1)

// Creatable, but not serial.
class Plain : public CObject {
    DECLARE_DYNCREATE(Plain)
};
IMPLEMENT_DYNCREATE(Plain, CObject)

// Owns the object it reads first, then reads a WORD and fails when it is
// 0xDEAD, as a load that finds damage after a part it has taken over.
class Holder : public CObject {
    DECLARE_SERIAL(Holder)
public:
    ~Holder() override { delete m_pHeld; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) return;
        // Stored in the member before the next read can throw, so the destructor frees the held
        // object when the rest of the load fails.
        m_pHeld = ar.ReadOwnedObject(nullptr);
        WORD w;
        ar >> w;
        if (w == 0xDEAD) AfxThrowArchiveException(CArchiveException::generic);
    }
    CObject* m_pHeld = nullptr;
};
IMPLEMENT_SERIAL(Holder, CObject, 1)

using testsupport::Bytes;

// Each archive starts with TaggedStr's version unknown, as a new file does.
std::string Store(const std::function<void(CArchive&)>& write) {
    TaggedStr::s_version = -1;
    return testsupport::Stored(write);
}

struct Loaded : testsupport::Loading {
    // The reset comes after the base is built but before the test reads its first object, which is
    // when the version matters.
    explicit Loaded(std::string bytes) : testsupport::Loading(std::move(bytes)) { TaggedStr::s_version = -1; }
};

// An unchecked cast: the caller must know that the object is a TaggedStr.
TaggedStr* AsTagged(CObject* p) { return static_cast<TaggedStr*>(p); }

// A new class is FF FF, its schema, the length of its name and the name. The first object follows
// with version word 2, length 2 and "ab". 01 80 is class index 1 with the top bit set, and the
// second object then has its text alone. The class takes index 1 and the objects 2 and 3.
const std::string kTwoTagged = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) + "TaggedStr" + Bytes({0x02, 0x00, 0x02}) +
                               "ab" + Bytes({0x01, 0x80, 0x02}) + "ab";

TEST(Archive, WritesClassRecordOnceObjectsOnceAndNullAsZero) {
    // Equal texts in two objects show that sharing goes by address and not by content.
    TaggedStr a("ab"), b("ab");
    const std::string bytes = Store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
    // The repeated object is written as its index 2, and null as 0.
    EXPECT_EQ(bytes, kTwoTagged + Bytes({0x02, 0x00, 0x00, 0x00}));

    Loaded in(bytes);
    TaggedStr *p1, *p2, *p3, *p4;
    in.ar() >> p1 >> p2 >> p3 >> p4;
    EXPECT_EQ(p1->m_text, "ab");
    EXPECT_EQ(p2->m_text, "ab");
    EXPECT_NE(p1, p2);
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p4, nullptr);
    // p3 is the same object as p1, so it must not be deleted as well.
    delete p1;
    delete p2;
}

TEST(Archive, ScalarsAreLittleEndian) {
    const std::string bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<LONG>(-2)
           << static_cast<DWORD>(0x89ABCDEF) << static_cast<short>(-3) << 'x' << 1.0f << 1.0 << 7 << 8u;
    });
    // Multi-byte values have their lowest byte first: 0x3456 becomes 56 34. LONG, int and unsigned
    // take four bytes, and 1.0f is 0x3F800000.
    EXPECT_EQ(bytes, Bytes({0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0xFD,
                            0xFF, 'x',  0x00, 0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,
                            0xF0, 0x3F, 7,    0,    0,    0,    8,    0,    0,    0}));

    Loaded in(bytes);
    BYTE by;
    WORD w;
    LONG l;
    DWORD dw;
    short s;
    char c;
    float f;
    double d;
    int i;
    unsigned u;
    in.ar() >> by >> w >> l >> dw >> s >> c >> f >> d >> i >> u;
    EXPECT_EQ(by, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 8u);
    BYTE beyond;
    // The values above used up the 34 bytes, so even one more byte must throw.
    EXPECT_THROW(in.ar() >> beyond, CArchiveException);
}

TEST(Archive, StringLengthPrefixes) {
    struct Case {
        int length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte. From 255 on, FF announces a word, and from 65534 on FF FF
    // FF announces a double word: 200000 is 0x30D40, stored as 40 0D 03 00. 65534 cannot use the
    // word form, because FF FE FF marks a Unicode string in MFC.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {200000, Bytes({0xFF, 0xFF, 0xFF, 0x40, 0x0D, 0x03, 0x00})},  // loaded in pieces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString text;
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        const std::string bytes = Store([&](CArchive& ar) { ar << text; });
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.size(), c.prefix.size() + static_cast<size_t>(c.length));

        Loaded in(bytes);
        // Starts with a text, so that loading must replace it, also when the stored string is
        // empty.
        CString back("old");
        in.ar() >> back;
        EXPECT_TRUE(back == text);
    }
}

TEST(Archive, CountsBelowAndFromFFFF) {
    const std::string bytes = Store([](CArchive& ar) {
        // 0xFFFE is the last count that fits a word. 0xFFFF serves as the mark for a following
        // double word, so the count 0xFFFF itself has to use the long form.
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
        ar.WriteCount(0x12345);
    });
    EXPECT_EQ(bytes, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}));
    Loaded in(bytes);
    EXPECT_EQ(in.ar().ReadCount(), 0xFFFEu);
    EXPECT_EQ(in.ar().ReadCount(), 0xFFFFu);
    EXPECT_EQ(in.ar().ReadCount(), 0x12345u);
}

TEST(Archive, IndicesFrom7FFFUseDwordTags) {
    // Index 1 is the class Blank, objects take 2..0x7FFE; TaggedStr's class
    // is then index 0x7FFF and its first object 0x8000.
    std::vector<Blank> many(0x7FFD);
    TaggedStr t1("x"), t2("y");
    const std::string bytes = Store([&](CArchive& ar) {
        for (Blank& e : many) ar << &e;
        ar << &t1 << &t2 << &t1 << &many.back();
    });
    // Index 0x7FFE still fits a word. From 0x7FFF on, the word 0x7FFF announces a double word,
    // whose top bit marks a class: class 0x7FFF is written as 0x80007FFF, and object 0x8000 as
    // 0x00008000.
    const std::string tail = Bytes({0x02, 0x00, 0x01}) + "x" +              // t1 after its class record
                             Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}) +  // class reference 0x7FFF
                             Bytes({0x01}) + "y" +                          // t2's data
                             Bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}) +  // object 0x8000 (t1)
                             Bytes({0xFE, 0x7F});                           // object 0x7FFE
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    Loaded in(bytes);
    std::vector<CObject*> loaded;
    for (size_t i = 0; i < many.size() + 4; ++i) loaded.push_back(in.ar().ReadObject(nullptr));
    EXPECT_EQ(AsTagged(loaded[many.size()])->m_text, "x");
    EXPECT_EQ(AsTagged(loaded[many.size() + 1])->m_text, "y");
    EXPECT_EQ(loaded[many.size() + 2], loaded[many.size()]);
    EXPECT_EQ(loaded[many.size() + 3], loaded[many.size() - 1]);
    // The last two reads gave objects already in the list, so the loop stops before them and
    // deletes no object twice.
    for (size_t i = 0; i < many.size() + 2; ++i) delete loaded[i];
}

TEST(Archive, LoadingErrors) {
    const std::string name = "TaggedStr";
    const std::string record = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) + name;
    const std::string first = record + Bytes({0x02, 0x00, 0x02}) + "ab";
    struct Case {
        const char* what;
        std::string bytes;
        int goodReads;  // objects read (with any class) before the failing read
        const CRuntimeClass* requested;
        int cause;
    };
    // The forged length claims 0x7FFFFFF0 characters where two follow, and must end as a plain end
    // of data. In the cases starting with first, index 1 is the class and index 2 the object, so
    // 01 00 names a class as an object and 02 80 an object as a class.
    const Case cases[] = {
        {"empty data", "", 0, nullptr, CArchiveException::endOfFile},
        {"half a tag", Bytes({0xFF}), 0, nullptr, CArchiveException::endOfFile},
        {"name cut short", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) + "Tagg", 0, nullptr,
         CArchiveException::endOfFile},
        {"string cut short", record + Bytes({0x02, 0x00, 0x02}) + "a", 0, nullptr, CArchiveException::endOfFile},
        {"forged string length", record + Bytes({0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}) + "ab", 0,
         nullptr, CArchiveException::endOfFile},
        {"unknown class", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00}) + "Zzz", 0, nullptr, CArchiveException::badClass},
        {"name of 64 characters", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}) + std::string(64, 'A'), 0, nullptr,
         CArchiveException::badClass},
        {"class not creatable", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00}) + "CFile", 0, nullptr,
         CArchiveException::badClass},
        {"class not requested", first, 0, RUNTIME_CLASS(CObList), CArchiveException::badClass},
        {"object not of the requested class", first + Bytes({0x02, 0x00}), 1, RUNTIME_CLASS(CObList),
         CArchiveException::badClass},
        {"schema differs", Bytes({0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}) + name, 0, nullptr,
         CArchiveException::badSchema},
        {"object index never assigned", Bytes({0x01, 0x00}), 0, nullptr, CArchiveException::badIndex},
        {"big object index never assigned", Bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}), 0, nullptr,
         CArchiveException::badIndex},
        {"class index never assigned", Bytes({0x02, 0x80}), 0, nullptr, CArchiveException::badIndex},
        {"class index 0", Bytes({0x00, 0x80}), 0, nullptr, CArchiveException::badIndex},
        {"class where an object is expected", first + Bytes({0x01, 0x00}), 1, nullptr, CArchiveException::badIndex},
        {"object where a class is expected", first + Bytes({0x02, 0x80}), 1, nullptr, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new archive for each case also resets the version, so a failed load cannot affect the
        // next case.
        Loaded in(c.bytes);
        std::vector<CObject*> good;
        for (int i = 0; i < c.goodReads; ++i) good.push_back(in.ar().ReadObject(nullptr));
        try {
            in.ar().ReadObject(c.requested);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        // The objects read successfully belong to the test and have to go before the live count is
        // checked.
        for (CObject* p : good) delete p;
        // An object whose data failed to load is not left behind.
        EXPECT_EQ(TaggedStr::s_live, 0);
    }
}

TEST(Archive, WrongDirectionAndNonSerialClasses) {
    Loaded in(kTwoTagged);
    try {
        in.ar() << static_cast<WORD>(1);
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }

    CMemFile file;
    CArchive out(&file, CArchive::store);
    WORD w;
    try {
        out >> w;
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    Plain plain;
    // Plain can be created at run time but has no serial support, so storing it is refused by
    // exception type and not by an archive cause.
    EXPECT_THROW(out << &plain, CNotSupportedException);
}

TEST(Archive, ReadIsShortAtTheEndAndCloseGivesBackReadAhead) {
    CMemFile file;
    file.Write("abcdef", 6);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        char two[2];
        EXPECT_EQ(ar.Read(two, 2), 2u);
        ar.Close();
    }
    // The archive reads ahead into its buffer; Close moves the file back to just after the two
    // bytes that were taken.
    EXPECT_EQ(file.GetPosition(), 2u);

    CArchive ar(&file, CArchive::load);
    char rest[10] = {};
    // Read returns the number of bytes it got instead of throwing at the end, unlike the >>
    // operators. The zeroed buffer ends the text for the comparison below.
    EXPECT_EQ(ar.Read(rest, sizeof rest), 4u);
    EXPECT_STREQ(rest, "cdef");
}

TEST(Archive, StoringDestructorFlushesUnlessTold) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<WORD>(1);
    }
    EXPECT_EQ(file.GetLength(), 2u);
    {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << static_cast<WORD>(1);
    }
    // The file stands at position 2, so a flush would have made it 4 bytes long; the flag drops
    // the buffered word instead.
    EXPECT_EQ(file.GetLength(), 2u);
}

TEST(Archive, ObListStoresCountAndObjects) {
    TaggedStr a("ab"), b("ab");
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&a);
    list.AddTail(static_cast<CObject*>(nullptr));
    const std::string bytes = Store([&](CArchive& ar) { ar << &list; });
    // The list gets index 2 before its contents are written, so TaggedStr's class is 3 and the
    // strings are 4 and 5. After the count of 4, the third element is the reference 04 00 and the
    // last is the null 00 00.
    EXPECT_EQ(bytes, Bytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CObList" + Bytes({0x04, 0x00}) +
                         Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) + "TaggedStr" + Bytes({0x02, 0x00, 0x02}) + "ab" +
                         Bytes({0x03, 0x80, 0x02}) + "ab" + Bytes({0x04, 0x00, 0x00, 0x00}));

    Loaded in(bytes);
    CObList* back;
    in.ar() >> back;
    ASSERT_EQ(back->GetCount(), 4);
    POSITION pos = back->GetHeadPosition();
    CObject* first = back->GetNext(pos);
    CObject* second = back->GetNext(pos);
    EXPECT_EQ(AsTagged(first)->m_text, "ab");
    EXPECT_EQ(AsTagged(second)->m_text, "ab");
    EXPECT_EQ(back->GetNext(pos), first);
    EXPECT_EQ(back->GetNext(pos), nullptr);
    // Deleting a CObList does not delete its elements, so the two distinct strings are freed here,
    // once each.
    delete first;
    delete second;
    delete back;
}

// The object OwnedReadTakesReferencesOnlyToSharedObjects lets be shared.
const CObject* sharedObject = nullptr;

TEST(Archive, OwnedReadTakesOnlyNewObjects) {
    // After the two strings come a null and a reference to object 2. An owned read accepts the
    // null but not the reference, as that would give the first string a second owner.
    Loaded in(kTwoTagged + Bytes({0x00, 0x00, 0x02, 0x00}));
    std::unique_ptr<CObject> first(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)));
    std::unique_ptr<CObject> second(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)));
    EXPECT_EQ(AsTagged(first.get())->m_text, "ab");
    EXPECT_NE(first, second);
    EXPECT_EQ(in.ar().ReadOwnedObject(nullptr), nullptr);
    try {
        in.ar().ReadOwnedObject(nullptr);  // the first object again
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST(Archive, OwnedReadTakesReferencesOnlyToSharedObjects) {
    // Objects 2 and 3 are TaggedStrs; the next two reads refer to 2 and 3.
    const auto sharedFirst = [](const CObject* object) { return object == sharedObject; };
    Loaded in(kTwoTagged + Bytes({0x02, 0x00, 0x03, 0x00}));
    std::unique_ptr<CObject> first(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr), sharedFirst));
    std::unique_ptr<CObject> second(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr), sharedFirst));
    // The predicate looks at this variable when it is called, so setting it after both objects are
    // loaded still decides the two reads below.
    sharedObject = first.get();
    EXPECT_EQ(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr), sharedFirst), first.get());
    try {
        in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr), sharedFirst);  // the second is not shared
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    // The variable outlives the test, while the object it points to is freed at the end of it.
    sharedObject = nullptr;
}

// Fails the test if read returns normally or throws with another cause; an exception of another
// type passes through to the framework.
void ExpectBadIndex(const std::function<void()>& read) {
    try {
        read();
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST(Archive, AnObjectFirstReadAsAReferenceGetsOneOwner) {
    // Objects 2 and 3 are TaggedStrs, the first read by a field that only
    // refers to it, the second by a plain read; references follow.
    {
        Loaded in(kTwoTagged + Bytes({0x02, 0x00, 0x02, 0x00}));
        bool isNew = false;
        std::unique_ptr<CObject> first(in.ar().ReadReferenceObject(RUNTIME_CLASS(TaggedStr), &isNew));
        EXPECT_TRUE(isNew);
        std::unique_ptr<CObject> second(in.ar().ReadObject(RUNTIME_CLASS(TaggedStr)));
        // The reference read left the object without an owner, so the first owned read may claim
        // it and returns the same object.
        EXPECT_EQ(in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)), first.get());   // its owner's list
        ExpectBadIndex([&] { in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)); });  // a second owner
    }
    {
        // A plain read keeps what it made.
        Loaded in(kTwoTagged + Bytes({0x03, 0x00}));
        std::unique_ptr<CObject> first(in.ar().ReadReferenceObject(RUNTIME_CLASS(TaggedStr)));
        std::unique_ptr<CObject> second(in.ar().ReadObject(RUNTIME_CLASS(TaggedStr)));
        // The reference 03 00 is the second string, which its plain read already claimed, so an
        // owner comes too late.
        ExpectBadIndex([&] { in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)); });
    }
    {
        // A field that learns afterwards that it owns what it referred to.
        Loaded in(kTwoTagged + Bytes({0x02, 0x00, 0x02, 0x00}));
        std::unique_ptr<CObject> first(in.ar().ReadReferenceObject(RUNTIME_CLASS(TaggedStr)));
        std::unique_ptr<CObject> second(in.ar().ReadObject(RUNTIME_CLASS(TaggedStr)));
        // Starts as true, so that the false expected below must have been written by the call.
        bool isNew = true;
        EXPECT_EQ(in.ar().ReadReferenceObject(RUNTIME_CLASS(TaggedStr), &isNew), first.get());
        EXPECT_FALSE(isNew);
        in.ar().ClaimObject(first.get());
        // A claim works once. The first string was claimed on the line above, and the second by
        // its plain read, so both attempts fail.
        ExpectBadIndex([&] { in.ar().ClaimObject(first.get()); });
        ExpectBadIndex([&] { in.ar().ClaimObject(second.get()); });
        ExpectBadIndex([&] { in.ar().ReadOwnedObject(RUNTIME_CLASS(TaggedStr)); });
    }
}

TEST(Archive, AnOwnedReadOfAnotherClassLeavesTheObjectUnclaimed) {
    // Object 2 is a TaggedStr that a field only refers to; an owner that
    // asks for a Blank then refers to it.  The refused read must not take
    // it over: a failed load frees only the objects still unclaimed.
    Loaded in(testsupport::ClassRecord("TaggedStr") + Bytes({0x02, 0x00, 0x02}) + "ab" + Bytes({0x02, 0x00}));
    // Counts relative to the state before the load, in case other strings are alive.
    const int live = TaggedStr::s_live;
    CObject* string = in.ar().ReadReferenceObject(RUNTIME_CLASS(TaggedStr));
    ASSERT_NE(string, nullptr);
    try {
        in.ar().ReadOwnedObject(RUNTIME_CLASS(Blank));
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    // The refused read threw badClass without claiming the string, so the check must still find an
    // object without an owner.
    ExpectBadIndex([&] { in.ar().CheckAllClaimed(); });
    // Frees the string, so the test must not delete it itself.
    in.ar().DeleteUnclaimedObjects();
    EXPECT_EQ(TaggedStr::s_live, live) << "the string is freed";
}

TEST(Archive, ObjectsOfAFailedLoadCannotBeReferredToAgain) {
    // Indices: Holder class 1, the holder 2, TaggedStr class 3, the held string 4.
    const std::string holder = testsupport::ClassRecord("Holder") + testsupport::ClassRecord("TaggedStr") +
                               Bytes({0x02, 0x00, 0x02}) + "ab" + Bytes({0xAD, 0xDE});
    // 2 is the holder whose load failed, and 4 is the string that the holder owned.
    for (int index : {2, 4}) {
        SCOPED_TRACE(index);
        Loaded in(holder + Bytes({index, 0x00}));
        // The holder is read completely, down to the bytes AD DE that form 0xDEAD, before it
        // throws. The archive then stands at the reference that follows.
        EXPECT_THROW(in.ar().ReadObject(nullptr), CArchiveException);
        // Discarding the half-loaded holder also frees the string it had taken over.
        EXPECT_EQ(TaggedStr::s_live, 0);
        try {
            in.ar().ReadObject(nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }
    // The class records stay usable.
    Loaded in(holder + Bytes({0x03, 0x80, 0x01}) + "c");
    EXPECT_THROW(in.ar().ReadObject(nullptr), CArchiveException);
    // Class reference 3 still leads to TaggedStr. Its data is just the length 1 and "c", because
    // the failed load had already read the version word.
    std::unique_ptr<CObject> next(in.ar().ReadObject(nullptr));
    EXPECT_EQ(AsTagged(next.get())->m_text, "c");
}

// Lists of one list each, `depth` lists in all; the innermost is empty.
std::string NestedLists(UINT depth) {
    std::string bytes = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CObList";
    bytes.reserve(bytes.size() + 4 * std::size_t{depth});
    // An inner list takes four bytes: the reference 01 80 to the class CObList and its count. The
    // count is 1 down to the last level, which has 0. Depth 2 gives the class record, 01 00, 01
    // 80, 00 00.
    for (UINT level = 1; level <= depth; ++level) {
        if (level > 1) bytes += Bytes({0x01, 0x80});
        bytes += Bytes({level < depth ? 1 : 0, 0x00});
    }
    return bytes;
}

// Goes down in a loop instead of recursing, so the depth does not cost stack. The inner list is
// fetched before the outer one is deleted; a null list does nothing.
void DeleteNested(CObject* list) {
    while (list) {
        auto* outer = static_cast<CObList*>(list);
        list = outer->IsEmpty() ? nullptr : outer->GetHead();
        delete outer;
    }
}

TEST(Archive, NestingIsBounded) {
    {
        // The limit itself must still load; one level more is refused below.
        Loaded in(NestedLists(CArchive::kMaxLoadDepth));
        CObject* lists = in.ar().ReadObject(nullptr);
        EXPECT_NE(lists, nullptr);
        DeleteNested(lists);
    }
    // The second depth is far beyond the limit. Lists load from inside one another, so without a
    // bound such data could exhaust the stack instead of ending in an exception.
    for (UINT depth : {CArchive::kMaxLoadDepth + 1, 50000u}) {
        SCOPED_TRACE(depth);
        Loaded in(NestedLists(depth));
        try {
            in.ar().ReadObject(nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::generic);
        }
    }
}

}  // namespace
