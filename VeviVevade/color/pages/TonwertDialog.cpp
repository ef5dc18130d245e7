/*
 * Runs a settings page with three rows, each served by two sliders that share the row's page
 * objects, and three mode buttons that decide which slider of a pair is visible. Auto contrast
 * swaps the pairs in the Hi and Lo rows, auto tone the pair in the Med row. A button press goes
 * from OnCommand through ToggleMode, which sends the new mode, zeroes the sliders and redraws the
 * labels. The sliders exist from ShowPageObjects until HidePageObjects, and their pointers are
 * null outside that span, so the loops test each one. The mode flags belong to the page object and
 * outlast hiding.
 */
#include "VeviVevade/color/pages/TonwertDialog.h"

#include <cstdio>
#include <cstring>

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageFlagText.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kTonwertPageFile = "TonwertDialog.Page";
constexpr const char* kTonwertPageClass = "TonwertDialogPage";
constexpr const char* kTonwertPicturePrefix = "tonwert_";
constexpr int kTonwertWidth = 287;
constexpr int kTonwertHeight = 325;

// The class's page script and sequence script, read on first use.
PageScriptCache g_tonwertScripts;

// One slider: its key, range, mapping, whether it starts shown, and the
// row of page objects it binds ("Hi", "Med", "Lo").
struct SliderRow {
    const char* key;
    int minimum;
    int maximum;
    int mode;
    bool shown;
    // Suffix of the page object names. Two entries with the same suffix end up driving the same
    // controls.
    const char* row;
};

// Indexed by the Slider enum, so the entries must stay in the enum's order. kAddHi, for instance,
// finds the key "Addhi" with the objects of row "Hi", which kHi uses as well.
constexpr SliderRow kTonwertRows[CTonwertDialog::kSliderCount] = {
    {"Hi", 0, 100, ParameterSlider::kMinimumWeighted, false, "Hi"},
    {"Med", -100, 100, ParameterSlider::kCentreWeighted, true, "Med"},
    {"Lo", 0, 100, ParameterSlider::kMinimumWeighted, false, "Lo"},
    {"Addhi", -100, 100, ParameterSlider::kCentreWeighted, true, "Hi"},
    {"Addmed", -100, 100, ParameterSlider::kCentreWeighted, false, "Med"},
    {"Addlo", -100, 100, ParameterSlider::kCentreWeighted, true, "Lo"},
};

// The order in which ShowPageObjects creates them.
constexpr CTonwertDialog::Slider kCreationOrder[] = {CTonwertDialog::kLo,     CTonwertDialog::kMed,
                                                     CTonwertDialog::kHi,     CTonwertDialog::kAddLo,
                                                     CTonwertDialog::kAddMed, CTonwertDialog::kAddHi};

// Builds the object names from the row's suffix and returns a new slider that the caller owns. Two
// entries of one row yield identical names, which is why the views hide one slider of a pair
// before they show the other.
ParameterSlider* MakeSlider(const SliderRow& row, IAnimPageObjects* objects, CFilterDialog* owner) {
    // The row's objects: "ButtonSliderHi", "SliderDragHi", "EditTextZahlHi",
    // "DragGroupSliderHi", "bu_plushi_clk", ..., "tonwert_bu_plushi".
    char lower[8] = {};
    // The click and picture names need the suffix in lower case: "Med" becomes "med", as 'M' (77)
    // plus 32 is 'm' (109). The bound stops after seven letters, so the last zero of the
    // initialised array stays as the terminator.
    for (size_t i = 0; row.row[i] != '\0' && i + 1 < sizeof lower; ++i)
        lower[i] = static_cast<char>(row.row[i] >= 'A' && row.row[i] <= 'Z' ? row.row[i] + 32 : row.row[i]);
    const WyString name(row.row);
    const WyString low(lower);
    const WyString button = WyString("ButtonSlider") + name;
    const WyString drag = WyString("SliderDrag") + name;
    const WyString edit = WyString("EditTextZahl") + name;
    const WyString group = WyString("DragGroupSlider") + name;
    const WyString plusClick = WyString("bu_plus") + low + "_clk";
    const WyString minusClick = WyString("bu_minus") + low + "_clk";
    const WyString plusRepeat = WyString("bu_plus") + low + "_dwnrep";
    const WyString minusRepeat = WyString("bu_minus") + low + "_dwnrep";
    const WyString plus = WyString("tonwert_bu_plus") + low;
    const WyString minus = WyString("tonwert_bu_minus") + low;
    return new ParameterSlider(button, drag, edit, group, row.key, objects, owner, row.minimum, row.maximum, 0,
                               row.shown, false, plusClick, minusClick, plusRepeat, minusRepeat, row.mode, plus, minus,
                               1.0);
}

}  // namespace

// The page hands over the address of the file's one script cache, so all page objects of this
// class share it.
CTonwertDialog::CTonwertDialog() {
    SetPageFacts({kTonwertPageFile, kTonwertPageClass, kTonwertWidth, kTonwertHeight, &g_tonwertScripts});
}

