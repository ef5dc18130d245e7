/*
 * Turns the factory's chain of elements into a column of line objects, and child events into
 * numbered item reports for the receiver. Changes set a rebuild flag; the next Arrange builds all
 * lines anew, while ArrangeList keeps existing lines and builds the missing ones. For a click, the
 * factory maps the child's id to an item number counted from 1, which is then reported. A receiver
 * may change the chain during a tree toggle, so elements are looked up again afterwards. The list
 * owns its factory until ReleaseFactory, and elements must not keep pointers to lines that were
 * killed.
 */
#include "VodororDLL/widgets/lists/CommonObjectList.h"

#include <algorithm>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"

namespace {

constexpr const char* kListChannel = "CommonObjectList";

// The tree node of an element of a tree factory; null otherwise.

// The widget's page button shows the mouse over it.
bool HasMouse(LONG id) {
    auto* button = dynamic_cast<CommonObjectButton*>(CommonObjectBase::FindObjectByID(id));
    // An id that belongs to no such button counts as not under the mouse.
    if (button == nullptr) return false;
    OnButton* pageButton = button->GetOnButton();
    return pageButton != nullptr && pageButton->GetState() == OnButton::Focus;
}

}  // namespace

// The line height is a divisor when rows are counted, so it is kept at 1 or more.
CommonObjectList::CommonObjectList(CommonObjectEventManager* manager, ListElementFactory* factory, int lineHeight,
                                   int x, int y, int width, int height)
    : CommonObjectScrollCollection(manager, x, y, width, height),
      m_nLineHeight(std::max(lineHeight, 1)),
      m_pFactory(factory) {}

CommonObjectList::~CommonObjectList() {
    // The lines go first: the factory's elements point to them.
    KillObject();
    delete m_pFactory;
}

bool CommonObjectList::IsTree() { return m_pFactory != nullptr && m_pFactory->IsTreeView(); }

void CommonObjectList::SetListElementFactory(ListElementFactory* factory) {
    // Setting the same factory again must stop here, or it would be deleted and then kept. For a
    // new one the lines go before the old factory, whose elements point to them; building waits
    // for the next arranging call.
    if (factory == m_pFactory) return;
    KillObject();
    delete m_pFactory;
    m_pFactory = factory;
    m_bNeedsRebuild = true;
}

ListElementFactory* CommonObjectList::GetFactory() { return m_pFactory; }

void CommonObjectList::ReleaseFactory() {
    if (m_pFactory == nullptr) return;
    // Ownership ends here without a delete. The elements outlive this list's hold on them, so they
    // must forget its lines.
    for (ListElementData* e = m_pFactory->GetNthElement(1); e != nullptr; e = e->GetNext()) e->SetCollection(nullptr);
    m_pFactory = nullptr;
}

bool CommonObjectList::RequestListEvents(LONG id) { return CommonObjectScrollCollection::RequestListEvents(id); }

bool CommonObjectList::SetChanged(bool changed) {
    // The former state is returned, which lets a caller put it back later.
    const bool previous = m_bNeedsRebuild;
    m_bNeedsRebuild = changed;
    return previous;
}

// A partly hidden row counts as visible: position 45 with a line height of 20 gives 45 / 20 + 1 =
// 3.
int CommonObjectList::FirstVisibleIndex() { return GetScrollPosY() / m_nLineHeight + 1; }

// Rounds to the nearest whole row: with a line height of 20, a height of 110 gives 6 and one of
// 109 gives 5.
int CommonObjectList::NumberOfLines() { return (GetHeight() + m_nLineHeight / 2) / m_nLineHeight; }

// ---- Window ------------------------------------------------------------------------

void CommonObjectList::SetPos(int x, int y) {
    CommonObjectScrollCollection::SetPos(x, y);
    Recalc();
}

void CommonObjectList::SetWidth(int width) {
    if (width == GetWidth()) return;
    CommonObjectScrollCollection::SetWidth(width);
    // Only a tree's masks are marked here; they get the new width at the next arranging call.
    if (IsTree()) m_bLineWidthsDirty = true;
}

// ---- Lines -------------------------------------------------------------------------

void CommonObjectList::PlaceLine(ListElementData* element, int index, bool build) {
    // Values fall down the list: with a line height of 20, item 1 gets -20 and item 3 gets -60.
    const int y = -index * m_nLineHeight;
    // With build set, an existing line is ignored and not deleted, so the caller must have killed
    // it beforehand, as RedrawList does.
    if (ICommonObjectCollection* line = element->GetCollection(); line != nullptr && !build) {
        line->SetPos(0, y);
        line->Arrange();
        return;
    }
    // When the factory makes no line, the item still takes up its row, because the callers count
    // the index on.
    if (ICommonObjectCollection* line =
            m_pFactory->CreateElement(element, 0, y, GetWidth(), m_nLineHeight, nullptr, nullptr)) {
        AddObject(line);
    }
}

