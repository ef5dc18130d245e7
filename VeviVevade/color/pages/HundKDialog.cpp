/*
 * Runs a settings page of two sliders, an upper and a lower one. Keys, ranges, start values,
 * mappings and texts come from the page's record, while the page file, the size and the slider
 * objects are fixed here. The sliders exist between ShowPageObjects and HidePageObjects; calls
 * that arrive outside that time find null pointers and pass them by. Closing comes from the close
 * button or from a broadcast whose two words are judged in OnMessage.
 */
#include "VeviVevade/color/pages/HundKDialog.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

// Shared by the pages of this class; what differs between them, such as the background and the
// header, is in the HundKPage record.
constexpr const char* kHundKPageFile = "HundKDialog.Page";
constexpr const char* kHundKPageClass = "HundKDialogPage";
constexpr const char* kHundKPicturePrefix = "hundk_";
constexpr int kHundKWidth = 248;
constexpr int kHundKHeight = 211;

}  // namespace

CHundKDialog::CHundKDialog(const HundKPage& page) : m_page(page) {
    SetPageFacts({kHundKPageFile, kHundKPageClass, kHundKWidth, kHundKHeight, page.scripts});
}

CHundKDialog::~CHundKDialog() { DeleteSliders(); }

// The pointers are nulled because the other methods use them to tell whether the sliders exist,
// and because this runs again on the next show, hide or destruction.
void CHundKDialog::DeleteSliders() {
    delete m_pLower;
    m_pLower = nullptr;
    delete m_pUpper;
    m_pUpper = nullptr;
}

void CHundKDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kHundKPicturePrefix);
}

void CHundKDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // A repeated show must drop the old pair first, or the assignments below would lose them.
    DeleteSliders();
    const HundKRow& upper = m_page.upper;
    // The upper slider drives the objects named with K, the lower one those named with H or HK.
    // HidePageObjects repeats the field names, so a renamed object has to be changed in both
    // places.
    m_pUpper = new ParameterSlider("ButtonSliderK", "SliderDragK", "EditTextZahlK2", "DragGroupSliderK", upper.key,
                                   objects, this, upper.minimum, upper.maximum, upper.start, true, false,
                                   "bu_plusk_clk", "bu_minusk_clk", "bu_plusk_dwnrep", "bu_minusk_dwnrep", upper.mode,
                                   "hundk_bu_plusk", "hundk_bu_minusk", 1.0);
    const HundKRow& lower = m_page.lower;
    m_pLower = new ParameterSlider("ButtonSliderH", "SliderDragH", "EditTextZahlH2", "DragGroupSliderH", lower.key,
                                   objects, this, lower.minimum, lower.maximum, lower.start, true, false,
                                   "bu_plushk_clk", "bu_minushk_clk", "bu_plushk_dwnrep", "bu_minushk_dwnrep",
                                   lower.mode, "hundk_bu_plushk", "hundk_bu_minushk", 1.0);
    sliderpage::ShowPageFrame(objects, m_page.background, "ButtonClose");
    WyString text;
    objects->StringLocalize(m_page.headerKey, &text);
    objects->TextSet("TextHeader", text);
    objects->StringLocalize(lower.labelKey, &text);
    objects->TextSet("TextK", text);
    objects->StringLocalize(upper.labelKey, &text);
    objects->TextSet("TextHK", text);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CHundKDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSliders();
    sliderpage::HidePageFrame(objects, m_page.background, "ButtonClose");
    objects->TextSet("TextHeader", "");
    objects->TextSet("TextK", "");
    objects->TextSet("TextHK", "");
    objects->TextSet("TextZahlH2", "");
    objects->EditTextOff("EditTextZahlH2");
    objects->TextSet("TextZahlK2", "");
    objects->EditTextOff("EditTextZahlK2");
}

void CHundKDialog::OnRunLoop() {
    if (m_pLower != nullptr) m_pLower->OnRunLoop();
    if (m_pUpper != nullptr) m_pUpper->OnRunLoop();
}

void CHundKDialog::OnKey(unsigned) {
    if (m_pLower != nullptr) m_pLower->OnKey();
    if (m_pUpper != nullptr) m_pUpper->OnKey();
}

void CHundKDialog::SetParameters(const char* text) {
    // Both sliders get the full text, and the key given to each at creation tells them apart.
    if (m_pLower != nullptr) m_pLower->SetFromText(text);
    if (m_pUpper != nullptr) m_pUpper->SetFromText(text);
}

void CHundKDialog::ApplyToFilters() {
    if (m_pLower != nullptr) m_pLower->Reapply();
    if (m_pUpper != nullptr) m_pUpper->Reapply();
}

void CHundKDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    buffer[0] = '\0';
    // Counts the bytes taken, terminator included, so length - used is the room left for more
    // characters. With a length of 20 and 9 characters from the lower slider, used becomes 10, the
    // comma makes it 11, and the upper slider may add up to 9.
    int used = 1;  // the terminator
    if (length > used && m_pLower != nullptr) used += m_pLower->AppendParameterText(buffer, length - used);
    // The comma is written only if a byte is free beyond the terminator. It does not depend on the
    // lower slider, so without sliders the result is a lone ",".
    if (length > used) {
        std::strcat(buffer, ",");
        ++used;
    }
    if (length > used && m_pUpper != nullptr) m_pUpper->AppendParameterText(buffer, length - used);
}

void CHundKDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        // The sliders may be gone with the page, so the name must not be passed on after closing.
        return;
    }
    if (m_pLower != nullptr) m_pLower->OnCommand(name);
    if (m_pUpper != nullptr) m_pUpper->OnCommand(name);
}

bool CHundKDialog::OnMessage(IAnimMessageStruct* event) {
    if (event->message != FilterDialogEvent::kCloseBroadcast || event->GetData() == nullptr) return false;
    CloseBroadcastWords words;
    // Copied out by bytes, so the event's data need not be aligned for the struct.
    std::memcpy(&words, event->GetData(), sizeof words);
    // A first word other than 0 closes the page only with 2 as the second word: 7, 2 closes and 7,
    // 1 does not. A first word of 0 closes it only if the record asks for that, whatever the
    // second word is.
    const bool closes = (words.word0 != 0 && words.word1 == 2) || (m_page.closesOnFirstWordZero && words.word0 == 0);
    if (closes) Close();  // may destroy the page
    return false;
}

HRESULT CHundKDialog::CallFunction(const char* name, const char* data, void* result, int resultLength, int* status) {
    // A null name is left to the base as well, and testing for it first keeps it away from strcmp.
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
    return S_OK;
}