// Covers a page destroyed while still shown. After HidePageObjects the pointers are null and this
// deletes nothing.
CTonwertDialog::~CTonwertDialog() { DeleteSliders(); }

// The loop variable is a reference to the array's pointer, so the null lands in the member itself.
// That makes repeated calls harmless and lets the other methods skip sliders that are gone.
void CTonwertDialog::DeleteSliders() {
    for (ParameterSlider*& slider : m_pSliders) {
        delete slider;
        slider = nullptr;
    }
}

// The local box does its work while it is constructed and destroyed; nothing of it is kept in the
// page.
void CTonwertDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kTonwertPicturePrefix);
}

// The first argument names the page's text object, the second is the string key whose localised
// wording it receives.
void CTonwertDialog::ShowLabel(const char* text, const char* key) {
    WyString localised;
    GetPageObjects()->StringLocalize(key, &localised);
    GetPageObjects()->TextSet(text, localised);
}

void CTonwertDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Drops sliders left from an earlier showing; otherwise the assignments below would overwrite
    // their pointers and leak them.
    DeleteSliders();
    for (Slider which : kCreationOrder) m_pSliders[which] = MakeSlider(kTonwertRows[which], objects, this);
    objects->ButtonOn("ButtonTop");
    objects->ButtonOn("ButtonLock");
    objects->ObjectOn("ObjectDialog");
    objects->ObjectOn("ObjectDialog2");
    objects->ButtonOn("ButtonClose");
    objects->ButtonOn("ButtonAutocon");
    objects->ButtonOn("ButtonAutoconRGB");
    objects->ButtonOn("ButtonAutoton");
    SetButtonStateSet("ButtonAutocon", m_bAutoContrast);
    // The RGB button can be used just while auto contrast is on, so its state follows that flag
    // and not its own.
    objects->ButtonSetState("ButtonAutoconRGB",
                            m_bAutoContrast ? page_flags::kButtonEnabled : page_flags::kButtonDisabled);
    ShowLabel("TextHeader", "IDS_TONWERT_HEADER");
    ShowLabel("TextAutocon", "IDS_TONWERT_AUTOCON");
    ShowLabel("TextAutoconRGB", "IDS_TONWERT_AUTOCON_RGB");
    ShowLabel("TextAutoton", "IDS_TONWERT_AUTOTON");
    ShowLabel("TextHi", "IDS_TONWERT_HI");
    ShowLabel("TextMed", "IDS_TONWERT_MED");
    ShowLabel("TextLo", "IDS_TONWERT_LO");
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CTonwertDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSliders();
    sliderpage::HidePageFrame(objects);
    objects->ButtonOff("ButtonAutocon");
    objects->ButtonOff("ButtonAutoconRGB");
    objects->ButtonOff("ButtonAutoton");
    for (const char* text :
         {"TextHeader", "TextAutocon", "TextAutoconRGB", "TextAutoton", "TextHi", "TextMed", "TextLo"})
        objects->TextSet(text, "");
    // The number texts and edit fields exist once per row, so three suffixes cover all six
    // sliders.
    for (const char* row : {"Lo", "Med", "Hi"}) {
        objects->TextSet(WyString("TextZahl") + row, "");
        objects->EditTextOff(WyString("EditTextZahl") + row);
    }
}

// Chooses the sliders of the Hi and Lo rows from the auto contrast flag and leaves the Med row to
// UpdateToneView. With the flag on, kHi and kLo (0 to 100) give way to kAddHi and kAddLo (-100 to
// 100), and the labels change with them.
void CTonwertDialog::UpdateContrastView() {
    IAnimPageObjects* objects = GetPageObjects();
    const bool relative = m_bAutoContrast;
    if (relative) {
        objects->ObjectOff("ObjectDialog2");
    } else {
        objects->ObjectOff("ObjectDialog2");
        objects->ObjectOn("ObjectDialog2");
    }
    // The pair's shown slider goes last: it switches the shared objects on.
    const Slider hidden[] = {relative ? kHi : kAddHi, relative ? kLo : kAddLo};
    const Slider shown[] = {relative ? kAddHi : kHi, relative ? kAddLo : kLo};
    for (Slider which : hidden)
        if (m_pSliders[which] != nullptr) m_pSliders[which]->Hide();
    for (Slider which : shown)
        if (m_pSliders[which] != nullptr) m_pSliders[which]->Show();
    ShowLabel("TextHi", relative ? "IDS_TONWERT_ADDHI" : "IDS_TONWERT_HI");
    ShowLabel("TextLo", relative ? "IDS_TONWERT_ADDLO" : "IDS_TONWERT_LO");
}

