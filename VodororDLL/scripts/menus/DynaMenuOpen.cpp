// Opening a scripted menu: the menu window page, the popup with its part
// pictures, a line per entry, and the popup's place.
#include <cstdio>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"

namespace {

// Debug channel for the messages about a missing picture or button.
constexpr const char* kMenuPageChannel = "VodororDLL_Page";
// Close to the top of what a short can hold (32767).
constexpr short kMenuPageZOrder = 32000;

CString Render(const SimpString* string, Page* page) { return SimpString::Char(string, page, nullptr); }

// The page value function's answer for the rendered parameter.
int CallTest(Page* page, const CObString* function, const SimpString* parameter) {
    // Dereferences the function, so callers check it for null first.
    return page->CallValueFunc(*function, Render(parameter, page));
}

// A page without a project finds no picture; callers treat that like a missing one.
Picture* FindPic(Page* page, const CString& name, LiveScreen* screen) {
    Project* project = page->GetProject();
    return project != nullptr ? project->Pic(name, screen, 0) : nullptr;
}

// Where the opening page sits: the positions of the buttons that host it
// and its parents, added up.
void PageOffset(Page* page, int& x, int& y) {
    x = 0;
    y = 0;
    // Climbs until a page has no mother page; that outermost page adds nothing. With hosts at
    // (100, 50) and (10, 20) the result is (110, 70). A level without a host button or active
    // object is skipped, and the climb goes on.
    for (Page* p = page; p->GetMotherPage() != nullptr; p = p->GetMotherPage()) {
        OnButton* host = p->GetMyOnButton();
        ActiveObject* object = host != nullptr ? host->GetCurrentActObj() : nullptr;
        if (object == nullptr) continue;
        const CPoint32 position = object->GetCurrentPosition();
        x += position.x;
        y += position.y;
    }
}

const char* MenuPageName(Page* page, int positionX) {
    // A right-pressed button decides first, even when the menu is set to open at the mouse.
    if (page->GetRPressedButton() != nullptr) return "WinFilterMenuPage";
    if (positionX == -1) return "Variante1WinDynaMenuPage";
    return "WinDynaMenuPage";
}

}  // namespace

// ---- DynaMenu ------------------------------------------------------------------------

