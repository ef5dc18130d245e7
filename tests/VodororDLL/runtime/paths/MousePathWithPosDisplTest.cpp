// The mouse path that shows the mouse position: it renders only when the
// mouse has moved, adds its offset, and by default writes "x,y" in 8-point
// Arial into its own formatted-text picture.
#include "VodororDLL/runtime/paths/MousePathWithPosDispl.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "fixtures/runtime/RichTextStandIn.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace {

struct PosDisplScene : ::testing::Test {
    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};
    ActiveObject object{&screen, 0};

    CPoint32 At(ActIPath& ap, int mouseX, int mouseY) {
        page.SetMouse(mouseX, mouseY);
        return ap.PositionAt(2000);
    }
    static std::vector<std::string> Texts(MousePathWithPosDispl& path) {
        std::vector<std::string> texts;
        for (const auto& record : richtextseams::Record(path.GetPicture())->texts) texts.push_back(record.text);
        return texts;
    }
};

TEST_F(PosDisplScene, RendersTheDefaultTextOnlyWhenTheMouseMoved) {
    // A text registered with the path's application outlives it: the
    // application's end leaves the text without one.
    std::optional<FormattedText> witness;
    {
        MousePathWithPosDispl path(3, -4);
        EXPECT_EQ(path.GetRuntimeClass(), RUNTIME_CLASS(MouseIPath));
        ASSERT_NE(richtextseams::Record(path.GetPicture()), nullptr);
        // The picture is made with an application of the path's own.
        FormattedTextApplication* application = richtextseams::Record(path.GetPicture())->application;
        ASSERT_NE(application, nullptr);
        EXPECT_NE(application, &Page::sm_FormattedTextApplication);
        witness.emplace(application);
        EXPECT_EQ(witness->GetApplication(), application);

        ActIPath ap(&object, &path, 1000);
        // The last position starts at (0, 0): a mouse there is no move.
        EXPECT_EQ(At(ap, 0, 0), CPoint32(3, -4));
        EXPECT_TRUE(Texts(path).empty());
        EXPECT_EQ(At(ap, 10, 20), CPoint32(13, 16));
        EXPECT_EQ(At(ap, 10, 20), CPoint32(13, 16));
        EXPECT_EQ(At(ap, -5, 7), CPoint32(-2, 3));
        EXPECT_EQ(Texts(path), (std::vector<std::string>{"10,20", "-5,7"}));
        EXPECT_EQ(path.GetLastMousePos(), CPoint32(-5, 7));

        const richtextseams::TextRecord& shown = richtextseams::Record(path.GetPicture())->texts.back();
        EXPECT_EQ(shown.font.size, 8);
        EXPECT_EQ(shown.font.faceName, "Arial");
        EXPECT_EQ(shown.font.language, 1033);
        EXPECT_FALSE(shown.font.bold || shown.font.italic || shown.font.underline || shown.font.strikeOut);
        EXPECT_TRUE(shown.withFormat);

        // Started again, the path forgets the last position.
        ap.NewIPath(&path, 3000);
        At(ap, -5, 7);
        EXPECT_EQ(Texts(path).size(), 3u);
    }
    EXPECT_EQ(witness->GetApplication(), nullptr);
}

// A display that counts its renders and asks the object's path again.
class AskingDisplay : public MousePathWithPosDispl::PosDisplay {
public:
    AskingDisplay(int& renders, bool& deleted) : renders_(renders), deleted_(deleted) {}
    ~AskingDisplay() override { deleted_ = true; }
    void Render(FormattedTextPicture*, CPoint32 mouse) override {
        ++renders_;
        last_ = mouse;
        if (ap_) ap_->PositionAt(2000);
    }

    ActIPath* ap_ = nullptr;
    CPoint32 last_;

private:
    int& renders_;
    bool& deleted_;
};

TEST_F(PosDisplScene, AGivenDisplayRendersOnceAndDiesWithThePath) {
    int renders = 0;
    bool deleted = false;
    {
        auto* display = new AskingDisplay(renders, deleted);
        MousePathWithPosDispl path(0, 0, display);
        ActIPath ap(&object, &path, 1000);
        display->ap_ = &ap;
        EXPECT_EQ(At(ap, 30, 40), CPoint32(30, 40));
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(display->last_, CPoint32(30, 40));
        EXPECT_TRUE(Texts(path).empty());
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
