// The pop-up menu's part pictures, lines, separators and submenu lines.
#include <algorithm>
#include <cstring>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageNames.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/widgets/layout/COGenericLayout.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/base/WidgetDrawing.h"

namespace {

// Lets callers add the result to a text's y without a null check: a missing font shifts nothing.
int Descent(Font* font) { return font != nullptr ? font->GetDescent() : 0; }

// The right end of a content object; 0 without object.
int RightEnd(ICommonObject* object) {
    if (object == nullptr) return 0;
    return object->GetPos().x + object->GetWidth();
}

}  // namespace

// ---- Part pictures --------------------------------------------------------------------

PDibPicture* CommonObjectContext::GetPartPicture(int part) const {
    // Unlike PartPicture, this never creates a picture. An index out of range and a part not yet
    // made both give null.
    return part >= 0 && part < kParts ? m_pPictures[part] : nullptr;
}

// Makes the picture on first use and hands out the same object from then on. Line buttons keep
// this pointer, and CalcPics later redraws into the same object, so a button may be built before
// its pictures are composed. The index isn't checked here; callers must pass a valid part.
PDibPicture* CommonObjectContext::PartPicture(int part) {
    if (m_pPictures[part] == nullptr) m_pPictures[part] = new PDibPicture(24, 0, 0, 1, 1);
    return m_pPictures[part];
}

// Climbs from a menu window's page to the first ancestor that is not a menu page, so pictures are
// looked up on the page that opened the menu. The result is null just when there is no current
// page.
Page* CommonObjectContext::PicturePage() {
    Page* page = GetCurrentPage();
    // The mother check comes last so that the climb stops on the topmost page instead of running
    // off to null.
    while (page != nullptr && page_scripts::IsMenuPageName(ScriptName(page)) && page->GetMotherPage() != nullptr)
        page = page->GetMotherPage();
    return page;
}

// Gives null for an empty name, a missing page or a missing project, so callers need one test for
// "no such picture".
Picture* CommonObjectContext::FindPicture(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    Page* page = PicturePage();
    Project* project = page != nullptr ? page->GetProject() : nullptr;
    return project != nullptr ? project->Pic(name, page->GetScreen()) : nullptr;
}

// Composes each part at the current line width from three named pieces: left, a tiled middle and
// right. The names of a part lie in consecutive slots, so part 2 uses slots 6, 7 and 8.
void CommonObjectContext::CalcPics() {
    for (int part = 0; part < kParts; ++part) {
        Picture* left = FindPicture(m_strPictureNames[part * 3]);
        // The left piece decides whether a part exists. Without it the part's picture is left as
        // it was, even if the other two pieces can be found.
        if (left == nullptr) continue;
        Picture* middle = FindPicture(m_strPictureNames[part * 3 + 1]);
        Picture* right = FindPicture(m_strPictureNames[part * 3 + 2]);
        const int leftWidth = left->GetXSize();
        const int rightWidth = right != nullptr ? right->GetXSize() : 0;
        // The left piece alone sets the height of the whole part; the middle is tiled to that
        // height.
        const int height = left->GetOrigYSize();
        // With a line width of 40 and ends of 30 and 20, the width becomes 50. Parts already
        // composed at 40 would then be too narrow, hence the restart. It ends because the width
        // grows each time and the same part passes the test on the next round.
        if (m_nLineWidth < leftWidth + rightWidth) {
            // Too narrow for the ends: widen and compose every part again.
            m_nLineWidth = leftWidth + rightWidth;
            // The loop's increment turns this into 0, the first part.
            part = -1;
            continue;
        }
        const int width = m_nLineWidth;
        PDibPicture* target = PartPicture(part);
        // Resizes the existing object instead of replacing it, since line buttons already point to
        // it.
        target->Reinit(24, width, height, 1, 1, 0);
        target->Clear(0, 0, 0, 255);
        BlitWithHotspot(target, left, 0, 0);
        // For a width of 200 with ends of 10 and 12, the middle gets 178 pixels, from x 10 to 187,
        // and the right piece starts at 188. When the ends fill the line exactly, nothing is
        // tiled.
        const int middleWidth = width - leftWidth - rightWidth;
        if (middle != nullptr && middleWidth > 0) {
            // The hotspot is changed on the looked-up picture itself, not on a copy, so the old
            // values are saved here and put back once the tiles are drawn.
            const int32_t hotX = middle->GetHotX();
            const int32_t hotY = middle->GetHotY();
            middle->SetHotspot(0, 0);
            TiledPicture tiles(middle, middleWidth, height);
            // The clip rectangle includes its last column and row, hence the two subtractions of
            // 1. It keeps the tiles from running into the right piece.
            tiles.Blit(target, leftWidth, 0, nullptr,
                       CRectWithZOrder(leftWidth, 0, leftWidth + middleWidth - 1, height - 1,
                                       CRectWithZOrder::kLowestZOrder));
            middle->SetHotspot(hotX, hotY);
        }
        BlitWithHotspot(target, right, width - rightWidth, 0);
        target->SetHotspot(0, 0);
        target->SetChanged();
        // The inactive part stands for the normal line, so its size becomes the size of the menu.
        // The other parts leave width and height alone.
        if (part == kInactive) {
            SetWidth(width);
            SetHeight(height);
            Arrange();
        }
    }
}

