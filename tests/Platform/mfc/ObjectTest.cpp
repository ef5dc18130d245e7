/*
 * Exercises run-time class lookup and creation, text dumps, and a list of object pointers. Class
 * descriptions are reached by macro or by name and then used to create objects or test derivation.
 * The list test is one long sequence in which saved positions are used across later edits, so its
 * steps cannot be reordered freely. The list stores pointers only; the objects belong to the test.
 */
#include "Platform/mfc/Object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"

namespace {

// A creatable class with an allocator of its own, as pooled classes have.
class Pooled : public CObject {
    DECLARE_DYNCREATE(Pooled)
public:
    // Counts allocations made through the class, which shows whether CreateObject uses the class's
    // own allocator rather than the global one.
    static void* operator new(size_t size) {
        ++s_allocations;
        return ::operator new(size);
    }
    static void operator delete(void* p) { ::operator delete(p); }
    // Never reset, so a test must compare against a value read beforehand.
    static int s_allocations;
};
int Pooled::s_allocations = 0;
IMPLEMENT_DYNCREATE(Pooled, CObject)

TEST(RuntimeClass, DescribesAndCreatesClasses) {
    const CRuntimeClass* list = RUNTIME_CLASS(CObList);
    EXPECT_STREQ(list->m_lpszClassName, "CObList");
    // The lookup yields the very same description object, so classes can be compared by address.
    EXPECT_EQ(CRuntimeClass::FromName("CObList"), list);
    EXPECT_EQ(CRuntimeClass::FromName("CMemFile"), RUNTIME_CLASS(CMemFile));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CMemFile)->IsDerivedFrom(RUNTIME_CLASS(CFile)));
    EXPECT_FALSE(RUNTIME_CLASS(CFile)->IsDerivedFrom(RUNTIME_CLASS(CMemFile)));

    CObject* created = CRuntimeClass::FromName("CObList")->CreateObject();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CObList)));
    EXPECT_TRUE(created->IsSerializable());
    delete created;
    // CFile has run-time class information but cannot be created from it, so the answer is null.
    EXPECT_EQ(RUNTIME_CLASS(CFile)->CreateObject(), nullptr);

    const int before = Pooled::s_allocations;
    CObject* pooled = RUNTIME_CLASS(Pooled)->CreateObject();
    EXPECT_EQ(Pooled::s_allocations, before + 1);
    // Dynamic creation alone does not make a class serializable.
    EXPECT_FALSE(pooled->IsSerializable());
    delete pooled;

    CFileException e(CFileException::diskFull);
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_FALSE(e.IsKindOf(RUNTIME_CLASS(CArchiveException)));
}

TEST(RuntimeClass, DumpWritesText) {
    CObList list;
    // The cast selects the overload for a single element. Without it the list pointer would mean
    // "append that list's elements", and the count of 1 expected below would not come from this
    // call.
    list.AddTail(static_cast<CObject*>(&list));
    std::string text;
    CDumpContext dc(text);
    dc << &list << static_cast<const CObject*>(nullptr);
    EXPECT_NE(text.find("a CObList at "), std::string::npos);
    EXPECT_NE(text.find("with 1 elements"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "NULL");
}

// GetNext returns the element at pos and then advances pos, which becomes null after the last
// element and ends the loop.
std::vector<CObject*> ListElements(const CObList& list) {
    std::vector<CObject*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

TEST(ObList, EditsAndWalksTheList) {
    CObject* o[6];
    // The vector owns these objects and must outlive their use through the list.
    std::vector<Pooled> objects(6);
    for (int i = 0; i < 6; ++i) o[i] = &objects[i];

    CObList list(2);  // small blocks, so that nodes come from several
    EXPECT_TRUE(list.IsEmpty());
    POSITION p1 = list.AddTail(o[1]);
    list.AddHead(o[0]);
    POSITION p3 = list.AddTail(o[3]);
    list.InsertBefore(p3, o[2]);
    list.InsertAfter(p3, o[4]);
    list.InsertBefore(nullptr, o[5]);  // at the head
    EXPECT_EQ(ListElements(list), (std::vector<CObject*>{o[5], o[0], o[1], o[2], o[3], o[4]}));
    EXPECT_EQ(list.RemoveHead(), o[5]);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetHead(), o[0]);
    EXPECT_EQ(list.GetTail(), o[4]);

    // p3 still names the same node after insertions on both sides of it and the removal of the
    // head.
    EXPECT_EQ(list.Find(o[3]), p3);
    // The search begins after the given position, so the element at p1 itself is not found.
    EXPECT_EQ(list.Find(o[1], p1), nullptr);
    EXPECT_EQ(list.FindIndex(1), p1);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    // GetPrev returns o[4] and steps back to o[3], which is then overwritten with o[5]. Removing
    // p1 and the tail leaves o[0], o[2], o[5]; p1 must not be used after that.
    POSITION back = list.GetTailPosition();
    EXPECT_EQ(list.GetPrev(back), o[4]);
    EXPECT_EQ(list.GetAt(back), o[3]);
    list.SetAt(back, o[5]);
    list.RemoveAt(p1);
    EXPECT_EQ(list.RemoveTail(), o[4]);
    EXPECT_EQ(ListElements(list), (std::vector<CObject*>{o[0], o[2], o[5]}));

    list.AddTail(&list);  // a list added to itself doubles
    EXPECT_EQ(ListElements(list), (std::vector<CObject*>{o[0], o[2], o[5], o[0], o[2], o[5]}));
    CObList other;
    other.AddTail(o[1]);
    list.AddHead(&other);
    EXPECT_EQ(list.GetHead(), o[1]);

    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(o[0]);
    EXPECT_EQ(ListElements(list), (std::vector<CObject*>{o[0]}));
}

}  // namespace
