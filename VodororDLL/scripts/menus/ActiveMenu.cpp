// The receiver of an open scripted menu.
#include "VodororDLL/scripts/menus/ActiveMenu.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

// Receives the events of an open scripted menu. A click on a line runs the click sequence of the
// entry registered for it with AddEntryHandler, and the closing of the popup turns the menu off on
// its page. The receiver owns the popup given to SetContextMenu and deletes it when it is replaced
// or when the receiver goes.
ActiveMenu::ActiveMenu(Page* page, const char* name) : m_pPage(page), m_strName(name != nullptr ? name : "") {
    m_pManager = page != nullptr ? page->GetEventManager() : nullptr;
}

ActiveMenu::~ActiveMenu() {
    delete std::exchange(m_pContextMenu, nullptr);
    m_EntryHandlers.clear();
}

void ActiveMenu::SetContextMenu(CommonObjectContext* popup) {
    // Setting the same popup again must not delete it, hence the comparison.
    if (popup != m_pContextMenu) delete std::exchange(m_pContextMenu, popup);
}

void ActiveMenu::AddEntryHandler(LONG lineId, DynaMenuEntry* entry, Page* page) {
    // A second entry for the same line replaces the first.
    m_EntryHandlers[lineId] = {entry, page};
}

bool ActiveMenu::HandleEvent(COEvent* event) {
    switch (event->message) {
        case kClicked: {
            const auto found = m_EntryHandlers.find(event->sender);
            if (found == m_EntryHandlers.end()) return true;
            // The sequence may close the menu and with it this receiver.
            const auto [entry, page] = found->second;
            if (DynaSeq* seq = entry->GetClickSeq()) seq->Execute(page, nullptr, DynaSeq::kClick);
            return true;
        }
        // MenuOff gets a copy of the name, because m_strName goes with this receiver.
        case kPopupClosed:
            // The closing may delete this receiver: nothing is touched after.
            if (m_pPage != nullptr) m_pPage->MenuOff(CString(m_strName));
            return true;
        default:
            return CommonObjectBase::HandleEvent(event);
    }
}
