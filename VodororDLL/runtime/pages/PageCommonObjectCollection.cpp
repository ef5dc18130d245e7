#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"

#include "VodororDLL/scripts/DynaButton.h"
#include "VodororDLL/scripts/DynaSeq.h"
#include "VodororDLL/widgets/CommonObjectEventManager.h"

PageCommonObjectCollection::PageCommonObjectCollection(CommonObjectEventManager* manager, Page* page)
    : CommonObject(manager), m_pPage(page) {}

bool PageCommonObjectCollection::HandleEvent(COEvent* event) {
    if (event->message != kHoldRepeat && event->message != kRightHoldRepeat) {
        return CommonObject::HandleEvent(event);
    }
    auto* button = reinterpret_cast<DynaButton*>(event->data);
    if (button != nullptr) {
        DynaSeq* sequence = event->message == kHoldRepeat ? button->GetDownSeq() : button->GetRDownSeq();
        if (sequence != nullptr) sequence->Execute(m_pPage, nullptr, DynaSeq::kPage);
    }
    return true;
}

tagPOINT32 PageCommonObjectCollection::GetPos() { return {}; }
int PageCommonObjectCollection::GetWidth() { return 0; }
int PageCommonObjectCollection::GetHeight() { return 0; }
void PageCommonObjectCollection::SetTransformMatrix(TransformMatrix*) {}
void PageCommonObjectCollection::SetClipRect(ActiveObject*) {}
void PageCommonObjectCollection::SetClipRect(CRect2*) {}
int PageCommonObjectCollection::AddZOrder(int) { return 0; }
void PageCommonObjectCollection::SetZOrder(int) {}
int PageCommonObjectCollection::GetZOrder() { return 0; }
