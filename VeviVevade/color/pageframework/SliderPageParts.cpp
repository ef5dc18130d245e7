/*
 * Stateless helpers that settings pages call while they show, hide, apply or write out their
 * values. Switching goes straight to the page objects, while subscriptions and values travel
 * through the page passed in. The copying functions compare lengths before they touch the caller's
 * buffer, so a text that is too long is either dropped whole or, for a localised answer, cut.
 */
#include "VeviVevade/color/pageframework/SliderPageParts.h"

#include <cstring>

#include "Interfaces/AnimFilterDialog.h"
#include "VeviVevade/color/pageframework/PageFlagText.h"

namespace sliderpage {

namespace {
constexpr const char* kRoomChanged = "RoomChangedEvents";
}

bool IsClosingBroadcast(const IAnimMessageStruct* event) {
    if (event == nullptr || event->message != FilterDialogEvent::kCloseBroadcast || event->GetData() == nullptr)
        return false;
    // The words are copied out instead of read through a cast, so the data needs no particular
    // alignment, but it must hold at least sizeof words bytes.
    CloseBroadcastWords words;
    std::memcpy(&words, event->GetData(), sizeof words);
    return words.word0 != 0 && words.word1 == 2;
}

void AnswerLocalized(IAnimPageObjects* objects, const char* key, void* result, int resultLength, int* status) {
    WyString text;
    if (objects != nullptr) objects->StringLocalize(key, &text);
    if (result != nullptr && resultLength > 0) {
        char* out = static_cast<char*>(result);
        // One place is kept for the terminator: with resultLength 4, "Hello" becomes "Hel", and
        // with 1 just the terminator is written.
        const int length = text.GetLength() < resultLength - 1 ? text.GetLength() : resultLength - 1;
        std::memcpy(out, static_cast<const char*>(text), length);
        out[length] = '\0';
    }
    if (status != nullptr) *status = 0;
}

void RequestRoomChanged(CFilterDialog& page) {
    if (page.GetDispatcher() == nullptr) return;
    LONG id = 0;
    page.GetDispatcher()->Request(kRoomChanged, &id);
}

void UnrequestRoomChanged(CFilterDialog& page) {
    if (page.GetDispatcher() == nullptr) return;
    bool done = false;
    page.GetDispatcher()->Unrequest(kRoomChanged, &done);
}

void ShowPageFrame(IAnimPageObjects* objects, const char* background, const char* closeButton) {
    objects->ButtonOn("ButtonTop");
    objects->ButtonOn("ButtonLock");
    objects->ObjectOn(background);
    objects->ButtonOn(closeButton);
}

void HidePageFrame(IAnimPageObjects* objects, const char* background, const char* closeButton) {
    objects->ButtonOff("ButtonTop");
    objects->ButtonOff("ButtonLock");
    objects->ObjectOff(background);
    objects->ButtonOff(closeButton);
}

void CopyWholeText(const WyString& text, char* buffer, int length) {
    // Strictly less, because the terminator is copied too: five characters need a length of at
    // least 6.
    if (text.GetLength() < length) std::memcpy(buffer, static_cast<const char*>(text), text.GetLength() + 1);
}

void CopyValuesAndSlider(const WyString& values, ParameterSlider* slider, char* buffer, int length) {
    if (buffer != nullptr) CopyWholeText(values + page_flags::SliderEntry(slider), buffer, length);
}

void ApplyValuesAndSlider(CFilterDialog& page, const char* values, ParameterSlider* slider) {
    page.NotifyIfModified();
    page.SendToFilters(values);
    if (slider != nullptr) slider->Reapply();
}

void SetLocalizedText(IAnimPageObjects* objects, const char* textObject, const char* key) {
    WyString text;
    objects->StringLocalize(key, &text);
    objects->TextSet(textObject, text);
}

void JoinParameterTexts(ParameterSlider* const* sliders, int count, char* buffer, int length) {
    if (buffer == nullptr || length < 1) return;
    buffer[0] = '\0';
    // The count starts at 1 for the terminator. With length 12 and the entries "A=005" and "B=010"
    // it runs 1, 6, 7 after the comma, then 12; the second entry still fits because exactly 5
    // characters of room are left.
    int used = 1;
    for (int i = 0; i < count; ++i) {
        if (used < length && sliders[i] != nullptr) used += sliders[i]->AppendParameterText(buffer, length - used);
        if (i + 1 < count && used < length) {
            std::strcat(buffer, ",");
            ++used;
        }
    }
}

}  // namespace sliderpage