ActiveMenu* DynaMenu::Activate(Page* page, ActiveMenu* menu) {
    if (page == nullptr) return nullptr;
    // The menu page has to exist before the picture check, because the picture names are rendered
    // for it. That is why a failed check must close it again.
    Page* menuPage = page->ChildPage(MenuPageName(page, m_nPosX), nullptr, 0, 0, kMenuPageZOrder, nullptr,
                                     page->GetProject());
    if (menuPage == nullptr) return nullptr;
    int offsetX = 0;
    int offsetY = 0;
    PageOffset(page, offsetX, offsetY);

    // Without the top picture, or the line picture that sizes and places
    // the lines, nothing opens: the menu window page goes again.
    LiveScreen* screen = page->GetScreen();
    Picture* top = FindPic(page, Render(m_pPics[kTop][0], menuPage), screen);
    // The centre picture is looked up only once the top one is found, so the message below appears
    // for a missing centre only; a missing top picture ends the opening silently.
    Picture* center = top != nullptr ? FindPic(page, Render(m_pPics[kCenterInact][0], menuPage), screen) : nullptr;
    if (top == nullptr || center == nullptr) {
        if (top != nullptr) {
            QVDebugMonitor(kMenuPageChannel, "Menu %s: picture %s not found!", GetName(),
                           static_cast<const char*>(Render(m_pPics[kCenterInact][0], menuPage)));
        }
        menuPage->Return(0);
        return nullptr;
    }
    // Optional: without it separators count as 0 high.
    Picture* separator = FindPic(page, Render(m_pPics[kSeparator][0], menuPage), screen);
    const int lineHeight = center->GetYSize();
    const int separatorHeight = separator != nullptr ? separator->GetYSize() : 0;

    // Made only after the picture check, so the early returns above have no receiver to free. A
    // receiver passed in is reused.
    if (menu == nullptr) menu = new ActiveMenu(menuPage, GetName());
    // Room enough for any 32-bit id: at most 11 characters and the terminator.
    char context[16];
    std::snprintf(context, sizeof context, "%d", static_cast<int>(menu->GetID()));

    // Five rows for top to bottom. The separator is the sixth part and goes to the popup on its
    // own through SetSeparatorPic.
    CString names[5][3];
    for (int part = kTop; part <= kBottom; ++part) {
        for (int i = 0; i < 3; ++i) names[part][i] = Render(m_pPics[part][i], menuPage);
    }
    auto* popup = new CommonObjectContext(
        menuPage->GetEventManager(), context, m_nCloseDelay, m_sZOrder, names[0][0], names[0][1], names[0][2],
        names[1][0], names[1][1], names[1][2], names[2][0], names[2][1], names[2][2], names[3][0], names[3][1],
        names[3][2], names[4][0], names[4][1], names[4][2], m_nPosX, m_nPosY, nullptr,
        Render(m_pContexthelp, menuPage));
    // From here the receiver owns the popup, and a popup it held before is deleted.
    menu->SetContextMenu(popup);
    popup->SetSeparatorPic(Render(m_pPics[kSeparator][0], menuPage), Render(m_pPics[kSeparator][1], menuPage),
                           Render(m_pPics[kSeparator][2], menuPage));

    // The lines, and the lower edge of the current entry's line.
    const CString current = Render(m_pCurrentEntry, page);
    DynaPage* script = page->GetDynaPage();
    // y adds up the heights of the lines so far, starting below the top picture. With a top of 10,
    // lines of 20 and a separator of 5, the list A, separator, B gives 30, 35, 55; if B is
    // current, selectedY is 55. With no current entry it stays 10.
    int y = top->GetYSize();
    int selectedY = y;
    for (const Entry* entry : m_Entries) {
        if (entry->kind == Entry::kSeparator) {
            popup->AddSeparator();
            y += separatorHeight;
            continue;
        }
        // Loading does not check the kind, so any other value is passed over here.
        if (entry->kind != Entry::kEntry && entry->kind != Entry::kSubmenu) continue;
        const CString name = Render(entry->name, page);
        DynaMenuEntry* declaration = nullptr;
        if (script != nullptr) {
            // Submenus and plain entries are looked up separately, so the kind decides which
            // declaration a name means.
            declaration = entry->kind == Entry::kSubmenu ? script->SearchSubmenu(name) : script->SearchMenuEntry(name);
        }
        if (declaration != nullptr) declaration->Activate(page, popup, menu);
        y += lineHeight;
        // The test function is called only if neither the name nor the flag has already made the
        // entry current. When several entries are current, the last one sets selectedY.
        const bool isCurrent = std::strcmp(name, current) == 0 || entry->current ||
                               (entry->function != nullptr && CallTest(page, entry->function, entry->parameter) != 0);
        if (isCurrent) selectedY = y;
    }

    int x = 0;
    POINT cursor{0, 0};
    // One mouse coordinate is enough to need the cursor; a menu placed by fixed values never asks
    // for it.
    if (m_nPosX == -1 || m_nPosY == -1 || m_nPosY == -2) GetCursorPos(&cursor);
    if (m_nPosX == -1) {
        x = cursor.x - 20;
    } else {
        // The fixed m_nPosX is not added here: it already went to the popup's constructor, as did
        // m_nPosY.
        x = offsetX - center->GetHotX();
    }
    if (m_nPosY == -1 || m_nPosY == -2) {
        // GetCursorPos counts down from the top edge, while this y counts up from the bottom. On a
        // screen 1080 high with the cursor at 300 it gives 1080 - 300 - 20 = 760.
        y = GetSystemMetrics(SM_CYSCREEN) - cursor.y - 20;
    } else {
        // Lines the current entry up with the opening page. With offsetY 100, selectedY 55, a hot
        // spot of 5 and a popup 80 high, y is 100 + 55 - 5 - 80 = 70. The height is read after the
        // lines have been added.
        y = offsetY + selectedY - center->GetHotY() - popup->GetHeight();
    }
    popup->SetPos(x, y);
    return menu;
}

// ---- DynaMenuEntry ---------------------------------------------------------------------

