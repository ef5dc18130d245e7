#pragma once
// The pop-up (context) menu: a collection of a top piece, lines (text,
// picture, picture-and-text, page-button, separator and submenu lines) and a
// bottom piece, all drawn from part pictures the menu composes itself to the
// width of its widest line.  A menu opens at a point, highlights the line
// under the mouse, opens a line's submenu when the mouse enters the line,
// closes itself a while after the mouse left it and tells its notify object
// (0x3102) when it closes.  While it is open its help topic overrides the
// page's help.
//
// A menu lives on its creator's page or in a menu window page of its own
// (a child page of the window-page table), whose window it then places on
// the screen.  Coordinates are page coordinates (y upward); the menu's
// position is its lower left corner and the opening point its upper edge.
//
// The part pictures: 0 top, 1 line inactive, 2 line active, 3 line focus
// (under the mouse), 4 bottom, 5 separator; three names each (left end,
// middle, right end).
//
// Other deliverables (the scripted menus) derive from and call this class,
// so the order of its virtual operations is part of the engine's interface:
// append, never reorder.
#include "Platform/mfc/String.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectButton;
class CommonObjectObject;
class CommonObjectText;
class Font;
class OnButton;
class Page;
class PDibPicture;
class Picture;

class CommonObjectContext : public CommonObjectCollection {
public:
    enum Part { kTop = 0, kInactive = 1, kActive = 2, kFocus = 3, kBottom = 4, kSeparator = 5, kParts = 6 };
    // Messages: open at (x, y) in the low and high signed 16 bits of the
    // data (received), and "a top-level menu closed" with the menu's id as
    // data (sent to the notify id).
    static constexpr UINT kOpen = 0x3101;
    static constexpr UINT kClosed = 0x3102;
    // A closed menu is moved this far in x and y.
    static constexpr int kHiddenOffset = 9000;
    // The additional-data key of a submenu line: the submenu's id.
    static constexpr const char* kSubmenuKey = "nCSMI";

    // `manager` is the creator's event manager; the menu chooses its page
    // (the creator's page or a new menu window page) and adopts that page's
    // manager.  The 15 names are those of parts 0 to 4 (left, middle, right
    // each); (x, y) the opening point (-1, -2, -3: from the mouse); parent
    // the parent menu or null; help the menu's help topic (may be empty).
    // A menu without parent opens at once.
    CommonObjectContext(CommonObjectEventManager* manager, const char* contextString, int closeDelay, int zOrder,
                        const char* topLeft, const char* topMiddle, const char* topRight, const char* inactiveLeft,
                        const char* inactiveMiddle, const char* inactiveRight, const char* activeLeft,
                        const char* activeMiddle, const char* activeRight, const char* focusLeft,
                        const char* focusMiddle, const char* focusRight, const char* bottomLeft,
                        const char* bottomMiddle, const char* bottomRight, int x, int y, CommonObjectContext* parent,
                        const char* help);

    // ---- Overrides of CommonObjectCollection's operations ------------------

    // Leaves the parent's child list, deletes the submenus and the objects,
    // lets the menu page go, deletes the part pictures and restores the help.
    ~CommonObjectContext() override;
    // Unlinks every child menu, then exports the collection.
    void ExportObject() override;
    using CommonObjectCollection::SetPos;
    // Without a menu page: the collection's SetPos.  With one: the menu sits
    // at (0, 0) of its page and the page's window is placed on the screen.
    void SetPos(int x, int y) override;

protected:
    // 0x3101 opens the menu; everything else goes to CommonObject.
    bool HandleEvent(COEvent* event) override;
    // Closes the menu a while after the mouse left it.
    bool OnIdle(DWORD time) override;
    // Highlights the line of the mask (and opens its submenu); takes it back.
    bool OnChildMouseMoveIn(LONG child, int x, int y) override;
    bool OnChildMouseMoveOut(LONG child, int x, int y) override;

public:
    // ---- Appended operations, in slot order ---------------------------------