// The line width never shrinks here: a line that needs less than the present width costs no new
// composing. A wider one redraws the pictures of all parts, so lines added earlier get the new
// width too.
void CommonObjectContext::GrowLineWidth(int width) {
    if (width <= m_nLineWidth) return;
    m_nLineWidth = width;
    CalcPics();
}

// Null names are stored as empty ones. Everything is composed again because the separator's ends
// may be wider than the present line, which would widen the other parts as well.
void CommonObjectContext::SetSeparatorPic(const char* left, const char* middle, const char* right) {
    m_strPictureNames[kSeparator * 3] = left != nullptr ? left : "";
    m_strPictureNames[kSeparator * 3 + 1] = middle != nullptr ? middle : "";
    m_strPictureNames[kSeparator * 3 + 2] = right != nullptr ? right : "";
    CalcPics();
}

// ---- Line buttons ---------------------------------------------------------------------

void CommonObjectContext::SetLinePictures(OnButton* button, bool enabled) {
    // One CreateLine form passes on a button it got from its caller, so null is accepted here.
    if (button == nullptr) return;
    Picture* inactive = PartPicture(kInactive);
    if (enabled) {
        button->SetPictures(OnButton::Normal, inactive, inactive, PartPicture(kActive), nullptr, nullptr,
                            PartPicture(kFocus), nullptr);
    } else {
        // A disabled line keeps the inactive look and has no active or focus picture. Clearing the
        // callbacks also takes away those that a caller's own button came with.
        button->SetPictures(OnButton::Normal, inactive, inactive, nullptr, nullptr, nullptr, nullptr, nullptr);
        button->SetButtonCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    }
}

// The button sits one z step above the menu and the line's contents two steps above it. Callers
// use this before they call GrowLineWidth, which works because the part pictures are redrawn in
// place.
CommonObjectButton* CommonObjectContext::NewLineButton(const char* name, bool enabled) {
    Picture* inactive = PartPicture(kInactive);
    auto* button =
        new CommonObjectButton(GetManager(), m_nZOrder + 1, inactive, PartPicture(kFocus), PartPicture(kActive), 0, 0);
    if (name != nullptr) button->SetCOName(name);
    SetLinePictures(button->GetOnButton(), enabled);
    return button;
}

// Puts the button at the line's origin, so the positions of icon and label count from the button's
// corner. The button is required; the other two may be null. Recalc comes last because it must see
// all the members.
CommonObjectCollection* CommonObjectContext::MakeLine(ICommonObject* button, ICommonObject* first,
                                                      ICommonObject* second) {
    auto* line = new CommonObjectCollection(GetManager());
    button->SetPos(0, 0);
    line->AddObject(button);
    if (first != nullptr) line->AddObject(first);
    if (second != nullptr) line->AddObject(second);
    line->Recalc();
    return line;
}

// ---- Creating lines ---------------------------------------------------------------------

CommonObjectCollection* CommonObjectContext::CreateLine(const char* text, Picture* picture, int x, int y, int textX,
                                                        int textY, int rightSpace, bool enabled, LONG colour) {
    CommonObjectButton* button = NewLineButton(text, enabled);
    // This form names no font: the text object has none.
    auto* label = new CommonObjectText(GetManager(), nullptr, colour, text != nullptr ? text : "", textX, textY,
                                       m_nZOrder + 2, -1, false);
    CommonObjectObject* icon = nullptr;
    if (picture != nullptr) {
        icon = new CommonObjectObject(GetManager(), m_nZOrder + 2, picture);
        icon->SetPos(x, y);
    }
    // The line must reach past whichever content ends further right. An icon ending at 20 and a
    // label ending at 106 with a right space of 10 ask for a width of 116.
    GrowLineWidth(std::max(RightEnd(icon), RightEnd(label)) + rightSpace);
    return MakeLine(button, icon, label);
}

