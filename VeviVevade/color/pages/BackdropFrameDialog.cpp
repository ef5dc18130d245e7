/*
 * Runs a settings page that edits a frame's two sizes, radius, position, colour and a transparency
 * slider. Arrow buttons and typing change the edit fields first; the numbers are then read back
 * from the fields, stored in members and sent to the filters. The two size fields serve two modes,
 * so Value and Key choose the member and the parameter name by m_bBorderMode, and the mode must be
 * right before either is used. The slider exists between ShowPageObjects and HidePageObjects,
 * while the other values outlive hiding. Parameter texts pass through SetParameters inwards and
 * ValuesText outwards.
 */
#include "VeviVevade/color/pages/BackdropFrameDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageFlagText.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kHorizontalField = "EditTextZahlBorderhori";
constexpr const char* kVerticalField = "EditTextZahlBorderverti";
constexpr const char* kPositionHorizontalField = "EditTextZahlPoscorhori";
constexpr const char* kPositionVerticalField = "EditTextZahlPoscorverti";
constexpr const char* kBackdropFrameSliderField = "EditTextZahlSlider";

using page_names::Is;

}  // namespace

// The arrow buttons of the number fields. A stem plus "Left" or "Right" is the button and its
// release command, and a further "Down" is the step command. A null stem stands for
// m_page.radiusButton, which users of the table must put in. The order is also the order in which
// typed fields are taken over.
const CBackdropFrameDialog::Arrowed CBackdropFrameDialog::kArrowed[5] = {
    {Field::kHorizontal, "ButtonBorderHori"},
    {Field::kVertical, "ButtonBorderVerti"},
    {Field::kRadius, nullptr},  // the page's own stem
    {Field::kPositionHorizontal, "ButtonPosCorHori"},
    {Field::kPositionVertical, "ButtonPosCorVerti"},
};

// Both frame widths start from the same page value, and the colour from the page's start colour.
CBackdropFrameDialog::CBackdropFrameDialog(const BackdropFramePage& page)
    : m_page(page), m_nBorderHorizontal(page.startBorder), m_nBorderVertical(page.startBorder), m_color(page.start) {
    SetPageFacts({page.pageFile, page.pageClass, page.width, page.height, page.scripts});
}

// The slider's destructor switches its buttons off through the page objects, so it is deleted
// here, while the base class is still intact.
CBackdropFrameDialog::~CBackdropFrameDialog() { DeleteSlider(); }

void CBackdropFrameDialog::DeleteSlider() {
    delete m_pSlider;
    // The null tells OnRunLoop, OnKey, SetParameters and OnCommand that there is no slider to
    // serve.
    m_pSlider = nullptr;
}

const char* CBackdropFrameDialog::FieldName(Field field) const {
    switch (field) {
        case Field::kHorizontal: return kHorizontalField;
        case Field::kVertical: return kVerticalField;
        case Field::kRadius: return m_page.radiusField;
        case Field::kPositionHorizontal: return kPositionHorizontalField;
        case Field::kPositionVertical: return kPositionVerticalField;
    }
    return "";
}

// Returns a reference, so callers can also store through it. For the sizes it is bound to the mode
// at the time of the call: after a mode switch the same field means the other member, and the pair
// of the mode just left keeps its numbers.
int& CBackdropFrameDialog::Value(Field field) {
    switch (field) {
        case Field::kHorizontal: return m_bBorderMode ? m_nBorderHorizontal : m_nTotalHorizontal;
        case Field::kVertical: return m_bBorderMode ? m_nBorderVertical : m_nTotalVertical;
        case Field::kRadius: return m_nRadius;
        case Field::kPositionHorizontal: return m_nPositionHorizontal;
        case Field::kPositionVertical: return m_nPositionVertical;
    }
    return m_nRadius;
}

// Must choose by the same mode as Value: a 12 in the horizontal field goes out as "Borderhori=12"
// in border mode and as "TotalHori=12" otherwise.
const char* CBackdropFrameDialog::Key(Field field) const {
    switch (field) {
        case Field::kHorizontal: return m_bBorderMode ? "Borderhori" : "TotalHori";
        case Field::kVertical: return m_bBorderMode ? "Borderverti" : "TotalVerti";
        case Field::kRadius: return "Radius";
        case Field::kPositionHorizontal: return "Poscorhori";
        case Field::kPositionVertical: return "Poscorverti";
    }
    return "";
}

