#pragma once
// The line factory of the standard lists: lines in the factory's colours
// (normal, selected, highlighted, shortened), texts shortened to the line
// with an ellipsis, the selection rules of single and multiple selection
// (Shift extends, Ctrl toggles).
#include "VodororDLL/widgets/lists/ListElementFactory.h"

class ListElementStandardData;

class ListElementStandardFactory : public ListElementFactory {
public:
    // Colour words 0xAARRGGBB (the top byte is the mask value).  A highlight
    // colour of -1 is the line colour, a selected highlight colour of -1 the
    // selected colour; the shortened colours of -1 are the two highlight
    // colours.
    ListElementStandardFactory(CommonObjectEventManager* manager, const char* font, LONG lineColour,
                               LONG selectedColour, LONG highlightColour, LONG selectedHighlightColour,
                               bool multipleSelection, LONG shortenedHighlightColour, LONG shortenedSecondColour,
                               bool shortenAsPath);
    ~ListElementStandardFactory() override;

    // Forgets the element as last selected, then as the base.
    bool RemoveElement(ListElementData* element) override;
    ICommonObjectCollection* CreateElement(ListElementData* element, int x, int y, int width, int height,
                                           ICommonObjectCollection* line, ICommonObject* mask) override;
    // Removes the hover pop-up, forgets the last selected element and deletes
    // every element.
    void RemoveAllElements() override;
    // Removes the hover pop-up of any list, then colours the line of that
    // mask id for the mouse over it (on) or not.  On a line whose text was
    // shortened (or, in a tree view, runs out of the list) the mouse brings
    // up a pop-up with the whole text over the top page.
    void Hilite(LONG id, bool on) override;
    // The selection rule for the element of that mask id; see below.
    int OnElementSelected(LONG id, ListElementData** element) override;
    // Multiple selection: Shift selects the range from the last selected
    // element, Ctrl toggles, else only the element is selected.  Single
    // selection: the element is selected (an already selected one stays).
    // The element is highlighted and becomes the last selected element;
    // answers its index (0 for null).
    virtual int OnElementSelected(ListElementStandardData* element);

    // Hooks of the tree-view factory, which overrides them: the indentation
    // of a line's icon and text, and the tree decorations of a line.  The
    // standard lines have neither.
    virtual void CreateElementTreeViewItems(ICommonObjectCollection* line, ListElementData* element, int x, int y,
                                            int height, int zOrder);
    virtual int GetLevelOffset(ListElementData* element);
    // Called by the list after the owner took a click on a node's expand
    // button (0x300E), with whether the node was expanded before: the tree
    // factory updates the button.  Nothing for standard lines.
    virtual void AfterTreeToggled(ListElementData* element, bool wasExpanded);

    void ShortenAsPath(bool asPath) { m_bShortenAsPath = asPath; }
    ListElementStandardData* GetLastSelectedElement() const { return m_pLastSelected; }
    bool IsMultipleSelection() const { return m_bMultipleSelection; }

    // Each change of a marked flag rebuilds the element's line.
    void Select(ListElementData* element, bool flag);
    void Deselect(ListElementData* element) { Select(element, false); }
    void Toggle(ListElementData* element);
    // Only with multiple selection.
    void SelectAll();
    void DeselectAll();

private:
    LONG m_lLineColour;
    LONG m_lSelectedColour;
    LONG m_lHighlightColour;
    LONG m_lSelectedHighlightColour;
    bool m_bMultipleSelection;
    LONG m_lShortenedHighlightColour;
    LONG m_lShortenedSecondColour;
    bool m_bShortenAsPath;
    ListElementStandardData* m_pLastSelected = nullptr;
};
