/*
 * Carries the common working of the scaling pages, with the differences read from the ScalingPage
 * record. Values live in three places: the number field, the stored member and the filter.
 * SendValue brings the last two together, while StepField touches the field alone until an arrow
 * is released. Keys set a flag, and the next run loop hands both fields to the derived class. Text
 * from the filter goes the other way, through SetParameters into members and fields.
 */
#include "VeviVevade/color/pages/ScalingDialog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr int kScalingPageWidth = 248;
constexpr int kScalingPageHeight = 226;
constexpr int kPercentMaximum = 1000;

// The names without "Down" are the page objects and also the commands of a released arrow.
constexpr const char* kArrows[] = {"ButtonHL", "ButtonHR", "ButtonVL", "ButtonVR"};

}  // namespace

// Only the reference is stored, so the record must outlive the page; the derived classes pass a
// function static.
CScalingDialog::CScalingDialog(const ScalingPage& page) : m_page(page), m_bAllowEnlarge(page.allowEnlargeStart) {
    SetPageFacts({page.pageFile, page.pageClass, kScalingPageWidth, kScalingPageHeight, page.scripts});
}

void CScalingDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, m_page.prefix);
}

void CScalingDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    sliderpage::ShowPageFrame(objects);
    for (const char* arrow : kArrows) objects->ButtonOn(arrow);
    objects->ButtonOn("ButtonProport");
    if (m_page.absolute) objects->ButtonOn("ButtonEnlarge");
    // Only the page of its own filter shows the labels.
    if (std::strcmp(GetFilterNameText(), m_page.filterName) == 0) {
        for (const auto& entry : m_page.textKeys) {
            if (entry[0] == nullptr) break;
            WyString text;
            objects->StringLocalize(entry[1], &text);
            objects->TextSet(entry[0], text);
        }
    }
    objects->TextSet("TextZahlH", "100");
    objects->EditTextOn(kWidthField);
    objects->TextSet("TextZahlV", "100");
    objects->EditTextOn(kHeightField);
    SetButtonStateSet("ButtonProport", m_bKeepProportions);
    if (m_page.absolute) SetButtonStateSet("ButtonEnlarge", m_bAllowEnlarge);
    WriteNumberField(kHeightField, m_nHeight);
    WriteNumberField(kWidthField, m_nWidth);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CScalingDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    sliderpage::HidePageFrame(objects);
    for (const char* arrow : kArrows) objects->ButtonOff(arrow);
    objects->ButtonOff("ButtonProport");
    // Switched off under the same condition as it was switched on, because the percent page has no
    // such button.
    if (m_page.absolute) objects->ButtonOff("ButtonEnlarge");
    for (const auto& entry : m_page.textKeys) {
        if (entry[0] == nullptr) break;
        objects->TextSet(entry[0], "");
    }
    objects->TextSet("TextZahlH", "");
    objects->EditTextOff(kWidthField);
    objects->TextSet("TextZahlV", "");
    objects->EditTextOff(kHeightField);
}

bool CScalingDialog::OnMessage(IAnimMessageStruct* event) {
    if (event->message != FilterDialogEvent::kCloseBroadcast || event->GetData() == nullptr) return false;
    CloseBroadcastWords words;
    std::memcpy(&words, event->GetData(), sizeof words);
    if (words.word0 == 0 || words.word1 == 2) Close();  // may destroy the page
    return false;
}

void CScalingDialog::OnKey(unsigned) { m_bTyped = true; }

void CScalingDialog::OnRunLoop() {
    // Reading waits for the run loop, so several keys between two loops cost a single pass over
    // the fields.
    if (!m_bTyped) return;
    // On the percent page with kept proportions a typed height of 50 is also stored as the width
    // and written to its field, so the width pass then finds 50 equal to 50 and does nothing.
    TakeTypedField(false);
    TakeTypedField(true);
    m_bTyped = false;
}

