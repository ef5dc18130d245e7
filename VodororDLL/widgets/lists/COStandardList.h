#pragma once
// The list widget that pages put on screen: a collection holding a clip
// (the list window) with a plain list inside, optional scroll thumbs, rails
// and scroll buttons, and the line factory.  It is a keyboard field: a click
// anywhere in it gives it the page's focus; it then serves the arrow and
// page keys, type-ahead search by the items' first letters, Tab to the next
// field, and for tree views "+" and "-".
#include <cstdint>

#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectButton;
class CommonObjectClip;
class CommonObjectFocusScroller;
class CommonObjectList;
class CommonObjectScrollSchiene;
class ListElementData;
class ListElementStandardData;
class ListElementStandardFactory;

class COStandardList : public CommonObjectCollection, public TextEdit {
public:
    // How long (ms) typed letters continue one search.
    static constexpr DWORD kTypeAheadPause = 2000;

    // Empty: Init builds the parts.
    explicit COStandardList(CommonObjectEventManager* manager);
    // Leaves the page's keyboard fields (the page may still hold it as one).
    ~COStandardList() override;

    // Arranges the clip (once, not again while arranging), then the
    // collection.
    void Arrange() override;

    // Appended operations.
    virtual void SetNextField(TextEdit* field);
    virtual void SetNextField(CString name);
    virtual void SetPrevField(TextEdit* field);
    virtual void SetPrevField(CString name);

protected:
    // The list's line factory; the tree-view list makes its own.  Line
    // height and event manager are set when Init calls it.
    virtual ListElementStandardFactory* CreateFactory(const char* font, LONG lineColour, LONG selectedColour,
                                                      LONG highlightColour, LONG selectedHighlightColour,
                                                      bool multiple, LONG shortenedHighlightColour,
                                                      LONG shortenedSecondColour);

public:
    // ---- Construction --------------------------------------------------
    // Over the rectangle of the project picture of that name (its hotspot
    // at the origin); nothing without page, project or picture.
    void Init(const char* picture, const char* font, int lineHeight, LONG lineColour, LONG selectedColour,
              LONG highlightColour, LONG selectedHighlightColour, bool multiple);
    // The list window at (x, y), width x height; lines of the line height
    // (0: the font's line spacing, 20 without font), texts in the font and
    // z-order of the page text declaration named font.
    void Init(int x, int y, int width, int height, const char* font, int lineHeight, LONG lineColour,
              LONG selectedColour, LONG highlightColour, LONG selectedHighlightColour, bool multiple,
              LONG shortenedHighlightColour, LONG shortenedSecondColour);
    // A vertical (horizontal) thumb over the named page button with its
    // nine pieces (inactive, active, focus triples), at the window's right
    // (bottom) edge; it replaces the one before.  Null without clip.
    CommonObjectFocusScroller* SetScrollerY(const char* button, const char* names[9]);
    CommonObjectFocusScroller* SetScrollerX(const char* button, const char* names[9]);
    // A rail behind the thumb that pages while held.
    CommonObjectScrollSchiene* SetScrollSchieneY(const char* button, const char* names[9], int firstDelay,
                                                 int repeatInterval);
    CommonObjectScrollSchiene* SetScrollSchieneX(const char* button, const char* names[9], int firstDelay,
                                                 int repeatInterval);
    // A button that scrolls by count lines while held (up for count >= 0,
    // else down); null without list.
    CommonObjectButton* AddScrollButtonY(const char* button, int count, int firstDelay, int repeatInterval);
    // A button that scrolls by count steps across (left for count >= 0,
    // else right); null without list or clip.
    CommonObjectButton* AddScrollButtonX(const char* button, int count, int firstDelay, int repeatInterval,
                                         int step);
    // Hands the factory to the list, which deletes the one before.
    void SetFactory(ListElementStandardFactory* factory);

    CommonObjectClip* GetClip() const { return m_pClip; }
    CommonObjectList* GetCOList() const { return m_pList; }
    ListElementStandardFactory* GetFactory() const { return m_pFactory; }
    CommonObjectFocusScroller* GetScrollerY() const { return m_pScrollerY; }
    int GetLineHeight() const { return m_nLineHeight; }
    ListElementData* GetNthElement(int n);
    ListElementData* GetElementByID(LONG id);
    CString GetKeyString() const { return m_strTyped; }
    // The list's report receiver; false without list.
    bool RequestListEvents(LONG id);

