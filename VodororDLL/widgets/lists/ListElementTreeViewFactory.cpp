/*
 * Keeps a tree in the flat element chain and draws its branches, continuation lines and expand
 * buttons. Each node is followed by its descendants, so levels and parent pointers are enough to
 * find subtrees, and a node counts as expanded while a child follows it directly. AddDataSorted
 * keeps that order and the sibling flags, from which CreateElementTreeViewItems draws when the
 * standard factory builds a line. A click on an expand button is mapped to its node without
 * selecting it; once the owner has changed the chain, AfterTreeToggled brings the button up to
 * date.
 */
#include "VodororDLL/widgets/lists/ListElementTreeViewFactory.h"

#include <algorithm>

#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/lists/ListElementData.h"

namespace {

// An element of another kind in the chain counts as a root.
ListElementTreeViewData* ParentOf(ListElementData* element) {
    const ListElementTreeViewData* node = AsTreeNode(element);
    return node != nullptr ? node->GetParent() : nullptr;
}

void SetHasNextSameLevel(ListElementData* element, bool hasNext) {
    if (ListElementTreeViewData* node = AsTreeNode(element)) node->SetHasNextSameLevel(hasNext);
}

}  // namespace

ListElementTreeViewFactory::ListElementTreeViewFactory(CommonObjectEventManager* manager, const char* font,
                                                       LONG lineColour, LONG selectedColour, LONG highlightColour,
                                                       LONG selectedHighlightColour, bool multipleSelection,
                                                       LONG shortenedHighlightColour, LONG shortenedSecondColour)
    : ListElementStandardFactory(manager, font, lineColour, selectedColour, highlightColour, selectedHighlightColour,
                                 multipleSelection, shortenedHighlightColour, shortenedSecondColour, false) {}

ListElementTreeViewFactory::~ListElementTreeViewFactory() = default;

// Switches the standard factory to its tree branches: indented icon and text, no shortening, and a
// pop-up for texts that run out of the list.
bool ListElementTreeViewFactory::IsTreeView() { return true; }

