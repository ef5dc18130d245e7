// The component object's face of the page's named objects
// (IAnimPageObjects): objects, menus, buttons, texts, edit fields, dialogs,
// radio groups, filtered pictures, the mouse and localised strings.
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/WyString.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/components/COAnimPageArguments.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// Copies at most length - 1 characters and a terminating zero; nothing for
// a null buffer or a length of 0 or less.
void CopyText(const char* text, char* buffer, int length) {
    // The length is tested while still signed: cast to size_t further down, a negative one would
    // turn into a huge count.
    if (buffer == nullptr || length <= 0) return;
    const size_t size = text != nullptr ? std::strlen(text) : 0;
    // One place is kept for the terminator. For "hello" and a length of 4 the count is 3, so the
    // buffer gets "hel" and the zero at index 3; a length of 1 leaves room for just the zero.
    const size_t count = size < static_cast<size_t>(length - 1) ? size : static_cast<size_t>(length - 1);
    // A null text has size 0 and so ends here with a count of 0; memcpy must not be given a null
    // source, even for no bytes.
    if (count != 0) std::memcpy(buffer, text, count);
    buffer[count] = '\0';
}

// The picture of that name in the project's own picture pool; null when the
// pool has none.
Picture* PoolPicture(Project* project, const char* name) {
    // The search stays within the pool. PictureCreate looks up its source through Project::Pic
    // instead, which also takes the page's screen.
    if (project == nullptr || anim_page_args::IsEmpty(name)) return nullptr;
    const auto found = project->GetPicturePool()->find(name);
    return found != project->GetPicturePool()->end() ? found->second : nullptr;
}

// The live button of that name, or null after the not-found line on the
// error channel.
OnButton* LiveButton(Page* page, const char* name, const char* method) {
    OnButton* button = page != nullptr && !anim_page_args::IsEmpty(name) ? page->GetOnButton(name) : nullptr;
    // A null page and an empty name end up here too and are reported like an unknown button. The
    // name is replaced by "" when null because %s needs a real string.
    if (button == nullptr) {
        QVDebugMonitor("VodororDLL_Error", "COAnimPage::CImpIAnimPageObjects::%s: %s not found!", method,
                       name != nullptr ? name : "");
    }
    return button;
}

}  // namespace

// Unlike LiveButton this reports nothing when the field is missing; the callers treat null as "do
// nothing" or give an empty result.
TextEdit* COAnimPage::CImpIAnimPageObjects::LiveEdit(const char* name) {
    return m_pPage != nullptr && !anim_page_args::IsEmpty(name) ? m_pPage->SearchEdit(name) : nullptr;
}