CommonObjectCollection* CommonObjectContext::CreateLine(const char* name, Picture* picture, int x, int y,
                                                        int rightSpace, bool enabled) {
    CommonObjectButton* button = NewLineButton(name, enabled);
    CommonObjectObject* icon = nullptr;
    if (picture != nullptr) {
        icon = new CommonObjectObject(GetManager(), m_nZOrder + 2, picture);
        icon->SetPos(x, y);
    }
    // Without a picture the right end is 0, so the line asks for no more than the right space.
    GrowLineWidth(RightEnd(icon) + rightSpace);
    return MakeLine(button, icon, nullptr);
}

CommonObjectCollection* CommonObjectContext::CreateLine(const char* name, const char* text, const char* font, int x,
                                                        int y, int rightSpace, bool enabled, LONG colour) {
    CommonObjectButton* button = NewLineButton(name, enabled);
    Page* page = GetCurrentPage();
    Project* project = page != nullptr ? page->GetProject() : nullptr;
    // A missing page, project or font name leads to a null face. The text object is still made,
    // and Descent then adds nothing to y.
    Font* face = project != nullptr && font != nullptr ? project->SearchFont(font) : nullptr;
    // The descent is added to the given y: with y 5 and a descent of 3 the text object is placed
    // at 8.
    auto* label = new CommonObjectText(GetManager(), face, colour, text != nullptr ? text : "", x, y + Descent(face),
                                       m_nZOrder + 2, -1, false);
    GrowLineWidth(RightEnd(label) + rightSpace);
    return MakeLine(button, label, nullptr);
}

CommonObjectCollection* CommonObjectContext::CreateLine(OnButton* button, Picture* picture, int x, int y, Font* font,
                                                        const char* text, LONG colour, int textX, int textY,
                                                        int rightSpace, bool enabled, int maxLength) {
    // Wraps a button supplied by the caller instead of making one. This constructor takes no z
    // order, so it is set separately, and SetLinePictures replaces the button's normal pictures
    // with those of the menu.
    auto* widget = new CommonObjectButton(GetManager(), button);
    widget->SetZOrder(m_nZOrder + 1);
    SetLinePictures(button, enabled);
    CommonObjectText* label = nullptr;
    // Empty text makes no label at all. RightEnd and MakeLine both accept the null that is left.
    if (text != nullptr && text[0] != '\0') {
        label = new CommonObjectText(GetManager(), font, colour, text, textX, textY + Descent(font), m_nZOrder + 2,
                                     maxLength, false);
    }
    CommonObjectObject* icon = nullptr;
    if (picture != nullptr) {
        icon = new CommonObjectObject(GetManager(), m_nZOrder + 2, picture);
        icon->SetPos(x, y);
    }
    GrowLineWidth(std::max(RightEnd(icon), RightEnd(label)) + rightSpace);
    return MakeLine(widget, icon, label);
}

CommonObjectCollection* CommonObjectContext::AddContext(const char* text, Picture* picture, int x, int y, int textX,
                                                        int textY, int rightSpace, bool enabled, LONG colour) {
    // The line is created first, which may widen the menu and recompose its pictures; AddLine then
    // reads the finished height. Null as second argument means append, not replace.
    return AddLine(CreateLine(text, picture, x, y, textX, textY, rightSpace, enabled, colour), nullptr);
}

CommonObjectCollection* CommonObjectContext::AddContext(const char* name, Picture* picture, int x, int y,
                                                        int rightSpace, bool enabled) {
    return AddLine(CreateLine(name, picture, x, y, rightSpace, enabled), nullptr);
}

CommonObjectCollection* CommonObjectContext::AddContext(const char* name, const char* text, const char* font, int x,
                                                        int y, int rightSpace, bool enabled, LONG colour) {
    return AddLine(CreateLine(name, text, font, x, y, rightSpace, enabled, colour), nullptr);
}

CommonObjectCollection* CommonObjectContext::AddContext(OnButton* button, Picture* picture, int x, int y, Font* font,
                                                        const char* text, LONG colour, int textX, int textY,
                                                        int rightSpace, bool enabled, int maxLength) {
    return AddLine(CreateLine(button, picture, x, y, font, text, colour, textX, textY, rightSpace, enabled, maxLength),
                   nullptr);
}

// ---- Inserting lines --------------------------------------------------------------------

