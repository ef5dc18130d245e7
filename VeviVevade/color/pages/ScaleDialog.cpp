/*
 * Runs the absolute scaling page and keeps the gallery page told of the largest size. Commands,
 * typed fields and released arrows change the base's stored values, send them to the filter and
 * then call SendMaximumSize, which reads those stored values. Width and height stay independent
 * here: the proportions flag is passed on to the filter and does not couple the two fields.
 */
#include "VeviVevade/color/pages/ScaleDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"

#include <cstring>

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_scaleScripts;

using page_names::Is;

}  // namespace

const ScalingPage& CScaleDialog::Page() {
    // All six label rows are filled, so no null pair is needed: the base's loops end with the
    // array. A field without a number reads as 10 on this page.
    static const ScalingPage page{"ScaleDialog.Page",
                                  "ScaleDialogPage",
                                  "scale_",
                                  "QVFilter.Scale.1",
                                  "MaximumHorizontalSize",
                                  "MaximumVerticalSize",
                                  true,
                                  false,
                                  10,
                                  {{"TextHeader", "IDS_SCALE_HEADER"},
                                   {"TextMaxsize", "IDS_SCALE_MAXSIZE"},
                                   {"TextH", "IDS_SCALE_H"},
                                   {"TextV", "IDS_SCALE_V"},
                                   {"TextProp", "IDS_SCALE_PROP"},
                                   {"TextEnlarge", "IDS_SCALE_ENLARGE"}},
                                  &g_scaleScripts};
    return page;
}

CScaleDialog::CScaleDialog() : CScalingDialog(Page()) {}

void CScaleDialog::SendMaximumSize(int width, int height) {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (dispatcher == nullptr) return;
    LONG id = 0;
    // The request serves to learn the gallery page's id and is given back at once; the id is then
    // used for the one event below.
    dispatcher->Request(kGalleryPageDispatcher, &id);
    bool done = false;
    dispatcher->Unrequest(kGalleryPageDispatcher, &done);
    MaximumSizeWords words{width, height};
    LONG reply = 0;
    dispatcher->SendEventData(id, FilterDialogEvent::kMaximumSize, &words, sizeof words, &reply);
}

void CScaleDialog::ApplyToFilters() {
    CScalingDialog::ApplyToFilters();
    SendMaximumSize();
}

// The pair -1, -1 stands for a removed filter. The stored width and height are untouched, so a
// later ApplyToFilters reports them again.
void CScaleDialog::OnFilterRemoved() { SendMaximumSize(-1, -1); }

void CScaleDialog::SendField(bool width) {
    BeginUpdate();
    const int value = ReadNumberField(width ? kWidthField : kHeightField);
    SendValue(width, value);
    EndUpdate();
    SendMaximumSize();
}

void CScaleDialog::OnCommand(const char* name) {
    if (OnCloseOrArrow(name)) return;
    if (Is(name, "ButtonProport") || Is(name, "ButtonEnlarge")) {
        const bool proportions = Is(name, "ButtonProport");
        // A reference to the member, so that the toggle changes the page's own flag and the
        // following line sends the new state; the order of the two matters.
        bool& flag = proportions ? m_bKeepProportions : m_bAllowEnlarge;
        BeginUpdate();
        ToggleButtonStateSet(name, &flag);
        SendParameter(proportions ? "KeepProportions" : "AllowEnlarge", flag ? 1 : 0);
        EndUpdate();
        SendMaximumSize();
        return;
    }
    // The letters in the name choose the step: in "ButtonVRDown" position 6 is V, so the height
    // field is meant, and position 7 is R, so it goes up.
    for (const char* field : {"ButtonHLDown", "ButtonHRDown", "ButtonVLDown", "ButtonVRDown"}) {
        if (!Is(name, field)) continue;
        // The held arrow steps the field; the stored values follow at the
        // release.
        StepField(name[6] == 'H' ? kWidthField : kHeightField, name[7] == 'R');
        SendMaximumSize();
        UpdateApplyButton();
        return;
    }
}

void CScaleDialog::TakeTypedField(bool width) {
    int value = ReadNumberField(width ? kWidthField : kHeightField);
    if (value == (width ? m_nWidth : m_nHeight)) return;
    if (value < 1) value = 1;  // the field keeps what was typed
    BeginUpdate();
    SendValue(width, value);
    SendMaximumSize();
    EndUpdate();
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Scale, CScaleDialog);
