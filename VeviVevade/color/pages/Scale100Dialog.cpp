/*
 * Runs the percent scaling page, where width and height are made equal whenever the proportions
 * are kept. A held arrow changes the number fields alone; its release comes through the base's
 * OnCloseOrArrow to SendField, which reads the field and sends it. Typed numbers arrive from the
 * base's run loop through TakeTypedField. The stored width and height belong to the base and
 * change together with what is sent.
 */
#include "VeviVevade/color/pages/Scale100Dialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"

#include <algorithm>
#include <cstring>

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_scale100Scripts;

using page_names::Is;

}  // namespace

// The base keeps a reference to this record, so it is a function static that outlives the pages.
// The values are positional: false, true, 100 are absolute, allowEnlargeStart and emptyField. The
// null pair ends the labels after five.
const ScalingPage& CScale100Dialog::Page() {
    static const ScalingPage page{"Scale100Dialog.Page",
                                  "Scale100DialogPage",
                                  "scale100_",
                                  "QVFilter.Scale100.1",
                                  "HorizontalProz",
                                  "VerticalProz",
                                  false,
                                  true,
                                  100,
                                  {{"TextHeader", "IDS_SCALE100_HEADER"},
                                   {"TextMaxsize", "IDS_SCALE100_MAXSIZE"},
                                   {"TextH", "IDS_SCALE100_H"},
                                   {"TextV", "IDS_SCALE100_V"},
                                   {"TextProp", "IDS_SCALE100_PROP"},
                                   {nullptr, nullptr}},
                                  &g_scale100Scripts};
    return page;
}

CScale100Dialog::CScale100Dialog() : CScalingDialog(Page()) {}

void CScale100Dialog::SendField(bool width) {
    BeginUpdate();
    const int value = ReadNumberField(width ? kWidthField : kHeightField);
    SendValue(width, value);
    // The other field needs no rewriting, because the held arrow has already stepped both.
    if (m_bKeepProportions) SendValue(!width, value);
    EndUpdate();
    UpdateApplyButton();
}

void CScale100Dialog::OnCommand(const char* name) {
    if (OnCloseOrArrow(name)) return;
    if (Is(name, "ButtonProport")) {
        BeginUpdate();
        ToggleButtonStateSet("ButtonProport", &m_bKeepProportions);
        SendParameter("KeepProportions", m_bKeepProportions ? 1 : 0);
        // With width 80 and height 120 the width is sent and stored as 120. Equal values send
        // nothing more, but both fields are still rewritten from the stored numbers.
        if (m_bKeepProportions) {
            // The smaller value is raised to the larger.
            if (m_nHeight < m_nWidth) {
                SendParameter(m_page.heightKey, m_nWidth);
                m_nHeight = m_nWidth;
            } else if (m_nWidth < m_nHeight) {
                SendParameter(m_page.widthKey, m_nHeight);
                m_nWidth = m_nHeight;
            }
            WriteNumberField(kWidthField, m_nWidth);
            WriteNumberField(kHeightField, m_nHeight);
        }
        EndUpdate();
        UpdateApplyButton();
        return;
    }
    const bool widthDown = Is(name, "ButtonHLDown");
    if (widthDown || Is(name, "ButtonHRDown")) {
        // Both fields step from their own numbers, so 100 and 100 become 101 and 101; the release
        // then sends the pressed field's number for both.
        if (m_bKeepProportions) StepField(kHeightField, !widthDown);
        StepField(kWidthField, !widthDown);
        UpdateApplyButton();
        return;
    }
    const bool heightDown = Is(name, "ButtonVLDown");
    if (heightDown || Is(name, "ButtonVRDown")) {
        if (m_bKeepProportions) StepField(kWidthField, !heightDown);
        StepField(kHeightField, !heightDown);
        UpdateApplyButton();
    }
}

void CScale100Dialog::TakeTypedField(bool width) {
    const char* field = width ? kWidthField : kHeightField;
    int value = ReadNumberField(field);
    if (value == (width ? m_nWidth : m_nHeight)) return;
    // A typed 1500 is sent as 1000, a typed 0 as 1.
    value = std::clamp(value, 1, 1000);
    BeginUpdate();
    SendValue(width, value);
    if (m_bKeepProportions) {
        SendValue(!width, value);
        WriteNumberField(width ? kHeightField : kWidthField, value);
        WriteNumberField(field, value);
    }
    EndUpdate();
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Scale100, CScale100Dialog);
