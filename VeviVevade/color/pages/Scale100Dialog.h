#pragma once
// CScale100Dialog: the settings page of the percent scaling filter
// ("QVFilter.Scale100.1") on "Scale100Dialog.Page" with the "scale100_"
// pictures: width and height in percent (1..1000), kept equal while the
// proportions are kept.  "AllowEnlarge" has no control: it is read from the
// filter's text and written back.  Ownership and thread rules are those of
// the scaling pages (ScalingDialog.h).
#include "VeviVevade/color/pages/ScalingDialog.h"

class CScale100Dialog final : public CScalingDialog {
public:
    CScale100Dialog();
    static const ScalingPage& Page();

protected:
    void OnCommand(const char* name) override;

private:
    // A released arrow: the field's value goes to the filters, and to the
    // other value too while the proportions are kept.
    void SendField(bool width) override;
    // A typed field that differs from its value: limited to 1..1000 and
    // sent (with the other value while the proportions are kept).
    void TakeTypedField(bool width) override;
};
