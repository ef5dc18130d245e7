// The player build has no script compiler: a page component's compiler
// calls return at once and leave the project as it was.
#include <gtest/gtest.h>

#include "Interfaces/AnimPageServices.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

TEST(PlayerComponentCompiler, ParsesNothing) {
    auto* project = new Project;
    DObject::UseMemoryPool(nullptr);
    {
        Page page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        auto* object = new COAnimPage(nullptr, &page, false);
        IAnimCompilerPage* compiler = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler)), S_OK);
        const size_t before = project->GetCollectionListPtr()->size();
        EXPECT_EQ(compiler->ParseSequenceObjects("anything"), S_OK);
        EXPECT_EQ(compiler->ParsePageObjects("anything"), S_OK);
        EXPECT_EQ(compiler->ParseStringTable("anything"), S_OK);
        EXPECT_EQ(project->GetCollectionListPtr()->size(), before);
        compiler->Release();
    }
    delete project;
}

}  // namespace
