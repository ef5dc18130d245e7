/*
 * Runs the settings page of the shadow filter: its kind, light direction, colour, size, distance
 * and three sliders for intensity, density and blur. The page stores the first five itself and
 * sends them; the sliders are separate objects that exist while the page is shown and are handed
 * commands, keys, run loops and parameter text. Size and distance reach the filter from a released
 * step button or, after a key, from the next run loop. The colour comes from the parameter text or
 * from a colour picker, which talks to the page through OnMessage.
 */
#include "VeviVevade/color/pages/SchattenDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageFlagText.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

// LoadPagePictures loads the family under this prefix, and the lamp, swatch and slider pictures
// named below spell it out, so a change here has to be made in those names too.
constexpr const char* kSchattenPicturePrefix = "schatten_";
constexpr const char* kSwatchObject = "ObjectFarbfeld";
// The swatch's filtered picture carries the family's prefix: the pictures
// of every page live in one project.
constexpr const char* kSchattenSwatchPicture = "schatten_FarbfeldPicture";
constexpr const char* kSchattenSwatchSource = "schatten_farbfeld";
// Opening and closing the picker pass the same two names, this one and kRoomChanged, so both calls
// refer to the same page.
constexpr const char* kColorDispatcher = "SchattenDialog";
constexpr const char* kRoomChanged = "ROOMCHANGED";
constexpr const char* kSizeField = "EditTextZahlSize";
constexpr const char* kSchattenDistanceField = "EditTextZahlDist";
// These bounds hold both for typed numbers and for the held step buttons.
constexpr int kLargestSize = 50;
constexpr int kLargestDistance = 1000;

// The class's page script and sequence script, read on first use.
PageScriptCache g_schattenScripts;

// The eleven labels and their keys, in the order they are set.
constexpr std::pair<const char*, const char*> kSchattenLabels[] = {
    {"TextHeader", "IDS_SCHATTEN_HEADER"},
    {"TextRichtung", "IDS_SCHATTEN_RICHTUNG"},
    {"TextInnen", "IDS_SCHATTEN_INNEN"},
    {"TextSchlagschatten", "IDS_SCHATTEN_SCHLAGSCHATTEN"},
    {"TextBeleuchtung", "IDS_SCHATTEN_BELEUCHTUNG"},
    {"TextSchatten", "IDS_SCHATTEN_SCHATTEN"},
    {"TextDichte", "IDS_SCHATTEN_DICHTE"},
    {"TextWeich", "IDS_SCHATTEN_WEICH"},
    {"TextGroesse", "IDS_SCHATTEN_GROESSE"},
    {"TextAbstand", "IDS_SCHATTEN_ABSTAND"},
    {"TextFarbe", "IDS_SCHATTEN_FARBE"},
};

// The page's own buttons beyond the frame, in the order they are shown.
constexpr const char* kButtonsShown[] = {"ButtonBack",      "ButtonForward",  "ButtonColor",
                                         "ButtonDrop",      "ButtonInner",    "ButtonSizeLeft",
                                         "ButtonSizeRight", "ButtonDistLeft", "ButtonDistRight"};
// ... and the order they are hidden.
constexpr const char* kButtonsHidden[] = {"ButtonBack",      "ButtonForward",  "ButtonColor",
                                          "ButtonInner",     "ButtonDrop",     "ButtonSizeLeft",
                                          "ButtonSizeRight", "ButtonDistLeft", "ButtonDistRight"};

// The number fields' texts and edit fields, in the order they are emptied.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"TextZahlLight", "EditTextZahlLight"},   {"TextZahlDensity", "EditTextZahlDensity"},
    {"TextZahlBlur", "EditTextZahlBlur"},     {"TextZahlSize", kSizeField},
    {"TextZahlDist", kSchattenDistanceField},
};

using page_names::Is;

// A direction wrapped into the lamps' range: anything outside it becomes
// the given end.  Worked in 64 bits, so that a direction read from a text
// near the 32-bit limits cannot overflow on its way.
int WrapDirection(int64_t direction, int outside) {
    // Both ends, 0 and kLastDirection, count as inside.
    if (direction < 0 || direction > CShadowDialog::kLastDirection) return outside;
    return static_cast<int>(direction);
}

}  // namespace