// Without page objects, or when the text does not start with a number, the result is 0; an emptied
// field therefore counts as 0.
int CBackdropFrameDialog::ReadNumberField(const char* name) {
    char text[101] = {};
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextGet(name, text, 100);
    // The last character is set again after the call, so the text ends inside the array even when
    // all 100 characters were filled.
    text[100] = '\0';
    return ReadTypedNumber(text).value_or(0);
}

void CBackdropFrameDialog::WriteNumberField(const char* name, int value) {
    if (GetPageObjects() == nullptr) return;
    // The longest 32-bit number, "-2147483648", takes 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    GetPageObjects()->EditTextSet(name, text);
}

// Looks at the radius field, not at m_nRadius. A negative number there is replaced by 0 in the
// filters, the member and the field, and true tells LimitSize that this happened.
bool CBackdropFrameDialog::CheckRadius() {
    if (ReadNumberField(m_page.radiusField) >= 0) return false;
    BeginUpdate();
    SendParameter("Radius", 0);
    EndUpdate();
    m_nRadius = 0;
    WriteNumberField(m_page.radiusField, 0);
    UpdateApplyButton();
    return true;
}

// Clamps the caller's variable in place: in border mode -70 becomes -50, in total mode 0 becomes
// 1, and both modes stop at 1000. RefreshSizeFields passes the stored member itself, so that one
// is changed; the other callers pass a local copy, and the member stays as it was.
void CBackdropFrameDialog::LimitSize(Field field, int& value) {
    value = m_bBorderMode ? std::clamp(value, -50, 1000) : std::clamp(value, 1, 1000);
    if (!CheckRadius()) return;
    // The size field is drawn again with the value the page keeps.
    const int stored = Value(field);
    // Writing stored + 1 first makes the text differ, so the second write is a real change even if
    // the field already showed the stored number.
    WriteNumberField(FieldName(field), stored + 1);
    WriteNumberField(FieldName(field), stored);
}

// Brings the fields in line with the mode now set, limiting the stored sizes on the way. Call it
// after m_bBorderMode has changed, or the old pair is written again.
void CBackdropFrameDialog::RefreshSizeFields() {
    for (Field field : {Field::kHorizontal, Field::kVertical}) {
        LimitSize(field, Value(field));
        WriteNumberField(FieldName(field), Value(field));
    }
    WriteNumberField(kPositionHorizontalField, m_nPositionHorizontal);
    WriteNumberField(kPositionVerticalField, m_nPositionVertical);
}

// Steps the text in the field and nothing else: no member is set, and the stepped value is not
// sent until the button's release command reaches SendField. Holding a button thus runs through
// many numbers but sends the last one. The position fields have no limit here; a radius of 0
// stepped by -1 stays 0.
void CBackdropFrameDialog::StepField(Field field, int delta) {
    int value = ReadNumberField(FieldName(field)) + delta;
    if (field == Field::kHorizontal || field == Field::kVertical) {
        LimitSize(field, value);
    } else if (field == Field::kRadius) {
        value = std::max(value, 0);
    }
    WriteNumberField(FieldName(field), value);
}

void CBackdropFrameDialog::SendInPair(const char* key, int value) {
    BeginUpdate();
    SendParameter(key, value);
    EndUpdate();
}

// Takes over what StepField left in the field, sending it before the member is set.
void CBackdropFrameDialog::SendField(Field field) {
    int value = ReadNumberField(FieldName(field));
    SendInPair(Key(field), value);
    Value(field) = value;
    UpdateApplyButton();
    // For the size fields the limit runs for its radius check only.
    if (field == Field::kHorizontal || field == Field::kVertical) LimitSize(field, value);
}

