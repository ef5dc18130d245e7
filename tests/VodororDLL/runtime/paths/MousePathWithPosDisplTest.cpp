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
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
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
    // The text the path's picture shows, and how often it was given one
    // (each text given raises the picture's version once).
    static std::string Shown(MousePathWithPosDispl& path) {
        return static_cast<const char*>(path.GetPicture()->GetText());
    }
    static int Renders(MousePathWithPosDispl& path, int32_t startVersion) {
        return path.GetPicture()->GetCurrentVersion() - startVersion;
    }
};

TEST_F(PosDisplScene, RendersTheDefaultTextOnlyWhenTheMouseMoved) {
    // A text registered with the path's application outlives it: the
    // application's end leaves the text without one.
    std::optional<FormattedText> witness;
    {
        MousePathWithPosDispl path(3, -4);
        EXPECT_EQ(path.GetRuntimeClass(), RUNTIME_CLASS(MouseIPath));
        ASSERT_NE(path.GetPicture(), nullptr);
        // The picture is made with an application of the path's own.
        FormattedTextApplication* application = path.GetPicture()->GetFormattedText()->GetApplication();
        ASSERT_NE(application, nullptr);
        EXPECT_NE(application, &Page::sm_FormattedTextApplication);
        witness.emplace(application);
        EXPECT_EQ(witness->GetApplication(), application);
        const int32_t start = path.GetPicture()->GetCurrentVersion();

        ActIPath ap(&object, &path, 1000);
        // The last position starts at (0, 0): a mouse there is no move.
        EXPECT_EQ(At(ap, 0, 0), CPoint32(3, -4));
        EXPECT_EQ(Renders(path, start), 0);
        EXPECT_EQ(Shown(path), "");
        EXPECT_EQ(At(ap, 10, 20), CPoint32(13, 16));
        EXPECT_EQ(Shown(path), "10,20");
        EXPECT_EQ(At(ap, 10, 20), CPoint32(13, 16));
        EXPECT_EQ(At(ap, -5, 7), CPoint32(-2, 3));
        EXPECT_EQ(Shown(path), "-5,7");
        EXPECT_EQ(Renders(path, start), 2);
        EXPECT_EQ(path.GetLastMousePos(), CPoint32(-5, 7));

        FormattedText* text = path.GetPicture()->GetFormattedText();
        ASSERT_EQ(text->GetNumOfFonts(), 1);
        const FormattedText::Font& font = *text->GetFont(0);
        EXPECT_EQ(FormattedText::Font::PointsFromHeight(font.lfHeight), 8);
        EXPECT_STREQ(font.lfFaceName, "Arial");
        EXPECT_EQ(font.language, 1033);
        EXPECT_FALSE(font.lfWeight >= FW_BOLD || font.lfItalic || font.lfUnderline || font.lfStrikeOut);
        EXPECT_EQ(text->GetPar(0)->GetAlignment(), FormattedText::Left);

        // Started again, the path forgets the last position.
        ap.NewIPath(&path, 3000);
        At(ap, -5, 7);
        EXPECT_EQ(Renders(path, start), 3);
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
        EXPECT_EQ(Shown(path), "") << "the display given draws instead of the default";
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
