// Page timers, callbacks, sounds and cursors: built next.  Until then
// timers never fire, sounds do not play and the cursor does not change.
#include <cstdlib>
#include <cstring>

#include "VodororDLL/runtime/pages/Page.h"

void Page::TimerCallback::Kill(Page*) { delete this; }

Page::SoundCallbackData::SoundCallbackData(void* wave, const char* name, DWORD id)
    : m_pWave(wave), m_pName(strdup(name != nullptr ? name : "")), m_dwId(id) {}

Page::SoundCallbackData::~SoundCallbackData() { std::free(m_pName); }

Page::TimerCallback* Page::SetTimer(DWORD, void (Page::*)(DWORD), DWORD, void (Page::*)(DWORD)) { return nullptr; }

Page::TimerCallback* Page::SetTimerDirect(DWORD, void (*)(DWORD), DWORD, void (*)(DWORD)) { return nullptr; }

void Page::CancelTimer(TimerCallback*) {}

void Page::SetTimerToKillOnClickCancel(TimerCallback*, DynaSeq*) {}

void Page::SetTimerToKillOnRClickCancel(TimerCallback*, DynaSeq*) {}

void Page::SetTimerToKillOnOutof(TimerCallback*, DynaSeq*) {}

void Page::SetTimerToKillOnInto(TimerCallback*, DynaSeq*) {}

void Page::DynaClickCancel(DynaButton*) {}

void Page::DynaRClickCancel(DynaButton*) {}

void Page::AddSound(CString, short, int) {}

void Page::StopSound(CString) {}

void Page::ReleaseSounds() {}

void Page::CreateDefaultCursor(const char*, short, short, int) {}

void Page::SetButtonCursor(const char* name) { m_strButtonCursor = name; }

void Page::SetRButtonCursor(const char* name) { m_strRButtonCursor = name; }

void Page::SetRLButtonCursor(const char* name) { m_strRLButtonCursor = name; }

void Page::SetFocusCursor(const char* name) { m_strFocusCursor = name; }

void Page::SetWaitingCursor(const char* name) { m_strWaitingCursor = name; }

HICON Page::SetWindowsCursor(HICON cursor) {
    HICON previous = m_hDefaultCursor;
    m_hDefaultCursor = cursor;
    return previous;
}

HICON Page::SetStaticWindowsCursor(HICON cursor) {
    HICON previous = hStaticWindowsCursor;
    hStaticWindowsCursor = cursor;
    return previous;
}

void Page::SetCursor(const char*) {}

void Page::SetCursor(DynaCursor* cursor) { m_pDynaCursor = cursor; }

void Page::SetDynaCursor(DynaCursor* cursor) { m_pCurDynaCursor = cursor != nullptr ? cursor : m_pDynaCursor; }

DynaCursor* Page::GetDynaCursor() { return m_pCurDynaCursor; }

DynaCursor* Page::GetDynaCursor(DynaPage*) { return nullptr; }

void Page::InitCallbackSequences(DynaPage*) {}