CShadowDialog::CShadowDialog() {
    SetPageFacts({"SchattenDialog.Page", "SchattenDialogPage", 220, 380, &g_schattenScripts});
}

// Covers a page that is destroyed without having been hidden; after HidePageObjects the pointers
// are null and the deletes do nothing.
CShadowDialog::~CShadowDialog() { DeleteSliders(); }

WyString CShadowDialog::LampObject(int direction) {
    char name[32];
    // The precision pads with zeros to four digits, so direction 0 gives "ObjectLampe0000" and 900
    // gives "ObjectLampe0900". The names must match the objects of the page script.
    std::snprintf(name, sizeof name, "ObjectLampe%.4d", direction);
    return name;
}

WyString CShadowDialog::LampPicture(int direction) {
    // Pictures are numbered in tenths of the direction's units and run the opposite way, starting
    // from 900: direction 0 gives picture 90, 900 gives 0, and 1350 gives -450, which wraps to
    // 3150 and picture 315. The second remainder is needed because the first keeps the minus sign.
    const int64_t turned = ((900 - int64_t{direction}) % 3600 + 3600) % 3600;
    char name[40];
    std::snprintf(name, sizeof name, "schatten_lampe_%d", static_cast<int>(turned / 10));
    return name;
}

int CShadowDialog::StepUp(int direction) {
    // The division first drops to the multiple at or below the direction, so a value between two
    // steps lands on the next multiple. From the last direction the sum leaves the range and
    // becomes 0.
    return WrapDirection(int64_t{direction} / kDirectionStep * kDirectionStep + kDirectionStep, 0);
}

int CShadowDialog::StepDown(int direction) {
    // Also starts from the multiple at or below, so a value just above one step goes to 0, not to
    // that step. From 0 the result is negative and becomes kLastDirection.
    return WrapDirection(int64_t{direction} / kDirectionStep * kDirectionStep - kDirectionStep, kLastDirection);
}

void CShadowDialog::DeleteSliders() {
    delete m_pIntensity;
    delete m_pDensity;
    delete m_pBlur;
    // Nulling the pointers makes a second call harmless and lets the other methods tell a hidden
    // page by a null slider.
    m_pIntensity = m_pDensity = m_pBlur = nullptr;
}

void CShadowDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kSchattenPicturePrefix);
}

void CShadowDialog::LampsOff() {
    IAnimPageObjects* objects = GetPageObjects();
    if (objects == nullptr) return;
    // Goes through the whole grid of directions, so the caller need not know which lamp was lit.
    for (int direction = 0; direction <= kLastDirection; direction += kDirectionStep)
        objects->ObjectOff(LampObject(direction));
}

// Does not store the direction: callers set m_nDirection themselves. The old lamp goes out before
// the new one is lit, or two would show. The parameter is sent even without page objects.
void CShadowDialog::SetDirection(int direction) {
    LampsOff();
    SendParameter("LightDirection", direction);
    if (GetPageObjects() != nullptr) GetPageObjects()->ObjectOn(LampObject(direction));
}

// The two buttons act as a pair of which exactly one is set. This changes their look alone;
// m_bInner and the filter are left to the caller.
void CShadowDialog::SetShadowKind(bool inner) {
    SetButtonStateSet("ButtonDrop", !inner);
    SetButtonStateSet("ButtonInner", inner);
}

int CShadowDialog::ReadField(const char* field) {
    char text[101] = {};
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextGet(field, text, sizeof text);
    text[sizeof text - 1] = '\0';
    // A field without a number counts as 0, also when there are no page objects.
    return ReadTypedNumber(text).value_or(0);
}

void CShadowDialog::WriteField(const char* field, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextSet(field, text);
}

void CShadowDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    sliderpage::RequestRoomChanged(*this);
    if (dispatcher != nullptr) {
        // An open picker answers with its colour, which the page takes over.
        LONG picker = 0;
        // The colour is taken over only if something answered; otherwise m_color stays as it was.
        // This comes before the swatch is painted below, so the swatch shows the picker's colour
        // straight away.
        dispatcher->GetDispatcher(kOpenPickerDispatcher, &picker);
        uint32_t packed = 0;
        LONG answered = 0;
        dispatcher->SendEventData(picker, ColorPickerEvent::kAskColor, &packed, sizeof packed, &answered);
        if (answered != 0) m_color = PageColor::Unpack(packed);
    }
    // Clears sliders left from an earlier showing, which would otherwise leak when the pointers
    // are overwritten.
    DeleteSliders();
    // The sliders are built before the check for page objects, so they exist after this call even
    // when there are none. Each is tied to one filter key, here "LightIntensity".
    m_pIntensity = new ParameterSlider(
        "ButtonSliderLight", "SliderDragLight", "EditTextZahlLight", "DragGroupSliderLight", "LightIntensity", objects,
        this, 0, 100, 0, true, false, "bu_plusstaerke_clk", "bu_minusstaerke_clk", "bu_plusstaerke_dwnrep",
        "bu_minusstaerke_dwnrep", ParameterSlider::kLinear, "schatten_bu_plusstaerke", "schatten_bu_minusstaerke", 1.0);
    m_pDensity = new ParameterSlider(
        "ButtonSliderDensity", "SliderDragDensity", "EditTextZahlDensity", "DragGroupSliderDensity", "ShadowDensity",
        objects, this, 0, 100, 0, true, false, "bu_densityplus_clk", "bu_densityminus_clk", "bu_densityplus_dwnrep",
        "bu_densityminus_dwnrep", ParameterSlider::kLinear, "schatten_bu_densityplus", "schatten_bu_densityminus", 1.0);
    m_pBlur = new ParameterSlider("ButtonSliderBlur", "SliderDragBlur", "EditTextZahlBlur", "DragGroupSliderBlur",
                                  "ShadowBlur", objects, this, 0, 100, 20, true, false, "bu_plusoffset_clk",
                                  "bu_minusoffset_clk", "bu_plusoffset_dwnrep", "bu_minusoffset_dwnrep",
                                  ParameterSlider::kLinear, "schatten_bu_plusoffset", "schatten_bu_minusoffset", 1.0);
    if (objects == nullptr) return;
    sliderpage::ShowPageFrame(objects);
    for (const char* button : kButtonsShown) objects->ButtonOn(button);
    for (const auto& [text, key] : kSchattenLabels) sliderpage::SetLocalizedText(objects, text, key);
    objects->TextSet("TextZahlSize", "Size Test");
    objects->TextSet("TextZahlDist", "Distance Test");
    objects->EditTextOn(kSizeField);
    objects->EditTextOn(kSchattenDistanceField);
    // All lamps go off before the current one is lit, so a lamp left on from before cannot stay
    // beside it. Unlike SetDirection, showing the page sends nothing for the direction.
    LampsOff();
    objects->ObjectOn(LampObject(m_nDirection));
    SetShadowKind(m_bInner);
    WriteField(kSizeField, m_nSize);
    WriteField(kSchattenDistanceField, m_nDistance);
    // The swatch is opened first, then its object is shown, then it is painted with the current
    // colour; HidePageObjects undoes this by switching the object off before closing the swatch.
    m_swatch.Open(objects, kSchattenSwatchPicture, kSchattenSwatchSource);
    objects->ObjectOn(kSwatchObject);
    m_swatch.Update(m_color);
    objects->EditTextOff("EditTextZahlLight");
    objects->EditTextOn("EditTextZahlLight");
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CShadowDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    // The page's stored values stay for the next showing, while the slider objects are deleted
    // here and built anew by ShowPageObjects. This happens even without page objects.
    DeleteSliders();
    if (objects == nullptr) return;
    sliderpage::HidePageFrame(objects);
    for (const char* button : kButtonsHidden) objects->ButtonOff(button);
    for (const auto& label : kSchattenLabels) objects->TextSet(label.first, "");
    for (const auto& [text, field] : kFields) {
        objects->TextSet(text, "");
        objects->EditTextOff(field);
    }
    LampsOff();
    objects->ObjectOff(kSwatchObject);
    m_swatch.Close();
}

void CShadowDialog::OnRunLoop() {
    for (ParameterSlider* slider : {m_pIntensity, m_pDensity, m_pBlur})
        if (slider != nullptr) slider->OnRunLoop();
    // The edit fields are read only after a key was pressed; the sliders above get their turn in
    // every run loop.
    if (!m_bTyped) return;
    TakeTyped(kSizeField, "Size", kLargestSize, &m_nSize);
    TakeTyped(kSchattenDistanceField, "ShadowDistance", kLargestDistance, &m_nDistance);
    m_bTyped = false;
}

