#pragma once
// Popup menus of page scripts.  A script declares menus (DynaMenu: the
// pictures of the popup's parts, where it opens, and its list of entries),
// menu entries (DynaMenuEntry: a line's text, font, colours, icon and click
// sequence) and submenus (DynaSubmenu: an entry with an arrow and entries of
// its own).  The command Menu(name) (DynaMenuCom) or a page component opens
// a menu by name through Page::MenuOn: the declaration builds a context
// menu (CommonObjectContext) in a menu window page and an ActiveMenu that
// receives the clicks of its lines and the popup's close.
//
// Archive forms (each class writes its version word once per archive and
// accepts only version 1; "a name" is a pooled text in a compact project
// archive, else a CObString object; strings are script-string objects,
// null allowed):
//   DynaMenu       the 18 picture names (top, centre inactive, centre
//                  active, centre focus, bottom, separator; three each),
//                  position x, y (32-bit), the name (a name), the current
//                  entry, z order (16-bit), close delay (32-bit), context
//                  help, the entry count (32-bit), per entry its kind
//                  (32-bit), unless a separator its name, and for a plain
//                  entry also the current flag (byte), the current-test
//                  function (a name) and its parameter
//   DynaMenuEntry  click sequence (object), the name (a name), icon-switch
//                  function (a name) and parameter, enabled function (a
//                  name) and parameter, button name, text, font, colour and
//                  disabled colour (4 bytes each: flag, red, green, blue),
//                  text offset x, y (32-bit), maximum length (32-bit),
//                  icon, icon offset x, y (32-bit), icon switch (byte),
//                  enabled (byte), right space (32-bit)
//   DynaSubmenu    the DynaMenuEntry record, then context help, arrow,
//                  arrow offset x (32-bit), has-arrow-offset-y (byte), arrow
//                  offset y (32-bit, only when the flag is set), the entry
//                  count and entries as a menu's, without current-test
//                  function and parameter
//   DynaMenuCom    the DynaCom part, then the menu name
// The player build stores none of them.
#include <cstdint>
#include <list>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class ActiveMenu;
class CommonObjectContext;
class DynaSeq;
class Font;
class Page;
class Picture;
class SimpString;

class DynaMenu : public DObject {
    DECLARE_SERIAL(DynaMenu)
public:
    // One line of a menu's or a submenu's list.
    struct Entry {
        enum Kind : int32_t { kEntry = 0, kSeparator = 1, kSubmenu = 2 };

        // A plain entry, current when the flag is set.  Takes the name.
        Entry(SimpString* name, bool current);
        // A plain entry that is current while the page value function answers
        // non-zero for the parameter.  Takes the name and the parameter.
        Entry(SimpString* name, const char* function, SimpString* parameter);
        // A submenu.  Takes the name.
        explicit Entry(SimpString* name);
        // A separator.
        Entry();
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        int32_t kind = kSeparator;
        SimpString* name = nullptr;
        bool current = false;
        CObString* function = nullptr;
        SimpString* parameter = nullptr;
    };
    using EntryList = std::list<Entry*>;

