/*
 * Turns hold-repeat events, which AddScripted requests for a held button, back into runs of the
 * declaration's Down or RDown sequence.
 */
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"

#include "VodororDLL/runtime/pages/Page.h"

#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

PageCommonObjectCollection::PageCommonObjectCollection(CommonObjectEventManager* manager, Page* page)
    : CommonObjectCollection(manager), m_pPage(page) {}

bool PageCommonObjectCollection::HandleEvent(COEvent* event) {
    if (event->message != kHoldRepeat && event->message != kRightHoldRepeat) {
        return CommonObjectCollection::HandleEvent(event);
    }
    // The repeat carries the declaration; one deleted meanwhile runs nothing.
    auto* button = reinterpret_cast<DynaButton*>(event->data);
    // The gone test compares the address before the declaration is touched. The sequence is
    // fetched anew at each repeat, and a missing one runs nothing.
    if (button != nullptr && (m_pPage == nullptr || !m_pPage->IsDeclarationGone(button))) {
        DynaSeq* sequence = event->message == kHoldRepeat ? button->GetDownSeq() : button->GetRDownSeq();
        if (sequence != nullptr) sequence->Execute(m_pPage, nullptr, DynaSeq::kPage);
    }
    // Answered as handled even when nothing ran, so the default handling does not see repeats.
    return true;
}