// Takes one typed number over into the member and the filter. With a stored size of 20 a typed 75
// is cut to 50, written back to the field, stored and sent.
void CShadowDialog::TakeTyped(const char* field, const char* key, int highest, int* member) {
    int value = ReadField(field);
    // An unchanged field ends here, so a key typed into one field does not send the other.
    if (value == *member) return;
    BeginUpdate();
    NotifyIfModified();
    if (value > highest) {
        // Only the upper bound: a typed negative value is taken as it is.
        value = highest;
        WriteField(field, value);
    }
    *member = value;
    SendParameter(key, value);
    UpdateApplyButton();
    EndUpdate();
}

void CShadowDialog::OnKey(unsigned) {
    for (ParameterSlider* slider : {m_pIntensity, m_pDensity, m_pBlur})
        if (slider != nullptr) slider->OnKey();
    // The key is not looked at, so any key makes the next run loop compare both fields with their
    // stored values.
    m_bTyped = true;
}

// Keys that the text does not hold leave their values alone. The sliders take their own keys from
// the same text, but only while the page is shown, since they are null otherwise.
void CShadowDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    int value = 0;
    if (page_flags::ReadNumber(text, "InnerOn", &value)) {
        m_bInner = value != 0;
        SetShadowKind(m_bInner);
    }
    if (page_flags::ReadNumber(text, "LightDirection", &value)) {
        // Sent back to the filters even when it equals the page's own.
        m_nDirection = value;
        SetDirection(m_nDirection);
    }
    if (ReadPageColor(text, "ShadowRed", "ShadowGreen", "ShadowBlue", &m_color)) m_swatch.Update(m_color);
    for (ParameterSlider* slider : {m_pIntensity, m_pDensity, m_pBlur})
        if (slider != nullptr) slider->SetFromText(text);
    // An equal number is skipped, so the field is not rewritten and keeps what it shows.
    if (page_flags::ReadNumber(text, "Size", &value) && value != m_nSize) {
        m_nSize = value;
        WriteField(kSizeField, m_nSize);
    }
    if (page_flags::ReadNumber(text, "ShadowDistance", &value) && value != m_nDistance) {
        m_nDistance = value;
        WriteField(kSchattenDistanceField, m_nDistance);
    }
}

WyString CShadowDialog::ValuesText() const {
    // Even with eleven characters for every number but the first the text has 149 characters, so
    // it fits.
    char text[256];
    std::snprintf(text, sizeof text,
                  "InnerOn=%d,LightDirection=%d,ShadowBlue=%d,ShadowGreen=%d,ShadowRed=%d,Size=%d,ShadowDistance=%d",
                  m_bInner ? 1 : 0, m_nDirection, m_color.blue, m_color.green, m_color.red, m_nSize, m_nDistance);
    return text;
}

// Joins the page's own values and then the slider entries in the fixed order intensity, density,
// blur. While the page is hidden the slider pointers handed on are null.
void CShadowDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr) return;
    WyString text = ValuesText();
    text += ",";
    text += page_flags::SliderEntry(m_pIntensity);
    text += ",";
    text += page_flags::SliderEntry(m_pDensity);
    text += ",";
    text += page_flags::SliderEntry(m_pBlur);
    // Never a partial text: the whole or nothing.
    sliderpage::CopyWholeText(text, buffer, length);
}

void CShadowDialog::ApplyToFilters() {
    NotifyIfModified();
    // The page's own values go out as one text; the sliders follow, as their values are not part
    // of it.
    SendToFilters(ValuesText());
    for (ParameterSlider* slider : {m_pIntensity, m_pDensity, m_pBlur})
        if (slider != nullptr) slider->Reapply();
}