    explicit DynaMenu(const char* name = nullptr);
    ~DynaMenu() override;
    DynaMenu(const DynaMenu&) = delete;
    DynaMenu& operator=(const DynaMenu&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // ---- Setters: each takes the strings over and frees those it held ------
    // Three picture names of a part (left end, middle, right end); the
    // compiler gives one name or three.
    void SetTopPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    void SetCenterInactPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    void SetCenterActPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    void SetCenterFocusPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    void SetBottomPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    void SetSeparatorPics(SimpString* first, SimpString* second = nullptr, SimpString* third = nullptr);
    // x = -1 opens at the mouse; y = -1 or -2 takes y from the mouse.
    void SetPosition(int x, int y);
    void SetZOrder(short z) { m_sZOrder = z; }
    void SetCloseDelay(int delay) { m_nCloseDelay = delay; }
    void SetContexthelp(SimpString* help);
    void SetCurrentEntry(SimpString* name);
    // Append to the entry list, which takes the strings over.
    void AddEntry(SimpString* name, bool current);
    void AddEntry(SimpString* name, const char* function, SimpString* parameter);
    void AddSeparator();
    void AddSubmenu(SimpString* name);

    // ---- Reading -----------------------------------------------------------
    // The picture names by part (0 top, 1 centre inactive, 2 centre active,
    // 3 centre focus, 4 bottom, 5 separator) and position (0..2).
    SimpString* GetPic(int part, int index) const { return m_pPics[part][index]; }
    int GetPositionX() const { return m_nPosX; }
    int GetPositionY() const { return m_nPosY; }
    short GetZOrder() const { return m_sZOrder; }
    int GetCloseDelay() const { return m_nCloseDelay; }
    SimpString* GetContexthelp() const { return m_pContexthelp; }
    SimpString* GetCurrentEntry() const { return m_pCurrentEntry; }
    const EntryList& GetEntries() const { return m_Entries; }

    // Opens the menu on the page: a context menu in a menu window page, with
    // a line per entry, placed by the position or the current entry.  Reuses
    // the receiver when one is given, else makes one.  The receiver, or null
    // (and nothing built) when the first top picture is not found.
    ActiveMenu* Activate(Page* page, ActiveMenu* menu);

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;
    static short sm_versionDynaMenu;

    enum Part { kTop = 0, kCenterInact = 1, kCenterAct = 2, kCenterFocus = 3, kBottom = 4, kSeparator = 5 };

protected:
    void SetPics(int part, SimpString* first, SimpString* second, SimpString* third);
    void KillEntries();

    CObString* m_pName = nullptr;
    SimpString* m_pPics[6][3] = {};
    int32_t m_nPosX = 0;
    int32_t m_nPosY = 0;
    int16_t m_sZOrder = 0;
    int32_t m_nCloseDelay = 250;
    SimpString* m_pContexthelp = nullptr;
    SimpString* m_pCurrentEntry = nullptr;
    EntryList m_Entries;
};

class DynaMenuEntry : public DObject {
    DECLARE_SERIAL(DynaMenuEntry)
public:
    // A colour as the 4 bytes that are archived and handed to the popup:
    // the has-colour flag, then red, green, blue.
    struct Color {
        uint8_t flag = 0;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        // The bytes as one word, the flag in the low byte.
        int AsInt() const {
            return static_cast<int>(static_cast<uint32_t>(flag) | (static_cast<uint32_t>(red) << 8) |
                                    (static_cast<uint32_t>(green) << 16) | (static_cast<uint32_t>(blue) << 24));
        }
    };