void DynaMenuEntry::Activate(Page* page, CommonObjectContext* popup, ActiveMenu* menu) {
    if (page == nullptr || popup == nullptr || menu == nullptr) return;
    const CString text = Render(m_pText, page);
    // Leaves before the page functions are called, so an entry without text has no side effects.
    if (text.IsEmpty()) return;
    bool enabled = m_bEnabled;
    // The function's answer replaces the flag rather than being combined with it.
    if (m_pEnabledFunc != nullptr) enabled = CallTest(page, m_pEnabledFunc, m_pEnabledParm) != 0;
    bool showIcon = m_pIcon != nullptr;
    // The switch function is asked even for an entry without icon.
    if (m_pIconSwitchFunc != nullptr) showIcon = (CallTest(page, m_pIconSwitchFunc, m_pIconSwitchParm) != 0) && showIcon;

    Picture* icon = showIcon ? FindPic(page, Render(m_pIcon, page), page->GetTopPage()->GetScreen()) : nullptr;
    Font* font = nullptr;
    if (m_pFont != nullptr && page->GetProject() != nullptr) font = page->GetProject()->SearchFont(Render(m_pFont, page));
    const int color = enabled ? m_Color.AsInt() : m_DisabColor.AsInt();
    // Virtual: DynaSubmenu makes its own kind of line here, while the text, enabled, icon and
    // colour decisions above hold for both.
    AddLine(popup, page, menu, icon, m_nIconX, m_nIconY, font, text, color, m_nTextX, m_nTextY, m_nRightspace, enabled,
            m_nMaxlen);
}

void DynaMenuEntry::AddLine(CommonObjectContext* popup, Page* page, ActiveMenu* menu, Picture* icon, int iconX,
                            int iconY, Font* font, const char* text, int color, int textX, int textY, int rightSpace,
                            bool enabled, int maxLength) {
    // Later assignments win: the popup's menu page if there is one, else the page itself when
    // IsWinWinPage holds, else the top page.
    Page* buttonPage = page->GetTopPage();
    if (page->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) buttonPage = page;
    if (popup->GetMenuPage() != nullptr) buttonPage = popup->GetMenuPage();

    if (m_pButtonName != nullptr) {
        // A scripted button of the page stands for the line and handles its
        // own clicks.
        const CString name = Render(m_pButtonName, page);
        DynaPage* script = page->GetDynaPage();
        DynaButton* declaration = script != nullptr ? script->SearchButton(name) : nullptr;
        if (declaration == nullptr) {
            QVDebugMonitor(kMenuPageChannel, "DynaMenuEntry: Button %s not found!", static_cast<const char*>(name));
            return;
        }
        // On the page the popup's lines live on: a button of another page
        // would be drawn there and owned by two pages.
        OnButton* button = declaration->Activate(buttonPage);
        if (button == nullptr) return;
        // The button sits on buttonPage, but its callbacks are directed to the page that opened
        // the menu.
        button->SetCallbackPage(page);
        popup->AddContext(button, icon, iconX, iconY, font, text, color, textX, textY, rightSpace, enabled, maxLength);
        return;
    }

    auto* button = new OnButtonWithClick(buttonPage, nullptr, 0, 0, 0);
    buttonPage->SetOnButton(button);
    // A disabled line gets no click callback, so its clicks are not sent to the receiver.
    if (enabled) button->SetClickCallback(menu->GetID());
    CommonObjectCollection* line =
        popup->AddContext(button, icon, iconX, iconY, font, text, color, textX, textY, rightSpace, enabled, maxLength);
    if (line == nullptr) return;
    // The button's sender and the handler's key must be the same line id, since the receiver finds
    // the entry to run by that id. The receiver stores a plain pointer to this entry, so the
    // declaration has to outlive the open menu.
    button->SetSender(line->GetID());
    menu->AddEntryHandler(line->GetID(), this, page);
}

// ---- DynaSubmenu -----------------------------------------------------------------------

void DynaSubmenu::AddLine(CommonObjectContext* popup, Page* page, ActiveMenu*, Picture* icon, int iconX, int iconY,
                          Font* font, const char* text, int color, int textX, int textY, int rightSpace, bool enabled,
                          int maxLength) {
    // No receiver is used and no handler is registered, so a click on a submenu line runs no
    // sequence. A missing arrow picture leaves arrow null, and the line is added all the same.
    Picture* arrow = m_pArrow != nullptr ? FindPic(page, Render(m_pArrow, page), page->GetScreen()) : nullptr;
    popup->AddSubMenu(icon, iconX, iconY, font, text, color, textX, textY, arrow, m_nArrowX, m_nArrowY, m_bHasArrowY,
                      rightSpace, enabled, maxLength, Render(m_pContexthelp, page));
}
