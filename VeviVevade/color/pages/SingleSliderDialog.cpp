/*
 * Puts a single slider on a page that is described by a record, and passes the page's loop turns,
 * keys, commands and parameter texts on to it. ShowPageObjects builds the slider from the record's
 * key and start value, and HidePageObjects deletes it. In between, each handler tests the pointer,
 * so a call that comes before showing or after hiding has no effect on a slider. Closing can
 * destroy the page, so the paths that close touch no member afterwards.
 */
#include "VeviVevade/color/pages/SingleSliderDialog.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kSingleSliderPageFile = "TransDialog.Page";
constexpr const char* kSingleSliderPageClass = "TransDialogPage";
constexpr const char* kSingleSliderPicturePrefix = "sundw_";
constexpr const char* kSingleSliderEditField = "EditTextZahl";

}  // namespace

// The record is kept by reference and not copied, so it must outlive the page.
CSingleSliderDialog::CSingleSliderDialog(const SingleSliderPage& page) : m_page(page) {
    SetPageFacts({kSingleSliderPageFile, kSingleSliderPageClass, page.width, page.height, page.scripts});
}

CSingleSliderDialog::~CSingleSliderDialog() { delete m_pSlider; }

void CSingleSliderDialog::LoadPagePictures() {
    // The box is used for nothing after this line; its construction and its end at the closing
    // brace do the work.
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr,
                       kSingleSliderPicturePrefix);
}

void CSingleSliderDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Showing twice without hiding replaces the slider instead of leaking the first one.
    delete m_pSlider;
    m_pSlider = new ParameterSlider("ButtonSlider", "SliderDrag", kSingleSliderEditField, "DragGroupSlider", m_page.key,
                                    objects, this, 0, 100, m_page.start, true, false, "bu_plusscharf_clk",
                                    "bu_minusscharf_clk", "bu_plusscharf_dwnrep", "bu_minusscharf_dwnrep",
                                    ParameterSlider::kLinear, "sundw_bu_plusscharf", "sundw_bu_minusscharf", 1.0);
    sliderpage::ShowPageFrame(objects);
    WyString header;
    objects->StringLocalize(m_page.headerKey, &header);
    objects->TextSet("TextHeader", header);
    if (m_page.switchesEditOn) objects->EditTextOn(kSingleSliderEditField);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CSingleSliderDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    delete m_pSlider;
    // The null makes later handlers skip the slider and keeps the destructor from deleting it
    // twice.
    m_pSlider = nullptr;
    sliderpage::HidePageFrame(objects);
    objects->TextSet("TextHeader", "");
    objects->TextSet("TextZahl", "");
    objects->EditTextOff(kSingleSliderEditField);
}

void CSingleSliderDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
}

void CSingleSliderDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
}

void CSingleSliderDialog::SetParameters(const char* text) {
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
}

void CSingleSliderDialog::ApplyToFilters() {
    if (m_pSlider != nullptr) m_pSlider->Reapply();
}

void CSingleSliderDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    // The slider appends, so the buffer has to start as an empty string. With a length of 1 only
    // this terminator fits and the slider is not asked.
    buffer[0] = '\0';
    if (length > 1 && m_pSlider != nullptr) m_pSlider->AppendParameterText(buffer, length - 1);
}

void CSingleSliderDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return;
    }
    if (m_page.reactsToKilled && std::strcmp(name, "Killed") == 0) {
        // The slider goes before the page detaches; a later HidePageObjects then deletes a null
        // pointer, which does nothing.
        delete m_pSlider;
        m_pSlider = nullptr;
        Detach();
        return;
    }
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
}

bool CSingleSliderDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

HRESULT CSingleSliderDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                          int* status) {
    // A null name goes to the base as well, and the test for it must come before the comparison.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
