/*
 * Exercises the two base classes for COM objects, one that counts references and deletes itself
 * and one whose owner decides its lifetime. Small interfaces are tied to their ids by trait
 * specialisations, and Circle and Sign combine them into objects with several faces. The tests
 * follow the count from creation to deletion, the rule that each face leads back to one IUnknown,
 * and counting from several threads at once.
 */
#include "Platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr IID IID_IShape = platform::GuidFromText("{3F1C6A20-5B7D-4E8A-9C01-2D3E4F506170}");
constexpr IID IID_IRoundShape = platform::GuidFromText("{3F1C6A20-5B7D-4E8A-9C01-2D3E4F506171}");
constexpr IID IID_IColored = platform::GuidFromText("{3F1C6A20-5B7D-4E8A-9C01-2D3E4F506172}");
// Belongs to no interface here, so a query for it must fail.
constexpr IID IID_INotImplemented = platform::GuidFromText("{3F1C6A20-5B7D-4E8A-9C01-2D3E4F5061FF}");

// The destructor is protected so that no caller can delete an object through a face.
struct IShape : IUnknown {
    virtual int STDMETHODCALLTYPE Corners() = 0;

protected:
    ~IShape() = default;
};

// Extends IShape: an object that implements it answers IShape with it too.
struct IRoundShape : IShape {
    virtual int STDMETHODCALLTYPE Radius() = 0;

protected:
    ~IRoundShape() = default;
};

struct IColored : IUnknown {
    virtual int STDMETHODCALLTYPE Color() = 0;

protected:
    ~IColored() = default;
};

}  // namespace

template <>
struct platform::com::InterfaceTraits<IShape> : platform::com::InterfaceIs<IID_IShape> {};
// Naming IShape as the extended interface is what lets Circle answer a query for IShape, although
// its base class list mentions only IRoundShape.
template <>
struct platform::com::InterfaceTraits<IRoundShape> : platform::com::InterfaceIs<IID_IRoundShape, IShape> {};
template <>
struct platform::com::InterfaceTraits<IColored> : platform::com::InterfaceIs<IID_IColored> {};

namespace {

// Counts the live objects, so a test sees the delete on the last release.
class Circle final : public platform::com::ComObject<IColored, IRoundShape> {
public:
    // The counter belongs to the test and must outlive the object, whose destructor writes to it.
    explicit Circle(int& live) : live_(live) { ++live_; }

    int STDMETHODCALLTYPE Corners() override { return 0; }
    int STDMETHODCALLTYPE Radius() override { return 7; }
    int STDMETHODCALLTYPE Color() override { return 3; }

private:
    // Private, so only the release of the last reference can destroy a circle.
    ~Circle() override { --live_; }

    // A plain int is enough even when the last release happens on another thread, because the
    // tests join that thread before they touch the counter again.
    int& live_;
};

// Owned by whoever made it; the faces only lend it out.
class Sign final : public platform::com::UncountedComObject<IShape, IColored> {
public:
    int STDMETHODCALLTYPE Corners() override { return 8; }
    int STDMETHODCALLTYPE Color() override { return 1; }
};

// Asks for an interface and returns it typed. Interface must match riid, since the cast from void*
// checks nothing. With a counted object the result carries a reference that the caller has to
// release.
template <class Interface, class Object>
Interface* Query(Object* object, REFIID riid) {
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(riid, &out), S_OK);
    return static_cast<Interface*>(out);
}

TEST(ComObjectTest, CountStartsAtZeroAndTheLastReleaseDeletes) {
    int live = 0;
    auto* circle = new Circle(live);
    EXPECT_EQ(circle->AddRef(), 1u);
    EXPECT_EQ(circle->AddRef(), 2u);
    EXPECT_EQ(circle->Release(), 1u);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(circle->Release(), 0u);
    EXPECT_EQ(live, 0);
}

