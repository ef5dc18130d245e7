#pragma once
// The line factory of tree views.  The tree is kept flat in the element
// chain: each node is followed directly by its visible descendants, so a
// node is expanded exactly when the next element is its child, and
// collapsing a node means taking its descendants out of the chain (the
// list's owner does that).  The factory keeps sorted inserts in that order,
// indents a line's icon and text by the node's level, and draws the tree's
// branch and continuation lines and the expand/collapse buttons.  One
// element may be the header: drawn with a picture of its own, never given a
// button.
#include "VodororDLL/widgets/base/ICommonObject.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"

class ListElementTreeViewData;
class Picture;

class ListElementTreeViewFactory : public ListElementStandardFactory {
public:
    // A standard factory that does not shorten as paths; no tree pictures,
    // insets, offsets or header yet.
    ListElementTreeViewFactory(CommonObjectEventManager* manager, const char* font, LONG lineColour,
                               LONG selectedColour, LONG highlightColour, LONG selectedHighlightColour,
                               bool multipleSelection, LONG shortenedHighlightColour, LONG shortenedSecondColour);
    ~ListElementTreeViewFactory() override;

    // Inserts the node among its parent's children in sorted order (roots
    // among the roots), after the descendants of the siblings before it, and
    // keeps the flags that draw the tree: the sibling before it, and the node
    // itself when a sibling follows, get has-next-same-level; a parent that
    // gets its first child gets has-children and a rebuilt line with a
    // button.  Null gives null.
    ListElementData* AddDataSorted(ListElementData* element) override;
    // A click on a node's mask selects it as in a standard list; a click on
    // its tree button selects nothing.  Either answers the node's index.
    int OnElementSelected(LONG id, ListElementData** element) override;
    using ListElementStandardFactory::OnElementSelected;
    // The element whose mask or tree button has that id; null for ids that
    // are no widget ids.
    ListElementData* GetElementByID(LONG id) override;
    bool IsTreeView() override;
    // The branch, continuation lines and button of the element's line, put
    // in front of the line's children; x is the line's own x.
    void CreateElementTreeViewItems(ICommonObjectCollection* line, ListElementData* element, int x, int y, int height,
                                    int zOrder) override;
    // Where the element's icon and text start: level spacing x level, and
    // one level spacing for a root without icon.
    int GetLevelOffset(ListElementData* element) override;

    // Only with a page: looks up the collapsed and expanded button pictures
    // in the project, centres the button in a level's room and a row, and
    // keeps the names of the branch, continuation-line and header pictures
    // and their offsets in a line.
    void SetTreePics(const char* collapsedName, const char* expandedName, const char* branchName,
                     const char* lineName, const char* headerName, int levelSpacing, int rowHeight,
                     tagPOINT32 branchOffset, tagPOINT32 lineOffset, tagPOINT32 headerOffset);
    void SetLevelSpacing(int spacing) { m_iLevelSpacing = spacing; }
    int GetLevelSpacing() const { return m_iLevelSpacing; }
    void SetHeaderElement(ListElementData* element) { m_pHeaderElement = element; }
    ListElementData* GetHeaderElement() const { return m_pHeaderElement; }
    // Replaces the header's text and rebuilds its line.
    void SetHeaderElementNewText(const char* text);
    tagPOINT32 GetButtonInset() const { return {m_iButtonInsetX, m_iButtonInsetY}; }

    // Whether the next element in the chain is a child of the element.
    bool IsTreeExpanded(ListElementData* element);
    // Whether the element's parent chain reaches the ancestor; false for
    // null arguments.
    bool IsChildOf(ListElementData* element, ListElementData* ancestor);
    // After the list's owner has answered a toggle of the element: its
    // button shows the expanded picture when the node is expanded now, the
    // collapsed one when it was expanded before; a node that was collapsed
    // and still is (no children appeared) loses its button and its
    // has-children flag.
    void AfterTreeToggled(ListElementData* element, bool wasExpanded) override;

    // Removes the element as the base does; a header that goes is forgotten.
    bool RemoveElement(ListElementData* element) override;
    void RemoveAllElements() override;

private:
    // A picture of the page's project by name; null without one.
    Picture* ProjectPicture(const char* name) const;
    // An object widget showing the picture of that name at (x, y), put in
    // front of the line's children.
    void AddDecoration(ICommonObjectCollection* line, const char* pictureName, int x, int y, int zOrder);

    int m_iLevelSpacing = kDefaultIconSpacing;
    Picture* m_pCollapsedPicture = nullptr;  // the project's, not owned
    Picture* m_pExpandedPicture = nullptr;   // the project's, not owned
    int m_iButtonInsetX = 0;
    int m_iButtonInsetY = 0;
    WyString m_BranchPictureName;
    WyString m_LinePictureName;
    WyString m_HeaderPictureName;
    tagPOINT32 m_BranchOffset{0, 0};
    tagPOINT32 m_LineOffset{0, 0};
    tagPOINT32 m_HeaderOffset{0, 0};
    ListElementData* m_pHeaderElement = nullptr;  // an element of the chain, not owned apart from it
};
