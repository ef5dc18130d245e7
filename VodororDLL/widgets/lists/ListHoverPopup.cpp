#include "VodororDLL/widgets/lists/ListHoverPopup.h"

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "VodororDLL/widgets/base/WidgetColors.h"

namespace {

// The one pop-up of the process.  Its widgets are top-level widgets of the
// page's event manager; they are touched on the page thread only.
struct Popup {
    Page* page = nullptr;
    CommonObjectText* text = nullptr;
    CommonObjectTiledObject* background = nullptr;
    CommonObjectTiledObject* border = nullptr;
};

Popup& Current() {
    static Popup popup;
    return popup;
}

// The page's event manager deletes the widgets when the page ends.
void ForgetIfOn(Page* page) {
    if (page != nullptr && Current().page == page) Current() = Popup{};
}

// A hook at the head of the chain sees the page end before any hook that
// takes the event; one further back may not, so a new one goes in front
// whenever another hook came after it.
void WatchPage(Page* top, PageCommonObjectCollection* collection) {
    auto* head = dynamic_cast<COListHoverPopupHook*>(collection->GetHook());
    if (head != nullptr && head->GetPage() == top) return;
    collection->AddHook(new COListHoverPopupHook(top));
}

CommonObjectTiledObject* Rectangle(CommonObjectEventManager* manager, short zOrder, int x, int y, int width, int height,
                                   LONG colour) {
    return new CommonObjectTiledObject(manager, zOrder, x, y, width, height, RGBA_R(colour), RGBA_G(colour),
                                       RGBA_B(colour), RGBA_A(colour));
}

}  // namespace

void ListHoverPopup::Remove() {
    const Popup popup = Current();
    Current() = Popup{};
    delete popup.text;
    delete popup.background;
    delete popup.border;
}

void ListHoverPopup::Show(Page* top, const char* declaration, const char* text, int x, int y, int textY, int height,
                          LONG background, LONG border) {
    Remove();
    CommonObjectEventManager* manager = top != nullptr ? top->GetEventManager() : nullptr;
    PageCommonObjectCollection* collection = top != nullptr ? top->GetPageCollection() : nullptr;
    if (manager == nullptr || collection == nullptr) return;
    WatchPage(top, collection);

    Popup popup;
    popup.page = top;
    popup.text = new CommonObjectText(manager, declaration != nullptr ? declaration : "", text != nullptr ? text : "",
                                      -1, false);
    popup.text->SetPos(x, textY);
    popup.text->SetZOrder(kTextZOrder);
    const int width = popup.text->GetWidth();
    popup.background = Rectangle(manager, kBackgroundZOrder, x - 1, y, width + 2, height, background);
    popup.border = Rectangle(manager, kBorderZOrder, x - 3, y - 2, width + 6, height + 4, border);
    Current() = popup;
}

CommonObjectText* ListHoverPopup::GetText() { return Current().text; }
CommonObjectTiledObject* ListHoverPopup::GetBackground() { return Current().background; }
CommonObjectTiledObject* ListHoverPopup::GetBorder() { return Current().border; }

COListHoverPopupHook::~COListHoverPopupHook() { ForgetIfOn(m_pPage); }

bool COListHoverPopupHook::HandleEvent(CommonObjectBase*, COEvent* event) {
    if (event != nullptr && event->message == kPageEnds) ForgetIfOn(m_pPage);
    return false;
}