ICommonObject* CommonObjectContext::BottomPiece() { return GetChild(); }

// Puts a line where the top of the bottom piece was and moves that piece down by the line's
// height; y counts upwards. With the bottom piece at y 100, 8 high, and a line of 20, the line
// goes to 88 and the bottom piece to 80, so the line spans 88 to 108 and nothing overlaps. The
// menu must already have its bottom piece, and it must stay the first child, where BottomPiece
// looks for it.
void CommonObjectContext::AppendBelow(ICommonObject* line, int height) {
    ICommonObject* bottom = BottomPiece();
    const tagPOINT32 at = bottom->GetPos();
    const int bottomHeight = bottom->GetHeight();
    line->SetPos(at.x, at.y + bottomHeight - height);
    bottom->SetPos(at.x, at.y - height);
    AddChild(line, bottom);
}

// Takes over the line it is given. When replacing, the old line object stays and receives the new
// contents, while the new one is deleted, so callers must go on with the returned pointer and not
// with the one they passed.
CommonObjectCollection* CommonObjectContext::AddLine(CommonObjectCollection* line,
                                                     CommonObjectCollection* lineToReplace) {
    if (line == nullptr) return nullptr;
    // A real line now follows the last separator, so another separator may be added.
    m_bSeparatorPending = false;
    CommonObjectCollection* result = line;
    if (lineToReplace != nullptr) {
        // Read before the old line is emptied and set again after Recalc, so the replaced line
        // keeps its place in the menu.
        const tagPOINT32 at = lineToReplace->GetPos();
        lineToReplace->KillObject();
        // The children are taken out before the new line is deleted. Each pass removes the first
        // child, which is what ends the loop.
        while (ICommonObject* child = line->GetChild()) {
            line->ExportChild(child);
            lineToReplace->AddObject(child);
        }
        delete line;
        lineToReplace->Recalc();
        lineToReplace->SetPos(at.x, at.y);
        result = lineToReplace;
    } else {
        AppendBelow(line, PartPicture(kInactive)->GetYSize());
    }
    // The order matters: Recalc brings the height up to date, PlaceAtOpeningPoint uses that height
    // to hold the top edge, and AdjustToPageSize corrects the resulting position.
    Recalc();
    PlaceAtOpeningPoint();
    AdjustToPageSize();
    return result;
}

// Adds nothing and returns null when a separator was the last thing added or when its left picture
// can't be found. Two calls in a row therefore give one separator, until AddLine clears the flag.
CommonObjectCollection* CommonObjectContext::AddSeparator() {
    if (m_bSeparatorPending || FindPicture(m_strPictureNames[kSeparator * 3]) == nullptr) return nullptr;
    m_bSeparatorPending = true;
    PDibPicture* picture = PartPicture(kSeparator);
    // The same picture serves for all states, so the separator looks alike whether or not it is
    // under focus.
    auto* button = new CommonObjectButton(GetManager(), m_nZOrder + 1, picture, picture, picture, 0, 0);
    CommonObjectCollection* line = MakeLine(button, nullptr, nullptr);
    AppendBelow(line, picture->GetYSize());
    Recalc();
    PlaceAtOpeningPoint();
    AdjustToPageSize();
    return line;
}

// ---- Submenu lines ----------------------------------------------------------------------

CommonObjectContext* CommonObjectContext::AddSubMenu(Picture* icon, int x, int y, Font* font, const char* text,
                                                     LONG colour, int textX, int textY, Picture* arrow, int arrowX,
                                                     int arrowY, bool hasArrowY, int rightSpace, bool enabled,
                                                     int maxLength, const char* help) {
    CommonObjectButton* button = NewLineButton(nullptr, true);
    if (!enabled) SetLinePictures(button->GetOnButton(), false);
    CommonObjectText* label = nullptr;
    if (text != nullptr && text[0] != '\0') {
        label = new CommonObjectText(GetManager(), font, colour, text, textX, textY + Descent(font), m_nZOrder + 2,
                                     maxLength, false);
    }
    CommonObjectObject* iconObject = nullptr;
    if (icon != nullptr) {
        iconObject = new CommonObjectObject(GetManager(), m_nZOrder + 2, icon);
        iconObject->SetPos(x, y);
    }
    CommonObjectObject* arrowObject =
        arrow != nullptr ? new CommonObjectObject(GetManager(), m_nZOrder + 2, arrow) : nullptr;
    int width = std::max(RightEnd(iconObject), RightEnd(label));
    // arrowX is the gap between the arrow and the right edge, so an arrow 8 wide with a gap of 15
    // needs 23. The larger value is taken, not the sum; room for an arrow beside the text has to
    // come from rightSpace.
    if (arrow != nullptr) width = std::max(width, arrow->GetXSize() + arrowX);
    GrowLineWidth(width + rightSpace);
    return FinishSubMenu(button, label, iconObject, arrowObject, arrowX, arrowY, hasArrowY, help);
}

