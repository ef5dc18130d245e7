#pragma once
// The widget collection of a page: the top widget of the page's event
// manager, which the manager destroys with itself.  It runs the hold-repeat
// of script buttons: a held button's widget sends it 0x4000 (left) or 0x4004
// (right) with the button declaration as data.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectEventManager;
class Page;

class PageCommonObjectCollection : public CommonObjectCollection {
public:
    static constexpr UINT kHoldRepeat = 0x4000;
    static constexpr UINT kRightHoldRepeat = 0x4004;

    PageCommonObjectCollection(CommonObjectEventManager* manager, Page* page);
    ~PageCommonObjectCollection() override = default;

    // 0x4000 runs the declaration's Down sequence, 0x4004 its RDown sequence,
    // on the page (no clone handler, page kind); both answer true.  Other
    // messages get the widgets' default handling.
    bool HandleEvent(COEvent* event) override;

private:
    Page* m_pPage;
};