TEST(ComObjectTest, QueryInterfaceAnswersEachFaceWithOneIdentity) {
    int live = 0;
    auto* circle = new Circle(live);
    IUnknown* unknown = Query<IUnknown>(circle, IID_IUnknown);  // the caller's only reference
    // Circle inherits IUnknown once through each face, so the cast has to pick one; the first
    // interface in the list provides the identity.
    ASSERT_EQ(unknown, static_cast<IColored*>(circle)) << "IUnknown is the first face";

    auto* colored = Query<IColored>(unknown, IID_IColored);
    auto* round = Query<IRoundShape>(unknown, IID_IRoundShape);
    auto* shape = Query<IShape>(unknown, IID_IShape);  // the interface IRoundShape extends
    EXPECT_EQ(colored->Color(), 3);
    EXPECT_EQ(round->Radius(), 7);
    // Both pointers lead to the same subobject, because IShape is the base of IRoundShape and not
    // a separate face.
    EXPECT_EQ(shape, static_cast<IShape*>(round));
    EXPECT_EQ(shape->Corners(), 0);

    // Every face gives the same IUnknown back.
    for (IUnknown* face :
         {static_cast<IUnknown*>(colored), static_cast<IUnknown*>(round), static_cast<IUnknown*>(shape)}) {
        // COM compares objects by their IUnknown pointer, so a different answer from one face
        // would make a single object look like two.
        IUnknown* identity = Query<IUnknown>(face, IID_IUnknown);
        EXPECT_EQ(identity, unknown);
        identity->Release();
    }

    void* out = &live;
    EXPECT_EQ(round->QueryInterface(IID_INotImplemented, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(round->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    // The interface is supported, so the error is due to the null output pointer alone.
    EXPECT_EQ(colored->QueryInterface(IID_IShape, nullptr), E_POINTER);

    // The four pointers from Query hold four references, and the loop released each one it took.
    // This leaves 3, and the three releases that follow bring the count to 0.
    EXPECT_EQ(colored->Release(), 3u);  // failed queries added nothing
    round->Release();
    shape->Release();
    EXPECT_EQ(live, 1);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(live, 0);
}

TEST(ComObjectTest, ObjectOwnedElsewhereLendsItsFacesWithoutCounting) {
    Sign sign;
    EXPECT_EQ(sign.AddRef(), 0u);
    EXPECT_EQ(sign.Release(), 0u);
    EXPECT_EQ(sign.Release(), 0u);  // nothing to delete, nothing goes below zero

    // No Release is needed for what Query returns here, as the sign lives on the stack and does
    // not count.
    auto* colored = Query<IColored>(&sign, IID_IColored);
    EXPECT_EQ(colored->Color(), 1);
    EXPECT_EQ(Query<IUnknown>(colored, IID_IUnknown), sign.GetUnknown());
    EXPECT_EQ(sign.GetUnknown(), static_cast<IShape*>(&sign));
    void* out = &sign;
    // Sign implements IShape directly, and that does not make it answer to the interface extending
    // IShape.
    EXPECT_EQ(sign.QueryInterface(IID_IRoundShape, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(ComObjectTest, ThreadsCountWithoutLosingReferences) {
    int live = 0;
    auto* circle = new Circle(live);
    // Keeps the count above zero while the threads run, so none of them can delete the circle.
    circle->AddRef();  // the test's own reference
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([circle] {
            IUnknown* unknown = circle->GetUnknown();
            // Each round adds two references and drops two, 80000 rounds over the four threads. If
            // an update were lost, the final Release would not return 0 or the object would go too
            // early.
            for (int i = 0; i < kRounds; ++i) {
                unknown->AddRef();
                void* out = nullptr;
                if (unknown->QueryInterface(IID_IShape, &out) == S_OK) static_cast<IShape*>(out)->Release();
                unknown->Release();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(live, 1);
    EXPECT_EQ(circle->Release(), 0u);
    EXPECT_EQ(live, 0);
}

TEST(ComObjectTest, LastReleaseOnAnotherThreadDeletesOnce) {
    int live = 0;
    // Which release comes last depends on timing, so the race is repeated 200 times.
    for (int round = 0; round < 200; ++round) {
        auto* circle = new Circle(live);
        IUnknown* unknown = circle->GetUnknown();
        unknown->AddRef();
        // One reference for each thread; whichever releases second deletes the object.
        unknown->AddRef();
        std::thread other([unknown] { unknown->Release(); });
        unknown->Release();
        // Joined in every round, so both releases are over before the next circle changes the
        // counter.
        other.join();
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
