// Lines built by the standard factory on a page drawn into a headless
// window: their backgrounds in the line and selected colours (read from the
// window's pixels), the text placed by the font, a key before "\|" not
// shown, texts shortened to the line, and the selection rules of clicks
// with and without Shift and Ctrl.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/VodororDLL/widgets/lists/ListColors.h"
#include "tests/VodororDLL/widgets/lists/NarrowFont.h"

namespace {

using Bgr = std::array<unsigned char, 3>;
// The window's height is needed to turn page rows, counted from the bottom, into window rows,
// counted from the top.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFactoryLineHeight = 20;
constexpr int kFactoryLineWidth = 100;

using listtest::kHighlightColour;
using listtest::kLineColour;
using listtest::kSelectedColour;
using listtest::NarrowFont;

// Tests the factory without a list widget: the fixture builds the lines itself, keeps them in
// lines and deletes them. Clicks are direct calls to OnElementSelected, with Shift and Ctrl set
// through the headless key state, and colours are read back from a drawn frame.
class LineFactory : public testing::Test {
protected:
    LineFactory() : window(platform::CreateWindowRecord(nullptr, kWidth, kHeight)) {
        auto* declaration = new DynaText("LineFont");
        declaration->SetFont(narrow.font.get());
        declaration->SetZOrder(50);
        page.Script().AddText(declaration);
        // Key state is global to the process, so it is cleared before and after each test. The
        // single selection test ends with Shift still down and relies on the reset in the
        // destructor.
        platform::ResetKeyState();
    }
    ~LineFactory() override {
        // The factories are locals of the test bodies and are already gone here. The lines are
        // deleted in this body because the event manager and the page they were built on are
        // members, which are destroyed after it.
        for (ICommonObjectCollection* line : lines) delete line;
        platform::ResetKeyState();
        DestroyWindow(window);
    }

    // A highlight of -1 means none is given. The selected highlight is left at -1 too, so the
    // factory falls back to the selected colour for it.
    std::unique_ptr<ListElementStandardFactory> MakeFactory(bool multiple, LONG highlight = -1) {
        return std::make_unique<ListElementStandardFactory>(&manager, "LineFont", kLineColour, kSelectedColour,
                                                            highlight, -1, multiple, -1, -1, false);
    }
    // One element per text, its line built at row i (page y = 20 i).
    void Fill(ListElementStandardFactory& factory, std::initializer_list<const char*> texts) {
        // AddData returns the element it added, and passing that as the predecessor of the next
        // one keeps the texts in the order given.
        ListElementData* last = nullptr;
        for (const char* text : texts)
            last = factory.AddData(new ListElementStandardData(text, "", 0, false, false), last);
        // Walks the factory's whole chain, so lines[i] belongs to element i + 1. Call it once per
        // test: a second call would build further lines for the elements already there.
        int row = 0;
        for (ListElementData* e = factory.GetFirstElement(); e != nullptr; e = e->GetNext(), ++row)
            lines.push_back(factory.CreateElement(e, 0, row * kFactoryLineHeight, kFactoryLineWidth, kFactoryLineHeight,
                                                  nullptr, nullptr));
    }
    // The colour drawn in the middle of row i (window rows run top-down,
    // page rows bottom-up).
    Bgr RowColour(int row) {
        // Draws a new frame first, with a time that rises on each call, so the pixel reflects the
        // latest selection or highlight.
        page.GetScreen()->AnimationCycle(window, ++time);
        const auto pixels = platform::HeadlessWindowPixels(window);
        // Reads the middle of the line at x = 50. Row 0 has its middle at page y 10, which is
        // window row 479 - 10 = 469; row 3 is at page y 70, window row 409.
        const BYTE* p =
            pixels.At(kFactoryLineWidth / 2, kHeight - 1 - (row * kFactoryLineHeight + kFactoryLineHeight / 2));
        return Bgr{p[0], p[1], p[2]};
    }
    // Puts the colour word's parts in the blue, green, red order in which the window's pixels are
    // stored.
    static Bgr Colour(LONG word) { return Bgr{RGBA_B(word), RGBA_G(word), RGBA_R(word)}; }
    // Gives the positions of the checked elements counted from 1, the same numbers that
    // GetNthElement and Click take.
    std::vector<int> Marked(ListElementStandardFactory& factory) {
        std::vector<int> marked;
        int n = 1;
        for (ListElementData* e = factory.GetFirstElement(); e != nullptr; e = e->GetNext(), ++n)
            if (e->GetChecked()) marked.push_back(n);
        return marked;
    }
    // Clicks by mask id, as Hilite does, and returns the position from the factory. The element
    // must come back through out even when the click takes its mark away, as with Ctrl.
    int Click(ListElementStandardFactory& factory, int n) {
        ListElementData* out = nullptr;
        const int index = factory.OnElementSelected(factory.GetNthElement(n)->GetMaskID(), &out);
        EXPECT_EQ(out, factory.GetNthElement(n));
        return index;
    }
    // Returns the first text among the line's children, or null when there is none. Selecting
    // rebuilds the line's content, so fetch the text again after a click instead of keeping the
    // pointer.
    static CommonObjectText* TextOf(ICommonObjectCollection* line) {
        for (ICommonObject* child = line->GetChild(); child != nullptr; child = child->GetSibling())
            if (auto* text = dynamic_cast<CommonObjectText*>(child)) return text;
        return nullptr;
    }