    // Create a line (the CreateLine overload with the same arguments) and
    // append it; the line, or null.
    virtual CommonObjectCollection* AddContext(const char* text, Picture* picture, int x, int y, int textX, int textY,
                                               int rightSpace, bool enabled, LONG colour);
    virtual CommonObjectCollection* AddContext(const char* name, Picture* picture, int x, int y, int rightSpace,
                                               bool enabled);
    virtual CommonObjectCollection* AddContext(const char* name, const char* text, const char* font, int x, int y,
                                               int rightSpace, bool enabled, LONG colour);
    virtual CommonObjectCollection* AddContext(OnButton* button, Picture* picture, int x, int y, Font* font,
                                               const char* text, LONG colour, int textX, int textY, int rightSpace,
                                               bool enabled, int maxLength);
    // A submenu line with icon, text and arrow, and its (closed) submenu;
    // answers the submenu.
    virtual CommonObjectContext* AddSubMenu(Picture* icon, int x, int y, Font* font, const char* text, LONG colour,
                                            int textX, int textY, Picture* arrow, int arrowX, int arrowY,
                                            bool hasArrowY, int rightSpace, bool enabled, int maxLength,
                                            const char* help);
    // The same with a text in the named font and the arrow picture by name.
    virtual CommonObjectContext* AddSubMenu(const char* arrowName, const char* text, const char* font, int textX,
                                            int textY, int rightSpace, const char* help);
    // An enabled line (colour -1) in place of the active line (of the open
    // submenu when that has one); null when no line is active.
    virtual CommonObjectCollection* ReplaceActiveLine(const char* text, Picture* picture, int x, int y, int textX,
                                                      int textY, int rightSpace);
    virtual CommonObjectCollection* ReplaceActiveLine(const char* text, const char* font, int x, int y,
                                                      int rightSpace);
    // A new line, not yet in the menu.  Text and picture: the button named by
    // the text, a picture object at (x, y) and the text (in the page script's
    // text declaration of that name) at (textX, textY + descent).
    virtual CommonObjectCollection* CreateLine(const char* text, Picture* picture, int x, int y, int textX, int textY,
                                               int rightSpace, bool enabled, LONG colour);
    // Picture only: the button named `name`, a picture object at (x, y).
    virtual CommonObjectCollection* CreateLine(const char* name, Picture* picture, int x, int y, int rightSpace,
                                               bool enabled);
    // Text only: the button named `name`, the text in the project's font of
    // that name at (x, y + descent).
    virtual CommonObjectCollection* CreateLine(const char* name, const char* text, const char* font, int x, int y,
                                               int rightSpace, bool enabled, LONG colour);
    // Over an existing page button, with an optional picture at (x, y) and
    // text at (textX, textY + descent).
    virtual CommonObjectCollection* CreateLine(OnButton* button, Picture* picture, int x, int y, Font* font,
                                               const char* text, LONG colour, int textX, int textY, int rightSpace,
                                               bool enabled, int maxLength);
    // Inserts the line below the others, or moves its objects into
    // `lineToReplace` (which is answered) and deletes the new collection.
    virtual CommonObjectCollection* AddLine(CommonObjectCollection* line, CommonObjectCollection* lineToReplace);
    // The line whose button has the focus, is active, is right-active (an
    // open submenu's first); null when none.
    virtual CommonObjectCollection* FindFocusLine();
    virtual CommonObjectCollection* FindActiveLine();
    virtual CommonObjectCollection* FindRActiveLine();
    // Appends a separator line; null without separator picture or right
    // after another separator.
    virtual CommonObjectCollection* AddSeparator();
    virtual void SetSeparatorPic(const char* left, const char* middle, const char* right);
    // Keeps a menu without menu page on its page (and a submenu beside its
    // parent).
    virtual void AdjustToPageSize();
    // Composes the six part pictures to the line width.
    virtual void CalcPics();
    virtual CString GetContextString();
    virtual void SetContextString(const char* text);
    // (0, 0): show again where it was; else open with the upper edge at
    // (x - 15, y).
    virtual void Open(int x, int y);
    virtual void ChildOpened(CommonObjectContext* child);
    virtual void Close(bool notify);
    virtual void CloseChild(CommonObjectContext* child);
    virtual bool IsOpen();
    // The id of the submenu of the line holding the mask; 0 when none.
    virtual LONG GetContextIDFromMaskID(LONG maskId);
    // Takes the child out of the child list and clears its parent.
    virtual void ExportChildContext(CommonObjectContext* child);
    virtual CommonObjectContext* GetParentContext();
    virtual CommonObjectContext* GetSiblingContext();
    virtual CommonObjectContext* GetChildContext();
    virtual CommonObjectContext* GetActiveChildContext();
    virtual LONG GetActiveMaskID();

    // ---- Not virtual -----------------------------------------------------------