// Compares the field with the stored value and leaves before any update begins when they agree, so
// untouched fields send nothing.
void CBackdropFrameDialog::TakeTypedField(Field field) {
    int value = ReadNumberField(FieldName(field));
    if (value == Value(field)) return;
    const bool radius = field == Field::kRadius;
    // A typed radius of -5 is taken as 0: the member becomes 0, the field is rewritten from "-5"
    // to "0", and the filters get 0.
    const int taken = radius ? std::max(value, 0) : value;
    BeginUpdate();
    NotifyIfModified();
    Value(field) = taken;
    if (taken != value) WriteNumberField(FieldName(field), taken);
    SendParameter(Key(field), taken);
    UpdateApplyButton();
    EndUpdate();
    // This can reset a negative radius field before the loop in OnRunLoop reaches the radius,
    // which then finds 0 in both places and returns.
    if (field == Field::kHorizontal || field == Field::kVertical) LimitSize(field, value);
}

void CBackdropFrameDialog::SwitchMode(bool border) {
    // Pressing the button of the mode already set must not toggle it off, so this case ends here.
    if (m_bBorderMode == border) return;
    BeginUpdate();
    if (border) {
        // The toggle call is handed the flag itself, and the other button's state is then derived
        // from the flag, which keeps the two buttons opposite.
        ToggleButtonStateSet("ButtonBordersize", &m_bBorderMode);
        SetButtonStateSet("ButtonObjectsize", !m_bBorderMode);
    } else {
        m_bBorderMode = false;
        SetButtonStateSet("ButtonBordersize", false);
        SetButtonStateSet("ButtonObjectsize", true);
    }
    // The sizes are refreshed after the flag has changed, because Value now points at the other
    // pair, and before the new mode is sent. A radius reset in between opens its own update pair
    // inside this one.
    RefreshSizeFields();
    SendParameter("BordersizeOn", m_bBorderMode ? 1 : 0);
    EndUpdate();
}

void CBackdropFrameDialog::LoadPagePictures() {
    // Nothing of the box is kept: its constructor and destructor do all the work within this
    // function.
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, m_page.prefix);
}

void CBackdropFrameDialog::ShowPageObjects() {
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
        // Without an answer the page keeps its own colour. This must come before the swatch is
        // updated further down, or the swatch would show the old colour.
        if (answered != 0) m_color = PageColor::Unpack(packed);
    }
    // Showing the page twice in a row would otherwise leak the first slider.
    DeleteSlider();
    // The new slider starts at 0 each time the page is shown; its real value arrives with
    // SetParameters.
    m_pSlider =
        new ParameterSlider("ButtonSlider", "SliderDrag", kBackdropFrameSliderField, "DragGroupSlider", "Transparency",
                            objects, this, 0, 100, 0, true, false, "bu_plus_clk", "bu_minus_clk", "bu_plus_dwnrep",
                            "bu_minus_dwnrep", ParameterSlider::kLinear, m_page.sliderPlus, m_page.sliderMinus, 1.0);
    sliderpage::ShowPageFrame(objects);
    if (m_page.modeButtons) {
        objects->ButtonOn("ButtonBordersize");
        objects->ButtonOn("ButtonObjectsize");
    }
    objects->ButtonOn("ButtonColor");
    const std::string radiusStem = m_page.radiusButton;
    for (const Arrowed& arrowed : kArrowed) {
        const std::string stem = arrowed.stem != nullptr ? arrowed.stem : radiusStem;
        objects->ButtonOn((stem + "Left").c_str());
        objects->ButtonOn((stem + "Right").c_str());
    }
    for (const auto& label : m_page.labels) {
        // The first null name ends the label table, so unused places must come last.
        if (label[0] == nullptr) break;
        sliderpage::SetLocalizedText(objects, label[0], label[1]);
    }
    // The two size fields show the frame widths whatever the mode, until
    // the filters' text is read.
    const std::pair<const char*, int> fields[] = {{kVerticalField, m_nBorderVertical},
                                                  {m_page.radiusField, m_nRadius},
                                                  {kPositionHorizontalField, m_nPositionHorizontal},
                                                  {kPositionVerticalField, m_nPositionVertical},
                                                  {kHorizontalField, m_nBorderHorizontal}};
    for (const auto& [field, value] : fields) objects->EditTextOn(field);
    for (const auto& [field, value] : fields) WriteNumberField(field, value);
    if (m_page.modeButtons) {
        SetButtonStateSet("ButtonBordersize", m_bBorderMode);
        SetButtonStateSet("ButtonObjectsize", !m_bBorderMode);
    }
    // The swatch is opened with its pictures before the colour is put into it; HidePageObjects
    // closes it again.
    m_swatch.Open(objects, m_page.swatchPicture, m_page.swatchSource);
    objects->ObjectOn(m_page.swatchObject);
    m_swatch.Update(m_color);
    // Switched off first, so that the object is switched on anew even when it was already on.
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CBackdropFrameDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    // The slider goes while the page objects are still in use, since its destructor switches its
    // buttons off through them.
    DeleteSlider();
    sliderpage::HidePageFrame(objects);
    if (m_page.modeButtons) {
        objects->ButtonOff("ButtonBordersize");
        objects->ButtonOff("ButtonObjectsize");
    }
    objects->ButtonOff("ButtonColor");
    const std::string radiusStem = m_page.radiusButton;
    for (const Arrowed& arrowed : kArrowed) {
        const std::string stem = arrowed.stem != nullptr ? arrowed.stem : radiusStem;
        objects->ButtonOff((stem + "Left").c_str());
        objects->ButtonOff((stem + "Right").c_str());
    }
    for (const auto& label : m_page.labels) {
        if (label[0] == nullptr) break;
        objects->TextSet(label[0], "");
    }
    const std::pair<const char*, const char*> pairs[] = {
        {"TextZahlBorderhori", kHorizontalField},         {"TextZahlBorderverti", kVerticalField},
        {m_page.radiusText, m_page.radiusField},          {"TextZahlSlider", kBackdropFrameSliderField},
        {"TextZahlPoscorhori", kPositionHorizontalField}, {"TextZahlPoscorverti", kPositionVerticalField}};
    for (const auto& [text, field] : pairs) {
        objects->TextSet(text, "");
        objects->EditTextOff(field);
    }
    objects->ObjectOff(m_page.swatchObject);
    m_swatch.Close();
}

void CBackdropFrameDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
    // OnCommand merely notes that something was typed; the fields are read here, on the next pass.
    // The note does not say which field it was, so all five are compared, and the unchanged ones
    // drop out in TakeTypedField.
    if (!m_bTyped) return;
    for (const Arrowed& arrowed : kArrowed) TakeTypedField(arrowed.field);
    m_bTyped = false;
}

void CBackdropFrameDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
}

void CBackdropFrameDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    int value = 0;
    // The mode is read before the sizes, because the loop below decides by it which pair is shown.
    // A key that is missing from the text leaves its value alone.
    if (page_flags::ReadNumber(text, "BordersizeOn", &value)) {
        m_bBorderMode = value != 0;
        if (m_page.modeButtons) {
            SetButtonStateSet("ButtonBordersize", m_bBorderMode);
            SetButtonStateSet("ButtonObjectsize", !m_bBorderMode);
        }
    }
    struct Size {
        const char* key;
        int* stored;
        bool border;  // shown in border mode (else in total mode)
        const char* field;
    };
    const Size sizes[] = {{"Borderhori", &m_nBorderHorizontal, true, kHorizontalField},
                          {"Borderverti", &m_nBorderVertical, true, kVerticalField},
                          {"TotalHori", &m_nTotalHorizontal, false, kHorizontalField},
                          {"TotalVerti", &m_nTotalVertical, false, kVerticalField}};
    for (const Size& size : sizes) {
        if (!page_flags::ReadNumber(text, size.key, &value) || value == *size.stored) continue;
        *size.stored = value;
        // Both pairs are stored, but a changed number reaches the field just when its pair belongs
        // to the current mode: with "BordersizeOn=0", a new Borderhori is kept unseen while a new
        // TotalHori is written into the shared field.
        if (size.border == m_bBorderMode) WriteNumberField(size.field, value);
    }
    if (page_flags::ReadNumber(text, "Radius", &value) && value != m_nRadius) {
        m_nRadius = value;
        WriteNumberField(m_page.radiusField, value);
    }
    if (ReadPageColor(text, "Red", "Green", "Blue", &m_color)) m_swatch.Update(m_color);
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
    // These two members do not depend on the mode, so Value can be used for them directly.
    const std::pair<const char*, Field> positions[] = {{"Poscorhori", Field::kPositionHorizontal},
                                                       {"Poscorverti", Field::kPositionVertical}};
    for (const auto& [key, field] : positions) {
        if (!page_flags::ReadNumber(text, key, &value) || value == Value(field)) continue;
        Value(field) = value;
        WriteNumberField(FieldName(field), value);
    }
}

