/*
 * Builds the line widgets of standard list elements, recolours them under the mouse and applies
 * the selection rules to clicks. CreateElement puts icon, text, mask and background into a line
 * and stores mask id and line in the element, which is how a later click or hover finds its
 * element again through GetElementByID. A change of the checked flag goes through ReCreateElement,
 * so the line is rebuilt in its new colour, whereas Hilite recolours the existing background in
 * place. The shortened flag set while building decides later whether Hilite shows the pop-up with
 * the whole text.
 */
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/ui/Messages.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListHoverPopup.h"

namespace {

// A text of a key, the two characters "\|" and a display name shows only
// the display name.
const char* ShownText(const char* text) {
    // The first "\|" counts, and + 2 skips both of its characters: "k7\|Name" shows "Name". The
    // answer points into the given text, so it lives no longer than that text.
    const char* bar = std::strstr(text, "\\|");
    return bar != nullptr ? bar + 2 : text;
}

// Widget z-orders are 16-bit: a line under a text without z-order stays at
// the lowest one instead of wrapping to the top.
short BelowZ(int z) { return static_cast<short>(std::max(z - 1, CommonObjectText::kNoZOrder)); }

// The first text widget of the line ends to the right of the line's parent.
bool TextRunsOut(ICommonObjectCollection* line) {
    // Without a line or a parent there is no edge to compare with, so the text counts as fitting.
    // A text ending exactly on the parent's right edge fits too. The sums are made in 64 bits so
    // that large positions cannot overflow.
    ICommonObjectCollection* parent = line != nullptr ? line->GetParent() : nullptr;
    if (parent == nullptr) return false;
    for (ICommonObject* child = line->GetChild(); child != nullptr; child = child->GetSibling()) {
        if (!child->IsObjectType(CommonObjectBase::kText)) continue;
        const int64_t end = int64_t{child->GetPos().x} + child->GetWidth();
        return end > int64_t{parent->GetPos().x} + parent->GetWidth();
    }
    return false;
}

// The top bit of the answer tells whether the key is down at this moment; the other bits are
// masked out.
bool AsyncKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

// The shortened colours fall back to the already resolved highlight members, not to the
// parameters, so those members must stay declared before them: with every optional colour at -1,
// shortened lines end up with the line colour and the selected colour.
ListElementStandardFactory::ListElementStandardFactory(CommonObjectEventManager* manager, const char* font,
                                                       LONG lineColour, LONG selectedColour, LONG highlightColour,
                                                       LONG selectedHighlightColour, bool multipleSelection,
                                                       LONG shortenedHighlightColour, LONG shortenedSecondColour,
                                                       bool shortenAsPath)
    : ListElementFactory(manager, font),
      m_lLineColour(lineColour),
      m_lSelectedColour(selectedColour),
      m_lHighlightColour(highlightColour != -1 ? highlightColour : lineColour),
      m_lSelectedHighlightColour(selectedHighlightColour != -1 ? selectedHighlightColour : selectedColour),
      m_bMultipleSelection(multipleSelection),
      m_lShortenedHighlightColour(shortenedHighlightColour != -1 ? shortenedHighlightColour : m_lHighlightColour),
      m_lShortenedSecondColour(shortenedSecondColour != -1 ? shortenedSecondColour : m_lSelectedHighlightColour),
      m_bShortenAsPath(shortenAsPath) {}

ListElementStandardFactory::~ListElementStandardFactory() = default;

bool ListElementStandardFactory::RemoveElement(ListElementData* element) {
    // Must come before the base call, which deletes the element; the pointer would otherwise
    // dangle and be used by the next Shift selection.
    if (element != nullptr && element == m_pLastSelected) m_pLastSelected = nullptr;
    return ListElementFactory::RemoveElement(element);
}

void ListElementStandardFactory::RemoveAllElements() {
    // Id 0 belongs to no element, so this call does nothing but remove the hover pop-up.
    Hilite(0, false);
    m_pLastSelected = nullptr;
    ListElementFactory::RemoveAllElements();
}

ICommonObjectCollection* ListElementStandardFactory::CreateElement(ListElementData* element, int x, int y, int width,
                                                                   int height, ICommonObjectCollection* line,
                                                                   ICommonObject* mask) {
    if (element == nullptr) return line;
    CommonObjectEventManager* manager = GetEventManager();
    if (line == nullptr) line = new CommonObjectCollection(manager);
    int textX = x + (IsTreeView() ? GetLevelOffset(element) : 0);

    CommonObjectObject* icon = nullptr;
    int room = width;
    if (element->HasIcon()) {
        Page* page = manager != nullptr ? manager->GetPage() : nullptr;
        if (page != nullptr && page->GetProject() != nullptr)
            icon =
                new CommonObjectObject(manager, 0, page->GetProject()->Pic(element->GetIconName(), page->GetScreen()));
        else
            icon = new CommonObjectObject(manager);
        icon->SetPos(textX, y);
        textX += GetIconSpacing();
        room = width - GetIconSpacing();
    } else {
        // A line without icon still gets an empty icon widget, so the z-order step below needs no
        // special case.
        icon = new CommonObjectObject(manager);
    }
    line->AddObject(icon);

    WyString shown = ShownText(element->GetText());
    const Font* font = CurrentFont();
    auto* standard = dynamic_cast<ListElementStandardData*>(element);
    // Tree lines and lines without font skip the shortening, so the flag of an earlier build has
    // to be cleared here. Shortening changes the local copy alone; the element keeps the whole
    // text for the pop-up.
    if (standard != nullptr) standard->SetTextWasShortened(false);
    if (font != nullptr && !IsTreeView()) {
        const bool shortened =
            m_bShortenAsPath ? font->ShortenWithEllipsisAsPath(shown, room) : font->ShortenWithEllipsis(shown, room);
        if (standard != nullptr) standard->SetTextWasShortened(shortened);
    }
    auto* text = new CommonObjectText(manager, GetGurrentFont(), shown, -1, false);
    // Centres the text by its font metrics: with height 20, ascent 12 and descent 4 it starts (4 +
    // 20 - 12) / 2 = 6 below y.
    text->SetPos(textX, font != nullptr ? y + (font->GetDescent() + height - font->GetAscent()) / 2 : y);
    line->AddObject(text);
    // The text was created with -1, so its actual z-order is read back and the rest is arranged
    // around it: with a text at 10 the icon is at 10, mask and background at 9.
    const int z = text->GetZOrder();
    icon->SetZOrder(z);

    // A rebuild passes the old mask in, so its id stays valid. Double-click and drag wishes are
    // read just when a mask is created; a kept mask is not updated here.
    if (mask == nullptr) {
        const bool doubleClicks = standard != nullptr && standard->WantsDoubleClickEvents();
        auto* newMask =
            new CommonObjectMask(manager, BelowZ(z), false, true, true, false, x, y, width, height, doubleClicks);
        if (standard != nullptr && standard->WantsDragDropEvents()) newMask->RequestDragNDropEvents();
        mask = newMask;
    }
    line->AddObject(mask);
    // Hilite reaches this background from the mask through BackgroundOf, so the order of these two
    // additions matters.
    const LONG colour = element->GetChecked() ? m_lSelectedColour : m_lLineColour;
    line->AddObject(new CommonObjectTiledObject(manager, BelowZ(z), x, y, width, height, RGBA_R(colour), RGBA_G(colour),
                                                RGBA_B(colour), RGBA_A(colour)));
    if (IsTreeView()) CreateElementTreeViewItems(line, element, x, y, height, z);

    element->SetMaskID(mask->GetID());
    element->SetCollection(line);
    return line;
}

void ListElementStandardFactory::Hilite(LONG id, bool on) {
    ListHoverPopup::Remove();
    ListElementData* element = GetElementByID(id);
    ICommonObject* mask = element != nullptr ? element->GetMask() : nullptr;
    if (mask == nullptr) return;
    auto* standard = dynamic_cast<ListElementStandardData*>(element);
    const bool shortened = standard != nullptr && standard->GetTextWasShortened();
    // The background is the line's new colour; the border is used by the pop-up alone. An
    // unchecked shortened line takes the shortened colours in either shortening mode, a checked
    // one just when shortening as path.
    LONG background;
    LONG border;
    if (element->GetChecked()) {
        if (!on) {
            background = m_lSelectedColour;
            border = m_lLineColour;
        } else if (shortened && m_bShortenAsPath) {
            background = m_lShortenedHighlightColour;
            border = m_lShortenedSecondColour;
        } else {
            background = m_lSelectedHighlightColour;
            border = m_lHighlightColour;
        }
    } else {
        if (!on) {
            background = m_lLineColour;
            border = m_lSelectedColour;
        } else if (shortened) {
            background = m_lShortenedHighlightColour;
            border = m_lShortenedSecondColour;
        } else {
            background = m_lHighlightColour;
            border = m_lSelectedHighlightColour;
        }
    }
    if (auto* tiled = dynamic_cast<CommonObjectTiledObject*>(BackgroundOf(mask)))
        tiled->SetColor(RGBA_R(background), RGBA_G(background), RGBA_B(background), RGBA_A(background));

    // Tree texts are not shortened: a tree line shows its pop-up when its
    // text runs out of the list on the right.
    const bool runsOut = on && IsTreeView() && TextRunsOut(element->GetCollection());
    if (!on || !(shortened || runsOut)) return;

    // The pop-up goes on the top page, over everything there: the line's
    // place is moved out of each enclosing child page.
    const tagPOINT32 at = mask->GetPos();
    // Moves from the mask's left edge to where the text starts, with the same offsets as in
    // CreateElement.
    int x = at.x + (element->HasIcon() ? GetIconSpacing() : 0) + (IsTreeView() ? GetLevelOffset(element) : 0);
    int y = at.y;
    CommonObjectEventManager* manager = GetEventManager();
    Page* page = manager != nullptr ? manager->GetPage() : nullptr;
    if (page == nullptr) return;
    // Pages without button or object add nothing, but the walk goes on. A line at x 10 in a page
    // at 30 inside a page at 100 ends up at 140.
    for (Page* child = page; child->GetMotherPage() != nullptr; child = child->GetMotherPage()) {
        OnButton* button = child->GetMyOnButton();
        ActiveObject* object = button != nullptr ? button->GetActObj() : nullptr;
        if (object == nullptr) continue;
        const CPoint32 position = object->GetCurrentPosition();
        x += position.x;
        y += position.y;
    }
    const int height = mask->GetHeight();
    const Font* font = CurrentFont();
    const int textY = font != nullptr ? y + (height + font->GetDescent() - font->GetAscent()) / 2 : y;
    ListHoverPopup::Show(page->GetTopPage(), GetGurrentFont(), ShownText(element->GetText()), x, y, textY, height,
                         background, border);
}

void ListElementStandardFactory::Select(ListElementData* element, bool flag) {
    // The early return spares a rebuild, so DeselectAll costs a rebuild for marked lines alone.
    if (element == nullptr || element->GetChecked() == flag) return;
    element->ToggleCheck();
    ReCreateElement(element);
}

void ListElementStandardFactory::Toggle(ListElementData* element) {
    if (element == nullptr) return;
    element->ToggleCheck();
    ReCreateElement(element);
}

void ListElementStandardFactory::SelectAll() {
    if (!m_bMultipleSelection) return;
    for (ListElementData* element = GetFirstElement(); element != nullptr; element = element->GetNext())
        Select(element, true);
}

void ListElementStandardFactory::DeselectAll() {
    for (ListElementData* element = GetFirstElement(); element != nullptr; element = element->GetNext())
        Select(element, false);
}

int ListElementStandardFactory::OnElementSelected(LONG id, ListElementData** out) {
    ListElementData* element = GetElementByID(id);
    if (out != nullptr) *out = element;
    // An element of another kind is still written to out, but the cast gives null and the answer
    // is 0.
    return OnElementSelected(dynamic_cast<ListElementStandardData*>(element));
}

int ListElementStandardFactory::OnElementSelected(ListElementStandardData* element) {
    if (element == nullptr) return 0;
    if (m_bMultipleSelection) {
        // Shift is tested first, so Shift with Ctrl selects a range. The old selection is dropped
        // before the range is marked.
        if (AsyncKeyDown(VK_SHIFT)) {
            DeselectAll();
            // With no last selected element the index 0 becomes 1 and the range starts at the
            // head. The range works in both directions: last 5 and clicked 2 start at element 2
            // and mark 4 elements, 2 to 5.
            const int a = std::max(GetElementNr(m_pLastSelected), 1);
            const int b = std::max(GetElementNr(element), 1);
            ListElementData* pos = GetNthElement(std::min(a, b));
            for (int i = std::abs(b - a) + 1; i > 0 && pos != nullptr; --i, pos = pos->GetNext()) Select(pos, true);
        } else if (AsyncKeyDown(VK_CONTROL)) {
            Toggle(element);
        } else {
            DeselectAll();
            Select(element, true);
        }
    } else if (!element->GetChecked()) {
        DeselectAll();
        Select(element, true);
    }
    const int n = GetElementNr(element);
    // The rebuild above left the line in its plain colours, so the highlight has to come after it.
    if (n != 0) Hilite(element->GetMaskID(), true);
    // Shift moves this too: after a click on 2, Shift on 5 marks 2 to 5, and Shift on 8 then marks
    // 5 to 8.
    m_pLastSelected = element;
    return n;
}

void ListElementStandardFactory::CreateElementTreeViewItems(ICommonObjectCollection*, ListElementData*, int, int, int,
                                                            int) {}

// CreateElement and Hilite ask for this in tree views alone.
int ListElementStandardFactory::GetLevelOffset(ListElementData*) { return 0; }

void ListElementStandardFactory::AfterTreeToggled(ListElementData*, bool) {}
