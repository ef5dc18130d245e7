#pragma once
// The line factory of a list: it owns the chain of list elements (inserts
// after an element or in sorted order, removes, counts and finds them by
// index or by the id of their line's click mask) and turns one element into
// one line widget: a small collection holding an invisible click mask, a
// background rectangle, an icon and a text.
//
// While the chain holds only elements of one kind put there by sorted
// inserts, the factory keeps them in chain order in blocks too, so that a
// sorted insert finds its place by bisection (the chain is then in order,
// so "the first element it is less than" is where bisection lands) and
// costs a short move inside one block; any other link drops the blocks and
// sorted inserts walk the chain again.
// Single-threaded, as the page that owns the list.
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "Platform/win32/WinTypes.h"
#include "Sources/WyString.h"

class CommonObjectEventManager;
class DynaText;
class Font;
class ICommonObject;
class ICommonObjectCollection;
class ListElementData;

class ListElementFactory {
public:
    static constexpr int kDefaultIconSpacing = 32;

    // The lines are built with the event manager; their texts use the font
    // and z-order of the page text declaration named font.
    ListElementFactory(CommonObjectEventManager* manager, const char* font);
    ListElementFactory(const ListElementFactory&) = delete;
    ListElementFactory& operator=(const ListElementFactory&) = delete;

    // Virtual operations, in their fixed order.

    // Links the element after `after` (at the head when after is null) and
    // answers it; null gives null.
    virtual ListElementData* AddData(ListElementData* element, ListElementData* after);
    // Links the element before the first element it is less than (IsLess),
    // or at the end, and answers it; null gives null.
    virtual ListElementData* AddDataSorted(ListElementData* element);
    // Unlinks and deletes the element, killing the children of its line;
    // false when it is not in the chain.
    virtual bool RemoveElement(ListElementData* element);
    // Builds the element's line at (x, y) of width x height, into the line
    // and with the mask given (null: new ones); answers the line.
    virtual ICommonObjectCollection* CreateElement(ListElementData* element, int x, int y, int width, int height,
                                                   ICommonObjectCollection* line, ICommonObject* mask);
    // Rebuilds the line in place around its mask; an element without mask
    // is left alone.
    virtual void ReCreateElement(ListElementData* element);
    // Deletes every element; their lines are left to the list's rebuild.
    virtual void RemoveAllElements();
    // Colours the line's background red (on) or grey (off).
    virtual void Hilite(LONG id, bool on);
    // Toggles the element of that mask id and rebuilds its line; writes the
    // element out (null when none) and answers its index (0 when none).
    virtual int OnElementSelected(LONG id, ListElementData** element);
    virtual int OnElementRSelected(LONG id);
    virtual int OnElementDoubleSelected(LONG id);
    virtual int OnElementDoubleRSelected(LONG id);
    virtual int GetCountElements();
    // Element n, counted from 1; null for n <= 0 or beyond the end.
    virtual ListElementData* GetNthElement(int n);
    // The element whose line's mask has that id; null for ids that are no
    // widget ids (0 and below).
    virtual ListElementData* GetElementByID(LONG id);
    // The element's index from 1; 0 when it is not in the chain.
    virtual int GetElementNr(ListElementData* element);
    virtual void SetIconSpacing(int spacing);
    virtual bool IsTreeView();
    virtual const char* GetGurrentFont();
    virtual void SetFont(const char* font);

    // Frees the chain and the font name.  Virtual (after the operations
    // above, so that their order stays) because lists delete their factory
    // as a ListElementFactory.
    virtual ~ListElementFactory();

    ListElementData* GetFirstElement() const { return m_pFirstElement; }
    CommonObjectEventManager* GetEventManager() const { return m_pEventManager; }
    int GetIconSpacing() const { return m_iIconSpacing; }

protected:
    // The page text declaration named by the current font, and its font;
    // null when there is none.
    DynaText* CurrentTextDeclaration() const;
    Font* CurrentFont() const;
    // The element's line, rebuilt at (x, y), width x height: the mask is
    // taken out of the line and kept, the other children are killed, and
    // CreateElement runs again with line and mask.
    void RebuildLine(ListElementData* element, ICommonObject* mask, int x, int y, int width, int height);
    // The element's line widgets after the mask: the background and the icon.
    static ICommonObject* BackgroundOf(ICommonObject* mask);

private:
    // Forgets the array of the sorted chain (the chain keeps its elements).
    void DropOrder();

    int m_iIconSpacing = kDefaultIconSpacing;
    ListElementData* m_pFirstElement = nullptr;
    // The chain in order while m_bOrdered, in blocks of at most
    // 2 x kOrderBlock elements (none empty): every element of the kind
    // m_pOrderKind, each linked by a sorted insert.
    static constexpr size_t kOrderBlock = 256;
    std::vector<std::vector<ListElementData*>> m_Order;
    const std::type_info* m_pOrderKind = nullptr;
    bool m_bOrdered = true;
    bool m_bSortedInsert = false;  // AddData is linking for AddDataSorted
    CommonObjectEventManager* m_pEventManager;
    WyString m_CurrentFont;
};