    // The order of these members matters. The page needs the project and the manager needs the
    // page, so they are built in this order and destroyed in reverse. The font comes before the
    // page, whose script holds a plain pointer to it, and so outlives it.
    HWND window;
    NarrowFont narrow;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    testing_pages::ScriptScreenPage page{project.get(), "lines"};
    CommonObjectEventManager manager{&page};
    std::vector<ICommonObjectCollection*> lines;
    DWORD time = 0;
};

TEST_F(LineFactory, LinesShowTheirColoursAndTheTextAfterTheKey) {
    auto factory = MakeFactory(false);
    // Far more letters than the 100 pixel line can hold, to force the shortening checked below.
    const std::string longText(150, 'x');
    Fill(*factory, {"first", "k\\|Shown", longText.c_str()});
    EXPECT_EQ(RowColour(0), Colour(kLineColour));
    EXPECT_EQ(RowColour(1), Colour(kLineColour));
    EXPECT_EQ(RowColour(2), Colour(kLineColour));
    EXPECT_NE(RowColour(3), Colour(kLineColour));  // no line there

    // The mask covers the whole line just below the text's z-order; its next
    // sibling is the background.
    ListElementData* second = factory->GetNthElement(2);
    ICommonObject* mask = second->GetMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(second->GetCollection(), lines[1]);
    EXPECT_EQ(mask->GetWidth(), kFactoryLineWidth);
    EXPECT_EQ(mask->GetHeight(), kFactoryLineHeight);
    // One below the 50 of the "LineFont" declaration, so the text is drawn over the mask.
    EXPECT_EQ(mask->GetZOrder(), 49);
    ASSERT_NE(mask->GetSibling(), nullptr);
    EXPECT_TRUE(mask->GetSibling()->IsObjectType(CommonObjectBase::kTiledObject));

    CommonObjectText* text = TextOf(lines[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetTextContent(), "Shown");
    // Placed by the font: y + (descent + height - ascent) / 2.
    EXPECT_EQ(text->GetPos().y, kFactoryLineHeight + (4 + kFactoryLineHeight - 12) / 2);
    EXPECT_FALSE(static_cast<ListElementStandardData*>(second)->GetTextWasShortened());
    // A text wider than the line is cut to it with an ellipsis.
    auto* third = static_cast<ListElementStandardData*>(factory->GetNthElement(3));
    EXPECT_TRUE(third->GetTextWasShortened());
    const std::string shown = static_cast<const char*>(TextOf(lines[2])->GetTextContent());
    EXPECT_LE(static_cast<int>(shown.size()), kFactoryLineWidth);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // Shortening changes the shown text alone; the element keeps the full one, which a hover
    // pop-up needs.
    EXPECT_STREQ(third->GetText(), longText.c_str());

    // Selecting rebuilds the line in place in the selected colour.
    EXPECT_EQ(Click(*factory, 2), 2);
    EXPECT_EQ(RowColour(1), Colour(kSelectedColour));
    EXPECT_EQ(RowColour(0), Colour(kLineColour));
    // Mask and collection must stay the same objects. Callers hold the mask's id to find the
    // element, and this fixture deletes the collection through lines, so replacing either would
    // leave them with something stale.
    EXPECT_EQ(second->GetMask(), mask);
    EXPECT_EQ(second->GetCollection(), lines[1]);
    EXPECT_STREQ(TextOf(lines[1])->GetTextContent(), "Shown");
}

TEST_F(LineFactory, HighlightColoursFollowMarkAndMouse) {
    auto factory = MakeFactory(true, kHighlightColour);
    Fill(*factory, {"a", "b"});
    // The id is taken once and used after several redraws, which works because the mask survives a
    // rebuild of its line.
    const LONG first = factory->GetNthElement(1)->GetMaskID();
    factory->Hilite(first, true);
    EXPECT_EQ(RowColour(0), Colour(kHighlightColour));
    factory->Hilite(first, false);
    EXPECT_EQ(RowColour(0), Colour(kLineColour));
    // Marked: the selected highlight colour, which defaults to the selected
    // colour.
    factory->Select(factory->GetNthElement(1), true);
    factory->Hilite(first, true);
    EXPECT_EQ(RowColour(0), Colour(kSelectedColour));
    // Unknown ids do nothing.
    factory->Hilite(0, true);
    factory->Hilite(12345, true);
    EXPECT_EQ(RowColour(1), Colour(kLineColour));
}

TEST_F(LineFactory, MultipleSelectionWithShiftAndCtrl) {
    auto factory = MakeFactory(true);
    Fill(*factory, {"1", "2", "3", "4", "5", "6"});
    // A plain click marks element 2 and makes it the start of the Shift range that follows:
    // clicking 5 marks 2 to 5.
    EXPECT_EQ(Click(*factory, 2), 2);
    platform::SetHeadlessKeyDown(VK_SHIFT, true);
    EXPECT_EQ(Click(*factory, 5), 5);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(factory->GetLastSelectedElement(), factory->GetNthElement(5));
    // Rows count from 0 and elements from 1: row 3 is element 4, inside the range, and row 5 is
    // element 6, just outside it.
    EXPECT_EQ(RowColour(3), Colour(kSelectedColour));
    EXPECT_EQ(RowColour(5), Colour(kLineColour));
    // The range also works backwards: element 1 lies before the last selected one, 5, and
    // everything from 1 to 5 ends up marked.
    EXPECT_EQ(Click(*factory, 1), 1);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{1, 2, 3, 4, 5}));
    platform::SetHeadlessKeyDown(VK_SHIFT, false);

