/*
 * Builds a scrollable list widget and runs it as a keyboard field of its page. The factory holds
 * the elements, the CommonObjectList shows them as lines, and a clip window holds that list
 * together with its scrollers. Init must come first, as it creates the window and the list; until
 * then most calls do nothing or return null or 0. Content changes go to the factory and then mark
 * the list as changed. Keys arrive in DispatchKeyboardMessage, which scrolls, selects through
 * KeySelect or sends events to the list's receiver. Element indexes count from 1, and 0 means
 * none.
 */
#include "VodororDLL/widgets/lists/COStandardList.h"

#include <algorithm>
#include <cstring>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"
#include "Sources/StringFunctions.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/layout/COGenericLayout.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/collections/CommonObjectClip.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/scroll/CommonObjectFocusScroller.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/scroll/CommonObjectScrollSchiene.h"
#include "VodororDLL/widgets/scroll/ScrollMessages.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"

namespace {

// The function keys have consecutive codes, so four past F1 is F5.
constexpr UINT kF5 = VK_F1 + 4;
// Used when Init is given a line height of 0 and finds no font to take one from.
constexpr int kDefaultLineHeight = 20;

// The C runtime's comparisons without case, ASCII letters only.
int CompareNoCase(const char* a, const char* b, size_t length) {
    // Bytes are compared unsigned, so characters above 127 sort after the ASCII letters. A shared
    // terminator ends the comparison early, which lets the length exceed both texts.
    for (size_t i = 0; i < length; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiToLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}
// The cast gives the largest size_t, so in practice only a difference or the terminator stops the
// loop.
int CompareNoCase(const char* a, const char* b) { return CompareNoCase(a, b, static_cast<size_t>(-1)); }

// The node of a tree factory's element, null otherwise.

}  // namespace

COStandardList::COStandardList(CommonObjectEventManager* manager) : CommonObjectCollection(manager) {}

COStandardList::~COStandardList() {
    // A page that gave the list the focus keeps it among its fields; it
    // must not reach a list that is gone.
    if (::Page* page = GetCurrentPage()) page->KillEdit(this);
}

// Init calls this only while there is no factory yet. One given through SetFactory beforehand is
// therefore kept.
ListElementStandardFactory* COStandardList::CreateFactory(const char* font, LONG lineColour, LONG selectedColour,
                                                          LONG highlightColour, LONG selectedHighlightColour,
                                                          bool multiple, LONG shortenedHighlightColour,
                                                          LONG shortenedSecondColour) {
    return new ListElementStandardFactory(GetManager(), font, lineColour, selectedColour, highlightColour,
                                          selectedHighlightColour, multiple, shortenedHighlightColour,
                                          shortenedSecondColour, false);
}

// ---- Construction -----------------------------------------------------------------------

void COStandardList::Init(const char* picture, const char* font, int lineHeight, LONG lineColour, LONG selectedColour,
                          LONG highlightColour, LONG selectedHighlightColour, bool multiple) {
    ::Page* page = GetCurrentPage();
    // Without a project or a picture no list is built, and m_pList and m_pClip stay as they were.
    if (page == nullptr || page->GetProject() == nullptr || picture == nullptr) return;
    Picture* area = page->GetProject()->Pic(picture, page->GetScreen());
    if (area == nullptr) return;
    // The picture serves only as a rectangle: its negated hot spot is the position, so a hot spot
    // of (-10, -20) puts the window at (10, 20).
    Init(-area->GetHotX(), -area->GetHotY(), area->GetXSize(), area->GetYSize(), font, lineHeight, lineColour,
         selectedColour, highlightColour, selectedHighlightColour, multiple, -1, -1);
}

void COStandardList::Init(int x, int y, int width, int height, const char* font, int lineHeight, LONG lineColour,
                          LONG selectedColour, LONG highlightColour, LONG selectedHighlightColour, bool multiple,
                          LONG shortenedHighlightColour, LONG shortenedSecondColour) {
    CommonObjectEventManager* manager = GetManager();
    ::Page* page = GetCurrentPage();
    DynaText* text = nullptr;
    if (page != nullptr && page->GetDynaPage() != nullptr && font != nullptr) {
        text = page->GetDynaPage()->SearchText(font);
    }
    const int z = text != nullptr ? text->GetZOrder() : 0;
    m_nLineHeight = lineHeight;
    // A height of 0 asks for the line spacing of the font behind the named text, and for the
    // default if the text or its font is not found.
    if (m_nLineHeight == 0) {
        Font* lineFont = text != nullptr ? text->GetFont() : nullptr;
        m_nLineHeight = lineFont != nullptr ? lineFont->GetLinespacing() : kDefaultLineHeight;
    }
    // An existing factory keeps its elements through another Init, and the font, colours and
    // multiple flag of that call then have no effect on it.
    if (m_pFactory == nullptr) {
        m_pFactory = CreateFactory(font, lineColour, selectedColour, highlightColour, selectedHighlightColour, multiple,
                                   shortenedHighlightColour, shortenedSecondColour);
    }
    // A second Init builds a new window around the same factory: the old
    // list lets it go before its window goes, so that it is deleted once.
    if (m_pClip != nullptr) {
        if (m_pList != nullptr) m_pList->ReleaseFactory();
        // The pointers cleared below all name children of this window, so none of them may be used
        // once it is killed.
        KillChild(m_pClip);
        m_pClip = nullptr;
        m_pList = nullptr;
        m_pScrollerX = m_pScrollerY = nullptr;
        m_pSchieneX = m_pSchieneY = nullptr;
        m_pButtonLeft = m_pButtonRight = nullptr;
    }

    m_pList = new CommonObjectList(manager, m_pFactory, m_nLineHeight, 0, 0, 64, 64);
    // Clicks on the lines have to come through to OnChildClicked, which asks the page for the
    // keyboard.
    m_pList->PassOnOnChildClicked();
    m_pClip = new CommonObjectClip(manager, x, y, width, height, true);
    m_pClip->SetLayout(new COGenericLayout(x, y, width, height));
    m_pClip->AddObject(m_pList);
    // Clicks on the window's empty part reach the widget too.
    m_pClip->AddObject(new CommonObjectMask(manager, static_cast<short>(z - 2), false, true, false, false, x, y, width,
                                            height, false));
    AddObject(m_pClip);
    m_pList->SetLineStep(m_nLineHeight);
}

// The child belongs to the window, so the window's layout places it and the window can kill it.
// Taking away its clip rectangle lets it be drawn outside the window's bounds, where scroll parts
// usually lie. Needs m_pClip, which the callers test.
void COStandardList::AddUnclipped(ICommonObject* child, const char* placement, int right, int top) {
    m_pClip->AddObject(child);
    child->SetClipRect(static_cast<ActiveObject*>(nullptr));
    child->SetGenericLayoutInfo(placement, 0, 0, right, top);
}

// Replaces an earlier vertical scroller; `names` must have nine entries. Call it before
// SetScrollSchieneY, which copies the scroller's ID when it is made.
CommonObjectFocusScroller* COStandardList::SetScrollerY(const char* button, const char* names[9]) {
    if (m_pClip == nullptr) return nullptr;
    if (m_pScrollerY != nullptr) m_pClip->KillChild(m_pScrollerY);
    m_pScrollerY =
        new CommonObjectFocusScroller(GetManager(), false, true, WyString(button), m_pList->GetID(), names[0], names[1],
                                      names[2], names[3], names[4], names[5], names[6], names[7], names[8], 0);
    AddUnclipped(m_pScrollerY, "RT", -8, 0);
    return m_pScrollerY;
}

// The horizontal counterpart, to be called before SetScrollSchieneX for the same reason.
CommonObjectFocusScroller* COStandardList::SetScrollerX(const char* button, const char* names[9]) {
    if (m_pClip == nullptr) return nullptr;
    if (m_pScrollerX != nullptr) m_pClip->KillChild(m_pScrollerX);
    m_pScrollerX =
        new CommonObjectFocusScroller(GetManager(), true, false, WyString(button), m_pList->GetID(), names[0], names[1],
                                      names[2], names[3], names[4], names[5], names[6], names[7], names[8], 0);
    AddUnclipped(m_pScrollerX, "LB", 0, -8);
    return m_pScrollerX;
}

CommonObjectScrollSchiene* COStandardList::SetScrollSchieneY(const char* button, const char* names[9], int firstDelay,
                                                             int repeatInterval) {
    if (m_pClip == nullptr) return nullptr;
    if (m_pSchieneY != nullptr) m_pClip->KillChild(m_pSchieneY);
    // The rail is tied to the scroller by ID alone. Without a scroller it gets 0, and a scroller
    // set later is not passed on to it.
    m_pSchieneY = new CommonObjectScrollSchiene(
        GetManager(), false, WyString(button), m_pScrollerY != nullptr ? m_pScrollerY->GetID() : 0, names[0], names[1],
        names[2], names[3], names[4], names[5], names[6], names[7], names[8], firstDelay, repeatInterval);
    AddUnclipped(m_pSchieneY, "RT", -8, 0);
    return m_pSchieneY;
}

CommonObjectScrollSchiene* COStandardList::SetScrollSchieneX(const char* button, const char* names[9], int firstDelay,
                                                             int repeatInterval) {
    if (m_pClip == nullptr) return nullptr;
    if (m_pSchieneX != nullptr) m_pClip->KillChild(m_pSchieneX);
    m_pSchieneX = new CommonObjectScrollSchiene(
        GetManager(), true, WyString(button), m_pScrollerX != nullptr ? m_pScrollerX->GetID() : 0, names[0], names[1],
        names[2], names[3], names[4], names[5], names[6], names[7], names[8], firstDelay, repeatInterval);
    AddUnclipped(m_pSchieneX, "LB", 0, -8);
    return m_pSchieneX;
}

// The sign of `count` picks the role: 1 makes the up button, -1 the down button, and 0 counts as
// up. The button becomes a child of the widget itself, not of the window.
CommonObjectButton* COStandardList::AddScrollButtonY(const char* button, int count, int firstDelay,
                                                     int repeatInterval) {
    if (m_pList == nullptr) return nullptr;
    auto* scrollButton = new CommonObjectButton(GetManager(), WyString(button));
    // The event carries both numbers in one value, so count and line height must each fit in a
    // short.
    scrollButton->RequestTriggerEvents(m_pList->GetID(), scrolling::kStepY,
                                       COEvent::PackXY(static_cast<short>(count), static_cast<short>(m_nLineHeight)),
                                       firstDelay, repeatInterval);
    AddObject(scrollButton);
    if (count >= 0) {
        m_pList->SetScrollButtonYUp(scrollButton);
    } else {
        m_pList->SetScrollButtonYDown(scrollButton);
    }
    return scrollButton;
}

CommonObjectButton* COStandardList::AddScrollButtonX(const char* button, int count, int firstDelay, int repeatInterval,
                                                     int step) {
    if (m_pList == nullptr || m_pClip == nullptr) return nullptr;
    auto* scrollButton = new CommonObjectButton(GetManager(), WyString(button));
    scrollButton->RequestTriggerEvents(m_pList->GetID(), scrolling::kStepX,
                                       COEvent::PackXY(static_cast<short>(count), static_cast<short>(step)), firstDelay,
                                       repeatInterval);
    // A reference to the member for this side lets the same lines kill the old button and store
    // the new one. Here a negative count means right, and zero or more means left.
    CommonObjectButton*& slot = count < 0 ? m_pButtonRight : m_pButtonLeft;
    if (slot != nullptr) m_pClip->KillChild(slot);
    slot = scrollButton;
    AddUnclipped(scrollButton, count < 0 ? "RB" : "LB", 0, -8);
    if (count < 0) {
        m_pList->SetScrollButtonXRight(scrollButton);
    } else {
        m_pList->SetScrollButtonXLeft(scrollButton);
    }
    return scrollButton;
}

// Before Init this only stores the factory, which Init then uses instead of creating one.
// Afterwards the list is switched over at once.
void COStandardList::SetFactory(ListElementStandardFactory* factory) {
    m_pFactory = factory;
    if (m_pList != nullptr) m_pList->SetListElementFactory(factory);
}

// The first element is 1. Null past the end is what the loops and searches below rely on to stop.
ListElementData* COStandardList::GetNthElement(int n) {
    return m_pFactory != nullptr ? m_pFactory->GetNthElement(n) : nullptr;
}

ListElementData* COStandardList::GetElementByID(LONG id) {
    return m_pFactory != nullptr ? m_pFactory->GetElementByID(id) : nullptr;
}

bool COStandardList::RequestListEvents(LONG id) { return m_pList != nullptr && m_pList->RequestListEvents(id); }

// 0 stands for no receiver, and callers test for it before sending an event.
LONG COStandardList::ListReceiver() { return m_pList != nullptr ? m_pList->Receiver() : 0; }

int COStandardList::Count() { return m_pFactory != nullptr ? m_pFactory->GetCountElements() : 0; }

// ---- Content ------------------------------------------------------------------------------

ListElementStandardData* COStandardList::AddData(const char* text, const char* icon, LONG info, bool doubleClickEvents,
                                                 bool dragDropEvents) {
    if (m_pFactory == nullptr) return nullptr;
    auto* element = new ListElementStandardData(text, icon, info, doubleClickEvents, dragDropEvents);
    // The factory picks the place, so the new element need not be the last one; ask for its index
    // afterwards if it is needed.
    m_pFactory->AddDataSorted(element);
    if (m_pList != nullptr) m_pList->SetChanged(true);
    return element;
}

ListElementData* COStandardList::AddData(ListElementData* element) {
    // When the factory returns null, so does this, and the list is not marked as changed.
    if (m_pFactory == nullptr || m_pFactory->AddDataSorted(element) == nullptr) return nullptr;
    if (m_pList != nullptr) m_pList->SetChanged(true);
    return element;
}

// Puts the element exactly after `after` without regard to order. SearchIndexFromText and
// SearchIndexFromKey expect sorted texts, so a list filled this way is better searched with
// SearchIndexFromTextUnsorted.
ListElementStandardData* COStandardList::InsertData(const char* text, const char* icon, LONG info,
                                                    bool doubleClickEvents, bool dragDropEvents,
                                                    ListElementData* after) {
    if (m_pFactory == nullptr) return nullptr;
    auto* element = new ListElementStandardData(text, icon, info, doubleClickEvents, dragDropEvents);
    m_pFactory->AddData(element, after);
    if (m_pList != nullptr) m_pList->SetChanged(true);
    return element;
}

ListElementData* COStandardList::InsertData(ListElementData* element, ListElementData* after) {
    // Placed as the text form places its element: after `after`, at the
    // head when null.
    if (m_pFactory == nullptr || m_pFactory->AddData(element, after) == nullptr) return nullptr;
    if (m_pList != nullptr) m_pList->SetChanged(true);
    return element;
}

bool COStandardList::RemoveElement(ListElementData* element) {
    if (m_pFactory == nullptr) return false;
    const bool removed = m_pFactory->RemoveElement(element);
    // The list is marked even if the factory did not find the element; the result tells which it
    // was.
    if (m_pList != nullptr) m_pList->SetChanged(true);
    return removed;
}

void COStandardList::RemoveAllData() {
    if (m_pFactory == nullptr) return;
    m_pFactory->RemoveAllElements();
    if (m_pList != nullptr) m_pList->SetChanged(true);
    // Unlike the single changes, emptying the list arranges the window at once.
    if (m_pClip != nullptr) m_pClip->Arrange();
}

void COStandardList::RedrawList() {
    if (m_pList != nullptr && m_pClip != nullptr) m_pClip->Arrange();
}

void COStandardList::ArrangeList() {
    if (m_pList != nullptr) m_pList->ArrangeList();
    Arrange();
}

void COStandardList::Arrange() {
    // Arranging the window can lead back to this widget. The flag stops the nested call from
    // arranging the window again, while the base class still does its part each time.
    if (!InArrange() && m_pClip != nullptr) {
        SetInArrange(true);
        m_pClip->Arrange();
        SetInArrange(false);
    }
    CommonObjectCollection::Arrange();
}

// ---- Selection and position ----------------------------------------------------------------

void COStandardList::SelectElement(int n) {
    ListElementData* element = GetNthElement(n);
    if (element == nullptr || m_pList == nullptr) return;
    // An element that is already checked is not reported to the factory a second time; scrolling
    // and the current index still follow.
    if (!element->GetChecked()) {
        ListElementData* out = nullptr;
        m_pFactory->OnElementSelected(element->GetMaskID(), &out);
    }
    ScrollIntoBox(n);
    m_pList->SetCurrentIndex(n);
}

// Selects as a key press does: the factory is told first, then the list, and at last the widget
// takes the focus. Callers must have checked m_pList.
void COStandardList::KeySelect(int n) {
    // With 10 elements, 0 becomes 1 and 12 becomes 10, so the arrow keys may overshoot. The inner
    // max keeps the upper bound at 1 for an empty list, as std::clamp requires bounds in order;
    // the lookup then finds nothing.
    n = std::clamp(n, 1, std::max(Count(), 1));
    auto* element = dynamic_cast<ListElementStandardData*>(GetNthElement(n));
    if (element == nullptr) return;
    m_pFactory->OnElementSelected(element);
    m_pList->OnItemKeySelected(n);
    if (::Page* page = GetCurrentPage()) page->Edit(this);
}

void COStandardList::DoSelectItem(int n) {
    if (m_pFactory == nullptr || m_pList == nullptr) return;
    KeySelect(n);
}

// Leaves the position alone if row n is already visible. With 20 elements, 5 rows and first row 1,
// n = 12 scrolls to 12, while n = 19 is limited to 16 so that the last page shows 16 to 20.
void COStandardList::ScrollIntoBox(int n) {
    if (m_pList == nullptr) return;
    const int first = m_pList->FirstVisibleIndex();
    const int rows = m_pList->NumberOfLines();
    const int count = Count();
    if (n < first) {
        ScrollTo(std::min(n, count - rows));
    } else if (n > first + rows - 1) {
        ScrollTo(std::min(n, count - rows + 1));
    }
}

void COStandardList::ScrollTo(int n) {
    // Rows count from 1 and pixels from 0: row 4 at a line height of 20 lies at 60.
    if (m_pList != nullptr) m_pList->ScrollToY(m_nLineHeight * (n - 1), true);
}

void COStandardList::Hilite(int n, bool on) {
    if (ListElementData* element = n >= 1 ? GetNthElement(n) : nullptr) m_pFactory->Hilite(element->GetMaskID(), on);
}

bool COStandardList::SelectAll(bool) {
    if (m_pFactory != nullptr) m_pFactory->SelectAll();
    return true;
}

void COStandardList::DeselectAll() {
    if (m_pFactory != nullptr) m_pFactory->DeselectAll();
}

// Finds the next checked element behind index `after`. Start with 0 and pass each result back in:
// with 2 and 5 checked the results are 2, 5 and then 0. Stop at 0, since passing it in again
// starts over.
int COStandardList::GetSelectedIndex(int after, ListElementData** element) {
    if (element != nullptr) *element = nullptr;
    if (after < 0) return 0;
    int index = after + 1;
    for (ListElementData* e = GetNthElement(index); e != nullptr; e = e->GetNext(), ++index) {
        if (e->GetChecked()) {
            if (element != nullptr) *element = e;
            return index;
        }
    }
    return 0;
}

int COStandardList::FirstMarked() { return GetSelectedIndex(0, nullptr); }

// Returns the first match if several elements carry the same info. Elements of other kinds than
// ListElementStandardData are passed over.
ListElementData* COStandardList::GetElementByInfo(LONG info) {
    for (ListElementData* e = GetNthElement(1); e != nullptr; e = e->GetNext()) {
        auto* data = dynamic_cast<ListElementStandardData*>(e);
        if (data != nullptr && data->GetInfo() == info) return e;
    }
    return nullptr;
}

int COStandardList::GetIndexFromInfo(LONG info) {
    ListElementData* element = GetElementByInfo(info);
    return element != nullptr ? m_pFactory->GetElementNr(element) : 0;
}

int COStandardList::GetIndexFromText(const char* text) {
    if (text == nullptr) return 0;
    int index = 1;
    for (ListElementData* e = GetNthElement(1); e != nullptr; e = e->GetNext(), ++index) {
        // Exact comparison, case included, unlike the searches below.
        if (std::strcmp(e->GetText(), text) == 0) return index;
    }
    return 0;
}

ListElementData* COStandardList::GetElementAt(int x, int y) {
    for (ListElementData* e = GetNthElement(1); e != nullptr; e = e->GetNext()) {
        ICommonObjectCollection* line = e->GetCollection();
        // An element without a line has no place to hit.
        if (line == nullptr) continue;
        const tagPOINT32 pos = line->GetPos();
        // The right and upper bounds are exclusive, so a point on the border of two touching lines
        // belongs to one of them only.
        if (x >= pos.x && x < pos.x + line->GetWidth() && y >= pos.y && y < pos.y + line->GetHeight()) return e;
    }
    return nullptr;
}

// Finds where a text belongs in a sorted list, even without a match. Given Apple, Cherry and Plum,
// "Banana" yields 2, the first element not smaller, and "Zebra" yields 3, the last one. Only an
// empty list or a null text yields 0.
int COStandardList::SearchIndexFromText(const char* text, ListElementData** element) {
    if (element != nullptr) *element = nullptr;
    if (text == nullptr) return 0;
    int index = 1;
    int candidate = 0;
    ListElementData* found = nullptr;
    bool reached = false;  // an element not smaller than the text was met
    for (ListElementData* e = GetNthElement(1); e != nullptr; e = e->GetNext(), ++index) {
        const int order = CompareNoCase(e->GetText(), text);
        // While elements are smaller, the latest is remembered, so a text beyond the end yields
        // the last element.
        if (!reached && order < 0) {
            candidate = index;
            found = e;
            continue;
        }
        if (!reached) {
            reached = true;
            candidate = index;
            found = e;
        }
        // Among elements that differ only in case, the exact spelling wins over the first one met.
        // The walk therefore goes on until an element is greater.
        if (std::strcmp(e->GetText(), text) == 0) {
            candidate = index;
            found = e;
            break;
        }
        if (order > 0) break;
    }
    if (element != nullptr) *element = found;
    return candidate;
}

// Finds the next element that begins with `text`, ignoring ASCII case, from `start` to the end and
// then once more from the head. With `start` 5 and the only match at 2, the second pass returns 2.
// A `start` without an element becomes 1.
int COStandardList::SearchIndexFromText(const char* text, int start, ListElementData** element) {
    if (element != nullptr) *element = nullptr;
    if (text == nullptr || m_pFactory == nullptr) return 0;
    ListElementData* e = GetNthElement(start);
    if (e == nullptr) {
        start = 1;
        e = GetNthElement(1);
    }
    const size_t length = std::strlen(text);
    const bool tree = m_pFactory->IsTreeView();
    int index = start;
    for (bool wrapped = false;; wrapped = true) {
        for (; e != nullptr; e = e->GetNext(), ++index) {
            // The second pass ends where the first began, so no element is tested twice.
            if (wrapped && index >= start) return 0;
            const int order = CompareNoCase(e->GetText(), text, length);
            if (order == 0) {
                if (element != nullptr) *element = e;
                return index;
            }
            // In a sorted list no later element begins with the text.
            if (order > 0 && !tree) break;
        }
        // Reached after either pass, through the end of the list or the early stop; only the first
        // may start over.
        if (wrapped) return 0;
        e = GetNthElement(1);
        index = 1;
    }
}

// Tests each element for the prefix from the head, so order does not matter. Both sides are
// lowered first, and an empty text matches the first element.
int COStandardList::SearchIndexFromTextUnsorted(const char* text) {
    if (text == nullptr) return 0;
    CString wanted(text);
    wanted.MakeLower();
    int index = 1;
    for (ListElementData* e = GetNthElement(1); e != nullptr; e = e->GetNext(), ++index) {
        CString candidate(e->GetText());
        candidate.MakeLower();
        if (std::strncmp(candidate, wanted, static_cast<size_t>(wanted.GetLength())) == 0) return index;
    }
    return 0;
}

// Halves the range [low, high] down to the first element whose initial is not below the character.
// For initials a, b, d, f and 'c', low 1 and high 4 become 3 and 4, then 3 and 3. The result need
// not begin with the character, and `high` comes back if all before it are smaller.
int COStandardList::SearchIndexFromKey(char character, int low, int high) {
    const auto key = static_cast<signed char>(platform::Cp1252ToLower(character));
    while (low < high) {
        const int mid = (low + high) / 2;
        ListElementData* element = GetNthElement(mid);
        if (element == nullptr) break;
        const auto first = static_cast<signed char>(platform::Cp1252ToLower(element->GetText()[0]));
        if (first >= key) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

// ---- Keyboard field -------------------------------------------------------------------------

bool COStandardList::OnChildClicked(LONG, int, int) {
    if (::Page* page = GetCurrentPage()) page->Edit(this);
    return true;
}

// Asks the receiver to open or close the marked tree node. False means the character did not fit
// the node's state or nobody took the event, and the caller then treats it as typed text.
bool COStandardList::ToggleTree(unsigned character) {
    auto* node = AsTreeNode(GetNthElement(FirstMarked()));
    if (node == nullptr) return false;
    auto* next = AsTreeNode(node->GetNext());
    // An open node is recognised by its first child following directly in the element list.
    const bool expanded = next != nullptr && next->GetParent() == node;
    const bool collapsed = !expanded && node->HasChilds();
    if (!((character == '-' && expanded) || (character == '+' && collapsed))) return false;
    const LONG receiver = ListReceiver();
    return receiver != 0 && SendEvent(receiver, CommonObjectList::kTreeToggle, static_cast<LONG>(FirstMarked())) != 0;
}

// Handles navigation and commands on WM_KEYDOWN, and type-ahead on WM_CHAR. A disabled widget
// returns before it touches `handled`; otherwise the message counts as handled, even if nothing
// comes of it.
int COStandardList::DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM, bool& handled) {
    if (!m_bEnabled) return 1;
    const DWORD now = animTimeGetTime();
    CString taken = m_strTyped;
    // The typed text is emptied up front, so navigation and command keys end a search without
    // further code. Branches that must not end it put `taken` back.
    m_strTyped.Empty();
    // The unsigned difference stays right when the millisecond clock wraps around.
    if (now - m_dwLastKey > kTypeAheadPause) taken.Empty();  // a new search begins
    m_dwLastKey = now;
    handled = true;
    if (m_pList == nullptr || m_pFactory == nullptr) return 1;

    const int cur = m_pList->GetCurrentIndex();
    const int first = m_pList->FirstVisibleIndex();
    const int rows = m_pList->NumberOfLines();
    const int count = Count();
    // With first 4 and 5 rows, 4 to 8 are visible and 9 is outside.
    const auto outside = [&](int index) { return index < first || index > first + rows - 1; };

    if (message == WM_KEYDOWN) {
        int target = 0;
        switch (wParam) {
            case VK_UP:
                target = cur - 1;
                if (outside(target)) ScrollTo(target);
                break;
            case VK_DOWN:
                target = cur + 1;
                // Puts the target on the bottom row: target 9 with 5 rows scrolls to 5, which
                // shows 5 to 9.
                if (outside(target)) ScrollTo(target - rows + 1);
                break;
            case VK_PRIOR:
                target = std::max(cur - rows, 1);
                if (outside(target)) ScrollTo(target);
                break;
            case VK_NEXT:
                target = std::min(cur + rows, count);
                // The row after the current one moves to the top: from 5 with 5 rows and 20
                // elements, the target is 10 and 6 to 10 are shown. Near the end the last full
                // page limits it.
                if (outside(target)) ScrollTo(std::min(cur + 1, count - rows + 1));
                break;
            case VK_HOME:
                target = 1;
                ScrollTo(1);
                break;
            case VK_END:
                target = count;
                ScrollTo(count - rows + 1);
                break;
            case 'A':
                // A negative key state means the key is held. Without Ctrl this is an ordinary
                // letter whose WM_CHAR is still to come, so the typed text must survive.
                if (GetKeyState(VK_CONTROL) >= 0) {
                    m_strTyped = taken;
                    return 1;
                }
                SelectAll(true);
                if (const LONG receiver = ListReceiver())
                    SendEvent(receiver, scrolling::kKey, static_cast<LONG>(wParam));
                return 1;
            case VK_BACK:
            case VK_RETURN:
            case VK_ESCAPE:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_INSERT:
            case VK_DELETE:
            case kF5:
                // These keys have no effect in the list itself; what they do is left to the
                // receiver.
                if (const LONG receiver = ListReceiver())
                    SendEvent(receiver, scrolling::kKey, static_cast<LONG>(wParam));
                return 1;
            // WM_KEYDOWN precedes the WM_CHAR of the same key. Without putting the text back, a
            // search could never grow beyond one character.
            default: m_strTyped = taken; return 1;
        }
        // The target may lie just outside the list, as after VK_UP on the first element; KeySelect
        // brings it back into range.
        if (count > 0) KeySelect(target);
        return 1;
    }
    if (message != WM_CHAR) return 1;

    switch (wParam) {
        // The virtual codes of these keys equal their control characters, so they fit WM_CHAR too.
        // Their WM_KEYDOWN has already been sent on, and they must not enter the typed text.
        case VK_BACK:
        case VK_RETURN:
        case VK_ESCAPE: return 1;
        case VK_TAB:
            MoveFocus(GetCurrentPage(), GetKeyState(VK_SHIFT) < 0,
                      GetKeyState(VK_SHIFT) < 0 ? m_pPrevField : m_pNextField);
            return 1;
        default: break;
    }
    // Only as the first character do plus and minus work the tree; within a typed text they are
    // searched for like others.
    if ((wParam == '+' || wParam == '-') && taken.IsEmpty() && m_pFactory->IsTreeView() && ToggleTree(wParam)) {
        return 1;
    }
    // Ctrl combinations also produce WM_CHAR messages, which are not text to search for.
    if (GetKeyState(VK_CONTROL) < 0) return 1;

    // Type-ahead: a new search starts after the selection, a continued one
    // at it.
    const bool newSearch = taken.IsEmpty();
    CString typed = taken;
    typed += static_cast<char>(wParam);
    m_strTyped = typed;
    // With element 4 marked, a fresh "b" searches from 5, so repeating it after the pause steps
    // through the matches. Adding "e" searches from 4, so the current element may match again.
    const int start = FirstMarked() + (newSearch ? 1 : 0);
    const int found = SearchIndexFromText(typed, start, nullptr);
    if (found == 0) {
        // Only a failing first character beeps. Later ones fail silently and stay in m_strTyped,
        // which was set before the search.
        if (newSearch) MessageBeep(MB_OK);
        return 1;
    }
    if (found < first) {
        // Aims two rows above the match so that some context stays visible: a match at 12 scrolls
        // to 10.
        ScrollTo(std::min(std::max(found - 2, 1), count - rows));
    } else if (found > first + rows - 1) {
        ScrollTo(std::min(std::max(found - 2, 1), count - rows + 1));
    }
    KeySelect(found);
    return 1;
}

int COStandardList::DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) {
    // Without a list the message is swallowed; otherwise the list decides, whether the widget is
    // enabled or not.
    if (m_pList == nullptr) {
        handled = true;
        return 1;
    }
    return m_pList->DispatchMouseWheelMessage(wParam, lParam, handled);
}

// The page treats the widget as one of its text fields, but it has no text of its own, so this and
// the other text operations below are empty or report false.
void COStandardList::Kill() {}
CString COStandardList::GetText() { return CString(); }

// The receiver learns of gaining and losing the focus through a pair of events.
void COStandardList::SetActive() {
    if (const LONG receiver = ListReceiver()) SendEvent(receiver, scrolling::kActivated, 1);
}

void COStandardList::SetInactive() {
    if (const LONG receiver = ListReceiver()) SendEvent(receiver, scrolling::kDeactivated, 1);
}

void COStandardList::SetText(const char*) {}
Page* COStandardList::GetPage() { return GetCurrentPage(); }
// The flag holds back keyboard messages; clicks and the mouse wheel do not look at it.
void COStandardList::Disable() { m_bEnabled = false; }
void COStandardList::Enable() { m_bEnabled = true; }
bool COStandardList::IsEnabled() { return m_bEnabled; }
CString COStandardList::GetNextField() { return m_strNextField; }
CString COStandardList::GetPrevField() { return m_strPrevField; }
// The neighbours are kept in two forms: the pointers are handed to MoveFocus on Tab and Shift+Tab,
// and the names are given back by GetNextField and GetPrevField. Setting one form does not update
// the other.
void COStandardList::SetNextField(TextEdit* field) { m_pNextField = field; }
void COStandardList::SetNextField(CString name) { m_strNextField = name; }
void COStandardList::SetPrevField(TextEdit* field) { m_pPrevField = field; }
void COStandardList::SetPrevField(CString name) { m_strPrevField = name; }
bool COStandardList::Cut() { return false; }
bool COStandardList::Copy() { return false; }
bool COStandardList::Paste() { return false; }
bool COStandardList::Split() { return false; }
bool COStandardList::ToggleCase() { return false; }
void COStandardList::RunNoFocusSequence() {}
