#pragma once
// The receiver of an open scripted menu: it owns the menu's popup
// (CommonObjectContext), runs an entry's click sequence when the entry's
// line is clicked, and asks its menu window page to close the menu when the
// popup closes on its own.  The opening page records it under the menu's
// name (Page::MenuOn) and deletes it to close the menu.
#include <map>
#include <utility>

#include "Platform/mfc/String.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

class CommonObjectContext;
class DynaMenuEntry;
class Page;

class ActiveMenu : public CommonObjectBase {
public:
    // `page` is the menu window page the popup opens in; `name` the menu's
    // name (null: "").
    ActiveMenu(Page* page, const char* name);
    // Deletes the popup (which takes its lines and its menu window page
    // with it) and forgets the entries.
    ~ActiveMenu() override;

    // Takes the popup over (deleting one it held before).
    void SetContextMenu(CommonObjectContext* popup);
    CommonObjectContext* GetContextMenu() const { return m_pContextMenu; }
    // The entry a line of that widget id stands for, and the page its
    // sequence runs on; replaces an earlier pair of the id.
    void AddEntryHandler(LONG lineId, DynaMenuEntry* entry, Page* page);
    const std::map<LONG, std::pair<DynaMenuEntry*, Page*>>& GetEntryHandlers() const { return m_EntryHandlers; }
    Page* GetPage() const { return m_pPage; }
    const char* GetName() const { return m_strName; }

    // Clicked (4): runs the clicked line's click sequence; the popup closed
    // (0x3102): Page::MenuOff of the menu's name on the menu window page.
    // Both are handled; others go to the base.
    bool HandleEvent(COEvent* event) override;

    static constexpr UINT kClicked = 4;
    static constexpr UINT kPopupClosed = 0x3102;

private:
    std::map<LONG, std::pair<DynaMenuEntry*, Page*>> m_EntryHandlers;
    Page* m_pPage = nullptr;
    CString m_strName;
    CommonObjectContext* m_pContextMenu = nullptr;
};