    explicit DynaMenuEntry(const char* name = nullptr);
    ~DynaMenuEntry() override;
    DynaMenuEntry(const DynaMenuEntry&) = delete;
    DynaMenuEntry& operator=(const DynaMenuEntry&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // ---- Setters: each takes the strings over and frees those it held ------
    // A scripted button of the page stands for the line.
    void SetButtonName(SimpString* name);
    void SetText(SimpString* text);
    void SetFont(SimpString* font);
    void SetColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetDisabColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetTextOffset(int x, int y);
    // -1: no limit.
    void SetMaxlen(int length) { m_nMaxlen = length; }
    void SetIcon(SimpString* icon);
    void SetIconOffset(int x, int y);
    void SetIconSwitch(bool on) { m_bIconSwitch = on; }
    // The icon shows while the page value function answers non-zero.
    void SetIconSwitch(const char* function, SimpString* parameter);
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // The line is enabled while the page value function answers non-zero.
    void SetEnabled(const char* function, SimpString* parameter);
    void SetRightspace(int space) { m_nRightspace = space; }
    void SetClickSeq(DynaSeq* seq);
    DynaSeq* GetClickSeq() const { return m_pClickSeq; }

    // ---- Reading -----------------------------------------------------------
    SimpString* GetButtonName() const { return m_pButtonName; }
    SimpString* GetText() const { return m_pText; }
    SimpString* GetFont() const { return m_pFont; }
    Color GetColor() const { return m_Color; }
    Color GetDisabColor() const { return m_DisabColor; }
    int GetTextOffsetX() const { return m_nTextX; }
    int GetTextOffsetY() const { return m_nTextY; }
    int GetMaxlen() const { return m_nMaxlen; }
    SimpString* GetIcon() const { return m_pIcon; }
    int GetIconOffsetX() const { return m_nIconX; }
    int GetIconOffsetY() const { return m_nIconY; }
    bool GetIconSwitch() const { return m_bIconSwitch; }
    bool GetEnabled() const { return m_bEnabled; }
    int GetRightspace() const { return m_nRightspace; }
    const CObString* GetIconSwitchFunc() const { return m_pIconSwitchFunc; }
    SimpString* GetIconSwitchParm() const { return m_pIconSwitchParm; }
    const CObString* GetEnabledFunc() const { return m_pEnabledFunc; }
    SimpString* GetEnabledParm() const { return m_pEnabledParm; }

    // Adds the entry's line to the popup of the page's open menu: nothing for
    // an empty text; enabled and icon as the flags and functions say.
    void Activate(Page* page, CommonObjectContext* popup, ActiveMenu* menu);

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;
    static short sm_versionDynaMenuEntry;

protected:
    // Makes the line: over the named scripted button of the page, or over an
    // own button whose clicks reach the receiver.  `color` is the 4-byte
    // colour word.
    virtual void AddLine(CommonObjectContext* popup, Page* page, ActiveMenu* menu, Picture* icon, int iconX,
                         int iconY, Font* font, const char* text, int color, int textX, int textY, int rightSpace,
                         bool enabled, int maxLength);

    CObString* m_pName = nullptr;
    SimpString* m_pButtonName = nullptr;
    SimpString* m_pText = nullptr;
    SimpString* m_pFont = nullptr;
    Color m_Color;
    Color m_DisabColor;
    int32_t m_nTextX = 0;
    int32_t m_nTextY = 0;
    int32_t m_nMaxlen = -1;
    SimpString* m_pIcon = nullptr;
    int32_t m_nIconX = 0;
    int32_t m_nIconY = 0;
    bool m_bIconSwitch = true;
    bool m_bEnabled = true;
    int32_t m_nRightspace = 0;
    DynaSeq* m_pClickSeq = nullptr;
    CObString* m_pIconSwitchFunc = nullptr;
    SimpString* m_pIconSwitchParm = nullptr;
    CObString* m_pEnabledFunc = nullptr;
    SimpString* m_pEnabledParm = nullptr;
};

class DynaSubmenu : public DynaMenuEntry {
    DECLARE_SERIAL(DynaSubmenu)
public:
    explicit DynaSubmenu(const char* name = nullptr);
    ~DynaSubmenu() override;

    void SetArrow(SimpString* arrow);
    // One value: x, with y cleared and not used; two: both, y used.
    void SetArrowOffset(int x);
    void SetArrowOffset(int x, int y);
    void SetContexthelp(SimpString* help);
    // Append to the entry list (kept and archived; opening a menu does not
    // turn it into lines).  The list takes the strings over.
    void AddEntry(SimpString* name, bool current);
    void AddSeparator();
    void AddSubmenu(SimpString* name);

    SimpString* GetArrow() const { return m_pArrow; }
    int GetArrowOffsetX() const { return m_nArrowX; }
    int GetArrowOffsetY() const { return m_nArrowY; }
    bool HasArrowOffsetY() const { return m_bHasArrowY; }
    SimpString* GetContexthelp() const { return m_pContexthelp; }
    const DynaMenu::EntryList& GetEntries() const { return m_Entries; }

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;
    static short sm_versionDynaSubmenu;

protected:
    // A submenu line with the arrow; the button name and click sequence are
    // not used.
    void AddLine(CommonObjectContext* popup, Page* page, ActiveMenu* menu, Picture* icon, int iconX, int iconY,
                 Font* font, const char* text, int color, int textX, int textY, int rightSpace, bool enabled,
                 int maxLength) override;

    SimpString* m_pArrow = nullptr;
    int32_t m_nArrowX = 15;
    int32_t m_nArrowY = 0;
    bool m_bHasArrowY = false;
    SimpString* m_pContexthelp = nullptr;
    DynaMenu::EntryList m_Entries;
};

// Menu(name): opens the page script's menu of the rendered name.
class DynaMenuCom : public DynaCom {
    DECLARE_SERIAL(DynaMenuCom)
public:
    // Takes the name (null: none).
    explicit DynaMenuCom(SimpString* name) : m_pName(name) {}
    ~DynaMenuCom() override;

    // The name rendered for the page without clone handler.
    CString GetName(Page* page) const;

    // Page::MenuOn with the rendered name and no receiver.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kMenu; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaMenuCom;

protected:
    DynaMenuCom() = default;

    SimpString* m_pName = nullptr;
};
