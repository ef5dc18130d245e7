/*
 * Works on a tree that is stored flat: a node's descendants are the run of elements after it with
 * a greater level, so lookup and removal walk forward until the level falls back. Selection goes
 * through the factory first, then the widget scrolls and sets the list's current index. Removal
 * marks the list as changed and, unless asked to arrange at once, leaves the layout to a later
 * arranging call. A toggle key alters nothing here; it is reported to the list's receiver, whose
 * answer decides the result.
 */
#include "VodororDLL/widgets/lists/COTreeViewList.h"

#include <cstring>

#include "Sources/StringFunctions.h"
#include "VodororDLL/widgets/collections/CommonObjectClip.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementTreeViewFactory.h"

namespace {

// ASCII letters compared without case, as the runtime's _stricmp in the C
// locale.
bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // The end test comes second, so it is reached only when both characters are equal. "ab"
        // against "abc" fails at the third step, where the terminator meets 'c'.
        if (AsciiToLower(*a) != AsciiToLower(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace

COTreeViewList::COTreeViewList(CommonObjectEventManager* manager) : COStandardList(manager) {}

COTreeViewList::~COTreeViewList() = default;

ListElementStandardFactory* COTreeViewList::CreateFactory(const char* font, LONG lineColour, LONG selectedColour,
                                                         LONG highlightColour, LONG selectedHighlightColour,
                                                         bool multiple, LONG shortenedHighlightColour,
                                                         LONG shortenedSecondColour) {
    auto* factory =
        new ListElementTreeViewFactory(GetManager(), font, lineColour, selectedColour, highlightColour,
                                       selectedHighlightColour, multiple, shortenedHighlightColour, shortenedSecondColour);
    factory->SetTreePics(kCollapsedPicture, kExpandedPicture, kBranchPicture, kLinePicture, kHeaderPicture,
                         kLevelSpacing, GetLineHeight(), {9, 8}, {9, 2}, {5, 5});
    return factory;
}

ListElementTreeViewFactory* COTreeViewList::GetTreeFactory() const {
    // Null without a factory, and also when the list holds a factory of another kind, so callers
    // test the result.
    return dynamic_cast<ListElementTreeViewFactory*>(GetFactory());
}

LONG COTreeViewList::ReceiverOfList() {
    CommonObjectList* list = GetCOList();
    LONG length = 0;
    const void* data = list != nullptr ? list->GetAdditionalData("nLiNo", &length) : nullptr;
    // A missing or too short block counts as no receiver. The bytes are copied out because nothing
    // here guarantees their alignment.
    if (data == nullptr || length < static_cast<LONG>(sizeof(int32_t))) return 0;
    int32_t receiver = 0;
    std::memcpy(&receiver, data, sizeof receiver);
    return receiver;
}

void COTreeViewList::SelectElement(ListElementData* element, bool scrollHorizontally) {
    ListElementTreeViewFactory* factory = GetTreeFactory();
    CommonObjectList* list = GetCOList();
    if (element == nullptr || element->GetChecked() || factory == nullptr || list == nullptr) return;
    // Items count from 1, so 0 means that the factory does not know the element.
    const int n = factory->GetElementNr(element);
    if (n == 0) return;
    ListElementData* out = nullptr;
    // The factory finds an element by the id of its mask, as for a click on the line. The list's
    // OnItemSelected is not called on this path.
    factory->OnElementSelected(element->GetMaskID(), &out);
    ScrollIntoBox(n);
    list->SetCurrentIndex(n);
    if (!scrollHorizontally) return;
    const ListElementTreeViewData* node = AsTreeNode(element);
    ListElementTreeViewData* grandparent =
        node != nullptr && node->GetParent() != nullptr ? node->GetParent()->GetParent() : nullptr;
    // With a scroll position of 50 and a width of 200, an offset of 260 scrolls across and one of
    // 250 does not. A node without a grandparent leaves the horizontal position alone.
    if (grandparent != nullptr && factory->GetLevelOffset(element) > list->GetScrollPosX() + list->GetWidth())
        list->ScrollToX(factory->GetLevelOffset(grandparent), true);
}

bool COTreeViewList::IsTreeExpanded(int n, ListElementData** element) {
    ListElementData* nth = GetNthElement(n);
    if (element != nullptr) *element = nth;
    ListElementTreeViewFactory* factory = GetTreeFactory();
    return factory != nullptr && factory->IsTreeExpanded(nth);
}

ListElementData* COTreeViewList::GetElementFromText(const char* text, bool ignoreCase, ListElementData* parent) {
    if (text == nullptr || GetFactory() == nullptr) return nullptr;
    // This first comparison respects case even with ignoreCase, which applies to the children
    // only. Later elements on the first one's level are not searched.
    if (parent == nullptr) {
        parent = GetFactory()->GetFirstElement();
        if (parent == nullptr) return nullptr;
        if (std::strcmp(parent->GetText(), text) == 0) return parent;
    }
    const int level = TreeLevelOf(parent);
    // For a parent on level 1 the elements on level 2 are compared, those on level 3 and deeper
    // are skipped, and the next one on level 1 ends the search.
    for (ListElementData* e = parent->GetNext(); e != nullptr && TreeLevelOf(e) > level; e = e->GetNext()) {
        if (TreeLevelOf(e) != level + 1) continue;
        if (ignoreCase ? EqualNoCase(e->GetText(), text) : std::strcmp(e->GetText(), text) == 0) return e;
    }
    return nullptr;
}

int COTreeViewList::RemoveTreeChilds(ListElementData* element, bool arrange) {
    ListElementFactory* factory = GetFactory();
    if (factory == nullptr || element == nullptr) return 0;
    const int level = TreeLevelOf(element);
    int removed = 0;
    // The successor is read from the element again each time, because the previous one has left
    // the chain. Levels 1, 2, 3, 2, 1 lose the middle three. A refused removal must end the loop,
    // or the same successor would come up forever.
    for (ListElementData* next = element->GetNext(); next != nullptr && TreeLevelOf(next) > level;
         next = element->GetNext()) {
        if (!factory->RemoveElement(next)) break;
        ++removed;
    }
    CommonObjectList* list = GetCOList();
    if (list != nullptr) list->SetChanged(true);
    if (arrange && removed > 0 && list != nullptr) {
        // The list's ArrangeList clears the rebuild flag, so the first Arrange does not build all
        // lines anew. The masks take their width from the view, hence the widening after it and a
        // second Arrange for the new widths.
        list->ArrangeList();
        Arrange();
        list->ChangeMaskWidth();
        Arrange();
    }
    return removed;
}

bool COTreeViewList::RemoveElement(ListElementData* element) {
    ListElementFactory* factory = GetFactory();
    if (factory == nullptr || element == nullptr) return false;
    RemoveTreeChilds(element, false);
    // All that the repair below needs is read now, since the element must not be touched once it
    // is removed.
    ListElementTreeViewData* node = AsTreeNode(element);
    const bool keep = node != nullptr && node->HasNextSameLevel();
    const int level = TreeLevelOf(element);
    ListElementTreeViewData* parent = node != nullptr ? node->GetParent() : nullptr;
    ListElementData* previous = element->GetPrev();
    // If a descendant could not be removed, the node stays too; otherwise its children would be
    // left in the chain under the wrong parent.
    const bool deeperFollows = element->GetNext() != nullptr && TreeLevelOf(element->GetNext()) > level;
    const bool removed = !deeperFollows && factory->RemoveElement(element);
    if (GetCOList() != nullptr) GetCOList()->SetChanged(true);
    if (!removed) return false;

    // The sibling before it has a later one only when the removed node had.
    for (ListElementData* back = previous; back != nullptr; back = back->GetPrev()) {
        // Deeper elements belong to the earlier sibling's branch. In levels 1, 2, 3, 3 before a
        // removed 2, the walk passes both 3s and stops at the 2. Meeting a smaller level first
        // means there was no earlier sibling.
        if (TreeLevelOf(back) > level) continue;
        if (TreeLevelOf(back) == level) {
            if (ListElementTreeViewData* sibling = AsTreeNode(back)) sibling->SetHasNextSameLevel(keep);
        }
        break;
    }
    if (parent != nullptr) {
        ListElementData* next = parent->GetNext();
        // The parent has no children left when its successor is not deeper than itself. Its line
        // is recreated in either case, after the flag is settled.
        if (next == nullptr || TreeLevelOf(next) <= parent->GetLevel()) parent->SetHasChilds(false);
        factory->ReCreateElement(parent);
    }
    return true;
}

void COTreeViewList::RemoveAllData() {
    COStandardList::RemoveAllData();
    // Done after the chain is emptied, so that the factory keeps no header from the removed
    // elements.
    if (ListElementTreeViewFactory* factory = GetTreeFactory()) factory->SetHeaderElement(nullptr);
}

void COTreeViewList::RedrawList() {
    if (GetClip() != nullptr) GetClip()->Arrange();
    // Must follow the clip's Arrange: lines built there start with the window's width, not the
    // wider content's.
    if (GetCOList() != nullptr) GetCOList()->ChangeMaskWidth();
}

void COTreeViewList::ArrangeList() {
    CommonObjectList* list = GetCOList();
    if (list != nullptr) list->ArrangeList();
    Arrange();
    if (list != nullptr) list->ChangeMaskWidth();
}

bool COTreeViewList::OnKeyBoardMessageToggleTree(unsigned character) {
    ListElementData* element = nullptr;
    // With several items selected, only the first one answers to the keys.
    const int index = GetSelectedIndex(0, &element);
    const ListElementTreeViewData* node = AsTreeNode(element);
    ListElementTreeViewFactory* factory = GetTreeFactory();
    if (index == 0 || node == nullptr || factory == nullptr) return false;
    const bool expanded = factory->IsTreeExpanded(element);
    // A node without children is neither expanded nor collapsed, so both keys are refused for it.
    const bool collapsed = !expanded && node->HasChilds();
    if (!((character == '-' && expanded) || (character == '+' && collapsed))) return false;
    const LONG receiver = ReceiverOfList();
    return receiver != 0 && SendEvent(receiver, CommonObjectList::kTreeToggle, static_cast<LONG>(index)) != 0;
}