// Derived classes call this first and must return at once on true, without touching a member,
// since Close may have destroyed the page. The "Down" names of held arrows do not match and are
// left to the caller.
bool CScalingDialog::OnCloseOrArrow(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return true;
    }
    const bool width = std::strcmp(name, "ButtonHL") == 0 || std::strcmp(name, "ButtonHR") == 0;
    if (width || std::strcmp(name, "ButtonVL") == 0 || std::strcmp(name, "ButtonVR") == 0) {
        SendField(width);
        return true;
    }
    return false;
}

void CScalingDialog::SendValue(bool width, int value) {
    SendParameter(width ? m_page.widthKey : m_page.heightKey, value);
    (width ? m_nWidth : m_nHeight) = value;
}

int CScalingDialog::ReadNumberField(const char* name) {
    // The zeroed buffer and the forced end keep the text terminated even when there are no page
    // objects to fill it. An empty field on the percent page then reads as 100.
    char text[101] = {};
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextGet(name, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return ReadTypedNumber(text).value_or(m_page.emptyField);
}

void CScalingDialog::WriteNumberField(const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextSet(name, text);
}

void CScalingDialog::StepField(const char* name, bool up) {
    // The step starts from what the field shows, not from the stored value, so repeated steps of a
    // held arrow add up. The limit checks keep the sum from overflowing: on the percent page 1000
    // goes up to 1001 and back to 1000, and 1 goes down to 0 and back to 1.
    const int read = ReadNumberField(name);
    int value = read;
    if (up) {
        if (read < INT32_MAX) value = read + 1;
        if (!m_page.absolute && value > kPercentMaximum) value = kPercentMaximum;
    } else {
        if (read > INT32_MIN) value = read - 1;
    }
    if (value < 1) value = 1;
    WriteNumberField(name, value);
}

void CScalingDialog::SetParameters(const char* text) {
    // One marker serves all four scans and is cleared before each, or an earlier hit would count
    // for the next key.
    bool changed = false;
    ScanBoolParam(text, "KeepProportions", &m_bKeepProportions, &changed);
    if (changed) SetButtonStateSet("ButtonProport", m_bKeepProportions);
    changed = false;
    ScanBoolParam(text, "AllowEnlarge", &m_bAllowEnlarge, &changed);
    if (changed && m_page.absolute) SetButtonStateSet("ButtonEnlarge", m_bAllowEnlarge);
    changed = false;
    ScanIntParam(text, m_page.widthKey, &m_nWidth, &changed);
    // Compared with the field's own number, so a field that already shows the value is not
    // rewritten.
    if (changed && ReadNumberField(kWidthField) != m_nWidth) WriteNumberField(kWidthField, m_nWidth);
    changed = false;
    ScanIntParam(text, m_page.heightKey, &m_nHeight, &changed);
    if (changed && ReadNumberField(kHeightField) != m_nHeight) WriteNumberField(kHeightField, m_nHeight);
}

void CScalingDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    char text[kTextSize];
    const int written =
        std::snprintf(text, sizeof text, "KeepProportions=%d,AllowEnlarge=%d,%s=%d,%s=%d", m_bKeepProportions ? 1 : 0,
                      m_bAllowEnlarge ? 1 : 0, m_page.widthKey, m_nWidth, m_page.heightKey, m_nHeight);
    // The count leaves out the terminator, so it must stay below length. The percent page's start
    // values give 68 characters and need a buffer of at least 69.
    if (written >= 0 && written < length) std::memcpy(buffer, text, static_cast<size_t>(written) + 1);
}

void CScalingDialog::ApplyToFilters() {
    SendParameter("KeepProportions", m_bKeepProportions ? 1 : 0);
    SendParameter("AllowEnlarge", m_bAllowEnlarge ? 1 : 0);
    SendParameter(m_page.widthKey, m_nWidth);
    SendParameter(m_page.heightKey, m_nHeight);
}
