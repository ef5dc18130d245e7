#include "VeviVevade/color/pages/SingleSliderDialog.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pages/FilterBox.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kPageFile = "TransDialog.Page";
constexpr const char* kPageClass = "TransDialogPage";
constexpr const char* kPicturePrefix = "sundw_";
constexpr const char* kRoomChanged = "RoomChangedEvents";
constexpr const char* kEditField = "EditTextZahl";

}  // namespace

CSingleSliderDialog::CSingleSliderDialog(const SingleSliderPage& page) : m_page(page) {
    SetPageFacts({kPageFile, kPageClass, page.width, page.height, page.scripts});
}

CSingleSliderDialog::~CSingleSliderDialog() { delete m_pSlider; }

void CSingleSliderDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kPicturePrefix);
}

void CSingleSliderDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    if (GetDispatcher() != nullptr) {
        LONG id = 0;
        GetDispatcher()->Request(kRoomChanged, &id);
    }
    delete m_pSlider;
    m_pSlider = new ParameterSlider("ButtonSlider", "SliderDrag", kEditField, "DragGroupSlider", m_page.key, objects,
                                    this, 0, 100, m_page.start, true, false, "bu_plusscharf_clk", "bu_minusscharf_clk",
                                    "bu_plusscharf_dwnrep", "bu_minusscharf_dwnrep", ParameterSlider::kLinear,
                                    "sundw_bu_plusscharf", "sundw_bu_minusscharf", 1.0);
    objects->ButtonOn("ButtonTop");
    objects->ButtonOn("ButtonLock");
    objects->ObjectOn("ObjectDialog");
    objects->ButtonOn("ButtonClose");
    WyString header;
    objects->StringLocalize(m_page.headerKey, &header);
    objects->TextSet("TextHeader", header);
    if (m_page.switchesEditOn) objects->EditTextOn(kEditField);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CSingleSliderDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    if (GetDispatcher() != nullptr) {
        bool done = false;
        GetDispatcher()->Unrequest(kRoomChanged, &done);
    }
    delete m_pSlider;
    m_pSlider = nullptr;
    objects->ButtonOff("ButtonTop");
    objects->ButtonOff("ButtonLock");
    objects->ObjectOff("ObjectDialog");
    objects->ButtonOff("ButtonClose");
    objects->TextSet("TextHeader", "");
    objects->TextSet("TextZahl", "");
    objects->EditTextOff(kEditField);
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
    buffer[0] = '\0';
    if (length > 1 && m_pSlider != nullptr) m_pSlider->AppendParameterText(buffer, length - 1);
}

void CSingleSliderDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return;
    }
    if (m_page.reactsToKilled && std::strcmp(name, "Killed") == 0) {
        delete m_pSlider;
        m_pSlider = nullptr;
        Detach();
        return;
    }
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
}

bool CSingleSliderDialog::OnMessage(IAnimMessageStruct* event) {
    if (event->message != FilterDialogEvent::kCloseBroadcast || event->GetData() == nullptr) return false;
    CloseBroadcastWords words;
    std::memcpy(&words, event->GetData(), sizeof words);
    if (words.word0 != 0 && words.word1 == 2) Close();  // may destroy the page
    return false;
}

HRESULT CSingleSliderDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                          int* status) {
    if (name == nullptr || std::strcmp(name, "GetContexthelp") != 0)
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    WyString help;
    if (GetPageObjects() != nullptr) GetPageObjects()->StringLocalize(m_page.helpKey, &help);
    if (result != nullptr && resultLength > 0) {
        char* out = static_cast<char*>(result);
        const int length = help.GetLength() < resultLength - 1 ? help.GetLength() : resultLength - 1;
        std::memcpy(out, static_cast<const char*>(help), length);
        out[length] = '\0';
    }
    if (status != nullptr) *status = 0;
    return S_OK;
}