    // ---- Content (each marks the lines for building) -------------------
    ListElementStandardData* AddData(const char* text, const char* icon, LONG info, bool doubleClickEvents,
                                     bool dragDropEvents);
    ListElementData* AddData(ListElementData* element);
    // Linked after `after` (at the head when null), unsorted.
    ListElementStandardData* InsertData(const char* text, const char* icon, LONG info, bool doubleClickEvents,
                                        bool dragDropEvents, ListElementData* after);
    ListElementData* InsertData(ListElementData* element, ListElementData* after);
    bool RemoveElement(ListElementData* element);
    // Removes every element and arranges the clip at once.
    void RemoveAllData();
    // Arranges the clip (building the lines that need it).
    void RedrawList();
    // The list places the lines it has and builds the missing ones; then
    // the widget is arranged.
    void ArrangeList();

    // ---- Selection and position ----------------------------------------
    // Selects item n (when not selected), scrolls it into view and makes it
    // the current item; nothing for an item that does not exist.
    void SelectElement(int n);
    // Item n (clamped to the items) selected as by a key, reported (0x3009),
    // and the focus to the list.
    void DoSelectItem(int n);
    void ScrollIntoBox(int n);
    // Row n at the window's top.
    void ScrollTo(int n);
    void Hilite(int n, bool on);
    void DeselectAll();
    // The first selected item after index `after`, 0 when none.
    int GetSelectedIndex(int after, ListElementData** element);
    ListElementData* GetElementByInfo(LONG info);
    int GetIndexFromInfo(LONG info);
    // Exact (case-sensitive) text; 0 when none.
    int GetIndexFromText(const char* text);
    // The element whose line holds the page point; null when none.
    ListElementData* GetElementAt(int x, int y);
    // In a sorted list: the exact match, else the first item not smaller
    // (without case), else the last item; 0 for an empty list or no text.
    int SearchIndexFromText(const char* text, ListElementData** element);
    // Type-ahead: the first item from `start` on (wrapping once to the top)
    // whose text begins with the text without case; 0 when none.
    int SearchIndexFromText(const char* text, int start, ListElementData** element);
    // The first item whose text in lower case begins with the text in lower
    // case; 0 when none.
    int SearchIndexFromTextUnsorted(const char* text);
    // Bisection over low .. high for the first item whose first letter is
    // not below the character (Windows-1252 lower case, signed bytes).
    int SearchIndexFromKey(char character, int low, int high);

    // ---- Keyboard field --------------------------------------------------
    void Kill() override;
    // Navigation keys, type-ahead, Tab; always 1.  Disabled, nothing.
    int DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) override;
    // Handed to the list.
    int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) override;
    CString GetText() override;
    // Reported to the list's receiver (0x300B, 0x300C).
    void SetActive() override;
    void SetInactive() override;
    void SetText(const char* text) override;
    Page* GetPage() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    CString GetNextField() override;
    CString GetPrevField() override;
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    // With multiple selection every item is selected; true.
    bool SelectAll(bool select) override;
    bool Split() override;
    bool ToggleCase() override;
    void RunNoFocusSequence() override;

protected:
    // Every click in the window ends here: the list takes the focus.
    bool OnChildClicked(LONG child, int x, int y) override;

private:
    // The list's report receiver, 0 when none.
    LONG ListReceiver();
    // Item n selected as by a key: through the factory, reported, focused.
    void KeySelect(int n);
    // The index of the first selected item, 0 when none.
    int FirstMarked();
    // "+" and "-" on the selected node of a tree: true when the receiver
    // took the toggle.
    bool ToggleTree(unsigned character);
    // Adds a scroll bar part to the clip, unclipped, at the placement.
    void AddUnclipped(ICommonObject* child, const char* placement, int right, int top);
    int Count();

    CommonObjectClip* m_pClip = nullptr;
    CommonObjectList* m_pList = nullptr;
    CommonObjectFocusScroller* m_pScrollerY = nullptr;
    CommonObjectFocusScroller* m_pScrollerX = nullptr;
    CommonObjectScrollSchiene* m_pSchieneX = nullptr;
    CommonObjectScrollSchiene* m_pSchieneY = nullptr;
    CommonObjectButton* m_pButtonLeft = nullptr;
    CommonObjectButton* m_pButtonRight = nullptr;
    ListElementStandardFactory* m_pFactory = nullptr;
    int32_t m_nLineHeight = 10;
    CString m_strNextField;
    CString m_strPrevField;
    TextEdit* m_pNextField = nullptr;
    TextEdit* m_pPrevField = nullptr;
    CString m_strTyped;
    DWORD m_dwLastKey = 0;
    bool m_bEnabled = true;
};
