/*
 * Runs a settings page whose controls are a fixed row of sliders, driven by the names and orders
 * in the page's record. ShowPageObjects builds the sliders and fills in the texts; until
 * HidePageObjects, commands, keys, run-loop calls and parameter text are passed on to whichever
 * sliders exist. A null slot means no slider, so those calls reach none while the page is hidden.
 * A close command or a closing broadcast goes to Close, after which the page may no longer exist.
 */
#include "VeviVevade/color/pages/FixedSliderDialog.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

CFixedSliderDialog::CFixedSliderDialog(const FixedSliderPage& page) : m_page(page) {
    SetPageFacts({page.pageFile, page.pageClass, page.width, page.height, page.scripts});
}

CFixedSliderDialog::~CFixedSliderDialog() { DeleteSliders(); }

void CFixedSliderDialog::DeleteSliders() {
    // The loop variable is a reference to the array slot, so the null lands in m_pSliders itself.
    // The other methods test for it, and a second call finds nothing to delete.
    for (ParameterSlider*& slider : m_pSliders) {
        delete slider;
        slider = nullptr;
    }
}

void CFixedSliderDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, m_page.picturePrefix);
}

void CFixedSliderDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Showing the page again without hiding it would otherwise leak the first set of sliders.
    DeleteSliders();
    for (int i = 0; i < m_page.count; ++i) {
        const int index = m_page.creationOrder[i];
        const FixedSliderRow& r = m_page.rows[index];
        // The slot is the row's index, not its place in creationOrder: with an order that starts
        // 2, 0 the first slider made goes to slot 2. GetSlider therefore takes row numbers.
        m_pSliders[index] = new ParameterSlider(
            r.sliderButton, r.dragCall, r.editField, r.dragGroup, r.key, objects, this, -100, 100, 0, true, false,
            r.plusClick, r.minusClick, r.plusRepeat, r.minusRepeat, m_page.mode, r.plusButton, r.minusButton, 1.0);
    }
    sliderpage::ShowPageFrame(objects, m_page.background, m_page.closeButton);
    sliderpage::SetLocalizedText(objects, m_page.headerText, m_page.headerKey);
    for (int i = 0; i < m_page.count; ++i)
        if (m_page.rows[i].label != nullptr)
            sliderpage::SetLocalizedText(objects, m_page.rows[i].label, m_page.rows[i].labelKey);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CFixedSliderDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSliders();
    sliderpage::HidePageFrame(objects, m_page.background, m_page.closeButton);
    objects->TextSet(m_page.headerText, "");
    for (int i = 0; i < m_page.count; ++i)
        if (m_page.rows[i].label != nullptr) objects->TextSet(m_page.rows[i].label, "");
    for (int i = 0; i < m_page.count; ++i) {
        const FixedSliderRow& r = m_page.rows[m_page.clearOrder[i]];
        objects->TextSet(r.editText, "");
        objects->EditTextOff(r.editField);
    }
}

void CFixedSliderDialog::OnRunLoop() {
    // The loop covers the whole array; a page of four sliders leaves slots 4 and 5 null even while
    // it is shown.
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnRunLoop();
}

void CFixedSliderDialog::OnKey(unsigned) {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnKey();
}

void CFixedSliderDialog::SetParameters(const char* text) {
    // Each slider gets the whole text; it was given its own key when it was made.
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->SetFromText(text);
}

void CFixedSliderDialog::ApplyToFilters() {
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->Reapply();
}

void CFixedSliderDialog::GetParameters(char* buffer, int length) {
    sliderpage::JoinParameterTexts(m_pSliders, m_page.count, buffer, length);
}

void CFixedSliderDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        // Without this return the loop below could read the slider array of a destroyed page.
        return;
    }
    for (ParameterSlider* slider : m_pSliders)
        if (slider != nullptr) slider->OnCommand(name);
}

bool CFixedSliderDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

HRESULT CFixedSliderDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                         int* status) {
    if (m_page.helpKey == nullptr || name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
