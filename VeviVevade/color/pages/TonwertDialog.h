#pragma once
// CTonwertDialog: the settings page of the tonal-levels filter
// ("QVFilter.Tonwert.1") on "TonwertDialog.Page" (pictures "tonwert_").
// Highlights, midtones and shadows each have two ParameterSliders bound to
// the same page objects: an absolute one ("Hi", "Med", "Lo") and one
// relative to the filter's automatic result ("Addhi", "Addmed", "Addlo").
// The relative one is shown while its automatic mode is on (automatic
// contrast for highlights and shadows, automatic tone for midtones).  Three
// switches turn automatic contrast, its per-channel calculation and
// automatic tone on and off; switching any of them sets all six values
// back to 0, in the filters as well.
//
// Ownership: the page owns its six sliders, which exist from
// ShowPageObjects to HidePageObjects; the three switches survive hiding.
// The cached script texts are class-wide.  Thread rules: the engine's page
// thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CTonwertDialog : public CFilterDialog {
public:
    // The sliders in the order Hi, Med, Lo, Addhi, Addmed, Addlo.
    enum Slider { kHi, kMed, kLo, kAddHi, kAddMed, kAddLo, kSliderCount };

    CTonwertDialog();

    // A slider while the page objects are shown, else null.
    ParameterSlider* GetSlider(Slider which) const { return m_pSliders[which]; }
    bool IsAutoContrast() const { return m_bAutoContrast; }
    bool IsAutoContrastRgb() const { return m_bAutoContrastRgb; }
    bool IsAutoTone() const { return m_bAutoTone; }

protected:
    ~CTonwertDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void SetParameters(const char* text) override;
    // "AutoContrast=%d,AutoContrastRGB=%d,AutoTone=%d," and the six slider
    // entries (a comma only after Hi and Addhi), copied only when the whole
    // text is shorter than length.
    void GetParameters(char* buffer, int length) override;
    void ApplyToFilters() override;

private:
    void UpdateContrastView();
    void UpdateToneView();
    // One switch clicked: toggles it into flag, sends it, sets every value
    // to 0 and brings the views up to date, inside one change.
    void ToggleMode(const char* button, const char* name, bool* flag);
    void ShowLabel(const char* text, const char* key);
    void DeleteSliders();

    ParameterSlider* m_pSliders[kSliderCount] = {};
    bool m_bAutoContrast = true;
    bool m_bAutoContrastRgb = false;
    bool m_bAutoTone = false;
};
