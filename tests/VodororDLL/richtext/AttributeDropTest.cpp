// Drops of picked attributes (font, colour) and of text on a formatted-text
// entry field's button.
#include "VodororDLL/richtext/FormattedTextOnButton.h"

#include <gtest/gtest.h>

#include "Platform/ole/DragDrop.h"
#include "Sources/Parameter.h"
#include "tests/VodororDLL/richtext/FormattedFieldPage.h"

namespace formatted_fields {
namespace {

// Each drop goes through the on-button of the field that Open sets up, so Open must run before
// Drop or FontAt is called.
class AttributeDrop : public FormattedField {
protected:
    // Gives the drop's result code back and discards the effect. The Release matches the reference
    // that MakeData hands to its caller.
    int Drop(const std::vector<std::pair<std::string, std::string>>& blocks, DWORD keys = 0) {
        IDataObject* data = MakeData(blocks);
        DWORD effect = 0;
        const int result = edit->GetOnButton()->ExecDoDragDropFunc(data, keys, POINTL{0, 0}, &effect);
        data->Release();
        return result;
    }
    FormattedText::Font FontAt(Position p) { return text->GetFont(p); }
};

// Values and their marks travel in one parameter block. BOLD 700 and the colour are marked false,
// so weight 400 and colour 0 stay as they were, while SIZE 20 replaces Open's 12 points. The
// selection's end is exclusive: column 2 keeps 12.
TEST_F(AttributeDrop, AFontDropAppliesOnlyTheValuesMarkedValid) {
    Open("abcd");
    Select(Position(0, 0), Position(0, 2));
    Parameter picked;
    picked.Set("BOLD", 700);
    picked.Set("BOLDVAL", false);
    picked.Set("SIZE", 20);
    picked.Set("SIZEVAL", true);
    picked.Set("COLOR", 0xFF0000);
    picked.Set("COLVAL", false);
    EXPECT_EQ(Drop({{"WyFontauswahl", static_cast<const char*>(picked)}}), 1);
    const FormattedText::Font changed = FontAt(Position(0, 0));
    EXPECT_EQ(FormattedText::Font::PointsFromHeight(changed.lfHeight), 20);
    EXPECT_EQ(changed.lfWeight, 400);
    EXPECT_EQ(changed.color, 0u);
    EXPECT_EQ(FormattedText::Font::PointsFromHeight(FontAt(Position(0, 2)).lfHeight), 12) << "outside the selection";
    EXPECT_EQ(Plain(), "abcd\n");
}

// The empty selection stands behind "ab", so the drop has no characters to recolour. The colour
// shows only once x is typed and lands in column 2.
TEST_F(AttributeDrop, AColourDropWithoutSelectionColoursTheNextTypedText) {
    Open("ab");
    Select(Position(0, 2), Position(0, 2));
    Parameter picked;
    picked.Set("COLOR", 0x00FF00);
    picked.Set("COLVAL", true);
    EXPECT_EQ(Drop({{"WyFarbwahl", static_cast<const char*>(picked)}}), 1);
    EXPECT_EQ(FontAt(Position(0, 0)).color, 0u);
    EXPECT_EQ(FontAt(Position(0, 1)).color, 0u);
    Char('x');
    EXPECT_EQ(Plain(), "abx\n");
    EXPECT_EQ(FontAt(Position(0, 2)).color, 0x00FF00u);
}

// The font block is put in first and the colour block last, yet the font's 0x123456 is expected,
// so the block added last is not the one that wins.
TEST_F(AttributeDrop, TheLastPickerFormatFetchedDecides) {
    Open("ab");
    Select(Position(0, 0), Position(0, 2));
    Parameter colour;
    colour.Set("COLOR", 0x0000FF);
    colour.Set("COLVAL", true);
    Parameter font;
    font.Set("COLOR", 0x123456);
    font.Set("COLVAL", true);
    Drop({{"WyFontauswahl", static_cast<const char*>(font)}, {"WyFarbwahl", static_cast<const char*>(colour)}});
    EXPECT_EQ(FontAt(Position(0, 0)).color, 0x123456u) << "colour, then font";
}

TEST_F(AttributeDrop, DropsOnAReadOnlyTextAreRefusedWhileDraggingOver) {
    Open("ab");
    text->SetReadOnly(true);
    for (const char* format : {"", "WyFarbwahl", "WyQVRtfText"}) {
        SCOPED_TRACE(format);
        IDataObject* data = MakeData({{format, "x"}});
        // Starts as a copy, so that the expected DROPEFFECT_NONE can only come from the check
        // writing it.
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(edit->GetOnButton()->ExecCheckDragDropFunc(data, 0, POINTL{0, 0}, &effect), 0);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        data->Release();
    }
}

// Both passes insert at column 1 of the same text: "ab" becomes "aTb", then "aTTb". The marker
// ends at column 2, behind the T inserted last.
TEST_F(AttributeDrop, ForeignTextDropsCopyOrMoveWithShift) {
    Open("ab");
    Select(Position(0, 1), Position(0, 1));
    const struct {
        DWORD keys;
        DWORD effect;
    } cases[] = {{0, DROPEFFECT_COPY}, {MK_SHIFT, DROPEFFECT_MOVE}};
    for (const auto& c : cases) {
        IDataObject* data = MakeData({{"", "T"}});
        DWORD over = 0;
        EXPECT_EQ(edit->GetOnButton()->ExecCheckDragDropFunc(data, c.keys, POINTL{0, 0}, &over), 1);
        EXPECT_EQ(over, c.effect);
        DWORD effect = 0;
        // The drop lands where the check showed the cursor: under the mouse.
        Select(Position(0, 1), Position(0, 1));
        EXPECT_EQ(edit->GetOnButton()->ExecDoDragDropFunc(data, c.keys, POINTL{0, 0}, &effect), 1);
        EXPECT_EQ(effect, c.effect);
        data->Release();
    }
    EXPECT_EQ(Plain(), "aTTb\n");
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 2));
}

}  // namespace
}  // namespace formatted_fields