void CommonObjectList::RedrawList() {
    KillObject();
    // The lines were the elements' lines: none is left.
    if (m_pFactory == nullptr) return;
    for (ListElementData* e = m_pFactory->GetNthElement(1); e != nullptr; e = e->GetNext()) e->SetCollection(nullptr);
    int index = 1;
    for (ListElementData* e = m_pFactory->GetNthElement(1); e != nullptr; e = e->GetNext(), ++index) {
        PlaceLine(e, index, true);
    }
}

void CommonObjectList::ArrangeList() {
    if (m_bNeedsRebuild && m_pFactory != nullptr) {
        int index = 1;
        for (ListElementData* e = m_pFactory->GetNthElement(1); e != nullptr; e = e->GetNext(), ++index) {
            PlaceLine(e, index, false);
        }
    }
    // The lines stand at their own places now: the collection's rectangle
    // follows them before the content is placed in the window.
    Recalc();
    CommonObjectScrollCollection::Arrange();
    if (m_bLineWidthsDirty) ChangeMaskWidth();
    // Clearing the flag here keeps a following Arrange from killing and rebuilding the lines just
    // placed.
    m_bNeedsRebuild = false;
    m_bLineWidthsDirty = false;
}

void CommonObjectList::Arrange() {
    // Unlike ArrangeList, this drops the existing lines as well. The rectangle is worked out again
    // before the base class places the content.
    if (m_bNeedsRebuild) {
        RedrawList();
        Recalc();
    }
    CommonObjectScrollCollection::Arrange();
    if (m_bLineWidthsDirty) ChangeMaskWidth();
    m_bNeedsRebuild = false;
    m_bLineWidthsDirty = false;
}

void CommonObjectList::ChangeMaskWidth() {
    if (m_pFactory == nullptr) return;
    // The wider of the two wins: a view of 420 in a window of 300 gives masks of 420, and a view
    // of 200 gives 300.
    const int width = std::max(GetViewWidth(), GetWidth());
    for (ListElementData* e = m_pFactory->GetNthElement(1); e != nullptr; e = e->GetNext()) {
        ICommonObject* mask = e->GetMask();
        if (mask == nullptr) continue;
        mask->SetWidth(width);
        ICommonObject* background = mask->GetSibling();
        // Only a tiled background is stretched with its mask; any other kind of sibling keeps its
        // width.
        if (background != nullptr && background->IsObjectType(kTiledObject)) background->SetWidth(width);
    }
}

bool CommonObjectList::HandleEvent(COEvent* event) {
    // Rebuilds at once instead of waiting for an arranging call, and the event does not reach the
    // base class.
    if (event->message == kRebuild) {
        RedrawList();
        return true;
    }
    return CommonObjectScrollCollection::HandleEvent(event);
}

// ---- Clicks and mouse moves ----------------------------------------------------------

bool CommonObjectList::OnChildClicked(LONG child, int, int) {
    if (m_pFactory == nullptr) return !m_bPassOnClicks;
    ListElementData* element = nullptr;
    // The factory handles the selection before the child is identified, so a click on a tree
    // button passes through it too. Such a click is then reported as a toggle, not directly as a
    // selected item.
    const int index = m_pFactory->OnElementSelected(child, &element);
    ListElementTreeViewData* node = IsTree() ? AsTreeNode(element) : nullptr;
    if (node != nullptr && node->GetTreeButtonID() == child) {
        TreeButtonClicked(node, index);
    } else {
        OnItemSelected(index);
    }
    return !m_bPassOnClicks;
}

void CommonObjectList::TreeButtonClicked(ListElementData* element, int index) {
    const LONG receiver = Receiver();
    // Expanding and collapsing is the receiver's work, so without one the click has no further
    // effect here.
    if (receiver == 0) return;
    auto* node = AsTreeNode(element);
    // Kept by value, because the node itself may be gone after the report.
    const LONG buttonID = node->GetTreeButtonID();
    // Expanded: the next element is a child.  The selection lies inside
    // when the last selected element's parents reach the node.
    auto* next = AsTreeNode(node->GetNext());
    const bool expanded = next != nullptr && next->GetParent() == node;
    bool containsSelection = false;
    if (expanded) {
        auto* factory = dynamic_cast<ListElementStandardFactory*>(m_pFactory);
        auto* selected = factory != nullptr ? AsTreeNode(factory->GetLastSelectedElement()) : nullptr;
        // The walk starts at the parent of the selected element, so the node being selected itself
        // does not count as a selection inside its branch.
        for (auto* up = selected != nullptr ? selected->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
            if (up == node) {
                containsSelection = true;
                break;
            }
        }
    }
    SendEvent(receiver, kTreeToggle, static_cast<LONG>(index));
    // The receiver may have removed elements: the node is looked up again.
    ListElementData* after = m_pFactory->GetElementByID(buttonID);
    // The branch that held the selection was open before the toggle, so the selection moves up to
    // the node, provided it still exists, and is reported under its earlier index.
    if (containsSelection && after != nullptr) {
        ListElementData* out = nullptr;
        m_pFactory->OnElementSelected(after->GetMaskID(), &out);
        OnItemSelected(index);
    }
    if (auto* factory = dynamic_cast<ListElementStandardFactory*>(m_pFactory)) {
        // Looked up once more, since the selection report above may also have changed the chain;
        // the result can be null. The flag passed is the state before the toggle.
        factory->AfterTreeToggled(m_pFactory->GetElementByID(buttonID), expanded);
    }
}