CommonObjectContext* CommonObjectContext::AddSubMenu(const char* arrowName, const char* text, const char* font,
                                                     int textX, int textY, int rightSpace, const char* help) {
    CommonObjectButton* button = NewLineButton(nullptr, true);
    Page* page = GetCurrentPage();
    Project* project = page != nullptr ? page->GetProject() : nullptr;
    Font* face = project != nullptr && font != nullptr ? project->SearchFont(font) : nullptr;
    auto* label = new CommonObjectText(GetManager(), face, -1, text != nullptr ? text : "", textX,
                                       textY + Descent(face), m_nZOrder + 2, -1, false);
    Picture* arrow = project != nullptr && arrowName != nullptr && arrowName[0] != '\0'
                         ? project->Pic(arrowName, page->GetScreen())
                         : nullptr;
    CommonObjectObject* arrowObject =
        arrow != nullptr ? new CommonObjectObject(GetManager(), m_nZOrder + 2, arrow) : nullptr;
    // The arrow is left out of the width here, so rightSpace must cover it along with its fixed
    // gap of 15.
    GrowLineWidth(RightEnd(label) + rightSpace);
    return FinishSubMenu(button, label, nullptr, arrowObject, 15, 0, false, help);
}

// Shared end of both AddSubMenu forms: assembles the line, creates the closed submenu and links
// the two. GrowLineWidth must have run before, because the arrow is placed by the button's width
// as it is now.
CommonObjectContext* CommonObjectContext::FinishSubMenu(CommonObjectButton* button, CommonObjectText* label,
                                                        CommonObjectObject* icon, CommonObjectObject* arrow,
                                                        int arrowX, int arrowY, bool hasArrowY, const char* help) {
    auto* line = new CommonObjectCollection(GetManager());
    button->SetPos(0, 0);
    const int buttonWidth = button->GetWidth();
    const int buttonHeight = button->GetHeight();
    line->AddObject(button);
    line->SetLayout(new COGenericLayout(0, 0, buttonWidth, buttonHeight));
    if (label != nullptr) {
        label->SetGenericLayoutInfo("LB");
        line->AddObject(label);
    }
    if (icon != nullptr) {
        icon->SetGenericLayoutInfo("LB");
        line->AddObject(icon);
    }
    if (arrow != nullptr) {
        const int arrowWidth = arrow->GetWidth();
        const int arrowHeight = arrow->GetHeight();
        // Counts from the right edge: a button 200 wide, an arrow of 8 and a gap of 15 put the
        // arrow at x 177. Without a given y it is centred in the button's height.
        arrow->SetPos(buttonWidth - arrowX - arrowWidth, hasArrowY ? arrowY : (buttonHeight - arrowHeight) / 2);
        line->AddObject(arrow);
        arrow->SetGenericLayoutInfo("RB");
    }
    auto* mask = new CommonObjectMask(GetManager(), static_cast<short>(m_nZOrder + 2), false, false, true, false, 0, 0,
                                      buttonWidth, buttonHeight, false);
    line->AddObject(mask);
    line->Recalc();

    // The bottom piece is read before AddLine moves it down by a line, and the submenu's opening
    // point is derived from this earlier position.
    ICommonObject* bottom = BottomPiece();
    const tagPOINT32 at = bottom->GetPos();
    // The submenu takes over the context string, close delay and picture names, so it looks like
    // its parent. Three z steps put it above the contents of the parent's lines, and its opening
    // point overlaps the parent by 10 pixels.
    auto* submenu = new CommonObjectContext(
        GetManager(), m_strContext, static_cast<int>(m_dwCloseDelay), m_nZOrder + 3, m_strPictureNames[0],
        m_strPictureNames[1], m_strPictureNames[2], m_strPictureNames[3], m_strPictureNames[4], m_strPictureNames[5],
        m_strPictureNames[6], m_strPictureNames[7], m_strPictureNames[8], m_strPictureNames[9], m_strPictureNames[10],
        m_strPictureNames[11], m_strPictureNames[12], m_strPictureNames[13], m_strPictureNames[14],
        at.x + bottom->GetWidth() - 10, at.y + 10, this, help);
    const LONG id = submenu->GetID();
    // The line refers to its submenu by ID, not by pointer; the four bytes are the size of a LONG.
    line->SetAdditionalData(kSubmenuKey, &id, 4);
    AddLine(line, nullptr);
    submenu->Close(false);
    // New submenus go to the head of the list: after adding A, B and C the chain runs C, B, A.
    submenu->m_pSiblingContext = m_pChildContext;
    m_pChildContext = submenu;
    m_bSeparatorPending = false;
    return submenu;
}

