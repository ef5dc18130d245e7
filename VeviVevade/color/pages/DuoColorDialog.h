#pragma once
// CDuoColorDialog: the settings page of the duotone filter
// ("QVFilter.DuoColor.1") on its page script "DuoColor.Page" (page
// "DuoColorPage", pictures "duocolor_").  It edits a colour for the dark
// areas (keys "ColorRed", "ColorGreen", "ColorBlue"), one for the bright
// areas ("Red2", "Green2", "Blue2") and the slider "Intensity".  Each colour
// has its swatch and its picker button; one picker protocol over the two
// dispatchers "DuoColorDialog" and "DuoColorDialog2" serves both, and the
// picking selector (set by the last picker button used, never reset) tells
// which colour the picker's events act on.  Unlike the colorize page it
// asks no open picker for its colour when shown.
//
// Ownership: the page owns its slider and its two swatches' filters from
// ShowPageObjects to HidePageObjects (the destructor drops what is left);
// the colours and the selector live as long as the page.  The cached script
// texts are class-wide.  Thread rules: the engine's page thread only.
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CDuoColorDialog final : public CFilterDialog {
public:
    // Which colour the picker's events act on.
    enum Picking : int32_t { kNone = 0, kDark = 1, kBright = 2 };

    CDuoColorDialog();

    // "GetContexthelp" is answered with the text of "HLP_DUOCOLORIZE"; every
    // other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    const PageColor& GetDark() const { return m_dark; }
    const PageColor& GetBright() const { return m_bright; }
    int32_t GetPicking() const { return m_nPicking; }

protected:
    ~CDuoColorDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void SetParameters(const char* text) override;
    void GetParameters(char* buffer, int length) override;
    void ApplyToFilters() override;

private:
    // The six colour keys with both colours, each followed by a comma.
    WyString ColorText() const;
    // A picker button: the selector, the three dispatchers requested and
    // 59985 to "NorvadexCO" with the id of the named dispatcher.
    void OpenPicker(Picking picking, const char* handedOver);

    ParameterSlider* m_pSlider = nullptr;
    PageColor m_dark{0, 0, 0};
    PageColor m_bright{255, 255, 255};
    ColorSwatch m_darkSwatch;
    ColorSwatch m_brightSwatch;
    int32_t m_nPicking = kNone;
};
