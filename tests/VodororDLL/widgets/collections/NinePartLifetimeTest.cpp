// Parts of a nine-part picture that die before it: the picture treats them
// as missing, whether it arranges, takes new pictures or is destroyed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "VodororDLL/widgets/views/CommonObjectFastMultiPic.h"
#include "tests/VodororDLL/support/NinePartNames.h"
#include "tests/VodororDLL/widgets/views/PictureWidgetPage.h"

namespace {

using testing_widgets::kNinePartNames;

class NinePartLifetime : public picwidgettest::PictureWidgetTest {
protected:
    NinePartLifetime() {
        for (int i = 0; i < 9; ++i) {
            others[i] = AddPicture((std::string("q") + char('0' + i)).c_str(), 10, 10,
                                   [](int, int) { return DWORD{0x00A000}; });
            AddPicture(kNinePartNames[i], 10, 10, [](int, int) { return DWORD{0xA00000}; });
        }
    }
    std::array<Picture*, 9> others{};
};

TEST_F(NinePartLifetime, PartsThatDieFirstAreMissingFromThenOn) {
    auto* frame = new CommonObjectFastMultiPic(&manager, kNinePartNames, 0, 1, 1, 0, 0, -1, -1);
    // A corner, an edge and the centre die, each its own way.
    ASSERT_TRUE(frame->KillChild(frame->GetPart(8)));
    delete frame->GetPart(4);
    ICommonObject* edge = frame->ExportChild(frame->GetPart(1));
    ASSERT_NE(edge, nullptr);
    delete edge;
    for (int i : {1, 4, 8}) EXPECT_EQ(frame->GetPart(i), nullptr) << i;
    EXPECT_NE(frame->GetPart(0), nullptr);

    frame->SetWidth(60);
    frame->SetHeight(50);
    frame->Arrange();
    frame->Reinit(others.data());
    frame->Arrange();
    EXPECT_NE(frame->GetPart(2), nullptr);

    // Without its first corner the picture counts as empty.
    delete frame->GetPart(0);
    EXPECT_TRUE(frame->IsObjectType(CommonObjectBase::kEmpty));
    delete frame;
}

}  // namespace
