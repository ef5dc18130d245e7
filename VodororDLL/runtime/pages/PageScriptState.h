#pragma once
// What a page's script binds to it (Page::m_script): the page's values
// (owned values in the list, every value by name), node callbacks by name,
// the script command being executed, and the single-step continuation.  The
// page owns the owned values and the node-callback records.  Page thread
// only.
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/MapStringToPtr.h"

class DynaCom;

struct PageScriptState {
    CObList m_Values;
    CMapStringToPtr m_ValuesByName;
    CMapStringToPtr m_NodeCallbacks;  // name -> Page::NCB*
    DynaCom* m_pLastDynaCom = nullptr;
    void (*m_pSingleStepper)(void*) = nullptr;
    void (*m_pSingleStepCancel)(void*) = nullptr;
    void* m_pSingleStepData = nullptr;
};
