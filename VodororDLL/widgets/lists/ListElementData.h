#pragma once
// The elements of a list: small records in a doubly linked chain that a line
// factory owns, each with a text, an optional icon name and a marked
// (selected) flag, and the id of the click mask and the line widget built
// for it.  The kinds add an info value and event choices (standard), a
// directory flag (directories sort first) and the place in a tree (tree
// views).  IsLess decides the order of sorted inserts.
#include <cstdint>

#include "Platform/win32/WinTypes.h"
#include "Sources/WyString.h"

class ICommonObject;
class ICommonObjectCollection;

class ListElementData {
public:
    // The texts are copied; a null text is empty.
    ListElementData(const char* text, const char* iconName, bool marked);
    ListElementData(const ListElementData&) = delete;
    ListElementData& operator=(const ListElementData&) = delete;

    // Virtual operations, in their fixed order.
    virtual ~ListElementData();
    // True when this element goes before `other` in a sorted list: texts
    // compared without case and accents (WYstrilexcmp), equal texts first.
    virtual bool IsLess(ListElementData* other);

    const char* GetText() const { return m_Text; }
    // A tree view's header takes a new text (null: empty).
    void SetText(const char* text) { m_Text = text != nullptr ? text : ""; }
    const char* GetIconName() const { return m_IconName; }
    bool HasIcon() const { return !m_IconName.IsEmpty(); }
    bool GetChecked() const { return m_bMarked; }
    void ToggleCheck() { m_bMarked = !m_bMarked; }
    LONG GetMaskID() const { return m_lMaskID; }
    void SetMaskID(LONG id) { m_lMaskID = id; }
    ListElementData* GetPrev() const { return m_pPrev; }
    void SetPrev(ListElementData* element) { m_pPrev = element; }
    ListElementData* GetNext() const { return m_pNext; }
    void SetNext(ListElementData* element) { m_pNext = element; }
    ICommonObjectCollection* GetCollection() const { return m_pLine; }
    void SetCollection(ICommonObjectCollection* line) { m_pLine = line; }
    // The widget with the mask id when it is a mask, else null.
    ICommonObject* GetMask() const;

protected:
    bool TextIsLess(const ListElementData* other) const;

private:
    LONG m_lMaskID = 0;  // 0 until the line is built
    WyString m_Text;
    WyString m_IconName;
    bool m_bMarked = false;
    ListElementData* m_pPrev = nullptr;
    ListElementData* m_pNext = nullptr;
    ICommonObjectCollection* m_pLine = nullptr;
};

class ListElementStandardData : public ListElementData {
public:
    // Unmarked.
    ListElementStandardData(const char* text, const char* iconName, LONG info, bool doubleClickEvents,
                            bool dragDropEvents);

    // An element with an icon goes before one without (and one without
    // after one with); two icons decide by their names without case when
    // they differ; otherwise the texts.
    bool IsLess(ListElementData* other) override;

    LONG GetInfo() const { return m_lInfo; }
    void* GetUserData() const { return m_pUserData; }
    void SetUserData(void* data) { m_pUserData = data; }
    bool GetTextWasShortened() const { return m_bTextWasShortened; }
    void SetTextWasShortened(bool shortened) { m_bTextWasShortened = shortened; }
    bool WantsDoubleClickEvents() const { return m_bDoubleClickEvents; }
    bool WantsDragDropEvents() const { return m_bDragDropEvents; }

private:
    int32_t m_lInfo;
    void* m_pUserData = nullptr;  // not owned
    bool m_bTextWasShortened = false;
    bool m_bDoubleClickEvents;
    bool m_bDragDropEvents;
};

class ListElementDirData : public ListElementStandardData {
public:
    ListElementDirData(bool directory, const char* text, const char* iconName, LONG info, bool doubleClickEvents,
                       bool dragDropEvents);

    // Directories before other entries; among equals the texts decide.
    bool IsLess(ListElementData* other) override;

    bool IsDir() const { return m_bDirectory; }

private:
    bool m_bDirectory;
};

// A node of a tree view, kept in the flat chain in display order.
class ListElementTreeViewData : public ListElementDirData {
public:
    // Level 0 for a root, else one deeper than the parent.
    ListElementTreeViewData(ListElementTreeViewData* parent, bool hasChildren, bool directory, const char* text,
                            const char* iconName, LONG info, bool doubleClickEvents, bool dragDropEvents);

    ListElementTreeViewData* GetParent() const { return m_pParent; }
    int GetLevel() const { return m_iLevel; }
    bool HasChilds() const { return m_bHasChildren; }
    void SetHasChilds(bool hasChildren) { m_bHasChildren = hasChildren; }
    bool HasNextSameLevel() const { return m_bHasNextSameLevel; }
    void SetHasNextSameLevel(bool hasNext) { m_bHasNextSameLevel = hasNext; }
    LONG GetTreeButtonID() const { return m_lTreeButtonID; }
    void SetTreeButtonID(LONG id) { m_lTreeButtonID = id; }

private:
    ListElementTreeViewData* m_pParent;
    int32_t m_iLevel;
    bool m_bHasChildren;
    bool m_bHasNextSameLevel = false;
    LONG m_lTreeButtonID = 0;
};

// The element as a tree-view node; null for an element of another kind.
inline ListElementTreeViewData* AsTreeNode(ListElementData* element) {
    return dynamic_cast<ListElementTreeViewData*>(element);
}

// The element's level in a tree view: 0 for a root and for an element of
// another kind.
inline int TreeLevelOf(ListElementData* element) {
    const ListElementTreeViewData* node = AsTreeNode(element);
    return node != nullptr ? node->GetLevel() : 0;
}