void CShadowDialog::OnCommand(const char* name) {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (Is(name, "ButtonClose")) {
        // The picker is closed first, because nothing of the page may be used once Close has run.
        ClosePicker(dispatcher, kColorDispatcher, kRoomChanged);
        Close();  // may destroy the page
        return;
    }
    if (Is(name, "ButtonColor")) {
        OpenPicker(dispatcher, kColorDispatcher, kRoomChanged);
        return;
    }
    // The commands are named differently from the buttons: "ButtonInnerShadow" arrives as a
    // command, while the state is set on "ButtonInner".
    if (Is(name, "ButtonInnerShadow") || Is(name, "ButtonDropShadow")) {
        const bool inner = Is(name, "ButtonInnerShadow");
        BeginUpdate();
        m_bInner = inner;
        SetButtonStateSet("ButtonInner", inner);
        SetButtonStateSet("ButtonDrop", !inner);
        SendParameter("InnerOn", inner ? 1 : 0);
        EndUpdate();
        UpdateApplyButton();
        return;
    }
    if (Is(name, "ButtonBack") || Is(name, "ButtonForward")) {
        BeginUpdate();
        // Back raises the direction and forward lowers it. The new value is stored before
        // SetDirection sends it and moves the lamp.
        m_nDirection = Is(name, "ButtonBack") ? StepUp(m_nDirection) : StepDown(m_nDirection);
        SetDirection(m_nDirection);
        EndUpdate();
        UpdateApplyButton();
        return;
    }
    // The step buttons: a release sends the field's number, a held button
    // steps the field within its bounds without sending.
    struct Stepper {
        const char* left;
        const char* right;
        const char* field;
        const char* key;
        int highest;
        // Points at the page's own member, so one loop can serve both size and distance.
        int* member;
    };
    const Stepper steppers[] = {{"ButtonSizeLeft", "ButtonSizeRight", kSizeField, "Size", kLargestSize, &m_nSize},
                                {"ButtonDistLeft", "ButtonDistRight", kSchattenDistanceField, "ShadowDistance",
                                 kLargestDistance, &m_nDistance}};
    for (const Stepper& stepper : steppers) {
        const std::string left = stepper.left;
        const std::string right = stepper.right;
        // The name is compared by content, as the other side is a string. The release stores what
        // the field shows, so the next run loop finds field and member equal and does not send
        // again.
        if (name == left || name == right) {
            const int value = ReadField(stepper.field);
            BeginUpdate();
            SendParameter(stepper.key, value);
            EndUpdate();
            *stepper.member = value;
            UpdateApplyButton();
        } else if (name == left + "Down" || name == right + "Down") {
            // With a size field at 49, two held steps to the right give 50 and then 51, which is
            // cut back to 50. The member keeps its old value until the release.
            int value = ReadField(stepper.field) + (name == left + "Down" ? -1 : 1);
            if (value < 0) value = 0;
            if (value > stepper.highest) value = stepper.highest;
            WriteField(stepper.field, value);
        }
    }
    // Step commands also arrive here, because the loop above does not return; the close, colour,
    // kind and direction commands have returned before.
    for (ParameterSlider* slider : {m_pIntensity, m_pDensity, m_pBlur})
        if (slider != nullptr) slider->OnCommand(name);
}

bool CShadowDialog::OnMessage(IAnimMessageStruct* event) {
    switch (event->message) {
        // The start and the end of a pick are separate messages, so the update opened here stays
        // open until kPickEnds closes it; the colour changes in between fall inside it.
        case ColorPickerEvent::kPickBegins: BeginUpdate(); return true;
        case ColorPickerEvent::kPickEnds: EndUpdate(); return true;
        case ColorPickerEvent::kAskColor: AnswerColorAsk(event, m_color); return true;
        case ColorPickerEvent::kColorChanged:
            // The packed colour is the event's data word itself, not a pointer to it. The member
            // and the swatch are both passed, so that the stored colour and the shown one can
            // follow together.
            AdoptPickedColor(*this, static_cast<uint32_t>(event->data), "ShadowRed", "ShadowGreen", "ShadowBlue", false,
                             &m_color, &m_swatch);
            return true;
        case FilterDialogEvent::kCloseBroadcast: {
            // Unlike the other pages, a first word of 0 closes this page
            // whatever the second says.  Null data closes nothing.
            if (event->GetData() == nullptr) return false;
            CloseBroadcastWords words{};
            std::memcpy(&words, event->GetData(), sizeof words);
            if (words.word0 == 0 || words.word1 == 2) Close();  // may destroy the page
            // A constant is returned because the page may already be gone, so no member can be
            // read after Close.
            return false;
        }
        default: return false;
    }
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Shadow, CShadowDialog);
