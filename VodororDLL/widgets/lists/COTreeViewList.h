#pragma once
// The tree-view list widget: a standard list whose line factory keeps a
// tree flat in the element chain (each node followed by its visible
// descendants).  The widget's owner expands and collapses nodes when the
// list reports a toggle (0x300E); the widget adds the removal of subtrees,
// tree-aware selection and lookup of a node's children by text.
#include "VodororDLL/widgets/lists/COStandardList.h"

class ListElementTreeViewFactory;

class COTreeViewList : public COStandardList {
public:
    // The tree pictures the factory is given, by the project's names.
    static constexpr const char* kCollapsedPicture = "icon_treeplus";
    static constexpr const char* kExpandedPicture = "icon_treeminus";
    static constexpr const char* kBranchPicture = "icon_treeangle";
    static constexpr const char* kLinePicture = "icon_treeline";
    static constexpr const char* kHeaderPicture = "icon_treecircle";
    static constexpr int kLevelSpacing = 20;

    explicit COTreeViewList(CommonObjectEventManager* manager);
    ~COTreeViewList() override;

    ListElementTreeViewFactory* GetTreeFactory() const;

    using COStandardList::SelectElement;
    // Selects the node (null or already selected: nothing), scrolls it into
    // view and makes it the current item; with scrollHorizontally, a node
    // indented beyond the window scrolls the window across to its
    // grandparent's indentation.
    void SelectElement(ListElementData* element, bool scrollHorizontally);
    // Whether item n is expanded; the item is written out.
    bool IsTreeExpanded(int n, ListElementData** element);
    // The child of parent whose text is text (without case when ignoreCase);
    // without parent, the first element when its text is exactly text, else
    // a child of the first element.  Null when none or for a null text.
    ListElementData* GetElementFromText(const char* text, bool ignoreCase, ListElementData* parent);
    // Removes the element's descendants; with arrange (and any removed) the
    // list is placed and widened again.  Answers the number removed.
    int RemoveTreeChilds(ListElementData* element, bool arrange);
    // Removes the node with its descendants and mends the tree flags of the
    // sibling before it and of its parent (whose line is rebuilt).
    bool RemoveElement(ListElementData* element);
    // As the standard list; the factory forgets its header.
    void RemoveAllData();
    // Arranges the clip, then widens the line masks.
    void RedrawList();
    // Places and builds the lines, arranges the widget, widens the masks.
    void ArrangeList();
    // "-" on the selected node when expanded, "+" when collapsed: the toggle
    // report (0x300E) goes to the list's receiver; whether it took it.
    bool OnKeyBoardMessageToggleTree(unsigned character);

protected:
    // A tree-view factory with the project's tree pictures, a level spacing
    // of 20 and buttons centred in the list's rows.
    ListElementStandardFactory* CreateFactory(const char* font, LONG lineColour, LONG selectedColour,
                                              LONG highlightColour, LONG selectedHighlightColour, bool multiple,
                                              LONG shortenedHighlightColour, LONG shortenedSecondColour) override;

private:
    // The list's report receiver, 0 when none.
    LONG ReceiverOfList();
};