// ---- Finding and replacing lines ---------------------------------------------------------

CommonObjectCollection* CommonObjectContext::FindLine(bool (*test)(CommonObjectButton* button),
                                                      CommonObjectCollection* (CommonObjectContext::*inChild)()) {
    // The open submenu is asked first, and through inChild it asks its own in turn, so the deepest
    // open menu with a match wins over this one.
    if (m_pActiveChildContext != nullptr) {
        if (CommonObjectCollection* found = (m_pActiveChildContext->*inChild)()) return found;
    }
    for (ICommonObject* child = GetChild(); child != nullptr; child = child->GetSibling()) {
        auto* line = dynamic_cast<CommonObjectCollection*>(child);
        if (line == nullptr) continue;
        for (ICommonObject* item = line->GetChild(); item != nullptr; item = item->GetSibling()) {
            if (!item->IsObjectType(kButton)) continue;
            auto* button = dynamic_cast<CommonObjectButton*>(item);
            if (button != nullptr && test(button)) return line;
            // The first button in a line decides; after it fails the test, the search moves on to
            // the next line.
            break;
        }
    }
    return nullptr;
}

CommonObjectCollection* CommonObjectContext::FindFocusLine() {
    // The search passes itself on as inChild, so submenus are searched by the same rule. The
    // lambda must capture nothing, or it would not convert to the plain function pointer.
    return FindLine([](CommonObjectButton* button) { return button->HasFocus(); },
                    &CommonObjectContext::FindFocusLine);
}

CommonObjectCollection* CommonObjectContext::FindActiveLine() {
    return FindLine(
        [](CommonObjectButton* button) {
            OnButton* onButton = button->GetOnButton();
            // A button that has just lost its active state still counts while its drag is
            // beginning, so the dragged line can be found at that moment.
            return button->IsActive() || (button->WasActive() && onButton != nullptr && onButton->DoesBeginDrag());
        },
        &CommonObjectContext::FindActiveLine);
}

CommonObjectCollection* CommonObjectContext::FindRActiveLine() {
    return FindLine(
        [](CommonObjectButton* button) {
            OnButton* onButton = button->GetOnButton();
            // The same drag rule as in FindActiveLine, applied to the button's R states.
            return button->IsRActive() ||
                   (button->WasRActive() && onButton != nullptr && onButton->DoesBeginRDrag());
        },
        &CommonObjectContext::FindRActiveLine);
}

CommonObjectCollection* CommonObjectContext::ReplaceActiveLine(const char* text, Picture* picture, int x, int y,
                                                               int textX, int textY, int rightSpace) {
    // The menu that holds the line must replace it, since line width, pictures and placement
    // belong to each menu separately. FindActiveLine would also return a submenu's line, so that
    // case is handed down first.
    if (m_pActiveChildContext != nullptr && m_pActiveChildContext->FindActiveLine() != nullptr)
        return m_pActiveChildContext->ReplaceActiveLine(text, picture, x, y, textX, textY, rightSpace);
    CommonObjectCollection* active = FindActiveLine();
    // Checked before CreateLine, which could widen the menu for a line that then has nowhere to
    // go.
    if (active == nullptr) return nullptr;
    return AddLine(CreateLine(text, picture, x, y, textX, textY, rightSpace, true, -1), active);
}

CommonObjectCollection* CommonObjectContext::ReplaceActiveLine(const char* text, const char* font, int x, int y,
                                                               int rightSpace) {
    if (m_pActiveChildContext != nullptr && m_pActiveChildContext->FindActiveLine() != nullptr)
        return m_pActiveChildContext->ReplaceActiveLine(text, font, x, y, rightSpace);
    CommonObjectCollection* active = FindActiveLine();
    if (active == nullptr) return nullptr;
    // The text serves both as the button's name and as the label.
    return AddLine(CreateLine(text, text, font, x, y, rightSpace, true, -1), active);
}