// ---- Objects and menus ----------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ObjectOn(const char* name) {
    // E_UNEXPECTED stands for a null page and nothing else in these methods. An unknown name still
    // ends in S_OK, so a caller cannot learn from the result whether anything was found.
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The kill has to come first: a running object of this name is ended and then started anew,
    // while the reverse order would aim the kill at the object just started.
    m_pPage->KillObject(name);
    m_pPage->Object(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ObjectOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->KillObject(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ObjectMoveTo(const char* name, int x, int y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->MoveObjectTo(name, x, y);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::MenuOn(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // No MenuOff goes before this, unlike the kill-then-start pairs used for objects, buttons,
    // edit fields, dialogs and radio groups.
    m_pPage->MenuOn(name, nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::MenuOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->MenuOff(name);
    return S_OK;
}

// ---- Buttons --------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonOn(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Same order as in ObjectOn, so switching on a button that is already there restarts it
    // instead of asking for a second one of that name.
    m_pPage->KillButton(name);
    m_pPage->Button(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->KillButton(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonMoveTo(const char* name, int x, int y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->MoveButtonTo(name, x, y);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonDisable(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->DisableButton(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonEnable(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->EnableButton(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonDisableAll() {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->DisableAllButtons();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonEnableAll() {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->EnableAllButtons();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonGetDragRegion(const char* name, bool* has,
                                                                               int* minX, int* minY, int* maxX,
                                                                               int* maxY) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->GetDragRegionOfButton(name, has, minX, minY, maxX, maxY);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonGetRDragRegion(const char* name, bool* has,
                                                                                int* minX, int* minY, int* maxX,
                                                                                int* maxY) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->GetRDragRegionOfButton(name, has, minX, minY, maxX, maxY);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonSetState(const char* name, int state) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // When the button is missing, LiveButton has already written the error line, with the method
    // name given here; the state is then dropped and the caller still gets S_OK.
    if (OnButton* button = LiveButton(m_pPage, name, "ButtonSetState")) button->SetState(state);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonGetState(const char* name, int* state) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    OnButton* button = LiveButton(m_pPage, name, "ButtonGetState");
    // The output is written just when the button exists. A caller that must tell a missing button
    // from a real state has to preset the variable with a value that is no state.
    if (button != nullptr && state != nullptr) *state = button->GetState();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonSetStateSet(const char* name, int set) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (OnButton* button = LiveButton(m_pPage, name, "ButtonSetStateSet")) {
        // The set travels through the interface as a plain int; the cast changes its type and
        // checks no range.
        button->SetStateSet(static_cast<OnButton::StateSet>(set));
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonGetStateSet(const char* name, int* set) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    OnButton* button = LiveButton(m_pPage, name, "ButtonGetStateSet");
    // As in ButtonGetState, a missing button leaves the caller's variable as it was.
    if (button != nullptr && set != nullptr) *set = button->GetStateSet();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::ButtonSetPicture(const char* name, int set, int state,
                                                                            const char* picture) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (OnButton* button = LiveButton(m_pPage, name, "ButtonSetPicture")) {
        // Set and state together choose which picture is replaced, and both are cast without a
        // range check. The picture's name goes on unexamined, with the page beside it.
        button->SetPicture(static_cast<OnButton::StateSet>(set), static_cast<OnButton::State>(state), m_pPage,
                           picture);
    }
    return S_OK;
}

// ---- Texts and edit fields --------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::TextSet(const char* name, const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->Text(name, text);
    return S_OK;
}

// The name is ignored. A usable buffer still gets its terminating zero, so the caller reads a
// valid empty string and not what the buffer held before.
HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::TextGet(const char*, char* buffer, int length) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The text fields' texts are not handed out: the empty text.
    CopyText("", buffer, length);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextOn(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Killing first means that the field is built anew, and the kill cannot hit the field that the
    // next line makes.
    m_pPage->KillEdit(name);
    m_pPage->Edit(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->KillEdit(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextSet(const char* name, const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->SetEditText(name, text);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextSetRange(const char* name, int from, int to) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // A missing field makes this a silent no-op; the range is passed on without being compared
    // with the length of the text.
    if (TextEdit* edit = LiveEdit(name)) edit->SetRange(from, to, true);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextGet(const char* name, char* buffer, int length) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The field is looked up first so that GetEditText is asked just for one that exists. An
    // unknown name yields the empty text, which clears the caller's buffer; longer texts are cut
    // by CopyText to length - 1 characters.
    const char* text = LiveEdit(name) != nullptr ? m_pPage->GetEditText(name) : "";
    CopyText(text, buffer, length);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextPaste(const char* name, const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // A formatted-text field takes no plain paste.
    TextEdit* edit = LiveEdit(name);
    // The IsPlainTextEdit test is what makes the static_cast valid: the cast itself checks
    // nothing, and on another kind of field the call would be undefined behaviour.
    if (edit != nullptr && edit->IsPlainTextEdit()) static_cast<PlainTextEdit*>(edit)->ExternalPaste(text, false);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextEnable(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (TextEdit* edit = LiveEdit(name)) edit->Enable();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextDisable(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (TextEdit* edit = LiveEdit(name)) edit->Disable();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::EditTextIsEnabled(const char* name, int* enabled) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    TextEdit* edit = LiveEdit(name);
    // The output is written even when the field is missing, so 0 means either disabled or not
    // there. ButtonGetState, by contrast, leaves its output alone.
    if (enabled != nullptr) *enabled = edit != nullptr && edit->IsEnabled() ? 1 : 0;
    return S_OK;
}

// ---- Dialogs, groups and radio groups ------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::DialogOn(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // An open dialog of this name is ended before the new one starts, in the same order as for
    // objects.
    m_pPage->KillDialog(name);
    m_pPage->Dialog(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::DialogOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->KillDialog(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::GroupGetPosition(const char* name, int* x, int* y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->GetGroupPosition(name, x, y);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::GroupSetPosition(const char* name, int x, int y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->SetGroupPosition(name, x, y);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::RadioOn(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The kill precedes the start here as well, so the new radio group is not the one that gets
    // removed.
    m_pPage->KillRadio(name);
    m_pPage->Radio(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::RadioOff(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pPage->KillRadio(name);
    return S_OK;
}

// ---- Filtered pictures --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::PictureCreate(const char* name, const char* sourceName,
                                                                         void** out) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Cleared before the early return below, which gives S_OK without making a picture. Callers
    // have to test the pointer, not the result, to know whether they got one.
    if (out != nullptr) *out = nullptr;
    Project* project = m_pPage->GetProject();
    if (project == nullptr || anim_page_args::IsEmpty(name)) return S_OK;
    // A source is optional: with an empty source name the picture is still created, with a null
    // source.
    Picture* source = anim_page_args::IsEmpty(sourceName) ? nullptr : project->Pic(sourceName, m_pPage->GetScreen());
    // The new picture is handed to the project by AddPicture and not kept here; PictureDelete is
    // the way to take it out again.
    auto* picture = new ComFilterPicture(-1, source, name, "COMPictureHandler", 0, 1, nullptr, -1);
    // The source stays the project's.
    picture->KeepSrc(true);
    // The name is set before the project receives the picture, since PictureDelete and
    // PictureCalculate find it again by name alone.
    picture->SetName(name);
    project->AddPicture(picture);
    // The result of the query is not passed on, so the caller goes by the pointer. Under COM's
    // rules a reference obtained this way is the caller's to release.
    if (out != nullptr) picture->QueryInterface(IID_IAnimFilterSrcCallsThis, out);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::PictureDelete(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    Project* project = m_pPage->GetProject();
    if (Picture* picture = PoolPicture(project, name)) {
        // The picture leaves the project before it is deleted, or the pool would be left with a
        // pointer to freed memory. Whatever class the pool picture has, it is accepted here, not
        // just those from PictureCreate.
        project->RemovePicture(picture);
        delete picture;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::PictureCalculate(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The cast gives null both for an unknown name and for a pool picture of another class; either
    // way nothing is calculated and the call succeeds.
    auto* picture = dynamic_cast<ComFilterPicture*>(PoolPicture(m_pPage->GetProject(), name));
    if (picture == nullptr) return S_OK;
    // The calculation runs between the lock and the unlock, and the picture is marked as changed
    // once the chain is free again. A return added between these calls must unlock first.
    picture->LockChain();
    picture->ForceCalc();
    picture->UnlockChain(1);
    picture->SetChanged();
    return S_OK;
}

// ---- Mouse and strings ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::MouseGetPosition(int* x, int* y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Zeroed so that the outputs are 0, 0 if the page does not fill the point in.
    POINT point{};
    m_pPage->GetMousePos(&point);
    // The cast keeps the low 16 bits as a signed number: 65535 comes out as -1 and 70000 as 4464.
    // Coordinates from -32768 to 32767 pass unchanged.
    if (x != nullptr) *x = static_cast<short>(point.x);
    if (y != nullptr) *y = static_cast<short>(point.y);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::MouseGetLeftClick(int* x, int* y, int* time) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    int clickX = 0;
    int clickY = 0;
    // False selects the left button. The position goes through local variables, which lets the
    // caller pass null for either coordinate.
    m_pPage->GetLastPressPosition(false, &clickX, &clickY);
    if (x != nullptr) *x = clickX;
    if (y != nullptr) *y = clickY;
    if (time != nullptr) *time = static_cast<int>(m_pPage->GetLastPressTime(false));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::MouseGetRightClick(int* x, int* y, int* time) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    int clickX = 0;
    int clickY = 0;
    // True selects the right button; the time below must be asked for with the same flag, or
    // position and time would belong to different clicks.
    m_pPage->GetLastPressPosition(true, &clickX, &clickY);
    if (x != nullptr) *x = clickX;
    if (y != nullptr) *y = clickY;
    if (time != nullptr) *time = static_cast<int>(m_pPage->GetLastPressTime(true));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPageObjects::StringLocalize(const char* name, WyString* out) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // With nowhere to put the text there is nothing to look up, and this counts as success.
    if (out == nullptr) return S_OK;
    Project* project = m_pPage->GetProject();
    LocString* string = project != nullptr && name != nullptr ? project->GetLocString(name) : nullptr;
    // Without a project or a string of that name, the name itself is the result: an unknown
    // "Start" comes back as "Start", and a null name as the empty text.
    if (string != nullptr) {
        *out = SimpString::Char(string, m_pPage, nullptr);
    } else {
        *out = name != nullptr ? name : "";
    }
    return S_OK;
}
