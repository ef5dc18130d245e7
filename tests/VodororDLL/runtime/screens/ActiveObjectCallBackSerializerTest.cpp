// Serializers watching an active object drop themselves when it dies.
#include "VodororDLL/runtime/screens/ActiveObjectCallBackSerializer.h"
#include "tests/VodororDLL/support/CallbackPage.h"

#include <gtest/gtest.h>

#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace {

using ListPage = testing_pages::CallbackPage;

// The smallest serializer of the kind: it has nothing to deliver.
class Watching : public ActiveObjectCallBackSerializer {
public:
    using ActiveObjectCallBackSerializer::ActiveObjectCallBackSerializer;

protected:
    void Trigger() override {}
};

TEST(ActiveObjectCallBackSerializer, TheWatchedObjectsDeathDropsTheSerializer) {
    ListPage page;
    auto* watched = new ActiveObject(nullptr, 0);
    auto* other = new ActiveObject(nullptr, 0);
    auto* serializer = new Watching(watched, &page);
    page.callbacks.Add(serializer);
    EXPECT_EQ(serializer->GetActiveObject(), watched);

    // Another object's death is not its business.
    ActiveObjectCallBackSerializer::staticAOKillCallback(serializer, other, false, {});
    EXPECT_TRUE(page.callbacks.Contains(serializer));

    delete watched;
    EXPECT_TRUE(page.callbacks.IsEmpty());

    // Deleted first, a serializer takes its callback off the object, whose
    // death then calls nothing (the address sanitizer would report it).
    auto* early = new Watching(other, &page);
    page.callbacks.Add(early);
    page.callbacks.Remove(early);
    delete other;
    ActiveObject::ClearFree();
}

}  // namespace
