/*
 * Turns two colours and one slider value into key=value text for the connected filters, and keeps
 * the page's swatches in step with them. Values arrive by three paths: SetParameters parses a
 * filter's text, the slider reacts to commands, keys and the run loop, and picker events reach
 * OnMessage. Colour events from the picker change nothing until OpenPicker has set the selector.
 * The slider exists just between ShowPageObjects and HidePageObjects while the colours outlast
 * both, so GetParameters and ApplyToFilters build on ColorText and hand on a slider pointer that
 * may be null.
 */
#include "VeviVevade/color/pages/DuoColorDialog.h"

#include <cstdio>
#include <cstring>

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kDuoColorPageFile = "DuoColor.Page";
constexpr const char* kDuoColorPageClass = "DuoColorPage";
constexpr const char* kDuoColorPicturePrefix = "duocolor_";
constexpr const char* kDuoColorEditField = "EditTextZahlIntensity";
// Both names are requested in OpenPicker, then looked up and unrequested in OnCommand, so the
// three places must keep using the same strings.
constexpr const char* kDarkDispatcher = "DuoColorDialog";
constexpr const char* kBrightDispatcher = "DuoColorDialog2";
constexpr int kDuoColorWidth = 231;
constexpr int kDuoColorHeight = 217;

// The class's page script and sequence script, read on first use.
PageScriptCache g_duoColorScripts;

using page_names::Is;

}  // namespace

CDuoColorDialog::CDuoColorDialog() {
    SetPageFacts({kDuoColorPageFile, kDuoColorPageClass, kDuoColorWidth, kDuoColorHeight, &g_duoColorScripts});
}

// After HidePageObjects the pointer is null and the delete does nothing; it frees the slider of a
// page destroyed while still shown.
CDuoColorDialog::~CDuoColorDialog() { delete m_pSlider; }

void CDuoColorDialog::LoadPagePictures() {
    // Constructing the box is the whole job: no method is called on it, and it is destroyed when
    // the function returns.
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kDuoColorPicturePrefix);
}

void CDuoColorDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // A second show without a hide in between would otherwise leak the earlier slider.
    delete m_pSlider;
    m_pSlider = new ParameterSlider("ButtonSliderIntensity", "SliderDragIntensity", kDuoColorEditField,
                                    "DragGroupSliderIntensity", "Intensity", objects, this, 0, 100, 100, true, false,
                                    "bu_plusintensity_clk", "bu_minusintensity_clk", "bu_plusintensity_dwnrep",
                                    "bu_minusintensity_dwnrep", ParameterSlider::kLinear, "duocolor_bu_plusintensity",
                                    "duocolor_bu_minusintensity", 1.0);
    sliderpage::ShowPageFrame(objects);
    objects->ButtonOn("ButtonColor");
    objects->ButtonOn("ButtonColor2");
    const std::pair<const char*, const char*> texts[] = {{"TextHeader", "IDS_DUOCOLOR_HEADER"},
                                                         {"TextIntensity", "IDS_DUOCOLOR_INTENSITY"},
                                                         {"TextColor", "IDS_DUOCOLOR_COLOR"},
                                                         {"TextColor2", "IDS_DUOCOLOR_COLOR2"}};
    for (const auto& [text, key] : texts) sliderpage::SetLocalizedText(objects, text, key);
    // Each swatch is opened before it gets its colour. The stored colour is used, so a page hidden
    // and shown again comes back with the last choice, not with the initial black and white.
    m_brightSwatch.Open(objects, "duocolor_FarbfeldPicture2", "duocolor_farbfeld2");
    objects->ObjectOn("ObjectFarbfeld2");
    m_brightSwatch.Update(m_bright);
    m_darkSwatch.Open(objects, "duocolor_FarbfeldPicture", "duocolor_farbfeld1");
    objects->ObjectOn("ObjectFarbfeld");
    m_darkSwatch.Update(m_dark);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CDuoColorDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    delete m_pSlider;
    // The null stops OnRunLoop, OnKey, OnCommand and SetParameters from using the deleted slider
    // while the page is hidden.
    m_pSlider = nullptr;
    sliderpage::HidePageFrame(objects);
    objects->ButtonOff("ButtonColor");
    objects->ButtonOff("ButtonColor2");
    for (const char* text : {"TextHeader", "TextIntensity", "TextColor", "TextColor2", "TextZahlIntensity"})
        objects->TextSet(text, "");
    objects->EditTextOff(kDuoColorEditField);
    objects->ObjectOff("ObjectFarbfeld");
    objects->ObjectOff("ObjectFarbfeld2");
    m_darkSwatch.Close();
    m_brightSwatch.Close();
}

void CDuoColorDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
}

void CDuoColorDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
}

void CDuoColorDialog::SetParameters(const char* text) {
    // The colours are read independently: each swatch is updated only if the read of its own three
    // keys returns true.
    if (ReadPageColor(text, "ColorRed", "ColorGreen", "ColorBlue", &m_dark)) m_darkSwatch.Update(m_dark);
    if (ReadPageColor(text, "Red2", "Green2", "Blue2", &m_bright)) m_brightSwatch.Update(m_bright);
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
}