bool CommonObjectList::OnChildRClicked(LONG child, int, int) {
    if (m_pFactory != nullptr) OnItemRSelected(m_pFactory->OnElementRSelected(child));
    return !m_bPassOnClicks;
}

bool CommonObjectList::OnChildDoubleClicked(LONG child, int, int) {
    if (m_pFactory != nullptr) OnItemDoubleSelected(m_pFactory->OnElementDoubleSelected(child));
    return !m_bPassOnClicks;
}

bool CommonObjectList::OnChildDoubleRClicked(LONG child, int, int) {
    if (m_pFactory != nullptr) OnItemDoubleRSelected(m_pFactory->OnElementDoubleRSelected(child));
    return !m_bPassOnClicks;
}

bool CommonObjectList::OnChildMouseMoveIn(LONG child, int, int) {
    if (m_pFactory == nullptr) return true;
    m_pFactory->Hilite(child, true);
    ListElementData* element = m_pFactory->GetElementByID(child);
    // The line is lit whether or not anyone receives reports.
    if (const LONG receiver = Receiver()) {
        SendEvent(receiver, kItemMouseIn, static_cast<LONG>(m_pFactory->GetElementNr(element)));
    }
    return true;
}

bool CommonObjectList::OnChildMouseMoveOut(LONG child, int, int) {
    if (m_pFactory == nullptr) return true;
    ListElementData* element = m_pFactory->GetElementByID(child);
    if (IsTree()) {
        // Moving between a node's mask and its button leaves the line lit.
        if (ListElementTreeViewData* node = AsTreeNode(element);
            node != nullptr && (HasMouse(node->GetTreeButtonID()) || HasMouse(node->GetMaskID()))) {
            // Leaving early also holds back the mouse-out report, not just the change of
            // highlight.
            return true;
        }
    }
    m_pFactory->Hilite(child, false);
    if (const LONG receiver = Receiver()) {
        SendEvent(receiver, kItemMouseOut, static_cast<LONG>(m_pFactory->GetElementNr(element)));
    }
    return true;
}

// ---- Item reports ---------------------------------------------------------------------

void CommonObjectList::Report(UINT message, const char* name, int index) {
    QVDebugMonitor(kListChannel, "%s(%d)", name, index);
    // Without a receiver the call ends with the debug output.
    if (const LONG receiver = Receiver()) SendEvent(receiver, message, static_cast<LONG>(index));
}

void CommonObjectList::OnItemSelected(int index) {
    // Stored before the report, so a receiver that asks for the current item during the event gets
    // the new one.
    m_nCurrentIndex = index;
    Report(kItemSelected, "OnItemSelected", index);
}

void CommonObjectList::OnItemKeySelected(int index) {
    m_nCurrentIndex = index;
    Report(kItemKeySelected, "OnItemKeySelected", index);
}

// Right and double clicks leave the current index as it was; only the two selection reports above
// set it.
void CommonObjectList::OnItemRSelected(int index) { Report(kItemRSelected, "OnItemRSelected", index); }

void CommonObjectList::OnItemDoubleSelected(int index) {
    Report(kItemDoubleSelected, "OnItemDoubleSelected", index);
    if (!IsTree()) return;
    if (const LONG receiver = Receiver()) SendEvent(receiver, kTreeToggle, static_cast<LONG>(index));
    // Fetched only after the toggle report, which may have changed the chain; the index can then
    // name another element or none.
    ListElementData* element = m_pFactory->GetNthElement(index);
    if (element != nullptr && element->GetChecked()) {
        // The check is taken off first, so the factory handles the double click on an unchecked
        // element. The index it answers is not reported again.
        element->ToggleCheck();
        m_pFactory->OnElementDoubleSelected(element->GetMaskID());
    }
}

void CommonObjectList::OnItemDoubleRSelected(int index) {
    Report(kItemDoubleRSelected, "OnItemDoubleRSelected", index);
}
