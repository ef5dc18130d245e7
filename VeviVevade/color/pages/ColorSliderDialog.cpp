/*
 * Runs a settings page with three sliders whose page objects are fixed here, while keys, labels,
 * help text and separator come from the class's page record. Showing the page creates the sliders
 * and hiding it deletes them; in between, commands, keys, run loop passes and incoming texts are
 * handed to each slider in turn. The page's own text is joined from the sliders in row order.
 */
#include "VeviVevade/color/pages/ColorSliderDialog.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kColorSliderPageFile = "ColorDialog.Page";
constexpr const char* kColorSliderPageClass = "ColorDialogPage";
constexpr const char* kColorSliderPicturePrefix = "color_";
constexpr int kColorSliderWidth = 248;
constexpr int kColorSliderHeight = 277;

// The page objects and calls of one row.
struct Row {
    const char* sliderButton;
    const char* dragCall;
    const char* editField;
    const char* editText;
    const char* dragGroup;
    const char* plusClick;
    const char* minusClick;
    const char* plusRepeat;
    const char* minusRepeat;
    const char* plusButton;
    const char* minusButton;
};

// The row number is the index here, in m_pSliders and in the record's keys, so the three must stay
// in the same order. The entries are positional and have to follow the field order of Row.
constexpr Row kColorSliderRowObjects[CColorSliderDialog::kRows] = {
    {"ButtonSliderRed", "SliderDragRed", "EditTextZahlRed", "TextZahlRed", "DragGroupSliderRed", "bu_plusred_clk",
     "bu_minusred_clk", "bu_plusred_dwnrep", "bu_minusred_dwnrep", "color_bu_plusred", "color_bu_minusred"},
    {"ButtonSliderGreen", "SliderDragGreen", "EditTextZahlGreen", "TextZahlGreen", "DragGroupSliderGreen",
     "bu_plusgreen_clk", "bu_minusgreen_clk", "bu_plusgreen_dwnrep", "bu_minusgreen_dwnrep", "color_bu_plusgreen",
     "color_bu_minusgreen"},
    {"ButtonSliderBlue", "SliderDragBlue", "EditTextZahlBlue", "TextZahlBlue", "DragGroupSliderBlue", "bu_plusblue_clk",
     "bu_minusblue_clk", "bu_plusblue_dwnrep", "bu_minusblue_dwnrep", "color_bu_plusblue", "color_bu_minusblue"},
};

// Paired by index with the record's labelKeys.
constexpr const char* kColorSliderLabels[CColorSliderDialog::kRows] = {"TextRed", "TextGreen", "TextBlue"};

}  // namespace

CColorSliderDialog::CColorSliderDialog(const ColorSliderPage& page) : m_page(page) {
    SetPageFacts({kColorSliderPageFile, kColorSliderPageClass, kColorSliderWidth, kColorSliderHeight, page.scripts});
}

// Covers a page that is destroyed without having been hidden first.
CColorSliderDialog::~CColorSliderDialog() { DeleteSliders(); }

void CColorSliderDialog::DeleteSliders() {
    for (ParameterSlider*& slider : m_pSliders) {
        delete slider;
        // The null marks the row as empty for GetSlider and for the loops below, and makes
        // repeated calls harmless.
        slider = nullptr;
    }
}

void CColorSliderDialog::LoadPagePictures() {
    // The object is not used again: constructing and destroying it is the whole job.
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr,
                       kColorSliderPicturePrefix);
}

void CColorSliderDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Without this, a second show with no hide in between would leak the earlier sliders.
    DeleteSliders();
    // The order affects creation only. With {2, 1, 0} the blue slider is made first, yet it is
    // stored in slot 2, so every later pass still runs red, green, blue.
    for (int row : m_page.creationOrder) {
        const Row& r = kColorSliderRowObjects[row];
        m_pSliders[row] =
            new ParameterSlider(r.sliderButton, r.dragCall, r.editField, r.dragGroup, m_page.keys[row], objects, this,
                                -100, 100, 0, true, false, r.plusClick, r.minusClick, r.plusRepeat, r.minusRepeat,
                                ParameterSlider::kCentreWeighted, r.plusButton, r.minusButton, 1.0);
    }
    sliderpage::ShowPageFrame(objects);
    sliderpage::SetLocalizedText(objects, "TextHeader", m_page.headerKey);
    for (int row = 0; row < kRows; ++row)
        sliderpage::SetLocalizedText(objects, kColorSliderLabels[row], m_page.labelKeys[row]);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CColorSliderDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSliders();
    sliderpage::HidePageFrame(objects);
    for (const char* text : {"TextHeader", "TextRed", "TextBlue", "TextGreen"}) objects->TextSet(text, "");
    // The sliders are already deleted here, so the edit objects are cleared by name from the row
    // table.
    for (int row : {2, 1, 0}) {
        objects->TextSet(kColorSliderRowObjects[row].editText, "");
        objects->EditTextOff(kColorSliderRowObjects[row].editField);
    }
}

void CColorSliderDialog::OnRunLoop() {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnRunLoop();
}

void CColorSliderDialog::OnKey(unsigned) {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnKey();
}

void CColorSliderDialog::SetParameters(const char* text) {
    // Each slider gets the whole text, not a part cut out for it.
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->SetFromText(text);
}

void CColorSliderDialog::ApplyToFilters() {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->Reapply();
}

void CColorSliderDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    buffer[0] = '\0';
    // Counts the terminator from the start, so "used" is the number of bytes taken, not the text's
    // length. With a one-character separator, a first entry of 5 characters brings it to 6 and the
    // separator to 7: 6 characters and the terminator.
    int used = 1;
    const int separator = static_cast<int>(std::strlen(m_page.separator));
    for (int row = 0; row < kRows; ++row) {
        // A row that has no slider, or finds no room left, adds nothing.
        if (length > used && m_pSliders[row] != nullptr)
            used += m_pSliders[row]->AppendParameterText(buffer, length - used);
        // Separators go between rows by position, so none follows the last one. Since "used"
        // includes the terminator, this test is enough for strcat to stay inside the buffer.
        if (row + 1 < kRows && length - used >= separator) {
            std::strcat(buffer, m_page.separator);
            used += separator;
        }
    }
}

void CColorSliderDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        // The return matters: the loop below reads members that may no longer exist after Close.
        Close();  // may destroy the page
        return;
    }
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnCommand(name);
}

bool CColorSliderDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

HRESULT CColorSliderDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                         int* status) {
    // Null is tested first because strcmp cannot take it.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