    platform::SetHeadlessKeyDown(VK_CONTROL, true);
    // Ctrl toggles one element and leaves the others alone: 3 was marked and loses its mark, then
    // 6 was not and gains one.
    Click(*factory, 3);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{1, 2, 4, 5}));
    Click(*factory, 6);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{1, 2, 4, 5, 6}));
    platform::SetHeadlessKeyDown(VK_CONTROL, false);

    // A plain click keeps only the element.
    Click(*factory, 4);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{4}));
    // Element 1 lost its mark through a click on another line, so its own line must have been
    // redrawn as well.
    EXPECT_EQ(RowColour(0), Colour(kLineColour));
    factory->SelectAll();
    EXPECT_EQ(Marked(*factory), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    factory->DeselectAll();
    EXPECT_EQ(Marked(*factory), (std::vector<int>{}));

    // The last selected element is forgotten when it goes.
    Click(*factory, 2);
    // Element 2 is the last selected one at this point. If the factory kept its pointer, a later
    // Shift click would start its range from an element that is gone.
    EXPECT_TRUE(factory->RemoveElement(factory->GetNthElement(2)));
    EXPECT_EQ(factory->GetLastSelectedElement(), nullptr);
}

TEST_F(LineFactory, SingleSelectionKeepsTheSelectedElement) {
    auto factory = MakeFactory(false);
    Fill(*factory, {"a", "b", "c"});
    platform::SetHeadlessKeyDown(VK_SHIFT, true);  // no ranges in a single list
    Click(*factory, 1);
    Click(*factory, 3);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{3}));
    // A second click on the marked element does not toggle it off, so a single list keeps its
    // choice.
    Click(*factory, 3);
    EXPECT_EQ(Marked(*factory), (std::vector<int>{3}));
    // Marking every element would break the rule of one mark at most, so in a single list this
    // changes nothing.
    factory->SelectAll();
    EXPECT_EQ(Marked(*factory), (std::vector<int>{3}));
    // A made-up address that is never followed. Starting from a value other than null shows that
    // OnElementSelected itself writes null for an unknown id, along with returning 0, which is no
    // valid position as they count from 1.
    ListElementData* out = reinterpret_cast<ListElementData*>(1);
    EXPECT_EQ(factory->OnElementSelected(777, &out), 0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
