/*
 * Edits one width through a slider and five yes/no values through buttons, all driven by one table
 * that ties a button to its key and its flag. Showing, hiding, reading, applying and clicking walk
 * that table, so the row order matters to them. A click flips a flag and sends it at once, while a
 * parameter text changes flags and buttons without a send from here. The slider comes and goes
 * with the page objects, and the flags stay in the page between two showings.
 */
#include "VeviVevade/color/pages/SoftFrameDialog.h"

#include <cstdio>
#include <cstring>

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kSoftFramePicturePrefix = "softframe_";

// The class's page script and sequence script, read on first use.
PageScriptCache g_softFrameScripts;

}  // namespace

// Row 0 is the corner switch and rows 1 to 4 are the sides; showing and hiding handle row 0 apart
// from the rest. A new row also needs the loops' limit of 5, the array in ApplyToFilters and the
// format in GetParameters changed.
const CSoftFrameDialog::Toggle CSoftFrameDialog::kToggles[5] = {
    {"bu_softcorner", "SoftCorner", &CSoftFrameDialog::m_bSoftCorner},
    {"bu_oben", "Oben", &CSoftFrameDialog::m_bTop},
    {"bu_unten", "Unten", &CSoftFrameDialog::m_bBottom},
    {"bu_rechts", "Rechts", &CSoftFrameDialog::m_bRight},
    {"bu_links", "Links", &CSoftFrameDialog::m_bLeft},
};

CSoftFrameDialog::CSoftFrameDialog() {
    SetPageFacts({"SoftFrameDialog.Page", "SoftFrameDialogPage", 232, 210, &g_softFrameScripts});
}

CSoftFrameDialog::~CSoftFrameDialog() { DeleteSlider(); }

void CSoftFrameDialog::DeleteSlider() {
    delete m_pSlider;
    // The null matters because hiding, "Killed" and the destructor can each come here for the same
    // page.
    m_pSlider = nullptr;
}

void CSoftFrameDialog::SendParameter(const char* key, int value) {
    // The value goes out first, so that the button is refreshed with the filters already told. The
    // unqualified calls in this class reach this version, not the base's.
    CFilterDialog::SendParameter(key, value);
    UpdateApplyButton();
}

void CSoftFrameDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kSoftFramePicturePrefix);
}

void CSoftFrameDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    DeleteSlider();
    m_pSlider = new ParameterSlider("ButtonSlider", "SliderDrag", "EditTextZahl", "DragGroupSlider", "FrameWidth",
                                    objects, this, 0, 100, 0, true, false, "bu_plusscharf_clk", "bu_minusscharf_clk",
                                    "bu_plusscharf_dwnrep", "bu_minusscharf_dwnrep", ParameterSlider::kLinear,
                                    "softframe_bu_plusscharf", "softframe_bu_minusscharf", 1.0);
    sliderpage::ShowPageFrame(objects);
    sliderpage::SetLocalizedText(objects, "TextHeader", "IDS_SOFTFRAME_HEADER");
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
    objects->ButtonOn(kToggles[0].button);
    // The flags outlive hiding, so the button is set from the member and not from a fixed start
    // state.
    SetButtonStateSet(kToggles[0].button, this->*kToggles[0].flag);
    sliderpage::SetLocalizedText(objects, "tx_softcorner", "IDS_SOFTFRAME_SOFTCORNER");
    for (int i = 1; i < 5; ++i) {
        objects->ButtonOn(kToggles[i].button);
        SetButtonStateSet(kToggles[i].button, this->*kToggles[i].flag);
    }
    sliderpage::SetLocalizedText(objects, "tx_chooseedges", "IDS_SOFTFRAME_CHOOSEEDGES");
}

void CSoftFrameDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSlider();
    sliderpage::HidePageFrame(objects);
    objects->TextSet("TextHeader", "");
    objects->TextSet("TextZahl", "");
    objects->EditTextOff("EditTextZahl");
    objects->ButtonOff(kToggles[0].button);
    objects->TextSet("tx_softcorner", "");
    for (int i = 1; i < 5; ++i) objects->ButtonOff(kToggles[i].button);
    objects->TextSet("tx_chooseedges", "");
}

void CSoftFrameDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
}

void CSoftFrameDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
}

void CSoftFrameDialog::SetParameters(const char* text) {
    // Only the slider depends on the page being shown; the flags are read even while there is
    // none.
    if (text == nullptr) return;
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
    for (const Toggle& toggle : kToggles) {
        // Starts false for each row, so one changed flag does not cause the next button to be set.
        bool changed = false;
        ScanBoolParam(text, toggle.key, &(this->*toggle.flag), &changed);
        if (changed) SetButtonStateSet(toggle.button, this->*toggle.flag);
    }
}

void CSoftFrameDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr) return;
    // The five entries with one digit each take 45 characters, as in
    // "SoftCorner=0,Oben=1,Unten=1,Rechts=1,Links=1,", so the buffer has ample room.
    char flags[128];
    std::snprintf(flags, sizeof flags, "SoftCorner=%.1d,Oben=%.1d,Unten=%.1d,Rechts=%.1d,Links=%.1d,",
                  m_bSoftCorner ? 1 : 0, m_bTop ? 1 : 0, m_bBottom ? 1 : 0, m_bRight ? 1 : 0, m_bLeft ? 1 : 0);
    char width[255] = {};
    // Without a slider the width stays empty and the text ends with the comma after "Links".
    if (m_pSlider != nullptr) m_pSlider->AppendParameterText(width, 250);
    WyString text(flags);
    text += width;
    sliderpage::CopyWholeText(text, buffer, length);
}

void CSoftFrameDialog::ApplyToFilters() {
    // Each send refreshes the apply button, which may load the filters'
    // common text into the flags; the values applied are the ones the page
    // held when the apply began.
    bool values[5];
    for (int i = 0; i < 5; ++i) values[i] = this->*kToggles[i].flag;
    if (m_pSlider != nullptr) m_pSlider->Reapply();
    for (int i = 0; i < 5; ++i) SendParameter(kToggles[i].key, values[i] ? 1 : 0);
}

void CSoftFrameDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return;
    }
    for (const Toggle& toggle : kToggles) {
        if (std::strcmp(name, toggle.button) != 0) continue;
        BeginUpdate();
        // The flag is switched before the send, which reads it again. A click on "bu_oben" while
        // that side is on therefore sends "Oben=0".
        ToggleButtonStateSet(toggle.button, &(this->*toggle.flag));
        SendParameter(toggle.key, this->*toggle.flag ? 1 : 0);
        EndUpdate();
        // A toggle's name never reaches the slider.
        return;
    }
    if (std::strcmp(name, "Killed") == 0) {
        // Later loop turns and keys find a null slider and do nothing.
        DeleteSlider();
        Detach();
        return;
    }
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
}

bool CSoftFrameDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(SoftFrame, CSoftFrameDialog);
