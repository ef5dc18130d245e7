/*
 * Edits one colour and one percentage, and keeps the page, the host's colour picker and the
 * filters in step. A picker button opens the picker with the id of the page's own dispatcher; the
 * picker's messages come back through OnMessage, where a new colour is stored, sent to the filters
 * and drawn in the swatch. The percentage is left to the slider, which exists only between
 * ShowPageObjects and HidePageObjects, so the methods between test it for null. The free functions
 * at the top hold no state and work on the colour, swatch and dispatcher names handed to them.
 */
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kColorAdoptionPageFile = "AdoptColor.Page";
constexpr const char* kColorAdoptionPageClass = "AdoptColorPage";
constexpr const char* kColorAdoptionPicturePrefix = "adoptcolor_";
constexpr const char* kColorAdoptionSwatchSource = "adoptcolor_farbfeld";
constexpr const char* kColorAdoptionEditField = "EditTextZahlIntensity";
constexpr int kColorAdoptionWidth = 228;
constexpr int kColorAdoptionHeight = 137;

using page_names::Is;

}  // namespace

bool ReadColorComponent(const char* text, const char* key, uint8_t* component) {
    if (text == nullptr) return false;
    // The "=" is part of the search, so a key that merely begins a longer one does not match:
    // "Red" passes over "RedShift=5".
    const std::string withSign = std::string(key) + "=";
    const char* found = std::strstr(text, withSign.c_str());
    if (found == nullptr) return false;
    // The key's first occurrence is the one just found; the scanner skips
    // its "=" and reads the number behind it.
    int32_t value = 0;
    // Without a number behind the "=" the component keeps its former value. Numbers are not
    // clamped but wrapped: 300 is stored as 44 and -1 as 255.
    if (filter_text::ReadIntAfterKey(found, key, &value) != filter_text::KeyValue::kNumber) return false;
    *component = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
    return true;
}

bool ReadPageColor(const char* text, const char* redKey, const char* greenKey, const char* blueKey, PageColor* color) {
    bool read = ReadColorComponent(text, redKey, &color->red);
    // The call stands left of the "||" so that it runs even when an earlier key was found; the
    // other way round, a text with red would leave green and blue unread.
    read = ReadColorComponent(text, greenKey, &color->green) || read;
    read = ReadColorComponent(text, blueKey, &color->blue) || read;
    return read;
}

void SendToPicker(IAnimMessageDispatcher* dispatcher, UINT message, const char* ownDispatcher) {
    LONG host = 0;
    LONG own = 0;
    // The own dispatcher's id is looked up by name at each send, so callers keep that dispatcher
    // requested around this call.
    dispatcher->GetDispatcher(kPickerHostDispatcher, &host);
    dispatcher->GetDispatcher(ownDispatcher, &own);
    LONG reply = 0;
    dispatcher->SendEventValue(host, message, own, &reply);
}

void OpenPicker(IAnimMessageDispatcher* dispatcher, const char* ownDispatcher, const char* extra) {
    if (dispatcher == nullptr) return;
    LONG id = 0;
    for (const char* name : {kPickingPageDispatcher, ownDispatcher, extra})
        if (name != nullptr) dispatcher->Request(name, &id);
    // Sent only after the requests, because the message carries the own dispatcher's id for the
    // picker to answer to.
    SendToPicker(dispatcher, ColorPickerEvent::kOpenPicker, ownDispatcher);
}

void ClosePicker(IAnimMessageDispatcher* dispatcher, const char* ownDispatcher, const char* extra) {
    if (dispatcher == nullptr) return;
    // Goes out before the dispatchers are given back, while the own one is still held and its id
    // can be looked up.
    SendToPicker(dispatcher, ColorPickerEvent::kClosePicker, ownDispatcher);
    bool done = false;
    for (const char* name : {kPickingPageDispatcher, ownDispatcher, extra})
        if (name != nullptr) dispatcher->Unrequest(name, &done);
}

void AnswerColorAsk(IAnimMessageStruct* event, const PageColor& color) {
    if (event->GetData() == nullptr) return;
    const uint32_t packed = color.Packed();
    // Copies four bytes, so the event's data must have room for a whole packed colour; only null
    // is tested above.
    std::memcpy(event->GetData(), &packed, sizeof packed);
}

void AdoptPickedColor(CFilterDialog& page, uint32_t packed, const char* redKey, const char* greenKey,
                      const char* blueKey, bool postsRefresh, PageColor* color, ColorSwatch* swatch) {
    const PageColor picked = PageColor::Unpack(packed);
    // A repeat of the current colour ends here, with no parameters sent and no refresh posted.
    if (picked == *color) return;
    *color = picked;
    page.SendParameter(redKey, color->red);
    page.SendParameter(greenKey, color->green);
    page.SendParameter(blueKey, color->blue);
    swatch->Update(*color);
    page.UpdateApplyButton();
    IAnimMessageDispatcher* dispatcher = page.GetDispatcher();
    // The values have already gone out by now; a missing dispatcher costs only the refresh.
    if (postsRefresh && dispatcher != nullptr) {
        LONG id = 0;
        dispatcher->GetDispatcher(kFilterDialogDispatcher, &id);
        dispatcher->PostEventValue(id, FilterDialogEvent::kRefresh, 0);
    }
}

CColorAdoptionDialog::CColorAdoptionDialog(const ColorAdoptionPage& page) : m_page(page), m_color(page.start) {
    SetPageFacts(
        {kColorAdoptionPageFile, kColorAdoptionPageClass, kColorAdoptionWidth, kColorAdoptionHeight, page.scripts});
}

CColorAdoptionDialog::~CColorAdoptionDialog() { delete m_pSlider; }

void CColorAdoptionDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr,
                       kColorAdoptionPicturePrefix);
}

void CColorAdoptionDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (dispatcher != nullptr) {
        LONG id = 0;
        dispatcher->Request(kRoomChangedDispatcher, &id);
        // An open picker answers with its colour, which the page takes over.
        LONG picker = 0;
        dispatcher->GetDispatcher(kOpenPickerDispatcher, &picker);
        uint32_t packed = 0;
        LONG answered = 0;
        dispatcher->SendEventData(picker, ColorPickerEvent::kAskColor, &packed, sizeof packed, &answered);
        // Taken over before the swatch is drawn below, so the swatch shows the picker's colour.
        // Without an answer the page keeps its own. Nothing is sent to the filters here.
        if (answered != 0) m_color = PageColor::Unpack(packed);
    }
    // Covers a second showing without a hiding in between, which would otherwise leak the first
    // slider.
    delete m_pSlider;
    // Each showing builds a new slider from the record's start value with the range 0 to 100,
    // whereas the colour is carried over in m_color.
    m_pSlider = new ParameterSlider("ButtonSliderIntensity", "SliderDragIntensity", kColorAdoptionEditField,
                                    "DragGroupSliderIntensity", m_page.sliderKey, objects, this, 0, 100,
                                    m_page.sliderStart, true, false, "bu_plusintensity_clk", "bu_minusintensity_clk",
                                    "bu_plusintensity_dwnrep", "bu_minusintensity_dwnrep", ParameterSlider::kLinear,
                                    "adoptcolor_bu_plusintensity", "adoptcolor_bu_minusintensity", 1.0);
    sliderpage::ShowPageFrame(objects);
    objects->ButtonOn("ButtonColor");
    const std::pair<const char*, const char*> texts[] = {{"TextHeader", m_page.headerKey},
                                                         {"TextIntensity", m_page.sliderLabelKey},
                                                         {"TextColor", m_page.colorLabelKey}};
    for (const auto& [text, key] : texts) sliderpage::SetLocalizedText(objects, text, key);
    m_swatch.Open(objects, m_page.swatchPicture, kColorAdoptionSwatchSource);
    objects->ObjectOn(m_page.swatchObject);
    m_swatch.Update(m_color);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CColorAdoptionDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    delete m_pSlider;
    // Cleared so that a later run-loop turn, key, command or parameter text skips the slider, and
    // so that the destructor does not delete it twice.
    m_pSlider = nullptr;
    sliderpage::HidePageFrame(objects);
    objects->ButtonOff("ButtonColor");
    for (const char* text : {"TextHeader", "TextIntensity", "TextColor", "TextZahlIntensity"})
        objects->TextSet(text, "");
    objects->EditTextOff(kColorAdoptionEditField);
    objects->ObjectOff(m_page.swatchObject);
    m_swatch.Close();
}

void CColorAdoptionDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
}

void CColorAdoptionDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
}

void CColorAdoptionDialog::SetParameters(const char* text) {
    // A text naming only one component changes that one and keeps the other two; one naming none
    // leaves the swatch alone.
    if (ReadPageColor(text, m_page.redKey, m_page.greenKey, m_page.blueKey, &m_color)) m_swatch.Update(m_color);
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
}

WyString CColorAdoptionDialog::ColorText() const {
    char text[128];
    // Blue comes first and red last: red 255, green 128, blue 0 gives 0, 128, 255 behind their
    // keys. The closing comma lets another pair follow directly. Text beyond 127 characters would
    // be cut off.
    std::snprintf(text, sizeof text, "%s=%d,%s=%d,%s=%d,", m_page.blueKey, m_color.blue, m_page.greenKey, m_color.green,
                  m_page.redKey, m_color.red);
    return text;
}

void CColorAdoptionDialog::GetParameters(char* buffer, int length) {
    // Never a partial text: the whole or nothing.
    sliderpage::CopyValuesAndSlider(ColorText(), m_pSlider, buffer, length);
}

void CColorAdoptionDialog::ApplyToFilters() { sliderpage::ApplyValuesAndSlider(*this, ColorText(), m_pSlider); }

void CColorAdoptionDialog::OnCommand(const char* name) {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (Is(name, "ButtonClose")) {
        // The picker is closed first because this needs the dispatcher and the record's name,
        // which must not be touched once Close has run; hence also the return right after it.
        ClosePicker(dispatcher, m_page.colorDispatcher);
        Close();  // may destroy the page
        return;
    }
    if (Is(name, "ButtonColor")) {
        OpenPicker(dispatcher, m_page.colorDispatcher);
        return;
    }
    // Names the page does not know itself are offered to the slider, which picks out those of its
    // own buttons.
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
}

bool CColorAdoptionDialog::OnMessage(IAnimMessageStruct* event) {
    switch (event->message) {
        // The picker brackets a pick with this message and kPickEnds, so BeginUpdate and EndUpdate
        // stay paired only if both are handled.
        case ColorPickerEvent::kPickBegins: BeginUpdate(); return true;
        case ColorPickerEvent::kPickEnds: EndUpdate(); return true;
        case ColorPickerEvent::kAskColor: AnswerColorAsk(event, m_color); return true;
        case ColorPickerEvent::kColorChanged:
            AdoptPickedColor(*this, static_cast<uint32_t>(event->data), m_page.redKey, m_page.greenKey, m_page.blueKey,
                             m_page.postsRefresh, &m_color, &m_swatch);
            return true;
        case FilterDialogEvent::kCloseBroadcast:
            // Nothing of the page is read after Close. The result is false even when the page
            // closes, unlike the picker messages, which are reported as handled.
            if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
            return false;
        default: return false;
    }
}

HRESULT CColorAdoptionDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) {
    // Null is tested first because strcmp must not be given it; a null name goes to the base like
    // any unknown one.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