    void SetNotifyer(LONG id) { m_lContextNotifyID = id; }
    LONG GetNotifyer() const { return m_lContextNotifyID; }
    // The menu window page the menu lives in; null on its creator's page.
    Page* GetMenuPage() const { return m_pMenuPage; }
    // The composed picture of a part (null before the first composition).
    PDibPicture* GetPartPicture(int part) const;
    int GetLineWidth() const { return m_nLineWidth; }
    // The point the menu was last opened at (x already 15 to the left).
    int GetPosX() const { return m_nPosX; }
    int GetPosY() const { return m_nPosY; }
    const CString& GetHelpTopic() const { return m_strHelp; }

private:
    // The page the menu lives on, chosen from the creator's manager (a new
    // menu window page when needed): answers that page's manager, which the
    // collection is built with.
    static CommonObjectEventManager* ChoosePage(CommonObjectEventManager* manager, int y,
                                                const char* inactiveLeftName);
    // The name of the page's compiled page script ("" without one).
    static const char* ScriptName(Page* page);
    // The page whose project and screen the part pictures come from: the
    // first at or above the menu's page that is not a menu window page.
    Page* PicturePage();
    Picture* FindPicture(const char* name);
    // The composed picture of the part, made on first use.
    PDibPicture* PartPicture(int part);
    // Grows the line width to `width` and recomposes when it is wider.
    void GrowLineWidth(int width);
    // The line pictures of an enabled button; a disabled one shows only
    // part 1 and has no callbacks.
    void SetLinePictures(OnButton* button, bool enabled);
    // A new line button (z + 1) named `name` (null: unnamed).
    CommonObjectButton* NewLineButton(const char* name, bool enabled);
    // A line collection holding `button` at (0, 0) and the content objects.
    CommonObjectCollection* MakeLine(ICommonObject* button, ICommonObject* first, ICommonObject* second);
    // The submenu line of the objects and its submenu (AddSubMenu's end).
    CommonObjectContext* FinishSubMenu(CommonObjectButton* button, CommonObjectText* label, CommonObjectObject* icon,
                                       CommonObjectObject* arrow, int arrowX, int arrowY, bool hasArrowY,
                                       const char* help);
    // The bottom piece button (the first child).
    ICommonObject* BottomPiece();
    // Puts the line (of that height) in the bottom piece's place and moves
    // the bottom piece down below it.
    void AppendBelow(ICommonObject* line, int height);
    // The line collection holding the object of that id; null when none.
    CommonObjectCollection* LineOfObject(LONG id);
    // The page button of the line's button widget (its first child).
    static OnButton* LineButton(CommonObjectCollection* line);
    // The line whose button answers the test; an open submenu is asked
    // first through `inChild`.
    CommonObjectCollection* FindLine(bool (*test)(CommonObjectButton* button),
                                     CommonObjectCollection* (CommonObjectContext::*inChild)());
    // Where the menu was placed last: its own position, or for a menu with a
    // menu page the position its window stands for.
    tagPOINT32 PlacedPos();
    bool IsHidden();
    // Places the menu with its upper edge at the opening point (hidden when
    // closed) and keeps it on its page.
    void PlaceAtOpeningPoint();
    // The menu page's window placement for SetPos.
    void PlaceMenuWindow(int x, int y);

    CString m_strPictureNames[kParts * 3];
    PDibPicture* m_pPictures[kParts] = {};
    int32_t m_nLineWidth = -1;
    int32_t m_nZOrder = 0;
    LONG m_lContextNotifyID = 0;
    DWORD m_dwCloseTime = 0;
    DWORD m_dwCloseDelay = 0;
    CommonObjectContext* m_pParentContext = nullptr;
    CommonObjectContext* m_pSiblingContext = nullptr;
    CommonObjectContext* m_pChildContext = nullptr;
    CommonObjectContext* m_pActiveChildContext = nullptr;
    int32_t m_nPosX = 0;
    int32_t m_nPosY = 0;
    CString m_strContext;
    CString m_strHelp;
    CString m_strSavedHelp;
    LONG m_lActiveMaskID = 0;
    bool m_bOpen = false;
    bool m_bSeparatorPending = false;
    Page* m_pMenuPage = nullptr;
    ICommonObject* m_pTopPiece = nullptr;
    // The last position given to SetPos with a menu page.
    int32_t m_nPlacedX = 0;
    int32_t m_nPlacedY = 0;
};