WyString CBackdropFrameDialog::ValuesText() const {
    // With 32-bit numbers the text takes at most 224 characters, so it is never cut here.
    char text[512];
    // The comma at the end is needed: GetParameters puts the slider's entry straight behind this
    // text. ApplyToFilters sends the same text without that entry and lets the slider send its own
    // value.
    std::snprintf(text, sizeof text,
                  "BordersizeOn=%d,Borderhori=%d,Borderverti=%d,TotalHori=%d,TotalVerti=%d,Radius=%d,Blue=%d,"
                  "Green=%d,Red=%d,Poscorhori=%d,Poscorverti=%d,",
                  m_bBorderMode ? 1 : 0, m_nBorderHorizontal, m_nBorderVertical, m_nTotalHorizontal, m_nTotalVertical,
                  m_nRadius, m_color.blue, m_color.green, m_color.red, m_nPositionHorizontal, m_nPositionVertical);
    return text;
}

void CBackdropFrameDialog::GetParameters(char* buffer, int length) {
    // Never a partial text: the whole or nothing.
    sliderpage::CopyValuesAndSlider(ValuesText(), m_pSlider, buffer, length);
}

void CBackdropFrameDialog::ApplyToFilters() { sliderpage::ApplyValuesAndSlider(*this, ValuesText(), m_pSlider); }

void CBackdropFrameDialog::OnCommand(const char* name) {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (Is(name, "ButtonClose")) {
        // The picker is closed first, because after Close the members may no longer exist.
        ClosePicker(dispatcher, m_page.colorDispatcher);
        Close();  // may destroy the page
        return;
    }
    if (Is(name, "ButtonColor")) {
        OpenPicker(dispatcher, m_page.colorDispatcher);
        return;
    }
    // On a page without mode buttons these two names are not handled here and run on to the
    // comparisons below.
    if (m_page.modeButtons && (Is(name, "ButtonBordersize") || Is(name, "ButtonObjectsize"))) {
        SwitchMode(Is(name, "ButtonBordersize"));
        return;
    }
    if (Is(name, "ed_entered")) {
        m_bTyped = true;
    } else {
        const std::string command = name;
        // Whole names are compared, so "ButtonBorderHoriLeftDown" steps by -1 and
        // "ButtonBorderHoriLeft" sends the result, without one being taken for the other. The
        // first match ends the search; the slider is still offered the name afterwards.
        for (const Arrowed& arrowed : kArrowed) {
            const std::string stem = arrowed.stem != nullptr ? arrowed.stem : m_page.radiusButton;
            if (command == stem + "LeftDown") {
                StepField(arrowed.field, -1);
            } else if (command == stem + "RightDown") {
                StepField(arrowed.field, +1);
            } else if (command == stem + "Left" || command == stem + "Right") {
                SendField(arrowed.field);
            } else {
                continue;
            }
            break;
        }
    }
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);  // reacts only to its own names
}

bool CBackdropFrameDialog::OnMessage(IAnimMessageStruct* event) {
    switch (event->message) {
        // The beginning and the end of a pick open and close one update, so the colour changes
        // that arrive in between fall inside it. Each begin needs its end.
        case ColorPickerEvent::kPickBegins: BeginUpdate(); return true;
        case ColorPickerEvent::kPickEnds: EndUpdate(); return true;
        // The counterpart of the question in ShowPageObjects: here the page is asked and gives its
        // current colour.
        case ColorPickerEvent::kAskColor: AnswerColorAsk(event, m_color); return true;
        case ColorPickerEvent::kColorChanged:
            AdoptPickedColor(*this, static_cast<uint32_t>(event->data), "Red", "Green", "Blue", false, &m_color,
                             &m_swatch);
            return true;
        case FilterDialogEvent::kCloseBroadcast:
            if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
            // Nothing of the page is touched after Close, and false reports the broadcast as not
            // consumed.
            return false;
        default: return false;
    }
}

HRESULT CBackdropFrameDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) {
    // Just the context help is answered here; other names, and a null name, go to the base class.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