Picture* ListElementTreeViewFactory::ProjectPicture(const char* name) const {
    Page* page = GetEventManager() != nullptr ? GetEventManager()->GetPage() : nullptr;
    // A null or empty name gives null just as a missing page or project does; callers hand the
    // null on to the widget as "no picture".
    if (page == nullptr || page->GetProject() == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    return page->GetProject()->Pic(name, page->GetScreen());
}

void ListElementTreeViewFactory::SetTreePics(const char* collapsedName, const char* expandedName,
                                             const char* branchName, const char* lineName, const char* headerName,
                                             int levelSpacing, int rowHeight, tagPOINT32 branchOffset,
                                             tagPOINT32 lineOffset, tagPOINT32 headerOffset) {
    // Without a page no picture can be looked up, so nothing is stored at all. Lines already built
    // are not redrawn from here.
    if (GetEventManager() == nullptr || GetEventManager()->GetPage() == nullptr) return;
    m_iLevelSpacing = levelSpacing;
    m_pCollapsedPicture = ProjectPicture(collapsedName);
    m_pExpandedPicture = ProjectPicture(expandedName);
    // Centres the button in its level column: spacing 20 and a picture 9 wide give (20 - 9) / 2 =
    // 5, and a picture wider than the spacing gives 0. One pair of insets serves both states, so
    // the button stays put when it toggles.
    m_iButtonInsetX =
        m_pCollapsedPicture != nullptr ? std::max((levelSpacing - m_pCollapsedPicture->GetXSize()) / 2, 0) : 0;
    m_iButtonInsetY =
        m_pExpandedPicture != nullptr ? std::max((rowHeight - m_pExpandedPicture->GetYSize()) / 2, 0) : 0;
    m_BranchPictureName = branchName != nullptr ? branchName : "";
    m_LinePictureName = lineName != nullptr ? lineName : "";
    m_HeaderPictureName = headerName != nullptr ? headerName : "";
    m_BranchOffset = branchOffset;
    m_LineOffset = lineOffset;
    m_HeaderOffset = headerOffset;
}

void ListElementTreeViewFactory::SetHeaderElementNewText(const char* text) {
    if (m_pHeaderElement == nullptr) return;
    m_pHeaderElement->SetText(text);
    // The text widget was made from the old text, so the line has to be built again.
    ReCreateElement(m_pHeaderElement);
}

int ListElementTreeViewFactory::GetLevelOffset(ListElementData* element) {
    if (element == nullptr) return 0;
    const int level = TreeLevelOf(element);
    // A root without icon is moved in by one level. With spacing 16, a root with icon starts at 0,
    // one without at 16, and a node of level 2 at 32.
    if (level == 0) return element->HasIcon() ? 0 : m_iLevelSpacing;
    return m_iLevelSpacing * level;
}

bool ListElementTreeViewFactory::IsTreeExpanded(ListElementData* element) {
    // Nothing is stored about being expanded: the answer follows the chain, so it changes as soon
    // as the first child is linked or unlinked.
    return element != nullptr && element->GetNext() != nullptr && ParentOf(element->GetNext()) == element;
}

bool ListElementTreeViewFactory::IsChildOf(ListElementData* element, ListElementData* ancestor) {
    if (element == nullptr || ancestor == nullptr) return false;
    // Follows the parent pointers, not the chain, and starts above the element, so an element is
    // not its own child.
    for (ListElementTreeViewData* parent = ParentOf(element); parent != nullptr; parent = parent->GetParent())
        if (parent == ancestor) return true;
    return false;
}

ListElementData* ListElementTreeViewFactory::GetElementByID(LONG id) {
    // Needed because a node without button has the button id 0: a search for 0 would find the
    // first such node.
    if (id <= 0) return nullptr;
    for (ListElementData* element = GetFirstElement(); element != nullptr; element = element->GetNext()) {
        if (element->GetMaskID() == id) return element;
        const ListElementTreeViewData* node = AsTreeNode(element);
        // The expand button's id leads to its node as well, so a caller who must tell button from
        // line compares the mask id, as OnElementSelected does.
        if (node != nullptr && node->GetTreeButtonID() == id) return element;
    }
    return nullptr;
}

int ListElementTreeViewFactory::OnElementSelected(LONG id, ListElementData** out) {
    ListElementData* element = GetElementByID(id);
    if (out != nullptr) *out = element;
    if (element == nullptr) return 0;
    if (element->GetMaskID() != id) return GetElementNr(element);  // the tree button
    return ListElementStandardFactory::OnElementSelected(dynamic_cast<ListElementStandardData*>(element));
}

ListElementData* ListElementTreeViewFactory::AddDataSorted(ListElementData* element) {
    if (element == nullptr) return nullptr;
    ListElementTreeViewData* parent = ParentOf(element);
    const int level = TreeLevelOf(element);
    // The search for a child starts at its parent, that for a root at the head of the chain.
    ListElementData* start = parent != nullptr ? static_cast<ListElementData*>(parent) : GetFirstElement();
    if (start == nullptr) return AddData(element, nullptr);
    // The header goes to the head, and so does a root that sorts before the first root. Once the
    // header is there, other roots are placed behind it. The chain is not empty at this point, so
    // the old head follows the new element.
    if (element == m_pHeaderElement || (ParentOf(start) == nullptr && TreeLevelOf(start) == level &&
                                        start != m_pHeaderElement && element->IsLess(start))) {
        SetHasNextSameLevel(element, true);
        return AddData(element, nullptr);
    }

    // Past the children that sort before the element, with their
    // descendants.
    ListElementData* pos = start;
    // Deeper elements are passed without comparison, so a subtree is not split, and a lower level
    // ends the parent's subtree. In P(0), A(1), a(2), Z(1) a new M(1) passes A and a and stops
    // before Z. An element equal to existing siblings lands after them.
    for (ListElementData* next = pos->GetNext(); next != nullptr; next = pos->GetNext()) {
        const int nextLevel = TreeLevelOf(next);
        if (nextLevel < level || (nextLevel == level && element->IsLess(next))) break;
        pos = next;
    }

    // The sibling before it now has one after it; a sibling after it makes
    // it have one.
    for (ListElementData* back = pos; back != nullptr; back = back->GetPrev()) {
        if (TreeLevelOf(back) > level) continue;
        if (TreeLevelOf(back) == level) SetHasNextSameLevel(back, true);
        break;
    }
    for (ListElementData* forward = pos->GetNext(); forward != nullptr; forward = forward->GetNext()) {
        if (TreeLevelOf(forward) > level) continue;
        if (TreeLevelOf(forward) == level) SetHasNextSameLevel(element, true);
        break;
    }

    // A parent not yet marked as having children was built without expand button; the flag must be
    // set before the rebuild for the button to appear. The header is left out because its line
    // gets no button.
    if (pos == parent && !parent->HasChilds() && parent != m_pHeaderElement) {
        parent->SetHasChilds(true);
        ReCreateElement(parent);
    }
    return AddData(element, pos);
}

void ListElementTreeViewFactory::AddDecoration(ICommonObjectCollection* line, const char* pictureName, int x, int y,
                                               int zOrder) {
    auto* decoration = new CommonObjectObject(GetEventManager(), zOrder, ProjectPicture(pictureName));
    decoration->SetPos(x, y);
    line->AddChild(decoration, nullptr);
}

void ListElementTreeViewFactory::CreateElementTreeViewItems(ICommonObjectCollection* line, ListElementData* element,
                                                            int x, int y, int, int zOrder) {
    ListElementTreeViewData* node = AsTreeNode(element);
    if (line == nullptr || node == nullptr) return;
    node->SetTreeButtonID(0);  // a rebuilt line has a new button, or none
    const bool header = element == m_pHeaderElement;
    const int level = node->GetLevel();
    // A node of level 3 with spacing 16 is indented by 32; the clamp keeps level 0 at 0 instead of
    // -16.
    const int indent = std::max((level - 1) * m_iLevelSpacing, 0);

    // The header has its own picture at the text's z-order, other roots have none, and branches go
    // one below so that icon and text cover them.
    if (header)
        AddDecoration(line, m_HeaderPictureName, x + m_HeaderOffset.x, y + m_HeaderOffset.y, zOrder);
    else if (node->GetParent() != nullptr)
        AddDecoration(line, m_BranchPictureName, x + m_BranchOffset.x + indent, y + m_BranchOffset.y, zOrder - 1);

    // The continuation lines of the ancestors that have a later sibling run
    // through this row.
    for (ListElementTreeViewData* ancestor = node->GetParent(); ancestor != nullptr;
         ancestor = ancestor->GetParent()) {
        if (!ancestor->HasNextSameLevel()) continue;
        // Each line stands in the column of the ancestor's own branch picture: with spacing 16, an
        // ancestor of level 2 draws at 16 and one of level 1 at 0, before the offset.
        AddDecoration(line, m_LinePictureName, x + (ancestor->GetLevel() - 1) * m_iLevelSpacing + m_LineOffset.x,
                      y + m_LineOffset.y, zOrder - 1);
    }

    if (!node->HasChilds() || header) return;
    Picture* picture = IsTreeExpanded(element) ? m_pExpandedPicture : m_pCollapsedPicture;
    auto* button = new CommonObjectButton(GetEventManager(), zOrder, picture, nullptr, nullptr,
                                          x + m_iButtonInsetX + indent, y + m_iButtonInsetY);
    // The button reports to itself, so that the list sees its clicks as
    // clicks of a child.
    if (auto* clickButton = dynamic_cast<OnButtonWithClick*>(button->GetOnButton())) {
        clickButton->SetClickCallback(button->GetID());
        clickButton->SetMouseCallback(button->GetID());
    }
    // Lets GetElementByID find the node from a click on the button.
    node->SetTreeButtonID(button->GetID());
    line->AddChild(button, nullptr);
}

void ListElementTreeViewFactory::AfterTreeToggled(ListElementData* element, bool wasExpanded) {
    ListElementTreeViewData* node = AsTreeNode(element);
    ICommonObjectCollection* line = element != nullptr ? element->GetCollection() : nullptr;
    if (node == nullptr || line == nullptr || node->GetTreeButtonID() == 0) return;
    // The button is looked up by id because a rebuild may have replaced the line's widgets; the
    // parent check makes sure that it belongs to this line before it is changed or killed.
    CommonObjectBase* found = CommonObjectBase::FindObjectByID(node->GetTreeButtonID());
    auto* button = found != nullptr ? dynamic_cast<CommonObjectButton*>(found->CastIfCommonObject()) : nullptr;
    if (button == nullptr || button->GetParent() != line) return;

    if (IsTreeExpanded(element)) {
        if (OnButton* pageButton = button->GetOnButton())
            pageButton->SetPicture(OnButton::Normal, OnButton::Inactive, m_pExpandedPicture);
    } else if (wasExpanded) {
        if (OnButton* pageButton = button->GetOnButton())
            pageButton->SetPicture(OnButton::Normal, OnButton::Inactive, m_pCollapsedPicture);
    } else {
        // Not expanded before or after means that the owner supplied no children, so the button
        // goes. With the flag cleared, later rebuilds leave it out, and AddDataSorted brings it
        // back with the next first child.
        line->KillChild(button);
        node->SetTreeButtonID(0);
        node->SetHasChilds(false);
    }
}

bool ListElementTreeViewFactory::RemoveElement(ListElementData* element) {
    // Compared before the base call, because the element is deleted there; the header is forgotten
    // just when the removal succeeded.
    const bool header = element != nullptr && element == m_pHeaderElement;
    const bool removed = ListElementStandardFactory::RemoveElement(element);
    if (removed && header) m_pHeaderElement = nullptr;
    return removed;
}

void ListElementTreeViewFactory::RemoveAllElements() {
    // Cleared first, so that the pointer does not outlive the element that the base deletes.
    m_pHeaderElement = nullptr;
    ListElementStandardFactory::RemoveAllElements();
}