// The same swap for the middle row. Both its sliders run from -100 to 100, so what changes is the
// key, "Med" or "Addmed", and the label.
void CTonwertDialog::UpdateToneView() {
    const bool relative = m_bAutoTone;
    ParameterSlider* hidden = m_pSliders[relative ? kMed : kAddMed];
    ParameterSlider* shown = m_pSliders[relative ? kAddMed : kMed];
    if (hidden != nullptr) hidden->Hide();
    if (shown != nullptr) shown->Show();
    ShowLabel("TextMed", relative ? "IDS_TONWERT_ADDMED" : "IDS_TONWERT_MED");
}

// The flag must be toggled first, because the value sent is read back from it. The mode goes out
// before the sliders are reset, all between BeginUpdate and EndUpdate.
void CTonwertDialog::ToggleMode(const char* button, const char* name, bool* flag) {
    BeginUpdate();
    ToggleButtonStateSet(button, flag);
    SendParameter(name, *flag ? 1 : 0);
    // Hidden sliders are reset too, so none brings back an old value when a later toggle shows it.
    // Zero lies within all six ranges.
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->SetValue(0);
    // Compares addresses, not values, to learn which mode was toggled. The RGB flag also takes the
    // contrast branch, whose view depends on the auto contrast flag alone.
    if (flag == &m_bAutoTone) {
        UpdateToneView();
    } else {
        UpdateContrastView();
    }
    EndUpdate();
    UpdateApplyButton();
}

void CTonwertDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return;
    }
    if (std::strcmp(name, "ButtonAutocon") == 0) {
        ToggleMode("ButtonAutocon", "AutoContrast", &m_bAutoContrast);
    } else if (std::strcmp(name, "ButtonAutoconRGB") == 0) {
        ToggleMode("ButtonAutoconRGB", "AutoContrastRGB", &m_bAutoContrastRgb);
    } else if (std::strcmp(name, "ButtonAutoton") == 0) {
        ToggleMode("ButtonAutoton", "AutoTone", &m_bAutoTone);
    } else {
        // Other names are offered to each slider in turn. The two sliders of a row were built with
        // the same click names, so "bu_plushi_clk" reaches both kHi and kAddHi.
        for (ParameterSlider* slider : m_pSliders)
            if (slider != nullptr) slider->OnCommand(name);
    }
}

// The result is a constant, so nothing of this object is read after Close.
bool CTonwertDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

void CTonwertDialog::OnRunLoop() {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnRunLoop();
}

// The key code is ignored; the sliders are merely told that a key arrived.
void CTonwertDialog::OnKey(unsigned) {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnKey();
}

// Flags come before sliders, so the matching view is already in place when the sliders take their
// values. A view is refreshed only if ReadFlag reports its flag.
void CTonwertDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    if (page_flags::ReadFlag(text, "AutoContrast", &m_bAutoContrast)) {
        SetButtonStateSet("ButtonAutocon", m_bAutoContrast);
        if (GetPageObjects() != nullptr)
            GetPageObjects()->ButtonSetState(
                "ButtonAutoconRGB", m_bAutoContrast ? page_flags::kButtonEnabled : page_flags::kButtonDisabled);
        UpdateContrastView();
    }
    if (page_flags::ReadFlag(text, "AutoContrastRGB", &m_bAutoContrastRgb)) {
        SetButtonStateSet("ButtonAutoconRGB", m_bAutoContrastRgb);
        UpdateContrastView();
    }
    if (page_flags::ReadFlag(text, "AutoTone", &m_bAutoTone)) {
        SetButtonStateSet("ButtonAutoton", m_bAutoTone);
        UpdateToneView();
    }
    // The full text goes to hidden sliders as well, since each was built with its own key.
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->SetFromText(text);
}

// Sends the three modes ahead of the slider values. The longest mode text has 15 + 18 + 11 = 44
// characters, well within the buffer.
void CTonwertDialog::ApplyToFilters() {
    NotifyIfModified();
    char text[128];
    std::snprintf(text, sizeof text, "AutoContrast=%d,AutoContrastRGB=%d,AutoTone=%d,", m_bAutoContrast ? 1 : 0,
                  m_bAutoContrastRgb ? 1 : 0, m_bAutoTone ? 1 : 0);
    SendToFilters(text);
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->Reapply();
}

// Leaves the buffer untouched when it is null or the length is not positive. The text is gathered
// in a growing string, so the caller's length matters only at the final copy.
void CTonwertDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    WyString text;
    text.Format("AutoContrast=%d,AutoContrastRGB=%d,AutoTone=%d,", m_bAutoContrast ? 1 : 0, m_bAutoContrastRgb ? 1 : 0,
                m_bAutoTone ? 1 : 0);
    for (int which = 0; which < kSliderCount; ++which) {
        text += page_flags::SliderEntry(m_pSliders[which]);
        // The entries keep their separators as the filter's readers expect
        // them: a comma only after Hi and Addhi (keys are found by name).
        if (which == kHi || which == kAddHi) text += ",";
    }
    sliderpage::CopyWholeText(text, buffer, length);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Tonwert, CTonwertDialog);