WyString CDuoColorDialog::ColorText() const {
    // The size leaves ample room: with all six values at 255 the text has 72 characters, and even
    // six 11-character ints would give 120 plus the terminator. The comma at the end lets a
    // further pair follow directly.
    char text[160];
    std::snprintf(text, sizeof text, "ColorBlue=%d,ColorGreen=%d,ColorRed=%d,Blue2=%d,Green2=%d,Red2=%d,", m_dark.blue,
                  m_dark.green, m_dark.red, m_bright.blue, m_bright.green, m_bright.red);
    return text;
}

void CDuoColorDialog::GetParameters(char* buffer, int length) {
    // Never a partial text: the whole or nothing.
    sliderpage::CopyValuesAndSlider(ColorText(), m_pSlider, buffer, length);
}

// Uses the same ColorText as GetParameters, so a key changed there changes in both.
void CDuoColorDialog::ApplyToFilters() { sliderpage::ApplyValuesAndSlider(*this, ColorText(), m_pSlider); }

void CDuoColorDialog::OpenPicker(Picking picking, const char* handedOver) {
    // Stored before the picker is contacted, so a kAskColor that arrives while it opens already
    // finds the right colour. Without a dispatcher the selector still changes, but no picker is
    // asked to open.
    m_nPicking = picking;
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (dispatcher == nullptr) return;
    LONG id = 0;
    // The ids written here are not read afterwards; SendToPicker is given the dispatcher's name
    // instead.
    for (const char* name : {kPickingPageDispatcher, kDarkDispatcher, kBrightDispatcher})
        dispatcher->Request(name, &id);
    SendToPicker(dispatcher, ColorPickerEvent::kOpenPicker, handedOver);
}

void CDuoColorDialog::OnCommand(const char* name) {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (Is(name, "ButtonClose")) {
        if (dispatcher != nullptr) {
            LONG host = 0;
            dispatcher->GetDispatcher(kPickerHostDispatcher, &host);
            // Either dispatcher may have been handed over at opening, so the host gets a close
            // event for both ids. The ids are looked up by name, hence before the names are
            // unrequested below.
            for (const char* own : {kDarkDispatcher, kBrightDispatcher}) {
                LONG id = 0;
                dispatcher->GetDispatcher(own, &id);
                LONG reply = 0;
                dispatcher->SendEventValue(host, ColorPickerEvent::kClosePicker, id, &reply);
            }
            bool done = false;
            for (const char* own : {kPickingPageDispatcher, kDarkDispatcher, kBrightDispatcher})
                dispatcher->Unrequest(own, &done);
        }
        Close();  // may destroy the page
        // No member may be touched after Close, so the branch must leave here and not fall through
        // to the slider call.
        return;
    }
    // The dark colour's button hands over the second dispatcher's id and the
    // bright colour's the first's; the page tells the colours apart by its
    // selector alone, since both dispatchers deliver to it.
    if (Is(name, "ButtonColor")) {
        OpenPicker(kDark, kBrightDispatcher);
        return;
    }
    if (Is(name, "ButtonColor2")) {
        OpenPicker(kBright, kDarkDispatcher);
        return;
    }
    // Whatever is left goes to the slider, which was given its command names, such as
    // "bu_plusintensity_clk", in ShowPageObjects.
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
}

bool CDuoColorDialog::OnMessage(IAnimMessageStruct* event) {
    switch (event->message) {
        case ColorPickerEvent::kPickBegins: BeginUpdate(); return true;
        case ColorPickerEvent::kPickEnds: EndUpdate(); return true;
        case ColorPickerEvent::kAskColor:
            // Before the first use of a picker button there is no colour to answer with; the event
            // still counts as handled.
            if (m_nPicking != kNone) AnswerColorAsk(event, m_nPicking == kDark ? m_dark : m_bright);
            return true;
        case ColorPickerEvent::kColorChanged: {
            if (m_nPicking == kNone) return true;
            const bool dark = m_nPicking == kDark;
            // Keys, colour and swatch must switch together. With kBright the picked value goes to
            // "Red2", "Green2" and "Blue2", m_bright and m_brightSwatch; a mix would show one
            // colour and send the other.
            AdoptPickedColor(*this, static_cast<uint32_t>(event->data), dark ? "ColorRed" : "Red2",
                             dark ? "ColorGreen" : "Green2", dark ? "ColorBlue" : "Blue2", true,
                             dark ? &m_dark : &m_bright, dark ? &m_darkSwatch : &m_brightSwatch);
            return true;
        }
        case FilterDialogEvent::kCloseBroadcast:
            if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
            // False in either case, and a plain constant, so nothing of the page is read after
            // Close.
            return false;
        default: return false;
    }
}

HRESULT CDuoColorDialog::CallFunction(const char* name, const char* data, void* result, int resultLength, int* status) {
    // The null test comes first because strcmp must not get a null pointer; a null name goes to
    // the base like any other unknown one.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), "HLP_DUOCOLORIZE", result, resultLength, status);
    return S_OK;
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(DuoColor, CDuoColorDialog);
