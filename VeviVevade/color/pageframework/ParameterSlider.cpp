/*
 * Keeps one numeric filter parameter in step between a draggable knob, an edit field, optional
 * plus and minus buttons and the connected filters. The paths share m_nValue: page calls arrive in
 * OnCommand, keystrokes are only noted by OnKey and handled in OnRunLoop, and a user's change goes
 * through SetValue to the owner's SendToFilters. Parameter text enters through SetFromText, which
 * updates the controls without sending. SyncSliderToEdit lets the edit field win and
 * SyncEditToSlider the knob, so a new value must be written to the field before the former is
 * called.
 */
#include "VeviVevade/color/pageframework/ParameterSlider.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"

// Accepts leading blanks and one sign, needs at least one digit and stops at the first other
// character: " -12ab" gives -12, "-" gives nothing. The text must not be null.
std::optional<int> ReadTypedNumber(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return std::nullopt;
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // The cap at 2147483648 keeps value * 10 within 64 bits however many digits follow, and
        // still lets a minus sign reach exactly INT32_MIN.
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

namespace {

// Truncates towards zero into the 32-bit range.
int TruncateSliderValue(double value) {
    if (std::isnan(value)) return 0;
    // Clamped before the cast, because converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(std::trunc(value), double{INT32_MIN}, double{INT32_MAX}));
}

// The nearest integer, halves away from zero.
int RoundAway(double value) {
    if (value == 0.0) return 0;
    // 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
    return TruncateSliderValue(value > 0 ? value + 0.5 : value - 0.5);
}

bool IsCallNamed(const WyString& callName, const char* name) {
    // An empty name matches no call, so a slider without plus and minus buttons can leave those
    // names out.
    return !callName.IsEmpty() && std::strcmp(callName, name) == 0;
}

}  // namespace

// Puts the start value on the page without sending it to the filters. The page objects must stay
// valid until the slider is destroyed, since the destructor still switches buttons off through
// them.
ParameterSlider::ParameterSlider(const char* sliderButton, const char* dragCall, const char* editField,
                                 const char* dragGroup, const char* key, IAnimPageObjects* pageObjects,
                                 CFilterDialog* owner, int minimum, int maximum, int start, bool shown, bool vertical,
                                 const char* plusClick, const char* minusClick, const char* plusRepeat,
                                 const char* minusRepeat, int mode, const char* plusButton, const char* minusButton,
                                 double scale)
    : m_strSliderButton(sliderButton),
      m_strDragCall(dragCall),
      m_strEditField(editField),
      m_strDragGroup(dragGroup),
      m_strKey(key),
      m_bShown(shown),
      m_bVertical(vertical),
      m_pPageObjects(pageObjects),
      m_pOwner(owner),
      m_nMinimum(minimum),
      m_nMaximum(maximum),
      m_nStart(start),
      m_nValue(start),
      m_dScale(scale),
      m_nMode(mode) {
    if (plusClick != nullptr) m_strPlusClick = plusClick;
    if (minusClick != nullptr) m_strMinusClick = minusClick;
    if (plusRepeat != nullptr) m_strPlusRepeat = plusRepeat;
    if (minusRepeat != nullptr) m_strMinusRepeat = minusRepeat;
    if (plusButton != nullptr) m_strPlusButton = plusButton;
    if (minusButton != nullptr) m_strMinusButton = minusButton;
    // The buttons go on first: the engine makes the drag group's position
    // when a member button goes live, and moves only a group it has made, so
    // a knob synced before would stay where the page script puts the group.
    SwitchButtons(true);
    if (m_bShown) {
        WriteEditField(m_nStart);
        SyncSliderToEdit();
    }
    m_nValue = m_nStart;
}

ParameterSlider::~ParameterSlider() { SwitchButtons(false); }

void ParameterSlider::SwitchButtons(bool on) {
    for (const WyString* name : {&m_strSliderButton, &m_strPlusButton, &m_strMinusButton}) {
        if (name->IsEmpty()) continue;
        if (on) {
            m_pPageObjects->ButtonOn(*name);
        } else {
            m_pPageObjects->ButtonOff(*name);
        }
    }
}

void ParameterSlider::Show() {
    if (m_bShown) return;
    // Set before UpdateStepButtons, which returns at once for a hidden slider.
    m_bShown = true;
    SwitchButtons(true);
    UpdateStepButtons();
    // SetFromText may have changed m_nValue while the slider was hidden; the field catches up
    // first because the knob is placed from it.
    WriteEditField(m_nValue);
    SyncSliderToEdit();
}

void ParameterSlider::Hide() {
    if (!m_bShown) return;
    m_bShown = false;
    SwitchButtons(false);
}

void ParameterSlider::UpdateStepButtons() {
    // Pages that bind several sliders to one row of objects keep the
    // hidden ones off the row's buttons.
    if (!m_bShown) return;
    if (!m_strMinusButton.IsEmpty()) {
        if (m_nValue <= m_nMinimum) {
            m_pPageObjects->ButtonDisable(m_strMinusButton);
        } else {
            m_pPageObjects->ButtonEnable(m_strMinusButton);
        }
    }
    if (!m_strPlusButton.IsEmpty()) {
        if (m_nValue >= m_nMaximum) {
            m_pPageObjects->ButtonDisable(m_strPlusButton);
        } else {
            m_pPageObjects->ButtonEnable(m_strPlusButton);
        }
    }
}

void ParameterSlider::SendValue(int value) {
    char text[256];
    std::snprintf(text, sizeof text, "%s=%d", static_cast<const char*>(m_strKey), value);
    m_pOwner->SendToFilters(text);
}

// Takes the unscaled value and stores it scaled and truncated: 7 with a scale of 1.5 is stored as
// 10. The filters get a text only when the stored number changes, while the owner's notification
// and the step buttons are handled either way.
void ParameterSlider::SetValue(int value) {
    m_pOwner->NotifyIfModified();
    const int scaled = TruncateSliderValue(value * m_dScale);
    if (scaled != m_nValue) {
        m_nValue = scaled;
        SendValue(scaled);
    }
    UpdateStepButtons();
}

void ParameterSlider::Reapply() {
    const int value = TruncateSliderValue(m_nValue / m_dScale);
    // Moved away from what SetValue will compute, so that it finds the value
    // changed and sends it.
    const int target = TruncateSliderValue(value * m_dScale);
    // With a scale of 1 and m_nValue 50, target is 50, m_nValue becomes 51 and SetValue(50) sends
    // 50. INT32_MAX has no successor, so INT32_MIN serves as the differing number.
    m_nValue = target == INT32_MAX ? INT32_MIN : target + 1;
    SetValue(value);
}

void ParameterSlider::SetFromText(const char* parameterText) {
    if (parameterText == nullptr) return;
    int32_t read = 0;
    // A missing key or an unreadable number leaves the slider as it was.
    if (filter_text::ReadIntAfterKey(parameterText, m_strKey, &read) != filter_text::KeyValue::kNumber) return;
    const int value = TruncateSliderValue(read * m_dScale);
    // Returning on an equal value spares the edit field and knob a needless rewrite.
    if (value == m_nValue) return;
    m_nValue = value;
    if (m_bShown) {
        WriteEditField(value);
        SyncSliderToEdit();
    }
}

// Appends at least three digits, so 7 is written as 007, and returns the length added. The buffer
// must already be terminated and have space for room characters plus the terminator; an entry
// longer than room is left out whole and gives 0.
int ParameterSlider::AppendParameterText(char* buffer, int room) {
    char text[256];
    const int length = std::snprintf(text, sizeof text, "%s=%.3d", static_cast<const char*>(m_strKey),
                                     TruncateSliderValue(m_nValue / m_dScale));
    if (buffer == nullptr || length < 0 || length > room) return 0;
    std::strcat(buffer, text);
    return length;
}

// ---- Edit field and slider ----

int ParameterSlider::ReadEditField() {
    char text[11] = {};
    m_pPageObjects->EditTextGet(m_strEditField, text, sizeof text);
    // Terminated here whatever EditTextGet wrote; at most ten characters are read, and text
    // without a number counts as 0.
    text[sizeof text - 1] = '\0';
    return ReadTypedNumber(text).value_or(0);
}

void ParameterSlider::WriteEditField(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    m_pPageObjects->EditTextSet(m_strEditField, text);
    m_pPageObjects->EditTextSetRange(m_strEditField, m_nMinimum, m_nMaximum);
}

std::optional<ParameterSlider::Region> ParameterSlider::DragRegion() {
    bool has = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_pPageObjects->ButtonGetDragRegion(m_strSliderButton, &has, &left, &top, &right, &bottom);
    // Subtracted in 64 bits so that extreme coordinates cannot overflow. A horizontal region from
    // left 10 to right 210 gives origin 10 and extent 200.
    const int64_t extent = m_bVertical ? int64_t{bottom} - top : int64_t{right} - left;
    // The mappings divide by the extent and by the range.
    if (!has || extent <= 0 || extent > INT32_MAX || m_nMaximum <= m_nMinimum) return std::nullopt;
    return Region{m_bVertical ? top : left, static_cast<int>(extent)};
}

// Maps a value to a knob coordinate along the drag axis, or gives nothing without a usable region;
// PositionToValue applies the inverse curve for the same mode.
std::optional<int> ParameterSlider::ValueToPosition(int value) {
    const std::optional<Region> region = DragRegion();
    if (!region) return std::nullopt;
    const int64_t v = std::clamp(value, m_nMinimum, m_nMaximum);
    const int64_t range = int64_t{m_nMaximum} - m_nMinimum;
    const double extent = region->extent;
    int64_t offset = 0;
    switch (m_nMode) {
        case kCentreWeighted: {
            const double u = 2.0 * static_cast<double>(v - m_nMinimum) / static_cast<double>(range) - 1.0;
            // The square root gives values near the centre more travel. For -100 to 100 over 200
            // units, value 25 has u = 0.25 and offset 150, three quarters of the way.
            offset = static_cast<int64_t>(u >= 0 ? (1 + std::sqrt(u)) * extent / 2 : (1 - std::sqrt(-u)) * extent / 2);
            break;
        }
        case kMinimumWeighted:
            // Small values get more travel: for 0 to 100 over 200 units, value 25 lands at offset
            // 100, halfway.
            offset = static_cast<int64_t>(std::sqrt(static_cast<double>(v - m_nMinimum) / static_cast<double>(range)) *
                                          extent);
            break;
        default:
            // The extent is below 2^31 and the range below 2^32, so the product fits 64 bits.
            offset = int64_t{region->extent} * (v - m_nMinimum) / range;
            break;
    }
    return RoundAway(static_cast<double>(offset + region->origin));
}

std::optional<int> ParameterSlider::PositionToValue(int position) {
    const std::optional<Region> region = DragRegion();
    if (!region) return std::nullopt;
    const double q = static_cast<double>(int64_t{position} - region->origin);
    const double extent = region->extent;
    const double range = static_cast<double>(int64_t{m_nMaximum} - m_nMinimum);
    double value = 0;
    switch (m_nMode) {
        case kCentreWeighted: {
            const double u = 2.0 * q / extent - 1.0;
            // Squaring while keeping the sign undoes the square root: offset 150 of 200 gives u =
            // 0.5, and for -100 to 100 the value 25.
            value = u * std::fabs(u) * range / 2 + (static_cast<double>(m_nMaximum) + m_nMinimum) / 2;
            break;
        }
        case kMinimumWeighted:
            value = (q / extent) * (q / extent) * range + m_nMinimum;
            break;
        default:
            value = q * range / extent + m_nMinimum;
            break;
    }
    return RoundAway(value);
}

int ParameterSlider::SyncSliderToEdit() {
    const int typed = ReadEditField();
    // std::clamp needs minimum <= maximum. In a range of 0 to 100, a typed 150 becomes 100 and is
    // written back.
    const int value = std::clamp(typed, m_nMinimum, m_nMaximum);
    if (value != typed) WriteEditField(value);
    int x = 0;
    int y = 0;
    m_pPageObjects->GroupGetPosition(m_strDragGroup, &x, &y);
    const std::optional<int> shown = PositionToValue(m_bVertical ? y : x);
    // The knob moves only when its position stands for another value.
    if (shown && *shown != value) {
        if (const std::optional<int> position = ValueToPosition(value)) {
            // Cleared before the move, so that a drag call raised by it already finds the flag off
            // and is not taken for the user's drag.
            m_bDragArmed = false;
            m_pPageObjects->GroupSetPosition(m_strDragGroup, m_bVertical ? x : *position, m_bVertical ? *position : y);
        }
    }
    return value;
}

// The knob wins here; without a usable drag region the number in the edit field is returned
// instead.
int ParameterSlider::SyncEditToSlider() {
    int value = ReadEditField();
    int x = 0;
    int y = 0;
    m_pPageObjects->GroupGetPosition(m_strDragGroup, &x, &y);
    const std::optional<int> shown = PositionToValue(m_bVertical ? y : x);
    if (shown && *shown != value) {
        value = *shown;
        WriteEditField(value);
    }
    return value;
}

// ---- Page calls ----

void ParameterSlider::Step(int delta) {
    // The first repeat call opens one update for the whole series; the plus or minus click call
    // closes it in OnCommand.
    if (!m_bRepeating) {
        m_pOwner->BeginUpdate();
        m_bRepeating = true;
    }
    if (delta > 0 ? m_nValue >= m_nMaximum : m_nValue <= m_nMinimum) return;
    m_nValue += delta;
    // Needed because m_nValue already holds the new number, which SetValue alone could take for
    // unchanged and not send.
    Reapply();
    WriteEditField(m_nValue);
    SyncSliderToEdit();
    m_pOwner->UpdateApplyButton();
}

void ParameterSlider::OnCommand(const char* name) {
    if (!m_bShown || name == nullptr) return;
    if (IsCallNamed(m_strDragCall, name)) {
        // After SyncSliderToEdit has moved the knob, the next drag call only arms the flag again
        // and changes no value.
        if (m_bDragArmed) {
            m_pOwner->BeginUpdate();
            SetValue(SyncEditToSlider());
            m_pOwner->UpdateApplyButton();
        } else {
            m_bDragArmed = true;
        }
    } else if (IsCallNamed(m_strSliderButton, name)) {
        // The update opened by the drag is ended in OnRunLoop, not here.
        m_bReleasePending = true;
    } else if (IsCallNamed(m_strPlusRepeat, name)) {
        Step(+1);
    } else if (IsCallNamed(m_strMinusRepeat, name)) {
        Step(-1);
    } else if (IsCallNamed(m_strPlusClick, name) || IsCallNamed(m_strMinusClick, name)) {
        if (m_bRepeating) {
            m_pOwner->EndUpdate();
            m_bRepeating = false;
        }
    }
}

void ParameterSlider::OnKey() { m_bEditPending = true; }

void ParameterSlider::OnRunLoop() {
    // Pending flags stay set while the slider is hidden and are handled in the first run loop
    // after Show.
    if (!m_bShown) return;
    if (m_bEditPending) {
        const int value = SyncSliderToEdit();
        // Keystrokes that leave the number as it was send nothing to the filters.
        if (value != m_nValue) {
            m_pOwner->BeginUpdate();
            // The field shows the scaled number, so the scale is divided out before SetValue
            // multiplies by it again: with a scale of 2, a typed 40 passes 20 and stores 40.
            SetValue(TruncateSliderValue(value / m_dScale));
            m_pOwner->UpdateApplyButton();
            m_pOwner->EndUpdate();
        }
        m_bEditPending = false;
    }
    if (m_bReleasePending) {
        m_pOwner->EndUpdate();
        m_bReleasePending = false;
    }
}
